// The editor job, loading and saving with the kept header, the print list,
// and the ways to end.
#include "files.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <sstream>

namespace {

// Takes the place of the editor's dialogs. Message and Status keep only the last call, so a test
// that wants to see a new message clears the old one first.
struct Hooks : ZEILWERK_HOOKS {
    std::vector<std::string> message;
    std::string status;
    std::deque<bool> answers;
    int asked = 0;
    std::string submitted;
    void Message(const std::vector<std::string>& lines) override { message = lines; }
    void Status(const std::string& text) override { status = text; }
    bool Ask(const std::vector<std::string>&) override {
        ++asked;
        // front() on an empty deque is undefined, so a question without a prepared answer gets
        // false. It is still counted, and an unexpected question shows in asked.
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Submit(const std::string& list) override { submitted = list; }
};

// While it lives, no file of this process may grow beyond a few bytes:
// writing fails as on a full disk, for root too.
struct FullDisk {
    rlimit old{};
    void (*old_handler)(int) = nullptr;
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &old);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error instead, so this has to come before the limit is
        // lowered.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit drops; the hard limit stays, so the destructor may raise it again
        // without privilege. Two bytes are fewer than the shortest text saved under it.
        small.rlim_cur = 2;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        // The limit goes back before the handler. The other way round, a write in between could
        // still end the process.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
    }
};

// Each line is followed by its own bar, so the bars count the lines: a single empty line gives
// "|", no line at all gives "".
std::string joined(const ZEILWERK& z) {
    std::string s;
    for (const std::string& l : Editor_Lines(z.ed)) s += l + "|";
    return s;
}

// ---- The job ---------------------------------------------------------------------------

struct JobRow {
    const char* name;
    std::string job;
    std::string path;
    // The rows below fill these by position, so the order here must match their last four numbers.
    int lines, columns, skip, read_only;
};

class EditJob : public ::testing::TestWithParam<JobRow> {};

TEST_P(EditJob, Read) {
    const JobRow& r = GetParam();
    TempDir dir("zwjob");
    trov_write_file(dir / "#EDIT.JOB", r.job);
    EDIT_JOB job;
    // Asserted, since comparing the fields of a job that was not read would say nothing.
    ASSERT_TRUE(Read_Edit_Job((dir / "#EDIT.JOB").c_str(), job));
    EXPECT_EQ(job.path, r.path);
    EXPECT_EQ(job.lines, r.lines);
    EXPECT_EQ(job.columns, r.columns);
    EXPECT_EQ(job.skip_lines, r.skip);
    EXPECT_EQ(job.read_only, r.read_only);
}

