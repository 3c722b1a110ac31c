// The file commands of TOKA's shell: reading a structure into the model
// (keeping the shown one when the read fails), showing it, saving the scene
// and exporting.
#pragma once

// Reads `path` as format `format` into the model. When the read fails the
// error box (reading) is shown and the structure shown before, its file
// name and settings come back; the result is -1. Otherwise FileName and
// fileID name the new file and the result is readdata's (0, or -2 for a
// group taken from its number).
int read_structure_file(int format, const char *path, int phase);

// Shows a structure just read: closes the property dialogs, sets the
// window title, resets the trackball, rebuilds the crystal and the lights.
void show_read_structure();

// The Open, Save, Export and Image commands.
void open_command();
// The part of Open after the chooser: reads `path` as format `type` and
// shows it (with the notice of a group taken from its number), or shows the
// error box and keeps the structure shown. readdata's result.
int open_chosen_file(int type, const char *path);
void save_command();
void export_command();
// Image: the picture chooser gives img_fName and img_format, then the
// Export Graphics dialog asks for the options.
void image_command();
// Writes the pending export with the mode the "File export" box chose.
void finish_pending_export(int mode);
