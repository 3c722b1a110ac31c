// Where each atom's tensor came from travels with its row: a structure read
// from a CIF is changed through the editor (rows deleted and added, tensors
// typed, New Data, the origin shift, the setting changes), applied as OK
// does, and the aniso CIF and HOLMAR exports must write a tensor for every
// row whose tensor the file gave or the user typed, as the table held it,
// and none for a row whose tensor the program derived from its Uiso.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor_atom_table.h"
#include "editor_working_copy.h"
#include "export_data.h"
#include "format_table.h"
#include "model_globals.h"
#include "reader_test.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "test_files.h"

namespace {

using Tensor = std::array<float, 6>;

// The fixture: A1 and C1 give only Uiso, B1 its own tensor; P 1, a = 5,
// b = 6, c = 7, right angles.
const Tensor kB1 = {0.010f, 0.020f, 0.030f, 0.001f, 0.002f, 0.003f};
const Tensor kTyped1 = {0.011f, 0.012f, 0.013f, 0.0011f, -0.0012f, 0.0013f};
const Tensor kTyped2 = {0.021f, 0.018f, 0.016f, -0.002f, 0.001f, 0.0005f};

std::vector<std::string> words_of(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// What an export wrote for each label: the kind of displacement parameter
// and the tensor when there is one.
struct Written {
    std::vector<std::string> labels;         // in the order written
    std::map<std::string, std::string> kind;  // "ani" or "iso"
    std::map<std::string, std::array<double, 6>> tensor;
};

// The CIF export's atom-site rows (label occ x y z Uani|Uiso value element)
// and its aniso rows (label and six U values).
Written read_cif(const std::string &text)
{
    Written w;
    bool aniso = false;
    for (const std::string &line : lines_of(text)) {
        if (line.find("_atom_site_aniso_U_23") != std::string::npos) {
            aniso = true;
            continue;
        }
        const auto v = words_of(line);
        if (!aniso && v.size() == 8 && (v[5] == "Uani" || v[5] == "Uiso")) {
            w.labels.push_back(v[0]);
            w.kind[v[0]] = v[5].substr(1);
        } else if (aniso && v.size() == 7) {
            std::array<double, 6> t;
            for (int k = 0; k < 6; ++k) t[k] = std::atof(v[k + 1].c_str());
            w.tensor[v[0]] = t;
        }
    }
    return w;
}

// The HOLMAR export's atom lines: "label/element occ x y z B 00000" for an
// isotropic atom, "label/element occ x y z b11 b22 b33" followed by
// "b12 b13 b23 0000000000" for an anisotropic one.
Written read_holmar(const std::string &text)
{
    Written w;
    const auto lines = lines_of(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto v = words_of(lines[i]);
        if (v.empty() || v[0].find('/') == std::string::npos) continue;
        const std::string label = v[0].substr(0, v[0].find('/'));
        w.labels.push_back(label);
        if (v.size() == 7 && v[6] == "00000") {
            w.kind[label] = "iso";
        } else if (v.size() == 8 && i + 1 < lines.size()) {
            const auto next = words_of(lines[i + 1]);
            if (next.size() != 4 || next[3] != "0000000000") continue;
            w.kind[label] = "ani";
            std::array<double, 6> t;
            for (int k = 0; k < 3; ++k) t[k] = std::atof(v[5 + k].c_str());
            for (int k = 0; k < 3; ++k) t[3 + k] = std::atof(next[k].c_str());
            w.tensor[label] = t;
        }
    }
    return w;
}

// The reader tests' fixture: a private folder for the exports, readdata
// with its console text kept.
class TensorOrigin : public ReaderTest {
public:
    // Reads the fixture as Open does and opens the editor on it as Edit
    // does, with "Update parameters with current settings" checked.
    void open_and_edit()
    {
        std::snprintf(FileName, sizeof FileName, "%s", TEST_FIXTURES_DIR "cif/p1_tensor_origins.cif");
        ASSERT_EQ(read(3, FileName), 0) << out_;
        ASSERT_EQ(nAtom, 3) << out_;
        ASSERT_EQ(use_aniso, 1) << out_;
        testing::internal::CaptureStdout();
        load_data(2);
        testing::internal::GetCapturedStdout();
        fill_working_copy_from_model();
        edit_mode = 1;
        ASSERT_TRUE(init_working_copy_for_dialog());
        edit_update_params = 1;
    }

    // New Data after the file was read: an empty triclinic cell 5 6 7 with
    // anisotropic U values and isotropic U.
    void new_data()
    {
        initial_new_edit_file_settings(progvar);
        edit_mode = 0;
        edit_use_iso = 1;
        ASSERT_TRUE(init_working_copy_for_dialog());
        const float cell[6] = {5, 6, 7, 90, 90, 90};
        for (int k = 0; k < 6; ++k) edit_cell[k] = cell[k];
        edit_aniso = 1;
        edit_btype[0] = edit_btype[1] = 0;
    }

    static void fields(const char *label, const char *element, float x, const Tensor *u)
    {
        std::snprintf(edit_label, sizeof edit_label, "%s", label);
        std::snprintf(edit_symbol, sizeof edit_symbol, "%s", element);
        edit_occ = 1.0f;
        edit_xyz[0] = x, edit_xyz[1] = 0.35f, edit_xyz[2] = 0.45f;
        edit_biso = 0.02f;
        for (int k = 0; k < 6; ++k) edit_uij[k] = u ? (*u)[k] : 0.0f;
    }
    static void add(const char *label, const char *element, float x, const Tensor *u)
    {
        fields(label, element, x, u);
        ASSERT_TRUE(get_navigator_selection(NAV_ADD));
    }
    // Row `number` (from 1) shown, its tensor replaced by `u` when given,
    // its x moved, then Update.
    static void update(int number, const Tensor *u)
    {
        edit_select_atom(number);
        if (u)
            for (int k = 0; k < 6; ++k) edit_uij[k] = (*u)[k];
        edit_xyz[0] += 0.01f;
        ASSERT_TRUE(get_navigator_selection(NAV_UPDATE));
    }
    static void remove(int number)
    {
        edit_select_atom(number);
        ASSERT_TRUE(get_navigator_selection(NAV_DELETE));
    }
    static void group(int g)
    {
        edit_group = g;
        edit_change_group(false);
        edit_update_params = 1;
    }

    std::string export_text(int type, const char *name)
    {
        std::string p = dir_ + "/" + name;
        testing::internal::CaptureStdout();
        const int r = export_data(type, &p[0]);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, 0) << out;
        return slurp(p);
    }
};

struct Case {
    const char *name;
    std::function<void(TensorOrigin &)> steps;  // from the editor opened on the fixture
    std::set<std::string> own;  // labels whose tensor was given or typed
    bool standard_axes;         // the HOLMAR frame is the cell's own
    const Tensor *b1;           // B1's tensor in the table at OK, when it has a row
};

TEST_F(TensorOrigin, EveryTensorOfTheTableIsExportedAfterEveryEditorPath)
{
    const Case cases[] = {
        {"Edit: A1 deleted", [](TensorOrigin &) { remove(1); }, {"B1"}, true, &kB1},
        {"Edit: C1 deleted, D1 added with a typed tensor, E1 without one",
         [](TensorOrigin &) {
             remove(3);
             add("D1", "O", 0.55f, &kTyped1);
             add("E1", "O", 0.65f, nullptr);
         },
         {"B1", "D1"}, true, &kB1},
        {"Edit: rows added from the fields a row shows",
         [](TensorOrigin &) {
             edit_select_atom(3);  // C1, its tensor derived
             std::snprintf(edit_label, sizeof edit_label, "%s", "C2");
             edit_xyz[0] = 0.9f;
             ASSERT_TRUE(get_navigator_selection(NAV_ADD));
             edit_select_atom(2);  // B1, its own
             std::snprintf(edit_label, sizeof edit_label, "%s", "B2");
             edit_xyz[0] = 0.95f;
             ASSERT_TRUE(get_navigator_selection(NAV_ADD));
             remove(1);
         },
         {"B1", "B2"}, true, &kB1},
        {"Edit: a tensor typed into A1, B1's changed, C1 moved",
         [](TensorOrigin &) {
             update(1, &kTyped1);
             update(2, &kTyped2);
             update(3, nullptr);
         },
         {"A1", "B1"}, true, &kTyped2},
        {"New Data after the file",
         [](TensorOrigin &t) {
             t.new_data();
             add("X1", "O", 0.1f, &kTyped1);
             add("Y1", "O", 0.4f, nullptr);
             add("Z1", "Si", 0.7f, &kTyped2);
         },
         {"X1", "Z1"}, true, nullptr},
        {"Edit: group 48, origin choice 2, A1 deleted",
         [](TensorOrigin &) {
             group(48);
             set_cur_origin(1);
             remove(1);
         },
         {"B1"}, true, &kB1},
        {"Edit: A1 deleted, group 62 in setting 3",
         [](TensorOrigin &) {
             remove(1);
             group(62);
             edit_setting = 3;
             ASSERT_TRUE(edit_change_setting());
         },
         {"B1"}, false, nullptr},
        {"Edit: group 14 in setting 4, A1 deleted",
         [](TensorOrigin &) {
             group(14);
             edit_setting = 4;
             ASSERT_TRUE(edit_change_setting());
             remove(1);
         },
         {"B1"}, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open_and_edit();
        if (HasFatalFailure()) return;
        c.steps(*this);
        if (HasFatalFailure()) return;
        // The table at OK: each row's label and tensor (U values).
        std::vector<std::pair<std::string, Tensor>> table;
        for (int i = 0; i < edit_atom_count; ++i) {
            Tensor u;
            for (int k = 0; k < 6; ++k) u[k] = edit_atoms[i].aniso[k];
            table.emplace_back(edit_atoms[i].label, u);
            if (c.b1 && table.back().first == "B1") {
                for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(u[k], (*c.b1)[k]) << "B1 in the table, " << k;
            }
        }
        const bool is_new = edit_mode == 0;
        testing::internal::CaptureStdout();
        edit_copy_into_model(is_new);
        edit_build_model(is_new ? 0 : 1);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(use_aniso, 1);
        ASSERT_EQ(Btype, 0);

        export_mode = 2;
        const Written cif = read_cif(export_text(0, "out.cif"));
        const std::string tpl = write("template.ins", "# Title\nx\nCELLQ 1 1 1 90 90 90\n}\n");
        std::snprintf(t_FileName, sizeof t_FileName, "%s", tpl.c_str());
        const Written ins = read_holmar(export_text(2, "out.ins"));

        std::vector<std::string> labels;
        for (auto &row : table) labels.push_back(row.first);
        EXPECT_EQ(cif.labels, labels);
        EXPECT_EQ(ins.labels, labels);
        EXPECT_EQ(cif.tensor.size(), c.own.size());
        for (auto &row : table) {
            const std::string &label = row.first;
            const bool own = c.own.count(label) != 0;
            SCOPED_TRACE(label);
            EXPECT_EQ(cif.kind.count(label) ? cif.kind.at(label) : "none", own ? "ani" : "iso");
            EXPECT_EQ(ins.kind.count(label) ? ins.kind.at(label) : "none", own ? "ani" : "iso");
            if (!own) {
                EXPECT_EQ(cif.tensor.count(label), 0u);
                continue;
            }
            if (!cif.tensor.count(label)) {
                ADD_FAILURE() << "the CIF has no aniso row for " << label;
                continue;
            }
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(cif.tensor.at(label)[k], row.second[k], 6e-6) << k;
            if (c.standard_axes && ins.tensor.count(label)) {
                // beta_ij = 2 pi^2 a*_i a*_j U_ij with a* = 1/5, b* = 1/6, c* = 1/7
                const double r[3] = {1 / 5.0, 1 / 6.0, 1 / 7.0};
                const int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
                for (int k = 0; k < 6; ++k)
                    EXPECT_NEAR(ins.tensor.at(label)[k], 19.7392088 * r[I[k]] * r[J[k]] * row.second[k], 6e-8)
                        << k;
            }
        }
    }
}

}  // namespace
