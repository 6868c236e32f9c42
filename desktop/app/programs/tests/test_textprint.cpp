// Printing a text document from the viewer: the desktop's #PRINT.JOB for
// the active component (read back by the print manager's own reader, the
// device key before the mode line so that a folder "2024 Halle" stays the
// project line), the "#PRT" lines or the fixed ones, the next free spool
// name, a left-over job, and no start when the job cannot be written.
#include "desk_test_util.h"

#include "druckhof/job.h"

#include "deskview.h"
#include "errfile.h"
#include "textprint.h"

#include "qveenv.h"
#include "qvepx.h"

#include <filesystem>
#include <string>

namespace textprint_test {

namespace fs = std::filesystem;

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

class TextPrint : public ProjectFolder {
  protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        temp_ = dir_ / "TEMP";
        home_ = dir_ / "USER.1";
        fs::create_directories(temp_);
        fs::create_directories(home_ + "/SPOOL");
        QVESetEnv("TEMP", temp_.c_str(), 1);
        QVESetEnv("HOME", home_.c_str(), 1);
        // The print manager's stand-in keeps the job it found and deletes
        // it, as the print manager does.
        const std::string druckhof = exec_ + "/Druckhof";
        write_file(druckhof, "#!/bin/sh\necho Druckhof >> '" + temp_ + "/ran.log'\ncp '" + temp_ + "/#PRINT.JOB' '" +
                                 temp_ + "/seen.job'\nrm -f '" + temp_ + "/#PRINT.JOB'\nexit 0\n");
        fs::permissions(druckhof, fs::perms::owner_all);
        clear_desk_view();
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", folder_.c_str());
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "Projekte \x1A 2024 Halle");
        std::memset(&class_, 0, sizeof class_);
        class_.class_no = 101;
        std::strcpy(class_.folder, "STAB");
        std::strcpy(obj_.display_name, "Binder & \"Pfette\"");
        obj_.sub = 101;
        obj_.class_entry = &class_;
        Active_Desk_Object = &obj_;
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        BLACK_CI = 0, BUTTON_CI = 10, MENUE_CI = 11, MENUE_SHAD_CI = 12, MENUE_SUN_CI = 13, MENUE_LIN_CI = 14;
    }
    void TearDown() override {
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        Active_Desk_Object = nullptr;
        clear_desk_view();
        KVL_JOB = KVL_PRINT_JOB{};
        for (const char* v : {"TEMP", "HOME"}) QVESetEnv(v, nullptr, 1);
        ProjectFolder::TearDown();
    }
    // Prints an expanded error file through its print-list writer.
    void print_error_file() {
        write_file(folder_ + "/ABCD.ERF", "#RD\n Stab X5: Ausnutzung 2.5\n");
        FILE* text = std::fopen((folder_ + "/ABCD.ERF").c_str(), "rb");
        ASSERT_NE(text, nullptr);
        std::fgetc(text); // the writer rewinds
        Print_Text_Document(text, Convert_Error_File);
        std::fclose(text);
    }
    std::string temp_, home_;
    PROGRAM_CLASS class_;
    std::vector<int> saved_ci_;
};

// The job as the golden file has it (installation paths as <DIR>), and as
// the print manager reads it: a print of one list with the project lines,
// the "#PRT" settings, the spool file 3.SRC after 1 and 2.
TEST_F(TextPrint, TheJobIsWrittenAndReadByThePrintManager) {
    def("STAB", "APP0101.DEF", "#NAME\n«Stab»\n#PRT\n QVE Stabwerk\n Version 2\n LOGO.PIX\n 10 200\n#END\n");
    write_file(folder_ + "/ABCD.TIT", "Dachbinder Pos. 3   \r\nzweite Zeile\n");
    write_file(home_ + "/SPOOL/1.SRC", "");
    write_file(home_ + "/SPOOL/2.SRC", "");
    print_error_file();
    EXPECT_TRUE(desk_messages().empty());
    EXPECT_EQ(read_file(temp_ + "/ran.log"), "Druckhof\n");
    EXPECT_FALSE(fs::exists(temp_ + "/#PRINT.JOB"));
    EXPECT_FALSE(fs::exists(home_ + "/SPOOL/3.SRC")); // named, not made
    const std::string job = read_file(temp_ + "/seen.job");
    const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/textprint/PRINT.JOB";
    const std::string shown = replace_all(job, dir_.path(), "<DIR>");
    if (std::getenv("TROVWRITEGOLDEN") && !fs::exists(golden)) {
        fs::create_directories(fs::path(golden).parent_path());
        write_file(golden, shown);
    }
    EXPECT_EQ(shown, read_file(golden));
    // The print list the error file's writer made.
    EXPECT_EQ(read_file(temp_ + "/QVE_PRNT.TMP").substr(0, 11), "\n#CONTENTS\n");
    EXPECT_NE(read_file(temp_ + "/QVE_PRNT.TMP").find("\n  Stab X5: Ausnutzung 2.5\n"), std::string::npos);

    ASSERT_EQ(Read_Print_Job((temp_ + "/seen.job").c_str()), 1);
    EXPECT_EQ(KVL_JOB.device_key, 0);
    EXPECT_EQ(KVL_JOB.mode, 1);
    EXPECT_EQ(KVL_JOB.project_lines, 1);
    EXPECT_STREQ(KVL_JOB.filer_name, "2024 Halle");
    EXPECT_STREQ(KVL_JOB.basic_name, "Binder & \"Pfette\"");
    EXPECT_STREQ(KVL_JOB.suffix_name, "Dachbinder Pos. 3");
    EXPECT_STREQ(KVL_JOB.printer_definition, "$PRNTWIN.DEF");
    EXPECT_STREQ(KVL_JOB.printer_description, "Windows-Drucker");
    EXPECT_STREQ(KVL_JOB.port_word, "WINSPOOL");
    EXPECT_STREQ(KVL_JOB.spool_path, (home_ + "/SPOOL/3.SRC").c_str());
    EXPECT_EQ(KVL_JOB.list_count, 1);
    ASSERT_EQ(KVL_JOB.lists_read, 1);
    EXPECT_STREQ(KVL_JOB.lists[0], (temp_ + "\\QVE_PRNT.TMP").c_str());
    EXPECT_EQ(KVL_JOB.flags, 0);
}

