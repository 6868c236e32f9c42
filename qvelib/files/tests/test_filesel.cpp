// File selection: the request records, the cleaning of start names, the
// dialog through the platform's helper (a recording stand-in, and the real
// helper answering headless) and the user's file browser.
#include "qvefilesel.h"
#include "qvereg.h"

#include "trov_test_dir.h"

#include "plat/env.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#define CP850_TEST_TITLE "Plan w\x84hlen"

const char kFilter[] = "Listen\0*.kvl\0Alle Dateien\0*.*\0";

TEST(FileSelectionInit, CleaningOfStartNames) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"C:\\Projekt\\Plan ", "C:\\Projekt\\Plan_"},  // blank at the end
        {"C:\\Pro jekt\\Plan", "C:\\Pro jekt\\Plan"},  // blank inside kept
        {"C:\\\\Daten\\x", "C:\\_Daten\\x"},           // doubled separator
        {"C:\\Daten.\\x. ", "C:\\Daten_\\x._"},        // full stop before a separator, blank last
        {"C:\\a \\b", "C:\\a_\\b"},                    // blank before a separator
        {"a\"b*c<d>e?f|g", "a_b_c_d_e_f_g"},
        {"ab:c", "ab_c"},                              // colon not second
        {"C:", "C:"},
        {"/home/x//y/", "/home/x/_y/"},                 // "/" separates as "\" does
        {"\\\\server\\a", "\\_server\\a"},
        {"name.", "name_"},
        {"", ""},
    };
    for (const Row& r : rows) {
        QVE_GET_FILE_NAME_EX q;
        ASSERT_EQ(0, InitQVEGetFileNameEx(&q, 0, "T", r.in, kFilter, "kvl", nullptr, 0, 300));
        EXPECT_STREQ(r.out, q.file_buffer) << r.in;
    }
}

