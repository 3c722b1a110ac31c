// What the shell calls of the structure view.
#pragma once

#include "display_lists.h"
#include "frame_drawing.h"
#include "mouse_tools.h"
#include "trackball.h"
#include "view_handlers.h"
#include "view_shell_services.h"
#include "view_state.h"
