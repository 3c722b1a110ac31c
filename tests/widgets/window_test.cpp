// Windows: the status strip of a graphics window and its viewport area,
// redisplay of the graphics window, hide and show, and closing by the
// window manager (a real WM_DELETE_WINDOW message) that leaves the program
// running and acts as the window's Cancel.
#include "support.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <vector>

using namespace glui_test;

namespace {
// Adds nothing to the base fixture, whose TearDown closes the toolkit's and the graphics windows
// after each test here.
class Windows : public WidgetTest {};

// Ids recorded by callbacks, in order of arrival. The list lives as long as the process, so a test
// that compares it clears it first.
std::vector<int>& calls()
{
    static std::vector<int> c;
    return c;
}
void record(int id) { calls().push_back(id); }

// Sends the window manager's close request for a GLUT window, as a window
// manager does when the user closes the window.
bool send_wm_delete(int glut_window)
{
    // Makes the window's GL context current, which is what lets glXGetCurrentDrawable give its X
    // window id. The window stays current afterwards.
    glutSetWindow(glut_window);
    Window xwin = glXGetCurrentDrawable();
    // A second connection to the X server: the message then reaches the toolkit through GLUT's own
    // event loop, like one from another program.
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr || xwin == 0) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xwin;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    // Format 32 means the payload is read as longs, so the atom and the time stamp go into data.l.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which here is the test program itself.
    XSendEvent(dpy, xwin, False, NoEventMask, &ev);
    XFlush(dpy);
    XCloseDisplay(dpy);
    return true;
}

// What the last reshape saw. The area starts at -1, a value none of the checks expects, so an
// unfilled area can't pass.
struct Area {
    int x = -1, y = -1, w = -1, h = -1, calls = 0, width = 0, height = 0;
};
Area& area()
{
    static Area a;
    return a;
}
void reshape(int width, int height)
{
    Area& a = area();
    GLUI_Master.get_viewport_area(&a.x, &a.y, &a.w, &a.h);
    a.width = width;
    a.height = height;
    ++a.calls;
}

// Returned by reference so that a test can set it back to zero. GLUT callbacks are plain function
// pointers and can't capture a local counter.
int& gfx_redisplays()
{
    static int n = 0;
    return n;
}
}  // namespace

// With a strip 25 pixels high, a 500 by 350 window must report the area 0, 25, 500, 325.
TEST_F(Windows, ViewportAreaExcludesTheStatusStripAfterReshape)
{
    int gfx = make_gfx_window("Graphics", 20, 20, 400, 300);
    GLUI_Master.set_glutReshapeFunc(reshape);
    GLUI* bar = GLUI_Master.create_glui_subwindow(gfx, GLUI_SUBWINDOW_BOTTOM);
    ASSERT_NE(bar, nullptr);
    bar->set_main_gfx_window(gfx);
    GLUI_StaticText* left = bar->add_statictext("");
    bar->add_column(true);
    GLUI_StaticText* right = bar->add_statictext("");
    left->set_text("Ready");
    right->set_text("a = 5.43");

    glutSetWindow(gfx);
    glutReshapeWindow(500, 350);
    // Waits for the new size itself, as a reshape for the first size of 400 by 300 may come before
    // it.
    ASSERT_TRUE(pump_until([] { return area().width == 500 && area().height == 350; }, 3000));
    pump(50);
    const int strip = bar->content_h();
    EXPECT_GT(strip, 15);
    EXPECT_EQ(area().x, 0);
    EXPECT_EQ(area().y, strip) << "the area starts above the strip (GL origin at the bottom)";
    EXPECT_EQ(area().w, 500);
    EXPECT_EQ(area().h, 350 - strip);

    // The strip itself spans the bottom of the window.
    glutSetWindow(bar->get_glut_window_id());
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 500);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), strip);
    // The strip's own position counts from the top of the window, unlike the viewport's y, so it
    // is the height above the strip.
    EXPECT_EQ(bar->sub_y_, 350 - strip);
    EXPECT_GT(right->x_, left->x_ + left->w_);
}

