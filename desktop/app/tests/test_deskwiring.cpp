// The desktop's wiring as its start-up leaves it: Install_Desk_Parts, the
// very function the program's start calls, run with nothing set by the
// test. Afterwards every hook that a sheet, a menu row or a tool-bar button
// of the running desktop reaches holds the program's own function (the
// hooks that only let a test answer a question stay empty: their empty
// value is the program's own path), no operation of the table is empty,
// and every row of the desk's menus and every button of its tool bar has
// an operation in the state in which the desktop offers it. A part whose
// installation goes missing from the start shows up here.
#include "desk_test_util.h"

#include "backup/backupsheet.h"
#include "backup/datacond.h"
#include "desk/deskconfigsheets.h"
#include "deskmenus.h"
#include "deskcopy.h"
#include "objects/deskcreate.h"
#include "deskdata.h"
#include "objects/deskdelete.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskhist.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "tools/desklogo.h"
#include "deskmain.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "register/deskregister.h"
#include "start/desksel.h"
#include "desk/desksettings.h"
#include "start/deskstart.h"
#include "tools/desktools.h"
#include "deskview.h"
#include "backup/diskstat.h"
#include "tools/drawer.h"
#include "tools/drawerbackup.h"
#include "backup/folderzip.h"
#include "tools/installtool.h"
#include "integrity.h"
#include "multichoice/multiaction.h"
#include "objects/namesheets.h"
#include "backup/packsheet.h"
#include "objects/probsheet.h"
#include "progreg.h"
#include "objects/pseudocomp.h"
#include "start/startchecks.h"
#include "storage/storage.h"
#include "programs/xobject.h"

#include "qvemenu.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace deskwiring_test {

// One hook: its name, whether it is set, and whether the program sets it
// (wired) or leaves it to a test's answer (empty: the program's own path).
struct Slot {
    std::string name;
    bool set;
    bool wired;
};
#define W(table, member) Slot{#table "." #member, table.member != nullptr, true}
#define T(table, member) Slot{#table "." #member, table.member != nullptr, false}
// Empty by design: the caller does it itself (the package sheet draws the
// loaded object, the main loop redraws the tool bar after every action),
// the multiple choice keeps no changed flag, class 902 keeps the menu of
// its own definition.
#define E(table, member) T(table, member)

// A hook struct, every member named: a member added to the struct must be
// placed here, as wired or as a test's answer.
template <typename Hooks, size_t N>
void table(std::vector<Slot>& out, const Slot (&slots)[N]) {
    static_assert(sizeof(Hooks) == N * sizeof(void*), "every member of the hook struct named");
    out.insert(out.end(), slots, slots + N);
}

