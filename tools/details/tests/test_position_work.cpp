// Working on positions: the child slots with their files, object files and
// command lines, the end of a child with and without a change, refused
// starts, the end of the program while children run, the automatic update,
// and the levels file read back by the window library. The verification
// program is a stand-in that records what it got and saw and ends with the
// code the test writes into a file.
#include "details_test_support.h"
#include "positionwork.h"

#include "qvepartlib.h"
#include "qveproc.h"
#include "golden_png.h"
#include "kvl/writers.h"
#include "qvestdio.h"

#include <plat/process.h>

#include <plat/clock.h>

#include <gtest/gtest.h>

#include <functional>

using namespace details_test;

namespace position_work_test {

namespace fs = std::filesystem;

// Records argv (one per line), the folder, TROVOBJ, the object file and the
// files it sees under $RECDIR/run_<part id>.*, then waits for go_<part id>;
// copies inp_<part id> over its INP when the test gave one; ends with the
// code in the go file.
const char* const kStandIn =
    "#!/bin/sh\n"
    "r=\"$RECDIR/run_$4\"\n"
    "{ for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$r.args\"\n"
    "pwd > \"$r.cwd\"\n"
    "cat \"$TROVOBJ\" > \"$r.obj\" 2>/dev/null\n"
    "ls | LC_ALL=C sort > \"$r.files\"\n"
    ": > \"$r.started\"\n"
    "while [ ! -f \"$RECDIR/go_$4\" ]; do sleep 0.02; done\n"
    "[ -f \"$RECDIR/inp_$4\" ] && cp \"$RECDIR/inp_$4\" \"$1_$(printf %02d \"$3\").INP\"\n"
    "code=\"$(cat \"$RECDIR/go_$4\")\"\n"
    ": > \"$r.ended\"\n"
    "exit \"$code\"\n";

const char* const kDeskObject = "Ablage mit einem langen Namen, der mehr als 43 Zeichen hat\n"
                                "ABCD Stirnplatten\n"
                                "Bauteile\n"
                                "details\n"
                                "7\n"
                                "42\n"
                                "7.2\n"
                                "ABCD\n";

std::vector<std::string> messages;
void record_message(const char* title, const char* const* lines) {
    std::string m = title ? title : "";
    for (; *lines; ++lines) m += std::string("|") + *lines;
    messages.push_back(m);
}
int question_answer = 0;
std::vector<std::string> questions;
int record_question(const char* title, const char* const* lines) {
    record_message(title, lines);
    questions.push_back(messages.back());
    return question_answer;
}

bool wait_until(const std::function<bool()>& done, int ms = 20000) {
    const uint64_t end = plat_clock_ms() + uint64_t(ms);
    while (!done()) {
        if (plat_clock_ms() > end) return false;
        plat_sleep_ms(10);
    }
    return true;
}

// The contents of the part's files with the extension (empty when none).
std::string part_file(const DETAIL_POSITION* pos, const char* ext) {
    std::string out;
    const int lib = QVELibOpen("ABCD#LIB", "ABCD-");
    if (lib < 0) return out;
    QVELibExtractPartFileFct(
        lib, pos->part_id,
        [](const void* piece, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(static_cast<const char*>(piece), size * count);
            return count;
        },
        &out, ext);
    QVELibClose(lib);
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    if (at < text.size()) out.push_back(text.substr(at));
    return out;
}

bool project_has(const char* prefix) {
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

// An installation of one program (group 20, application 89) with three
// types: 1 (refreshed) and 3 run the stand-in, 2 (refreshed) names a
// program that is not there. The desk's object file lies in TEMP.
class PositionWork : public ::testing::Test {
protected:
    TempDir dir{"details-work"};
    std::string exec = dir / "EXEC", temp = dir / "TEMP", rec = dir / "rec", project = dir / "PROJ";
    std::string desk_object = temp + "/#CUR0003.OBJ";
    EnvGuard exec_env{"EXEC", exec.c_str()};
    EnvGuard temp_env{"TEMP", temp.c_str()};
    EnvGuard obj_env{"TROVOBJ", desk_object.c_str()};
    EnvGuard rec_env{"RECDIR", rec.c_str()};
    EnvGuard clock_env{"TROVCLOCK", "1710000000"};
    std::unique_ptr<CwdGuard> cwd;

    void SetUp() override {
        const std::string d = exec + "/PROG";
        put_file(d + "/APP0089.DEF", app_def(20));
        put_file(d + "/ICONS.DEF", "0 \xAEG\xAF \xAEGruppe\xAF { 1 \xAE" "A\xAF \xAE" "Anschluss\xAF (R) + 2 \xAE"
                                   "B\xAF \xAE" "Blech\xAF (R) + 3 \xAE" "C\xAF \xAE" "Ohne\xAF }");
        put_file(d + "/data/1.def", "#EXECUTE\nprobe\ntmpl.inp\n");
        put_file(d + "/data/2.def", "#EXECUTE\nfehlt\n");
        put_file(d + "/data/3.def", "#EXECUTE\nprobe\n");
        put_file(d + "/probe", kStandIn);
        fs::permissions(d + "/probe", fs::perms::owner_all);
        put_file(d + "/tmpl.inp", "VORLAGE\nMRd = 60 kNm\n");
        put_file(desk_object, kDeskObject);
        fs::create_directories(rec);
        fs::create_directories(project);
        cwd = std::make_unique<CwdGuard>(project);
        ASSERT_EQ(Scan_Verification_Types(), 1);
        Set_Component_Key("ABCD");
        Init_Child_Slots();
        messages.clear();
        questions.clear();
        question_answer = 0;
        Details_Message_Hook = record_message;
        Details_Question_Hook = record_question;
    }
    void TearDown() override {
        // No child may outlive its case, nor hold a slot of the library.
        for (int i = 0; i < 40; ++i) go(i, 0);
        for (int i = 0; i < 40; ++i) {
            const std::string r = rec + "/run_" + std::to_string(i);
            if (fs::exists(r + ".started")) wait_until([&] { return fs::exists(r + ".ended"); }, 5000);
        }
        Abandon_Position_Programs();
        TerminateAllQVEProcesses();
        Details_Message_Hook = nullptr;
        Details_Question_Hook = nullptr;
        Free_Positions();
        Free_Verification_Types();
        Default_Settings();
        Set_Component_Key("");
        cwd.reset();
    }

    DETAIL_POSITION* position(int type, const char* number, const char* name, const char* inp = nullptr) {
        DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, type), number, name, 1700000000);
        EXPECT_NE(p, nullptr);
        if (p && inp) {
            trov_write_file("ABCD-.INP", inp);
            EXPECT_EQ(Archive_Data_to_Lib(p), 1);
            Delete_Work_Files();
        }
        return p;
    }
    void go(int part, int code, const char* inp = nullptr) {
        if (inp) trov_write_file(rec + "/inp_" + std::to_string(part), inp);
        trov_write_file(rec + "/go_" + std::to_string(part), std::to_string(code));
    }
    bool started(int part) {
        return wait_until([&] { return fs::exists(rec + "/run_" + std::to_string(part) + ".started"); });
    }
    std::string run(int part, const char* what) { return trov_read_file(rec + "/run_" + std::to_string(part) + "." + what); }
    bool poll_until_running(int n) {
        return wait_until([&] {
            Poll_Position_Programs();
            return Running_Children() == n;
        });
    }
    std::string child_object(int slot) {
        char name[32];
        std::snprintf(name, sizeof name, "/#C%02d0003.OBJ", slot);
        return temp + name;
    }
};

