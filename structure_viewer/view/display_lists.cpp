// Display lists of the structure. Each builder is one emitter that either
// compiles into its list or, for the picking pass, draws in immediate mode
// the objects a pick filter lets through. Filled surfaces come from the
// shared geometry lists of atom_glyphs; a list body holds at most one kind of
// primitive of its own (the polyhedron and plane outlines sit in lists of
// their own that the body calls).
#include "display_lists.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "atom_glyphs.h"
#include "cell_frame.h"
#include "lattice_plane.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "view_state.h"

int poly_outline_name() { return nXYZ + nBonds + nPoly; }
int hkl_plane_name() { return poly_outline_name() + 1; }
int compass_name() { return poly_outline_name() + 2; }

namespace {
bool unlit_pass = false;
}

void set_lighting(bool on)
{
    if (on && !unlit_pass) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
}

void keep_lighting_off(bool off)
{
    unlit_pass = off;
    set_lighting(!off);
}

namespace {
int lists_generation = 0;
// Each builder and each clear counts: the lists then hold a new drawing.
void note_lists_changed() { ++lists_generation; }
}  // namespace

int display_lists_generation() { return lists_generation; }

bool is_picked(int name)
{
    int n = objNum < MAX_PICKED_OBJECTS ? objNum : MAX_PICKED_OBJECTS;
    for (int i = 0; i < n; ++i)
        if (pick_obj[i] == name) return true;
    return false;
}

bool pick_filter::passes(const float c[3], double radius) const
{
    if (!active) return true;
    double w[3] = {c[0] - origin[0], c[1] - origin[1], c[2] - origin[2]};
    double along = w[0] * dir[0] + w[1] * dir[1] + w[2] * dir[2];
    double d2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - along * along;
    double reach = radius + margin;
    return d2 <= reach * reach;
}

