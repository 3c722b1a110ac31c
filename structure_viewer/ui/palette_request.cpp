// Colour requests of the dialogs while TOKA has no palette window: every
// request is refused, so the asking dialog enables its buttons again.
#include "dialog_support.h"

bool open_palette_for(int, int, const float *) { return false; }
