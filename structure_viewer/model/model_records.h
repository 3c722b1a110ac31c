// Records of TOKA's structure model: the structure as read and the displayed
// crystal derived from it. Records are plain data with fixed-size fields
// (whole tables are reset by setting their count), except the polyhedra and
// the builder's neighbour lists, which hold only what they use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "objvector.h"

// Named capacities; they appear by name in console messages.
constexpr int MAX_SYMM_POS = 201;
constexpr int MAX_ATOMS_IN_ASYMM = 3000;
constexpr int MAX_BONDS_SPEC = 21;
constexpr int MAX_NUM_OF_ATOMS = 9000;
constexpr int MAX_NUM_OF_BONDS = 12000;
constexpr int MAX_POLYHEDRA = 2500;
constexpr int MAX_ATOM_TYPES = 99;
constexpr int NUM_ELEMENTS = 96;
constexpr int MAX_NEIGHBOURS = 70;
constexpr int MAX_DELETED = 500;
constexpr int MAX_POLY_FACES = 50;
constexpr int MAX_FACE_VERTICES = 100;

// Cell and space group of the current structure.
struct cellparamtag {
    char lattice;                 // centring letter, first letter of the symbol
    float a, b, c;                // Å
    float alpha, beta, gamma;     // degrees
    float sa, sb, sc;             // standard uncertainties of the edges
    float salpha, sbeta, sgamma;  // standard uncertainties of the angles
    float diag[3];                // Cartesian components of a+b+c, Å
    float scale;                  // Å that map to 1.0 in display coordinates
    char SGname[20];              // Hermann-Mauguin symbol with blanks
    int SGnum;                    // 1..230
    int SGset;                    // setting number (7..12: origin choice 2 for 48,50,59,68,70)
};

// One symmetry operation: translation plus integer rotation stored by
// columns (input coordinate j, output component k at 3*j+k).
struct symmpostag {
    float t[3];
    int r[9];
};

// One atom of the asymmetric unit.
struct atomtypetag {
    char label[8];
    float occ;
    float x, y, z;
    float sx, sy, sz;
    float radius;
    float color[3];
    float pcolor[3];     // polyhedron colour; -1 until the atom-type step fills it
    char element[4];     // "D" stands for deuterium
    int cn;              // coordination number found by the bond search
    float aniso[6];      // 11, 22, 33, 12, 13, 23 of the kind Btype states
    float Biso;          // U when use_iso == 1, else B
    char aniso_origin;   // where the tensor came from (ANISO_...)
};

// Origins of an atom's anisotropic tensor. The origin belongs to the atom's
// record and travels with it wherever records are copied (the structure
// editor's rows and back); a zeroed record (a scene file's) does not know it.
enum : char {
    ANISO_UNKNOWN = 0,  // not known
    ANISO_GIVEN = 1,    // given by the structure file
    ANISO_DERIVED = 2,  // derived by the program from the isotropic value
};

// The neighbour list of one displayed atom, read and written as nb[k] for k
// in 0 .. MAX_NEIGHBOURS-1 (the record's nnb says how many are in use). Most
// atoms have a few neighbours: the first kInline entries lie in the record,
// the others in a block of a shared store that the list takes when an entry
// past them is first written. A block belongs to the list at one address
// and is found through the list's handle, checked against the block's owner:
// a copy takes a block of its own, a list assigned from one without a block
// gives its block back, and a zeroed list (value-initialised or cleared
// record) has none. The records of m stay where they are and keep their
// blocks from build to build, so the store holds at most one block for each
// atom that ever had more than kInline neighbours.
class neighbourlist {
public:
    static constexpr int kInline = 6;

    neighbourlist() = default;
    neighbourlist(const neighbourlist &o) : more_(0) { assign(o); }
    neighbourlist &operator=(const neighbourlist &o)
    {
        if (this != &o) assign(o);
        return *this;
    }

    int16_t &operator[](int k) { return static_cast<unsigned>(k) < kInline ? in_[k] : outer(k); }
    int16_t operator[](int k) const { return static_cast<unsigned>(k) < kInline ? in_[k] : outer_value(k); }

private:
    friend void append_atom_images(std::vector<unsigned char> &out, const struct atomtag *a, int n);
    friend const unsigned char *read_atom_images(const unsigned char *in, struct atomtag *a, int n);

