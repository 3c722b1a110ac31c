// Mouse tools, picking, keys and the status bar of the graphics window.
#include "mouse_tools.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display_lists.h"
#include "format_table.h"
#include "frame_drawing.h"
#include "glui.h"
#include "hidden_objects.h"
#include "lattice_plane.h"
#include "model_globals.h"
#include "pick_reports.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "structure_snapshot.h"
#include "trackball.h"
#include "view_shell_services.h"
#include "view_state.h"

namespace {

// Turns mouse, motion and key events into view changes, picks, hidden objects and saved scenes. A
// left press runs the tool chosen by tools_mode; the picking tools go through PickUpObj and
// pick_name_at, which fill the shared selection pick_obj with objNum names, and the release hands
// over to the picks report. Shift drags work on the step since last_x and last_y, which the press
// sets first. Display lists carry the highlight and the hidden states, so qarvel_Mouse and
// hide_selected_objects rebuild them after changing either.
bool have_window() { return main_window != 0 && glutGetWindow() != 0; }

void set_cursor(int cursor)
{
    if (have_window()) glutSetCursor(cursor);
}

void redisplay()
{
    redisplay_pending = 1;
    if (have_window()) glutPostRedisplay();
}

void set_info(const char* text)
{
    std::snprintf(infotext, sizeof infotext, "%s", text);
    if (statusbarinfo) statusbarinfo->set_name(infotext);
}

bool in_selection(int name)
{
    for (int i = 0; i < objNum; ++i)
        if (pick_obj[i] == name) return true;
    return false;
}

// Appends a name; the selection holds at most MAX_PICKED_OBJECTS names and
// further picks are ignored.
bool append(int name)
{
    if (objNum >= MAX_PICKED_OBJECTS) return false;
    pick_obj[objNum++] = name;
    return true;
}

// Copy of the selection to compare with after an event is handled. Clearing a pick and picking the
// same object again compares equal, so the lists are not rebuilt for it.
struct selection_snapshot {
    int count;
    int names[MAX_PICKED_OBJECTS];
    explicit selection_snapshot()
    {
        count = objNum;
        std::memcpy(names, pick_obj, sizeof names);
    }
    bool differs() const
    {
        return count != objNum || std::memcmp(names, pick_obj, sizeof(int) * size_t(count)) != 0;
    }
};

void rebuild_and_show()
{
    set_display_List();
    redisplay();
}

}  // namespace

void qarvel_TB_init() { tbReset(rotation); }

void clear_selection()
{
    objNum = 0;
    pick_obj[0] = 0;
}

