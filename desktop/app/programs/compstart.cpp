// Starting a component's program from its menus or a double click: the
// current-object file, the command of the entry's kind, the internal
// entries, the print tool and the notes program.
#include "compstart.h"

#include "batchlist.h"
#include "objects/deskcreate.h"
#include "objects/deskdelete.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "deskview.h"
#include "tools/drawer.h"
#include "errview.h"
#include "proctable.h"
#include "progreg.h"
#include "objects/pseudocomp.h"
#include "runinfo.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qverpc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int CurOb_File_Counter = 0;
int Last_CurOb_File_Number = -1;

namespace {

// Set while a default entry runs for a double click.
int g_direct_call = 0;

std::string env_value(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

void copy_out(char* out, const std::string& text) {
    // The callers' buffers hold at least 261 characters.
    std::snprintf(out, 261, "%s", text.c_str());
}

// The vector QVESpawnv takes, over strings that live as long as it.
struct ARGV {
    std::vector<std::string> items;
    std::vector<char*> pointers;
    explicit ARGV(std::vector<std::string> v) : items(std::move(v)) {
        for (std::string& s : items) pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    char* const* get() { return pointers.data(); }
};

std::string class_folder(const DESKTOP_OBJECT* o) {
    return o && o->class_entry ? o->class_entry->folder : "";
}

// The three texts and the current-object file for the active object.
void write_curob_for_active() {
    char filer[261], basic[261], suffix[261];
    Get_Object_Texts(filer, basic, suffix);
    Write_CurOb_File(filer, basic, suffix);
}

void show_mouse() { msShCu(); }

// Fernsatz or Randnotiz for the active component.
void start_tool(const char* tool) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    write_curob_for_active();
    Write_Desktop_Index(1);
    const std::string command = env_value("EXEC") + "\\" + tool;
    ARGV argv({command, o->name});
    if (Start_Object_Process(argv.get(), command.c_str(), o->name, o->display_name, class_folder(o).c_str(),
                             "Bemerkungen verfassen"))
        o->state = 5;
    Write_Object_Description(o);
    Deactivate_Cookie();
    Clear_Object_Env();
}

bool in_process(const DESKTOP_OBJECT* o) { return Show_Object_In_Process(o->name, 0) != 0; }

void in_use_message() {
    const char* lines[] = {"Das Bauteil wird bereits verwendet.", "Das Programm kann nicht gestartet werden."};
    Desk_Message(lines, 2);
}

// An internal entry, named by the program field.
void run_pseudo_entry(const MENU_EXEC_ENTRY* entry) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    const std::string name = entry->program;
    if (name == "_SHOW_GLOBAL_HELP") {
        const std::string key = class_folder(o) + ":GLOBALHELPKEY";
        Hilfsblick(key.c_str());
        Deactivate_Cookie();
        return;
    }
    if (o && in_process(o)) {
        in_use_message();
        return;
    }
    if (name == "_DUMP_KVL_FILE" || name == "_PRINT_KVL_FILE") {
        if (Active_Desk_Object) Start_Print_Tool();
    } else if (name == "_SHOW_ERROR_FILE") {
        Show_Error_File();
    }
}

void append_to_batch(const MENU_EXEC_ENTRY* entry, const char* filer, const char* basic, const char* suffix) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    const std::string folder = class_folder(o);
    BATCH_JOB job{DESKV.display_path,
                  o->display_name,
                  MENUE_EXEC_TEXT ? MENUE_EXEC_TEXT : "",
                  filer,
                  basic,
                  suffix,
                  folder.c_str(),
                  o->class_entry ? o->class_entry->class_no : o->sub,
                  o->id,
                  DESKV.folder_path,
                  entry->program,
                  o->name};
    if (Append_Batch_Job(job)) {
        const std::string quoted = "\"Auftragsliste -> " + plat_utf8_to_cp850("schließen") + "\" und";
        const std::string last = plat_utf8_to_cp850("starten Sie den Prozeß erneut.");
        const char* lines[] = {"Auftrag gespeichert!",
                               "",
                               "Wenn der gewählte Rechenauftrag",
                               "jetzt sofort durchgeführt werden",
                               "soll, aktivieren Sie die Menüfunktion",
                               quoted.c_str(),
                               last.c_str()};
        std::string converted[5];
        for (int i = 2; i < 5; ++i) {
            converted[i] = plat_utf8_to_cp850(lines[i]);
            lines[i] = converted[i].c_str();
        }
        Desk_Message(lines, 7);
    }
    Deactivate_Cookie();
}

} // namespace

