// Helpers of the national annex tests: a private installation (DATA and
// DRAM in a temporary folder), documents on the heap, bodies as text.
#pragma once
#include "nad.h"
#include "qveenv.h"
#include "stream_util.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// The EC1 tables hang on the document as separate memory, so they are freed before the document
// itself; a plain delete would leave them behind.
struct DocDeleter {
    void operator()(NAD_DOCUMENT* d) const {
        if (d) Free_EC1_Tables(&d->ec1);
        delete d;
    }
};
using Doc = std::unique_ptr<NAD_DOCUMENT, DocDeleter>;

// The empty braces value-initialise the document, so the deleter finds no stray table pointers
// when nothing was loaded.
inline Doc new_doc() {
    return Doc(new NAD_DOCUMENT{});
}

inline Doc standard_doc(const char* name = "EC-Standardparameter") {
    Doc d = new_doc();
    Set_Standard_Document(d.get(), name);
    return d;
}

inline std::string write_nad(NAD_DOCUMENT* d) {
    WriteStream w;
    Write_NAD(w, d);
    return w.text();
}

// Binary mode keeps CR LF as given. The unnamed stream closes at the end of its statement, so the
// file is complete on return.
inline void put_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Expects bare LF; text that already has CR LF would get a second CR.
inline std::string to_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// An unknown field marks the test as failed but lets it go on with -999.
inline double field(const NAD_DOCUMENT* d, const char* name) {
    double v = -999;
    EXPECT_TRUE(Get_NAD_Field(d, name, &v)) << name;
    return v;
}

// A private installation: DATA and DRAM below a temporary folder.
class NadInstall : public ::testing::Test {
  protected:
    // DRAM starts without a NADS folder; tests that save user documents create it themselves.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        data = dir / "DATA";
        dram = dir / "DRAM";
        std::filesystem::create_directories(data + "/NAD");
        std::filesystem::create_directories(dram);
        QVESetEnv("DATA", data.c_str(), 1);
        QVESetEnv("DRAM", dram.c_str(), 1);
    }
    // The variables belong to the process and would otherwise still point to the deleted folder in
    // the next test.
    void TearDown() override {
        QVESetEnv("DATA", nullptr, 1);
        QVESetEnv("DRAM", nullptr, 1);
    }
    TempDir dir{"nad"};
    std::string data, dram;
};
