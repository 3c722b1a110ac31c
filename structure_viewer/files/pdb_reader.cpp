// PDB file: ATOM and HETATM records give the atoms, TER records end chains
// (each takes a serial number of its own), CONECT records give the bonds,
// named from both ends by the atoms' serial numbers. A record is named by
// columns 1-6. Every other record, the cell of CRYST1 too, is passed over;
// the atoms of all MODEL sections are read one after another, and the END
// record ends the file. CONECT records are resolved once every atom is
// read, wherever they stand before END.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "bond_search.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 90;
constexpr int kMaxFields = 45;

// Character of the record at `column` (from 1); 0 beyond its end.
char column_char(const char *record, std::size_t len, int column)
{
    const std::size_t at = static_cast<std::size_t>(column - 1);
    return at < len ? record[at] : '\0';
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_blank(char c) { return c == ' ' || c == '\0'; }

// Element symbol of an atom record: columns 77-78, right-justified, when
// they hold one (letters and blanks only: "FE", " C", "Fe"); otherwise the
// atom name of columns 13-16 by PDB's column rule (element_of_text).
// Files of the old layout keep a line number in columns 77-80 (after an
// entry code in 73-76: "1HPV 186"): digits there are no element. The format
// writes symbols in upper case ("FE", "CL"); the atom takes the element as
// the table spells it.
void element_of_record(const char *record, std::size_t len, atomtypetag &a)
{
    const char c77 = column_char(record, len, 77), c78 = column_char(record, len, 78);
    const bool letters_only = (is_blank(c77) || is_letter(c77)) && (is_blank(c78) || is_letter(c78));
    if (letters_only && !(is_blank(c77) && is_blank(c78))) {
        const char sym[3] = {is_blank(c77) ? c78 : c77, is_blank(c77) || is_blank(c78) ? '\0' : c78, '\0'};
        element_of_text(sym, a.element);
        return;
    }
    char name[5] = {};
    for (int k = 0; k < 4; ++k) name[k] = column_char(record, len, 13 + k);
    element_of_text(name, a.element, ElementText::pdb_name);
}

// The kind of a line by its record name, columns 1-6, in either case as
// other readers of the format take it: atoms (ATOM, HETATM), bonds
// (CONECT), chain ends (TER), the end of the file (END; ENDMDL only ends a
// model). A record name met inside the text of another record (REMARK,
// HEADER, COMPND) names nothing.
enum class Record { kOther, kAtom, kConnect, kTerminator, kEnd };

Record record_of(const char *line)
{
    char name[7] = {};
    for (int k = 0; k < 6 && line[k] != '\0'; ++k) name[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[k])));
    if (std::strncmp(name, "ATOM", 4) == 0 || std::strcmp(name, "HETATM") == 0) return Record::kAtom;
    if (std::strcmp(name, "CONECT") == 0) return Record::kConnect;
    if (std::strncmp(name, "TER", 3) == 0 && (name[3] == '\0' || name[3] == ' ')) return Record::kTerminator;
    if (std::strncmp(name, "END", 3) == 0 && (name[3] == '\0' || name[3] == ' ')) return Record::kEnd;
    return Record::kOther;
}

// The serial number of columns 7-11 (blanks around it allowed), decimal as
// every serial of the format, leading zeros too; false when they hold none.
bool serial_of_record(const char *record, std::size_t len, int &serial)
{
    int first = 7, last = 11;
    while (first <= last && column_char(record, len, first) == ' ') ++first;
    while (last >= first && is_blank(column_char(record, len, last))) --last;
    char field[6] = {};
    int n = 0;
    for (int column = first; column <= last; ++column) {
        const char c = column_char(record, len, column);
        if (!((c >= '0' && c <= '9') || (c == '-' && n == 0))) return false;
        field[n++] = c;
    }
    if (n == 0 || field[n - 1] == '-') return false;
    return read_int_word(field, serial, "atom serial", 10) > 0;
}

// The atoms by the serial numbers their records give (the first atom of a
// serial, when MODEL sections repeat them).
using SerialMap = std::unordered_map<int, int>;

void read_atom_record(const char *record, int i, MoleculeExtent &extent, SerialMap &serials)
{
    begin_molecule_atom(i);
    atomtypetag &a = lAtom[i];
    const std::size_t len = std::strlen(record);
    char word[kLineCap];
    if (len > 12 && std::sscanf(record + 12, "%89s", word) == 1)
        copy_field(a.label, sizeof a.label, word);
    else
        copy_field(a.label, sizeof a.label, "A");
    float occ = 0.0f;
    int got = 0;
    if (len > 30) got = std::sscanf(record + 30, "%f %f %f %f", &a.x, &a.y, &a.z, &occ);
    a.occ = (got < 4 || std::fabs(occ) < FLT_EPSILON) ? 1.0f : occ;
    element_of_record(record, len, a);
    extent.note(a.x, a.y, a.z);
    int serial;
    if (serial_of_record(record, len, serial)) serials.emplace(serial, i + 1);
}

// The atom (from 1) that a serial of a CONECT record names: the atom whose
// record gives that serial, 0 when none does. In a file whose atom records
// give no serials, atoms are counted as the serials run, each TER record
// taking one (_get_shift_num).
int atom_of_serial(const SerialMap &serials, int serial)
{
    if (serials.empty()) return _get_shift_num(serial);
    const auto at = serials.find(serial);
    return at == serials.end() ? 0 : at->second;
}