namespace {

constexpr float kEps = 1.1920928955078125e-07f;

// The keys a one_of_each_kind pass has drawn an object of.
struct first_of_each {
    std::vector<bool> seen;
    bool take(size_t key)
    {
        if (key >= seen.size()) seen.resize(key + 1, false);
        if (seen[key]) return false;
        seen[key] = true;
        return true;
    }
};

float display_scale() { return cCellX.scale != 0.0f ? cCellX.scale : 1.0f; }

int site_of(int i)
{
    int s = m[i].site;
    return s >= 0 && s < MAX_ATOMS_IN_ASYMM ? s : 0;
}

// A list number of our own: lists 1 to 6 are made (empty) first, so that
// glGenLists never hands out one of the fixed numbers.
GLuint generated_list()
{
    for (GLuint n = 1; n <= 6; ++n)
        if (!glIsList(n)) {
            glNewList(n, GL_COMPILE);
            glEndList();
        }
    return glGenLists(1);
}

// Outline lists of the polyhedra and of the lattice plane: made before the
// list that calls them, because lists do not nest while compiling.
GLuint outline_list(int which)
{
    static GLuint ids[2];
    static int window[2] = {-1, -1};
    if (window[which] != glutGetWindow() || !glIsList(ids[which])) {
        ids[which] = generated_list();
        window[which] = glutGetWindow();
    }
    return ids[which];
}

// Whether list n holds what its builder made (rather than nothing, after a
// clear): the picking pass draws only what the frame shows.
bool list_filled[HKL_LIST + 1];

// ------------------------------------------------------- spatial blocks

// The atom and bond lists are made of blocks: the objects of one cell of a
// grid laid over their centres are compiled into a list of their own, with
// the sphere that holds all they draw, and lists 2 and 3 call the blocks in
// turn. Selection and feedback replay lists 2 and 3 whole; a frame calls
// only the blocks whose sphere reaches into the view volume
// (call_list_in_view), so the part of a big structure that lies outside the
// window costs no vertex work.
struct block {
    GLuint list;
    double centre[3];
    double reach;
};

struct block_set {
    int window = -1;         // GL window the lists belong to
    bool valid = false;      // the blocks are what the list holds
    std::vector<GLuint> ids; // list numbers made so far, reused on rebuild
    std::vector<block> shown;
};

block_set& blocks_of(int list)
{
    static block_set sets[2];
    return sets[list == BOND_LIST ? 1 : 0];
}

block_set& own_blocks(int list)
{
    block_set& set = blocks_of(list);
    if (set.window != glutGetWindow()) {
        set = block_set();  // the numbers of another window's context are not ours
        set.window = glutGetWindow();
    }
    return set;
}

// Compiles the objects `items` into blocks and list `list` as the calls of
// the blocks. centre(k, c) gives object k's centre; emit(k) draws it and
// returns the radius about its centre that holds what it drew.
template <class Centre, class Emit>
void compile_in_blocks(int list, const std::vector<int>& items, Centre centre, Emit emit)
{
    block_set& set = own_blocks(list);
    set.valid = false;
    set.shown.clear();
    const size_t n = items.size();
    std::vector<float> c(3 * n);
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t k = 0; k < n; ++k) {
        centre(items[k], &c[3 * k]);
        for (int a = 0; a < 3; ++a) {
            const double v = c[3 * k + a];
            lo[a] = k == 0 ? v : std::min(lo[a], v);
            hi[a] = k == 0 ? v : std::max(hi[a], v);
        }
    }
    // about 64 objects a block
    const int g = std::max(1, std::min(12, int(std::lround(std::cbrt(double(n) / 64.0)))));
    auto cell_of = [&](size_t k) {
        int cell = 0;
        for (int a = 0; a < 3; ++a) {
            const double span = hi[a] - lo[a];
            int q = span > 0.0 ? int((c[3 * k + a] - lo[a]) / span * g) : 0;
            cell = cell * g + std::max(0, std::min(g - 1, q));
        }
        return cell;
    };
    std::vector<int> first(size_t(g) * g * g + 1, 0), order(n), cells(n);
    for (size_t k = 0; k < n; ++k) ++first[size_t(cells[k] = cell_of(k)) + 1];
    for (size_t b = 1; b < first.size(); ++b) first[b] += first[b - 1];
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (size_t k = 0; k < n; ++k) order[size_t(fill[size_t(cells[k])]++)] = int(k);
    size_t used = 0;
    for (size_t b = 0; b + 1 < first.size(); ++b) {
        if (first[b] == first[b + 1]) continue;
        double blo[3], bhi[3];
        for (int a = 0; a < 3; ++a) blo[a] = bhi[a] = c[3 * size_t(order[size_t(first[b])]) + a];
        for (int e = first[b] + 1; e < first[b + 1]; ++e)
            for (int a = 0; a < 3; ++a) {
                const double v = c[3 * size_t(order[size_t(e)]) + a];
                blo[a] = std::min(blo[a], v);
                bhi[a] = std::max(bhi[a], v);
            }
        block bl{0, {0.5 * (blo[0] + bhi[0]), 0.5 * (blo[1] + bhi[1]), 0.5 * (blo[2] + bhi[2])}, 0.0};
        if (used == set.ids.size()) set.ids.push_back(generated_list());
        bl.list = set.ids[used++];
        glNewList(bl.list, GL_COMPILE);
        for (int e = first[b]; e < first[b + 1]; ++e) {
            const size_t k = size_t(order[size_t(e)]);
            const double reach = emit(items[k]);
            const double d[3] = {c[3 * k] - bl.centre[0], c[3 * k + 1] - bl.centre[1], c[3 * k + 2] - bl.centre[2]};
            bl.reach = std::max(bl.reach, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + reach);
        }
        glEndList();
        set.shown.push_back(bl);
    }
    for (size_t k = used; k < set.ids.size(); ++k) glDeleteLists(set.ids[k], 1);
    set.ids.resize(used);
    glNewList(list, GL_COMPILE);
    for (const block& bl : set.shown) glCallList(bl.list);
    glEndList();
    set.valid = true;
    list_filled[list] = true;
}

void begin_list(int n, const pick_filter* filter)
{
    if (filter) return;
    glNewList(n, GL_COMPILE);
    list_filled[n] = true;
}

void end_list(const pick_filter* filter)
{
    if (!filter) glEndList();
}

// ----------------------------------------------------------------- atoms

float atom_radius(int i)
{
    float R = lAtom[site_of(i)].radius;
    float k;
    if (radii_type == 2) k = model_mode == 1 ? 1.0f : 0.25f;
    else k = model_mode == 1 ? 1.3f : 0.4f;
    return k * R / display_scale();
}

float dot_radius(float r) { return radii_type == 2 ? 4.0f * r : 3.0f * r; }

bool is_hydrogen(const char* e) { return (e[0] == 'H' || e[0] == 'D') && e[1] == '\0'; }