// Draws the scene in GL select mode through a 1 by 1 pixel region at the mouse position and
// returns the name of the nearest hit, 0 for none. The projection matrix is put back afterwards
// and the matrix mode is left at modelview.
int pick_name_at(int x, int y, void (*render)())
{
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    GLuint buffer[512];
    glSelectBuffer(512, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // Gives the name stack an entry, because glLoadName fails on an empty stack.
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Mouse y counts from the top and GL y from the bottom: with vp[3] = 600 and ty = 0, y = 100
    // becomes 500. The pick matrix has to come before the projection, so set_projection must
    // multiply onto it and not load a matrix of its own.
    gluPickMatrix(x, vp[3] + ty - y, 1.0, 1.0, vp);
    set_projection();
    glMatrixMode(GL_MODELVIEW);
    // The lists already carry the pick names: nothing is rebuilt, and the
    // view is not advanced (the pick sees the orientation shown).
    if (render != nullptr) render();
    else render_scene_for_pick();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Leaving select mode returns the number of records, or -1 when they overflowed the buffer;
    // that counts as no hit.
    GLint hits = glRenderMode(GL_RENDER);
    if (hits <= 0) return 0;
    // Records: name count, minimum depth, maximum depth, the names.
    GLuint best_depth = 0;
    int best = 0;
    bool found = false;
    GLuint i = 0;
    for (GLint h = 0; h < hits && i + 3 <= 512; ++h) {
        GLuint count = buffer[i];
        GLuint zmin = buffer[i + 1];
        if (i + 3 + count > 512) break;
        // Records come in drawing order, so the smallest depth has to be searched for; at equal
        // depth the first one stays. The last name of a record is the innermost on the stack.
        if (count > 0 && (!found || zmin < best_depth)) {
            best_depth = zmin;
            best = int(buffer[i + 3 + count - 1]);
            found = true;
        }
        i += 3 + count;
    }
    return found ? best : 0;
}

// Runs one select pass whose result is thrown away, once for a given list generation and window,
// and tells whether it ran. It does nothing while a redraw is pending or the generation is
// negative.
bool warm_up_picking()
{
    static int warmed_generation = -1;
    static int warmed_window = 0;
    if (!have_window() || glutGetWindow() != main_window || redisplay_pending) return false;
    const int shown = shown_lists_generation();
    if (shown < 0 || (shown == warmed_generation && warmed_window == main_window)) return false;
    warmed_generation = shown;
    warmed_window = main_window;
    // A pick region left of and below the viewport: what the pass draws is
    // clipped away, so it records no hit.
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // pick_name_at flips y, so this value lands at vp[1] - 10, below the lower edge.
    pick_name_at(vp[0] - 10, vp[3] + ty - vp[1] + 10, render_scene_for_pick_warm_up);
    return true;
}

// The select tool takes any object, repeats included; the distance and angle tools take atoms that
// are not picked yet, so no atom is measured against itself. The name is returned even when
// nothing was added.
int PickUpObj(int x, int y)
{
    int name = pick_name_at(x, y);
    if (name <= 0) return 0;
    if (tools_mode == 5) {
        append(name);
    } else if (tools_mode == 3 || tools_mode == 4) {
        if (name <= nXYZ && !in_selection(name)) append(name);
    }
    return name;
}

void qarvel_Mouse(int button, int state, int x, int y)
{
    motion = 0;
    move_hkl = 0;
    if (orientation == 1) return;
    if (tbMouse(button, state, x, y, rotation_mode, rotation_type) == 1) redisplay();
    const selection_snapshot before;
    const int mods = have_window() ? glutGetModifiers() : 0;
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        motion = 1;
        last_x = x;
        last_y = y;
        set_info(" ");
        switch (tools_mode) {
        case 0: set_cursor(GLUT_CURSOR_CROSSHAIR); break;
        case 1: set_cursor(GLUT_CURSOR_UP_DOWN); break;
        case 2: set_cursor(GLUT_CURSOR_INFO); break;
        case 3:
            if (objNum == 2) clear_selection();
            PickUpObj(x, y);
            break;
        case 4:
            // Three atoms give a bond angle; SHIFT alone adds a fourth for a torsion angle, and a
            // plain press starts over. With four picked, the next press starts over in any case.
            if ((objNum == 3 && mods != GLUT_ACTIVE_SHIFT) || objNum >= 4) clear_selection();
            PickUpObj(x, y);
            break;
        case 5:
            if (mods != GLUT_ACTIVE_SHIFT) clear_selection();
            PickUpObj(x, y);
            if (origin_hkl == 1) {
                // The whole selection is searched, so a plane or compass picked earlier and kept
                // with SHIFT is dragged too; the first of them in pick order decides.
                for (int i = 0; i < objNum; ++i) {
                    if (pick_obj[i] == hkl_plane_name()) {
                        move_hkl = 1;
                        break;
                    }
                    if (pick_obj[i] == compass_name()) {
                        move_hkl = 2;
                        break;
                    }
                }
                if (move_hkl == 1) set_cursor(GLUT_CURSOR_CROSSHAIR);
            }
            break;
        default:
            break;
        }
        if (tools_mode == 0 && rotation_type == 2) {
            float angle = stepw_angle < 0.0f ? -stepw_angle : stepw_angle;
            tbClickMotion(x, y, rotation_mode, angle);
        }
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_UP) {
        set_cursor(GLUT_CURSOR_RIGHT_ARROW);
        report_picks_on_release(have_window() ? glutGetModifiers() : 0);
    }
    // Only the highlight needs new lists, and only when the selection changed.
    if (before.differs()) rebuild_and_show();
    if (stw_btn) {
        if (motion == 1 || (tools_mode == 0 && rotation_type == 2)) stw_btn->disable();
        else stw_btn->enable();
    }
}

