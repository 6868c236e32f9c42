// The batch list JOBS.SH of the desk: its opening blocks and jobs, the
// menu states and marks, the list sheet and the start through Stapelstart.
#include "batchlist.h"

#include "desk/deskdispatch.h"

#include "deskconf.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "base/desksheet.h"
#include "proctable.h"
#include "progreg.h"

#include "plat/clock.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qveproc.h"
#include "qvescreen.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int Batch_List_Open = 0;
void (*Batch_Menu_Changed)() = nullptr;

namespace {

const char kMark[] = "\xF0\x19\xF0";
constexpr int kPage = 20;

bool list_exists() { return plat_fs_exists(plat_native(Batch_List_Path()).c_str()); }

void tell(std::initializer_list<const char*> lines) {
    std::vector<const char*> l(lines);
    Desk_Message(l.data(), int(l.size()));
}

void set_menu(int open, int close, int rest) {
    Batch_Menu_Active[BATCH_MENU_OPEN] = open;
    Batch_Menu_Active[BATCH_MENU_CLOSE] = close;
    Batch_Menu_Active[BATCH_MENU_LIST] = Batch_Menu_Active[BATCH_MENU_START] =
        Batch_Menu_Active[BATCH_MENU_REMOVE] = rest;
    if (Batch_Menu_Changed) Batch_Menu_Changed();
}

// Texts from users, packages or other desks: no control character (a line
// break above all) reaches a line of the list.
std::string clean(const char* text) {
    std::string t = text ? text : "";
    for (char& c : t)
        if ((unsigned char)c < 32 || c == 127) c = ' ';
    return t;
}

void set_open_variable(int open) {
    char v[16];
    std::snprintf(v, sizeof v, "%05d", open);
    QVESetEnv("BATCH.OPEN", v, 1);
    Write_Desk_Config();
}

// Writes (mode "wb") or appends ("ab") the text; 0 and a message naming
// the file when that fails.
int write_list(const std::string& text, const char* mode) {
    const std::string path = Batch_List_Path();
    FILE* f = std::fopen(plat_native(path).c_str(), mode);
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) tell({"Die Auftragsliste", path.c_str(), "kann nicht geschrieben werden."});
    return ok ? 1 : 0;
}

// The display lines of the list (the text after "REM "); false when the
// file cannot be read.
bool display_lines(std::vector<std::string>& lines) {
    lines.clear();
    FILE* f = std::fopen(plat_native(Batch_List_Path()).c_str(), "rb");
    if (!f) return false;
    std::string l;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            l += char(c);
            continue;
        }
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.compare(0, 4, "REM ") == 0) lines.push_back(l.substr(4));
        l.clear();
    }
    if (l.compare(0, 4, "REM ") == 0) lines.push_back(l.substr(4));
    std::fclose(f);
    return true;
}

// The "Es existiert bereits" sheet: 1 anew, 2 add, 3 cancel.
int existing_list_sheet() {
    int x1 = NPIXEL_X / 2 - 210, y1 = NPIXEL_Y / 2 - 70, x2 = x1 + 419, y2 = y1 + 139;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Es existiert bereits eine Auftragsliste!", 4, 1);
    Set_Windows_Break_Button(3);
    const char* lines[] = {" Sie können weitere Aufträge zur existierenden", "   Liste \"hinzufügen\" oder die Auftragsliste",
                           " \"neu definieren\". Im letzten Fall werden die",
                           "  alten Aufträge gelöscht. Bitte wählen Sie:"};
    for (int i = 0; i < 4; ++i) Draw_Funny_Text_to_PS(x1 + 14, y1 + 42 + 14 * i, plat_utf8_to_cp850(lines[i]).c_str(), 0, 2);
    Add_Single_Button_to_PS(x1 + 14, y2 - 36, 1, 1, "neu definieren", nullptr);
    Add_Single_Button_to_PS(x1 + 160, y2 - 36, 1, 2, CP850("hinzufügen"), nullptr);
    Add_Single_Button_to_PS(x1 + 300, y2 - 36, 1, 3, "abbrechen", nullptr);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code = Edit_Desk_Sheet(3);
    if (code < 1 || code > 3) code = 3;
    Undefine_Prop_Sheet();
    pxFlsh();
    return code;
}

} // namespace

std::string Batch_List_Path() {
    const char* home = QVEGetEnv("HOME");
    return std::string(home ? home : "") + "\\JOBS.SH";
}

