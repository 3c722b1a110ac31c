// Helpers of the density tests: a private temporary folder, small files
// written into it, DELTO files built field by field, and a load that starts
// from a known level.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "density_grid.h"

class DensityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/density_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        OBJLEV = 1.0f;
    }
    void TearDown() override
    {
        std::free(DELC);
        DELC = nullptr;
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    std::string write(const std::string &name, const std::string &text) const
    {
        std::string p = path(name);
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    static std::string slurp(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Loads with the level given; true when the read succeeded.
    static bool load(const std::string &p, int id, float level = 1.0f)
    {
        OBJLEV = level;
        return read_data_from_file(id, p.c_str()) == 1;
    }

    std::string dir_;
};

// A DELTO file assembled field by field (little-endian, as the Patterson
// program writes it).
struct DeltoBytes {
    std::string b;
    DeltoBytes &i32(std::int32_t v)
    {
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xff));
        return *this;
    }
    DeltoBytes &f32(float f)
    {
        std::int32_t v;
        std::memcpy(&v, &f, 4);
        return i32(v);
    }
    DeltoBytes &title(const std::string &t)
    {
        std::string x = t;
        x.resize(80, ' ');
        b += x;
        return *this;
    }
    struct Point {
        int i, j, k;
        float v, v2;
    };
    // The points pts after one record at every point of an n x n x n grid,
    // each with the values of the first of pts: with the identity alone their
    // images reach every grid point, as those of a file the Patterson program
    // writes do. The later records win, so pts keep their own values, and the
    // range of values is that of pts.
    static std::vector<Point> covering(const std::vector<Point> &pts, int n)
    {
        std::vector<Point> all;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) all.push_back({i, j, k, pts.at(0).v, pts.at(0).v2});
        all.insert(all.end(), pts.begin(), pts.end());
        return all;
    }
    // A whole file: identity operation, no inversion unless asked.
    static DeltoBytes file(int kind, const std::vector<Point> &pts, int n, int ncen = 0, int nsub = 1,
                           int nsym = 1)
    {
        DeltoBytes d;
        d.title("test").i32(kind).i32(static_cast<int>(pts.size()));
        for (const Point &p : pts) {
            d.i32(p.i).i32(p.j).i32(p.k).f32(p.v);
            if (kind == 1) d.f32(p.v2);
        }
        for (float c : {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}) d.f32(c);
        d.i32(n).i32(n).i32(n).i32(nsym).i32(ncen).i32(nsub);
        for (int m = 0; m < nsym; ++m)
            for (int w : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) d.i32(w);
        for (int c = 0; c < nsub; ++c) d.i32(0).i32(0).i32(0);
        return d;
    }
};
