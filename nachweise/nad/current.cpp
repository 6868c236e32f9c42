// The current national annex document: the accessors through which the
// rules reach its sections, the list of available documents (the two
// shipped ones and the user's numbered files), selecting a document by name
// with its fallback to "Deutschland" and the warning, the selection sheet
// "Nationale Anwendungsdokumente" that also starts the annex editor, and the
// shortening of names for lists.
#include "nad.h"
#include "qvelayoutcheck.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qveenv.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include "nad_int.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps one process-wide national annex document and the name that selects it. Each section
// accessor first runs prepare(), which has the applications scanned, selects a document if no name
// is set yet and then returns a pointer into the shared record. Selecting goes by name:
// Build_NAD_List() fills the list, Load_Selected_NAD() finds the row of Current_NAD_Name, puts in
// the standard values and then loads that row's document. The selection sheet changes only the
// name while it is open and loads once after closing, so the list has to be built before anything
// is looked up in it.
NAD_LIST_TABLE NAD_List;
// A negative code marks the record as not filled, and prepare() tests for it. A zeroed record
// would not do, because 0 does not count as unfilled there.
NAD_DOCUMENT Current_NAD = [] {
    NAD_DOCUMENT d{};
    d.national_code = -1;
    return d;
}();
// A malloc'd copy owned here. Null means that nothing is selected yet and makes prepare() call
// Select_NAD().
char* Current_NAD_Name = nullptr;

