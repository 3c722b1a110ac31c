// Stand-in for what the graphics window uses of the shell: the error box and
// the save chooser record their calls, the chooser confirms nothing.
#include "view_shell_services.h"

int error_boxes_opened;
int last_error_box_kind;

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
