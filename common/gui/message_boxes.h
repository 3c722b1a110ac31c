// The viewers' small message windows: the warning box, the error box and the
// "File export" question. Each records its answer; the viewer's timer acts
// on it.
#pragma once

// Title of the warning and error boxes; each viewer defines it.
extern const char *const message_box_title;

// The warning box. kind 0: a space-group number stood in for the name;
// kind 1: the file `text` could not be read (the name shown verbatim, cut to
// 255 characters); kind 2: a changed setting would pass the capacity `text`
// and was not taken. Other kinds leave the lines empty.
void open_message_dialog3(int window, int kind, const char *text);
// The warning box with `count` (at most 8) lines of its own, each shown as
// given and cut to 255 characters; its answer is get_message_dialog_id3.
void open_warning_lines(int window, const char *const *lines, int count);
// The error box. kind 1: reading failed; kind 2: writing failed.
void open_message_dialog2(int window, int kind);
// The "File export" box: isotropic or anisotropic displacement parameters.
void open_message_dialog1(int window);

// Answers: -1 while the box is shown; 1 after OK of the warning and error
// boxes; 1 (isotropic) or 2 (anisotropic) after OK of the "File export" box.
// 0 before the box was ever opened.
int get_message_dialog_id1();
int get_message_dialog_id2();
int get_message_dialog_id3();

// Closes every message box still shown (their answers stay as they are).
void close_message_dialogs();