// Two positions at once: slots 0 and 1 with their files, object files and
// command lines; the second ends first with a change and only it is saved;
// the first ends with 0 and keeps part and date.
TEST_F(PositionWork, TwoChildrenSlotsFilesAndTheirEnds) {
    DETAIL_POSITION* a = position(1, "1", "Stirnplatte", "EIGENE\nMRd = 80 kNm\n");
    DETAIL_POSITION* b = position(1, "2", "  Fusspunkt mit einem Namen ueber zwanzig");
    ASSERT_TRUE(a && b);
    const std::string program = Find_Verification_Type(20, 1)->program;

    Selected_Position = a;
    ASSERT_EQ(Edit_Position(), 1);
    EXPECT_EQ(a->in_work, 1);
    EXPECT_EQ(Selected_Position, nullptr);
    Selected_Position = b;
    ASSERT_EQ(Edit_Position(), 1);
    Selected_Position = a;
    EXPECT_EQ(Edit_Position(), 0); // in work already
    EXPECT_EQ(Running_Children(), 2);
    ASSERT_TRUE(started(a->part_id) && started(b->part_id));

    // The files: the stored input kept, the template copied for the other;
    // no work file left under the hand-over names.
    EXPECT_EQ(trov_read_file("ABCD_00.INP"), "EIGENE\nMRd = 80 kNm\n");
    EXPECT_EQ(trov_read_file("ABCD_01.INP"), "VORLAGE\nMRd = 60 kNm\n");
    EXPECT_EQ(trov_read_file("ABCD_01.TXT"),
              "2: Fusspunkt mit einem \n2\nFusspunkt mit einem Namen ueber zwanzig\n");
    EXPECT_FALSE(project_has("ABCD-."));
    // What the second child sees: its own files beside the first's.
    EXPECT_EQ(run(b->part_id, "files"), "ABCD#LIB\nABCD_00.INP\nABCD_00.TXT\nABCD_01.INP\nABCD_01.TXT\n");

    // Command lines and folder.
    struct {
        DETAIL_POSITION* pos;
        const char* slot;
    } const cases[] = {{a, "0"}, {b, "1"}};
    for (const auto& c : cases) {
        const std::vector<std::string> args = lines_of(run(c.pos->part_id, "args"));
        ASSERT_EQ(args.size(), 5u) << run(c.pos->part_id, "args");
        EXPECT_TRUE(args[0].size() > 11 && args[0].compare(args[0].size() - 11, 11, "/PROG/probe") == 0) << args[0];
        EXPECT_EQ(args[1], "ABCD");
        EXPECT_EQ(args[2], "1");
        EXPECT_EQ(args[3], c.slot);
        EXPECT_EQ(args[4], std::to_string(c.pos->part_id));
        EXPECT_EQ(fs::canonical(lines_of(run(c.pos->part_id, "cwd"))[0]), fs::canonical(project));
    }
    // Object files: lines 4 and 5 the type's program, the rest as the
    // desk's (a long line cut, never spilling into the next).
    const std::vector<std::string> desk = lines_of(kDeskObject);
    for (int slot = 0; slot < 2; ++slot) {
        const std::vector<std::string> child = lines_of(trov_read_file(child_object(slot)));
        ASSERT_EQ(child.size(), 8u);
        EXPECT_EQ(child[0], desk[0].substr(0, 43));
        for (int i : {1, 2, 5, 6, 7}) EXPECT_EQ(child[size_t(i)], desk[size_t(i)]) << i;
        EXPECT_EQ(child[3], Find_Verification_Type(20, 1)->program_name);
        EXPECT_EQ(child[4], "89");
    }
    EXPECT_EQ(run(a->part_id, "obj"), trov_read_file(child_object(0)));
    EXPECT_EQ(trov_read_file(desk_object), kDeskObject);
    EXPECT_EQ(std::string(std::getenv("TROVOBJ")), desk_object);

    // The second ends first, with a change.
    go(b->part_id, 1, "GEAENDERT\n");
    ASSERT_TRUE(poll_until_running(1));
    EXPECT_EQ(b->in_work, 0);
    EXPECT_EQ(a->in_work, 1);
    EXPECT_EQ(b->changed, 1710000000);
    EXPECT_EQ(part_file(b, "INP"), "GEAENDERT\n");
    EXPECT_EQ(part_file(b, "TXT"), ""); // the project text is not kept
    EXPECT_FALSE(project_has("ABCD_01."));
    EXPECT_FALSE(fs::exists(child_object(1)));
    EXPECT_TRUE(fs::exists("ABCD_00.INP"));
    EXPECT_TRUE(fs::exists(child_object(0)));

    // The first ends with 0: its changes are discarded.
    go(a->part_id, 0, "VERWORFEN\n");
    ASSERT_TRUE(poll_until_running(0));
    EXPECT_EQ(a->in_work, 0);
    EXPECT_EQ(a->changed, 1700000000);
    EXPECT_EQ(part_file(a, "INP"), "EIGENE\nMRd = 80 kNm\n");
    EXPECT_FALSE(project_has("ABCD_"));
    EXPECT_FALSE(project_has("ABCD-."));
    EXPECT_FALSE(fs::exists(child_object(0)));
    // The saved part reads back with the new date.
    ASSERT_GE(Read_Positions_Library(), 2);
    EXPECT_EQ(Position_Head->changed, 1700000000);
    EXPECT_EQ(Position_Head->next->changed, 1710000000);
}