std::vector<Slot> all_slots() {
    std::vector<Slot> s;
    table<DESK_CREATE_HOOKS>(s, {T(Desk_Create_Hooks, free_bytes), W(Desk_Create_Hooks, choose_class),
                                 T(Desk_Create_Hooks, place), T(Desk_Create_Hooks, project_sheet),
                                 T(Desk_Create_Hooks, component_sheet), W(Desk_Create_Hooks, pseudo_sheet),
                                 W(Desk_Create_Hooks, edit_link_object), W(Desk_Create_Hooks, panel_shows_waste_bin),
                                 W(Desk_Create_Hooks, put_into_storage), W(Desk_Create_Hooks, write_curob_file),
                                 W(Desk_Create_Hooks, start_object_process), W(Desk_Create_Hooks, run_menu_entry),
                                 T(Desk_Create_Hooks, show_menu)});
    table<NAME_SHEET_HOOKS>(s, {W(Name_Sheet_Hooks, choose_problem_class), W(Name_Sheet_Hooks, pseudo_name_sheet)});
    table<DESK_POINTER_HOOKS>(
        s, {W(Desk_Pointer_Hooks, draw_object), W(Desk_Pointer_Hooks, open_folder),
            W(Desk_Pointer_Hooks, poll_processes), W(Desk_Pointer_Hooks, process_ended),
            W(Desk_Pointer_Hooks, animation_flags), W(Desk_Pointer_Hooks, show_object_info),
            W(Desk_Pointer_Hooks, move_object), W(Desk_Pointer_Hooks, pseudo_component_action),
            W(Desk_Pointer_Hooks, set_class_data_path), W(Desk_Pointer_Hooks, clear_data_path),
            W(Desk_Pointer_Hooks, run_menu_entry), W(Desk_Pointer_Hooks, show_component_menu),
            W(Desk_Pointer_Hooks, open_external_component), W(Desk_Pointer_Hooks, open_document_link),
            W(Desk_Pointer_Hooks, run_cookie), W(Desk_Pointer_Hooks, pseudo_name_sheet),
            W(Desk_Pointer_Hooks, component_name_sheet), W(Desk_Pointer_Hooks, project_properties_sheet),
            W(Desk_Pointer_Hooks, edit_link_object)});
    table<DESK_START_OPERATIONS>(
        s, {W(Desk_Start_Operations, write_desktop_index), W(Desk_Start_Operations, read_desktop_index),
            W(Desk_Start_Operations, write_navigation), W(Desk_Start_Operations, read_navigation),
            W(Desk_Start_Operations, ensure_folder_symbol), W(Desk_Start_Operations, integrity_test),
            W(Desk_Start_Operations, recover_external_work_copies), W(Desk_Start_Operations, main_sheet_ready),
            W(Desk_Start_Operations, reset_storage_panel), W(Desk_Start_Operations, reload_storage_lists),
            W(Desk_Start_Operations, remind_storage_not_empty), W(Desk_Start_Operations, redraw_desk_area),
            W(Desk_Start_Operations, write_organizer_list), W(Desk_Start_Operations, write_program_lists),
            W(Desk_Start_Operations, save_number_store), W(Desk_Start_Operations, close_desktop_index)});
    table<DRAWER_HOOKS>(s, {W(Drawer_Hooks, write_curob_file), T(Drawer_Hooks, print_jobs_active),
                            T(Drawer_Hooks, question), T(Drawer_Hooks, end_desktop),
                            W(Drawer_Hooks, close_storage_panel), W(Drawer_Hooks, open_storage_panel),
                            W(Drawer_Hooks, opening_animation)});
    table<STORAGE_HOOKS>(s, {W(Storage_Hooks, redraw_list), T(Storage_Hooks, ask_transfer_mode),
                             T(Storage_Hooks, question), T(Storage_Hooks, keep_days_sheet),
                             T(Storage_Hooks, empty_pause), T(Storage_Hooks, names_in_use)});
    table<DESK_CONFIG_HOOKS>(s, {W(Desk_Config_Hooks, settings_sheet)});
    table<DRAWER_BACKUP_HOOKS>(s, {W(Drawer_Backup_Hooks, choose_backup_path), T(Drawer_Backup_Hooks, sheet),
                                   T(Drawer_Backup_Hooks, refresh_question), T(Drawer_Backup_Hooks, question)});
    table<INSTALL_TOOL_HOOKS>(s, {T(Install_Tool_Hooks, question), W(Install_Tool_Hooks, choose_directory),
                                  W(Install_Tool_Hooks, logo_sheet), W(Install_Tool_Hooks, logo_install),
                                  T(Install_Tool_Hooks, reload_registry), T(Install_Tool_Hooks, wait)});
    table<DESK_REGISTER_HOOKS>(s, {T(Desk_Register_Hooks, desk_has_processes),
                                   T(Desk_Register_Hooks, refresh_process_states),
                                   T(Desk_Register_Hooks, browse_for_folder)});
    table<DESK_DRAW_HOOKS>(s, {W(Desk_Draw_Hooks, redraw_folder_bar), W(Desk_Draw_Hooks, draw_choice_frames)});
    table<XOBJECT_HOOKS>(s, {T(Xobject_Hooks, choose_file), T(Xobject_Hooks, confirm_convert)});
    table<FOLDER_ZIP_HOOKS>(s, {T(Folder_Zip_Hooks, choose_export), T(Folder_Zip_Hooks, choose_file),
                                T(Folder_Zip_Hooks, place)});
    table<PACKAGE_SHEET_HOOKS>(s, {T(Package_Sheet_Hooks, file_dialog)});
    table<START_CHECK_HOOKS>(s, {W(Start_Check_Hooks, files_moving), W(Start_Check_Hooks, components_in_work),
                                 W(Start_Check_Hooks, draw_state_mark), T(Start_Check_Hooks, clean_temp_folders),
                                 W(Start_Check_Hooks, reset_folder_depth)});
    table<DESK_CHOICE_HOOKS>(s, {W(Desk_Choice_Hooks, new_desk), W(Desk_Choice_Hooks, rename_desk),
                                 W(Desk_Choice_Hooks, delete_desk), W(Desk_Choice_Hooks, programs_running)});
    table<MULTI_ACTION_HOOKS>(s, {T(Multi_Action_Hooks, disk_free), T(Multi_Action_Hooks, choose_backup_path)});
    table<PSEUDO_HOOKS>(s, {T(Pseudo_Hooks, object_text), W(Pseudo_Hooks, edit_link_object),
                            W(Pseudo_Hooks, run_menu_entry)});
    table<DESK_OBJECT_HOOKS>(
        s, {T(Desk_Object_Hooks, question), W(Desk_Object_Hooks, folder_has_processes),
            W(Desk_Object_Hooks, add_object_to_choice), W(Desk_Object_Hooks, move_object_to_waste_bin),
            E(Desk_Object_Hooks, choice_changed), W(Desk_Object_Hooks, choose_copy_categories),
            E(Desk_Object_Hooks, raise_refresh), T(Desk_Object_Hooks, decompress_question)});
    table<LOGO_HOOKS>(s, {T(Logo_Hooks, wait)});
    table<DESK_SETTINGS_HOOKS>(s, {W(Desk_Settings_Hooks, get_transfer), W(Desk_Settings_Hooks, set_transfer),
                                   W(Desk_Settings_Hooks, save_storage_settings)});
    table<DESK_LAYOUT_HOOKS>(s, {W(Desk_Layout_Hooks, opening_animation), W(Desk_Layout_Hooks, copy_marked)});
    table<DATA_CONDITION_HOOKS>(s, {T(Data_Condition_Hooks, backup), T(Data_Condition_Hooks, choose_file),
                                    T(Data_Condition_Hooks, mail)});
    table<DESK_TOOL_HOOKS>(s, {T(Desk_Tool_Hooks, hardware_sheet), T(Desk_Tool_Hooks, desk_config_sheet),
                               T(Desk_Tool_Hooks, installations_tool), T(Desk_Tool_Hooks, messenger_sheet),
                               T(Desk_Tool_Hooks, calculator), T(Desk_Tool_Hooks, help),
                               T(Desk_Tool_Hooks, internet_panel), T(Desk_Tool_Hooks, open_address)});
    table<PACKAGE_LOAD_HOOKS>(s, {W(Package_Load_Hooks, place), E(Package_Load_Hooks, redraw)});
    table<INTEGRITY_HOOKS>(s, {W(Integrity_Hooks, space_ok), W(Integrity_Hooks, open_protocol),
                               W(Integrity_Hooks, close_protocol), W(Integrity_Hooks, line),
                               W(Integrity_Hooks, separator), W(Integrity_Hooks, progress_mark),
                               W(Integrity_Hooks, warning), W(Integrity_Hooks, busy),
                               W(Integrity_Hooks, write_open_folder), W(Integrity_Hooks, reread_open_folder)});
    table<PROGRAM_REGISTRY_HOOKS>(s, {W(Program_Registry_Hooks, menu_runner),
                                      W(Program_Registry_Hooks, pseudo_classes_added),
                                      W(Program_Registry_Hooks, auftakt_class), W(Program_Registry_Hooks, drawer_tool),
                                      E(Program_Registry_Hooks, document_menu), T(Program_Registry_Hooks, help_file)});
    table<DESK_HISTORY_HOOKS>(s, {W(Desk_History_Hooks, view_text_document), W(Desk_History_Hooks, redraw_object)});
    table<DESK_INDEX_HOOKS>(s, {W(Desk_Index_Hooks, update_scrolling), W(Desk_Index_Hooks, object_reach)});
    table<DISK_STAT_QUERIES>(s, {W(Disk_Stat_Queries, disk_free), W(Disk_Stat_Queries, drive_error),
                                 W(Disk_Stat_Queries, clear_drive_error), W(Disk_Stat_Queries, memory)});
    s.push_back(Slot{"Check_Object_In_Process", Check_Object_In_Process != nullptr, true});
    return s;
}

