// Program starts and the process table with a real child: the stand-in
// component program records how it was started and ends with a chosen
// code. The four command forms (also with blanks in EXEC and TEMP), the
// current-object files, the poller's update of a component in the open
// folder and in a folder not shown, the in-use and table-full refusals,
// the folder and desk checks, the batch list taking a job, the tools.
#include "desk_test_util.h"
#include "program_hooks_util.h"
#include "sheet_answer_util.h"

#include "batchlist.h"
#include "compstart.h"
#include "desk/deskdraw.h"
#include "start/deskstart.h"
#include "start/startchecks.h"
#include "deskhist.h"
#include "deskindex.h"
#include "deskprograms.h"
#include "desklist.h"
#include "desk/desklayout.h"
#include "deskstate.h"
#include "deskview.h"
#include "proctable.h"
#include "desk/deskservices.h"
#include "desk/deskpointer.h"
#include "progreg.h"

#include "plat/clock.h"
#include "qveenv.h"
#include "qvemenu.h"
#include "qverpc.h"
#include "qvegraf.h"
#include "qvepx.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

namespace compstart_test {

namespace fs = std::filesystem;

// Monday 6 March 2006, 10.30 (UTC).
constexpr int64_t kClock = 1141641000;

// One run of the stand-in as it recorded it.
using RUN = std::map<std::string, std::string>;

std::vector<RUN> read_runs(const std::string& log) {
    std::vector<RUN> runs;
    std::ifstream in(log);
    std::string line;
    RUN r;
    while (std::getline(in, line)) {
        if (line == "--") {
            runs.push_back(r);
            r.clear();
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return runs;
}

class ProgramStarts : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        // Blanks in the program and temp folders: the arguments must stay whole.
        exec_ = dir_ / "Prog Dir/EXEC";
        temp_ = dir_ / "Tmp Dir/TEMP";
        home_ = dir_ / "USER.7";
        root_ = home_ + "/ROOT";
        log_ = dir_ / "runs.txt";
        for (const std::string& d : {exec_, temp_, root_}) fs::create_directories(d);
        const std::string standin = std::string(TROV_TESTBIN_DIR) + "/component_standin";
        for (const char* name : {"stand", "server", "Fernsatz", "Randnotiz"})
            fs::create_symlink(standin, exec_ + "/" + name);
        for (const char* v : {"EXEC", "TEMP", "HOME", "TROVOBJ", "TROVDUMP", "STANDIN_LOG", "STANDIN_RTI", "STANDIN_WAIT",
                              "STANDIN_EXIT", "TROVCLOCK", "TZ"}) {
            const char* old = std::getenv(v);
            saved_env_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        QVESetEnv("EXEC", exec_.c_str(), 1);
        QVESetEnv("TEMP", temp_.c_str(), 1);
        QVESetEnv("HOME", home_.c_str(), 1);
        QVESetEnv("STANDIN_LOG", log_.c_str(), 1);
        setenv("TROVCLOCK", std::to_string(kClock).c_str(), 1);
        setenv("TZ", "UTC", 1);
        tzset();
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "Projekte \x1A Halle Nord");
        saved_count_ = Program_Class_Count;
        std::memcpy(saved_classes_, Program_Class_Table, sizeof saved_classes_);
        PROGRAM_CLASS& c = Program_Class_Table[0];
        c = PROGRAM_CLASS{};
        c.class_no = 101;
        std::snprintf(c.folder, sizeof c.folder, "Traeger");
        std::snprintf(c.version, sizeof c.version, "V 1.2");
        Program_Class_Count = 1;
        saved_counter_ = CurOb_File_Counter;
        saved_last_ = Last_CurOb_File_Number;
        CurOb_File_Counter = 0;
        Last_CurOb_File_Number = -1;
        Reset_Process_Table();
        Batch_List_Open = 0;
        ASSERT_EQ(chdir(root_.c_str()), 0);
        write_file(root_ + "/#DESKTOP", cp850("1 101 0000 0000 0000 10 10 17 ABCD «Träger Achse 3»\n"
                                              "2 5 0000 0000 0000 100 10 18 FOLD «Halle Süd»\n"));
        Read_Desktop_Index();
        component_ = listed("ABCD");
        ASSERT_NE(component_, nullptr);
        component_->class_entry = &Program_Class_Table[0];
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
    }
    void TearDown() override {
        // No child of a failed case outlives it.
        QVESetEnv("STANDIN_WAIT", nullptr, 1);
        release_children();
        finish_runs();
        Reset_Process_Table();
        clear_desk_view();
        Desk_Message_Sink = nullptr;
        Batch_List_Open = 0;
        CurOb_File_Counter = saved_counter_;
        Last_CurOb_File_Number = saved_last_;
        Program_Class_Count = saved_count_;
        std::memcpy(Program_Class_Table, saved_classes_, sizeof saved_classes_);
        DESK = DESK_STATE{};
        for (auto& [name, value] : saved_env_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        tzset();
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    // The poller run until every recorded program has ended (bounded).
    bool finish_runs() {
        for (int i = 0; i < 1500 && Running_Process_Count() > 0; ++i) {
            Poll_Processes();
            if (Running_Process_Count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Running_Process_Count() == 0;
    }
    // The file the waiting stand-ins look for.
    void hold_children() { QVESetEnv("STANDIN_WAIT", (dir_ / "go").c_str(), 1); }
    void release_children() { write_file(dir_ / "go", "go"); }
    void run(int kind, const char* program = "stand", int batch = 0) {
        MENU_EXEC_ENTRY entry{};
        entry.kind = int16_t(kind);
        entry.batch = int16_t(batch);
        std::snprintf(entry.program, sizeof entry.program, "%s", program);
        Active_Desk_Object = listed("ABCD");
        Run_Object_Menu_Entry(&entry, 1);
    }
    std::string system_temp_file(const char* name) { return temp_ + "\\" + name; }

    TempDir dir_{"compstart"};
    std::string exec_, temp_, home_, root_, log_;
    DESKTOP_OBJECT* component_ = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
    PROGRAM_CLASS saved_classes_[PROGRAM_CLASS_MAX];
    int saved_count_ = 0, saved_counter_ = 0, saved_last_ = -1;
};

TEST_F(ProgramStarts, EachKindStartsItsCommandWithWholeArguments) {
    const std::string e = exec_, t = temp_;
    struct Case {
        int kind;
        std::vector<std::string> argv;
        std::string command;
        int state_while_running;
    } cases[] = {
        {1, {e + "\\stand", "ABCD", t}, e + "\\stand ABCD " + t, 0},
        {2, {e + "\\server", "-t" + t, e + "\\stand", "ABCD"}, e + "\\server -t" + t + " " + e + "\\stand ABCD", 0},
        {3, {e + "\\stand", "ABCD"}, e + "\\stand ABCD", 0},
        {4, {e + "\\stand", "ABCD"}, e + "\\stand", 5},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Menu_Entry_Argv(c.kind, e.c_str(), t.c_str(), "stand", "ABCD"), c.argv);
        EXPECT_EQ(Menu_Entry_Command(c.kind, e.c_str(), t.c_str(), "stand", "ABCD"), c.command);
        hold_children();
        run(c.kind);
        // The object variable is gone after the start, the dump name stays.
        EXPECT_EQ(QVEGetEnv("TROVOBJ"), nullptr);
        char cur[32], dump[32];
        std::snprintf(cur, sizeof cur, "#CUR%4.4d.OBJ", number);
        std::snprintf(dump, sizeof dump, "DUMP%4.4d.OBJ", number);
        ASSERT_NE(QVEGetEnv("TROVDUMP"), nullptr);
        EXPECT_EQ(std::string(QVEGetEnv("TROVDUMP")), system_temp_file(dump));
        EXPECT_EQ(Running_Process_Count(), 1);
        EXPECT_EQ(listed("ABCD")->state, c.state_while_running);
        EXPECT_TRUE(fs::exists(temp_ + "/" + cur));
        write_file(temp_ + "/" + dump, "x");
        release_children();
        ASSERT_TRUE(finish_runs());
        fs::remove(dir_ / "go");
        // The poller took the files of the start away.
        EXPECT_FALSE(fs::exists(temp_ + "/" + cur));
        EXPECT_FALSE(fs::exists(temp_ + "/" + dump));
        EXPECT_EQ(listed("ABCD")->state, 0);
        const std::vector<RUN> runs = read_runs(log_);
        ASSERT_EQ(runs.size(), size_t(number + 1));
        RUN r = runs.back();
        for (size_t i = 0; i < c.argv.size(); ++i) EXPECT_EQ(r["argv" + std::to_string(i)], c.argv[i]) << i;
        EXPECT_EQ(r.count("argv" + std::to_string(c.argv.size())), 0u);
        EXPECT_EQ(r["cwd"], root_);
        EXPECT_EQ(r["TROVOBJ"], system_temp_file(cur));
        EXPECT_EQ(r["TROVDUMP"], system_temp_file(dump));
        EXPECT_EQ(r["filer"], "Halle Nord");
        EXPECT_EQ(r["basic"], cp850("Träger Achse 3"));
        EXPECT_EQ(r["program"], "TRAEGER");
        EXPECT_EQ(r["application"], "101");
        EXPECT_EQ(r["id"], "17");
        EXPECT_EQ(r["identification"], "ABCD");
        ++number;
    }
    EXPECT_TRUE(desk_said().empty());
}

TEST_F(ProgramStarts, CurrentObjectFileLines) {
    // A component: eight lines; its title's trailing blanks cut.
    write_file(root_ + "/ABCD.TIT", "Obergurt Feld 2   \nzweite Zeile\n");
    Active_Desk_Object = component_;
    char filer[261], basic[261], suffix[261];
    Get_Object_Texts(filer, basic, suffix);
    EXPECT_EQ(std::string(suffix), "Obergurt Feld 2");
    ASSERT_EQ(Write_CurOb_File(filer, basic, suffix), 1);
    EXPECT_EQ(read_file(temp_ + "/#CUR0000.OBJ"),
              "Halle Nord\n" + cp850("Träger Achse 3") + "\nObergurt Feld 2\nTRAEGER\n101\n17\nV 1.2\nABCD\n");
    EXPECT_EQ(std::string(QVEGetEnv("TROVOBJ")), system_temp_file("#CUR0000.OBJ"));
    Clear_Object_Env();
    EXPECT_EQ(QVEGetEnv("TROVOBJ"), nullptr);
    // A project folder without a title file: three lines, the third empty;
    // the next number.
    Active_Desk_Object = listed("FOLD");
    Get_Object_Texts(filer, basic, suffix);
    ASSERT_EQ(Write_CurOb_File(filer, basic, suffix), 1);
    EXPECT_EQ(read_file(temp_ + "/#CUR0001.OBJ"), "Halle Nord\n" + cp850("Halle Süd") + "\n\n");
    EXPECT_EQ(Last_CurOb_File_Number, 1);
    // A drawer's class tool: eight lines as well; a desk without folders
    // gives its whole display path as the first line.
    DESKTOP_OBJECT tool{};
    std::strcpy(tool.name, "WERK");
    std::strcpy(tool.display_name, "Werkzeug");
    tool.kind = DESK_KIND_DRAWER_PROGRAM;
    tool.class_entry = &Program_Class_Table[0];
    Active_Desk_Object = &tool;
    std::strcpy(DESKV.display_path, "Schreibtisch");
    Get_Object_Texts(filer, basic, suffix);
    ASSERT_EQ(Write_CurOb_File(filer, basic, suffix), 1);
    EXPECT_EQ(read_file(temp_ + "/#CUR0002.OBJ"), "Schreibtisch\nWerkzeug\n\nTRAEGER\n101\n0\nV 1.2\nWERK\n");
    Active_Desk_Object = nullptr;
    // TEMP that cannot take the file: 0, the counter moves on.
    QVESetEnv("TEMP", (dir_ / "fehlt").c_str(), 1);
    EXPECT_EQ(Write_CurOb_File("a", "b", "c"), 0);
    EXPECT_EQ(CurOb_File_Counter, 4);
}

TEST_F(ProgramStarts, PollerTakesBackTheRunOfAnEndedProgram) {
    // Exit 0 with run information: state 0, the category's mask bit, the
    // history line of the run, the run information deleted.
    QVESetEnv("STANDIN_RTI", "SAVE 2|HIST Berechnung beendet", 1);
    run(MENU_KIND_WATCHED);
    EXPECT_EQ(listed("ABCD")->state, 5);
    ASSERT_TRUE(finish_runs());
    DESKTOP_OBJECT* o = listed("ABCD");
    EXPECT_EQ(o->state, 0);
    EXPECT_EQ(o->changed_mask, 0x2);
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.RTI"));
    EXPECT_EQ(read_file(root_ + "/ABCD.HIS"), "Mo 06.03.2006 (10:30) - Berechnung beendet\n");
    // The description on disk follows.
    EXPECT_NE(read_file(root_ + "/ABCD.QVE").find("1 101 0002 0000 0000 "), std::string::npos);
    EXPECT_EQ(Active_Desk_Object, nullptr);

    // Exit 255: state 6 and the cancelled run's error file; what the run
    // left is not applied.
    QVESetEnv("STANDIN_EXIT", "255", 1);
    QVESetEnv("STANDIN_RTI", "SAVE 3", 1);
    run(MENU_KIND_WATCHED);
    ASSERT_TRUE(finish_runs());
    o = listed("ABCD");
    EXPECT_EQ(o->state, 6);
    EXPECT_EQ(o->changed_mask, 0x2);
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.RTI"));
    EXPECT_NE(read_file(root_ + "/ABCD.ERF").find("wurde vom Benutzer abgebrochen."), std::string::npos);
    EXPECT_TRUE(desk_said().empty());
}

TEST_F(ProgramStarts, InfoBoxGivesWayWhenTheProgramEnds) {
    // The pointer rests on the component while its program runs: the info
    // box stands, and the end of the program must still reach the
    // component (the poll runs once the box is gone).
    hold_children();
    QVESetEnv("STANDIN_RTI", "HIST Berechnung beendet", 1);
    run(MENU_KIND_WATCHED);
    ASSERT_EQ(listed("ABCD")->state, 5);
    const auto saved_hook = Desk_Pointer_Hooks.process_ended;
    Desk_Pointer_Hooks.process_ended = Process_Has_Ended;
    // Should the box stand until the pointer moves, a move far away ends
    // it after 20 s and the stage below is used up.
    SheetInput().then(false, [] { return false; }).move(700, 600);
    release_children();
    Show_Object_Info(listed("ABCD"));
    Desk_Pointer_Hooks.process_ended = saved_hook;
    EXPECT_FALSE(sheet_input_stages().empty()) << "the box stood until the pointer moved";
    sheet_input_stages().clear();
    ASSERT_TRUE(finish_runs());
    EXPECT_EQ(listed("ABCD")->state, 0);
    EXPECT_EQ(read_file(root_ + "/ABCD.HIS"), "Mo 06.03.2006 (10:30) - Berechnung beendet\n");
}

TEST_F(ProgramStarts, PollerUpdatesAFolderThatIsNotShown) {
    const std::string other = root_ + "/FOLD";
    fs::create_directories(other);
    write_file(other + "/#DESKTOP", cp850("1 101 0000 0000 0005 10 10 30 EFGH «Stütze»\n"
                                          "1 101 0000 0000 0005 90 10 31 EFGI «Stütze 2»\n"));
    // The index reader asks the table through its hook.
    SavedProgramHooks saved_hooks;
    Install_Process_Table();
    QVESetEnv("STANDIN_EXIT", "255", 1);
    const std::string program = exec_ + "\\stand";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("EFGH"), nullptr};
    ASSERT_EQ(Start_Object_Process(argv, program.c_str(), (other + "\\EFGH").c_str(), "", "", ""), 1);
    // A program that still works on EFGI there.
    hold_children();
    char* argv2[] = {const_cast<char*>(program.c_str()), const_cast<char*>("EFGI"), nullptr};
    ASSERT_EQ(Start_Object_Process(argv2, program.c_str(), (other + "\\EFGI").c_str(), "", "", ""), 1);
    DESKTOP_OBJECT* head = DESKV.head;
    const std::string folder_path = DESKV.folder_path;
    const std::string shown_index = read_file(root_ + "/#DESKTOP");
    Active_Desk_Object = component_;
    for (int i = 0; i < 1500 && Running_Process_Count() > 1; ++i) {
        Poll_Processes();
        if (Running_Process_Count() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(Running_Process_Count(), 1);
    // That folder's index and the component's files updated there; the
    // component still worked on keeps its mark ...
    const std::string index = read_file(other + "/#DESKTOP");
    // (read without a layout: the positions scaled as when it is opened)
    EXPECT_EQ(index.rfind("1 101 0000 0000 0006 12 12 30 EFGH", 0), 0u) << index;
    EXPECT_NE(index.find("\n1 101 0000 0000 0005 112 12 31 EFGI"), std::string::npos) << index;
    EXPECT_TRUE(fs::exists(other + "/EFGH.ERF"));
    EXPECT_FALSE(fs::exists(root_ + "/EFGH.ERF"));
    // ... the open folder as it was: its list, its active object, its index,
    // the current folder.
    EXPECT_EQ(DESKV.head, head);
    EXPECT_EQ(Active_Desk_Object, component_);
    EXPECT_EQ(component_->state, 0);
    EXPECT_EQ(read_file(root_ + "/#DESKTOP"), shown_index);
    EXPECT_EQ(std::string(DESKV.folder_path), folder_path);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), root_);
    // ... until its program has ended too.
    release_children();
    ASSERT_TRUE(finish_runs());
    EXPECT_NE(read_file(other + "/#DESKTOP").find("\n1 101 0000 0000 0006 112 12 31 EFGI"), std::string::npos);
    Active_Desk_Object = nullptr;
}

TEST_F(ProgramStarts, SecondStartFullTableAndStartErrorsAreRefused) {
    hold_children();
    run(MENU_KIND_WATCHED);
    ASSERT_EQ(Running_Process_Count(), 1);
    // The same component again, by every way in: refused, nothing started.
    run(MENU_KIND_WATCHED);
    run(MENU_KIND_PROGRAM);
    EXPECT_EQ(Running_Process_Count(), 1);
    const std::string in_use = "Das Bauteil wird bereits verwendet.|Das Programm kann nicht gestartet werden.";
    EXPECT_EQ(desk_said(), std::vector<std::string>({in_use, in_use}));
    // Also while the program has ended but the poller has not seen it.
    EXPECT_EQ(Show_Object_In_Process("ABCD", 0), 1);
    // The desk's other parts ask through the hook.
    {
        SavedProgramHooks saved;
        Install_Program_Operations();
        EXPECT_EQ(Check_Object_In_Process((root_ + "/ABCD").c_str(), 0), 1);
        EXPECT_EQ(Check_Object_In_Process((root_ + "\\ABCD").c_str(), 0), 1);
        EXPECT_EQ(Check_Object_In_Process((root_ + "/ABCE").c_str(), 0), 0);
        EXPECT_EQ(Start_Check_Hooks.components_in_work(), 1);
        EXPECT_EQ(Desk_Object_Hooks.folder_has_processes(root_.c_str()), 1);
        EXPECT_EQ(Desk_Choice_Hooks.programs_running(7), 1);
        EXPECT_EQ(Program_Registry_Hooks.menu_runner, &Run_Menu_Entry);
        EXPECT_EQ(Desk_Operations[OP_POLL_PROCESSES].run, &Poll_Processes);
    }

    // Eighteen more programs fill the table; the twentieth is refused
    // before anything starts.
    const std::string program = exec_ + "\\stand";
    for (int i = 0; i < 18; ++i) {
        const std::string name = std::string("ZZ") + char('A' + i / 26) + char('A' + i % 26);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
        ASSERT_EQ(Start_Object_Process(argv, program.c_str(), name.c_str(), "", "", ""), 1) << i;
    }
    EXPECT_EQ(Running_Process_Count(), 19);
    desk_said().clear();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("YYYY"), nullptr};
    EXPECT_EQ(Start_Object_Process(argv, program.c_str(), "YYYY", "", "", ""), 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>({"Zu viele Prozesse:19|Beenden Sie den gestarteten Prozess."}));
    release_children();
    ASSERT_TRUE(finish_runs());
    const std::vector<RUN> runs = read_runs(log_);
    EXPECT_EQ(runs.size(), 19u);
    for (const RUN& r : runs) EXPECT_NE(r.at("argv1"), "YYYY");

    // A program that cannot start: its command in the message, nothing
    // recorded, the component's state as it was.
    fs::remove(exec_ + "/stand");
    desk_said().clear();
    run(MENU_KIND_WATCHED);
    EXPECT_EQ(Running_Process_Count(), 0);
    EXPECT_EQ(listed("ABCD")->state, 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>({"Fehler beim Programmaufruf:|" + exec_ + "\\stand"}));
}

TEST_F(ProgramStarts, FolderDeskAndTitleChecks) {
    // Folders A and AB side by side; a program works in AB.
    fs::create_directories(root_ + "/A");
    fs::create_directories(root_ + "/AB");
    hold_children();
    const std::string program = exec_ + "\\stand";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("ABCD"), nullptr};
    EXPECT_EQ(Folder_Path_Has_Processes((root_ + "/AB").c_str()), 0);
    ASSERT_EQ(Start_Object_Process(argv, program.c_str(), (root_ + "\\AB\\ABCD").c_str(), "Alt", "Traeger", "Rechnen"),
              1);
    EXPECT_EQ(Folder_Path_Has_Processes((root_ + "/AB").c_str()), 1);
    EXPECT_EQ(Folder_Path_Has_Processes((root_ + "\\AB\\").c_str()), 1);
    EXPECT_EQ(Folder_Path_Has_Processes(root_.c_str()), 1);
    EXPECT_EQ(Folder_Path_Has_Processes((root_ + "/A").c_str()), 0);
    DESKTOP_OBJECT folder_a{}, folder_ab{};
    std::strcpy(folder_a.name, "A");
    std::strcpy(folder_ab.name, "AB");
    folder_a.kind = folder_ab.kind = DESK_KIND_FOLDER;
    EXPECT_EQ(Folder_Has_Processes(&folder_a), 0);
    EXPECT_EQ(Folder_Has_Processes(&folder_ab), 1);
    // The desk of the start is USER.7.
    EXPECT_EQ(Desk_Has_Processes(7), 1);
    EXPECT_EQ(Desk_Has_Processes(8), 0);
    // Titles by path prefix.
    Set_Process_Titles((root_ + "\\AB").c_str(), "Neuer Name des Bauteils, viel zu lang");
    Set_Process_Titles((root_ + "\\AC").c_str(), "falsch");
    int found = 0;
    for (const PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0) {
            ++found;
            EXPECT_EQ(std::string(e.title1), "Neuer Name des Bauteils, viel zu");
            EXPECT_EQ(std::string(e.title2), "Traeger");
            EXPECT_EQ(std::string(e.task), "Rechnen");
            EXPECT_EQ(e.desk_number, 7);
        }
    EXPECT_EQ(found, 1);
    // Ended and seen by a state check: no longer counted for the desk; the
    // poller takes the stored code.
    release_children();
    for (int i = 0; i < 1500 && Desk_Has_Processes(7); ++i) {
        Refresh_Process_States();
        if (Desk_Has_Processes(7)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Desk_Has_Processes(7), 0);
    EXPECT_EQ(Running_Process_Count(), 1);
    Poll_Processes();
    EXPECT_EQ(Running_Process_Count(), 0);
    EXPECT_EQ(Folder_Path_Has_Processes((root_ + "/AB").c_str()), 0);

    struct {
        const char* path;
        int number;
    } desks[] = {{"C:\\QVE\\USER.12", 12}, {"/q/USER", 0}};
    for (const auto& d : desks) EXPECT_EQ(Desk_Number_Of_Path(d.path), d.number) << d.path;
}

TEST_F(ProgramStarts, BatchListTakesTheJobInstead) {
    Batch_List_Open = 1;
    run(MENU_KIND_PROGRAM, "stand", 1);
    EXPECT_EQ(Running_Process_Count(), 0);
    EXPECT_EQ(CurOb_File_Counter, 0);
    EXPECT_FALSE(fs::exists(temp_ + "/#CUR0000.OBJ"));
    const std::string jobs = read_file(home_ + "/JOBS.SH");
    EXPECT_NE(jobs.find(exec_ + "\\stand ABCD\n"), std::string::npos) << jobs;
    EXPECT_NE(jobs.find("CD " + root_ + "\n"), std::string::npos) << jobs;
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], cp850("Auftrag gespeichert!||Wenn der gewählte Rechenauftrag|jetzt sofort durchgeführt "
                                    "werden|soll, aktivieren Sie die Menüfunktion|\"Auftragsliste -> schließen\" "
                                    "und|starten Sie den Prozeß erneut."));
    EXPECT_EQ(Active_Desk_Object, nullptr);
    // An entry that is not batch-capable starts as always.
    run(MENU_KIND_PROGRAM, "stand", 0);
    EXPECT_EQ(Running_Process_Count(), 1);
    ASSERT_TRUE(finish_runs());
}

