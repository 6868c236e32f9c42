// The interpreter's test bench: the generated fonts at 300 dpi, a page of
// 2000 x 3000 dots without header and footer, a driver that records the
// pages it receives, and lists written into the test's own folder.
#pragma once
#include "kvl/interp.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/state.h"

#include "plat/env.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct RecordedPage {
    int number = 0;
    int rows = 0;      // rows with ink
    int first_row = -1; // the first of them
    int bitmaps = 0;
};

inline std::vector<RecordedPage>& recorded_pages() {
    static std::vector<RecordedPage> pages;
    return pages;
}

namespace kvltest {
inline int row = 0;
inline int begin_page() {
    recorded_pages().push_back({KVL_PAGE_NUMBER, 0, -1, 0});
    row = 0;
    return 1;
}
inline int put_row(int, const unsigned char*, int) {
    RecordedPage& p = recorded_pages().back();
    if (p.first_row < 0) p.first_row = row;
    ++p.rows;
    ++row;
    return 1;
}
inline int skip_to_row(int r) {
    row = r;
    return 1;
}
inline int end_page() { return 1; }
} // namespace kvltest

// The blocks placed on the current page.
inline int blocks_on_page() {
    int n = 0;
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) ++n;
    return n;
}

// Centimetres in dots at the bench's 300 dpi, cut as the interpreter cuts.
inline int cm(double v) { return int(int(300 * 10.0 * v) / 25.4); }

// A file of the tests' fixtures folder.
inline std::string kvl_fixture(const std::string& name) {
    return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
}

// Everything written to a temporary file so far.
inline std::string file_text(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char b[256];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    return s;
}

class Interpreter : public ::testing::Test {
protected:
    TempDir dir{"kvl"};
    KVL_OUTPUT_DRIVER driver{};

    void SetUp() override {
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        Set_Device_Resolution(300, 300);
        Set_Resolution_Folders(300, nullptr);
        KVL_FONT_CLASS = 3;
        Load_Bit_Fonts();
        KVL_PAGE_WIDTH = 2000;
        KVL_PAGE_HEIGHT = 3000;
        KVL_HEADER_HEIGHT = KVL_BODY_TOP = 0;
        KVL_BOTTOM_LIMIT = 3000;
        Clear_Page_Range();
        KVL_PRINT_SELECTION = 0;
        KVL_PAGE_NUMBER = KVL_SHEET_NUMBER = 1;
        driver.begin_page = kvltest::begin_page;
        driver.put_row = kvltest::put_row;
        driver.skip_to_row = kvltest::skip_to_row;
        driver.end_page = kvltest::end_page;
        KVL_CURRENT_DRIVER = &driver;
        recorded_pages().clear();
        Begin_KVL_Run();
    }
    void TearDown() override {
        Close_All_KVL_Files();
        Reset_Page_State();
        Unpack_Text_Flags(0);
        KVL_FLAG_STACK_COUNT = KVL_MARGIN_STACK_COUNT = 0;
        KVL_CURRENT_DRIVER = nullptr;
        KVL_CONSOLE = stdout;
        KVL_PROJECT_ID[0] = 0;
        Clear_Page_Range();
        Free_Bit_Fonts();
        KVL_FONT_CLASS = 0;
    }
    // Writes a list (bytes as given) and returns its path.
    std::string list(const std::string& name, const std::string& text) {
        std::string path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Opens a list as the current file.
    void open(const std::string& text) {
        ASSERT_NE(Open_KVL_File(list("t.KVL", text).c_str(), "rb"), nullptr);
    }
};

// An interpreter whose console lines go to a scratch file.
class ConsoleInterpreter : public Interpreter {
protected:
    FILE* console = nullptr;
    void SetUp() override {
        Interpreter::SetUp();
        console = std::tmpfile();
        KVL_CONSOLE = console;
    }
    void TearDown() override {
        Interpreter::TearDown();
        if (console) std::fclose(console);
    }
    std::string console_text() { return file_text(console); }
};
