// The structure-model overlay: a TOKA scene file read into RUMA's model
// records, the atom instances inside the drawn cells and their bonds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bond_window.h"
#include "cell_shape.h"
#include "density_grid.h"
#include "file_kind.h"
#include "files_read.h"
#include "int_words.h"
#include "line_reader.h"
#include "model_overlay.h"
#include "molecule_formats.h"
#include "surface_geometry.h"

namespace ruma {
// The model is held in fixed arrays, each valid up to its count only. readModelfile fills the
// cell, the symmetry, the atoms, the types and the bond specifications; make_model_atom_pos
// derives the instances in m from them, and searchBonds derives bAtom from m.
modelcelltag mcCell;
symmpostag msPos[MAX_SYMM_POS];
int mnPos = 0;
modelatomtag lAtom[MODEL_MAX_ATOMS];
int nAtom = 0;
modeltypetag AtomT[MODEL_MAX_TYPES];
int tAtom = 0;
modelbondspectag bini[MAX_BONDS_SPEC];
int bond_sNum = 0;
modelsitetag m[MODEL_MAX_INSTANCES];
int nXYZ = 0;
modelbondtag bAtom[MODEL_MAX_BONDS];
int nBonds = 0;
// Stored row by row: element (r, c) is at 3 * r + c. It stays the identity until make_orto_matrix
// runs.
float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// A lower and an upper limit for each axis in turn, in fractions of the cell.
float bound[6] = {0, 1, 0, 1, 0, 1};
// Zero for a crystal, otherwise the molecule format named by the MOLEC line; make_model_atom_pos
// then applies no symmetry.
int scene_molecule = 0;
}  // namespace ruma

using namespace ruma;

int model_type = 0, radii_type = 0, bonds_type = 1;
int atoms_stack = 16, atoms_slice = 16, bonds_stack = 2, bonds_slice = 16;
float bRadii[2] = {0.1f, 0.2f};
float BNCL[3] = {0.6f, 0.6f, 0.6f};
int range_ID = 0;
char mod_fName[512] = "";
int mod_format = 0;
int show_model = 0;
int start_TOKA = 0;

// The records are emptied through their counts alone. The sizes, bond radii and bond colours set
// by ATOMP and BONDP are not touched, so a scene without those blocks keeps the values of the one
// before.
void set_initital_model_parameters()
{
    // No model is loaded any more: nothing may rebuild the overlay (list 13)
    // from the emptied records until a model is read and accepted again.
    start_TOKA = 0;
    scene_molecule = 0;
    nAtom = nXYZ = bond_sNum = tAtom = mnPos = nBonds = 0;
    radii_type = 0;
    model_type = 0;
    bonds_type = 1;
}

