// Enabling controls by a condition.
#pragma once

#include <initializer_list>

#include "glui.h"

// Switches one GLUI control or a list of them on or off, skipping null pointers so absent controls
// may be listed.
inline void enable_control(GLUI_Control *c, bool on)
{
    if (!c) return;
    if (on)
        c->enable();
    else
        c->disable();
}

inline void enable_controls(std::initializer_list<GLUI_Control *> controls, bool on)
{
    for (GLUI_Control *c : controls) enable_control(c, on);
}
