// GTK+ start-up shared by the viewers: GTK+ serves only the file chooser.
#pragma once

// Initialises GTK+ once (later calls do nothing) with the process's
// arguments, or none. The C locale is kept: GTK+ would otherwise switch it
// to the user's, which changes the decimal separator of every number the
// viewers print and parse. Returns false when no display can be opened.
bool ensure_gtk_initialised(int *argc = nullptr, char ***argv = nullptr);