namespace {

const double kEps = 1.1920929e-07;

void rule_block(int n)
{
    for (int i = 0; i < n; ++i) std::putchar('=');
    std::putchar('\n');
}

// The callers pass the limit plus one as the count, since the real count stops at the limit.
void limit_block(const char *what, const char *count_name, int count, const char *cap_name, int cap)
{
    rule_block(54);
    std::printf("%s out of range\n %s=%i\n %s=%i\n", what, count_name, count, cap_name, cap);
    rule_block(54);
}

// Copies src into the text field dst, cut to its width. Words are scanned
// whole (into buffers as long as a line) and cut here, so a long word never
// spills into the next field.
void take(char *dst, std::size_t size, const char *src)
{
    std::snprintf(dst, size, "%s", src);
}

struct Reader {
    FILE *f;
    // A line holds at most 79 characters here, which is why the word buffers of 80 below can take
    // any word of it.
    char line[80];
    bool next()
    {
        return get_next_line(line, sizeof line, f);
    }
};

int count_tokens(const char *s)
{
    int n = 0;
    bool in = false;
    for (; *s; ++s) {
        bool sep = *s == ' ' || *s == '\t' || *s == '\n' || *s == '\r';
        if (!sep && !in) ++n;
        in = !sep;
    }
    return n;
}

const char MODEL_ROLE[] = "structure model";
// A count or an index of the model file as "%i" reads it, through the
// shared reader: 1 read (p moved past it), 0 none, -1 beyond the range of
// int (reported, naming the field).
int model_int(const char *&p, int &v, const char *field)
{
    const char *end = p;
    switch (fortran_io::scan_int(p, v, &end, 0)) {
    case fortran_io::IntScan::ok: p = end; return 1;
    case fortran_io::IntScan::none: return 0;
    case fortran_io::IntScan::out_of_range: break;
    }
    std::printf("The model file cannot be read: %s\n", fortran_io::int_range_message(field, p).c_str());
    return -1;
}

// Two counts or indices at the start of a line ("%i %i"): the number read,
// or -1 after the message of one beyond int.
int model_int_pair(const char *&p, int &a, int &b, const char *field_a, const char *field_b)
{
    const int first = model_int(p, a, field_a);
    // Returns 0 or -1 at once when the first number fails, so the second is not looked for. "16 2"
    // gives 2 and "16 x" gives 1.
    if (first != 1) return first;
    const int second = model_int(p, b, field_b);
    return second < 0 ? -1 : 1 + second;
}

// Takes the number after the keyword, as in "BONDS 1". A missing or unreadable number gives 0, and
// so does a word of more than 15 characters, because the rest of the word then stands where the
// number is expected.
int keyword_int(const char *line)
{
    char word[16];
    int v = 0;
    if (std::sscanf(line, "%15s %i", word, &v) == 2) return v;
    return 0;
}

}  // namespace

