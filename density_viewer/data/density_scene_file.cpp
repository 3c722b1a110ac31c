// RUMA's scene file (*.rmq): 50 lines plus one per (hkl) plane, comment
// lines at fixed places, numbers in the writer's formats.
#include "density_scene_file.h"

#include <cmath>
#include <cstring>

#include "density_grid.h"
#include "density_settings.h"
#include "file_writer.h"
#include "line_reader.h"
#include "number_stream.h"
#include "text_grid_reading.h"

namespace {
// Reads the scene's lines in order; each value line must hold its numbers.
struct SceneLines {
    // The file handle is only borrowed here: the TextFile in read_scene_file owns it and must
    // outlive this reader.
    FILE *f;
    std::string &error;
    // Counts lines from 1 and goes up before each read, so a failure names the line that was
    // missing or malformed.
    int line_no = 0;
    char buf[512] = "";

    // Passes over the fixed comment lines without checking their text; only their number matters,
    // so it must match what saveSCRIPT writes.
    bool skip(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            ++line_no;
            if (!next_line(f, buf, sizeof buf)) return fail("the file ends before line %d", line_no);
        }
        return true;
    }
    // The result is always false, so a reader can set the message and leave in one statement. The
    // format must take exactly one int.
    bool fail(const char *fmt, int v)
    {
        char text[160];
        std::snprintf(text, sizeof text, fmt, v);
        error = std::string("The scene file cannot be read: ") + text + ".";
        return false;
    }
    // Reads a line of exactly-or-more `n` numbers.
    bool numbers(double *out, int n)
    {
        ++line_no;
        if (!next_line(f, buf, sizeof buf)) return fail("the file ends before line %d", line_no);
        if (scan_numbers(buf, out, n) < n) return fail("line %d does not hold its numbers", line_no);
        return true;
    }
    bool floats(float *out, int n)
    {
        // Sixteen slots bound n; the longest request in this file is the six boundaries.
        double d[16];
        if (!numbers(d, n)) return false;
        for (int i = 0; i < n; ++i) out[i] = static_cast<float>(d[i]);
        return true;
    }
    bool ints(int *out, int n)
    {
        double d[16];
        if (!numbers(d, n)) return false;
        for (int i = 0; i < n; ++i) {
            // The range test comes before the cast because converting an out-of-range double to
            // int is undefined. 2.5 is refused by the floor test, and so is NaN, which is unequal
            // to itself.
            if (d[i] != std::floor(d[i]) || std::fabs(d[i]) > 2147483647.0)
                return fail("line %d holds a number that is not a whole number", line_no);
            out[i] = static_cast<int>(d[i]);
        }
        return true;
    }
};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