namespace {

// The code of a typed key on the NAD sheets.
constexpr int KEY_EVENT = 7;

// A typed key taken: true for Escape.
bool escape_typed() {
    // getkey() is called only when hitkey() returned 0 or more. Keys other than Escape are taken
    // as well and have no further effect.
    int key = hitkey();
    if (key >= 0) getkey();
    return key == 27;
}

const char* const GERMANY = "Deutschland";
const char* const LOCAL_DEFINITIONS = "lokale Definitionen";

// Owned here until fill_list() hands it on to Current_NAD_Name.
char* g_pending_name = nullptr;   // the row clicked in the selection sheet
bool g_definitions_unread = true; // the EN 1991 table shapes
int g_editor_request = 0;

char* dup_text(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// The copy is made before the old name is freed, so the argument may point into the old name.
void set_current_name(const char* name) {
    char* copy = dup_text(name);
    std::free(Current_NAD_Name);
    Current_NAD_Name = copy;
}

// Runs ahead of every section access and is cheap once all is set up. The selection comes before
// the test of the code, so the plain defaults go in only when the code is still negative after
// loading.
void prepare() {
    Scan_Applications();
    if (!Current_NAD_Name) Select_NAD(nullptr);
    if (Current_NAD.national_code < 0) Set_NAD_Defaults();
}

// A sheet's place: its centre, the screen's until the user moves it.
struct SheetPlace {
    // The centre is stored rather than a corner, so a sheet whose size changes between openings,
    // as the warning's does, grows evenly around the same point.
    bool known = false;
    int cx = 0, cy = 0;
    // The corners are inclusive. With the centre at 640, 400 a sheet of 290 x 289 gets x 495 to
    // 784 and y 256 to 544. The frame check works on the corners only, the stored centre stays as
    // it was.
    void corners(int w, int h, int* x1, int* y1, int* x2, int* y2) {
        if (!known) {
            cx = NPIXEL_X / 2;
            cy = NPIXEL_Y / 2;
            known = true;
        }
        *x1 = cx - w / 2;
        *y1 = cy - h / 2;
        *x2 = *x1 + w - 1;
        *y2 = *y1 + h - 1;
        Check_Prop_Sheet_Frames(x1, y1, x2, y2);
    }
    // Called once the sheet's loop has ended, with the displacement gathered meanwhile, so that
    // the next opening starts where the user left the sheet.
    void moved(int dx, int dy) {
        cx += dx;
        cy += dy;
    }
};
SheetPlace g_selection_place, g_warning_place;

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

// The national flag of a list row: the 25 x 19 cell of the code.
void draw_flag(int x1, int y1, int, int, void* user) {
    // The code travels inside the pointer value itself, as fill_list() packs it. The pointer must
    // not be dereferenced.
    int code = int(reinterpret_cast<intptr_t>(user));
    if (code < 0 || code > 19) code = 17; // no country: the white flag
    // The cells are stacked 19 pixels apart, so code 18 begins at picture row 342.
    pxDrawPartialTransparentDIB("NAD\\EuroFlags.bmp", 0, 19 * code, 25, 19, x1, y1, x1 + 24,
                                y1 + 18, 201, -1, 255, 251, 240);
}

int g_clicked_row = 0;

// Takes over a clicked name, then rebuilds the whole list from NAD_List. It has to run again after
// every change of the list or of the selection.
void fill_list(int area) {
    static PX_COLOR white = 0, blue = 0;
    static bool coloured = false;
    if (!coloured) {
        white = rgb(255, 255, 255);
        blue = rgb(0, 100, 150);
        coloured = true;
    }
    // Ownership moves without a copy. The pending pointer is cleared so that the later free()
    // calls do not release the same text twice.
    if (g_pending_name) {
        std::free(Current_NAD_Name);
        Current_NAD_Name = g_pending_name;
        g_pending_name = nullptr;
    }
    Clear_View_Area(area);
    const PX_COLOR black = rgb(0, 0, 0);
    int current_y = -1;
    for (int i = 0; i < NAD_List.count; ++i) {
        // Rows are 25 pixels apart and their boxes just touch: row 2 has y = 55 and a box from 54
        // to 78, row 3 begins its box at 79.
        int y = 5 + 25 * i;
        // A row whose name could not be copied stays empty but keeps its place, so positions and
        // click numbers still match the list index.
        if (!NAD_List.name[i]) continue;
        if (Current_NAD_Name && std::strcmp(NAD_List.name[i], Current_NAD_Name) == 0) {
            current_y = y;
            Add_Rect_to_View_Area(area, 2, y - 1, 240, y + 23, white);
            Add_Line_to_View_Area(area, 2, y - 1, 240, y - 1, black);
            Add_Line_to_View_Area(area, 240, y - 1, 240, y + 23, black);
            Add_Line_to_View_Area(area, 240, y + 23, 2, y + 23, black);
            Add_Line_to_View_Area(area, 2, y + 23, 2, y - 1, black);
        }
        Add_User_Item_to_View_Area(area, 5, y + 2, 220, y + 27,
                                   reinterpret_cast<void*>(intptr_t(NAD_List.code[i])), draw_flag);
        Add_Text_to_View_Area(area, 37, y + 14, Shorten_Text_To_Fit(NAD_List.name[i]), 0x11000,
                              i < 2 ? blue : black, 0);
        // The click value is the index plus one, which leaves 0 to mean that no row was hit.
        Add_Hot_Rect_to_View_Area(area, 2, y - 1, 220, y + 23, i + 1, &g_clicked_row);
    }
    if (current_y >= 0) Scroll_View_Area_To(area, 0, current_y - 35, 0, current_y + 35);
    Update_View_Area(area);
}

// Cuts the text to a pixel width in font 4096 and returns a static buffer, never the argument.
// Null gives an empty text, and more than 255 bytes are cut before measuring. Pop_RFont() and
// Push_RFont() must stay paired around the measuring.
char* shorten(const char* text, int limit) {
    static char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    Pop_RFont(4096);
    size_t keep = std::strlen(buffer);
    if (Text_Width_in_Current_Font(buffer) > limit) PS_Layout_Shortened(text, limit, 4096);
    // Each pass gives up one more character and writes the dots behind the rest: "Deutschland"
    // becomes "Deutschlan...", then "Deutschla...". The size passed on shrinks with keep, so the
    // dots cannot run past the buffer. At keep 0 the loop ends even if the dots alone are too
    // wide.
    while (keep > 0 && Text_Width_in_Current_Font(buffer) > limit) {
        --keep;
        std::snprintf(buffer + keep, sizeof buffer - keep, "...");
    }
    Push_RFont();
    return buffer;
}

} // namespace

// ---- Accessors -------------------------------------------------------------------------

EC0_PARAMS* Get_Current_EC0_Params() {
    // The pointer leads into Current_NAD itself, here and in the accessors below. Its address
    // stays the same when another document is loaded, but the values behind it change, so a caller
    // that needs the old ones must copy them.
    prepare();
    return &Current_NAD.ec0;
}
EC1_TABLES* Get_Current_EC1_Tables() {
    prepare();
    return &Current_NAD.ec1;
}
EC2_PARAMS* Get_Current_EC2_Params() {
    prepare();
    return &Current_NAD.ec2;
}
EC3_PARAMS* Get_Current_EC3_Params() {
    prepare();
    return &Current_NAD.ec3;
}
EC5_PARAMS* Get_Current_EC5_Params() {
    prepare();
    return &Current_NAD.ec5;
}
EC6_PARAMS* Get_Current_EC6_Params() {
    prepare();
    return &Current_NAD.ec6;
}
EC9_PARAMS* Get_Current_EC9_Params() {
    prepare();
    return &Current_NAD.ec9;
}
const char* Get_Current_NAD_Name() {
    prepare();
    return Current_NAD_Name ? Current_NAD_Name : GERMANY;
}

// ---- The current document and the list ----------------------------------------------------

void Set_NAD_Defaults() {
    // The table shapes are read only once until Reset_Current_NAD() sets the flag again, and they
    // must be there before the standard tables are loaded into them.
    if (g_definitions_unread) Read_EC1_Table_Definitions(&Current_NAD.ec1);
    Set_Standard_Document(&Current_NAD, "EC-Standard");
    Load_EC1_Standard_Tables(&Current_NAD.ec1);
    g_definitions_unread = false;
}

// Rows 0 and 1 are the shipped documents and are made once, while the rows from 2 on are freed and
// read from disk again at each call. Load_Selected_NAD() relies on these two fixed positions.
// Pointers to names of user rows do not survive a call.
void Build_NAD_List() {
    Safeguard_Proper_Version();
    if (NAD_List.count < 2) {
        NAD_List.name[0] = dup_text("EC-Standardparameter");
        NAD_List.code[0] = 19;
        NAD_List.number[0] = 0;
        NAD_List.name[1] = dup_text(GERMANY);
        NAD_List.code[1] = 18;
        NAD_List.number[1] = 0;
    } else {
        for (int i = 2; i < NAD_List.count; ++i) {
            std::free(NAD_List.name[i]);
            NAD_List.name[i] = nullptr;
        }
    }
    NAD_List.count = 2;
    if (QVEGetEnv("DRAM")) {
        // The files must be numbered without a gap, because the first one that cannot be opened
        // ends the search: with 1, 2 and 4 present, 4 is not listed. The search also ends when the
        // table is full.
        for (int n = 1; NAD_List.count < MAX_NAD_LIST; ++n) {
            std::string path = nad::env_path("DRAM", "\\NADS\\" + std::to_string(n) + ".NAD");
            FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
            if (!f) break;
            char line[301];
            nad::read_line(f, line, sizeof line); // the version line
            int code = 19;
            char name[NAD_NAME_LENGTH + 1] = {};
            // A file without a readable code gets 19, the same code as the EC standard row.
            if (std::fscanf(f, " %d", &code) != 1) code = 19;
            Read_Quoted_String(f, name, sizeof name, QVE_TEXT_OPEN, QVE_TEXT_CLOSE);
            std::fclose(f);
            int i = NAD_List.count++;
            NAD_List.name[i] = dup_text(name);
            NAD_List.code[i] = code;
            NAD_List.number[i] = n;
        }
    }
    // Only the name is set here. Loading is left to the callers, which do it through
    // Load_Selected_NAD().
    if (!Current_NAD_Name) set_current_name(GERMANY);
}

int Load_Selected_NAD() {
    int found = -1;
    // The first equal name wins, so a user document called "Deutschland" gives way to the shipped
    // one in row 1.
    for (int i = 0; Current_NAD_Name && i < NAD_List.count; ++i)
        if (NAD_List.name[i] && std::strcmp(NAD_List.name[i], Current_NAD_Name) == 0) {
            found = i;
            break;
        }
    // Falls back to row 1 and changes the name with it. Select_NAD() recognises the fallback by
    // this changed name.
    if (found < 0) {
        set_current_name(GERMANY);
        found = 1;
    }
    // User documents carry their file number, shipped ones 0. If 1.NAD stands in row 2, the call
    // is made with number 1 and that row's name; row 0 gives number 0 and "Standard". The test
    // against the count covers a list that has not been built.
    int number = found < NAD_List.count ? NAD_List.number[found] : 0;
    const char* file = number != 0 ? NAD_List.name[found] : found == 0 ? "Standard" : GERMANY;
    // The standard values come first, because Load_NAD() works on the same record and would
    // otherwise start from the previous document's values.
    Set_NAD_Defaults();
    return Load_NAD(number, file, &Current_NAD);
}

// Null and "lokale Definitionen" both select "Deutschland" without a warning. Null returns the
// result of loading, a name that was found returns 0, and a name that was not found returns what
// the warning gives back, which may come from the selection sheet.
int Select_NAD(const char* name) {
    Build_NAD_List();
    bool named = name && std::strcmp(name, LOCAL_DEFINITIONS) != 0;
    set_current_name(named ? name : GERMANY);
    int result = Load_Selected_NAD();
    if (named && std::strcmp(Current_NAD_Name, name) != 0)
        return Warn_NAD_Not_Found(name, Current_NAD_Name);
    return name ? 0 : result;
}

// Brings back the state at program start: with the name null and the code negative, the next
// accessor selects and loads anew, and the count of 0 makes Build_NAD_List() create the shipped
// rows again.
void Reset_Current_NAD() {
    for (int i = 0; i < NAD_List.count; ++i) {
        std::free(NAD_List.name[i]);
        NAD_List.name[i] = nullptr;
    }
    NAD_List.count = 0;
    std::free(Current_NAD_Name);
    Current_NAD_Name = nullptr;
    std::free(g_pending_name);
    g_pending_name = nullptr;
    // Must come before the record is overwritten, since it works on the old table contents.
    Free_EC1_Tables(&Current_NAD.ec1);
    Current_NAD = NAD_DOCUMENT{};
    Current_NAD.national_code = -1;
    g_definitions_unread = true;
}

// ---- Names in lists -------------------------------------------------------------------------

char* Shorten_Text_To_Fit(const char* text) { return shorten(text, 180); }
// Uses the same static buffer as Shorten_Text_To_Fit(), so a call of either one overwrites the
// earlier result of both.
char* Shorten_Text_To_Fit_150(const char* text) { return shorten(text, 150); }

// ---- The annex editor ---------------------------------------------------------------------

int Start_Annex_Editor() {
    const char* exec = QVEGetEnv("EXEC");
    std::string path = std::string(exec ? exec : "") + "\\Annexpult";
    // The name stays one argument: no shell ever sees it.
    std::string name = Current_NAD_Name ? Current_NAD_Name : GERMANY;
    // The pointers lead into the two local strings, which live until the call returns. The call
    // waits for the editor, and the selection sheet depends on that when it reads the list again
    // right afterwards.
    char* argv[] = {path.data(), name.data(), nullptr};
    return QVESpawnv(QVE_SPAWN_WAIT, path.c_str(), argv);
}

// ---- The selection sheet --------------------------------------------------------------------

int Run_NAD_Selection_Sheet() {
    Build_NAD_List();
    // A copy, because fill_list() frees and replaces Current_NAD_Name with each click. Leaving the
    // sheet without OK restores the name from here.
    char kept[NAD_NAME_LENGTH + 1] = {};
    std::snprintf(kept, sizeof kept, "%s", Current_NAD_Name ? Current_NAD_Name : GERMANY);
    std::free(g_pending_name);
    g_pending_name = nullptr;

    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_selection_place.corners(290, 289, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Nationale Anwendungsdokumente", 12, 1);
    // The numbers given to the buttons and areas come back from Edit_Prop_Sheet(): 1 the list, 2
    // OK, 3 cancel, 4 the header and KEY_EVENT a key. A new element needs a number of its own.
    Set_Windows_Break_Button(3);
    Set_KeyboardBreakEvent_to_PS(KEY_EVENT);
    Add_Single_Button_to_PS(x1 + 16, y1 + 261, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 133, y1 + 261, 1, 0, nullptr, "NAD_SELECTION_SHEET");
    int ok = Add_Single_Button_to_PS(x1 + 250, y1 + 261, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);

    // The header with the editor's buttons.
    Add_Escape_Area_to_PS(x1 + 12, y1 + 35, x1 + 275, y1 + 50, 1, 4);
    int header = Create_View_Area(x1 + 12, y1 + 35, x1 + 275, y1 + 50, 0, 0);
    Set_View_Area_Backcolour(header, Nearest_Color_Index(212, 208, 200));
    Set_View_Area_Frameflag(header, 0);
    static int always = 1;
    g_editor_request = 0;
    Add_Text_to_View_Area(header, 3, 13, "Auswahl:", 4096, rgb(0, 0, 0), 0);
    // Both header buttons set the same request variable, so either one starts the editor.
    Add_Bitmap_Button_to_View_Area(header, 206, 6, 10, 10, "NAD\\Buttons.bmp", 577,
                                   rgb(212, 208, 200), 0, nullptr, 1, &g_editor_request, &always);
    Add_Bitmap_Button_to_View_Area(header, 251, 7, 10, 11, "NAD\\Buttons.bmp", 587,
                                   rgb(212, 208, 200), 0,
                                   "Anwendungs-\ndokumente\nbearbeiten", 1, &g_editor_request,
                                   &always);

    // The list.
    Add_Escape_Area_to_PS(x1 + 12, y1 + 60, x1 + 275, y2 - 37, 1, 1);
    int list = Create_View_Area(x1 + 12, y1 + 60, x1 + 275, y2 - 37, 0, 1);
    // No small "more" button beside the header's two: at its place inside the
    // list it was drawn under the rows and could never be reached, and its
    // code only hands the click to the header, which it never lies in. The
    // header's picture buttons start the editor.
    Activate_Prop_Sheet();
    Update_View_Area(header);
    fill_list(list);
    Move_Mouse_Cursor_to_Button_of_PS(ok, 0, 0);
    int dx = 0, dy = 0;
    // The addresses are handed over before the loop and the values read only after it, so both
    // variables must outlive the loop.
    Prop_Sheet_Displacement(&dx, &dy);
    pxBuff(update);
    pxFlsh();

    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == 2 || code == 3 || code < 0) break;
        if (code == KEY_EVENT) {
            if (escape_typed()) {
                code = 3;
                break;
            }
        } else if (code == 1) {
            // Cleared before each event, so that one which hits no row is not taken for a repeated
            // click on the previous row.
            g_clicked_row = 0;
            if (Handle_View_Area_Events(list)) {
                if (g_clicked_row > 0 && g_clicked_row <= NAD_List.count) {
                    std::free(g_pending_name);
                    // Copied, because the list owns its names and frees those of user rows when it
                    // is rebuilt.
                    g_pending_name = dup_text(NAD_List.name[g_clicked_row - 1]);
                }
                fill_list(list);
            }
        } else if (code == 4) {
            Handle_View_Area_Events(header);
            if (g_editor_request) {
                // The editor receives the row marked at the moment, even if it is not confirmed
                // yet. Names and files may have changed when it returns, hence the new list.
                Start_Annex_Editor();
                Build_NAD_List();
                fill_list(list);
                // Without this reset every later event in the header would start the editor again.
                g_editor_request = 0;
            }
        }
        pxFlsh();
    }
    g_selection_place.moved(dx, dy);
    Remove_View_Area(list);
    Remove_View_Area(header);
    Undefine_Prop_Sheet();
    pxFlsh();
    // Everything but OK, a negative code included, brings the old name back. After OK the name is
    // already the one fill_list() took over.
    if (code != 2) set_current_name(kept);
    std::free(g_pending_name);
    g_pending_name = nullptr;
    // Loads after cancelling too, so changes the editor made to the current document take effect.
    // If its name is gone from the list, "Deutschland" is taken without the warning.
    return Load_Selected_NAD();
}

