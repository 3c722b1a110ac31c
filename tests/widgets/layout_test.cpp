// Layout as the viewers expect it: stacking, columns, panels, widths and
// alignment, and a window whose size follows its controls.
#include "gallery.h"
#include "glui_internal.h"
#include "support.h"

#include <functional>
#include <string>

using namespace glui_test;

namespace {
class Layout : public WidgetTest {};

bool inside(const GLUI_Control* c, const GLUI_Control* p)
{
    return c->x_ >= p->x_ && c->y_ >= p->y_ && c->x_ + c->w_ <= p->x_ + p->w_ &&
           c->y_ + c->h_ <= p->y_ + p->h_;
}

bool overlap(const GLUI_Control* a, const GLUI_Control* b)
{
    return a->x_ < b->x_ + b->w_ && b->x_ < a->x_ + a->w_ && a->y_ < b->y_ + b->h_ &&
           b->y_ < a->y_ + a->h_;
}
}  // namespace

TEST_F(Layout, EveryControlSitsInsideItsContainerWithoutOverlap)
{
    GLUI* w = build_gallery(20, 20);
    w->layout();
    std::function<void(GLUI_Control*)> check = [&](GLUI_Control* p) {
        std::vector<GLUI_Control*> kids;
        for (GLUI_Control* c : p->children_)
            if (c->kind() != GLUI_Control::K_COLUMN) kids.push_back(c);
        for (GLUI_Control* c : kids) {
            EXPECT_TRUE(inside(c, p)) << c->name_ << " in " << p->name_;
            if (c->is_container() && c->visible()) check(c);
        }
        for (std::size_t i = 0; i < kids.size(); ++i)
            for (std::size_t j = i + 1; j < kids.size(); ++j)
                EXPECT_FALSE(overlap(kids[i], kids[j])) << kids[i]->name_ << " / " << kids[j]->name_;
    };
    check(w->main_panel);
    EXPECT_LE(w->main_panel->x_ + w->main_panel->w_, w->content_w());
    EXPECT_LE(w->main_panel->y_ + w->main_panel->h_, w->content_h());
}

TEST_F(Layout, ColumnsWidthsAndAlignment)
{
    GLUI* w = GLUI_Master.create_glui("Columns", 0, 20, 20);
    GLUI_Button* a = w->add_button("First", 1);
    GLUI_EditText* wide = w->add_edittext("Wide field: ", GLUI_EDITTEXT_TEXT, nullptr);
    wide->set_w(300);
    GLUI_StaticText* right = w->add_statictext("right");
    right->set_alignment(GLUI_ALIGN_RIGHT);
    GLUI_StaticText* centre = w->add_statictext("centre");
    centre->set_alignment(GLUI_ALIGN_CENTER);
    w->add_column(false);
    GLUI_Button* b = w->add_button("Second", 2);
    b->set_w(150);
    GLUI_Button* narrow = w->add_button("Preferences", 3);
    narrow->set_w(10);
    GLUI_StaticText* minimal = w->add_statictext("Minimal width");
    minimal->set_w(1);
    w->layout();

    EXPECT_EQ(b->y_, a->y_) << "a column break starts at the top again";
    EXPECT_GE(b->x_, wide->x_ + wide->w_) << "the new column is to the right";
    EXPECT_GT(wide->y_, a->y_) << "controls stack downwards";
    EXPECT_EQ(wide->w_, 300);
    EXPECT_EQ(b->w_, 150);
    EXPECT_GT(narrow->w_, 10) << "a button never gets narrower than its label";
    EXPECT_EQ(right->x_ + right->w_, wide->x_ + wide->w_);
    EXPECT_NEAR(centre->x_ + centre->w_ / 2.0, wide->x_ + wide->w_ / 2.0, 1.0);
    EXPECT_EQ(minimal->w_, glutBitmapLength(GLUT_BITMAP_HELVETICA_12,
                                            reinterpret_cast<const unsigned char*>("Minimal width")));

    // The window follows its controls, and so does a relabelled button.
    int h = w->content_h(), bw = b->w_;
    w->add_button("Third", 4);
    b->set_name("A label much longer than the width set");
    w->layout();
    EXPECT_GT(w->content_h(), h);
    EXPECT_GT(b->w_, bw);
    ASSERT_TRUE(pump_until([&] {
        glutSetWindow(w->get_glut_window_id());
        return glutGet(GLUT_WINDOW_WIDTH) == w->content_w() &&
               glutGet(GLUT_WINDOW_HEIGHT) == w->content_h();
    }, 3000));
}

TEST_F(Layout, ANarrowWidthLeavesRoomForTheNumberInTheBox)
{
    // A long label and a small width set, as in the picture export's vector
    // options: the box still shows the whole value, not "0.0" for 0.06.
    GLUI* w = GLUI_Master.create_glui("Narrow", 0, 20, 20);
    float smooth = 0.06f;
    int steps = 12;
    GLUI_EditText* e = w->add_edittext("Line smoothness: ", GLUI_EDITTEXT_FLOAT, &smooth);
    e->set_w(60);
    GLUI_Spinner* s = w->add_spinner("Number of subdivisions: ", GLUI_SPINNER_INT, &steps);
    s->set_w(60);
    w->layout();
    const int margins = 8;
    EXPECT_GE(e->text_area_w(), glui_detail::text_width(e->get_text()) + margins);
    EXPECT_GE(e->text_area_w(), glui_detail::text_width("-12.5") + margins);
    EXPECT_GE(s->text_area_w(), glui_detail::text_width("-12.5") + margins);
    EXPECT_EQ(e->x_ + e->w_, e->box_x() + e->text_area_w()) << "the label and the box fill the width";
}

TEST_F(Layout, PanelsColumnsWithBarAndTitlesChangingAtRunTime)
{
    GLUI* w = GLUI_Master.create_glui("Panels", 0, 20, 20);
    GLUI_Panel* raised = w->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel* color = w->add_panel_to_panel(raised, "Color");
    w->add_spinner_to_panel(color, "Red (%): ");
    w->add_column_to_panel(raised, true);
    GLUI_Panel* none = w->add_panel_to_panel(raised, "", GLUI_PANEL_NONE);
    GLUI_Button* inner = w->add_button_to_panel(none, "Inner", 1);
    w->layout();
    ASSERT_EQ(raised->column_x_.size(), 1u);
    EXPECT_GT(raised->column_x_[0], color->x_ + color->w_);
    EXPECT_LT(raised->column_x_[0], none->x_);
    EXPECT_EQ(inner->x_, none->x_) << "a frameless panel adds no margin";
    int before = color->w_;
    color->set_name("Color (outline) with a long title");
    w->layout();
    EXPECT_STREQ(color->get_name(), "Color (outline) with a long title");
    EXPECT_GT(color->w_, before) << "the title fits in its panel";
}
