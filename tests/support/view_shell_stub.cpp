// Stand-in for what the graphics window uses of the shell: the error box,
// the save chooser and the vector dialog record their calls, the chooser
// confirms nothing.
#include "view_shell_services.h"

int error_boxes_opened;
int last_error_box_kind;
int vector_dialog_pick;

void open_error_box(int kind)
{
    ++error_boxes_opened;
    last_error_box_kind = kind;
}

void _update__window_title() {}

int save_file_dialog(int& type, char* path, int kind)
{
    (void)type;
    (void)path;
    (void)kind;
    return 0;
}

void check_file_ext_exist(int type, char* path, int kind)
{
    (void)type;
    (void)path;
    (void)kind;
}

void set_spin_for_atom(int pick) { vector_dialog_pick = pick; }