// Fills the scene line by line in the order saveSCRIPT writes it and touches no global setting.
// After -1 the scene may be half filled, so only a result of 0 makes it fit for apply_scene.
int read_scene_file(const char *path, DensityScene &s, std::string &error)
{
    TextFile file(path);
    if (!file.f) {
        error = "The scene file could not be opened.";
        return -1;
    }
    SceneLines in{file.f, error};
    if (!in.skip()) return -1;
    // Line 2: the data file's path, used as it stands.
    ++in.line_no;
    get_line(in.buf, sizeof in.buf, file.f);
    std::size_t len = std::strcspn(in.buf, "\n");
    if (len == 0) {
        error = "The scene file names no data file.";
        return -1;
    }
    // 254 characters plus the terminating zero take 255 of the 256 bytes of file_name; saveSCRIPT
    // refuses longer names by the same limit.
    if (len > 254 || (len == sizeof in.buf - 1)) {
        error = "The data file name in the scene file is longer than 254 characters.";
        return -1;
    }
    std::memcpy(s.file_name, in.buf, len);
    s.file_name[len] = '\0';
    if (!in.skip() || !in.ints(&s.file_id, 1)) return -1;
    // FMT_SCENE lies among the ids but is refused, so a scene cannot name another scene as its
    // data.
    if (s.file_id < 0 || s.file_id > 11 || s.file_id == FMT_SCENE) {
        error = "The scene file names a data format that is not a density format.";
        return -1;
    }
    float lev[2];
    // Four lines are passed here because the section heading takes three comment lines and the
    // value's own caption one more.
    if (!in.skip(4) || !in.floats(lev, 2)) return -1;
    s.objlev = lev[0];
    s.seclev = lev[1];
    if (!in.skip() || !in.ints(&s.model_mode, 1)) return -1;
    if (!in.skip() || !in.ints(s.num_box, 3)) return -1;
    if (!in.skip() || !in.floats(s.origin, 3)) return -1;
    if (!in.skip() || !in.floats(s.range, 6)) return -1;
    if (!in.skip()) return -1;
    // The four colours follow each other as ambient, diffuse, specular, emission, and the
    // shininess comes straight after with no comment line between.
    for (auto &m : s.material)
        if (!in.floats(m, 4)) return -1;
    if (!in.floats(&s.shininess, 1)) return -1;
    int shows[2] = {1, 1};
    if (!in.skip() || !in.ints(shows, 2)) return -1;
    s.show_iso = shows[0];
    s.show_sls = shows[1];
    if (!in.skip(4) || !in.ints(&s.palette_hkl, 1)) return -1;
    // This line mixes a whole number with three fractions, so it is read as doubles and the first
    // is checked by hand. It repeats the palette row, and this second value is the one that stays.
    double pal[4];
    if (!in.skip() || !in.numbers(pal, 4)) return -1;
    // The comma expression runs fail for its message and then returns -1, since fail itself yields
    // a bool.
    if (pal[0] != std::floor(pal[0]) || std::fabs(pal[0]) > 1e9) return in.fail("line %d: palette", in.line_no), -1;
    s.palette_hkl = static_cast<int>(pal[0]);
    s.objlev_scale = static_cast<float>(pal[1]);
    s.seclev_scale = static_cast<float>(pal[2]);
    s.opacity_hkl = static_cast<float>(pal[3]);
    if (!in.skip() || !in.ints(&s.num_hkl, 1)) return -1;
    // The count is checked before the loop because hkl and position_hkl have three rows. With 0
    // planes no plane line is expected and the next section follows directly.
    if (s.num_hkl < 0 || s.num_hkl > 3) {
        error = "The scene file defines " + std::to_string(s.num_hkl) + " (hkl) planes; at most 3 fit.";
        return -1;
    }
    for (int p = 0; p < s.num_hkl; ++p) {
        double d[4];
        if (!in.numbers(d, 4)) return -1;
        for (int c = 0; c < 3; ++c) {
            // Checked while still a double, since the narrowing to short would otherwise change a
            // value such as 40000.
            if (d[c] != std::floor(d[c]) || d[c] < -32768 || d[c] > 32767)
                return in.fail("line %d holds a Miller index outside -32768 to 32767", in.line_no), -1;
            s.hkl[p][c] = static_cast<short>(d[c]);
        }
        s.position_hkl[p] = static_cast<float>(d[3]);
    }
    int cellflags[2];
    if (!in.skip(4) || !in.floats(s.bkcl, 3)) return -1;
    if (!in.skip() || !in.floats(s.cell_color, 3)) return -1;
    // Show flag, cell type and line width share one line, so the two whole numbers are checked
    // separately from the width.
    double cl[3];
    if (!in.numbers(cl, 3)) return -1;
    for (int c = 0; c < 2; ++c) {
        if (cl[c] != std::floor(cl[c]) || std::fabs(cl[c]) > 1e9)
            return in.fail("line %d holds a number that is not a whole number", in.line_no), -1;
        cellflags[c] = static_cast<int>(cl[c]);
    }
    s.cell_show = cellflags[0];
    s.cell_type = cellflags[1];
    s.cell_width = static_cast<float>(cl[2]);
    if (!in.skip()) return -1;
    for (int r = 0; r < 4; ++r) {
        float row[4];
        if (!in.floats(row, 4)) return -1;
        // The file holds the matrix by rows while rotation is stored by columns: the last number
        // of the first row (r = 0, c = 3) goes to rotation[12].
        for (int c = 0; c < 4; ++c) s.rotation[r + 4 * c] = row[c];
    }
    // x and y of the position share a line, z has its own, and the scale ends the file.
    if (!in.floats(s.obj_pos, 2) || !in.floats(s.obj_pos + 2, 1) || !in.floats(&s.scale, 1)) return -1;

    // The drawing settings are kept within what their dialogs allow.
    for (int &b : s.num_box) b = clampi(b, 1, 10);
    for (float &o : s.origin) o = clampf(o, 0, 1);
    for (float &r : s.range) r = clampf(r, 0, 2);
    s.model_mode = clampi(s.model_mode, 0, 2);
    s.cell_type = clampi(s.cell_type, 0, 2);
    return 0;
}

// The data path and format id are not copied, so the caller takes them from the scene itself.
// reset_density_settings overwrites many of the same globals and therefore has to run before this,
// not after.
void apply_scene(const DensityScene &s)
{
    OBJLEV = s.objlev;
    SECLEV = s.seclev;
    model_mode = s.model_mode;
    std::memcpy(numBox, s.num_box, sizeof numBox);
    std::memcpy(ORIGIN, s.origin, sizeof ORIGIN);
    std::memcpy(range, s.range, sizeof range);
    std::memcpy(mat_ambient, s.material[0], sizeof mat_ambient);
    std::memcpy(mat_diffuse, s.material[1], sizeof mat_diffuse);
    std::memcpy(mat_specular, s.material[2], sizeof mat_specular);
    std::memcpy(mat_emission, s.material[3], sizeof mat_emission);
    mat_shininess = s.shininess;
    show_iso = s.show_iso;
    show_sls = s.show_sls;
    palette_hkl = s.palette_hkl;
    objlev_scale = s.objlev_scale;
    seclev_scale = s.seclev_scale;
    opacity_hkl = s.opacity_hkl;
    num_of_hkl = s.num_hkl;
    // Only the defined planes are copied; rows from num_hkl on keep their earlier values.
    for (int p = 0; p < s.num_hkl; ++p) {
        for (int c = 0; c < 3; ++c) index_hkl[p][c] = s.hkl[p][c];
        position_hkl[p] = s.position_hkl[p];
        index_show_hkl[p] = 0;  // planes come back defined, not shown
    }
    std::memcpy(BKCL, s.bkcl, sizeof BKCL);
    std::memcpy(unit_cell_color, s.cell_color, sizeof unit_cell_color);
    unit_cell_show = s.cell_show;
    unit_cell_type = s.cell_type;
    unit_cell_width = s.cell_width;
    std::memcpy(rotation, s.rotation, sizeof rotation);
    std::memcpy(obj_pos, s.obj_pos, sizeof obj_pos);
    scale = s.scale;
    // A scene keeps either an origin shift or changed boundaries.
    if (std::fabs(ORIGIN[0]) >= 1.1920929e-07f || std::fabs(ORIGIN[1]) >= 1.1920929e-07f ||
        std::fabs(ORIGIN[2]) >= 1.1920929e-07f) {
        // An origin of 0.250 with boundaries 0 to 2 therefore ends up with 0 to 1 on each axis,
        // while an origin of 0.000 keeps the boundaries read.
        const float full[6] = {0, 1, 0, 1, 0, 1};
        std::memcpy(range, full, sizeof range);
    }
}

