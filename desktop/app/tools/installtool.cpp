// Removing a component program and installing logos. FILELIST.DEF comes
// with the program: its lines are trusted only as far as they name files
// inside DATA and DRAM, so a line "<DATA>..\x" deletes nothing outside.
#include "installtool.h"

#include "objects/deskdelete.h"
#include "desk/deskdraw.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskservices.h"
#include "deskview.h"
#include "dirtree.h"
#include "drawer.h"
#include "progreg.h"
#include "objects/pseudocomp.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

// Runs the installations sheet, where the user either installs logos from a medium or removes a
// component program. The sheet builds its rows from the program registry, and only after it has
// closed does the choice start one of the two actions. A removal asks first, deletes the files the
// program's own list names and then its folder, and finally brings registry, drawer and program
// lists back in step with the disk. The hooks are looked up at the moment of each call, so they
// can be set at any time before the step that uses them.
INSTALL_TOOL_HOOKS Install_Tool_Hooks;

namespace {

namespace fs = std::filesystem;

// An unset variable becomes an empty string, which lets Remove_Program_Files test for a missing
// EXEC with empty().
std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// Strips only the end of the string: blanks from the padded program names and the line end that
// fgets leaves. Leading blanks stay, so an indented list line matches no prefix in delete_listed.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// The canonical native path, or "" when it cannot be resolved.
fs::path resolved(const std::string& system_path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(plat_native(system_path)), ec);
    return ec ? fs::path() : p;
}

// Compares whole path components, not characters: /q/data2/x is not inside /q/data, because
// "data2" differs from "data". The folder itself does not count as inside, since at least one
// component must be left over after the folder's own. An unresolved (empty) path on either side
// gives false.
bool inside(const fs::path& file, const fs::path& folder) {
    if (file.empty() || folder.empty()) return false;
    auto f = file.begin(), d = folder.begin();
    for (; d != folder.end(); ++d, ++f) {
        if (d->empty()) continue; // a trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    return f != file.end();
}

void delete_listed(const std::string& list) {
    FILE* f = std::fopen(plat_native(list).c_str(), "rb");
    if (!f) return;
    // Both folders go through the same resolution as the targets below; otherwise a link or a ".."
    // in the variable's value would make the component comparison fail.
    const fs::path data = resolved(env("DATA")), dram = resolved(env("DRAM"));
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        const std::string l = trimmed(line);
        std::string base, rest;
        const fs::path* folder = nullptr;
        if (l.rfind("<DATA>", 0) == 0) {
            // Both prefixes are six characters long, so with DATA = C:\Q the line "<DATA>\x.dat"
            // leaves "\x.dat" and gives C:\Q\x.dat.
            base = env("DATA"), rest = l.substr(6), folder = &data;
        } else if (l.rfind("<DRAM>", 0) == 0) {
            base = env("DRAM"), rest = l.substr(6), folder = &dram;
        } else {
            continue;
        }
        // Resolving comes before the test, so that ".." parts and links are already followed when
        // inside() judges the path.
        const fs::path target = resolved(base + rest);
        if (!inside(target, *folder)) continue;
        std::error_code ec;
        // fs::remove would also delete an empty directory, so a line naming a directory is passed
        // over here.
        if (fs::is_directory(fs::symlink_status(target, ec))) continue;
        // The error code keeps fs::remove from throwing; a listed file that is already gone does
        // not stop the rest of the list.
        fs::remove(target, ec);
    }
    std::fclose(f);
}

// Guards a recursive delete: a blank name or "." would mean EXEC itself, ".." its parent. The name
// is trimmed before the test because Remove_Program_Files trims it too when it builds the path.
bool plain_folder_name(const char* folder) {
    if (!folder || !*folder) return false;
    const std::string f = trimmed(folder);
    if (f.empty() || f == "." || f == "..") return false;
    return f.find_first_of("\\/:") == std::string::npos;
}

} // namespace

