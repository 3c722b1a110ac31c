// What the structure view asks of TOKA's shell (defined in ui/): the state
// of the shown structure and the scene-file save that the F2 key shares with
// the Save command.
#pragma once

// -1 from start-up until the first frame is drawn, 0 then, 1 once a
// structure is shown.
extern int start_TOKA;
// 1 when the shown structure is a scene file under a known name (F2 saves
// it without asking).
extern int new_TOKA;
// Type chosen in the scene-file save chooser.
extern int sfileID;

// Saves the shown scene to `path` and reads it back (the view matrix is
// taken from the trackball first). On success the read-back structure is
// shown under that name (fileID 0, new_TOKA 1, window title) and the result
// is 0. When the write or the read-back fails, the error box says so, the
// structure shown before stays, and the result is -1.
int save_scene_and_reload(char *path);
