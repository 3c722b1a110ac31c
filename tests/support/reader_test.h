// Fixture base of the structure-reader tests: a private temporary folder for
// files written by the test, readdata as the shell calls it with the console
// text captured, and a silent rebuild.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "format_table.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "test_env.h"

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        char tmpl[] = "/tmp/reader_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string write(const std::string &name, const std::string &text)
    {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int read(int format, const std::string &path)
    {
        char p[512];
        std::snprintf(p, sizeof p, "%s", path.c_str());
        fileID = format;
        testing::internal::CaptureStdout();
        const int r = readdata(format, p, 0);
        out_ = testing::internal::GetCapturedStdout();
        return r;
    }
    // load_data(1) without its console text; the displayed atom count.
    int rebuild()
    {
        testing::internal::CaptureStdout();
        load_data(1);
        testing::internal::GetCapturedStdout();
        return nXYZ;
    }
    std::string dir_, out_;
};
