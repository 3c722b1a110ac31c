// The small box "Export Graphics" that reports how a picture export ended,
// shared by both viewers (each viewer's timer opens it).
#pragma once

// -1 open, 1 OK pressed, 0 closed.
extern int msg_export_dialog_ID;

// Kinds of result.
enum ExportResultKind {
    EXPORT_RESULT_WRITTEN = 0,
    EXPORT_RESULT_NO_MEMORY = 1,    // no memory for vector EPS
    EXPORT_RESULT_NOT_WRITTEN = 2,  // the picture file could not be written
};

// The kind of box for an export result of chk_image_ID (-2 written, -3 no
// memory for vector EPS, -4 not written); -1 for any other value.
int export_result_kind(int chk_image);

// Source windows of a picture: RUMA also exports its map windows.
enum ExportSource { EXPORT_FROM_GRAPHICS = 0, EXPORT_FROM_2D_MAP = 1, EXPORT_FROM_BIRDS_EYE = 2 };

// Opens the box of `kind` at (180, 140) over the graphics window `window`;
// a written picture is named as coming from the window `source`.
void Msg_Export_Dialog(int window, int kind, int source = EXPORT_FROM_GRAPHICS);
// Its callback: id 1 ("OK") closes it and sets msg_export_dialog_ID = 1.
void msg_export_control(int id);
int get_msg_export_dialog_id();