// Radius of a sphere that holds everything drawn for atom i.
double atom_extent(int i, float r)
{
    const int t = site_of(i);
    double ext = r;
    if (dot_surf_ID) ext = std::max(ext, double(dot_radius(r)));
    if (use_aniso == 1 && atom_type == 1) {
        const ellipsoid_axes& e = ellAtom[t];
        double K = probability_radius(Probability) / display_scale();
        ext = std::max(ext, K * double(std::max({e.a, e.b, e.c})));
        // the tensor may not be computed yet: be generous
        ext = std::max(ext, 4.0 * r);
    }
    if (m[i].has_spin) ext = std::max(ext, 1.5 * 0.4 * (lAtom[t].radius + std::fabs(spin_H)) / display_scale());
    return ext;
}

void atom_glyph(int i, float r)
{
    const int t = site_of(i);
    if (use_aniso == 1 && atom_type == 1 && !is_hydrogen(lAtom[t].element) && make_th_ellips(i)) {
        glPushMatrix();
        glMultMatrixf(termMatrix);
        drawEllipse(ellAtom[t].a, ellAtom[t].b, ellAtom[t].c, Probability, atoms_slice, atoms_stack);
        glPopMatrix();
    } else if (lAtom[t].occ >= 1.0f) {
        glPushMatrix();
        glScalef(r, r, r);
        glCallList(solid_sphere_list(atoms_slice, atoms_stack));
        glPopMatrix();
    } else {
        drawVacancy(r, atoms_slice, atoms_stack);
    }
    if (m[i].has_spin) drawSolidSpin(lAtom[t].radius, atoms_slice, atoms_stack, spin_H, spin_RGB, m[i].spin);
}

// True when atom i is drawn in the current model style.
bool atom_shown(int i)
{
    if (m[i].state != 'y') return false;
    const bool bonded = m[i].nnb != 0 || m[i].partner != 0;
    if (model_mode == 2 && (m[i].poly == 0 || m[i].poly == 3)) return false;
    if ((model_mode == 3 || model_mode == 4) && bonded && !dot_surf_ID) return false;
    return model_mode >= 0 && model_mode <= 4;
}

void emit_atom(int i, float r)
{
    const int t = site_of(i);
    const bool bonded = m[i].nnb != 0 || m[i].partner != 0;
    glColor3fv(lAtom[t].color);
    glPushMatrix();
    glTranslatef(m[i].x, m[i].y, m[i].z);
    if (is_picked(i + 1)) set_lighting(false);
    glLoadName(GLuint(i + 1));
    switch (model_mode) {
    case 0:
        atom_glyph(i, r);
        if (dot_surf_ID) drawDotSphere(dot_radius(r), atoms_slice, atoms_stack);
        break;
    case 1:
        glScalef(r, r, r);
        glCallList(solid_sphere_list(atoms_slice, atoms_stack));
        break;
    case 2:
        atom_glyph(i, r);
        break;
    case 3:
    case 4:
        if (!bonded) {
            glPushMatrix();
            glScalef(r, r, r);
            glCallList(model_mode == 3 ? wire_sphere_list(atoms_slice, atoms_stack)
                                       : solid_sphere_list(atoms_slice, atoms_stack));
            glPopMatrix();
        }
        if (dot_surf_ID) drawDotSphere(dot_radius(r), atoms_slice, atoms_stack);
        break;
    }
    set_lighting(true);
    glPopMatrix();
}

void emit_atoms(const pick_filter* filter)
{
    if (filter) {
        first_of_each kinds;
        for (int i = 0; i < nXYZ; ++i) {
            if (!atom_shown(i)) continue;
            const float r = atom_radius(i);
            if (filter->one_of_each_kind) {
                // the glyph follows the site (tensor, occupancy, element) and the spin
                if (kinds.take(2 * size_t(site_of(i)) + (m[i].has_spin ? 1 : 0))) emit_atom(i, r);
                continue;
            }
            const float pos[3] = {m[i].x, m[i].y, m[i].z};
            if (filter->passes(pos, atom_extent(i, r))) emit_atom(i, r);
        }
        return;
    }
    std::vector<int> shown;
    for (int i = 0; i < nXYZ; ++i)
        if (atom_shown(i)) shown.push_back(i);
    compile_in_blocks(
        ATOM_LIST, shown,
        [](int i, float* c) {
            c[0] = m[i].x;
            c[1] = m[i].y;
            c[2] = m[i].z;
        },
        [](int i) {
            const float r = atom_radius(i);
            emit_atom(i, r);
            return atom_extent(i, r);  // after the glyph: the ellipsoid is known
        });
}