    void assign(const neighbourlist &o)
    {
        for (int k = 0; k < kInline; ++k) in_[k] = o.in_[k];
        if (o.more_ != 0 || more_ != 0) assign_outer(o);
    }
    int16_t &outer(int k);
    int16_t outer_value(int k) const;
    void assign_outer(const neighbourlist &o);

    int16_t in_[kInline];
    int32_t more_;  // 0: no block; else 1 + the index of a block in the store
};

// One displayed atom (76 bytes: the builder writes thousands a build).
struct atomtag {
    int site;            // index in lAtom
    int site2;           // copy of the site index (molecules: own index)
    float x, y, z;       // fractional in BR, display coordinates in m
    int sym;             // index in sPos of the producing operation
    int trans[3];        // whole-cell shift after the operation
    int poly;            // -1 none; 1 centre or ligand of a polyhedron
    float spin[3];
    neighbourlist nb;    // nnb indices in m
    int16_t nnb;         // neighbour count
    int16_t partner;     // 1 when found as the second atom of a bond
    int16_t has_spin;
    char state;          // 'y' shown, 'n' not shown, 'd' hidden by the user
};

// Byte images of displayed atoms (the structure snapshot keeps m so): the
// bytes of each record with its list's store handle cleared, followed by
// the neighbours the list keeps in the store, so that equal records give
// equal images.
void append_atom_images(std::vector<unsigned char> &out, const atomtag *a, int n);
// Puts n records back from such images (their lists give back the blocks
// they had); returns the end of what was read.
const unsigned char *read_atom_images(const unsigned char *in, atomtag *a, int n);

// One displayed bond.
struct bondtag {
    int a1, a2;          // indices in m
    double length;       // display units
    double angle;        // degrees between the bond direction and +z
    char state;          // 'y', 'n', 'd'
    char kind;           // 'n' ordinary, 'b' bond to H/D, 'h' hydrogen bond
};

// One bond specification.
struct bondsinitag {
    int mode;            // -1 unclassified, 0 A1-A2, 1 A1-any, 2 any-any
    int show_poly;
    int beyond;          // search beyond the drawing range
    char A1[3];
    char A2[5];
    float max;
    float min;
};

// One atom type.
struct atomkindtag {
    char element[4];
    float radius;
    float color[3];
    float pcolor[3];
};

// One row of the element table.
struct elementtag {
    int Z;
    char symbol[4];
    float R_atomic;
    float R_vdw;
    float R_ionic;
    float color[3];
};

struct vectorftag {
    float x, y, z;
};

// One corner of a polyhedron face relative to the centre; it reads as a
// float[3] (c[k], or passed where a const float * is wanted).
struct polycornertag {
    float xyz[3];
    float &operator[](int k) { return xyz[k]; }
    const float &operator[](int k) const { return xyz[k]; }
    operator float *() { return xyz; }
    operator const float *() const { return xyz; }
};

// One face of a polyhedron: its corner count, its normal (pointing away
// from the centre) and its nv corners in drawing order. The corners lie in
// the block of the polyhedron that holds the face.
struct polyfacetag {
    int nv = 0;
    float normal[3] = {0, 0, 0};
    polycornertag *v = nullptr;
};

// One coordination polyhedron of nf faces (at most MAX_POLY_FACES).
//
// create() puts the record, its faces and all their corners in one heap
// block of the size they need: a tetrahedron is one allocation of under 300
// bytes, a hull of 70 ligands with faces of many corners fits as well. The
// faces point into that block, so a record is never copied or moved; delete
// frees the whole block. A record made by plain new has no faces.
struct polygontag {
    int nf = 0;
    char state = 0;      // 'y' shown, 'd' hidden
    polyfacetag *face = nullptr;
    float center[3] = {0, 0, 0};
    float color[3] = {0, 0, 0};

    polygontag() = default;
    polygontag(const polygontag &) = delete;
    polygontag &operator=(const polygontag &) = delete;

    // A new record with nf faces, face f with corners[f] corners (each
    // corner and normal zero); nf is clamped to 0 .. MAX_POLY_FACES and
    // each count to 0 .. MAX_FACE_VERTICES.
    static polygontag *create(int nf, const int *corners);

