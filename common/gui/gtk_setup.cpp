/*
 * Starts GTK+ on the first call and hands later callers that first result.
 */
#include "gtk_setup.h"

#include <gtk/gtk.h>

bool ensure_gtk_initialised(int *argc, char ***argv)
{
    static bool done = false;
    static bool ok = false;
    if (done) return ok;
    done = true;
    gtk_disable_setlocale();
    ok = gtk_init_check(argc, argv) != FALSE;
    return ok;
}