// The project lines without a class, without a title file, and with a
// definition file that has no "#PRT".
TEST_F(TextPrint, FixedLinesStandInForMissingSettings) {
    auto lines = [](const std::string& job) {
        std::vector<std::string> l;
        size_t a = 0;
        for (size_t b; (b = job.find('\n', a)) != std::string::npos; a = b + 1) l.push_back(job.substr(a, b - a));
        return l;
    };
    struct Case {
        int sub;
        const char* def;
        std::vector<std::string> expected; // lines 6 to 9 (of 19 with the key line)
    } cases[] = {
        {0, nullptr, {" ", " ", "PRT_NOCL.PIX", "0 0"}},
        {101, "#NAME\n«Stab»\n", {"???", "", "", "10 100"}},
        {101, nullptr, {"???", "", "", "10 100"}},
        {101, "#PRT\n A\n B\n C\n", {"A", "B", exec_ + "\\STAB\\C", ""}}, // cut short
    };
    for (const Case& c : cases) {
        fs::remove_all(exec_ + "/STAB");
        if (c.def) def("STAB", "APP0101.DEF", c.def);
        obj_.sub = int16_t(c.sub);
        const std::vector<std::string> l = lines(Text_Print_Job("S", "L"));
        ASSERT_EQ(l.size(), 19u) << c.sub;
        EXPECT_EQ(l[5], "") << "no title file";
        std::vector<std::string> got(l.begin() + 6, l.begin() + 10);
        EXPECT_EQ(got, c.expected) << c.sub << " " << (c.def ? c.def : "(none)");
    }
}

// A job left by an ended print manager (no window of it) is deleted and
// the print goes on; a job that cannot be written starts nothing and says
// which file.
TEST_F(TextPrint, LeftOverJobAndUnwritableJob) {
    write_file(temp_ + "/#PRINT.JOB", "alt\n");
    print_error_file();
    EXPECT_EQ(read_file(temp_ + "/ran.log"), "Druckhof\n");
    EXPECT_NE(read_file(temp_ + "/seen.job"), "alt\n");
    EXPECT_TRUE(desk_messages().empty());

    const std::string gone = dir_ / "KEIN_TEMP";
    QVESetEnv("TEMP", gone.c_str(), 1);
    print_error_file();
    EXPECT_EQ(read_file(temp_ + "/ran.log"), "Druckhof\n"); // not started again
    EXPECT_EQ(desk_messages(), (std::vector<std::string>{"Die Druckauftragsdatei", gone + "\\#PRINT.JOB",
                                                        "kann nicht angelegt werden.",
                                                        "Der Druck wird nicht gestartet."}));
}

// Control characters of the names never split a job line.
TEST_F(TextPrint, NamesStayOnTheirLines) {
    std::strcpy(obj_.display_name, "Bin\nder\t1");
    std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "Projekte \x1A Hal\rle");
    write_file(folder_ + "/ABCD.TIT", "Pos\x07 3\n");
    const std::string job = Text_Print_Job("S", "L");
    EXPECT_EQ(std::count(job.begin(), job.end(), '\n'), 19);
    EXPECT_NE(job.find("\nHal le\nBin der 1\nPos  3\n"), std::string::npos) << job;
}

} // namespace textprint_test