std::string Batch_Opening_Block(int extension) {
    static const char* const days[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    PLAT_TIME t{};
    plat_local_time(plat_time_now(), &t);
    char line[160];
    std::snprintf(line, sizeof line, "REM %s%s%s %02d.%02d.%4d %2d.%02d Uhr\n", kMark,
                  extension ? CP850(" Auftragsergänzungen vom ") : " Auftragsliste vom ", days[std::clamp(t.wday, 0, 6)],
                  t.day, t.month, t.year, t.hour, t.minute);
    return std::string("REM \n") + line + "REM \n";
}

std::string Batch_Job_Text(const BATCH_JOB& j) {
    std::string title = j.folder_title ? j.folder_title : "";
    std::replace(title.begin(), title.end(), '\x1A', '\xAF');
    title = clean(title.c_str());
    const std::string temp = clean(QVEGetEnv("TEMP")), exec = clean(QVEGetEnv("EXEC"));
    const std::string cur = temp + "\\__CURJOB.OBJ";
    std::string entry = clean(j.entry_text);
    entry = entry.size() > 4 ? entry.substr(4) : "";
    const std::string suffix = clean(j.suffix_name);
    std::string s;
    s += "REM Bauteil: " + title + " \xAF " + clean(j.display_name) + "\n";
    s += "REM Auftrag: " + entry + "\n";
    s += "REM \n";
    s += "echo " + clean(j.filer_name) + " > " + cur + "\n";
    s += "echo " + clean(j.basic_name) + " >> " + cur + "\n";
    s += "echo " + (suffix.empty() ? std::string("-") : suffix) + " >> " + cur + "\n";
    s += "echo " + clean(j.program_folder) + " >> " + cur + "\n";
    s += "echo " + std::to_string(j.class_no) + " >> " + cur + "\n";
    s += "echo " + std::to_string(j.object_id) + " >> " + cur + "\n";
    s += "set TROVOBJ=" + cur + "\n";
    s += "set TROVDUMP=" + temp + "\\DUMP\n";
    s += "CD " + clean(j.folder_path) + "\n";
    s += exec + "\\" + clean(j.program) + " " + clean(j.file_name) + "\n";
    s += exec + "\\Pruflauf " + clean(j.file_name) + "\n";
    s += "del " + cur + "\n";
    return s;
}

int Append_Batch_Job(const BATCH_JOB& job) {
    return write_list(Batch_Job_Text(job), "ab");
}

void Mark_Batch_Entries(int on) {
    for (int i = 0; i < Batch_Menu_Item_Count; ++i) {
        char* t = Batch_Menu_Items[i];
        if (!t) continue;
        const size_t n = std::strlen(t);
        if (n < 4) continue;
        const bool marked = std::memcmp(t, kMark, 3) == 0;
        if (on && !marked) {
            std::memmove(t + 4, t, n - 4); // the four trailing blanks drop off
            std::memcpy(t, "\xF0\x19\xF0 ", 4);
        } else if (!on && marked) {
            std::memmove(t, t + 4, n - 4);
            std::memset(t + n - 4, ' ', 4);
        }
    }
}

void Restore_Batch_State() {
    const char* v = QVEGetEnv("BATCH.OPEN");
    int open = 0;
    if (!v || std::sscanf(v, "%d", &open) != 1) open = 0;
    const bool exists = list_exists();
    if (!exists || open == 0) {
        Batch_List_Open = 0;
        set_menu(1, 0, exists ? 1 : 0);
        return;
    }
    Batch_List_Open = 1;
    set_menu(0, 1, 1);
    Mark_Batch_Entries(1);
}

void Open_Batch_List() {
    int ok = 0;
    if (!list_exists()) {
        ok = write_list(Batch_Opening_Block(0), "wb");
    } else {
        switch (existing_list_sheet()) {
        case 1: ok = write_list(Batch_Opening_Block(0), "wb"); break;
        case 2: ok = write_list(Batch_Opening_Block(1), "ab"); break;
        default: return;
        }
    }
    if (!ok) return; // the list stays closed
    Mark_Batch_Entries(1);
    Batch_List_Open = 1;
    set_menu(0, 1, 1);
    set_open_variable(1);
    const std::string mark = std::string("Alle mit dem Symbol ") + kMark;
    tell({CP850("Die Auftragsliste ist eröffnet!"), mark.c_str(), "gekennzeichneten Menuepunkte",
          "werden nach ihrer Aktivierung in", "die Auftragsliste aufgenommen."});
}

void Close_Batch_List() {
    Mark_Batch_Entries(0);
    Batch_List_Open = 0;
    set_menu(1, 0, list_exists() ? 1 : 0);
    set_open_variable(0);
    tell({"Auftragsliste geschlossen"});
}

void Remove_Batch_List() {
    if (!list_exists()) return;
    Init_Message();
    Fill_Message("Die aktuell definierte");
    Fill_Message("Auftragsliste");
    Fill_Message(CP850("soll gelöscht werden?"));
    if (!Answer_is_Yes(0)) return;
    if (Batch_List_Open) Close_Batch_List();
    plat_fs_delete_file(plat_native(Batch_List_Path()).c_str());
    set_menu(1, 0, 0);
}

int Batch_Page_Step(int first, int n, int code) {
    if (code == 2) return std::max(0, first - kPage);
    if (code == 3) return std::max(0, std::min(first + kPage, n - kPage + 1));
    return first;
}

void Show_Batch_List() {
    std::vector<std::string> lines;
    if (!display_lines(lines)) {
        const std::string path = Batch_List_Path();
        tell({"Die Auftragsliste", path.c_str(), "kann nicht gelesen werden."});
        return;
    }
    const int n = int(lines.size());
    size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    if (longest >= 81) longest = 100;
    Pop_RFont(0);
    const int advance = std::max(1, RFONT_SPACE + RFONT_WIDTH);
    const int width = std::clamp(int(longest) * advance + 40, 275, std::max(275, NPIXEL_X - 20));
    const int height = n <= kPage ? n * 12 + 90 : 330;
    int x1 = NPIXEL_X / 2 - 35 - width / 2, y1 = NPIXEL_Y / 2 - height / 2;
    int x2 = x1 + width - 1, y2 = y1 + height - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Auftragsliste", 6, 1);
    Set_Windows_Break_Button(1);
    const int scroll = n > kPage ? 1 : -1;
    Add_Single_Button_to_PS(x2 - 60, y2 - 30, 1, 1, "Ende", nullptr);
    Add_Single_Button_to_PS(x1 + 10, y2 - 30, scroll, 2, "\x18", nullptr);
    Add_Single_Button_to_PS(x1 + 40, y2 - 30, scroll, 3, "\x19", nullptr);
    Add_Help_to_PS(x2 - 100, y2 - 30, 1, 0, nullptr, "_BATCH");
    const int columns = std::max(1, (width - 40) / advance);
    const PX_COLOR highlight = PX_COLOR(GetQVEColor(3));
    int first = 0;
    auto draw_page = [&]() {
        const int ax1 = x1 + 10, ay1 = y1 + 36, ax2 = x2 - 10, ay2 = y2 - 40;
        Draw_Funny_Area_to_PS(2, ax1, ay1, ax2, ay2, 1);
        Set_RFont(0);
        for (int k = 0; k < kPage; ++k) {
            const int i = first + k;
            std::string t = i < n ? lines[size_t(i)] : std::string(kMark) + " Ende der Auftragsliste ";
            t = t.substr(0, size_t(columns));
            std::replace(t.begin(), t.end(), '\xAF', '\x1A');
            pxFgc(t.compare(0, 3, kMark) == 0 ? highlight : PX_COLOR(BLACK_CI));
            pxText(ax1 + 8, ay1 + 14 + 12 * k, t.data(), int(t.size()));
            if (i >= n) break;
        }
    };
    draw_page();
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    for (;;) {
        const int code = Edit_Desk_Sheet(1);
        if (code == 1 || code < 0) break;
        if (code == 2 || code == 3) {
            first = Batch_Page_Step(first, n, code);
            draw_page();
            pxFlsh();
        }
    }
    Push_RFont();
    Undefine_Prop_Sheet();
    pxFlsh();
    Active_Desk_Object = nullptr;
}

void Start_Batch_List() {
    if (Running_Process_Count() > 0) {
        tell({"Es sind noch QVE-Prozesse aktiv.",
              CP850("Zum Starten der Auftragsliste müssen diese erst beendet werden")});
        return;
    }
    if (!list_exists()) return;
    Init_Message();
    for (const char* l : {"Die Aufträge in der Auftragsliste", "sollen jetzt ausgeführt werden?", " ", "beachte:",
                          "Während der Abarbeitung der Auftragsliste", "ist das Arbeiten mit QVE nicht möglich!"})
        Fill_Message(plat_utf8_to_cp850(l).c_str());
    if (!Answer_is_Yes(1)) return;
    Write_Desktop_Index(0);
    Save_Screen_Rectangle(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Message();
    Fill_Message(CP850("Bitte nicht stören!"));
    Fill_Message("Die Auftragsliste wird abgearbeitet.");
    Show_Message();
    pxFlsh();
    const char* exec = QVEGetEnv("EXEC");
    std::string program = std::string(exec ? exec : "") + "\\Stapelstart";
    std::string list = Batch_List_Path();
    char* argv[] = {program.data(), list.data(), nullptr};
    std::fflush(nullptr);
    QVESpawnv(QVE_SPAWN_WAIT, program.c_str(), argv);
    Quit_Message();
    Restore_Screen_Rectangle(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Read_Desktop_Index();
    pxFlsh();
}