// Clears the old model before the path is even tested, so a failed call never leaves the previous
// one in the counts. Returns 0 on success and -1 on failure; after -1 the records read up to that
// point remain, so the return value decides whether they may be used.
int readModelfile(const char *path)
{
    set_initital_model_parameters();
    mcCell = modelcelltag();
    // A null path gives an empty text here and is reported by the failed opening below.
    const std::string kind = path ? fortran_io::not_a_regular_file(path) : std::string();
    if (!kind.empty()) {
        std::printf("The file (%s) could not be read: %s\n", path, kind.c_str());
        return -1;
    }
    // The model read before is replaced, read or not.
    fortran_io::forget_files_read(MODEL_ROLE);
    FILE *f = path && *path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        std::printf("The file (%s) was not opened\n", path ? path : "");
        return -1;
    }
    fortran_io::note_companion_read(path, MODEL_ROLE);
    Reader r{f, {}};
    int style = 1;
    int result = 0;
    bool symop_seen = false, cell_seen = false;
    while (result == 0 && r.next()) {
        // ln points into the reader's one buffer, so each r.next() inside a block changes what the
        // later tests of this pass see. The line that ends a block is thus still tested for the
        // keywords further down: a "CELLP" line that ends the SYMOP list is recognised in the same
        // pass.
        const char *ln = r.line;
        if (std::strstr(ln, "GROUP") && r.next()) {
            const char *p = r.line;
            if (model_int_pair(p, mcCell.SGnum, mcCell.SGset, "space-group number", "space-group setting") < 0)
                result = -1;
        }
        if (std::strstr(ln, "SYMOP")) {
            symop_seen = true;
            while (r.next()) {
                float t[3];
                int rot[9];
                int got = std::sscanf(r.line, "%f %f %f %i %i %i %i %i %i %i %i %i", &t[0], &t[1], &t[2], &rot[0],
                                      &rot[1], &rot[2], &rot[3], &rot[4], &rot[5], &rot[6], &rot[7], &rot[8]);
                // A first number of -1 closes the list. got is tested first because t[0] has no
                // value when nothing was read.
                if (got >= 1 && std::fabs(t[0] + 1.0) < kEps) break;
                if (got != 12) break;
                // The limit is tested before the record is taken, so a list of exactly
                // MAX_SYMM_POS operations is still accepted.
                if (mnPos == MAX_SYMM_POS) {
                    limit_block("Number of Symmetry Operations", "nPos", MAX_SYMM_POS + 1, "MAX_SYMM_POS",
                                MAX_SYMM_POS);
                    result = -1;
                    break;
                }
                symmpostag &op = msPos[mnPos++];
                for (int i = 0; i < 3; ++i) op.t[i] = t[i];
                // The file gives the rotation by rows and op.r keeps it by columns: rot[1], row 0
                // and column 1, goes to op.r[3]. make_model_atom_pos relies on this when it takes
                // X from r[0], r[3] and r[6].
                for (int row = 0; row < 3; ++row)
                    for (int c = 0; c < 3; ++c) op.r[3 * c + row] = rot[3 * row + c];
            }
        }
        if (result) break;
        if (std::strstr(ln, "CELLP")) {
            cell_seen = true;
            if (r.next())
                std::sscanf(r.line, "%f %f %f %f %f %f", &mcCell.a, &mcCell.b, &mcCell.c, &mcCell.alpha,
                            &mcCell.beta, &mcCell.gamma);
            // One more line follows the cell parameters and is passed over.
            r.next();
        }
        if (std::strstr(ln, "STRUC")) {
            while (r.next()) {
                int idx = 0;
                char sym[80] = "", lab[80] = "";
                float occ, x, y, z;
                const char *p = r.line;
                int got = model_int(p, idx, "atom number");
                if (got < 0) {
                    result = -1;
                    break;
                }
                // sscanf returns a negative number when the line ends after the index. Without the
                // max, got would fall from 1 to 0 and the short line would end the list instead of
                // being skipped.
                if (got == 1) got += std::max(0, std::sscanf(p, "%79s %79s %f %f %f %f", sym, lab, &occ, &x, &y, &z));
                if (got < 1 || idx == 0) break;
                // Each atom has a second line, which is passed over. This comes after the test for
                // the closing line, which has none, and before the test for a bad atom, so that
                // the pairs of lines stay in step when an atom is dropped.
                r.next();
                if (got != 7 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
                if (nAtom == MODEL_MAX_ATOMS) {
                    limit_block("Number of Atoms", "nAtom", MODEL_MAX_ATOMS + 1, "MAX_ATOMS_IN_ASYMM", MODEL_MAX_ATOMS);
                    result = -1;
                    break;
                }
                modelatomtag &a = lAtom[nAtom++];
                a = modelatomtag();
                take(a.symbol, sizeof a.symbol, sym);
                take(a.label, sizeof a.label, lab);
                a.x = x;
                a.y = y;
                a.z = z;
                // Radius 1 and light grey remain for an atom whose symbol has no entry in the
                // ATOMT list.
                a.radius = 1.0f;
                a.red = a.green = a.blue = 0.7f;
            }
        }
        if (result) break;
        if (std::strstr(ln, "ATOMT")) {
            while (r.next()) {
                int idx = 0;
                char sym[80] = "";
                float rad = 0, c[3] = {0, 0, 0}, pc[3];
                const char *p = r.line;
                int got = model_int(p, idx, "atom type number");
                if (got < 0) {
                    result = -1;
                    break;
                }
                if (got == 1 && count_tokens(r.line) == 9)
                    got += std::max(0, std::sscanf(p, "%79s %f %f %f %f %f %f %f", sym, &rad, &c[0], &c[1], &c[2],
                                                   &pc[0], &pc[1], &pc[2]));
                else if (got == 1)
                    got += std::max(0, std::sscanf(p, "%79s %f %f %f %f", sym, &rad, &c[0], &c[1], &c[2]));
                if (got < 1 || idx == 0) break;
                // An entry needs its number, symbol, radius and three colours. Types beyond the
                // table are dropped quietly, whereas too many atoms or bond specifications end the
                // reading.
                if (got < 6 || tAtom == MODEL_MAX_TYPES) continue;
                modeltypetag &t = AtomT[tAtom++];
                take(t.symbol, sizeof t.symbol, sym);
                t.radius = rad;
                t.red = c[0];
                t.green = c[1];
                t.blue = c[2];
            }
        }
        char first_word[16] = "";
        if (std::sscanf(ln, "%15s", first_word) == 1 && !std::strcmp(first_word, "MOLEC")) {
            // The scene holds a molecule of that format (TOKA writes the
            // line for one; its bond pairs that may follow hold numbers only
            // and are passed over). Only a line that starts with the word
            // counts, so that a title such as "MOLECULE" is no such line.
            const int format = keyword_int(ln);
            if (!is_molecule_format(format)) {
                std::printf("The MOLEC line of the scene names the format %i, which is no molecule format\n", format);
                result = -1;
                break;
            }
            // Set only once the format is known to be valid, because any nonzero value switches
            // the symmetry off.
            scene_molecule = format;
        }
        if (std::strstr(ln, "MODEL")) style = keyword_int(ln);
        if (std::strstr(ln, "RADII")) radii_type = keyword_int(ln);
        if (std::strstr(ln, "SBOND")) {
            while (r.next()) {
                int idx = 0, mode = 0, f1, f2;
                char a1[80] = "", a2[80] = "";
                float mx = 0, mn = 0;
                const char *p = r.line;
                int got = model_int(p, idx, "bond specification number");
                if (got < 0) {
                    result = -1;
                    break;
                }
                if (got == 1)
                    got += std::max(0, std::sscanf(p, "%79s %79s %f %i %i %i %f", a1, a2, &mx, &mode, &f1, &f2, &mn));
                if (got < 1 || idx == 0) break;
                // The least a specification needs is its number, two symbols and the maximum
                // distance.
                if (got < 4) continue;
                if (bond_sNum == MAX_BONDS_SPEC) {
                    limit_block("Number of Bond Specifications", "bond_sNum", MAX_BONDS_SPEC + 1, "MAX_BONDS_SPEC",
                                MAX_BONDS_SPEC);
                    result = -1;
                    break;
                }
                modelbondspectag &b = bini[bond_sNum++];
                take(b.a1, sizeof b.a1, a1);
                take(b.a2, sizeof b.a2, a2);
                b.max = mx;
                // -1 marks a line that stopped after the maximum: "1 Si XX 2.5" gives got = 4, and
                // searchBonds later turns the mark into mode 1. The minimum is the last item of
                // the line, so it counts only when all eight were read.
                b.mode = got == 4 ? -1 : mode;
                b.min = got >= 8 ? mn : 0.0f;
            }
        }
        if (result) break;
        if (std::strstr(ln, "BONDS")) bonds_type = keyword_int(ln);
        if (std::strstr(ln, "ATOMP") && r.next()) {
            const char *p = r.line;
            if (model_int_pair(p, atoms_stack, atoms_slice, "atom stack count", "atom slice count") < 0) result = -1;
        }
        if (std::strstr(ln, "BONDP")) {
            if (r.next()) {
                float lw;
                const char *p = r.line;
                const int got = model_int_pair(p, bonds_stack, bonds_slice, "bond stack count", "bond slice count");
                if (got < 0) result = -1;
                // If the line ends early, the radii and colours not reached keep their earlier
                // values.
                if (got == 2) std::sscanf(p, "%f %f %f %f %f %f", &bRadii[0], &bRadii[1], &lw, &BNCL[0], &BNCL[1], &BNCL[2]);
            }
        }
    }
    std::fclose(f);
    if (result) return -1;
    // A file without a cell reads; it matches no grid's cell, so the model
    // is not shown. A cell the file gives must have a shape.
    const std::string fault =
        cell_seen ? cell_shape_fault(mcCell.a, mcCell.b, mcCell.c, mcCell.alpha, mcCell.beta, mcCell.gamma)
                  : std::string();
    if (!fault.empty()) {
        std::printf("The model file cannot be read: %s\n", fault.c_str());
        return -1;
    }
    // Applies only when the SYMOP heading was seen. Without the heading mnPos stays 0, and the
    // symmetry loop of make_model_atom_pos then places no atom of a crystal.
    if (symop_seen && mnPos == 0) {
        std::printf("The model file has no symmetry operations: the identity is used\n");
        symmpostag &op = msPos[mnPos++];
        op = symmpostag{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    }
    // Only the exact value 1 turns bonds on; 2 or a missing number count as off.
    if (bonds_type != 1) bonds_type = 0;
    // The scene writer stores the styles 1..5 (4 wire-frame, 5 stick); RUMA
    // draws no wire-frame, so both lean styles show the stick model.
    model_type = (style == 4 || style == 5) ? 4 : 0;
    // Types are compared after the whole file is read, so the ATOMT block may stand before or
    // after STRUC. When two types share a symbol, the later one wins here.
    for (int t = 0; t < tAtom; ++t)
        for (int j = 0; j < nAtom; ++j)
            if (!std::strcmp(lAtom[j].symbol, AtomT[t].symbol)) {
                lAtom[j].radius = AtomT[t].radius;
                lAtom[j].red = AtomT[t].red;
                lAtom[j].green = AtomT[t].green;
                lAtom[j].blue = AtomT[t].blue;
            }
    std::printf("\n");
    rule_block(55);
    std::printf("MODEL\n\n");
    std::printf("%8.5f %8.5f %8.5f %8.4f %8.4f %8.4f\n\n", mcCell.a, mcCell.b, mcCell.c, mcCell.alpha, mcCell.beta,
                mcCell.gamma);
    for (int j = 0; j < nAtom; ++j)
        std::printf("%4i %3s %6s %10.5f %10.5f %10.5f\n", j + 1, lAtom[j].symbol, lAtom[j].label, lAtom[j].x,
                    lAtom[j].y, lAtom[j].z);
    rule_block(55);
    std::printf("\n");
    return 0;
}

// Brings the cell of the model into the flat matrix that make_orto_model_atom multiplies with.
// build_model_geometry does not call it, so it has to run after a model is read and before the
// geometry is built.
void make_orto_matrix()
{
    const float cell[6] = {mcCell.a, mcCell.b, mcCell.c, mcCell.alpha, mcCell.beta, mcCell.gamma};
    float M[3][3];
    make_cell_matrix(cell, M);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix[3 * r + c] = M[r][c];
}

// Compares the three edge lengths and not the angles. The extra 1e-6 leaves room for float
// rounding at the tolerance: edges 0.005 apart match, edges 0.02 apart do not.
bool model_cell_matches()
{
    return !(std::fabs(mcCell.a - cCell[0]) > 0.01f + 1e-6f || std::fabs(mcCell.b - cCell[1]) > 0.01f + 1e-6f ||
             std::fabs(mcCell.c - cCell[2]) > 0.01f + 1e-6f);
}

// Returns 0 for inside and -1 for outside, so the result cannot be used as a truth value. The
// margin of 0.001 keeps atoms on both faces of the box: with limits 0 and 1, a coordinate of
// 1.0005 is still inside.
int is_inside_bounds(float x, float y, float z)
{
    const float w = 0.001f;
    // Written so that a coordinate that is not a number lies outside.
    if (x >= bound[0] - w && x <= bound[1] + w && y >= bound[2] - w && y <= bound[3] + w && z >= bound[4] - w &&
        z <= bound[5] + w)
        return 0;
    return -1;
}

namespace {

// Looks at the instances of all atoms, not just of the one being placed, so of two atoms that
// share a site only the first is kept. The tolerance is in cell fractions, hence the test belongs
// before make_orto_model_atom.
bool stored_near(float x, float y, float z)
{
    for (int i = 0; i < nXYZ; ++i)
        if (std::fabs(m[i].x - x) < 0.001f && std::fabs(m[i].y - y) < 0.001f && std::fabs(m[i].z - z) < 0.001f)
            return true;
    return false;
}

// Returns false with the table unchanged when it is full. A new instance starts as drawn ('y') and
// holds fractions; its bx, by and bz stay zero until make_orto_model_atom.
bool add_instance(int atom, double x, double y, double z)
{
    if (nXYZ == MODEL_MAX_INSTANCES) {
        rule_block(54);
        std::printf("Total Number of Atoms out of range\n nXYZ=%i\n MAX_NUM_OF_ATOMS=%i\n", MODEL_MAX_INSTANCES + 1,
                    MODEL_MAX_INSTANCES);
        rule_block(54);
        return false;
    }
    modelsitetag &s = m[nXYZ++];
    s.atom = atom;
    s.x = static_cast<float>(x);
    s.y = static_cast<float>(y);
    s.z = static_cast<float>(z);
    s.bx = s.by = s.bz = 0;
    s.flag = 'y';
    return true;
}

}  // namespace

// Applies each symmetry operation to each atom, moves the image into the box, and repeats it by
// whole cells wherever it still fits. Sites already taken are skipped, so an atom on a symmetry
// element is stored once. Returns -1 when the instance table overflows.
int make_model_atom_pos()
{
    nXYZ = 0;
    if (scene_molecule != 0) {
        // A molecule's box is no period of anything: each atom is drawn
        // once where the scene puts it, inside the box or out of it, not
        // folded in nor repeated on the box's faces, edges and corners.
        for (int i = 0; i < nAtom; ++i)
            if (!add_instance(i, lAtom[i].x, lAtom[i].y, lAtom[i].z)) return -1;
        return 0;
    }
    int g = mcCell.SGnum, sigma = mcCell.SGset;
    // Space groups 16 to 74 are the orthorhombic ones. For settings 2 to 6 the axes are exchanged
    // before the operation and exchanged back after it; setting 1 needs neither.
    bool ortho = g >= 16 && g <= 74 && sigma >= 2 && sigma <= 6;
    for (int i = 0; i < nAtom; ++i) {
        double x = lAtom[i].x, y = lAtom[i].y, z = lAtom[i].z;
        for (int k = 0; k < mnPos; ++k) {
            double u = x, v = y, w = z;
            if (ortho) switch (sigma) {
                case 2: u = y; v = x; w = -z; break;
                case 3: u = y; v = z; w = x; break;
                case 4: u = z; v = y; w = -x; break;
                case 5: u = z; v = x; w = y; break;
                case 6: u = x; v = z; w = -y; break;
                }
            const symmpostag &op = msPos[k];
            double X = op.r[0] * u + op.r[3] * v + op.r[6] * w + op.t[0];
            double Y = op.r[1] * u + op.r[4] * v + op.r[7] * w + op.t[1];
            double Z = op.r[2] * u + op.r[5] * v + op.r[8] * w + op.t[2];
            double P[3] = {X, Y, Z};
            // This must undo the first exchange exactly. In setting 3 the point (0.1, 0.2, 0.3)
            // enters as (0.2, 0.3, 0.1); the identity leaves it so, and this step returns (0.1,
            // 0.2, 0.3).
            if (ortho) switch (sigma) {
                case 2: P[0] = Y; P[1] = X; P[2] = -Z; break;
                case 3: P[0] = Z; P[1] = X; P[2] = Y; break;
                case 4: P[0] = -Z; P[1] = Y; P[2] = X; break;
                case 5: P[0] = Y; P[1] = Z; P[2] = X; break;
                case 6: P[0] = X; P[1] = -Z; P[2] = Y; break;
                }
            bool first = false;
            if (is_inside_bounds(static_cast<float>(P[0]), static_cast<float>(P[1]), static_cast<float>(P[2])) == 0) {
                first = true;
            } else {
                // Tries whole-cell shifts until one brings the image inside: with limits 0 and 1,
                // x = 1.3 fails at -2 and fits at -1 as 0.3. P itself is moved, so the loops have
                // to stop at the first hit or it would be shifted again.
                for (int tx = -2; tx <= 1 && !first; ++tx)
                    for (int ty = -2; ty <= 1 && !first; ++ty)
                        for (int tz = -2; tz <= 1 && !first; ++tz)
                            if (is_inside_bounds(static_cast<float>(P[0] + tx), static_cast<float>(P[1] + ty),
                                                 static_cast<float>(P[2] + tz)) == 0) {
                                P[0] += tx;
                                P[1] += ty;
                                P[2] += tz;
                                first = true;
                            }
            }
            if (first && !stored_near(static_cast<float>(P[0]), static_cast<float>(P[1]), static_cast<float>(P[2])))
                if (!add_instance(i, P[0], P[1], P[2])) return -1;
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                float mn = bound[2 * a], mx = bound[2 * a + 1];
                // hi is exclusive. Limits 0 and 1 give the shifts -1 to 2, so an atom at the
                // origin is also placed on the other corners of the cell, eight instances in all.
                lo[a] = mn >= 1.0f ? static_cast<int>(mn) + 1 : -1;
                hi[a] = mx >= 1.0f ? static_cast<int>(mx) + 2 : 2;
            }
            for (int tx = lo[0]; tx < hi[0]; ++tx)
                for (int ty = lo[1]; ty < hi[1]; ++ty)
                    for (int tz = lo[2]; tz < hi[2]; ++tz) {
                        float qx = static_cast<float>(P[0] + tx), qy = static_cast<float>(P[1] + ty),
                              qz = static_cast<float>(P[2] + tz);
                        // The zero shift meets P again, and the test for a stored site keeps it
                        // from being added twice.
                        if (is_inside_bounds(qx, qy, qz) == 0 && !stored_near(qx, qy, qz))
                            if (!add_instance(i, P[0] + tx, P[1] + ty, P[2] + tz)) return -1;
                    }
        }
    }
    return 0;
}