// Starts that cannot happen take no slot, say "Fehler beim Programmaufruf:"
// and leave no file under a slot's name.
TEST_F(PositionWork, RefusedStartsTakeNoSlot) {
    struct Case {
        const char* name;
        int type;
        const char* trovobj; // null: the desk's file
    } const cases[] = {
        {"program missing", 2, nullptr},
        {"object name too short for the slot digits", 1, "C.OBJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        EnvGuard obj("TROVOBJ", c.trovobj ? c.trovobj : desk_object.c_str());
        Init_Child_Slots();
        DETAIL_POSITION* p = position(c.type, "7", c.name);
        Selected_Position = p;
        EXPECT_EQ(Edit_Position(), 0);
        EXPECT_EQ(Running_Children(), 0);
        EXPECT_EQ(p->in_work, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("|Fehler beim Programmaufruf:\n", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(p->type->program), std::string::npos);
        EXPECT_FALSE(project_has("ABCD_"));
        EXPECT_FALSE(project_has("ABCD-."));
        EXPECT_FALSE(fs::exists(child_object(0)));
        EXPECT_EQ(std::string(std::getenv("TROVOBJ")), c.trovobj ? c.trovobj : desk_object);
    }
}

// The window library has 19 process slots: the 20th start fails like any
// failed start and takes no slot of details.
TEST_F(PositionWork, TwentiethStartFailsInTheLibrary) {
    std::vector<DETAIL_POSITION*> pos;
    for (int i = 0; i < 20; ++i) pos.push_back(position(3, std::to_string(i + 1).c_str(), "Reihe"));
    for (int i = 0; i < 19; ++i) {
        Selected_Position = pos[size_t(i)];
        ASSERT_EQ(Edit_Position(), 1) << i;
    }
    Selected_Position = pos[19];
    EXPECT_EQ(Edit_Position(), 0);
    // The library lets that child run on unregistered.
    EXPECT_TRUE(started(pos[19]->part_id));
    EXPECT_EQ(Running_Children(), 19);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("|Fehler beim Programmaufruf:", 0), 0u);
    EXPECT_FALSE(project_has("ABCD_19."));
    for (int i = 0; i < 19; ++i) go(pos[size_t(i)]->part_id, 0);
    EXPECT_TRUE(poll_until_running(0));
    EXPECT_FALSE(project_has("ABCD_"));
}

// Ending while two positions are worked on: the question with the count;
// "Nein" goes on, "Ja" cleans both slots and saves nothing.
TEST_F(PositionWork, EndWhileTwoRunAsksAndCleans) {
    DETAIL_POSITION* a = position(1, "1", "A", "ALT A\n");
    DETAIL_POSITION* b = position(1, "2", "B", "ALT B\n");
    Selected_Position = a;
    ASSERT_EQ(Edit_Position(), 1);
    Selected_Position = b;
    ASSERT_EQ(Edit_Position(), 1);
    ASSERT_TRUE(started(a->part_id) && started(b->part_id));

    question_answer = 0;
    EXPECT_EQ(Confirm_End_With_Children(), 0);
    EXPECT_EQ(Running_Children(), 2);
    EXPECT_TRUE(fs::exists("ABCD_01.INP"));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Es sind noch Prozesse aktiv|Es sind noch 2 Positionen in Bearbeitung!||Wenn Sie das "
                            "Fenster schlie\xE1" "en,|werden die hierzu geh\x94renden|Datenzust\x84nde nicht mehr "
                            "gespeichert.||Wollen Sie das wirklich?");

    question_answer = 1;
    EXPECT_EQ(Confirm_End_With_Children(), 1);
    EXPECT_EQ(Running_Children(), 0);
    EXPECT_FALSE(project_has("ABCD_"));
    EXPECT_FALSE(project_has("ABCD-."));
    EXPECT_FALSE(fs::exists(child_object(0)));
    EXPECT_FALSE(fs::exists(child_object(1)));
    EXPECT_EQ(part_file(a, "INP"), "ALT A\n");
    EXPECT_EQ(part_file(b, "INP"), "ALT B\n");
    EXPECT_EQ(a->changed, 1700000000);

    // Without children the end needs no question.
    questions.clear();
    EXPECT_EQ(Confirm_End_With_Children(), 1);
    EXPECT_TRUE(questions.empty());
}

