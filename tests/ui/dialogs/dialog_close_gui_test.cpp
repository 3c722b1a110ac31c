// TOKA keeps running when its dialogs close while the model spins: after
// New Data has built a 12 x 5 x 5 cell without atoms, and after Open, the
// Search Bonds, Preferences, New Data, About TOKA and Boundary windows are
// opened together and closed in that order, one at a time or all within one
// timer tick, by their own buttons, by the window manager or by a destroy of
// their GLUT windows under the toolkit (the toolkit's close callbacks then
// run on freeglut's next pass).
//
// Each case runs in a process of its own inside TOKA's real event loop
// (glutMainLoop, which calls the idle function between its passes: Push
// leaves one spinning the model); the steps are taken from a timer. Every
// GLUT call that needs a current window and finds none ends freeglut's
// process with status 1 and a message; a call aimed at a window that is gone
// leaves a warning. The case passes when the process ends with status 0 and
// freeglut wrote nothing to its standard error.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_gui_support.h"
#include "model_globals.h"
#include "toka_file_commands.h"
#include "toka_shell.h"
#include "trackball.h"
#include "view_state.h"

// Last: the macros of Xlib (None, Bool) would reach the toolkit's and
// gtest's headers.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

using namespace glui_test;

enum class Close { Button, WindowManager, Destroy };

// The windows of the report, in the order the run closed them, with the
// button a user ends each with.
struct Dialog {
    const char *title;
    int command;
    const int *flag;
    const char *button;
};
const Dialog kDialogs[] = {
    {"Search Bonds", 6, &bonds_dialog_ID, "Cancel"},
    {"Preferences", 91, &preferences_dialog_ID, "OK"},
    {"New Data", 1, &new_edit_dialog_ID, "Cancel"},
    {"About TOKA", 7, &about_dialog_ID, "OK"},
    {"Boundary", 37, &plot_range_dialog_ID, "OK"},
};

Display *x_display()
{
    static Display *display = XOpenDisplay(nullptr);
    return display;
}

Window x_window_of(int glut_window)
{
    glutSetWindow(glut_window);
    return glXGetCurrentDrawable();
}

// An event as the X server hands it to TOKA, so that freeglut runs the
// window's callback as for a user's.
void send(XEvent &e, Window w, long mask)
{
    Display *d = x_display();
    e.xany.display = d;
    e.xany.window = w;
    XSendEvent(d, w, False, mask, &e);
    XFlush(d);
}

// The window manager's close: WM_DELETE_WINDOW to the window's client.
void send_wm_close(int glut_window)
{
    Display *d = x_display();
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    send(e, x_window_of(glut_window), NoEventMask);
}

// A left click in the middle of "Graphics", press and release in one batch.
void send_graphics_click()
{
    glutSetWindow(main_window);
    const int x = glutGet(GLUT_WINDOW_WIDTH) / 2, y = glutGet(GLUT_WINDOW_HEIGHT) / 3;
    const Window w = x_window_of(main_window);
    for (bool press : {true, false}) {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xbutton.type = press ? ButtonPress : ButtonRelease;
        e.xbutton.root = DefaultRootWindow(x_display());
        e.xbutton.time = CurrentTime;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.state = press ? 0 : Button1Mask;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        send(e, w, press ? ButtonPressMask : ButtonReleaseMask);
    }
}

// ------------------------------------------------------------ the steps

// A step returns true when it is done; false makes the timer try it again
// on its next tick (a step that waits).
std::vector<std::pair<std::string, std::function<bool()>>> steps;
std::size_t step_at = 0;
int step_tries = 0;