// Needs the matrix from make_orto_matrix and the fractions from make_model_atom_pos.
void make_orto_model_atom(const int *npix)
{
    (void)npix;
    // The density frame puts the fraction f at cell_matrix . f, the same
    // place the true Cartesian position of an atom has, so an atom sphere
    // sits on the density peak at its site.
    for (int i = 0; i < nXYZ; ++i) {
        modelsitetag &s = m[i];
        // Instances flagged out of range keep their fractions, so x, y and z of an 'n' entry are
        // no Cartesian position.
        if (s.flag != 'y') continue;
        double f[3] = {s.x, s.y, s.z};
        double c[3];
        for (int r = 0; r < 3; ++r) c[r] = matrix[3 * r] * f[0] + matrix[3 * r + 1] * f[1] + matrix[3 * r + 2] * f[2];
        s.bx = static_cast<float>(c[0]);
        s.by = static_cast<float>(c[1]);
        s.bz = static_cast<float>(c[2]);
        // The fractions are overwritten, so a second call without new instances would transform
        // the points twice. The range filter and stored_near, which work on fractions, have to
        // come before.
        s.x = s.bx;
        s.y = s.by;
        s.z = s.bz;
    }
}

// Tests the instances pair by pair against each specification, using the positions left by
// make_orto_model_atom. Returns -1 when the bond table is full; the bonds found until then stay.
int searchBonds(float scale)
{
    for (int s = 0; s < bond_sNum; ++s) {
        modelbondspectag &b = bini[s];
        // XX stands for any atom. An open mode becomes 1 if only the second name holds it and 2 if
        // both do. Below, mode 0 compares both symbols, 1 the first alone and 2 neither.
        if (b.mode == -1 && std::strstr(b.a2, "XX")) b.mode = std::strstr(b.a1, "XX") ? 2 : 1;
    }
    nBonds = 0;
    // A scale of zero or one that is not a number would spoil the lengths, so 1 is used.
    if (!(std::fabs(scale) > 0)) scale = 1;
    for (int s = 0; s < bond_sNum; ++s) {
        const modelbondspectag &b = bini[s];
        for (int i = 0; i < nXYZ; ++i) {
            if (m[i].flag != 'y') continue;
            if (b.mode != 2 && std::strcmp(lAtom[m[i].atom].symbol, b.a1)) continue;
            // j starts at 0, not at i + 1: for a bond Si to O, i must be the Si, and that may
            // stand after the O in the list.
            for (int j = 0; j < nXYZ; ++j) {
                if (m[j].flag != 'y') continue;
                if (b.mode == 0 && std::strcmp(lAtom[m[j].atom].symbol, b.a2)) continue;
                double D[3] = {static_cast<double>(m[j].x) - m[i].x, static_cast<double>(m[j].y) - m[i].y,
                               static_cast<double>(m[j].z) - m[i].z};
                double d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
                if (!in_bond_window(d, b.min, b.max)) continue;
                bool seen = false;
                // The same pair can turn up from its other end or through another specification.
                // The first find stays, so the order of the specifications matters.
                for (int k = 0; k < nBonds && !seen; ++k)
                    seen = (bAtom[k].a1 == i && bAtom[k].a2 == j) || (bAtom[k].a1 == j && bAtom[k].a2 == i);
                if (seen) continue;
                if (nBonds == MODEL_MAX_BONDS) {
                    rule_block(54);
                    std::printf("Number of Bonds out of Range\n nBonds=%i\n MAX_NUM_OF_BONDS=%i\n", nBonds + 1,
                                MODEL_MAX_BONDS);
                    rule_block(54);
                    return -1;
                }
                modelbondtag &bd = bAtom[nBonds++];
                bd.a1 = i;
                bd.a2 = j;
                // The distance window was tested on the unscaled vector; only the stored length is
                // divided by the scale.
                for (double &c : D) c /= scale;
                bd.length = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
                // The angle is measured from the z axis in degrees: D = (1, 0, 0) gives 90. A
                // vector along z is settled without a division, which also covers one of length
                // zero.
                if (std::fabs(D[0]) < kEps && std::fabs(D[1]) < kEps) bd.angle = D[2] >= 0 ? 0 : 180;
                else bd.angle = std::acos(D[2] / bd.length) * 180 * 0.3183098814;
            }
        }
    }
    return 0;
}

