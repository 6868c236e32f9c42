// The desktop's main program in parts: the patch question's table, the
// keys of the main sheet, the desk menu's last row at the desk top and in
// a project folder, the table of operations other parts bring (its empty
// entries, their notice) and what the drawer's DRAW value must be.
#include "sheet_answer_util.h"
#include "program_hooks_util.h"

#include "desk/deskdispatch.h"
#include "deskmenus.h"
#include "deskmain.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "programs/deskprograms.h"
#include "deskview.h"
#include "start/desksignal.h"

#include "plat/registry.h"
#include "plat/text.h"
#include "qvereg.h"
#include "qvemenu.h"

#include <signal.h>

namespace deskmain_test {

TEST(DeskMainPatch, QuestionOnlyWhileNotAnswered) {
    const struct {
        const char* stored;
        int asked;
    } cases[] = {{"1", 0}, {"-1", 0}, {"2", 0}, {"0", 1}, {"x", 1}, {"", 1}, {nullptr, 1}, {" 1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Patch_Question_Needed(c.stored), c.asked) << (c.stored ? c.stored : "(none)");
}

TEST(DeskMainKeys, CodesByKeyAndActiveKind) {
    const int NONE = -1, COMP = DESK_KIND_COMPONENT, FOLDER = DESK_KIND_FOLDER;
    const struct {
        int key, kind, blocked, code;
    } cases[] = {
        {339, COMP, 0, 20}, {339, FOLDER, 0, 20}, {339, NONE, 0, 0},   // Delete
        {3, COMP, 0, 14},   {3, FOLDER, 0, 0},    {3, NONE, 0, 0},     // Ctrl+C
        {22, NONE, 0, 15},  {22, COMP, 0, 15},                         // Ctrl+V
        {16, COMP, 0, 60},  {16, NONE, 0, 0},                          // Ctrl+P
        {17, COMP, 0, 61},  {17, NONE, 0, 62},    {17, FOLDER, 0, 0},  // Ctrl+Q
        {14, NONE, 0, 13},  {14, COMP, 0, 13},                         // Ctrl+N
        {'a', COMP, 0, 0},  {27, NONE, 0, 0},
        // The drawer open, multiple choice, the backup selection.
        {339, COMP, 1, 0},  {3, COMP, 1, 0},      {17, NONE, 1, 0},    {14, NONE, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Desk_Key_Code(c.key, c.kind, c.blocked), c.code) << c.key << " " << c.kind << " " << c.blocked;
}

std::string g_last_row;
int g_rows = 0;

TEST(DeskMainMenus, DeskMenuEndsWithCloseOrEnd) {
    Desk_Menu_Shown = [](QVE_MENUE* m) {
        g_rows = m->n;
        g_last_row = m->items[m->n - 1].text;
    };
    const int depth = DESKV.depth;
    for (int d : {0, 1, 2}) {
        DESKV.depth = d;
        g_rows = 0;
        Show_Desk_Menu();
        EXPECT_EQ(g_rows, 8);
        EXPECT_EQ(g_last_row, d > 0 ? plat_utf8_to_cp850("Projekt schließen") : "Arbeit beenden") << d;
    }
    DESKV.depth = depth;
    Desk_Menu_Shown = nullptr;
}

std::vector<std::string> g_notices;

TEST(DeskMainOperations, EmptyEntriesAndTheirNotice) {
    // What later parts of the desktop still have to bring once the program
    // starts, the process table and the batch list are in; each part takes
    // its names off this list.
    SavedProgramHooks saved_hooks;
    Install_Program_Operations();
    const std::vector<std::string> empty = {
        "Recover_External_Work_Copies", "Install_Communication_Layer",
        "Define_Storage_Panel_Areas", "Free_Storage_Panel_Areas", "Draw_Storage_Panel_Edge", "Reshape_Storage_Panel",
        "Remind_Storage_Not_Empty", "Close_Storage_Panel", "Handle_Storage_Panel_Press", "Handle_Storage_Panel_Event",
        "Start_Multiple_Choice", "Finish_Multiple_Choice", "Handle_Choice_Mode_Mouse", "Redraw_Chosen_Objects",
        "Save_Chosen_Objects", "MC_REMOVE", "MC_REMCAT", "MC_DEACTV", "MC_ACTIVATE", "Select_Backups",
        "Edit_Data_Condition", "Export_Folder_Zip", "Open_External_Component", "Convert_To_External_Component",
        "Edit_Link_Object", "Import_External_Component", "Send_Input_Data_Mail",
        "Load_Package_Sheet", "Disk_Statistics_Sheet", "Memory_Setting_Sheet"};
    EXPECT_EQ(Empty_Desk_Operations(), empty);

    // An empty entry: its notice, nothing run; a quiet call skips it.
    auto* sink = Desk_Message_Sink;
    Desk_Message_Sink = [](const char* const* lines, int n) {
        for (int i = 0; i < n; ++i) g_notices.push_back(lines[i]);
    };
    g_notices.clear();
    EXPECT_EQ(Run_Desk_Operation(OP_SELECT_BACKUPS), 0);
    EXPECT_EQ(Call_Desk_Operation(OP_INSTALL_COMMUNICATION_LAYER), 0);
    // A filled one runs quietly (nothing recorded: the poller does nothing).
    EXPECT_EQ(Call_Desk_Operation(OP_POLL_PROCESSES), 1);
    EXPECT_EQ(g_notices, std::vector<std::string>{"Sicherungen laden: in dieser Version noch nicht verf\x81gbar"});

    // Through the dispatch: the menu key and the code reach the same
    // notice; a filled entry runs instead.
    Install_Desk_Dispatch();
    Install_Desk_Operation_Rows();
    g_notices.clear();
    EXPECT_EQ(Dispatch_Desk_Key("_LOAD"), 1);
    DESKTOP_OBJECT* active = Active_Desk_Object;
    Active_Desk_Object = nullptr;
    EXPECT_EQ(Dispatch_Desk_Code(62), 1);
    EXPECT_EQ(g_notices, (std::vector<std::string>{"Sicherungen laden: in dieser Version noch nicht verf\x81gbar",
                                                   "Paket laden: in dieser Version noch nicht verf\x81gbar"}));
    static int runs;
    runs = 0;
    Desk_Operations[OP_LOAD_PACKAGE_SHEET].run = [] { ++runs; };
    g_notices.clear();
    EXPECT_EQ(Dispatch_Desk_Code(62), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(g_notices.empty());
    Desk_Operations[OP_LOAD_PACKAGE_SHEET].run = nullptr;
    Active_Desk_Object = active;
    Desk_Message_Sink = sink;
    // The dispatch back to the desk's own rows.
    Install_Desk_Dispatch();
}

TEST(DeskMainDraw, OnlyExactlyOnOpensTheDrawer) {
    const struct {
        const char* value;
        int opens;
    } cases[] = {{"ON", 1}, {"on", 0}, {"ON ", 0}, {"OFF", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(Draw_Opens_Drawer(c.value), c.opens) << (c.value ? c.value : "(unset)");
}

} // namespace deskmain_test

namespace deskmain_test {

class DeskMainPatchSheet : public DeskSheetTest {};

// The question on the screen: asked only while NachzugAutoMode is not
// answered; " ja " (Return, the first focus) stores 1, "nein" -1.
TEST_F(DeskMainPatchSheet, AskedAndStored) {
    const struct {
        const char* stored; // null: none
        const char* key;    // "nein": its button; null: not asked
        const char* after;
    } cases[] = {
        {"1", nullptr, "1"}, {"-1", nullptr, "-1"}, {"0", "Return", "1"},
        {"x", "nein", "-1"}, {nullptr, "Return", "1"},
    };
    bool looked = false;
    for (const auto& c : cases) {
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        if (c.stored) ASSERT_EQ(QVESetUserString("NachzugAutoMode", c.stored), 1);
        else plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "NachzugAutoMode");
        std::vector<SheetAnswer> answers;
        if (c.key && std::string(c.key) == "nein") answers.push_back({"automatische Patchkontrolle", 2, ""});
        else if (c.key) answers.push_back({"automatische Patchkontrolle", 0, c.key});
        answer_with(answers);
        Ask_Patch_Check();
        const std::string stored_text = c.stored ? c.stored : "(none)";
        EXPECT_EQ(titles(), c.key ? std::vector<std::string>{"automatische Patchkontrolle"}
                                  : std::vector<std::string>{})
            << stored_text;
        EXPECT_TRUE(g_answers.empty());
        char value[10] = "";
        EXPECT_EQ(QVEGetUserString("NachzugAutoMode", value, sizeof value), 1);
        EXPECT_STREQ(value, c.after) << stored_text;
        if (c.key && !looked) {
            looked = true;
            EXPECT_TRUE(looks("automatische Patchkontrolle", "deskmain/patch_question.png"));
        }
    }
}

// The session's end handled from early in the start-up: a SIGTERM before
// the whole signal handling stands stays pending when that takes over and
// reaches the session-end function (not the end function); removing the
// handling gives SIGTERM back what it had, with or without the takeover.
int g_session_ends = 0, g_ends = 0;

TEST(DeskMainSessionEnd, EarlySigtermStaysPendingAndSigtermIsGivenBack) {
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    for (const bool takeover : {true, false}) {
        SCOPED_TRACE(takeover ? "whole handling later" : "removed early");
        g_session_ends = g_ends = 0;
        Install_Session_End_Handling([] { ++g_session_ends; });
        struct sigaction early {};
        ASSERT_EQ(sigaction(SIGTERM, nullptr, &early), 0);
        EXPECT_NE(early.sa_handler, before.sa_handler);
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_EQ(Signal_Record.pending, 1);
        EXPECT_EQ(Signal_Record.terminate, 1);
        if (takeover) {
            Install_Signal_Handling([] { ++g_ends; }, [] { ++g_session_ends; });
            EXPECT_EQ(Signal_Record.pending, 1);
            EXPECT_EQ(Signal_Record.terminate, 1);
        }
        Show_Signal_Sheet();
        EXPECT_EQ(g_session_ends, 1);
        EXPECT_EQ(g_ends, 0);
        EXPECT_EQ(Signal_Record.pending, 0);
        Remove_Signal_Handling();
        struct sigaction after {};
        ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

} // namespace deskmain_test