// ---- The warning ----------------------------------------------------------------------------

int Warn_NAD_Not_Found(const char* wanted, const char* taken) {
    // Returns 0 when the user accepts the replacement, or the result of the selection sheet when
    // its button was pressed. With wanted null the first yellow box is left out and the lines
    // below move up by 20.
    const PX_COLOR black = rgb(0, 0, 0), yellow = rgb(232, 232, 0);
    const int font = 0x41003;
    const char* const intro = "Das mit dem Programm verkn\x81pfte NAD";
    const char* const lines[] = {"kann nicht gefunden werden.", "Um die Stabilit\x84t des Programms zu",
                                 "gew\x84hrleisten, wird auf das NAD"};
    const char* const after[] = {"umgeschaltet. Wenn Sie dies", "nicht w\x81nschen, w\x84hlen Sie",
                                 "bitte ein anderes NAD aus."};
    const char* const shown = taken ? taken : GERMANY;
    // The layout of 260 x 224 pixels holds lines of 220 pixels, 16 apart.
    // Where the font's lines are taller or wider, the rows move apart and
    // the sheet grows, so that every text is read whole; the button stands
    // beside the last three lines.
    Pop_RFont(font);
    const int rows = std::max(16, RFONT_HEIGHT);
    Push_RFont();
    // Scales a height of the 16-pixel layout to the real line height. At 16 nothing changes; with
    // lines of 20 pixels, 124 becomes 155.
    auto at = [rows](int y) { return y * rows / 16; };
    // The two names count 4 pixels more because they start at 14 inside their boxes, while the
    // other lines start at 10.
    int text_width = std::max({Text_Width_in_Font(intro, font), Text_Width_in_Font(shown, 0x11003) + 4,
                               wanted ? Text_Width_in_Font(wanted, 0x11003) + 4 : 0});
    for (const char* l : lines) text_width = std::max(text_width, Text_Width_in_Font(l, font));
    int last_width = 0;
    for (const char* l : after) last_width = std::max(last_width, Text_Width_in_Font(l, font));
    // The button keeps 10 pixels from the longest of the last three lines: a width of 150 leaves
    // it at 173, a width of 200 moves it to 220. The next line counts its right edge into the
    // sheet's width.
    const int button_x = std::max(173, 10 + last_width + 10);
    text_width = std::max({text_width, last_width, button_x + 40 - 10});
    const int W = std::max(260, 10 + 10 + text_width + 10 + 10 + 4);
    const int y = wanted ? 56 : 36;
    // With wanted given and rows of 16 the sum is 223, so the minimum of 224 holds; rows of 20
    // give 263.
    const int H = std::max(224, 40 + at(y + 107) + 20);
    const int box_right = std::max(230, W - 30);
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_warning_place.corners(W, H, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Warnung", 6, 1);
    Set_Windows_OK_Button(2);
    Set_KeyboardBreakEvent_to_PS(KEY_EVENT);
    Add_Escape_Area_to_PS(x1 + 10, y1 + 40, x2 - 10, y2 - 10, 1, 1);
    int area = Create_View_Area(x1 + 10, y1 + 40, x2 - 10, y2 - 10, 0, 0);
    Add_Text_to_View_Area(area, 10, at(20), intro, font, black, 0);
    if (wanted) {
        Add_Rect_to_View_Area(area, 10, at(27), box_right, at(42), yellow);
        Add_Text_to_View_Area(area, 14, at(38), wanted, 0x11003, black, 0);
    }
    Add_Text_to_View_Area(area, 10, at(y), lines[0], font, black, 0);
    Add_Text_to_View_Area(area, 10, at(y + 23), lines[1], font, black, 0);
    Add_Text_to_View_Area(area, 10, at(y + 39), lines[2], font, black, 0);
    Add_Rect_to_View_Area(area, 10, at(y + 46), box_right, at(y + 61), yellow);
    Add_Text_to_View_Area(area, 14, at(y + 57), shown, 0x11003, black, 0);
    Add_Text_to_View_Area(area, 10, at(y + 75), after[0], font, black, 0);
    Add_Text_to_View_Area(area, 10, at(y + 91), after[1], font, black, 0);
    Add_Text_to_View_Area(area, 10, at(y + 107), after[2], font, black, 0);
    static int always = 1;
    int pressed = 0;
    Add_Bitmap_Button_to_View_Area(area, button_x, at(124), 40, 40, "NAD\\Buttons.bmp", 598,
                                   Get_View_Area_Backcolour(area), 0,
                                   "Anwendungs-\ndokument\nausw\x84hlen", 1, &pressed, &always);
    Activate_Prop_Sheet();
    Update_View_Area(area);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    pxBuff(update);
    pxFlsh();
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code == 2 || code < 0) break;
        if (code == KEY_EVENT && escape_typed()) break;
        if (code == 1) {
            Handle_View_Area_Events(area);
            if (pressed) break;
        }
    }
    g_warning_place.moved(dx, dy);
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The warning is already removed at this point, so the two sheets are never open together.
    return pressed ? Run_NAD_Selection_Sheet() : 0;
}