// ----------------------------------------------------------------- bonds

void line_segment(const atomtag& a, const atomtag& b, const float* ca, const float* cb)
{
    glBegin(GL_LINES);
    glColor3fv(ca);
    glVertex3f(a.x, a.y, a.z);
    glColor3fv(cb);
    glVertex3f(b.x, b.y, b.z);
    glEnd();
}

float bond_radius()
{
    return 0.2f / display_scale() * (model_mode == 4 ? bRadii[1] : bRadii[0]);
}

// True when bond j is drawn in the current model style.
bool bond_shown(int j)
{
    const bondtag& bd = bAtom[j];
    if (bd.state != 'y' || bd.a1 < 0 || bd.a2 < 0 || bd.a1 >= nXYZ || bd.a2 >= nXYZ) return false;
    const atomtag& A = m[bd.a1];
    return !(model_mode == 2 && lAtom[site_of(bd.a1)].cn > 2 && (A.poly == 0 || A.poly == 2));
}

void bond_middle(int j, float mid[3])
{
    const atomtag& A = m[bAtom[j].a1];
    const atomtag& B = m[bAtom[j].a2];
    mid[0] = 0.5f * (A.x + B.x);
    mid[1] = 0.5f * (A.y + B.y);
    mid[2] = 0.5f * (A.z + B.z);
}

// Radius about the bond's middle that holds what it draws.
double bond_extent(int j) { return 0.5 * bAtom[j].length + bond_radius(); }

void emit_bond(int j)
{
    const float s = 1.0f / display_scale();
    const float radius = bond_radius();
    const bondtag& bd = bAtom[j];
    const atomtag& A = m[bd.a1];
    const atomtag& B = m[bd.a2];
    const float L = float(bd.length);
    const bool picked = is_picked(nXYZ + j + 1);
    if (picked) set_lighting(false);
    glLoadName(GLuint(nXYZ + j + 1));
    // The model's own bond style (as set_display_List sets it while the
    // lists are built), so that the picking pass meets what is shown.
    int style = bonds_type;
    if (model_mode == 3) style = 3;
    else if (model_mode == 4 && style > 1) style = 0;
    if (hydrogen_bonds_id == 1 && bd.kind == 'h') style = 4;
    const float* c1 = lAtom[site_of(bd.a1)].color;
    const float* c2 = lAtom[site_of(bd.a2)].color;
    if (style == 0 || style == 1) {
        float dx = B.x - A.x, dy = B.y - A.y;
        if (std::fabs(dx) < kEps && std::fabs(dy) < kEps) {
            dx = 1.0f;
            dy = 0.0f;
        }
        glPushMatrix();
        glTranslatef(A.x, A.y, A.z);
        if (L > 0.0f) glRotatef(float(bd.angle), -dy / L, dx / L, 0.0f);
        const GLuint cyl = cylinder_list(bonds_slice, bonds_stack);
        if (style == 0) {
            glColor3fv(BNCL);
            glPushMatrix();
            glScalef(radius, radius, L);
            glCallList(cyl);
            glPopMatrix();
        } else {
            float h1 = 0.5f * L;
            if (model_mode == 0 || model_mode == 2) {
                float r1 = 0.4f * s * lAtom[site_of(bd.a1)].radius;
                float r2 = 0.4f * s * lAtom[site_of(bd.a2)].radius;
                h1 = r1 + (L - r1 - r2) / 2.0f;
            }
            float h2 = L - h1;
            glColor3fv(c1);
            glPushMatrix();
            glScalef(radius, radius, h1);
            glCallList(cyl);
            glPopMatrix();
            glTranslatef(0.0f, 0.0f, h1);
            glColor3fv(c2);
            glPushMatrix();
            glScalef(radius, radius, h2);
            glCallList(cyl);
            glPopMatrix();
        }
        glPopMatrix();
    } else if (style >= 2 && style <= 4) {
        set_lighting(false);
        if (style == 4 && hbond_line_type > 0) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, hbond_line_type == 1 ? 0x0101 : 0x00FF);
        }
        glLineWidth(bonds_line_width);
        if (style == 3) line_segment(A, B, c1, c2);
        else line_segment(A, B, BNCL, BNCL);
        glLineWidth(1.0f);
        if (style == 4 && hbond_line_type > 0) glDisable(GL_LINE_STIPPLE);
    }
    set_lighting(true);
}

