// The locks of a network installation: LOCATION.BAT taken exclusively and
// held, the sheets of a lock held elsewhere (answered in the test's
// process), the desks' LOCKFILE checked, lifted, written and removed.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "desklock.h"
#include "deskmsg.h"
#include "deskstate.h"

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;


const char* const BUSY = "QVE-Schreibtischverwaltung";
const char* const STALE = "Wenn diese Meldung immer wieder kommt ...";
const char* const LOCKED = "Der Schreibtisch ist gesperrt";
const char* const QUESTION = "Nachfrage";

class DeskLock : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(top_.ok());
        // The installation on a drive of its own: the sheets show its path.
        QVESetEnv("TROVDRIVES", ("C:=/;T:=" + top_.path()).c_str(), 1);
        QVESetEnv("TROVTOP", "T:\\", 1);
        QVESetEnv("TROVNET", "ws1", 1);
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        Free_Desk_List(DESK.list);
        DESK = DESK_STATE{};
        lock_ = top_ / "LOCATION.BAT";
    }
    void TearDown() override {
        Release_Desk_Management_Lock();
        Free_Desk_List(DESK.list);
        DESK = DESK_STATE{};
        Desk_Message_Sink = nullptr;
        for (const char* v : {"TROVTOP", "TROVNET", "TROVDRIVES"}) QVESetEnv(v, nullptr, 1);
        DeskSheetTest::TearDown();
    }
    // Desk folders USER.<n> in the installation, listed in this order.
    void desks(const std::vector<std::string>& names) {
        DESK_ENTRY* last = nullptr;
        for (size_t i = 0; i < names.size(); ++i) {
            auto* e = static_cast<DESK_ENTRY*>(std::calloc(1, sizeof(DESK_ENTRY)));
            std::snprintf(e->name, sizeof e->name, "%-14s", names[i].c_str());
            std::snprintf(e->path, sizeof e->path, "%s", desk(int(i + 1)).c_str());
            fs::create_directories(e->path);
            e->accessible = 1;
            e->previous = last;
            (last ? last->next : DESK.list) = e;
            last = e;
        }
        DESK.count = int(names.size());
    }
    std::string desk(int n) { return top_ / ("USER." + std::to_string(n)); }
    TempDir top_{"desklock"};
    std::string lock_;
};

// Without TROVNET nothing is locked, tested or written.
TEST_F(DeskLock, WithoutNetworkNothingIsTouched) {
    QVESetEnv("TROVNET", nullptr, 1);
    desks({"Eins"});
    write_file(desk(1) + "/LOCKFILE", "ws2\n");
    std::snprintf(DESK.home, sizeof DESK.home, "%s", desk(1).c_str());
    EXPECT_EQ(Take_Desk_Management_Lock(), 1);
    EXPECT_FALSE(fs::exists(lock_));
    EXPECT_EQ(Holds_Desk_Management_Lock(), 0);
    EXPECT_EQ(Release_Desk_Management_Lock(), 0);
    EXPECT_EQ(Check_Desk_Lock(0), 1);
    EXPECT_EQ(Check_Desk_Lock(7), 1);
    fs::remove(desk(1) + "/LOCKFILE");
    EXPECT_EQ(Write_Desk_Lock(), 1);
    EXPECT_FALSE(fs::exists(desk(1) + "/LOCKFILE"));
    EXPECT_TRUE(g_seen_sheets.empty());
    EXPECT_TRUE(desk_said().empty());
    std::set<std::string> files;
    for (auto& e : fs::directory_iterator(top_.path())) files.insert(e.path().filename().string());
    EXPECT_EQ(files, std::set<std::string>{"USER.1"});
}

// Held from the take to the release; a second take releases and takes
// again; a release without a lock does nothing.
TEST_F(DeskLock, TakeHoldsAndReleaseDeletes) {
    EXPECT_EQ(Take_Desk_Management_Lock(), 1);
    EXPECT_TRUE(fs::exists(lock_));
    EXPECT_EQ(Holds_Desk_Management_Lock(), 1);
    EXPECT_EQ(Take_Desk_Management_Lock(), 1);
    EXPECT_TRUE(fs::exists(lock_));
    EXPECT_EQ(Release_Desk_Management_Lock(), 0);
    EXPECT_FALSE(fs::exists(lock_));
    EXPECT_EQ(Holds_Desk_Management_Lock(), 0);
    EXPECT_EQ(Release_Desk_Management_Lock(), 0);
    // Deleted as stale by another workstation, which holds it now: its
    // lock stays.
    EXPECT_EQ(Take_Desk_Management_Lock(), 1);
    fs::remove(lock_);
    write_file(lock_, "");
    EXPECT_NE(Release_Desk_Management_Lock(), 0);
    EXPECT_TRUE(fs::exists(lock_));
    EXPECT_EQ(Holds_Desk_Management_Lock(), 0);
    EXPECT_TRUE(g_seen_sheets.empty());
}