TEST_F(ProgramStarts, ToolsAndInternalEntries) {
    // The notes program: {command, component}, state 5 while it runs, its
    // entry names the component, the class and the task.
    hold_children();
    Active_Desk_Object = component_;
    Edit_Remarks();
    ASSERT_EQ(Running_Process_Count(), 1);
    EXPECT_EQ(component_->state, 5);
    for (const PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0) {
            EXPECT_EQ(std::string(e.title1), cp850("Träger Achse 3"));
            EXPECT_EQ(std::string(e.title2), "Traeger");
            EXPECT_EQ(std::string(e.task), "Bemerkungen verfassen");
            EXPECT_EQ(std::string(e.component_path), root_ + "/ABCD");
        }
    // The internal entries other than help are refused while it runs.
    run(MENU_KIND_INTERNAL, "_SHOW_ERROR_FILE");
    EXPECT_EQ(desk_said(),
              std::vector<std::string>({"Das Bauteil wird bereits verwendet.|Das Programm kann nicht gestartet werden."}));
    release_children();
    ASSERT_TRUE(finish_runs());
    QVESetEnv("STANDIN_WAIT", nullptr, 1);
    // The print key starts the print tool the same way.
    Active_Desk_Object = listed("ABCD");
    Print_With_Print_Program();
    ASSERT_TRUE(finish_runs());
    std::vector<RUN> runs = read_runs(log_);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]["argv0"], exec_ + "\\Randnotiz");
    EXPECT_EQ(runs[1]["argv0"], exec_ + "\\Fernsatz");
    EXPECT_EQ(runs[1]["argv1"], "ABCD");
    // The error list without an error file: the message, nothing started.
    desk_said().clear();
    run(MENU_KIND_INTERNAL, "_SHOW_ERROR_FILE");
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0].rfind("Bzgl. des zuletzt gestarteten", 0), 0u);
    EXPECT_EQ(QVEGetEnv("TROVOBJ"), nullptr);
    // The print entries start Fernsatz.
    run(MENU_KIND_INTERNAL, "_PRINT_KVL_FILE");
    ASSERT_TRUE(finish_runs());
    runs = read_runs(log_);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2]["argv0"], exec_ + "\\Fernsatz");
}

} // namespace compstart_test