void emit_bonds(const pick_filter* filter)
{
    if (filter) {
        first_of_each kinds;
        for (int j = 0; j < nBonds; ++j) {
            if (!bond_shown(j)) continue;
            if (filter->one_of_each_kind) {
                if (kinds.take(static_cast<unsigned char>(bAtom[j].kind))) emit_bond(j);
                continue;
            }
            float mid[3];
            bond_middle(j, mid);
            if (filter->passes(mid, bond_extent(j))) emit_bond(j);
        }
        return;
    }
    std::vector<int> shown;
    for (int j = 0; j < nBonds; ++j)
        if (bond_shown(j)) shown.push_back(j);
    compile_in_blocks(BOND_LIST, shown, bond_middle, [](int j) {
        emit_bond(j);
        return bond_extent(j);
    });
}

// ------------------------------------------------------------- polyhedra

double poly_extent(const polygontag& P)
{
    double ext = 0.0;
    for (int f = 0; f < P.nf && f < MAX_POLY_FACES; ++f)
        for (int v = 0; v < P.face[f].nv && v < MAX_FACE_VERTICES; ++v) {
            const float* q = P.face[f].v[v];
            ext = std::max(ext, std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2]));
        }
    return ext;
}

const float* poly_colour(int k)
{
    int centre = k < MAX_POLYHEDRA ? poly_list[k] : -1;
    if (centre >= 0 && centre < nXYZ) return lAtom[site_of(centre)].pcolor;
    return tp[k].color;
}

void poly_outlines(const pick_filter* filter)
{
    glBegin(GL_LINES);
    for (int k = 0; k < nPoly; ++k) {
        const polygontag& P = tp[k];
        if (P.state != 'y') continue;
        if (filter && !filter->passes(P.center, poly_extent(P))) continue;
        for (int f = 0; f < P.nf && f < MAX_POLY_FACES; ++f) {
            const polyfacetag& F = P.face[f];
            const int nv = F.nv < MAX_FACE_VERTICES ? F.nv : MAX_FACE_VERTICES;
            for (int v = 0; v < nv; ++v) {
                const float* a = F.v[v];
                const float* b = F.v[(v + 1) % nv];
                glColor3fv(poly_line_color);
                glVertex3f(P.center[0] + a[0], P.center[1] + a[1], P.center[2] + a[2]);
                glVertex3f(P.center[0] + b[0], P.center[1] + b[1], P.center[2] + b[2]);
            }
        }
        if (filter && filter->one_of_each_kind) break;  // every outline is drawn alike
    }
    glEnd();
}

void emit_polys(const pick_filter* filter)
{
    GLuint outline = 0;
    if (!filter && poly_outline == 1) {
        outline = outline_list(0);
        glNewList(outline, GL_COMPILE);
        poly_outlines(nullptr);
        glEndList();
    }
    begin_list(POLY_LIST, filter);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int k = 0; k < nPoly; ++k) {
        const polygontag& P = tp[k];
        if (P.state != 'y') continue;
        if (filter && !filter->passes(P.center, poly_extent(P))) continue;
        const bool picked = is_picked(nXYZ + nBonds + k + 1);
        if (picked) {
            set_lighting(false);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);
        }
        const float* c = poly_colour(k);
        glColor4f(c[0], c[1], c[2], picked ? 1.0f : poly_trans);
        glPushMatrix();
        glTranslatef(P.center[0], P.center[1], P.center[2]);
        glLoadName(GLuint(nXYZ + nBonds + k + 1));
        glBegin(GL_TRIANGLES);
        for (int f = 0; f < P.nf && f < MAX_POLY_FACES; ++f) {
            const polyfacetag& F = P.face[f];
            const int nv = F.nv < MAX_FACE_VERTICES ? F.nv : MAX_FACE_VERTICES;
            glNormal3fv(F.normal);
            for (int v = 1; v + 1 < nv; ++v) {
                glVertex3fv(F.v[0]);
                glVertex3fv(F.v[v]);
                glVertex3fv(F.v[v + 1]);
            }
        }
        glEnd();
        glPopMatrix();
        set_lighting(true);
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        if (filter && filter->one_of_each_kind) break;  // every polyhedron is drawn alike
    }
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    if (poly_outline == 1) {
        glLoadName(GLuint(poly_outline_name()));
        glLineWidth(poly_outline_width);
        if (filter) poly_outlines(filter);
        else glCallList(outline);
        glLineWidth(1.0f);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    end_list(filter);
}