// A CONECT record as read: the serial of the central atom, then those of
// the atoms bonded to it.
constexpr int kConnectPartners = 4;
struct ConnectRecord {
    int count = 0;
    int serial[1 + kConnectPartners];
};

// The serials of a CONECT record in its columns: the atom in 7-11, the four
// atoms bonded to it in the fields of five of 12-31. Each field is blank or
// a number right-justified in it, so five-digit serials may touch. Columns
// 32-61 of the old layout name the atoms of hydrogen bonds and salt bridges,
// which are no bonds, and 73-80 its entry code and line number; neither is
// read. False when the record does not keep to these columns (a record
// written with the numbers apart, "CONECT 1 2 3"): it is then read word by
// word.
bool conect_columns(const char *line, ConnectRecord &rec)
{
    const std::size_t len = std::strlen(line);
    rec.count = 0;
    for (int from = 7; from <= 31 && static_cast<std::size_t>(from) <= len; from += 5) {
        char field[6] = {};
        int k = 0;
        for (int column = from; column < from + 5; ++column) {
            const char c = column_char(line, len, column);
            if (c == '\0' || c == '\n' || c == '\r') break;
            if (c == ' ' && k == 0) continue;
            if (!(c == '-' && k == 0) && (c < '0' || c > '9')) return false;
            field[k++] = c;
        }
        if (k == 0) continue;
        if (field[k - 1] == '-') return false;
        int v;
        if (read_int_word(field, v, "CONECT serial", 10) <= 0) return false;
        rec.serial[rec.count++] = v;
    }
    return true;
}

// Reads a CONECT record into `rec`: by its columns, or word by word, the
// numbers up to the first word that is none, as many as the columns hold
// (the central atom and four partners). -1 after a message when a serial
// lies beyond the range of int.
int read_connect_record(char *line, ConnectRecord &rec)
{
    if (conect_columns(line, rec)) return 0;
    char *f[kMaxFields];
    const int nf = split_molecule_fields(line, f, kMaxFields);
    rec.count = 0;
    for (int t = 1; t < nf && rec.count < 1 + kConnectPartners; ++t) {
        const int got = read_int_word(f[t], rec.serial[rec.count], "CONECT serial", 10);
        if (got < 0) return -1;
        if (got == 0) break;
        ++rec.count;
    }
    return 0;
}

// The bonds of a CONECT record, once every atom is read: the central atom,
// then the atoms bonded to it, named by their serials. A later record for
// the same atom continues its list; a partner it already holds is not added
// again. -1 after a message when a serial names no atom.
int resolve_connect_record(const ConnectRecord &rec, const SerialMap &serials)
{
    if (rec.count < 1) return 0;
    const int serial = rec.serial[0];
    const int k = atom_of_serial(serials, serial);
    if (k < 1 || k > nAtom) {
        std::printf("CONECT record of serial %i names no atom of the file\n", serial);
        return -1;
    }
    for (int t = 1; t < rec.count; ++t) {
        const int other = rec.serial[t];
        const int j = atom_of_serial(serials, other);
        if (j < 1 || j > nAtom) {
            std::printf("CONECT record of serial %i names serial %i, which no atom of the file has\n", serial, other);
            return -1;
        }
        if (add_molecule_neighbour(k, j, nAtom, true) < 0) return -1;
    }
    mol_bond += 1;
    return 0;
}
}  // namespace

int readPDBfile(char *path)
{
    begin_molecule_read();
    num_shift = 0;
    if (open_structure_file(path) == nullptr) return -1;
    MoleculeExtent extent(10000.0f);
    SerialMap serials;
    std::vector<ConnectRecord> connections;
    char line[kLineCap];
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        strip_line_end(line);
        if (checkEmptyLine(line) == 1) continue;
        const Record kind = record_of(line);
        if (kind == Record::kAtom) {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return close_structure_file(-1);
            }
            read_atom_record(line, nAtom, extent, serials);
            ++nAtom;
        } else if (kind == Record::kConnect) {
            ConnectRecord rec;
            if (read_connect_record(line, rec) < 0) return close_structure_file(-1);
            connections.push_back(rec);
        } else if (kind == Record::kEnd) {
            break;
        } else if (kind == Record::kTerminator) {
            int serial;
            // A TER record without a serial number takes none.
            if (std::strlen(line) <= 6) continue;
            const int got = read_int_word(line + 6, serial, "TER serial", 0);
            if (got < 0) return close_structure_file(-1);
            if (got == 0) continue;
            if (num_shift >= MAX_CHAIN_TERMINATORS) {
                report_named_limit("Number of Chain Terminators out of range", "num_shift", num_shift + 1,
                                   "MAX_CHAIN_TERMINATORS", MAX_CHAIN_TERMINATORS);
                return close_structure_file(-1);
            }
            line_shift[num_shift++] = serial;
        }
    }
    close_structure_file(WinStream, 0);
    for (const ConnectRecord &rec : connections)
        if (resolve_connect_record(rec, serials) < 0) return -1;
    if (finish_molecule_box(path, extent, -100000.0f) != 0) return -1;
    copy_field(Title, sizeof Title, "PDB File");
    return 0;
}