// Two workstations take the lock at the same moment: one holds it, the
// other is shown "QVE-Schreibtischverwaltung" and gives up.
TEST_F(DeskLock, TwoProcessesRaceForTheLock) {
    int start[2], done[2], report[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(report), 0);
    g_answers = {{BUSY, 0, "Escape"}};
    std::vector<pid_t> kids;
    for (int i = 0; i < 2; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            char c;
            if (read(start[0], &c, 1) != 1) _exit(90);
            int got = Take_Desk_Management_Lock();
            // The sheet's title as recorded at its first wait, or, when the
            // answer came before that look, the title the answer waited for
            // (an answer is only taken by a sheet of that title).
            std::string title = !g_seen_sheets.empty() ? g_seen_sheets[0].title
                                : g_answers.empty()     ? std::string(BUSY)
                                                        : std::string();
            std::string seen = got ? "held" : "refused:" + title;
            seen += "\n";
            if (write(report[1], seen.data(), seen.size()) < 0) _exit(91);
            if (got && read(done[0], &c, 1) != 1) _exit(92);
            Release_Desk_Management_Lock();
            _exit(got ? 10 : 20);
        }
        kids.push_back(pid);
    }
    ASSERT_EQ(write(start[1], "go", 2), 2);
    // The one that gave up ends first; then the holder lets go.
    int status = 0;
    pid_t first = waitpid(-1, &status, 0);
    ASSERT_TRUE(first == kids[0] || first == kids[1]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 20);
    EXPECT_TRUE(fs::exists(lock_));
    ASSERT_EQ(write(done[1], "x", 1), 1);
    waitpid(first == kids[0] ? kids[1] : kids[0], &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10);
    std::string lines(200, 0);
    close(report[1]);
    lines.resize(size_t(std::max<ssize_t>(0, read(report[0], lines.data(), lines.size()))));
    std::vector<std::string> got;
    std::istringstream in(lines);
    for (std::string l; std::getline(in, l);) got.push_back(l);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"held", std::string("refused:") + BUSY}));
    EXPECT_FALSE(fs::exists(lock_));
    for (int fd : {start[0], start[1], done[0], done[1], report[0]}) close(fd);
}

// A lock left behind: the answers in the two sheets and the question, and
// what is left of LOCATION.BAT.
TEST_F(DeskLock, StaleLockSheets) {
    struct Case {
        const char* what;
        std::vector<SheetAnswer> answers;
        int result;
        std::vector<std::string> sheets;
        std::vector<std::string> messages;
    } cases[] = {
        {"confirmed", {{BUSY, 1, ""}}, 0, {BUSY}, {}},
        {"Escape", {{BUSY, 0, "Escape"}}, 0, {BUSY}, {}},
        {"stale sheet cancelled", {{BUSY, 2, ""}, {STALE, 1, ""}}, 0, {BUSY, STALE}, {}},
        {"not really", {{BUSY, 2, ""}, {STALE, 2, ""}, {QUESTION, 2, ""}}, 0, {BUSY, STALE, QUESTION}, {}},
        {"deleted and taken", {{BUSY, 2, ""}, {STALE, 2, ""}, {QUESTION, 1, ""}}, 1, {BUSY, STALE, QUESTION},
         {cp850("Lock-Datei gelöscht")}},
    };
    for (const Case& c : cases) {
        write_file(lock_, "");
        answer_with(c.answers);
        desk_said().clear();
        EXPECT_EQ(Take_Desk_Management_Lock(), c.result) << c.what;
        EXPECT_EQ(titles(), c.sheets) << c.what;
        EXPECT_EQ(desk_said(), c.messages) << c.what;
        EXPECT_TRUE(g_answers.empty()) << c.what;
        EXPECT_TRUE(fs::exists(lock_)) << c.what; // left, or taken anew
        EXPECT_EQ(Holds_Desk_Management_Lock(), c.result) << c.what;
        EXPECT_EQ(Release_Desk_Management_Lock(), 0) << c.what;
        EXPECT_EQ(PS_Level, -1) << c.what;
    }
    EXPECT_TRUE(looks(BUSY, "locks/busy.png"));
    EXPECT_TRUE(looks(STALE, "locks/stale.png"));
}

// A lock that cannot be deleted ends with the message naming it.
TEST_F(DeskLock, UndeletableLockIsReported) {
    fs::create_directories(lock_ + "/inhalt");
    answer_with({{BUSY, 2, ""}, {STALE, 2, ""}, {QUESTION, 1, ""}});
    EXPECT_EQ(Take_Desk_Management_Lock(), 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0].rfind("QVE kann die Lock-Datei|T:\\LOCATION.BAT|" + cp850("nicht löschen!"), 0),
              0u)
        << desk_said()[0];
    EXPECT_TRUE(fs::is_directory(lock_));
}