TEST(DeskWiring, TheStartFillsEveryHookTheDeskReaches) {
    Install_Desk_Parts();
    std::vector<std::string> empty, answered;
    for (const Slot& slot : all_slots()) {
        if (slot.wired && !slot.set) empty.push_back(slot.name);
        if (!slot.wired && slot.set) answered.push_back(slot.name);
    }
    EXPECT_EQ(empty, std::vector<std::string>{}) << "hooks the start leaves empty";
    EXPECT_EQ(answered, std::vector<std::string>{}) << "answers of tests set by the start";
    EXPECT_EQ(Empty_Desk_Operations(), std::vector<std::string>{});
    // The program's own functions where the hook names one.
    EXPECT_EQ(Desk_Create_Hooks.choose_class, &Choose_New_Object_Class);
    EXPECT_EQ(Name_Sheet_Hooks.choose_problem_class, &Choose_Problem_Class);
    EXPECT_EQ(Desk_Start_Operations.main_sheet_ready, &Main_Sheet_Ready);
    EXPECT_EQ(Desk_Pointer_Hooks.draw_object, &Draw_Desk_Object);
}

// The rows of a menu as the desk builds it (keys of its rows, sub-menus
// followed).
std::vector<std::string> g_menu_keys;
void collect_keys(const QVE_MENUE* m) {
    for (int i = 0; m && i < m->n; ++i) {
        if (m->items[i].sub)
            collect_keys(m->items[i].sub);
        else if (m->items[i].data)
            g_menu_keys.push_back(static_cast<const char*>(m->items[i].data));
    }
}