void qarvel_Mouse_Motion(int x, int y)
{
    if (tools_mode == 0 && rotation_type == 2) return;
    if (motion != 1) return;
    switch (tools_mode) {
    case 0: qarvel_Rotation(x, y); break;
    case 1: qarvel_Magnitude(x, y); break;
    case 2: qarvel_Translate(x, y); break;
    case 5:
        if (move_hkl == 1) qarvel_HKL_Shift(x, y);
        else if (move_hkl == 2) qarvel_XYZ_Shift(x, y);
        break;
    default: break;
    }
}

void qarvel_Rotation(int x, int y) { view_rotate_drag(x, y); }
void qarvel_Magnitude(int x, int y) { view_magnify_drag(x, y); }
void qarvel_Translate(int x, int y) { view_translate_drag(x, y); }

void qarvel_XYZ_Shift(int x, int y)
{
    // 20 pixels to the right add 0.1. y is subtracted because window y grows downwards, and last_x
    // and last_y move along so that the next event adds just its own step.
    shift_compass[0] += 0.005f * float(x - last_x);
    shift_compass[1] -= 0.005f * float(y - last_y);
    last_x = x;
    last_y = y;
    redisplay();
}

void qarvel_HKL_Shift(int x, int y)
{
    shift_hkl[0] += 0.01f * float(x - last_x);
    shift_hkl[1] -= 0.01f * float(y - last_y);
    makeHKLplane(origin_hkl);
    create_HKL_list();
    last_x = x;
    last_y = y;
    redisplay();
}

void hide_selected_objects()
{
    // Slot 0 of a row is its count and the entries follow; the references let atoms++ update it in
    // place. With two atoms hidden, the next goes to slot 3 and the count becomes 3.
    int& atoms = del_Object[0][0];
    int& bonds = del_Object[1][0];
    int& polys = del_Object[2][0];
    for (int s = 0; s < objNum; ++s) {
        const int name = pick_obj[s];
        if (name >= 1 && name <= nXYZ) {
            const int a = name - 1;
            // an atom already hidden (picked twice with SHIFT) is not listed again
            if (m[a].state != 'y' || atoms >= MAX_DELETED) continue;
            m[a].state = 'd';
            del_Object[0][1 + atoms++] = a;
            // Bonds ending at the atom are hidden with it and listed in their own row; polyhedra
            // stay.
            for (int j = 0; j < nBonds; ++j) {
                if ((bAtom[j].a1 == a || bAtom[j].a2 == a) && bAtom[j].state == 'y' && bonds < MAX_DELETED) {
                    bAtom[j].state = 'd';
                    del_Object[1][1 + bonds++] = j;
                }
            }
        } else if (name > nXYZ && name <= nXYZ + nBonds) {
            const int j = name - nXYZ - 1;
            if (bonds < MAX_DELETED && bAtom[j].state == 'y') {
                bAtom[j].state = 'd';
                del_Object[1][1 + bonds++] = j;
            }
        } else if (name > nXYZ + nBonds && name <= nXYZ + nBonds + nPoly) {
            const int k = name - nXYZ - nBonds - 1;
            if (polys < MAX_DELETED && tp[k].state == 'y') {
                tp[k].state = 'd';
                del_Object[2][1 + polys++] = k;
            }
        }
    }
    clear_selection();
    rebuild_and_show();
}

void show_hidden_objects()
{
    reset_all_deleted_objects();
    rebuild_and_show();
}

void qarvel_Keyboard(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 127) hide_selected_objects();
    else if (key == 27) show_hidden_objects();
}