TEST_F(Windows, GraphicsWindowIsRedisplayedAfterAUserChange)
{
    int gfx = make_gfx_window("Graphics", 20, 20, 200, 150);
    // Replaces the display callback that make_gfx_window set with one that counts.
    glutDisplayFunc([] {
        ++gfx_redisplays();
        glClear(GL_COLOR_BUFFER_BIT);
        glutSwapBuffers();
    });
    GLUI* d = GLUI_Master.create_glui("Dialog", 0, 300, 20);
    d->set_main_gfx_window(gfx);
    int on = 0;
    GLUI_Checkbox* box = d->add_checkbox("Toggle", &on, 5, record);
    pump(100);
    // Opening the windows causes redisplays too. They are drained by the pump and the count is
    // reset, so a later one comes after the click.
    gfx_redisplays() = 0;
    ASSERT_TRUE(click(box));
    ASSERT_TRUE(pump_until([] { return gfx_redisplays() > 0; }, 2000));
}

TEST_F(Windows, ClosedByTheWindowManagerActsAsCancelAndTheProgramGoesOn)
{
    // Zero is GLUT_ACTION_EXIT, freeglut's default, under which closing a window ends the program.
    EXPECT_EQ(glutGet(GLUT_ACTION_ON_WINDOW_CLOSE), 0) << "not set before the toolkit starts";
    calls().clear();
    GLUI* d = GLUI_Master.create_glui("Dialog A", 0, 20, 20);
    d->add_button("OK", 1, record);
    d->add_button("Cancel", 2, [](int id) {
        record(id);
        GLUI_Master.find_glui("Dialog A")->close();  // a dialog closes itself
    });
    EXPECT_EQ(glutGet(GLUT_ACTION_ON_WINDOW_CLOSE), GLUT_ACTION_CONTINUE_EXECUTION);
    pump(100);
    ASSERT_TRUE(send_wm_delete(d->get_glut_window_id()));
    ASSERT_TRUE(pump_until([&] { return d->is_closed(); }, 3000));
    // Cancel alone ran; OK did not, although it was added first.
    EXPECT_EQ(calls(), std::vector<int>{2});
    pump(50);

    // Still running: a window with only OK gets OK, and an owner's hook wins.
    GLUI* b = GLUI_Master.create_glui("Dialog B", 0, 20, 20);
    b->add_button("OK", 1, record);
    GLUI* c = GLUI_Master.create_glui("Dialog C", 0, 300, 20);
    c->add_button("Cancel", 2, record);
    // The dialog has a Cancel button too, so 99 instead of 2 in the list shows that the hook
    // replaces it.
    c->set_close_callback(record, 99);
    pump(100);
    ASSERT_TRUE(send_wm_delete(b->get_glut_window_id()));
    ASSERT_TRUE(send_wm_delete(c->get_glut_window_id()));
    ASSERT_TRUE(pump_until([&] { return b->is_closed() && c->is_closed(); }, 3000));
    // The list was not cleared, so the 2 of the first dialog leads. The rest follows the order in
    // which the requests were sent.
    EXPECT_EQ(calls(), (std::vector<int>{2, 1, 99}));
    EXPECT_EQ(GLUI_Master.find_glui("Dialog B"), nullptr);

    // A closed window's handles stay harmless.
    b->close();
    find(b, "OK")->set_name("Still here");
    EXPECT_FALSE(click(find(b, "Still here")));
}

TEST_F(Windows, HideAndShowKeepTheWindow)
{
    GLUI* d = GLUI_Master.create_glui("Menu", 0, 20, 20);
    d->add_button("New", 1, record);
    pump(50);
    d->hide();
    pump(50);
    d->show();
    pump(50);
    EXPECT_FALSE(d->is_closed());
    calls().clear();
    EXPECT_TRUE(click(find(d, "New")));
    EXPECT_EQ(calls(), std::vector<int>{1});
    glutSetWindow(d->get_glut_window_id());
    // freeglut leaves the current window as it was when an id is unknown, so equality means the
    // GLUT window still exists.
    EXPECT_EQ(glutGetWindow(), d->get_glut_window_id());
}