std::vector<INSTALL_PROGRAM_ROW> Installation_Program_List() {
    std::vector<INSTALL_PROGRAM_ROW> rows;
    std::string last;
    for (int i = 1; i < Program_Class_Count; ++i) {
        const PROGRAM_CLASS& c = Program_Class_Table[i];
        if (Is_Pseudo_Class(c.class_no)) continue;
        // Compares with the last row's program only, so entries of one program collapse when they
        // are adjacent or parted by pseudo-classes alone. The rows.empty() test lets the first
        // program through even if its name is empty.
        if (!rows.empty() && last == c.program_name) continue;
        last = c.program_name;
        char name[40];
        // The padding lines up the folder column in the fixed font: "ABC" becomes "ABC" and five
        // blanks.
        std::snprintf(name, sizeof name, "%-8s", c.program_name);
        rows.push_back({name, c.folder});
    }
    return rows;
}

std::vector<std::string> Installation_Warning_Lines(const char* program_name) {
    // Rows carry the padded name, so both sides of the comparison below are trimmed.
    const std::string name = trimmed(program_name ? program_name : "");
    std::vector<std::string> lines = {
        plat_utf8_to_cp850("Wenn Sie das ausgewählte Programm ") + name,
        plat_utf8_to_cp850("aus dem QVE-System entfernen, dann können folgende"),
        "Problemklassen nicht mehr bearbeitet werden:", " "};
    for (int i = 1; i < Program_Class_Count; ++i)
        if (trimmed(Program_Class_Table[i].program_name) == name) lines.push_back(Program_Class_Table[i].class_name);
    lines.push_back(" ");
    lines.push_back("Wollen Sie das wirklich?");
    return lines;
}

int Remove_Program_Files(const char* folder) {
    if (!plain_folder_name(folder)) return 0;
    const std::string exec = env("EXEC");
    // Without EXEC the path would start at the root, "\" plus the folder name, and that tree would
    // be deleted.
    if (exec.empty()) return 0;
    const std::string dir = exec + "\\" + trimmed(folder);
    // The list lies in the folder that is about to go, so it has to be worked through first.
    delete_listed(dir + "\\FILELIST.DEF");
    std::string buffer = dir + "\\";
    // The length covers the used part including the final backslash, 14 for C:\Q\EXEC\ABC\, while
    // the resize adds 4096 spare bytes behind it for the callee to work in.
    const int length = int(buffer.size());
    buffer.resize(buffer.size() + 4096);
    return Remove_Directory_Tree(buffer.data(), length);
}

namespace {

// The warning before a removal, titled and with the warning symbol; yes
// first.
int ask_removal(const std::vector<std::string>& lines) {
    if (Install_Tool_Hooks.question) return Install_Tool_Hooks.question(lines);
    Init_Message();
    Set_Message_Title("WARNUNG!");
    for (const std::string& l : lines) Fill_Message(l.c_str());
    Set_Message_Symbol(2, 4, -40, -8);
    // Any answer other than 1 counts as no.
    return Answer_is_Yes(1) == 1 ? 1 : 0;
}

// The sheet that stands while the program goes: its name and "wird aus
// QVE entfernt!".
void open_removal_sheet(const std::string& program) {
    // The sheet is 280 by 100 pixels; on a 640 by 480 screen it runs from 180,190 to 459,289. It
    // is left open on return, and the caller must close it with Undefine_Prop_Sheet.
    const int x1 = NPIXEL_X / 2 - 140, y1 = NPIXEL_Y / 2 - 50;
    const int update = pxBuff(-1);
    // Centred, and wide enough for its second line in the desktop's font.
    Define_Prop_Sheet(x1, y1, x1 + 279, y1 + 99, 1, 0, "Bitte warten", 1, 1);
    Activate_Prop_Sheet();
    Draw_Funny_Text_to_PS(x1 + 70, y1 + 62, program.c_str(), 1, 2);
    Draw_Funny_Text_to_PS(x1 + 35, y1 + 80, "wird aus QVE entfernt!", 4096, 2);
    pxBuff(update);
    pxFlsh();
}

void pause_ms(int ms) {
    if (Install_Tool_Hooks.wait)
        Install_Tool_Hooks.wait(ms);
    else
        QVESleep(ms);
}

} // namespace