// Lines are found again by position alone, so adding, dropping or splitting one here needs the
// same change in read_scene_file.
int saveSCRIPT(const char *path)
{
    // A newline inside the name would split it over two lines and shift every value after it.
    if (std::strlen(FileName) > 254 || std::strchr(FileName, '\n')) {
        std::printf("The data file name cannot be stored in a scene file; the file (%s) was not written\n", path);
        return -1;
    }
    SafeFileWriter w(path);
    if (!w.ok()) return w.commit();
    w.put("# Data file name\n");
    w.out("%s\n", FileName);
    w.put("# Data file format\n");
    w.out("%i\n", fileID);
    w.put("#\n#-- ISOSURFACE CONTROL ---\n#\n# Isosurface level and f(section)\n");
    w.out("%f %f\n", OBJLEV, SECLEV);
    w.put("# Surface type (Smooth shading, Wire-frame, Dot surface)\n");
    w.out("%i\n", model_mode);
    w.put("# Number of cells\n");
    w.out("%i %i %i\n", numBox[0], numBox[1], numBox[2]);
    w.put("# Origin\n");
    // Three decimals are kept, so a shift of 0.33333 comes back as 0.333.
    w.out("%5.3f %5.3f %5.3f\n", ORIGIN[0], ORIGIN[1], ORIGIN[2]);
    w.put("# Inside boundaries\n");
    w.out("%5.3f %5.3f  %5.3f %5.3f  %5.3f %5.3f\n", range[0], range[1], range[2], range[3], range[4], range[5]);
    w.put("# Colors (ambient, diffuse, specular, emission, shininess)\n");
    for (const float *m : {mat_ambient, mat_diffuse, mat_specular, mat_emission})
        w.out("%5.3f %5.3f %5.3f %5.3f\n", m[0], m[1], m[2], m[3]);
    w.out("%7.3f\n", mat_shininess);
    w.put("# Show isosurface and show slices (boundaries)\n");
    w.out("%i %i\n", show_iso, show_sls);
    w.put("#\n#-- SLICES CONTROL ---\n#\n# Palette\n");
    w.out("%i\n", palette_hkl);
    w.put("# Scale factors for isosurface, f(section); Opacity\n");
    w.out("%i %5.3f %5.3f %5.3f\n", palette_hkl, objlev_scale, seclev_scale, opacity_hkl);
    w.put("# (hkl) planes\n");
    // The clamped count is used for both the number written and the loop, so the two agree and
    // index_hkl is not read past its third row.
    const int planes = clampi(num_of_hkl, 0, 3);
    w.out("%i\n", planes);
    for (int p = 0; p < planes; ++p)
        w.out("%i %i %i %6.3f\n", index_hkl[p][0], index_hkl[p][1], index_hkl[p][2], position_hkl[p]);
    w.put("#\n#-- GENERAL CONTROL ---\n#\n# Background color\n");
    w.out("%5.3f %5.3f %5.3f\n", BKCL[0], BKCL[1], BKCL[2]);
    w.put("# Unit cell\n");
    w.out("%5.3f %5.3f %5.3f\n", unit_cell_color[0], unit_cell_color[1], unit_cell_color[2]);
    w.out("%3i %3i %5.3f\n", unit_cell_show, unit_cell_type, unit_cell_width);
    w.put("# Scene\n");
    // Stepping the index by 4 writes one matrix row per line, the reverse of the reader's r + 4 *
    // c.
    for (int r = 0; r < 4; ++r)
        w.out("%7.3f %7.3f %7.3f %7.3f\n", rotation[r], rotation[r + 4], rotation[r + 8], rotation[r + 12]);
    w.out("%7.3f %7.3f\n", obj_pos[0], obj_pos[1]);
    w.out("%7.3f\n", obj_pos[2]);
    w.out("%7.3f\n", scale);
    return w.commit();
}