// The automatic update over a program that ends with 1, one that ends with
// 0 and one that cannot be started: only the first is stored again, and
// only it counts; a type without the refresh flag is not run.
TEST_F(PositionWork, AutomaticUpdateStoresOnlyRealChanges) {
    DETAIL_POSITION* changed = position(1, "1", "Eins", "E1\n");
    DETAIL_POSITION* unchanged = position(1, "2", "Zwei", "E2\n");
    DETAIL_POSITION* missing = position(2, "3", "Drei", "E3\n");
    DETAIL_POSITION* no_refresh = position(3, "4", "Vier", "E4\n");
    go(changed->part_id, 1, "NEU 1\n");
    go(unchanged->part_id, 0, "NEU 2\n");
    go(no_refresh->part_id, 1, "NEU 4\n");

    DETAIL_POSITION* rows[8];
    ASSERT_EQ(Refresh_Candidates(rows, 8), 3);
    EXPECT_EQ(rows[0], changed);
    EXPECT_EQ(rows[2], missing);
    int count = 0;
    struct {
        DETAIL_POSITION* pos;
        int result;
    } const expected[] = {{changed, 1}, {unchanged, 0}, {missing, -1}};
    for (const auto& e : expected) {
        const int r = Refresh_One_Position(e.pos);
        EXPECT_EQ(r, e.result) << e.pos->name;
        if (r != 0 && r != -1 && r != -2) ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(changed->changed, 1710000000);
    EXPECT_EQ(part_file(changed, "INP"), "NEU 1\n");
    EXPECT_EQ(unchanged->changed, 1700000000);
    EXPECT_EQ(part_file(unchanged, "INP"), "E2\n");
    EXPECT_EQ(missing->changed, 1700000000);
    EXPECT_EQ(part_file(missing, "INP"), "E3\n");
    EXPECT_FALSE(fs::exists(rec + "/run_" + std::to_string(no_refresh->part_id) + ".args"));
    // The refresh run's command line ends with "-refresh"; the slot is 0.
    const std::vector<std::string> args = lines_of(run(changed->part_id, "args"));
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[3], "0");
    EXPECT_EQ(args[5], "-refresh");
    EXPECT_FALSE(project_has("ABCD_"));
    EXPECT_FALSE(project_has("ABCD-."));
    EXPECT_FALSE(fs::exists(child_object(0)));
    EXPECT_EQ(Running_Children(), 0);
}