namespace compstart_test {

class WaitingClock : public SheetTest {};

// The clock of SNDCLOCK.RPC in the middle of the screen over its shadow in
// the menu line's colour; the picture colours put back afterwards.
TEST_F(WaitingClock, ClockOverItsShadow) {
    ASSERT_FALSE(HasFatalFailure());
    const char* old = std::getenv("DATA");
    const std::optional<std::string> saved_data = old ? std::optional<std::string>(old) : std::nullopt;
    QVESetEnv("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str(), 1);
    int colours[7];
    Get_RPC_Color(colours);
    // The desk's colours, each its own, put back afterwards.
    int* const globals[] = {&BLACK_CI, &WHITE_CI, &BUTTON_CI, &MENUE_CI, &MENUE_SHAD_CI, &MENUE_SUN_CI, &MENUE_LIN_CI};
    const int chosen[] = {int(rgb(0, 0, 0)),     int(rgb(255, 255, 255)), int(rgb(200, 190, 170)), int(rgb(90, 140, 200)),
                          int(rgb(100, 100, 100)), int(rgb(250, 240, 120)), int(rgb(40, 60, 160))};
    int kept[7];
    for (int i = 0; i < 7; ++i) kept[i] = *globals[i], *globals[i] = chosen[i];
    pxFgc(WHITE_CI);
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Draw_Waiting_Clock();
    pxFlsh();
    const int x0 = NPIXEL_X / 2 - 48, y0 = NPIXEL_Y / 2 - 80, x1 = NPIXEL_X / 2 + 40, y1 = NPIXEL_Y / 2 + 2;
    const std::vector<uint32_t> pixels = grab(x0, y0, x1, y1);
    TempDir out{"waitclock"};
    const std::string path = out / "waiting_clock.png";
    ASSERT_EQ(0, plat_png_write(path.c_str(), pixels.data(), x1 - x0 + 1, y1 - y0 + 1, x1 - x0 + 1));
    EXPECT_TRUE(png_equals_new_golden(path, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/compstart/waiting_clock.png"));
    Set_RPC_Color(colours[0], colours[1], colours[2], colours[3], colours[4], colours[5], colours[6]);
    for (int i = 0; i < 7; ++i) *globals[i] = kept[i];
    if (saved_data) QVESetEnv("DATA", saved_data->c_str(), 1);
    else QVESetEnv("DATA", nullptr, 1);
}

} // namespace compstart_test

namespace compstart_test {

// The sheet "Bauteil in Bearbeitung" for a component a program works on:
// its look; break leaves it; "Prozeßfenster aktivieren" once the program
// has ended tells so.
class InWorkSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(tmp_.ok());
        exec_ = tmp_ / "EXEC";
        fs::create_directories(exec_);
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/component_standin", exec_ + "/stand");
        saved_checks_ = Start_Check_Hooks;
        saved_start_ = Desk_Start_Operations;
        Install_Desk_Draw_Operations();
        Reset_Process_Table();
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        QVESetEnv("STANDIN_WAIT", (tmp_ / "go").c_str(), 1);
    }
    void TearDown() override {
        write_file(tmp_ / "go", "go");
        QVESetEnv("STANDIN_WAIT", nullptr, 1);
        for (int i = 0; i < 1500 && Running_Process_Count() > 0; ++i) {
            Poll_Processes();
            if (Running_Process_Count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Reset_Process_Table();
        Desk_Message_Sink = nullptr;
        Start_Check_Hooks = saved_checks_;
        Desk_Start_Operations = saved_start_;
        DeskSheetTest::TearDown();
    }
    TempDir tmp_{"inwork"};
    std::string exec_;
    START_CHECK_HOOKS saved_checks_{};
    DESK_START_OPERATIONS saved_start_{};
};

TEST_F(InWorkSheet, WhoHoldsTheComponent) {
    const std::string program = exec_ + "/stand";
    const std::string component = tmp_ / "ORDNER/ABCD";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("ABCD"), nullptr};
    ASSERT_EQ(Start_Object_Process(argv, program.c_str(), component.c_str(), cp850("Träger Achse 3").c_str(),
                                   "TRAEGER", "Berechnen"),
              1);
    // Without asking: only the answer.
    EXPECT_EQ(Show_Object_In_Process(component.c_str(), 0), 1);
    EXPECT_TRUE(g_seen_sheets.empty());
    answer_with({{"Bauteil in Bearbeitung", 3, ""}});
    EXPECT_EQ(Show_Object_In_Process(component.c_str(), 1), 1);
    EXPECT_TRUE(looks("Bauteil in Bearbeitung", "compstart/in_work.png"));
    EXPECT_TRUE(desk_said().empty());
    // Ended meanwhile: the "more" button finds it out and says so; the
    // entry stays for the poller.
    write_file(tmp_ / "go", "go");
    answer_with({{"Bauteil in Bearbeitung", 2, ""}});
    for (int i = 0; i < 1500 && desk_said().empty(); ++i) {
        EXPECT_EQ(Show_Object_In_Process(component.c_str(), 1), 1);
        if (desk_said().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            answer_with({{"Bauteil in Bearbeitung", 2, ""}});
        }
    }
    EXPECT_EQ(desk_said(), std::vector<std::string>({cp850("Der Prozeß ist|soeben fertig|geworden.")}));
    EXPECT_EQ(Running_Process_Count(), 1);
    for (const PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0) {
            EXPECT_EQ(e.ended, 1);
        }
    Poll_Processes();
    EXPECT_EQ(Running_Process_Count(), 0);
    EXPECT_EQ(Show_Object_In_Process(component.c_str(), 1), 0);
}

} // namespace compstart_test