// Entries of the desk list: the own desk, a free one, locked ones.
TEST_F(DeskLock, CheckDeskLockTable) {
    desks({"Eigen", "Frei", "Belegt", "Leer"});
    // The own desk, listed in another case than the environment has it.
    std::string own = desk(1);
    for (char& ch : own) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::snprintf(DESK.home, sizeof DESK.home, "%s", desk(1).c_str());
    std::snprintf(Desk_List_Entry(0)->path, DESK_PATH_MAX + 1, "%s", own.c_str());
    write_file(desk(1) + "/LOCKFILE", "ws1\n");
    struct Case {
        const char* what;
        int entry;
        std::string lockfile; // "-" none
        std::vector<SheetAnswer> answers;
        int result;
        bool sheet;
        bool lock_left;
        std::vector<std::string> messages;
    } cases[] = {
        {"own desk", 0, "ws1\n", {}, 1, false, true, {}},
        {"no LOCKFILE", 1, "-", {}, 1, false, false, {}},
        {"ws2, cancelled", 2, "ws2\n", {{LOCKED, 3, ""}}, 0, true, true, {}},
        {"ws2, Escape", 2, "ws2\n", {{LOCKED, 0, "Escape"}}, 0, true, true, {}},
        {"ws2, lifted", 2, "ws2\n", {{LOCKED, 4, ""}, {LOCKED, 2, ""}}, 1, true, false,
         {"Die Mehrfachbelegung eines|Schreibtisches kann zu|" + cp850("Datenverlusten führen.") +
          "|Bitte kontrollieren Sie die|Aktionen an der Arbeitsstation|ws2"}},
        {"ws2, box on and off", 2, "ws2\n", {{LOCKED, 4, ""}, {LOCKED, 4, ""}, {LOCKED, 3, ""}}, 0, true, true,
         {"Die Mehrfachbelegung eines|Schreibtisches kann zu|" + cp850("Datenverlusten führen.") +
          "|Bitte kontrollieren Sie die|Aktionen an der Arbeitsstation|ws2"}},
        {"empty LOCKFILE, lifted without warning", 3, "", {{LOCKED, 4, ""}, {LOCKED, 2, ""}}, 1, true, false, {}},
        {"no such entry", 9, "-", {}, 0, false, false, {}},
    };
    for (const Case& c : cases) {
        const std::string lf = c.entry < 4 ? desk(c.entry + 1) + "/LOCKFILE" : top_ / "none";
        if (c.lockfile != "-") write_file(lf, c.lockfile);
        else if (c.entry < 4) fs::remove(lf);
        answer_with(c.answers);
        desk_said().clear();
        EXPECT_EQ(Check_Desk_Lock(c.entry), c.result) << c.what;
        EXPECT_EQ(!g_seen_sheets.empty(), c.sheet) << c.what;
        EXPECT_EQ(fs::exists(lf), c.lock_left) << c.what;
        EXPECT_EQ(desk_said(), c.messages) << c.what;
        EXPECT_TRUE(g_answers.empty()) << c.what;
    }
    // The OK button waits for the box. The cases before left the pointer
    // on the cancel button, where the sheet opens again: it is taken off,
    // so that the look does not depend on when the button sees it.
    write_file(desk(3) + "/LOCKFILE", "ws2\n");
    msStCu(0, 0);
    answer_with({{LOCKED, 3, ""}});
    EXPECT_EQ(Check_Desk_Lock(2), 0);
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    bool ok_greyed = false;
    for (const PS_MEMBER& m : g_seen_sheets[0].members)
        if (m.return_code == 2 && m.type == PS_PUSH_BUTTON) ok_greyed = m.activity < 0;
    EXPECT_TRUE(ok_greyed);
    EXPECT_EQ(g_seen_sheets[0].x2 - g_seen_sheets[0].x1 + 1, 279);
    EXPECT_TRUE(looks(LOCKED, "locks/desk_locked.png"));
}

// The occupation writes the node name; the end deletes the own lock only.
TEST_F(DeskLock, WriteRemoveAndReleaseTheDeskLock) {
    desks({"Eins"});
    const std::string lf = desk(1) + "/LOCKFILE";
    EXPECT_EQ(Release_Desk_Lock(7), 7); // no desk occupied
    std::snprintf(DESK.home, sizeof DESK.home, "%s", desk(1).c_str());
    EXPECT_EQ(Write_Desk_Lock(), 1);
    EXPECT_EQ(read_file(lf), "ws1\n");
    write_file(lf, "alt und lang\n");
    EXPECT_EQ(Write_Desk_Lock(), 1);
    EXPECT_EQ(read_file(lf), "ws1\n");
    EXPECT_EQ(Release_Desk_Lock(7), 0);
    EXPECT_FALSE(fs::exists(lf));
    EXPECT_EQ(Release_Desk_Lock(7), -1); // nothing left to delete
    // Another workstation lifted the lock and occupies the desk now.
    write_file(lf, "ws2\n");
    EXPECT_NE(Remove_Desk_Lock(), 0);
    EXPECT_EQ(read_file(lf), "ws2\n");
    EXPECT_TRUE(desk_said().empty());
    // A LOCKFILE that cannot be written is reported.
    fs::remove(lf);
    fs::create_directories(lf + "/x");
    EXPECT_EQ(Write_Desk_Lock(), 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_NE(desk_said()[0].find(desk(1) + "\\LOCKFILE"), std::string::npos) << desk_said()[0];
}

} // namespace