// <key>.mpl: the header and a line per used type in tree order (golden);
// only the header without positions; the window library counts the levels
// and switches to the second program.
TEST_F(PositionWork, LevelsFileAndTheWindowLibrary) {
    ASSERT_EQ(Write_Multiprog_Levels(), 1);
    EXPECT_EQ(trov_read_file("ABCD.mpl"), "MULTIPROGLEVEL 1.0\n");

    // A second program (application 96) whose type 5 follows in the tree.
    const std::string d = exec + "/ZWEI";
    put_file(d + "/APP0096.DEF", app_def(30, "ZWEI"));
    put_file(d + "/ICONS.DEF", "0 \xAEH\xAF \xAEHolz\xAF { 5 \xAE" "E\xAF \xAE" "Einspannung\xB3neu\xAF }");
    put_type(d, 5, "probe");
    Free_Verification_Types();
    ASSERT_EQ(Scan_Verification_Types(), 2);
    position(1, "1", "a");
    ASSERT_NE(Create_Position(Find_Verification_Type(30, 5), "2", "b", 1700000000), nullptr);
    position(1, "3", "c");
    ASSERT_EQ(Write_Multiprog_Levels(), 1);
    const std::string golden = std::string(TROV_DETAILS_FIXTURES) + "/levels.mpl";
    if (std::getenv("TROVWRITEGOLDEN")) trov_write_file(golden, trov_read_file("ABCD.mpl"));
    EXPECT_EQ(trov_read_file("ABCD.mpl"), trov_read_file(golden));

    const ToolRun r = run_details_tool(project, "curobinfo", {});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MultiProg_Level: 2\n"), std::string::npos) << r.out;
    const size_t first = r.out.find("Ebene 1:\n"), second = r.out.find("Ebene 2:\n");
    ASSERT_TRUE(first != std::string::npos && second != std::string::npos) << r.out;
    const std::string level1 = r.out.substr(first, second - first), level2 = r.out.substr(second);
    EXPECT_NE(level1.find("Application_Number: 89\n"), std::string::npos) << level1;
    EXPECT_NE(level2.find("Application_Number: 96\n"), std::string::npos) << level2;
    EXPECT_NE(level2.find("Programname: \"ZWEI\""), std::string::npos) << level2;

    Delete_Multiprog_Levels();
    EXPECT_FALSE(fs::exists("ABCD.mpl"));
}

} // namespace position_work_test

namespace print_list_test {

using position_work_test::messages;
using position_work_test::PositionWork;
using position_work_test::lines_of;
using position_work_test::project_has;
namespace fs = std::filesystem;

// Records argv, the folder, the files it sees and the levels file; ends
// with the code the test wrote before.
const char* const kRecorder = "#!/bin/sh\n"
                              "r=\"$RECDIR/$(basename \"$0\")\"\n"
                              "{ for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$r.args\"\n"
                              "pwd > \"$r.cwd\"\n"
                              "ls | LC_ALL=C sort > \"$r.files\"\n"
                              "[ -f \"$1.mpl\" ] && cp \"$1.mpl\" \"$r.mpl\"\n"
                              "exit \"$(cat \"$RECDIR/code\")\"\n";

class PrintList : public PositionWork {
protected:
    void SetUp() override {
        PositionWork::SetUp();
        for (const char* p : {"/Fernsatz", "/Planschau.exe"}) {
            put_file(exec + p, kRecorder);
            fs::permissions(exec + p, fs::perms::owner_all);
        }
        trov_write_file(rec + "/code", "3");
    }
    // A position with its own print list (none when null).
    DETAIL_POSITION* listed(int type, const char* number, const char* name, const std::string* list) {
        DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, type), number, name, 1700000000);
        EXPECT_NE(p, nullptr);
        if (p && list) {
            trov_write_file("ABCD-.KVL", *list);
            trov_write_file("ABCD-.INP", "E\n");
            EXPECT_EQ(Archive_Data_to_Lib(p), 1);
            Delete_Work_Files();
        }
        return p;
    }
    std::string joined() { return trov_read_file("ABCD.KVL"); }
};