// ------------------------------------------------------------------ cell

void emit_cell()
{
    glNewList(CELL_LIST, GL_COMPILE);
    // A structure without atoms is its cell alone: its edges are drawn
    // whatever SHCL says, else the window would show nothing of it.
    if (SHCL == 1 || nAtom <= 0) {
        static const int pairs[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 0}, {0, 3}, {2, 5}, {1, 6}, {7, 4}};
        set_lighting(false);
        glLineWidth(ucell_width);
        glColor3fv(ucell_color);
        if (ucell_type > 0) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, ucell_type == 1 ? 0x0101 : 0x00FF);
        }
        glBegin(GL_LINES);
        for (const auto& p : pairs) {
            glVertex3fv(uCell[p[0]]);
            glVertex3fv(uCell[p[1]]);
        }
        glEnd();
        glLineWidth(1.0f);
        set_lighting(true);
        if (ucell_type > 0) glDisable(GL_LINE_STIPPLE);
    }
    glEndList();
}

// ---------------------------------------------------------- lattice plane

void plane_outline(bool both)
{
    glBegin(GL_LINES);
    for (int which = 0; which < (both ? 2 : 1); ++which) {
        const float(*poly)[3] = which == 0 ? cPlane1 : cPlane2;
        int n = cPNum < 9 ? cPNum : 9;
        for (int v = 0; v < n; ++v) {
            glVertex3fv(poly[v]);
            glVertex3fv(poly[(v + 1) % n]);
        }
    }
    glEnd();
}

void plane_face(const float (*poly)[3], const float normal[3])
{
    int n = cPNum < 9 ? cPNum : 9;
    glBegin(GL_TRIANGLES);
    glNormal3fv(normal);
    for (int v = 1; v + 1 < n; ++v) {
        glVertex3fv(poly[0]);
        glVertex3fv(poly[v]);
        glVertex3fv(poly[v + 1]);
    }
    glEnd();
}

void emit_hkl(bool immediate)
{
    const bool both = origin_hkl == 0 && show_hkl_inv == 1;
    GLuint outline = 0;
    if (!immediate && show_hkl == 1 && show_hkl_out == 1) {
        outline = outline_list(1);
        glNewList(outline, GL_COMPILE);
        plane_outline(both);
        glEndList();
    }
    if (!immediate) begin_list(HKL_LIST, nullptr);
    glLoadName(GLuint(hkl_plane_name()));
    if (show_hkl == 1) {
        if (show_hkl_out == 1) {
            glLineWidth(hkl_out_width);
            set_lighting(false);
            glColor3fv(hkl_rgb);
            if (immediate) plane_outline(both);
            else glCallList(outline);
            set_lighting(true);
        }
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        const bool blend = hkl_trans < 1.0f;
        if (blend) {
            glEnable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(hkl_rgb[0], hkl_rgb[1], hkl_rgb[2], hkl_trans);
        } else {
            glColor3fv(hkl_rgb);
        }
        plane_face(cPlane1, Normal);
        if (both) {
            // the opposite plane faces the other way
            const float back[3] = {-Normal[0], -Normal[1], -Normal[2]};
            plane_face(cPlane2, back);
        }
        if (blend) {
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
        }
    }
    glLineWidth(1.0f);
    if (!immediate) glEndList();
}

// ---------------------------------------------------------------- compass

bool molecule_axes()
{
    switch (rebuild_format()) {
    case 2: case 8: case 9: case 11: case 13: case 14: case 19: case 21: return true;
    default: return false;
    }
}

