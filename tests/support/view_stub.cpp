// Stand-in for the structure view: the rebuild pipeline ends by asking the
// view to rebuild its display lists; headless programs count the requests.
#include "view_services.h"

int show_hkl;
float shift_hkl[3];
float cPlane1[9][3];
int cPNum;
float Normal[3];
int img_format;

int display_list_rebuilds;

int set_display_List()
{
    ++display_list_rebuilds;
    return 0;
}