    // The block of create() is released as a whole (the record's type alone
    // does not give its size).
    static void operator delete(void *ptr) { ::operator delete(ptr); }
};

// A site or a neighbour found by the crystal builder (36 bytes: a build
// writes thousands of them into fresh memory).
struct clastertag {
    int own;             // index of the site in C
    int site;            // index in _lAtom
    float x, y, z;       // fractional position of the image
    int trans[3];
    int16_t sym;         // index in _sPos (fewer than MAX_SYMM_POS)
    char nbmark;         // 1 once met as a neighbour
    char state;
};

// An ordered table of records held by value in one block (the builder's
// result list: thousands of atoms a build, too many for a heap record each).
// clear() keeps the block for the next build. The records may go into an
// array of the caller's instead (use_buffer), so that a result meant for
// that array is written there once and never copied; a table that outgrows
// the array moves into a block of its own.
template <class T>
class recordTable {
public:
    void add(const T &rec)
    {
        if (count_ == cap_) {
            const T copy = rec;  // rec may be a record of this table
            grow(count_ == 0 ? 16 : 2 * count_);
            data_[count_++] = copy;
            return;
        }
        data_[count_++] = rec;
    }
    T &operator[](unsigned idx)
    {
        check(idx);
        return data_[idx];
    }
    const T &operator[](unsigned idx) const
    {
        check(idx);
        return data_[idx];
    }
    // Empties the table; a caller's array keeps what was written into it
    // and is used no more.
    void clear()
    {
        count_ = 0;
        if (external_) {
            external_ = false;
            data_ = own_.get();
            cap_ = own_cap_;
        }
    }
    void reserve(std::size_t n)
    {
        if (n > cap_) grow(n);
    }
    // Deletes one record; later records move down one place.
    void remove(unsigned idx)
    {
        check(idx);
        for (std::size_t i = idx; i + 1 < count_; ++i) data_[i] = data_[i + 1];
        --count_;
    }
    // Keeps the first n records (n <= count()).
    void truncate(unsigned n)
    {
        if (n < count_) count_ = n;
    }
    // The next records go into buf[0..cap) (the table is emptied first).
    void use_buffer(T *buf, std::size_t cap)
    {
        clear();
        if (!buf) return;
        external_ = true;
        data_ = buf;
        cap_ = cap;
    }
    const T *data() const { return data_; }
    int count() const { return static_cast<int>(count_); }
    int size() const { return count(); }

private:
    void check(std::size_t idx) const
    {
        if (idx >= count_) throw std::out_of_range("invalid vector<T> subscript");
    }
    // Moves the records into an own block of at least n records. The block
    // is left uninitialised (every record is written before it is read) and
    // is never shrunk, so a cleared table reuses it.
    void grow(std::size_t n)
    {
        if (own_cap_ < n) {
            std::unique_ptr<T[]> block(new T[n]);
            for (std::size_t i = 0; i < count_; ++i) block[i] = data_[i];
            own_.swap(block);
            own_cap_ = n;
        } else if (external_) {
            for (std::size_t i = 0; i < count_; ++i) own_[i] = data_[i];
        }
        external_ = false;
        data_ = own_.get();
        cap_ = own_cap_;
    }

    std::unique_ptr<T[]> own_;
    std::size_t own_cap_ = 0;
    T *data_ = nullptr;
    std::size_t count_ = 0, cap_ = 0;
    bool external_ = false;
};

// A read-only view of records the caller keeps (the builder reads the
// asymmetric unit where it lies instead of copying it for every build).
template <class T>
class recordView {
public:
    void assign(const T *data, int n)
    {
        data_ = data;
        count_ = data && n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    void clear()
    {
        data_ = nullptr;
        count_ = 0;
    }
    const T &operator[](unsigned idx) const
    {
        if (idx >= count_) throw std::out_of_range("invalid vector<T> subscript");
        return data_[idx];
    }
    int count() const { return static_cast<int>(count_); }
    int size() const { return count(); }

private:
    const T *data_ = nullptr;
    std::size_t count_ = 0;
};

// A processed site (the record of C at index `own`, shown) with the nn
// neighbours found for it, kept in the builder's neighbour pool after those
// of the sites processed before it.
struct neighbtag {
    int own;
    int nn;
};