int Remove_Installed_Program(const INSTALL_PROGRAM_ROW& row) {
    if (!ask_removal(Installation_Warning_Lines(row.name.c_str()))) return 0;
    // Remove_Program_Files makes the same test, but here the user gets a message and nothing has
    // been touched yet.
    if (!plain_folder_name(row.folder.c_str())) {
        const char* refuse[] = {"Der Programmordner", row.folder.c_str(), "kann nicht entfernt werden."};
        Desk_Message(refuse, 3);
        return 0;
    }
    char here[4096];
    // Reading the drawer changes the working directory to DATA; the old one is kept for the end of
    // the function.
    const bool have_here = getcwd(here, sizeof here) != nullptr;
    open_removal_sheet(trimmed(row.name));
    Remove_Program_Files(row.folder.c_str());
    if (Active_Desk_Object) Deactivate_Cookie();
    Active_Desk_Object = nullptr;
    // Only an open drawer is the folder's list: with the drawer closed the
    // folder's objects must not land in DRAWER.DEF.
    const bool drawer = DESKV.drawer_open != 0;
    // Has to come before Read_Drawer, which loads the drawer again from what is stored.
    if (drawer) Write_Drawer();
    Free_Program_Tools();
    if (Install_Tool_Hooks.reload_registry)
        Install_Tool_Hooks.reload_registry();
    else
        Load_Program_Registry();
    // Read_Drawer runs only once DATA is the working directory; if the change fails, the drawer is
    // not read again.
    if (drawer && chdir(plat_native(env("DATA")).c_str()) == 0) Read_Drawer();
    // Follows the registry reload, so that the lists are written from the new state.
    Write_Program_Lists();
    // The sheet stays a moment, so that the user can read what went.
    pause_ms(1000);
    Undefine_Prop_Sheet();
    pxFlsh();
    Refresh_Desk();
    if (have_here) (void)!chdir(here);
    return 1;
}

void Install_Logos_From_Medium() {
    for (;;) {
        // Without the hook the directory is empty and the loop ends at once.
        const std::string dir = Install_Tool_Hooks.choose_directory ? Install_Tool_Hooks.choose_directory() : "";
        if (dir.empty()) break;
        std::string medium = dir;
        if (medium.back() != '\\' && medium.back() != '/') medium += '\\';
        // Opening DESCRIPT only tests that it exists; it is closed again before the logo sheet
        // gets the directory.
        if (FILE* f = std::fopen(plat_native(medium + "DESCRIPT").c_str(), "rb")) {
            std::fclose(f);
            if (Install_Tool_Hooks.logo_sheet && Install_Tool_Hooks.logo_sheet(medium.c_str()) &&
                Install_Tool_Hooks.logo_install)
                Install_Tool_Hooks.logo_install(medium.c_str());
            // Reached even when the logo sheet was cancelled: only a directory without DESCRIPT
            // leads to another try.
            break;
        }
        const char* lines[] = {"Im angegebenen Verzeichnis", "befindet sich kein QVE-Logo!", "Nochmal versuchen ?"};
        int again;
        if (Install_Tool_Hooks.question)
            again = Install_Tool_Hooks.question({lines[0], lines[1], lines[2]});
        else
            again = Desk_Ask(lines, 3, 1, 2, 4, -40, -8);
        if (!again) break;
    }
    if (Active_Desk_Object) Deactivate_Cookie();
    Active_Desk_Object = nullptr;
}

namespace {

// -1 means not placed yet. The first opening sets the middle of the screen, and later openings
// start from where the sheet was left.
int g_centre_x = -1, g_centre_y = -1;
// The desktop's text font: the longest lines fit the sheet.
constexpr int VIEW_FONT = 4096;
// The list's rows and the note: the fixed small font, 6 pixels a character.
constexpr int NOTE_FONT = 2;

} // namespace