TEST(FileSelectionInit, RecordsAsFilled) {
    QVE_GET_FILE_NAME_EX q;
    std::memset(&q, 0x55, sizeof q);
    EXPECT_EQ(0, InitQVEGetFileNameEx(&q, 0x2004, "Titel", "C:\\a", kFilter, "kvl", nullptr, 7, 120));
    EXPECT_EQ(0x2004, q.flags);
    EXPECT_EQ(q.file_buffer, q.file);
    EXPECT_EQ(q.custom_filter_buffer, q.custom_filter);
    EXPECT_EQ(q.file, q.caller_buffer);
    EXPECT_EQ(4, q.caller_size);
    EXPECT_EQ(100, q.custom_filter_size);
    EXPECT_EQ(120, q.max_length);
    EXPECT_EQ(1, q.filter_index);
    EXPECT_EQ(0, q.file_offset);
    EXPECT_EQ(0, q.extension_offset);
    EXPECT_EQ(0, q.custom_filter_buffer[0]); // an empty description
    EXPECT_STREQ("Listen", q.custom_filter_buffer + 1);
    // Lengths: 0 and below give 1, above 300 gives 300.
    const int lengths[][2] = {{0, 1}, {-4, 1}, {1, 1}, {299, 299}, {300, 300}, {500, 300}};
    for (const auto& l : lengths) {
        InitQVEGetFileNameEx(&q, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, l[0]);
        EXPECT_EQ(l[1], q.max_length) << l[0];
    }
    EXPECT_STREQ("", q.file_buffer);
    EXPECT_STREQ("*.*", q.custom_filter_buffer + 1); // no filter: every file
    char mine[10];
    InitQVEGetFileNameEx(&q, 0, nullptr, std::string(400, 'x').c_str(), nullptr, nullptr, mine, 10, 300);
    EXPECT_EQ(299u, std::strlen(q.file_buffer));
    EXPECT_EQ(mine, q.caller_buffer);
    EXPECT_EQ(10, q.caller_size);

    QVE_GET_FILE_NAME s;
    std::string long_filter = std::string(120, 'f') + std::string(1, '\0') + "*.x" + std::string(2, '\0');
    EXPECT_EQ(0, InitQVEGetFileName(&s, 1, "T", std::string(100, 'y').c_str(), long_filter.c_str(), nullptr,
                                    nullptr, 0));
    EXPECT_EQ(79u, std::strlen(s.file));
    EXPECT_EQ(s.file, s.caller_buffer);
    EXPECT_EQ(80, s.caller_size);
    EXPECT_EQ(0, s.custom_filter[0]);
    EXPECT_EQ(0, s.custom_filter[79]); // the copy stays terminated inside
    EXPECT_EQ(1, s.filter_index);

    EXPECT_EQ(2, InitQVEGetFileName(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(2, InitQVEGetFileNameEx(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(2, QVEGetFileName(nullptr));
    EXPECT_EQ(2, QVEGetFileNameEx(nullptr));
    EXPECT_EQ(2, QVEGetFileNameWinEx(nullptr));
    EXPECT_EQ(2, Run_File_Browser_Tool(nullptr));
}

// A private EXEC, TEMP, registry and desk for the dialogs; the variables
// are put back afterwards.
class FileSelection : public ::testing::Test {
protected:
    TempDir t{"filesel"};
    std::vector<std::pair<std::string, std::string>> saved;
    void setenv_(const char* name, const std::string& value) {
        std::string old;
        saved.emplace_back(name, plat_env_get(name, old) ? old : std::string("\x01"));
        plat_env_set(name, value.c_str());
    }
    void SetUp() override {
        fs::create_directories(t / "exec");
        fs::create_directories(t / "temp");
        fs::create_directories(t / "desk/TMP");
        setenv_("EXEC", t / "exec");
        setenv_("TEMP", t / "temp");
        setenv_("TROVREGISTRY", t / "reg");
        setenv_("TROVANSWER", "");
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
    }
    void TearDown() override {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            plat_env_set(it->first, it->second == "\x01" ? nullptr : it->second.c_str());
    }
    // A program in EXEC: a shell script.
    void script(const std::string& name, const std::string& body) {
        std::string p = t / ("exec/" + name);
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
    }
    // The stand-in helper: records its arguments one a line and answers.
    void fake_helper(const std::string& answer_lines) {
        script("trovdateiwahl", "rec=\"" + (t / "helper.args") + "\"\n: > \"$rec\"\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$rec\"; done\n"
               "while [ $# -gt 0 ]; do [ \"$1\" = --answer ] && ans=\"$2\"; shift; done\n"
               "printf '" + answer_lines + "' > \"$ans\"\n");
    }
    std::string helper_value(const std::string& option) {
        std::string a = trov_read_file(t / "helper.args");
        size_t p = a.find("\n" + option + "\n");
        if (p == std::string::npos) return "<none>";
        p += option.size() + 2;
        return a.substr(p, a.find('\n', p) - p);
    }
    // No answer file of a dialog stays in TEMP.
    void expect_temp_clean() {
        for (const auto& e : fs::directory_iterator(t / "temp")) ADD_FAILURE() << "left: " << e.path();
    }
};

TEST_F(FileSelection, RequestFlagsAsTheDialogGetsThem) {
    fake_helper("OK\\n/daten/plan.kvl\\n");
    struct Row {
        int32_t flags;
        unsigned dialog; // PLAT_FD_* bits
    };
    const Row rows[] = {
        {0x0000, 0x00},
        {0x2004, 0x01 | 0x08 | 0x80},        // save, overwrite prompt, no read-only return
        {0x1000, 0x40 | 0x04 | 0x02},        // read-only, existing files only
        {0x1002, 0x40 | 0x04 | 0x02},        // 0x0002 dropped for read-only
        {0x3000, 0x80 | 0x04 | 0x02},        // open for reading and writing
        {0x0001, 0x04 | 0x02},
        {0x0008 | 0x0010, 0x04 | 0x10},
        {0x0020, 0x20},
    };
    for (const Row& r : rows) {
        QVE_GET_FILE_NAME_EX q;
        InitQVEGetFileNameEx(&q, r.flags, "Plan", "C:\\Daten\\", kFilter, "kvl", nullptr, 0, 300);
        EXPECT_EQ(0, QVEGetFileNameWinEx(&q)) << r.flags;
        EXPECT_EQ(std::to_string(r.dialog), helper_value("--flags")) << std::hex << r.flags;
    }
    expect_temp_clean();
}

TEST_F(FileSelection, ProposedNameChoiceAndOffsets) {
    fake_helper("OK\\n/daten/bau.2/plan.kvl\\n");
    QVE_GET_FILE_NAME_EX q;
    InitQVEGetFileNameEx(&q, 0, "Plan", "C:\\Daten\\", kFilter, "kvl", nullptr, 0, 300);
    ASSERT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_EQ("C:\\Daten\\Datei", helper_value("--file"));
    EXPECT_EQ("C:\\Daten\\", helper_value("--folder"));
    EXPECT_EQ("Plan", helper_value("--title"));
    EXPECT_EQ("kvl", helper_value("--ext"));
    EXPECT_EQ("Listen", helper_value("--filter"));
    EXPECT_STREQ("/daten/bau.2/plan.kvl", q.file);
    EXPECT_EQ(13, q.file_offset);
    EXPECT_EQ(18, q.extension_offset);

    // A drive gets its separator first; no room for "Datei": none.
    InitQVEGetFileNameEx(&q, 0, "Plan", "C:", kFilter, nullptr, nullptr, 0, 300);
    QVEGetFileNameWinEx(&q);
    EXPECT_EQ("C:\\Datei", helper_value("--file"));
    InitQVEGetFileNameEx(&q, 0, "Plan", "C:\\ab\\", kFilter, nullptr, nullptr, 0, 10);
    q.max_length = 11; // "C:\ab\" + "Datei" + NUL would need 12
    fake_helper("OK\\n/x\\n");
    QVEGetFileNameWinEx(&q);
    EXPECT_EQ("C:\\ab\\", helper_value("--file"));
    EXPECT_EQ(1, q.file_offset);
    EXPECT_EQ(2, q.extension_offset); // no extension: the length

    // Cancelled; a path longer than the buffer: the error and 2.
    fake_helper("CANCEL\\n");
    EXPECT_EQ(1, QVEGetFileNameWinEx(&q));
    fake_helper("OK\\n/a/very/long/path.kvl\\n");
    InitQVEGetFileNameEx(&q, 0, "Plan", nullptr, nullptr, nullptr, nullptr, 0, 10);
    EXPECT_EQ(2, QVEGetFileNameWinEx(&q));
    // A helper that answers nothing is an error.
    fake_helper("");
    EXPECT_EQ(2, QVEGetFileNameWinEx(&q));
    // The short record.
    fake_helper("OK\\n/d/plan.kvl\\n");
    QVE_GET_FILE_NAME s;
    InitQVEGetFileName(&s, 0x2000, "T", "C:\\d", kFilter, nullptr, nullptr, 0);
    EXPECT_EQ(0, QVEGetFileName(&s));
    EXPECT_STREQ("/d/plan.kvl", s.file);
    EXPECT_EQ(3, s.file_offset);
    EXPECT_EQ(8, s.extension_offset);
    EXPECT_EQ("C:\\d", helper_value("--file"));
    expect_temp_clean();
}

// The platform's helper itself, answering headless from TROVANSWER.
TEST_F(FileSelection, RealHelperAnswersHeadless) {
    setenv_("EXEC", TROV_BIN_DIR);
    setenv_("TROVDISPLAY", "headless");
    std::ofstream(t / "plan.kvl") << "x";
    // The request keeps the start folder's pointer: the text must outlive it.
    const std::string start = t / "";
    QVE_GET_FILE_NAME_EX q;
    InitQVEGetFileNameEx(&q, 0x1000, "Plan", start.c_str(), kFilter, nullptr, nullptr, 0, 300);
    setenv_("TROVANSWER", t / "plan.kvl");
    ASSERT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_EQ(t / "plan.kvl", q.file);
    EXPECT_EQ(int(t.path().size()) + 1, q.file_offset);
    EXPECT_EQ(int(t.path().size()) + 6, q.extension_offset);
    // Read-only open of a file that is not there: refused, as cancelled.
    setenv_("TROVANSWER", t / "fehlt.kvl");
    EXPECT_EQ(1, QVEGetFileNameEx(&q));
    // Saving may name a new file.
    InitQVEGetFileNameEx(&q, 0x2004, "Plan", start.c_str(), kFilter, nullptr, nullptr, 0, 300);
    EXPECT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_EQ(t / "fehlt.kvl", q.file);
    setenv_("TROVANSWER", "Abbrechen");
    EXPECT_EQ(1, QVEGetFileNameEx(&q));
    setenv_("TROVANSWER", "");
    EXPECT_EQ(1, QVEGetFileNameEx(&q));
    expect_temp_clean();
}

class FileBrowser : public FileSelection {
protected:
    void SetUp() override {
        FileSelection::SetUp();
        QVESetUserString("SearchFileToolFlag", "2");
        QVESetUserString("LastDesktop", (t / "desk").c_str());
        fake_helper("CANCEL\\n");
    }
    // The browser stand-in: records its mode, answers with the text (no
    // answer file when null).
    void fake_browser(const char* answer) {
        std::string body = "printf '%s' \"$1\" > \"" + (t / "mode") + "\"\n";
        if (answer) body += "printf '" + std::string(answer) + "' > \"" + (t / "desk/TMP/Dateigang.OUT") + "\"\n";
        script("Dateigang", body);
    }
};

TEST_F(FileBrowser, AnswerRequestFileAndModes) {
    // 17 characters, the last separator ninth, the full stop fourteenth;
    // no line end: nothing is lost.
    fake_browser("C:\\\\Daten\\\\Plan.kvl");
    QVE_GET_FILE_NAME_EX q;
    InitQVEGetFileNameEx(&q, 0, CP850_TEST_TITLE, "C:\\Daten\\Alt.kvl", kFilter, "kvl", nullptr, 0, 300);
    ASSERT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_STREQ("C:\\Daten\\Plan.kvl", q.file);
    EXPECT_EQ(9, q.file_offset);
    EXPECT_EQ(14, q.extension_offset);
    EXPECT_EQ("read", trov_read_file(t / "mode"));
    EXPECT_FALSE(fs::exists(t / "desk/TMP/Dateigang.OUT"));
    EXPECT_EQ("#TITLE\n\xAE" CP850_TEST_TITLE "\xAF\n\n#FILTER\n\xAEListen\xAF\n\xAE*.kvl\xAF\n\xAE"
              "Alle Dateien\xAF\n\xAE*.*\xAF\nEND\n\n#STARTPATH\n\xAE"
              "C:\\Daten\\\xAF\n\n#FINDEX\n0\n\n#DEFAULTNAME\n\xAE"
              "Alt.kvl\xAF\n\n",
              trov_read_file(t / "desk/TMP/Dateigang.def"));

    // A line end goes, and only it; a folder as start: the last name is used.
    fake_browser("C:\\\\x\\\\y.txt\\r\\n");
    InitQVEGetFileNameEx(&q, 0x2000, "T", "C:\\Daten\\", nullptr, nullptr, nullptr, 0, 300);
    ASSERT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_STREQ("C:\\x\\y.txt", q.file);
    EXPECT_EQ("write", trov_read_file(t / "mode"));
    std::string req = trov_read_file(t / "desk/TMP/Dateigang.def");
    EXPECT_NE(std::string::npos, req.find("#FILTER\n\xAE*.*\xAF\nEND\n")) << req;
    EXPECT_NE(std::string::npos, req.find("#USELASTNAME\n\n")) << req;

    InitQVEGetFileNameEx(&q, 0x3000, "T", nullptr, nullptr, nullptr, nullptr, 0, 300);
    fake_browser("C:\\\\z.txt\\n");
    ASSERT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_EQ("r+w", trov_read_file(t / "mode"));
    req = trov_read_file(t / "desk/TMP/Dateigang.def");
    EXPECT_NE(std::string::npos, req.find("#STARTPATH\n\xAE\xAF\n\n")) << req;
    EXPECT_EQ(std::string::npos, req.find("NAME")) << req;
}

TEST_F(FileBrowser, WhenTheBrowserCannotAnswer) {
    QVE_GET_FILE_NAME_EX q;
    InitQVEGetFileNameEx(&q, 0, "T", "C:\\a\\", kFilter, nullptr, nullptr, 0, 300);
    // No answer file: cancelled, without the dialog.
    fake_browser(nullptr);
    EXPECT_EQ(1, QVEGetFileNameEx(&q));
    EXPECT_FALSE(fs::exists(t / "helper.args"));
    // An empty answer: the dialog instead.
    fake_browser("");
    fake_helper("OK\\n/aus/dialog.kvl\\n");
    EXPECT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_STREQ("/aus/dialog.kvl", q.file);
    // A browser that cannot start: the dialog.
    fs::remove(t / "exec/Dateigang");
    fs::remove(t / "helper.args");
    EXPECT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_TRUE(fs::exists(t / "helper.args"));
    // Flag 0x0020 and another setting never use the browser.
    fs::remove(t / "mode");
    fake_browser("C:\\\\b.kvl");
    InitQVEGetFileNameEx(&q, 0x20, "T", nullptr, kFilter, nullptr, nullptr, 0, 300);
    EXPECT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_STREQ("/aus/dialog.kvl", q.file);
    QVESetUserString("SearchFileToolFlag", "1");
    InitQVEGetFileNameEx(&q, 0, "T", nullptr, kFilter, nullptr, nullptr, 0, 300);
    EXPECT_EQ(0, QVEGetFileNameEx(&q));
    EXPECT_STREQ("/aus/dialog.kvl", q.file);
    EXPECT_FALSE(fs::exists(t / "mode"));
    // Run directly without a desk setting: not usable.
    QVESetUserString("LastDesktop", "");
    EXPECT_EQ(2, Run_File_Browser_Tool(&q));
}

} // namespace

#undef CP850_TEST_TITLE