// Gives the atoms the radius and colours of the type table again. The first type with the symbol
// wins, and an atom without a match keeps what it has.
void get_atom_R_and_colors()
{
    for (int j = 0; j < nAtom; ++j)
        for (int t = 0; t < tAtom; ++t)
            if (!std::strcmp(lAtom[j].symbol, AtomT[t].symbol)) {
                lAtom[j].radius = AtomT[t].radius;
                lAtom[j].red = AtomT[t].red;
                lAtom[j].green = AtomT[t].green;
                lAtom[j].blue = AtomT[t].blue;
                break;
            }
}

// The order is fixed: limits, instances in fractions, range filter, Cartesian positions, bonds. A
// nonzero return means the instance table overflowed. A full bond table still returns 0 and shows
// only in bonds_ok.
int build_model_geometry(bool &bonds_ok)
{
    for (int a = 0; a < 3; ++a) {
        bound[2 * a] = ORIGIN[a];
        bound[2 * a + 1] = ORIGIN[a] + numBox[a];
    }
    int n = make_model_atom_pos();
    if (range_ID == 1)
        for (int i = 0; i < nXYZ; ++i) {
            modelsitetag &s = m[i];
            s.flag = 'y';
            // The upper range values count from the start of the last cell: with numBox[0] = 2,
            // range[0] = 0.25 and range[1] = 0.5, x is kept from 0.25 to 1.5. Rejected instances
            // stay in m, so indices do not shift; the flag makes the later steps pass over them.
            if (s.x < range[0] || s.x > numBox[0] - 1 + range[1] || s.y < range[2] || s.y > numBox[1] - 1 + range[3] ||
                s.z < range[4] || s.z > numBox[2] - 1 + range[5])
                s.flag = 'n';
        }
    // Cleared first, so that the early return below reports no usable bonds.
    bonds_ok = false;
    if (n != 0) return n;
    make_orto_model_atom(NPIX);
    bonds_ok = searchBonds(max_P) == 0;
    return 0;
}