struct DeskState {
    const char* name;
    int kind;    // the active object's kind, -1 none
    bool tool;   // the active object is a tool of the row
    bool drawer; // the drawer open
    bool choice; // multiple choice
    bool marked; // a component marked for copying
    std::vector<int> codes;
    std::vector<std::string> keys;
};

// Every tool-bar button and key code and every menu row the desk offers in
// a state reaches an operation in that state.
TEST(DeskWiring, EveryButtonAndMenuRowHasItsOperation) {
    Install_Desk_Parts();
    const int NONE = -1, COMP = DESK_KIND_COMPONENT, FOLDER = DESK_KIND_FOLDER, LINK = DESK_KIND_EXTERNAL,
              LIST = DESK_KIND_PRINT_LIST, DRAWER_TOOL = DESK_KIND_DRAWER_PROGRAM, TOOL = DESK_KIND_TOOL4;
    const std::vector<std::string> component_keys = {"_CAD_MENUE", "COPY",      "_DATACONDITION", "_COPY",
                                                     "_POSTAMT",   "_DELETE",   "_OBJEKTNAME",    "_FREETEXT",
                                                     "HISTORY",    "_PROBLEMKLASSE", "_XOBJECT"};
    const DeskState states[] = {
        {"desk", NONE, false, false, false, false, {11, 12, 13, 16, 21, 22, 23, 24, 30, 31, 32, 62}, {}},
        {"desk, copy marked", NONE, false, false, false, true, {15}, {"_DROP"}},
        {"component", COMP, false, false, false, false, {14, 16, 17, 18, 19, 20, 23, 60, 61}, component_keys},
        {"folder", FOLDER, false, false, false, false, {16, 17, 20, 23}, {}},
        {"link", LINK, false, false, false, false, {17, 20, 23}, {}},
        {"print list", LIST, false, false, false, false, {17, 18, 20, 23}, {"_RUNCOOKIE", "_DEAKTIVATECOOKIE"}},
        {"tool of the row", TOOL, true, false, false, false, {17, 23},
         {"_RUNCOOKIE", "_DEAKTIVATECOOKIE", "_HELPCOOKIE"}},
        {"drawer", NONE, false, true, false, false, {16, 23, 24},
         {"_SAVEDRAWER", "_LOADDRAWER", "_REFRESHDRAWER", "_CLOSEDRAWER"}},
        {"drawer tool", DRAWER_TOOL, false, true, false, false, {17, 23},
         {"_RUNCOOKIE", "_DEAKTIVATECOOKIE", "_HELPCOOKIE"}},
        {"multiple choice", NONE, false, false, true, false, {20, 22, 23, 24}, {}},
    };
    DESKTOP_OBJECT object{}, tool{};
    std::strcpy(object.name, "ABCD");
    std::strcpy(tool.name, "#HILFE");
    for (const DeskState& st : states) {
        SCOPED_TRACE(st.name);
        DESKV.head = DESKV.tail = nullptr;
        DESKV.tools = nullptr;
        Clear_Copy_Mark();
        Active_Desk_Object = nullptr;
        object.kind = int16_t(st.kind);
        object.next = nullptr;
        tool.kind = int16_t(st.kind);
        tool.next = nullptr;
        if (st.tool) {
            DESKV.tools = &tool;
            Active_Desk_Object = &tool;
        } else if (st.kind >= 0) {
            DESKV.head = DESKV.tail = &object;
            Active_Desk_Object = &object;
        }
        DESKV.drawer_open = st.drawer;
        DESKV.multiple_choice = st.choice;
        if (st.marked) Set_Copy_Mark(&object, "C:\\ROOT", 1);
        for (int code : st.codes) EXPECT_TRUE(Desk_Code_Available(code)) << "code " << code;
        std::vector<std::string> keys = st.keys;
        // The rows of the menus the desk shows in this state, as it builds
        // them.
        g_menu_keys.clear();
        Desk_Menu_Shown = [](QVE_MENUE* m) { collect_keys(m); };
        Desk_Operations_Menu_Shown = [](QVE_MENUE* m) { collect_keys(m); };
        if (!st.drawer && !st.choice && st.kind < 0) Show_Desk_Menu();
        if (st.kind == FOLDER) Show_Folder_Menu();
        if (st.kind == LINK) Show_Link_Menu();
        if (st.choice) Show_Multiple_Choice_Menu();
        Desk_Menu_Shown = nullptr;
        Desk_Operations_Menu_Shown = nullptr;
        if (st.kind == COMP) {
            // The component menu greys the rows the desk has no operation
            // for: after "Berechnung" and "Druckausgabe" (the class's own
            // menus) none is grey.
            const QVE_MENUE* m = Prepare_Component_Menu(&object);
            ASSERT_NE(m, nullptr);
            for (int i = 2; i < m->n; ++i) {
                EXPECT_EQ(m->items[i].active, 1) << m->items[i].text;
                for (int j = 0; m->items[i].sub && j < m->items[i].sub->n; ++j)
                    EXPECT_EQ(m->items[i].sub->items[j].active, 1) << m->items[i].sub->items[j].text;
            }
        }
        keys.insert(keys.end(), g_menu_keys.begin(), g_menu_keys.end());
        for (const std::string& key : keys) {
            // Rows that stay grey until their state allows them.
            if (key == "_DROP" && !st.marked) continue;
            EXPECT_TRUE(Desk_Key_Available(key.c_str())) << "menu key " << key;
        }
    }
    Clear_Copy_Mark();
    Active_Desk_Object = nullptr;
    DESKV.drawer_open = 0;
    DESKV.multiple_choice = 0;
    DESKV.head = DESKV.tail = DESKV.tools = nullptr;
}

} // namespace deskwiring_test