void show_structure_kept(const StructureSnapshot& before)
{
    restore_structure_snapshot(before);
    // Lists are made in the current GL context, so the main window must be current before
    // load_data or set_display_List.
    if (main_window) glutSetWindow(main_window);
    if (start_TOKA == 1) {
        load_data(1);
        set_lights();
    } else {
        set_display_List();
    }
    _update__window_title();
}

int save_scene_and_reload(const char* path)
{
    if (main_window) glutSetWindow(main_window);
    getOrientation(c_rotation);
    // The saved scene is shown under its name: a name FileName cannot hold
    // is refused before anything is written (a copy cut to it would write
    // and show another file).
    if (!file_name_fits(path)) {
        open_error_box(2);
        return -1;
    }
    // A copy, so that FileName keeps naming the shown structure until the file has been written.
    char target[sizeof FileName];
    std::snprintf(target, sizeof target, "%s", path);
    // A file that could not be written is reported and the shown structure
    // stays; only a written file is read back, and a failed read-back gives
    // the shown structure back. The writer refuses a file the run reads (the
    // companions of the shown structure, an installation file); the shown
    // scene itself may be saved over, which is what Save is for.
    if (save_data(target) != 0) {
        open_error_box(2);
        return -1;
    }
    // Must be taken before FileName and the model are overwritten, because show_structure_kept
    // goes back to it if the read fails.
    const StructureSnapshot before = take_structure_snapshot();
    std::memcpy(FileName, target, sizeof FileName);
    if (readdata(0, FileName, 0) == -1) {
        show_structure_kept(before);
        open_error_box(2);
        return -1;
    }
    // These two let the next F2 save straight to FileName without the dialog.
    fileID = 0;
    new_TOKA = 1;
    if (main_window) glutSetWindow(main_window);
    _update__window_title();
    qarvel_TB_init();
    load_data(2);
    set_lights();
    redisplay();
    return 0;
}

void qarvel_Special_Func(int key, int x, int y)
{
    (void)x;
    (void)y;
    if (key != GLUT_KEY_F2) return;
    if (start_TOKA != 1 || fileID != 0) return;
    // A scene without a name of its own asks for one first.
    char path[sizeof FileName];
    // The dialog works on a copy, so cancelling it leaves FileName as it was.
    std::snprintf(path, sizeof path, "%s", FileName);
    if (new_TOKA == 0) {
        if (save_file_dialog(sfileID, path, 0) == 0) return;
        if (main_window) glutSetWindow(main_window);
        check_file_ext_exist(sfileID, path, 0);
    }
    save_scene_and_reload(path);
}

// With tools_mode 0, tw = 800, th = 600, rotation_type 0 and rotation_mode 1 the text reads
// "[800x600] Drag (X axis)". A tools_mode outside 0 to 5 keeps the old text.
void updateStatusBar()
{
    static const char* const types[3] = {"Drag", "Push", "Click"};
    static const char* const axes[4] = {"(Free rotation)", "(X axis)", "(Y axis)", "(Z axis)"};
    char size[32];
    std::snprintf(size, sizeof size, "[%ix%i]", tw, th);
    const char* type = rotation_type >= 0 && rotation_type < 3 ? types[rotation_type] : "";
    const char* axis = rotation_mode >= 0 && rotation_mode < 4 ? axes[rotation_mode] : axes[0];
    if (rotation_mode == 3 && rotation_type == 2) axis = axes[0];
    static const char* const tools[6] = {nullptr, "Magnify", "Translate", "Interatomic distance",
                                         "Bond/torsion angle", "Select object(s)"};
    if (tools_mode == 0)
        std::snprintf(statustext, sizeof statustext, "%s %s %s", size, type, axis);
    else if (tools_mode >= 1 && tools_mode <= 5)
        std::snprintf(statustext, sizeof statustext, "%s %s", size, tools[tools_mode]);
    else
        return;
    if (statusbar) statusbar->set_name(statustext);
}