void emit_axis(bool immediate)
{
    if (!immediate) begin_list(AXIS_LIST, nullptr);
    static const char* const cell_labels[3] = {"a", "b", "c"};
    static const char* const xyz_labels[3] = {"x", "y", "z"};
    const char* const* labels = molecule_axes() ? xyz_labels : cell_labels;
    static const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double norm = std::sqrt(double(BKCL[0]) * BKCL[0] + double(BKCL[1]) * BKCL[1] + double(BKCL[2]) * BKCL[2]);
    const float grey = norm >= 0.8660254037844386 ? 0.0f : 1.0f;
    glLoadName(GLuint(compass_name()));
    if (show_axis > 0) {
        for (int k = 0; k < 3; ++k) {
            const float* ax = uAxis[k];
            double l = std::sqrt(double(ax[0]) * ax[0] + double(ax[1]) * ax[1] + double(ax[2]) * ax[2]);
            if (l <= 0.0) continue;
            double c = ax[2] / l;
            c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
            float theta = float(std::acos(c) * 180.0 / 3.1415927);
            glPushMatrix();
            if (std::fabs(ax[0]) >= kEps || std::fabs(ax[1]) >= kEps)
                glRotatef(-theta, ax[1], -ax[0], 0.0f);
            else if (theta > 90.0f)
                glRotatef(180.0f, 1.0f, 0.0f, 0.0f);  // an axis along -z
            glTranslatef(0.0f, 0.0f, float(l));
            glColor3fv(colours[k]);
            glPushMatrix();
            glScalef(0.015f, 0.015f, 0.04f);
            glCallList(cone_list(11, 1));
            glPopMatrix();
            if (show_axis == 1) {
                set_lighting(false);
                glColor3f(grey, grey, grey);
                glTranslatef(0.0f, 0.0f, 0.06f);
                glPushMatrix();
                glRasterPos2f(0.0f, 0.0f);
                glPopMatrix();
                draw_string_bitmap(GLUT_BITMAP_9_BY_15, labels[k]);
                set_lighting(true);
            }
            glPopMatrix();
        }
        glColor3f(0.9f, 0.9f, 0.9f);
        glPushMatrix();
        glScalef(0.015f, 0.015f, 0.015f);
        glCallList(solid_sphere_list(20, 20));
        glPopMatrix();
        set_lighting(false);
        glLineWidth(1.5f);
        glBegin(GL_LINES);
        for (int k = 0; k < 3; ++k) {
            glColor3fv(colours[k]);
            glVertex3f(0.0f, 0.0f, 0.0f);
            glVertex3fv(uAxis[k]);
        }
        glEnd();
        glLineWidth(1.0f);
        set_lighting(true);
    }
    if (!immediate) glEndList();
}

void empty_list(int n)
{
    note_lists_changed();
    if (n == ATOM_LIST || n == BOND_LIST) {
        block_set& set = own_blocks(n);
        for (GLuint id : set.ids) glDeleteLists(id, 1);
        set.ids.clear();
        set.shown.clear();
        set.valid = true;
    }
    glNewList(n, GL_COMPILE);
    glEndList();
    list_filled[n] = false;
}

void prepare()
{
    prepare_glyph_lists(atoms_slice, atoms_stack, bonds_slice, bonds_stack);
}

}  // namespace

void clear_cell_list() { empty_list(CELL_LIST); }
void clear_atom_list() { empty_list(ATOM_LIST); }
void clear_bond_list() { empty_list(BOND_LIST); }
void clear_poly_list() { empty_list(POLY_LIST); }
void clear_axis_list() { empty_list(AXIS_LIST); }
void clear_hkl_list() { empty_list(HKL_LIST); }

void clear_display_list()
{
    for (int n = CELL_LIST; n <= HKL_LIST; ++n) empty_list(n);
}

void CreatAtomList()
{
    note_lists_changed();
    prepare();
    emit_atoms(nullptr);
}

void CreatBondList()
{
    note_lists_changed();
    prepare();
    emit_bonds(nullptr);
}

void CreatePolyList()
{
    note_lists_changed();
    emit_polys(nullptr);
}

void create_Cell_List()
{
    note_lists_changed();
    emit_cell();
}

void create_HKL_list()
{
    note_lists_changed();
    if (show_hkl == 1) makeHKLplane(origin_hkl);
    emit_hkl(false);
}

void create_Axis_List()
{
    note_lists_changed();
    prepare();
    emit_axis(false);
}

void draw_atoms_immediate(const pick_filter& filter)
{
    if (list_filled[ATOM_LIST]) emit_atoms(&filter);
}

