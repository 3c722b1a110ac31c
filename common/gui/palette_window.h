// The colour pick window "Palette" that both viewers open for their colour
// targets: hue and saturation in a square field, lightness in a strip
// beside it, a swatch, the percentages and an "OK" button. A plain GLUT
// window drawn from display lists in its own context; one at a time.
#pragma once

// Seeds the window with rgb[0..2] (components 0..1): palette_ID -1, hue,
// lightness and saturation from the colour, the default size.
void InitPaletteDialog(float *rgb);
// Opens the window at (x, y); `parent` is made current again when it closes.
void OpenPaletteWindow(int parent, int x, int y);
// -1 while the user picks, 0 after "OK" (and at start-up).
int get_palette_ID();
// The colour picked (or seeded).
void GetPaletteRGB(float *rgb);

// True while the window exists.
bool palette_window_open();
// Destroys the window without a pick: the request it served is dropped.
// A window-manager close instead counts as "OK" with the seed colour, so the
// dialog that asked gets its controls back unchanged.
void close_palette_window();

// ---- the colour model and the window's geometry, exposed for tests ----
// The largest of three components is recognised within this tolerance
// (1.1920929e-07; a viewer may set 0 for exact equality).
extern float palette_max_tolerance;
float palette_hls_value(float m1, float m2, float h);
// hue (degrees), lightness, saturation -> rgb
void palette_hls_to_rgb(float hue, float light, float sat, float *rgb);
// rgb -> hue, lightness, saturation; `hue` keeps its value when no component
// is recognised as the largest.
void palette_rgb_to_hls(const float *rgb, float &hue, float &light, float &sat);
// Current hue, lightness and saturation of the window.
void get_palette_hls(float &hue, float &light, float &sat);

// Where a left press at mouse (x, y) (y downwards) lands: 0 nowhere, 1 the
// colour field, 2 the lightness strip, 3 the "OK" button.
enum PaletteRegion { PALETTE_NONE = 0, PALETTE_FIELD = 1, PALETTE_STRIP = 2, PALETTE_OK = 3 };
int palette_region(int x, int y);

// Draws the window into the current (back) buffer of its context.
void palette_draw();
// GLUT callbacks of the window.
void palette_display();
void palette_reshape(int w, int h);
void palette_mouse(int button, int state, int x, int y);
void palette_motion(int x, int y);