[[noreturn]] void end_run(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

void take_step(int)
{
    if (step_at == steps.size()) end_run(0);
    if (steps[step_at].second()) {
        ++step_at;
        step_tries = 0;
    } else if (++step_tries > 1500) {
        std::fprintf(stderr, "step '%s' was never done\n", steps[step_at].first.c_str());
        end_run(2);
    }
    glutTimerFunc(4, take_step, 0);
}

void step(const std::string &what, std::function<bool()> f) { steps.emplace_back(what, std::move(f)); }

void check(const std::string &what, std::function<bool()> ok)
{
    step(what, [what, ok] {
        if (!ok()) {
            std::fprintf(stderr, "not so: %s\n", what.c_str());
            end_run(3);
        }
        return true;
    });
}

// Lets TOKA's loop run for `ms` milliseconds (its timer, its frames and the
// spin's idle function between the passes).
void run_for(int ms)
{
    auto until = std::make_shared<int>(-1);
    step("run", [until, ms] {
        const int now = glutGet(GLUT_ELAPSED_TIME);
        if (*until < 0) *until = now + ms;
        return now >= *until;
    });
}

// Push, then a click on "Graphics" whose release comes in the press's
// millisecond: the model goes on turning from the idle function.
void spin_the_model()
{
    step("Push", [] { return click(find(glui, "Push")) && rotation_type == 1; });
    step("spin", [] {
        if (tbSpinning()) return true;
        send_graphics_click();
        return false;
    });
}

// The cell of the report typed into New Data, each length with Enter.
bool type_cell(GLUI *w)
{
    return type_text(find(w, "a = "), "12") && type_text(find(w, "b = "), "5") && type_text(find(w, "c = "), "5");
}

void open_the_dialogs()
{
    for (const Dialog &d : kDialogs) {
        step(std::string("open ") + d.title, [&d] {
            if (window(d.title) != nullptr) return true;
            if (*d.flag == 0) qarvel_control(d.command);
            return false;
        });
    }
    step("New Data: 12 x 5 x 5", [] { return type_cell(window("New Data")); });
    run_for(60);
}

// Closes dialog `d` as `how` says. A user's last input went to the window,
// so it is the current one, as when its own button closes it.
void close_dialog(const Dialog &d, Close how)
{
    GLUI *w = window(d.title);
    if (w == nullptr) return;
    click_at(w, 1, 1);  // the margin: nothing there, the window is current
    switch (how) {
    case Close::Button: click(find(w, d.button)); break;
    case Close::WindowManager: send_wm_close(w->get_glut_window_id()); break;
    case Close::Destroy: glutDestroyWindow(w->get_glut_window_id()); break;
    }
}

void close_the_dialogs(Close how, bool in_one_tick)
{
    if (in_one_tick) {
        step("close all five", [how] {
            for (const Dialog &d : kDialogs) close_dialog(d, how);
            return true;
        });
        run_for(150);
    } else {
        for (const Dialog &d : kDialogs) {
            step(std::string("close ") + d.title, [&d, how] {
                close_dialog(d, how);
                return true;
            });
            // The others stay open while TOKA goes on with this one closed.
            run_for(120);
        }
    }
    for (const Dialog &d : kDialogs) {
        const std::string title = d.title;
        step(title + " closed", [&d] { return window(d.title) == nullptr && *d.flag == 0; });
    }
    check("the model still spins", [] { return tbSpinning(); });
    check("Graphics is still up", [] {
        glutSetWindow(main_window);
        return glutGetWindow() == main_window && start_TOKA == 1;
    });
}

void run_case(Close how, bool in_one_tick)
{
    start_toka_on("cif/rutile.cif");
    if (start_TOKA != 1) end_run(4);
    // After New Data: an empty 12 x 5 x 5 cell.
    spin_the_model();
    step("New", [] {
        if (window("New Data") != nullptr) return true;
        if (new_edit_dialog_ID == 0) qarvel_control(1);
        return false;
    });
    step("New Data: OK", [] {
        GLUI *w = window("New Data");
        return type_cell(w) && click(find(w, "OK"));
    });
    step("the empty cell is shown", [] { return new_edit_dialog_ID == 0 && start_TOKA == 1; });
    check("12 x 5 x 5 without atoms", [] { return nAtom == 0 && cCellX.a == 12.0f && cCellX.c == 5.0f; });
    open_the_dialogs();
    close_the_dialogs(how, in_one_tick);
    // After Open, with the dialogs open: Open closes them itself.
    open_the_dialogs();
    step("Open", [] {
        const std::string path = std::string(TEST_FIXTURES_DIR) + "cif/nacl.cif";
        return open_chosen_file(3, path.c_str()) != -1;
    });
    for (const Dialog &d : kDialogs) step(std::string("Open closed ") + d.title, [&d] { return window(d.title) == nullptr; });
    spin_the_model();
    open_the_dialogs();
    close_the_dialogs(how, in_one_tick);
    glutTimerFunc(4, take_step, 0);
    glutMainLoop();
    end_run(5);  // the loop does not return while "Graphics" is open
}

// Standard error of the case's process holds no line of freeglut's.
class NoFreeglutMessage : public testing::MatcherInterface<const std::string &> {
public:
    bool MatchAndExplain(const std::string &err, testing::MatchResultListener *) const override
    {
        return err.find("freeglut") == std::string::npos;
    }
    void DescribeTo(std::ostream *os) const override { *os << "has no message of freeglut's"; }
};

const struct Case {
    const char *id;
    const char *name;
    Close how;
    bool in_one_tick;
} kCases[] = {
    {"Buttons", "by their buttons, one after the other", Close::Button, false},
    {"WindowManager", "by the window manager, one after the other", Close::WindowManager, false},
    {"DestroyedInOneTick", "destroyed under the toolkit, all within one tick", Close::Destroy, true},
};

class DialogClose : public testing::TestWithParam<Case> {};

TEST_P(DialogClose, TokaKeepsRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Case &c = GetParam();
    EXPECT_EXIT(run_case(c.how, c.in_one_tick), testing::ExitedWithCode(0),
                testing::MakeMatcher(new NoFreeglutMessage))
        << "dialogs closed " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Closes, DialogClose, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.id); });

}  // namespace
