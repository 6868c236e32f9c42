// The print-list table: what the program declares, what the job names, and
// which lists an output run takes.
#include "druckhof/listsel.h"
#include "qvelayoutcheck.h"
#include "druckhof/job.h"
#include "druckhof/sheetplace.h"

#include "kvl/furniture.h"

#include "qvecurob.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include "plat/clock.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

// Keeps the table of print lists and answers which of them an output run prints. The table is
// filled from a definition file or from the names in a job; both ways end in
// Refresh_Print_List_Table, which looks at the files on disk and sets presence, size, date and the
// age warning. First_Print_List and Next_Print_List then walk the chosen lists with a cursor kept
// in the table. Clicks in the drawn table are stored in two request variables and take effect at
// the next drawing.
PRINT_LIST_TABLE KVL_LIST_TABLE = {{}, 0, 1, 99, 0, 1, 0, 0};

namespace {

// A reference, so assigning a whole table to T overwrites the global one.
PRINT_LIST_TABLE& T = KVL_LIST_TABLE;

// The size comes from the array type, so a longer text is cut to N - 1 characters; null gives an
// empty string.
template <size_t N> void copy(char (&out)[N], const char* text) { std::snprintf(out, N, "%s", text ? text : ""); }

// File names are compared without regard to case and without trailing
// blanks, whole: a job name must not pick a list whose name only begins it.
std::string name_key(const char* name) {
    std::string s = name ? name : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Does not check for room: callers limit their number to KVL_LIST_TABLE_MAX or empty the table
// first. The list counts as absent until a refresh has looked at its file, and the refresh takes
// the choice away if there is none.
void add_entry(const char* title, const char* file, int position) {
    PRINT_LIST_ENTRY& e = T.entries[T.count++];
    e = PRINT_LIST_ENTRY{};
    copy(e.title, title);
    copy(e.file, file);
    e.presence = -1;
    e.chosen = 1;
    e.job_position = position;
}

bool file_facts(const char* name, int64_t* time, int64_t* size) {
    struct stat st;
    std::string native = plat_native(name);
    // Opening comes before stat so that a file that cannot be read counts as absent. Time and size
    // are set on success alone.
    if (FILE* f = std::fopen(native.c_str(), "rb")) {
        std::fclose(f);
        if (stat(native.c_str(), &st) != 0) return false;
        *time = int64_t(st.st_mtime);
        *size = int64_t(st.st_size);
        return true;
    }
    return false;
}

// Every step of the walk begins a list: positions saved in the list
// before it mean nothing there.
const char* walk(int from) {
    static char name[260];
    Empty_Open_Block_Stack();
    for (int i = from; i < T.count; ++i) {
        const PRINT_LIST_ENTRY& e = T.entries[i];
        if (e.presence == 1 && e.size > 0 && e.chosen) {
            T.cursor = i + 1;
            copy(name, e.file);
            return name;
        }
    }
    // At the end the cursor stays on the count, so further calls of Next_Print_List keep returning
    // null.
    T.cursor = T.count;
    return nullptr;
}

} // namespace

// The same start values as in the definition of KVL_LIST_TABLE; a change has to be made in both.
void Clear_Print_List_Table() { T = PRINT_LIST_TABLE{{}, 0, 1, 99, 0, 1, 0, 0}; }

// Reads the #KVL section: a count, then a title and a file suffix per list. The file name is the
// identification plus the suffix, so "P1" and ".kvl" give "P1.kvl". Without a file or an
// identification nothing happens; without a section the present table is kept and refreshed.
void Read_Print_List_Table(FILE* def, const char* identification) {
    const char* id = identification ? identification : CurOb_Identification();
    if (!def || !id || !*id) return;
    std::rewind(def);
    std::string line;
    bool found = false;
    // The mark must end after "#KVL", so a longer word such as "#KVLX" is not taken for it.
    while (Read_Job_Line(def, line))
        if (line.compare(0, 4, "#KVL") == 0 && (line.size() == 4 || !std::isalnum(static_cast<unsigned char>(line[4])))) {
            found = true;
            break;
        }
    if (found) {
        int n = 0, unused = 0;
        // The numbers stand behind the mark or on the next line.
        bool numbers = std::sscanf(line.c_str() + 4, "%d%d", &n, &unused) >= 1 ||
                       std::fscanf(def, " %d%d", &n, &unused) >= 1;
        if (!numbers) return;
        n = std::min(n, int(KVL_LIST_TABLE_MAX));
        // Read into a copy, so the table in use stays whole until all entries have arrived.
        PRINT_LIST_TABLE read = T;
        read.count = 0;
        int i = 0;
        for (; i < n; ++i) {
            char title[256], suffix[256];
            if (Read_Marked_Text(def, title) < 0) break;
            std::string t = title;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            // A blank title ends the section early, just as a failed read does, and i then stays
            // below n.
            if (t.find_first_not_of(" \t") == std::string::npos) break;
            if (Read_Marked_Text(def, suffix) < 0) break;
            PRINT_LIST_ENTRY& e = read.entries[i];
            e = PRINT_LIST_ENTRY{};
            copy(e.title, t.c_str());
            std::snprintf(e.file, sizeof e.file, "%s%s", id, suffix);
            e.presence = -1;
            e.job_position = -1;
        }
        // A section that breaks off keeps nothing of what it read.
        if (i == n) {
            read.count = n;
            T = read;
        }
        // The range holds indexes from 0, so 1 to 99 leaves the first list out of the age check.
        // #CHECK_KVL replaces it if both numbers can be read.
        T.age_from = 1;
        T.age_to = 99;
        while (Read_Job_Line(def, line))
            if (line.compare(0, 10, "#CHECK_KVL") == 0) {
                int a, b;
                if (std::sscanf(line.c_str() + 10, "%d%d", &a, &b) == 2) T.age_from = a, T.age_to = b;
                break;
            }
    }
    Refresh_Print_List_Table();
}

// With a table already declared, the job just chooses from it: lists it does not name lose their
// choice. Without one, the names themselves become the table. If a name occurs twice, the later
// position is kept.
void Take_Job_List_Names(int n, const char* const* names, int flags, const char* const* titles) {
    n = std::max(0, std::min(n, int(KVL_LIST_TABLE_MAX)));
    if (T.count > 0) {
        for (int i = 0; i < T.count; ++i) T.entries[i].chosen = 0, T.entries[i].job_position = -1;
        for (int k = 0; k < n; ++k) {
            const std::string key = name_key(names[k]);
            int hit = -1;
            for (int i = 0; i < T.count && hit < 0; ++i)
                if (name_key(T.entries[i].file) == key) hit = i;
            // One name the table does not know discards the whole table: that file becomes the
            // only entry, and the names behind it are not looked at.
            if (hit < 0) {
                T.count = 0;
                add_entry(CP850("temporäre Druckliste"), names[k], 0);
                break;
            }
            T.entries[hit].chosen = 1;
            T.entries[hit].job_position = k;
        }
    } else {
        for (int k = 0; k < n; ++k) {
            char title[32];
            if (n == 1) copy(title, "Druckliste");
            else std::snprintf(title, sizeof title, "Druckliste %d", k + 1);
            add_entry(title, names[k], k);
        }
    }
    // Files are checked before the titles are set; the refresh does not touch titles.
    Refresh_Print_List_Table();
    // Titles follow the job's order, not the table's: a list named third by the job gets
    // titles[2]. Null keeps the title it has.
    if ((flags & 4) && titles)
        for (int i = 0; i < T.count; ++i) {
            int p = T.entries[i].job_position;
            if (p >= 0 && p < n && titles[p]) copy(T.entries[i].title, titles[p]);
        }
}

// Expects one name per line, then a line with the flags and, if these contain 4, one title per
// line. If the job ends early, the names read so far are used. The strings stay local, since
// Take_Job_List_Names copies what it keeps.
void Take_Job_Print_Lists(int n, FILE* job) {
    if (!job) return;
    n = std::max(0, std::min(n, int(KVL_LIST_TABLE_MAX)));
    std::string names[KVL_LIST_TABLE_MAX], titles[KVL_LIST_TABLE_MAX];
    const char* np[KVL_LIST_TABLE_MAX];
    const char* tp[KVL_LIST_TABLE_MAX];
    int got = 0;
    for (; got < n && Read_Job_Line(job, names[got]); ++got) names[got].resize(std::min<size_t>(names[got].size(), 259));
    int flags = 0;
    // %i also reads hexadecimal, so "0x4" counts as 4. Anything that is not a number means no
    // flags.
    if (std::fscanf(job, " %i", &flags) != 1) flags = 0;
    Skip_Rest_of_Line(job);
    // Pointers are taken after all names are read, because reading into a string can move its
    // text.
    for (int i = 0; i < got; ++i) np[i] = names[i].c_str(), tp[i] = nullptr;
    if (flags & 4)
        for (int i = 0; i < got && Read_Job_Line(job, titles[i]); ++i) tp[i] = titles[i].c_str();
    Take_Job_List_Names(got, np, flags, tp);
}

void Format_List_Size(int64_t bytes, char* out, int size) {
    double kb = double(bytes) / 1024.0;
    if (kb < 10) std::snprintf(out, size, "%.2f KB", kb);
    else if (kb < 100) std::snprintf(out, size, "%.1f KB", kb);
    else if (kb < 1024) std::snprintf(out, size, "%.0f KB", kb);
    else {
        double mb = kb / 1024.0;
        if (mb < 10) std::snprintf(out, size, "%.2f MB", mb);
        else if (mb < 100) std::snprintf(out, size, "%.1f MB", mb);
        else std::snprintf(out, size, "%.0f MB", mb);
    }
}

// A time that cannot be converted, or one before 1990, is shown as unknown.
void Format_List_Date(int64_t time, char* out, int size) {
    PLAT_TIME t;
    if (!plat_local_time(time, &t) || t.year < 1990) {
        std::snprintf(out, size, "Datum unbekannt");
        return;
    }
    std::snprintf(out, size, "%02d.%02d.%04d - %02d:%02d'%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

// Brings the table in line with the disk and has to run after each change of entries or files. A
// list without a file loses its choice and is not chosen again by itself when the file returns,
// unless choose_all_on_refresh is set.
void Refresh_Print_List_Table() {
    for (int i = 0; i < T.count; ++i) {
        PRINT_LIST_ENTRY& e = T.entries[i];
        int64_t time = 0, size = 0;
        e.date_red = 0;
        if (file_facts(e.file, &time, &size)) {
            e.time = time;
            // The stored size is capped to what an int holds; the size text is made from the full
            // value.
            e.size = int(std::min<int64_t>(size, 0x7FFFFFFF));
            Format_List_Date(time, e.date_text, sizeof e.date_text);
            e.presence = 1;
            if (T.choose_all_on_refresh) e.chosen = 1;
            Format_List_Size(size, e.size_text, sizeof e.size_text);
        } else {
            e.presence = -1;
            e.size = 0;
            e.chosen = 0;
        }
    }
    // From the first list that is older than its reference on, every list
    // of the range is marked.
    bool have_ref = false, marking = false;
    int64_t ref = 0;
    int marked = 0;
    for (int i = 0; i < T.count; ++i) {
        PRINT_LIST_ENTRY& e = T.entries[i];
        // Missing lists and those outside the range are neither marked nor used as reference.
        if (e.presence != 1 || i < T.age_from || i > T.age_to) continue;
        if (!have_ref) {
            ref = e.time;
            have_ref = true;
            continue;
        }
        // With the default range and times 50, 100, 120, 90, 130 the 50 is skipped and 100 is the
        // reference. 120 passes, 90 is older and starts the marking, and 130 is marked too
        // although it is newer, so two lists turn red.
        if (e.time < ref) {
            ref = e.time;
            marking = true;
        }
        if (marking) {
            e.date_red = 1;
            ++marked;
        }
    }
    if (T.count > 0) {
        T.age_warning = marked > 0;
        // Three lists give 95, one list the minimum of 60. With the warning, up to four lists get
        // 130, so that its four lines and the buttons below fit; five lists need 135 anyway.
        T.view_height = std::max(60, 20 * T.count + 35);
        if (T.age_warning && 20 * T.count <= 94) T.view_height = 130;
    } else {
        T.view_height = T.age_warning ? 130 : 60;
    }
    // The request to choose everything holds for one refresh; left on, it would undo the user's
    // choice each time.
    T.choose_all_on_refresh = 0;
}

const char* First_Print_List() { return walk(0); }
const char* Next_Print_List() { return walk(T.cursor); }

int Get_Chosen_List_Count() {
    int n = 0;
    for (int i = 0; i < T.count; ++i) n += T.entries[i].presence == 1 && T.entries[i].chosen;
    return n;
}

int Get_Selection_View_Height() { return T.count > 0 ? T.view_height : 0; }

namespace {

const char* const REMOVE_PICTURE = "KVL\\KVL-Remove.bmp";

KVL_SHEET_PLACE g_delete_place = {};

// A path cut to `room` characters: its end stays, "..." stands for the rest.
std::string cut_path(const char* path, int room) {
    std::string p = path;
    if (room < 4 || int(p.size()) <= room) return p;
    return "..." + p.substr(p.size() - size_t(room - 3));
}

// The question before deleting: the lists by their paths (the job named
// them by path, titles may be alike), the question, OK and cancel with the
// pointer on cancel. 1 for OK.
int ask_delete(const std::vector<const PRINT_LIST_ENTRY*>& lists) {
    int update = pxBuff(-1);
    int x1, y1, x2, y2;
    Place_Small_Sheet(&g_delete_place, 304, 207, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Nachfrage", 4, 1);
    Draw_Funny_Area_to_PS(4, x1 + 14, y1 + 40, x1 + 87, y1 + 113, 0);
    pxDrawDIB(REMOVE_PICTURE, x1 + 19, y1 + 45, x1 + 82, y1 + 108, 0, PX_COLOR(0x80000000u));
    // Up to four paths; more are counted.
    Pop_RFont(4096);
    // The pixels between the text's left edge and the sheet's right margin, divided by the
    // character width of the list font. For a sheet 304 wide and characters of 8 that is 190 / 8 =
    // 23. The lower limits prevent a division by zero and a room of 0.
    const int room = std::max(1, (x2 - 14 - (x1 + 100)) / std::max(1, RFONT_WIDTH));
    Push_RFont();
    // Four lists are all shown; six show three and "und 3 weitere", so the block stays at four
    // lines.
    const int shown = int(lists.size()) > 4 ? 3 : int(lists.size());
    for (int i = 0; i < shown; ++i)
        Draw_Funny_Text_to_PS(x1 + 100, y1 + 58 + 16 * i, cut_path(lists[size_t(i)]->file, room).c_str(), 4096, 2);
    if (shown < int(lists.size())) {
        char more[48];
        std::snprintf(more, sizeof more, "und %d weitere", int(lists.size()) - shown);
        Draw_Funny_Text_to_PS(x1 + 100, y1 + 58 + 16 * shown, more, 4096, 2);
    }
    Draw_Funny_Text_to_PS(x1 + 16, y1 + 143, CP850("ausgewählte Drucklisten löschen?"), 4096, 2);
    Draw_Funny_Line_to_PS(1, x1 + 7, y1 + 155, x2 - 7, y1 + 155);
    Add_Single_Button_to_PS(x1 + 17, y1 + 168, 1, 1, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x1 + 262, y1 + 168, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    msStCu(x1 + 25, y1 + 176);
    // The sheet adds where the user drags it to these two.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code;
    do code = Edit_Prop_Sheet();
    while (code != 1 && code != 2);
    g_delete_place.cx += dx, g_delete_place.cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == 2;
}

} // namespace

// Deletes after the question; 0 means cancelled with nothing changed, 1 that OK was given, even if
// some files could not be removed. The second loop uses the same condition as the first, so the
// files removed are those the question was about.
int Delete_Selected_Print_Lists() {
    std::vector<const PRINT_LIST_ENTRY*> chosen;
    for (int i = 0; i < T.count; ++i)
        if (T.entries[i].chosen && T.entries[i].size > 0) chosen.push_back(&T.entries[i]);
    if (!ask_delete(chosen)) return 0;
    for (int i = 0; i < T.count; ++i) {
        PRINT_LIST_ENTRY& e = T.entries[i];
        if (!e.chosen || e.size <= 0) continue;
        // A list that stays (no right to remove it) is not named as deleted;
        // the refresh shows it again.
        if (std::remove(plat_native(e.file).c_str()) != 0) continue;
        // Each deleted file is named on standard output, one per line.
        std::printf("%s\n", e.file);
        e.size = 0;
        e.chosen = 0;
        e.date_text[0] = e.size_text[0] = 0;
    }
    std::fflush(stdout);
    Refresh_Print_List_Table();
    return 1;
}

bool Is_Plain_Text_List(const char* name) {
    // The mark has to stand at characters 5 to 8 of the name as passed, in capitals: "AB12_TXT"
    // qualifies. The length is tested first, so name + 4 lies within the text.
    return name && std::strlen(name) >= 8 && std::strncmp(name + 4, "_TXT", 4) == 0;
}

// ---- The table on the main sheet ------------------------------------------------

int KVL_LIST_ROW_CLICK = 0, KVL_LIST_ALL_REQUEST = 0;

namespace {

const char* const BUTTON_STRIP = "KVL\\KVL-Buts.bmp";
const int LIST_FONT = 4096; // the proportional screen font: the columns are narrow

// Kept outside the drawing function because the buttons are given their addresses.
int g_can_choose_all = 0, g_can_choose_none = 0;

// Cuts the title in place to 160 pixels of the list font; more than six
// characters left after a cut end in "...". It stays cut for the run.
void shorten_title(char* title) {
    size_t n = std::strlen(title);
    if (Text_Width_in_Font(title, LIST_FONT) > 160) PS_Layout_Shortened(title, 160, LIST_FONT);
    bool cut = false;
    while (n > 0 && Text_Width_in_Font(title, LIST_FONT) > 160) {
        title[--n] = 0;
        cut = true;
    }
    if (cut && n > 6) std::memcpy(title + n - 3, "...", 3);
}

// The list symbol: a small sheet of paper with lines.
void list_symbol(int area, int y) {
    const PX_COLOR edge = Nearest_RGB_Color(90, 100, 120), paper = Nearest_RGB_Color(255, 255, 255);
    Add_View_Area_Rectangle(area, 16, y - 12, 28, y + 3, edge);
    Add_View_Area_Rectangle(area, 17, y - 11, 27, y + 2, paper);
    for (int k = 0; k < 4; ++k) Add_View_Area_Line(area, 19, y - 8 + 3 * k, 25, y - 8 + 3 * k, edge);
}

} // namespace

// First applies the clicks stored since the last drawing, then builds the whole view anew. Row i
// has its base line at 40 + 20 * i; the coordinates here and in view_height depend on that
// spacing.
void Draw_Print_List_Selection(int area) {
    // What the user asked for by the last edit.
    if (KVL_LIST_ALL_REQUEST == 1 || KVL_LIST_ALL_REQUEST == 2)
        for (int i = 0; i < T.count; ++i)
            if (T.entries[i].size > 0) T.entries[i].chosen = KVL_LIST_ALL_REQUEST == 1;
    // Rows are numbered from 1, so 0 can mean no click.
    if (KVL_LIST_ROW_CLICK > 0 && KVL_LIST_ROW_CLICK <= T.count) {
        PRINT_LIST_ENTRY& e = T.entries[KVL_LIST_ROW_CLICK - 1];
        // A list without contents cannot be chosen, neither here nor by the request for all.
        if (e.size > 0) e.chosen = !e.chosen;
    }
    // Cleared once applied; otherwise the next drawing would switch the row back.
    KVL_LIST_ALL_REQUEST = KVL_LIST_ROW_CLICK = 0;

    Clear_Scrollable_View_Area(area);
    Set_View_Area_Background(area, Nearest_RGB_Color(236, 246, 238));
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), grey = Nearest_RGB_Color(120, 120, 140),
                   red = Nearest_RGB_Color(255, 0, 0), chosen_fill = Nearest_RGB_Color(166, 208, 190);
    int present = 0, chosen = 0;
    for (int i = 0; i < T.count; ++i) {
        PRINT_LIST_ENTRY& e = T.entries[i];
        const int y = 40 + 20 * i;
        shorten_title(e.title);
        // An empty file is shown like a missing one and gets no clickable area, in line with walk,
        // which passes over both.
        if (e.size <= 0) {
            Add_View_Area_Text(area, 35, y, e.title, LIST_FONT, grey, 0);
            Add_View_Area_Text(area, 205, y, "nicht vorhanden", LIST_FONT, grey, 0);
            continue;
        }
        ++present;
        if (e.chosen) {
            ++chosen;
            Add_View_Area_Rectangle(area, 11, y - 13, 430, y + 5, chosen_fill);
        }
        list_symbol(area, y);
        Add_View_Area_Text(area, 35, y, e.title, LIST_FONT | VA_BOLD, black, 0);
        // A date wider than its column comes in the smallest built-in font.
        const int date_font = Text_Width_in_Font(e.date_text, LIST_FONT) <= 150 ? LIST_FONT : 2;
        Add_View_Area_Text(area, 209, y, e.date_text, date_font, e.date_red ? red : black, 0);
        Add_View_Area_Text(area, 422, y, e.size_text, LIST_FONT, black, 1);
        // A click on the row stores i + 1 in KVL_LIST_ROW_CLICK, which the next drawing reads.
        Add_View_Area_Hot_Rect(area, 11, y - 13, 430, y + 5, i + 1, &KVL_LIST_ROW_CLICK);
    }
    Add_View_Area_Text(area, 35, 17, "Drucklistenauswahl", LIST_FONT | VA_BOLD, black, 0);
    Add_View_Area_Text(area, 209, 17, "Erzeugungsdatum", LIST_FONT, black, 0);
    Add_View_Area_Text(area, 422, 17, "Umfang", LIST_FONT, black, 1);
    Add_View_Area_Text(area, 445, 17, "Bemerkungen", LIST_FONT, black, 0);
    const int rows_end = 40 + 20 * std::max(0, T.count - 1) + 5;
    Add_View_Area_Line(area, 10, 22, 580, 22, black);
    for (int x : {199, 364, 434}) Add_View_Area_Line(area, x, 5, x, std::max(rows_end, 30), black);
    if (T.age_warning) {
        const char* lines[] = {"Bitte kontrollieren Sie", "Erzeugungsdatum und", "-uhrzeit der einzelnen",
                               "Drucklisten!"};
        for (int k = 0; k < 4; ++k) Add_View_Area_Text(area, 445, 40 + 16 * k, lines[k], LIST_FONT, red, 0);
    }
    if (T.count > 1) {
        char count[32];
        std::snprintf(count, sizeof count, "%d Drucklisten", chosen);
        // Count and buttons go near the last rows, but with the warning they must stay below its
        // lines, the last of which is at 88. Five lists would give 40 + 100 - 52 = 88, so 96 is
        // used instead; six give 108 and are clear of it.
        const int row = T.age_warning && T.count <= 5 ? 96 : std::max(40 + 20 * T.count - 52, 8);
        Add_View_Area_Text(area, 445, row + 12, count, LIST_FONT, black, 0);
        Add_View_Area_Text(area, 445, row + 28, CP850("ausgewählt"), LIST_FONT, black, 0);
        // Choosing all makes sense while a present list is not chosen, choosing none while at
        // least one is.
        g_can_choose_all = chosen < present;
        g_can_choose_none = chosen > 0;
        const PX_COLOR none = Nearest_RGB_Color(255, 0, 255);
        Add_View_Area_Bitmap_Button(area, 525, row, 34, 31, BUTTON_STRIP, 155, none, 0,
                                    CP850("alle Drucklisten\nauswählen"), 1, &KVL_LIST_ALL_REQUEST,
                                    &g_can_choose_all);
        Add_View_Area_Bitmap_Button(area, 557, row, 34, 31, BUTTON_STRIP, 186, none, 0,
                                    CP850("alle Drucklisten\nabwählen"), 2, &KVL_LIST_ALL_REQUEST,
                                    &g_can_choose_none);
    }
    Layout_Scrollable_View_Area(area);
}