void call_list_in_view(int list)
{
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    const block_set& set = blocks_of(list);
    if ((list != ATOM_LIST && list != BOND_LIST) || mode != GL_RENDER || set.window != glutGetWindow() || !set.valid) {
        glCallList(GLuint(list));
        return;
    }
    // The six planes of the view volume in model coordinates (rows of
    // projection x modelview combined), each scaled to a unit normal so that
    // a block's distance from it is in model units.
    GLdouble mv[16], pj[16], c[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pj);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double v = 0.0;
            for (int k = 0; k < 4; ++k) v += pj[4 * k + row] * mv[4 * col + k];
            c[4 * col + row] = v;
        }
    double plane[6][4];
    for (int p = 0; p < 6; ++p) {
        const int axis = p / 2;
        const double sign = p % 2 == 0 ? 1.0 : -1.0;
        double len = 0.0;
        for (int col = 0; col < 4; ++col) {
            plane[p][col] = c[4 * col + 3] + sign * c[4 * col + axis];
            if (col < 3) len += plane[p][col] * plane[p][col];
        }
        len = std::sqrt(len);
        if (!(len > 0.0) || !std::isfinite(len)) {
            glCallList(GLuint(list));  // a degenerate view: draw everything
            return;
        }
        for (double& v : plane[p]) v /= len;
    }
    for (const block& bl : set.shown) {
        bool inside = true;
        for (int p = 0; p < 6 && inside; ++p) {
            const double d = plane[p][0] * bl.centre[0] + plane[p][1] * bl.centre[1] + plane[p][2] * bl.centre[2] + plane[p][3];
            inside = d >= -(bl.reach * 1.0001 + 1e-6);
        }
        if (inside) glCallList(bl.list);
    }
}
void draw_bonds_immediate(const pick_filter& filter)
{
    if (list_filled[BOND_LIST]) emit_bonds(&filter);
}
void draw_polys_immediate(const pick_filter& filter)
{
    if (list_filled[POLY_LIST]) emit_polys(&filter);
}
void draw_hkl_immediate()
{
    if (list_filled[HKL_LIST]) emit_hkl(true);
}
void draw_axis_immediate()
{
    if (list_filled[AXIS_LIST]) emit_axis(true);
}

namespace {

// Polyhedron roles of the polyhedral model by style: {centre, ligand}.
bool set_poly_roles()
{
    static const int roles[6][2] = {{1, 1}, {1, 1}, {2, 1}, {2, 0}, {0, 0}, {3, 0}};
    if (poly_type < 0 || poly_type > 5) return false;
    for (int k = 0; k < nPoly; ++k) {
        int c = poly_list[k];
        if (c < 0 || c >= nXYZ) continue;
        m[c].poly = roles[poly_type][0];
        for (int n = 0; n < m[c].nnb && n < MAX_NEIGHBOURS; ++n) {
            int l = m[c].nb[n];
            if (l >= 0 && l < nXYZ) m[l].poly = roles[poly_type][1];
        }
    }
    return true;
}

}  // namespace

int set_display_List()
{
    // Without the graphics window (a headless program reading a structure)
    // there are no lists to make.
    if (main_window == 0) {
        redisplay_pending = 1;
        return 0;
    }
    // The cell frame, the compass and the lattice plane belong to the cell:
    // a structure without displayed atoms (a cell typed in New Data, a
    // scene of a cell alone) still shows them. Only a rebuild that made no
    // frame (a cell without volume) leaves them as they were.
    if (nXYZ > 0 || cell_is_valid(cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma)) {
        create_Cell_List();
        create_Axis_List();
        create_HKL_list();
    }
    const int saved_bonds_type = bonds_type;
    switch (model_mode) {
    case 0:
    case 5:
        CreatAtomList();
        CreatBondList();
        clear_poly_list();
        break;
    case 1:
        CreatAtomList();
        clear_bond_list();
        clear_poly_list();
        break;
    case 2:
        if (set_poly_roles()) {
            CreatAtomList();
            CreatBondList();
            if (poly_type == 0 || poly_type == 5) clear_poly_list();
            else CreatePolyList();
        }
        break;
    case 3:
        bonds_type = 3;
        CreatAtomList();
        CreatBondList();
        clear_poly_list();
        break;
    case 4:
        if (bonds_type > 1) bonds_type = 0;
        CreatAtomList();
        CreatBondList();
        clear_poly_list();
        break;
    default:
        break;
    }
    bonds_type = saved_bonds_type;
    redisplay_pending = 1;
    return 0;
}

void draw_string_bitmap(void* font, const char* text)
{
    for (const char* c = text; *c; ++c) glutBitmapCharacter(font, *c);
}