void Installations_Tool() {
    const std::vector<INSTALL_PROGRAM_ROW> rows = Installation_Program_List();
    if (g_centre_x < 0) g_centre_x = NPIXEL_X / 2, g_centre_y = NPIXEL_Y / 2;
    // 286 by 332 pixels around the centre. The frame check gets pointers and may shift the
    // corners, so everything below is placed relative to x1 and y1.
    int x1 = g_centre_x - 143, y1 = g_centre_y - 166, x2 = g_centre_x + 142, y2 = g_centre_y + 165;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Installationen", 6, 1);
    // Code 10 is what Edit_Prop_Sheet returns for this area; the loop below then hands control to
    // the view.
    Add_Escape_Area_to_PS(x1 + 6, y1 + 37, x2 - 6, y2 - 40, 1, 10);
    const int view = Create_Scrollable_View_Area(x1 + 6, y1 + 37, x2 - 6, y2 - 40, 0, 0);
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), grey = Nearest_RGB_Color(128, 128, 128),
                   mark = Nearest_RGB_Color(64, 128, 192);
    // The view's items hold pointers to these variables, so they must live until the view is
    // deleted. With no rows, enable_remove stays 0 and the removal choice is inactive.
    int choice = 0, enable_remove = rows.empty() ? 0 : 1, picked = -1, clicked = -1, ignored = -1;
    const std::string note[6] = {plat_utf8_to_cp850("R7-Programme werden nur mit dem"),
                                 plat_utf8_to_cp850("Installationsprogramm des Produkts"),
                                 plat_utf8_to_cp850("auf dem Rechner (bzw. im Netz)"),
                                 plat_utf8_to_cp850("installiert. Hier können sie nur"),
                                 plat_utf8_to_cp850("aus dem QVE-System entfernt"),
                                 plat_utf8_to_cp850("werden.")};
    // Rebuilds the whole view, since colours, the marked row and the click targets depend on
    // choice and picked.
    auto fill = [&] {
        Clear_Scrollable_View_Area(view);
        Add_View_Area_Text(view, 20, 23, "Sie wollen", VIEW_FONT, black, 0);
        Add_View_Area_Choice_Item(view, 20, 42, "Firmenlogos installieren", VIEW_FONT, black, 1,
                                  &choice, nullptr);
        Add_View_Area_Choice_Item(view, 20, 67, "ein bauteilspezifisches R7-Programm", VIEW_FONT,
                                  black, 2, &choice, &enable_remove);
        Add_View_Area_Text(view, 38, 82, "aus dem QVE-System entfernen", VIEW_FONT,
                           enable_remove ? black : grey, 0);
        Add_View_Area_Text(view, 43, 122, "Programm", VIEW_FONT, choice == 2 ? black : grey, 0);
        // Nine rows fit: the last one stands at 112 + 11 * 8 = 200, just above the note that
        // starts at 207.
        for (size_t i = 0; i < rows.size() && i < 9; ++i) {
            const int y = 112 + 11 * int(i);
            if (int(i) == picked) Add_View_Area_Rectangle(view, 104, y - 9, 270, y + 2, mark);
            Add_View_Area_Hot_Text(view, 107, y, (rows[i].name + " " + rows[i].folder).c_str(),
                                   NOTE_FONT, choice == 2 ? black : grey, 0, mark, int(i),
                                   choice == 2 ? &clicked : &ignored);
        }
        for (int i = 0; i < 6; ++i)
            Add_View_Area_Text(view, 20, 207 + 9 * i, note[i].c_str(), NOTE_FONT, grey, 0);
        Layout_Scrollable_View_Area(view);
    };
    fill();
    Add_Single_Button_to_PS(x1 + 22, y1 + 303, 1, 4, nullptr, &SYMBOLIC_BREAK_RASTER);
    // Starts inactive, because neither choice is set yet.
    const int confirm =
        Add_Single_Button_to_PS(x1 + 238, y1 + 303, -1, 3, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Help_to_PS(x1 + 131, y1 + 304, 1, 0, nullptr, "_DEINSTALL_R7_APPL");
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == 3 || code == 4 || code < 0) break;
        if (code != 10) continue;
        const int before = choice;
        // Reset before each edit, so that a value of 0 or more afterwards means a row was clicked
        // in this pass.
        clicked = -1;
        Edit_Scrollable_View_Area(view);
        if (clicked >= 0) picked = clicked;
        if (choice != before || clicked >= 0) {
            // Logos need no further input, removal also needs a row. Since picked survives a
            // change of choice, going to logos and back keeps OK active.
            Change_Activity_PS(confirm, choice == 1 || (choice == 2 && picked >= 0) ? 1 : -1);
            fill();
            pxFlsh();
        }
    }
    g_centre_x += dx, g_centre_y += dy;
    // The sheet is taken down before the action starts, because both actions open questions or
    // sheets of their own.
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != 3) return;
    if (choice == 1) {
        Install_Logos_From_Medium();
    } else if (choice == 2 && picked >= 0 && picked < int(rows.size())) {
        Remove_Installed_Program(rows[size_t(picked)]);
    }
    if (Active_Desk_Object) Deactivate_Cookie();
    Active_Desk_Object = nullptr;
}