// Three positions: one without list (heading and bookmarks), one of an
// unknown type (left out), one whose list is copied with the number after
// the first 0xCE "@" of a line, "#CONTENTS" turned into "#ACTIONSTRING" and
// a line longer than the reader's buffer copied whole.
TEST_F(PrintList, JoinedListOfThreePositions) {
    const std::string long_line = " " + std::string(3000, 'x');
    const std::string own = "\n#CONTENTS\n Position drei\n\n#SHOWPARA\n0x0\n4\n-1\n \xCE@" "A \xCE@" "B\n" + long_line +
                            "\n#END_OF_TEXT\n0x0\n-1\n";
    listed(1, "1", "  Ohne Liste ", nullptr);
    DETAIL_POSITION* unknown = listed(1, "2", "Unbekannt", &own);
    unknown->type = nullptr;
    listed(3, "3", "Mit Liste", &own);
    ASSERT_EQ(Write_Joined_Print_List(), 1);
    const std::string got = joined();
    const std::string golden = std::string(TROV_DETAILS_FIXTURES) + "/joined.KVL";
    if (std::getenv("TROVWRITEGOLDEN")) trov_write_file(golden, got);
    EXPECT_EQ(got, trov_read_file(golden));
    // The points of the copy, each on its own.
    EXPECT_NE(got.find("#BOOKMARK\n18\n 1\n"), std::string::npos);
    EXPECT_NE(got.find("\xCE@1. Pos. 1: Ohne Liste"), std::string::npos);
    EXPECT_NE(got.find("\xCE@2. Pos. 3: Mit Liste"), std::string::npos);
    EXPECT_EQ(got.find("Unbekannt"), std::string::npos);
    EXPECT_NE(got.find(" \xCE@2.A \xCE@" "B\n"), std::string::npos);
    EXPECT_NE(got.find("\n#ACTIONSTRING\n Position drei\n"), std::string::npos);
    EXPECT_EQ(got.find("#CONTENTS"), std::string::npos);
    EXPECT_NE(got.find("\n" + long_line + "\n#END_OF_TEXT"), std::string::npos);
    EXPECT_FALSE(fs::exists("ABCD.TMP"));
    EXPECT_FALSE(project_has("ABCD-."));

    // No positions: an empty file.
    Free_Positions();
    ASSERT_EQ(Write_Joined_Print_List(), 1);
    EXPECT_EQ(joined(), "");
}

// The print's order is its own: by name descending here, while the list
// keeps its order and sort key.
TEST_F(PrintList, PrintOrderLeavesTheListOrder) {
    listed(1, "1", "Beta", nullptr);
    listed(1, "2", "Alpha", nullptr);
    listed(1, "3", "Gamma", nullptr);
    List_Sort_Key = SORT_BY_NUMBER;
    List_Sort_Direction = 0;
    Details_Settings.print_sort_key = 1;
    Details_Settings.print_direction = 2;
    ASSERT_EQ(Write_Joined_Print_List(), 1);
    const std::string got = joined();
    const size_t g = got.find("1. Pos. 3: Gamma"), b = got.find("2. Pos. 1: Beta"), a = got.find("3. Pos. 2: Alpha");
    EXPECT_TRUE(g != std::string::npos && b != std::string::npos && a != std::string::npos) << got;
    EXPECT_LT(g, b);
    EXPECT_LT(b, a);
    EXPECT_EQ(List_Sort_Key, SORT_BY_NUMBER);
    EXPECT_EQ(List_Sort_Direction, 0);
    DETAIL_POSITION* rows[4];
    ASSERT_EQ(Sort_Positions_By(rows, 4, 0, 0, List_Sort_Key, List_Sort_Direction), 3);
    EXPECT_STREQ(rows[0]->number, "1    ");
    EXPECT_STREQ(rows[2]->number, "3    ");
    EXPECT_STREQ(Position_Head->number, "1    ");
}