// Path and sizes may share a line or stand on two, and numbers after the second size are passed
// over. A key counts only at the very start of a line. Sizes are held between -100000 and 100000,
// so -5 passes unchanged, while a negative SKIPLINES becomes 0. The names returned by the lambda
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EditJob,
    ::testing::Values(JobRow{"error_file", "AAAA.ERF\n22 76 15 140\nSKIPLINES 1\nREADONLY\n", "AAAA.ERF", 22, 76, 1, 1},
                      JobRow{"history_crlf", "AAAA.HIS\r\n22 76 15 140\r\nREADONLY\r\n", "AAAA.HIS", 22, 76, 0, 1},
                      JobRow{"writable_full_screen", "text.txt 0 0\n", "text.txt", 0, 0, 0, 0},
                      JobRow{"key_only_at_line_start", "a.txt\n5 10\n READONLY\nxSKIPLINES 4\n", "a.txt", 5, 10, 0, 0},
                      JobRow{"key_after_long_line",
                             "a.txt\n5 10\n" + std::string(300, 'x') + "\nSKIPLINES 3\n", "a.txt", 5, 10, 3, 0},
                      // Sizes beyond an int or any screen are held at the bound
                      // the editor takes, never converted past it.
                      JobRow{"sizes_beyond_int", "a.txt 2147483647 99999999999\nSKIPLINES 99999999999\n",
                             "a.txt", 100000, 100000, 100000, 0},
                      JobRow{"sizes_below_int", "a.txt -99999999999 -5\nSKIPLINES -99999999999\n", "a.txt",
                             -100000, -5, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name with the fixture above, because the instantiated rows run as
// suite Table/EditJob.
TEST(EditJob, MissingFileAndTitle) {
    EDIT_JOB job;
    EXPECT_FALSE(Read_Edit_Job("/nonexistent/#EDIT.JOB", job));
    // Each tilde becomes a blank, so a title with blanks can travel as one argument.
    EXPECT_EQ(Frame_Title_From_Argument("Fehlermeldungen~+~Warnungen"), "Fehlermeldungen + Warnungen");
    EXPECT_EQ(Frame_Title_From_Argument(nullptr), "");
    int w = 0, h = 0;
    job.lines = 22, job.columns = 76;
    Editor_Window_Size(job, 1920, 1080, &w, &h);
    // 641 by 413, which fits the screen of 1920 by 1080 and is therefore not cut.
    EXPECT_EQ(w, 76 * 8 + 33);
    EXPECT_EQ(h, 22 * 15 + 83);
    job.lines = 0, job.columns = 0;
    Editor_Window_Size(job, 1920, 1080, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    // A window asked larger than the screen is the screen's size.
    job.lines = 100000, job.columns = 100000;
    // By the formula above this would be 800033 by 1500083.
    Editor_Window_Size(job, 1920, 1080, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
}

// ---- Loading and saving ----------------------------------------------------------------

struct LoadRow {
    const char* name;
    std::string bytes;
    int skip;
    // When false, the test returns before it looks at lines, header and saved, so those rows leave
    // them empty.
    bool loads;
    std::string lines;  // joined with '|'
    std::string header;
    std::string saved;  // after saving unchanged ("" when not loaded)
};

class TextFile : public ::testing::TestWithParam<LoadRow> {};

TEST_P(TextFile, LoadAndSave) {
    const LoadRow& r = GetParam();
    TempDir dir("zwfile");
    const std::string path = dir / "text.txt";
    trov_write_file(path, r.bytes);
    ZEILWERK z;
    Hooks hooks;
    z.hooks = &hooks;
    // The job and the text each hold a hooks pointer; both get the same recorder, so a message
    // from either side is seen.
    z.ed.hooks = &hooks;
    z.job.path = path;
    z.job.skip_lines = r.skip;
    EXPECT_EQ(Load_Text_File(z), r.loads);
    if (!r.loads) {
        ASSERT_FALSE(hooks.message.empty());
        EXPECT_EQ(hooks.message[0], "Die Datei kann nicht geladen");
        // A refused load must leave the file as it was.
        EXPECT_EQ(trov_read_file(path), r.bytes);
        return;
    }
    EXPECT_TRUE(hooks.message.empty());
    EXPECT_EQ(joined(z), r.lines);
    EXPECT_EQ(z.header, r.header);
    EXPECT_EQ(z.ed.modified, 0);
    // Set by hand without touching the text: the save has a flag to clear, and the bytes written
    // show only what loading and saving change by themselves.
    z.ed.modified = 1;
    ASSERT_TRUE(Save_Text_File(z));
    EXPECT_EQ(trov_read_file(path), r.saved);
    EXPECT_EQ(z.ed.modified, 0);
    // The skipped header is held apart in z.header and is not among the lines counted here.
    EXPECT_EQ(hooks.status, std::to_string(z.ed.line_count) + " Zeilen in Datei gesichert");
}

// Three lines of 1500 equal letters with CR LF, 4506 bytes together. A different letter for each
// line makes a lost or swapped piece visible.
std::string long_header() {
    std::string h;
    for (int i = 0; i < 3; ++i) h += std::string(1500, static_cast<char>('a' + i)) + "\r\n";
    return h;
}

// Line ends of the text become LF on saving, while header bytes come back untouched, CR and tabs
// included. The limit of 256 holds after tabs are expanded: 250 characters and a tab reach column
// 256, so the "y" behind them would be the 257th. Skipping more lines than there are puts the
// whole file into the header and leaves one empty line, which adds one line end when saved.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFile,
    ::testing::Values(
        LoadRow{"plain", "eins\nzwei\n", 0, true, "eins|zwei|", "", "eins\nzwei\n"},
        LoadRow{"last_line_without_end", "eins\nzwei", 0, true, "eins|zwei|", "", "eins\nzwei\n"},
        LoadRow{"empty_file_one_line", "", 0, true, "|", "", "\n"},
        LoadRow{"only_line_end", "\n", 0, true, "|", "", "\n"},
        LoadRow{"empty_lines_kept", "a\n\n\nb\n", 0, true, "a|||b|", "", "a\n\n\nb\n"},
        LoadRow{"crlf_body", "a\r\nb\r\n", 0, true, "a|b|", "", "a\nb\n"},
        LoadRow{"tabs_to_multiples_of_8", "\tx\nab\tc\n1234567\t8\n", 0, true,
                "        x|ab      c|1234567 8|", "", "        x\nab      c\n1234567 8\n"},
        LoadRow{"skiplines_keeps_header_bytes", "#RD\r\nzwei\r\n\tdrei\r\nText\n", 3, true, "Text|",
                "#RD\r\nzwei\r\n\tdrei\r\n", "#RD\r\nzwei\r\n\tdrei\r\nText\n"},
        LoadRow{"header_beyond_4000_bytes", long_header() + "x\n", 3, true, "x|", long_header(), long_header() + "x\n"},
        LoadRow{"skip_beyond_end", "a\nb\n", 5, true, "|", "a\nb\n", "a\nb\n\n"},
        LoadRow{"line_of_256_loads", std::string(256, 'x') + "\n", 0, true, std::string(256, 'x') + "|", "",
                std::string(256, 'x') + "\n"},
        LoadRow{"line_of_257_refused", "ok\n" + std::string(257, 'x') + "\n", 0, false, "", "", ""},
        LoadRow{"tab_beyond_256_refused", std::string(250, 'x') + "\ty\n", 0, false, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, MissingFileIsNewText) {
    TempDir dir("zwfile");
    ZEILWERK z;
    Hooks hooks;
    z.hooks = &hooks;
    z.job.path = dir / "neu.txt";
    ASSERT_TRUE(Load_Text_File(z));
    EXPECT_EQ(joined(z), "|");
    // The new text already has one empty line, so typing works at once and the save creates the
    // file.
    Type_Char(z.ed, 'x');
    ASSERT_TRUE(Save_Text_File(z));
    EXPECT_EQ(trov_read_file(dir / "neu.txt"), "x\n");
}

// Every failed save leaves the file on disk and the modified flag as they
// were; no temporary file stays behind.
TEST(TextFile, FailedSavesChangeNothing) {
    TempDir dir("zwfile");
    const std::string path = dir / "text.txt";
    trov_write_file(path, "alt\n");
    ZEILWERK z;
    Hooks hooks;
    z.hooks = &hooks;
    z.job.path = path;
    ASSERT_TRUE(Load_Text_File(z));
    // The cursor stands at the start after loading, so the text becomes "nalt". Typing also sets
    // the modified flag, which must outlast each failed save below.
    Type_Char(z.ed, 'n');

    // Set after loading and typing, so the refusal has to come from the save itself.
    z.ed.read_only = 1;
    EXPECT_FALSE(Save_Text_File(z));
    EXPECT_EQ(hooks.message, (std::vector<std::string>{"Die Datei kann nicht ", "geschrieben werden!", "(Read-only-Status)"}));
    z.ed.read_only = 0;

    // Root passes over permission bits, so the case would not fail for root. The directory is
    // locked, not the file: text.txt could still be written, and the error shows that the save has
    // to create a new file beside it.
    if (geteuid() != 0) {
        chmod(dir.path().c_str(), 0555);
        hooks.message.clear();
        EXPECT_FALSE(Save_Text_File(z));
        EXPECT_EQ(hooks.message.back(), CP850("(Dateieröffnungsfehler)"));
        // The later saves and the removal of the directory need the write permission back.
        chmod(dir.path().c_str(), 0755);
    }
    {
        FullDisk full;
        hooks.message.clear();
        EXPECT_FALSE(Save_Text_File(z));
    }
    // back() on an empty vector is undefined, so the test stops here if no message came.
    ASSERT_FALSE(hooks.message.empty());
    EXPECT_EQ(hooks.message.back(), "(Schreibfehler)");
    EXPECT_EQ(trov_read_file(path), "alt\n");
    EXPECT_EQ(z.ed.modified, 1);
    int files = 0;
    // text.txt is the one entry allowed; a temporary file left by a failed save would make it two.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);


    // Through a link the file is replaced and the link stays.
    std::filesystem::create_symlink(path, dir / "link.txt");
    z.job.path = dir / "link.txt";
    // The same text that failed to save before now goes through, so the failures did not harm it
    // in memory either.
    ASSERT_TRUE(Save_Text_File(z));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(trov_read_file(path), "nalt\n");
}

// ---- Ending ------------------------------------------------------------------------------

struct EndRow {
    const char* name;
    int f3; // 1 F3, 0 F4 / "Ende"
    int modified, read_only;
    std::vector<bool> answers;
    // When false, the ending runs under FullDisk, so a save attempted in it fails.
    bool writable;
    bool ends;
    int asked;
    std::string file;
    std::string message; // last line of the message, "" none
};

class Ending : public ::testing::TestWithParam<EndRow> {};

TEST_P(Ending, Row) {
    const EndRow& r = GetParam();
    TempDir dir("zwend");
    const std::string path = dir / "text.txt";
    trov_write_file(path, "alt\n");
    ZEILWERK z;
    Hooks hooks;
    z.hooks = &hooks;
    z.ed.hooks = &hooks;
    z.job.path = path;
    // Here the read-only state comes with the job before loading, not from a flag set on the text
    // afterwards.
    z.job.read_only = r.read_only;
    ASSERT_TRUE(Load_Text_File(z));
    if (r.modified) Type_Char(z.ed, 'n');
    hooks.answers.assign(r.answers.begin(), r.answers.end());
    bool ends;
    if (r.writable) {
        ends = r.f3 ? Save_And_End(z) : Ask_Save_And_End(z);
    } else {
        // Lives only for this block, so the limit is gone before the file is read back and
        // compared.
        FullDisk full;
        ends = r.f3 ? Save_And_End(z) : Ask_Save_And_End(z);
    }
    EXPECT_EQ(ends, r.ends);
    EXPECT_EQ(hooks.asked, r.asked);
    EXPECT_EQ(trov_read_file(path), r.file);
    EXPECT_EQ(hooks.message.empty() ? "" : hooks.message.back(), r.message);
    // The same text is ended a second time. After a successful save it is unmodified and needs no
    // answer; after a failed one it is still modified, so the answers are filled in again and the
    // save fails again.
    if (!r.f3) {
        // The close box ends as "Ende" does, with 0x8000, or stays.
        hooks.answers.assign(r.answers.begin(), r.answers.end());
        int result;
        if (r.writable) {
            result = Editor_Close_Result(z);
        } else {
            FullDisk full;
            result = Editor_Close_Result(z);
        }
        EXPECT_EQ(result, r.ends ? 0x8000 : 0);
    }
}

// "No" throws the change away and still ends; only a failed save keeps the editor open. The
// read-only F4 row has a "yes" ready that must stay unused. Read-only F3 tells of the refusal but
// ends all the same.
INSTANTIATE_TEST_SUITE_P(
    Table, Ending,
    ::testing::Values(
        EndRow{"f4_unmodified_no_question", 0, 0, 0, {}, true, true, 0, "alt\n", ""},
        EndRow{"f4_modified_yes_saves", 0, 1, 0, {true}, true, true, 1, "nalt\n", ""},
        EndRow{"f4_modified_no_discards", 0, 1, 0, {false}, true, true, 1, "alt\n", ""},
        EndRow{"f4_failed_save_stays", 0, 1, 0, {true}, false, false, 1, "alt\n", "(Schreibfehler)"},
        EndRow{"f4_read_only_ends_without_asking", 0, 1, 1, {true}, true, true, 0, "alt\n", ""},
        EndRow{"f3_saves_and_ends", 1, 1, 0, {}, true, true, 0, "nalt\n", ""},
        EndRow{"f3_failed_save_stays", 1, 1, 0, {}, false, false, 0, "alt\n", "(Schreibfehler)"},
        EndRow{"f3_read_only_refused_and_ends", 1, 1, 1, {}, true, true, 0, "alt\n", "(Read-only-Status)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The print list ------------------------------------------------------------------------

TEST(PrintList, EqualsGoldenAndIsHandedOn) {
    ZEILWERK z;
    Hooks hooks;
    z.hooks = &hooks;
    z.title = Frame_Title_From_Argument("Fehlermeldungen~+~Warnungen");
    Set_Editor_Text(z.ed, {"erste Zeile", "", CP850("        eingerückt")});
    // A fixed time, since the list carries date and time and must equal the stored one on each
    // run. 15 December 2026 is a Tuesday, weekday 2 counted from Sunday as 0.
    PLAT_TIME t{2026, 12, 15, 9, 7, 30, 2, 348};
    const char* temp = QVEGetEnv("TEMP");
    // Building a std::string from a null pointer is undefined, hence the assertion.
    ASSERT_NE(temp, nullptr);
    Print_Text(z, &t);
    // The list is handed on under a path with a backslash; plat_native turns it into one the host
    // can open.
    const std::string list = std::string(temp) + "\\ZEILED.KVL";
    EXPECT_EQ(hooks.submitted, list);
    EXPECT_EQ(trov_read_file(plat_native(list)), trov_read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/ZEILED.KVL"));
    // Every weekday by its German name.
    const char* days[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    // Only wday changes while the date stays, so the name must come from wday and not be worked
    // out from the date.
    for (int d = 0; d < 7; ++d) {
        t.wday = d;
        EXPECT_NE(Print_List_Text(z.ed, "", t).find(std::string("erzeugt am ") + days[d] + " 15.12.2026 (09:07)"),
                  std::string::npos);
    }
}

// GoogleTest finds PrintTo through the namespace of the row type, so these must stay in the same
// namespace as the rows. Without them a failing row would be shown as raw bytes.
void PrintTo(const JobRow& r, std::ostream* os) { *os << r.name; }
void PrintTo(const LoadRow& r, std::ostream* os) { *os << r.name; }
void PrintTo(const EndRow& r, std::ostream* os) { *os << r.name; }

} // namespace
