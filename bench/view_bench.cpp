// Drawing cost of a big ball-and-stick scene in the graphics window: the
// display-list build, the frame time and one pick, and the picture exports,
// on whatever GL the X server in $DISPLAY offers (Mesa's software renderer
// under Xvfb).
//
//   view_bench [fixtures-dir] [repeats]           list build, frame, pick
//   view_bench fixtures-dir repeats nowarm         the same with the timer's
//                                                  pick warm-up left out
//   view_bench fixtures-dir 1 raster OUT.bmp       picture at scale 4, smoothing 3
//   view_bench fixtures-dir 1 eps OUT.eps          vector EPS of the 2000-atom scene
//   view_bench fixtures-dir 1 shot OUT.ppm         the benchmark's frame as a picture
//
// Besides the whole frame it times the frame with the bond list emptied
// (atoms alone) and with the atom list emptied (bonds alone), and the whole
// frame zoomed out four times, where far more of the scene lies inside the
// window: that one also with each list alone and at the smallest
// tessellation, which leaves the cost of the glyph calls themselves.
//
// The first pick is timed as a user meets it, before anything else has used
// selection: the first frame of the structure is shown, the shell's timer
// finds nothing to draw (and warms picking up, unless "nowarm"), the user
// pauses, then clicks the Select tool at the window centre (the pick, then
// the highlight rebuild); and the same again after a change of model style
// to polyhedral.
//
// Scene: beta-cristobalite (F d -3 m) with Si-O bonds, ball-and-stick at the
// default tessellation (spheres 16 x 16, bonds 16 x 2), over the range 0..7
// (8842 atoms) or, for the vector EPS, 0..4 (1741 atoms). Each
// export prints its time, the file size and the peak memory of the process.
#include <GL/freeglut.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atom_kinds.h"
#include "display_lists.h"
#include "format_table.h"
#include "frame_drawing.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "picture_export.h"
#include "rebuild_pipeline.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "trackball.h"
#include "view_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// CPU time of the calling thread: Mesa's software renderer transforms,
// clips and bins every triangle in the thread that draws (only the
// rasterisation runs on its own threads), so this is the part of a frame
// that no further core shortens, and it holds still on a loaded machine.
double thread_cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    const std::string dir = argc > 1 ? argv[1] : BENCH_FIXTURES_DIR;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string mode = argc > 3 ? argv[3] : "draw";
    const char* out = argc > 4 ? argv[4] : nullptr;
    const bool drawing = mode == "draw" || mode == "nowarm";
    if ((!drawing && mode != "raster" && mode != "eps" && mode != "shot") || (!drawing && !out)) {
        std::printf("usage: view_bench [fixtures-dir] [repeats] [draw | nowarm | raster OUT | eps OUT | shot OUT]\n");
        return 2;
    }
    std::snprintf(progvar, sizeof progvar, "%s", BENCH_DATA_DIR);
    loadDefPar();

    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(800, 800);
    main_window = glutCreateWindow("Graphics");
    glutDisplayFunc(qarvel_Display);
    glutReshapeFunc(qarvel_Reshape);
    init_view_gl_state();
    tbInit(0, rotation);
    for (int k = 0; k < 200 && tw == 0; ++k) glutMainLoopEvent();

    std::string path = dir + "/cristobalite_fd3m.cif";
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    if (readdata(3, p.data(), 0) == -1) {
        std::printf("%s could not be read\n", path.c_str());
        return 1;
    }
    const float hi = mode == "eps" ? 4.0f : 7.0f;
    const float r[6] = {0, hi, 0, hi, 0, hi};
    std::memcpy(range, r, sizeof r);
    bond_sNum = 1;
    std::memset(&bini[0], 0, sizeof bini[0]);
    std::snprintf(bini[0].A1, sizeof bini[0].A1, "Si");
    std::snprintf(bini[0].A2, sizeof bini[0].A2, "O");
    bini[0].mode = -1;
    bini[0].max = 1.8f;
    model_mode = 0;
    SHCL = 1;
    load_data(1);
    set_lights();
    start_TOKA = 1;
    qarvel_TB_init();

    if (mode == "raster" || mode == "eps") {
        // The export the Image command runs on the next frame.
        std::snprintf(img_fName, sizeof img_fName, "%s", out);
        img_format = mode == "eps" ? 9 : 0;
        img_scale = mode == "eps" ? 1 : 4;
        img_smoothing = mode == "eps" ? 1 : 3;
        run_img_export = 1;
        auto t0 = Clock::now();
        qarvel_Display();
        glFinish();
        const double t = seconds_since(t0);
        struct stat st;
        const long long size = stat(out, &st) == 0 ? (long long)st.st_size : -1;
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        std::printf("scene       cristobalite 0..%g: atoms %d  bonds %d  window %dx%d  %s\n", hi, nXYZ, nBonds, tw,
                    th, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::printf("%-11s %8.1f ms  picture %dx%d  file %.2f MB  peak memory %.0f MB  result %d\n",
                    mode == "eps" ? "vector EPS" : "raster BMP", t * 1e3, tw * img_scale, th * img_scale,
                    size / 1048576.0, ru.ru_maxrss / 1024.0, chk_image_ID);
        return chk_image_ID == -2 && size > 0 ? 0 : 1;
    }

    // The first pick as a user meets it, after the first frame of new lists.
    struct first_pick {
        double warm_up = 0, pick = 0, with_highlight = 0;
        int name = 0;
    };
    auto pick_after_first_frame = [&] {
        first_pick f;
        qarvel_Display();
        glFinish();
        if (mode != "nowarm") {
            auto t0 = Clock::now();
            warm_up_picking();
            glFinish();
            f.warm_up = seconds_since(t0);
        }
        usleep(200000);  // the user looks, then clicks
        tools_mode = 5;
        clear_selection();
        auto t0 = Clock::now();
        f.name = PickUpObj(tw / 2, th / 2);
        f.pick = seconds_since(t0);
        set_display_List();
        glFinish();
        f.with_highlight = seconds_since(t0);
        clear_selection();
        return f;
    };
    const first_pick first_structure = pick_after_first_frame();
    model_mode = 2;  // polyhedral
    set_display_List();
    const first_pick first_polyhedral = pick_after_first_frame();
    model_mode = 0;
    set_display_List();
    qarvel_Display();
    glFinish();

    // frames while the structure turns (Push spin: one increment per frame)
    tbAnimate(true);
    rotation_type = 1;
    tbMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 400, 0, 1);
    tbMotion(410, 405, 0);

    if (mode == "shot") {
        // the picture of the fifth frame of the turn
        for (int i = 0; i < 4; ++i) qarvel_Display();
        static std::string shot_path;
        shot_path = out;
        static bool written = false;
        frame_hook = [] {
            std::vector<unsigned char> px(size_t(tw) * th * 3);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(tx, ty, tw, th, GL_RGB, GL_UNSIGNED_BYTE, px.data());
            FILE* f = std::fopen(shot_path.c_str(), "wb");
            if (!f) return;
            std::fprintf(f, "P6\n%d %d\n255\n", tw, th);
            for (int y = th - 1; y >= 0; --y) std::fwrite(&px[size_t(y) * tw * 3], 1, size_t(tw) * 3, f);
            written = std::fclose(f) == 0;
        };
        qarvel_Display();
        frame_hook = nullptr;
        std::printf("frame of %d atoms written to %s\n", nXYZ, out);
        return written ? 0 : 1;
    }

    // display-list build (the lists are made again from scratch each time)
    std::vector<double> build;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = Clock::now();
        set_display_List();
        glFinish();
        build.push_back(seconds_since(t0));
    }

    struct frame_times {
        std::vector<double> wall, cpu;
    };
    auto time_frames = [&](int n) {
        frame_times t;
        for (int i = 0; i < n; ++i) {
            auto t0 = Clock::now();
            const double c0 = thread_cpu_seconds();
            qarvel_Display();
            glFinish();
            t.cpu.push_back(thread_cpu_seconds() - c0);
            t.wall.push_back(seconds_since(t0));
        }
        return t;
    };
    const frame_times whole = time_frames(4 * repeats);
    const std::vector<double>& frame = whole.wall;
    const std::vector<double>& frame_cpu = whole.cpu;
    // the share of each list: one of them emptied
    clear_bond_list();
    const frame_times atoms_alone = time_frames(2 * repeats);
    set_display_List();
    clear_atom_list();
    const frame_times bonds_alone = time_frames(2 * repeats);
    set_display_List();
    const float saved_scale = scale;
    scale *= 0.25f;
    const frame_times zoomed_out = time_frames(2 * repeats);
    // Where the zoomed-out frame goes: each list alone, and the whole frame
    // at the smallest tessellation (spheres 4 x 3, cylinders 3 x 1), which
    // keeps every glyph call (one draw each, with its own transform) but
    // hardly any triangles. Measurement only: the defaults come back after.
    clear_bond_list();
    const frame_times zoomed_atoms = time_frames(2 * repeats);
    set_display_List();
    clear_atom_list();
    const frame_times zoomed_bonds = time_frames(2 * repeats);
    const int tess[4] = {atoms_slice, atoms_stack, bonds_slice, bonds_stack};
    atoms_slice = 4;
    atoms_stack = 3;
    bonds_slice = 3;
    bonds_stack = 1;
    set_display_List();
    const frame_times zoomed_coarse = time_frames(2 * repeats);
    atoms_slice = tess[0];
    atoms_stack = tess[1];
    bonds_slice = tess[2];
    bonds_stack = tess[3];
    set_display_List();
    scale = saved_scale;
    tbMouse(GLUT_LEFT_BUTTON, GLUT_UP, 410, 405, 0, 1);

    // one pick at the window centre, alone and with the highlight rebuild
    std::vector<double> pick, pick_and_highlight;
    int name = 0;
    tools_mode = 5;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = Clock::now();
        name = pick_name_at(tw / 2, th / 2);
        pick.push_back(seconds_since(t0));
        clear_selection();
        t0 = Clock::now();
        PickUpObj(tw / 2, th / 2);
        set_display_List();
        glFinish();
        pick_and_highlight.push_back(seconds_since(t0));
    }

    const long sphere_triangles = 2L * atoms_slice * (atoms_stack - 1);
    const long cylinder_triangles = 2L * bonds_slice * bonds_stack;
    std::printf("scene       cristobalite 0..7: atoms %d  bonds %d  (spheres %dx%d, cylinders %dx%d)"
                "  %.2f M triangles per frame  window %dx%d  %s\n",
                nXYZ, nBonds, atoms_slice, atoms_stack, bonds_slice, bonds_stack,
                (nXYZ * sphere_triangles + nBonds * cylinder_triangles) / 1e6, tw, th,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("list build  %8.1f ms (median of %d)%s\n", median(build) * 1e3, repeats,
                median(build) < 1.0 ? "" : "  OVER 1 s");
    std::printf("frame       %8.1f ms (median of %d; drawing thread CPU %.1f ms)%s\n", median(frame) * 1e3,
                4 * repeats, median(frame_cpu) * 1e3, median(frame) < 0.1 ? "" : "  OVER 100 ms");
    std::printf("  atoms     %8.1f ms (bond list emptied; drawing thread CPU %.1f ms)\n", median(atoms_alone.wall) * 1e3,
                median(atoms_alone.cpu) * 1e3);
    std::printf("  bonds     %8.1f ms (atom list emptied; drawing thread CPU %.1f ms)\n", median(bonds_alone.wall) * 1e3,
                median(bonds_alone.cpu) * 1e3);
    std::printf("  zoomed    %8.1f ms (zoom x 0.25; drawing thread CPU %.1f ms)\n", median(zoomed_out.wall) * 1e3,
                median(zoomed_out.cpu) * 1e3);
    std::printf("    atoms   %8.1f ms (bond list emptied; drawing thread CPU %.1f ms)\n",
                median(zoomed_atoms.wall) * 1e3, median(zoomed_atoms.cpu) * 1e3);
    std::printf("    bonds   %8.1f ms (atom list emptied; drawing thread CPU %.1f ms)\n",
                median(zoomed_bonds.wall) * 1e3, median(zoomed_bonds.cpu) * 1e3);
    std::printf("    coarse  %8.1f ms (spheres 4x3, cylinders 3x1: the glyph calls without their triangles; "
                "drawing thread CPU %.1f ms)\n",
                median(zoomed_coarse.wall) * 1e3, median(zoomed_coarse.cpu) * 1e3);
    std::printf("pick        %8.1f ms (name %d; with the highlight rebuild %.1f ms)%s\n", median(pick) * 1e3,
                name, median(pick_and_highlight) * 1e3, median(pick) < 0.1 ? "" : "  OVER 100 ms");
    // The renderer compiles its selection-mode code for a new drawing state
    // on first use: the timer's warm-up pays that after the first frame.
    for (const auto& [what, f] : {std::pair<const char*, const first_pick&>{"structure", first_structure},
                                  {"polyhedral model", first_polyhedral}}) {
        char warm[40] = "left out";
        if (mode != "nowarm") std::snprintf(warm, sizeof warm, "%.1f ms", f.warm_up * 1e3);
        std::printf("first pick %8.1f ms (after the first frame of the %s; name %d; with the highlight rebuild "
                    "%.1f ms; warm-up in the timer %s)%s\n",
                    f.pick * 1e3, what, f.name, f.with_highlight * 1e3, warm, f.pick < 0.1 ? "" : "  OVER 100 ms");
    }
    return 0;
}