void Get_Object_Texts(char* filer, char* basic, char* suffix) {
    const std::string shown = DESKV.display_path;
    const size_t sep = shown.rfind(" \x1A ");
    copy_out(filer, sep == std::string::npos ? shown : shown.substr(sep + 3));
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    copy_out(basic, o ? o->display_name : "");
    std::string title;
    if (o) {
        if (FILE* f = std::fopen(plat_native(std::string(o->name) + ".TIT").c_str(), "rb")) {
            char line[300];
            if (std::fgets(line, sizeof line, f)) title = trim_right(line);
            std::fclose(f);
        }
    }
    copy_out(suffix, title);
}

int Write_CurOb_File(const char* filer, const char* basic, const char* suffix) {
    const int n = CurOb_File_Counter++;
    Last_CurOb_File_Number = n;
    const std::string temp = env_value("TEMP");
    char name[32];
    std::snprintf(name, sizeof name, "DUMP%4.4d.OBJ", n);
    const std::string dump = temp + "\\" + name;
    std::snprintf(name, sizeof name, "#CUR%4.4d.OBJ", n);
    const std::string curob = temp + "\\" + name;
    QVESetEnv("TROVDUMP", dump.c_str(), 1);
    QVESetEnv("TROVOBJ", curob.c_str(), 1);
    FILE* f = std::fopen(plat_native(curob).c_str(), "w");
    if (!f) return 0;
    std::fprintf(f, "%s\n%s\n%s\n", filer ? filer : "", basic ? basic : "", suffix ? suffix : "");
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    if (o && (o->kind == DESK_KIND_COMPONENT || o->kind == DESK_KIND_DRAWER_PROGRAM)) {
        std::string folder = class_folder(o);
        for (char& c : folder) c = char(std::toupper(static_cast<unsigned char>(c)));
        std::fprintf(f, "%s\n%d\n%ld\n%s\n%s\n", folder.c_str(), o->class_entry ? o->class_entry->class_no : o->sub,
                     long(o->id), o->class_entry ? o->class_entry->version : "", o->name);
    }
    const bool written = std::ferror(f) == 0;
    return std::fclose(f) == 0 && written ? 1 : 0;
}

void Clear_Object_Env() { QVESetEnv("TROVOBJ", nullptr, 1); }

std::vector<std::string> Menu_Entry_Argv(int kind, const char* exec, const char* temp, const char* program,
                                         const char* component) {
    const std::string e = exec ? exec : "", t = temp ? temp : "", p = program ? program : "",
                      c = component ? component : "";
    switch (kind) {
    case MENU_KIND_PROGRAM: return {e + "\\" + p, c, t};
    case MENU_KIND_SERVER: return {e + "\\server", "-t" + t, e + "\\" + p, c};
    case MENU_KIND_SIMPLE: return {e + "\\" + p, c};
    case MENU_KIND_WATCHED: return {e + "\\" + p, c};
    default: return {};
    }
}

std::string Menu_Entry_Command(int kind, const char* exec, const char* temp, const char* program,
                               const char* component) {
    if (kind == MENU_KIND_WATCHED) return std::string(exec ? exec : "") + "\\" + (program ? program : "");
    std::string line;
    for (const std::string& a : Menu_Entry_Argv(kind, exec, temp, program, component)) {
        if (!line.empty()) line += ' ';
        line += a;
    }
    return line;
}

