// A screenshot of the gallery, written into the build tree for a reviewer
// (gallery.ppm), and checked for the classic grey look.
#include "gallery.h"
#include "glui_internal.h"
#include "support.h"

#include <string>

using namespace glui_test;

namespace {
class Screenshot : public WidgetTest {};

struct Pixel {
    int r, g, b;
};
Pixel at(const std::vector<unsigned char>& rgb, int width, int x, int y)
{
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}
bool is(Pixel p, glui_detail::Color c) { return p.r == c.r && p.g == c.g && p.b == c.b; }
int dark_pixels(const std::vector<unsigned char>& rgb, int width, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            Pixel p = at(rgb, width, x, y);
            if (p.r < 60 && p.g < 60 && p.b < 60) ++n;
        }
    return n;
}
}  // namespace

TEST_F(Screenshot, GalleryLooksLikeAGreyDesktopToolkit)
{
    Gallery& g = gallery();
    GLUI* w = build_gallery(20, 20);
    g.name_edit->set_text("Quartz");
    g.colours->set_int_val(2);
    int width = 0, height = 0;
    std::vector<unsigned char> rgb = screenshot(w, &width, &height);
    ASSERT_EQ(width, w->content_w());
    ASSERT_EQ(height, w->content_h());
    ASSERT_TRUE(write_ppm(std::string(WIDGETS_SHOT_DIR) + "/gallery.ppm", rgb, width, height));

    EXPECT_TRUE(is(at(rgb, width, 2, 2), glui_detail::kFace)) << "grey background";
    // A button: light top edge, dark bottom edge, a dark label inside.
    GLUI_Button* ok = g.ok;
    EXPECT_TRUE(is(at(rgb, width, ok->x_ + 5, ok->y_), glui_detail::kLight));
    EXPECT_TRUE(is(at(rgb, width, ok->x_ + 5, ok->y_ + ok->h_ - 1), glui_detail::kDark));
    EXPECT_GT(dark_pixels(rgb, width, ok->x_ + 3, ok->y_ + 3, ok->w_ - 6, ok->h_ - 6), 10);
    // An edit field: white inside with its text drawn in it.
    GLUI_EditText* name = g.name_edit;
    int bx = name->box_x();
    EXPECT_TRUE(is(at(rgb, width, bx + name->box_w_ - 5, name->y_ + 4), glui_detail::kWhite));
    EXPECT_GT(dark_pixels(rgb, width, bx + 2, name->y_ + 2, 60, name->h_ - 4), 10);
    // A disabled label is grey, not black.
    GLUI_Checkbox* in = g.inside;
    EXPECT_EQ(dark_pixels(rgb, width, in->x_ + 19, in->y_, in->w_ - 19, in->h_), 0);
    // The ball of the rotation control is drawn.
    GLUI_Rotation* r = g.ball;
    Pixel centre = at(rgb, width, r->ball_x() + 32, r->ball_y() + 32);
    EXPECT_FALSE(is(centre, glui_detail::kFace));
}