// Printing hands the component to Fernsatz, which finds the list and the
// levels file, gone afterwards; the plans go to Planschau.exe; both get
// (their path, key) in the project folder and are waited for.
TEST_F(PrintList, PrintAndPlanProgramsGetPathAndKey) {
    listed(1, "1", "Eins", nullptr);
    struct Case {
        const char* program;
        int (*run)();
        bool levels;
    } const cases[] = {{"Fernsatz", Print_Positions, true}, {"Planschau.exe", Show_Plans, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(c.run(), c.levels ? 1 : 3);
        const std::string r = rec + "/" + c.program;
        const std::vector<std::string> args = lines_of(trov_read_file(r + ".args"));
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(fs::path(args[0]).filename(), c.program);
        EXPECT_EQ(args[1], "ABCD");
        EXPECT_EQ(fs::canonical(lines_of(trov_read_file(r + ".cwd"))[0]), fs::canonical(project));
        EXPECT_NE(trov_read_file(r + ".files").find("ABCD.KVL\n"), std::string::npos);
        EXPECT_EQ(fs::exists(r + ".mpl"), c.levels);
        EXPECT_FALSE(fs::exists("ABCD.mpl"));
    }
    EXPECT_EQ(trov_read_file(rec + "/Fernsatz.mpl"), "MULTIPROGLEVEL 1.0\n   89 \xAEPROG\xAF \xAE" "Anschluss\xAF \n");
    EXPECT_TRUE(messages.empty());
}

// While a position is worked on nothing is printed: the message says so.
TEST_F(PrintList, NothingIsPrintedWhileAChildRuns) {
    DETAIL_POSITION* p = listed(1, "1", "Eins", nullptr);
    Selected_Position = p;
    ASSERT_EQ(Edit_Position(), 1);
    EXPECT_EQ(Print_Positions(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Es sind noch Prozesse aktiv|Es ist noch eine Position in Bearbeitung!||Die "
                           "Bearbeitungsfenster m\x81ssen geschlossen |werden, bevor die globale Druckliste dem "
                           "|QVE-Veriduvavara \x81" "bergeben werden kann! |");
    EXPECT_FALSE(fs::exists(rec + "/Fernsatz.args"));
    EXPECT_FALSE(fs::exists("ABCD.KVL"));
    EXPECT_FALSE(fs::exists("ABCD.mpl"));
    // Without EXEC nothing is started.
    EnvGuard no_exec("EXEC", nullptr);
    EXPECT_EQ(Start_Print_Program(), -1);
    EXPECT_FALSE(fs::exists(rec + "/Fernsatz.args"));
}

// The lists Detailprobe writes, joined and printed by the print manager's
// renderer: the first page equals the reviewed picture.
TEST_F(PrintList, JoinedListRendersAPage) {
    struct {
        const char* number;
        const char* name;
        const char* inp;
    } const rows[] = {{"1", "Stirnplatte Achse A", "STIRNPLATTE\nMRd = 60 kNm\nMEd = 45 kNm\n"},
                      {"2", "Fussplatte B/3", "FUSSPLATTE\nNRd = 850 kN\nNEd = 910 kN\n"},
                      {"3", "Lasche", "LASCHENSTOSS\nVRd = 240 kN\nVEd = 180 kN\n"}};
    for (const auto& row : rows) {
        DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, 1), row.number, row.name, 1700000000);
        ASSERT_NE(p, nullptr);
        trov_write_file("ABCD_05.INP", row.inp);
        const ToolRun probe = run_details_tool(project, "Detailprobe", {"ABCD", "1", "5", "0", "-refresh"});
        ASSERT_EQ(probe.status, 1) << probe.out;
        fs::rename("ABCD_05.INP", "ABCD-.INP");
        fs::rename("ABCD_05.KVL", "ABCD-.KVL");
        ASSERT_EQ(Archive_Data_to_Lib(p), 1);
        Delete_Work_Files();
    }
    ASSERT_EQ(Write_Joined_Print_List(), 1);
    const std::string pages = dir / "seite-%03d.png", log = dir / "kvlrender.txt";
    std::vector<std::string> env = plat_env_native();
    env.push_back("DATA=" + std::string(TROV_DATA_DIR));
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.output_file = log.c_str();
    o.env = &env;
    PLAT_PROC proc;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/kvlrender", project + "/ABCD.KVL", "--out", pages}, &o, &proc),
              0);
    EXPECT_EQ(plat_proc_wait(&proc), 0) << trov_read_file(log);
    EXPECT_TRUE(png_equals_new_golden(dir / "seite-001.png", std::string(TROV_DETAILS_FIXTURES) + "/joined_page.png"));
}

} // namespace print_list_test

