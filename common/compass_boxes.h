// The axes compass as the viewers' dialogs show it: one mode (0 none,
// 1 compass with axis labels, 2 compass without labels) as the two check
// boxes "Show compass" and "Show axis labels", and back.
#pragma once

inline void compass_flags(int mode, int &compass, int &labels)
{
    compass = mode == 1 || mode == 2 ? 1 : 0;
    labels = mode == 1 ? 1 : 0;
}

// Without the compass the labels box does not count.
inline int compass_mode(int compass, int labels) { return compass == 0 ? 0 : (labels != 0 ? 1 : 2); }