void Run_Menu_Entry() {
    const auto* entry = static_cast<const MENU_EXEC_ENTRY*>(MENUE_EXEC_DATA);
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!entry || !o) return;
    const char* task = g_direct_call ? "Double-Click-Start" : (MENUE_EXEC_TEXT ? MENUE_EXEC_TEXT : "");
    if (Ensure_Categories_Decompressed(entry->category_mask) != 0) return;
    char filer[261], basic[261], suffix[261];
    Get_Object_Texts(filer, basic, suffix);
    if (entry->batch && Batch_List_Open) {
        append_to_batch(entry, filer, basic, suffix);
        return;
    }
    const std::string exec = env_value("EXEC"), temp = env_value("TEMP");
    switch (entry->kind) {
    case MENU_KIND_INTERNAL:
        Write_CurOb_File(filer, basic, suffix);
        run_pseudo_entry(entry);
        Clear_Object_Env();
        break;
    case MENU_KIND_PROGRAM:
    case MENU_KIND_SERVER:
    case MENU_KIND_SIMPLE: {
        Write_CurOb_File(filer, basic, suffix);
        const std::string command = Menu_Entry_Command(entry->kind, exec.c_str(), temp.c_str(), entry->program, o->name);
        ARGV argv(Menu_Entry_Argv(entry->kind, exec.c_str(), temp.c_str(), entry->program, o->name));
        Start_Object_Process(argv.get(), command.c_str(), o->name, "", "", "");
        Reset_Screen_Care_Intervall();
        Read_Run_Info();
        if (Active_Desk_Object) Write_Object_Description(Active_Desk_Object);
        Deactivate_Cookie();
        Clear_Object_Env();
        show_mouse();
        break;
    }
    case MENU_KIND_WATCHED: {
        const std::string command = Menu_Entry_Command(entry->kind, exec.c_str(), temp.c_str(), entry->program, o->name);
        Write_CurOb_File(filer, basic, suffix);
        Write_Desktop_Index(1);
        std::fflush(nullptr);
        ARGV argv(Menu_Entry_Argv(entry->kind, exec.c_str(), temp.c_str(), entry->program, o->name));
        if (Start_Object_Process(argv.get(), command.c_str(), o->name, o->display_name, class_folder(o).c_str(),
                                 task))
            o->state = 5;
        Write_Object_Description(o);
        Deactivate_Cookie();
        Clear_Object_Env();
        show_mouse();
        break;
    }
    default: break;
    }
}

void Run_Object_Menu_Entry(MENU_EXEC_ENTRY* entry, int direct) {
    MENUE_EXEC_DATA = entry;
    g_direct_call = direct ? 1 : 0;
    Run_Menu_Entry();
    g_direct_call = 0;
}

void Start_Print_Tool() { start_tool("Fernsatz"); }

void Edit_Remarks() { start_tool("Randnotiz"); }

void Print_With_Print_Program() {
    if (Active_Desk_Object) Start_Print_Tool();
}

void Draw_Waiting_Clock() {
    // The shadow in the menu line's colour, then the clock in the desk's.
    const int line = MENUE_LIN_CI;
    Set_RPC_Color(-1, line, line, -1, line, line, MENUE_CI);
    Draw_RPC_File("SNDCLOCK.RPC", NPIXEL_X / 2 - 30, NPIXEL_Y / 2 - 67);
    Set_RPC_Color(-1, BLACK_CI, BUTTON_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI, MENUE_CI);
    Draw_RPC_File("SNDCLOCK.RPC", NPIXEL_X / 2 - 40, NPIXEL_Y / 2 - 74);
}

void Install_Component_Starts() {
    Program_Registry_Hooks.menu_runner = Run_Menu_Entry;
    Desk_Pointer_Hooks.run_menu_entry = Run_Object_Menu_Entry;
    Desk_Create_Hooks.run_menu_entry = Run_Object_Menu_Entry;
    Pseudo_Hooks.run_menu_entry = [](void* entry) {
        Run_Object_Menu_Entry(static_cast<MENU_EXEC_ENTRY*>(entry), DOUBLE_CLICK != 0);
    };
    Desk_Create_Hooks.write_curob_file = [](DESKTOP_OBJECT* object) {
        DESKTOP_OBJECT* active = Active_Desk_Object;
        Active_Desk_Object = object;
        write_curob_for_active();
        Active_Desk_Object = active;
    };
    Desk_Create_Hooks.start_object_process = [](DESKTOP_OBJECT* object, const char* program, const char* title) {
        ARGV argv({program ? program : "", object->name});
        return Start_Object_Process(argv.get(), program, object->name, object->display_name,
                                    class_folder(object).c_str(), title);
    };
    Drawer_Hooks.write_curob_file = [](const char* folder, const char* name, const char* suffix) {
        Write_CurOb_File(folder, name, suffix);
    };
    Desk_Operations[OP_PRINT_WITH_PRINT_PROGRAM].run = Print_With_Print_Program;
}