namespace detailprobe_test {

using details_test::EnvGuard;
namespace fs = std::filesystem;

// The sample verification program as details starts it, in a project
// folder with the slot's input file: confirmed, cancelled, refreshed, and
// without its input.
TEST(Detailprobe, ConfirmCancelRefreshAndMissingInput) {
    TempDir dir{"detailprobe"};
    const std::string project = dir / "PROJ";
    fs::create_directories(project);
    EnvGuard display("TROVDISPLAY", "headless");
    EnvGuard home("HOME", dir.path().c_str());
    const std::string input = "STIRNPLATTE\nMRd = 60 kNm\nMEd = 45 kNm\n";
    // On 1024 x 768: the second field (492..588, 367..387), "bestätigen"
    // (382..478, 451..471), "abbrechen" (542..638, 451..471).
    const std::string type_50 = "+800 dblclick left 532 376\n+200 key ctrl+a\n+200 text 50\n+200 key Return\n";
    struct Case {
        const char* name;
        std::string script; // empty: no window
        std::vector<std::string> extra;
        bool with_input;
        int code;
        const char* inp_after;
        bool list;
    } const cases[] = {
        {"bestaetigen", type_50 + "~300 move 400 460\n+200 click left 400 460\n", {}, true, 1,
         "STIRNPLATTE\nMRd = 60 kNm\nMEd = 50 kNm\n", true},
        {"abbrechen", type_50 + "~300 move 560 460\n+200 click left 560 460\n", {}, true, 0,
         "STIRNPLATTE\nMRd = 60 kNm\nMEd = 45 kNm\n", false},
        // The frame's close box is "abbrechen"; the quit after it ends a
        // program that took no notice of the close (with another code).
        {"schliessen", type_50 + "~300 close\n+3000 quit\n", {}, true, 0,
         "STIRNPLATTE\nMRd = 60 kNm\nMEd = 45 kNm\n", false},
        {"refresh", "", {"-refresh"}, true, 1, "STIRNPLATTE\nMRd = 60 kNm\nMEd = 45 kNm\n", true},
        {"ohne Eingabe", "", {"-refresh"}, false, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(project + "/ABCD_02.KVL");
        if (c.with_input)
            trov_write_file(project + "/ABCD_02.INP", input);
        else
            fs::remove(project + "/ABCD_02.INP");
        trov_write_file(dir / "in.txt", c.script);
        EnvGuard script("TROVINPUT", c.script.empty() ? nullptr : (dir / "in.txt").c_str());
        std::vector<std::string> args = {"ABCD", "1", "2", "7"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun r = run_details_tool(project, "Detailprobe", args);
        EXPECT_EQ(r.status, c.code) << r.out;
        if (c.inp_after) {
            EXPECT_EQ(trov_read_file(project + "/ABCD_02.INP"), c.inp_after);
        }
        EXPECT_EQ(fs::exists(project + "/ABCD_02.KVL"), c.list);
        if (!c.list) continue;
        const std::string list = trov_read_file(project + "/ABCD_02.KVL");
        EXPECT_EQ(list.rfind("#CONTENTS\n Detailprobe\n", 0), 0u) << list;
        EXPECT_NE(list.find(" \xCE@ STIRNPLATTE\n"), std::string::npos) << list;
        EXPECT_NE(list.find(c.code && c.extra.empty() ? " MEd = 50.00 kNm\n Ausnutzung = 83.3 %\n"
                                                      : " MEd = 45.00 kNm\n Ausnutzung = 75.0 %\n"),
                  std::string::npos)
            << list;
    }
}

} // namespace detailprobe_test

namespace para_value_test {

// The two setters of the text writer: the kind word decides the unit code
// written before the paragraph's first value (2 cm for bit 1, 1 dots for
// bit 0, else 4), and the added amounts sum up.
TEST(TextWriterParaValue, KindWordAndAddedValue) {
    TempDir dir{"para-value"};
    const QVE_STDIO_FCT_TABLE saved = *QVE_STDIO_FCT;
    static const QVE_STDIO_FCT_TABLE run_time = {
        QVE_STDIO_FCT_COUNT, std::fopen,   std::fclose,  std::fread,   std::fwrite,
        std::ferror,         std::fscanf,  std::fprintf, std::fseek,   std::ftell,
        std::fsetpos,        std::fgetpos, std::fgets,   std::fgetc,   std::fputs,
        std::fputc,          std::ungetc,  std::sscanf,  std::sprintf, std::vsprintf,
    };
    QVESetStdioFctPtr(&run_time);
    struct {
        int kind;
        const char* line;
    } const cases[] = {{11, "\n2 0.75\n"}, {1, "\n1 0.75\n"}, {8, "\n4 0.75\n"}};
    for (const auto& c : cases) {
        const std::string path = dir / "p.kvl";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        KVL_Reset_Text_Writer();
        KVL_Begin_Paragraph();
        KVL_Set_Para_Value_Kind(c.kind);
        KVL_Add_Para_Value(0.5);
        KVL_Add_Para_Value(0.25);
        EXPECT_EQ(KVL_Print_Text(f, "Kopf\n"), 0);
        KVL_End_Text(f);
        std::fclose(f);
        const std::string text = trov_read_file(path);
        EXPECT_NE(text.find("#SHOWPARA\n0x10\n4" + std::string(c.line) + "-1\n Kopf\n"), std::string::npos)
            << c.kind << ": " << text;
    }
    KVL_Reset_Text_Writer();
    QVESetStdioFctPtr(&saved);
}

} // namespace para_value_test
