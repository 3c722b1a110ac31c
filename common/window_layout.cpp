/*
 * Sets the shared window variables and the dialog slot arrays to their start-up places, and writes
 * them out with one window to a line.
 */
#include "window_layout.h"

void set_default_window_layout(int *dwp, int *cdwp, int slots)
{
    menu_x = 10;
    menu_y = 30;
    tools_x = 10;
    tools_y = 90;
    graph_x = 210;
    graph_y = 90;
    graph_w = 500;
    graph_h = 600;
    for (int s = 0; s < slots; ++s) {
        dwp[s] = cdwp[s] = 180;
        dwp[slots + s] = cdwp[slots + s] = 140;
    }
}

void write_window_layout(FILE *f, const int *cdwp, int slots)
{
    std::fprintf(f, "%i %i\n", menu_x, menu_y);
    std::fprintf(f, "%i %i\n", tools_x, tools_y);
    std::fprintf(f, "%i %i %i %i\n", graph_x, graph_y, graph_w, graph_h);
    // With 3 slots, slot 1 is cdwp[1] and cdwp[4].
    for (int s = 0; s < slots; ++s) std::fprintf(f, "%i %i\n", cdwp[s], cdwp[slots + s]);
}
