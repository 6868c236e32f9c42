// The backup selection sheet (see backupsheet.h). While it runs, the open
// folder's objects are off the desk (its index was written first) and the
// desk's object list chains the backups' objects instead; at the end the
// folder is read again, so that components made by a load appear.
#include "backupsheet.h"

#include "backupindex.h"
#include "backupload.h"
#include "backuppath.h"
#include "deskconf.h"
#include "deskdata.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "start/deskstart.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "objects/choicelist.h"
#include "objects/offercat.h"
#include "progreg.h"

#include "plat/clipboard.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvebusy.h"
#include "qvedatapath.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolbusy.h"
#include "qveviewarea.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// 1 sorts by name, 2 by date with the newest first, 3 shows the folder tree and leaves the chain's
// order as it is. Being global, the choice lasts from one opening of the sheet to the next.
int Backup_Sort_Mode = 2;
// A second name for the same int, not a copy: setting either one sets both.
int& Backup_Selection_Active = Backup_Selection_Mode;
// Negative until choose_sort_order first runs. It then starts from the screen's centre and adds
// how far the user moved the sheet, so the next opening appears where the last one was left.
int Backup_Sort_Centre_X = -1, Backup_Sort_Centre_Y = -1;
// Counts the entries that passed the clip test in Draw_Backup_Entry. Draw_Backup_List sets it back
// to 0 before each new layout.
int Backup_List_Painted = 0;

namespace {

// ---- Small helpers ------------------------------------------------------------------

std::string join_path(const std::string& folder, const std::string& name) {
    // An empty folder gives the name alone, without a leading backslash. "C:\" and "X" give
    // "C:\X", "C:\A" and "X" give "C:\A\X".
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

// The number behind the last point of a text; -1 without one.
long number_after_last_point(const char* text) {
    // Only the digits directly behind the point count: "A.007" gives 7 and "A.12B" gives 12. A
    // null text, a point at the very end and "A.B" all give -1.
    const char* p = text ? std::strrchr(text, '.') : nullptr;
    if (!p || !p[1]) return -1;
    char* end = nullptr;
    const long n = std::strtol(p + 1, &end, 10);
    return end == p + 1 ? -1 : n;
}

// Unpacks DOS date and time words: day in bits 0-4, month in bits 5-8, years since 1980 from bit
// 9; minutes in bits 5-10, hours from bit 11. Date 0x5865 with time 0x70E0 gives "5.3.2024 14:07".
// The seconds in the low five bits are dropped.
void dos_date_text(uint16_t date, uint16_t time, char* out, size_t size, bool with_clock_word) {
    const int day = date & 31, month = (date >> 5) & 15, year = 1980 + (date >> 9);
    const int hour = time >> 11, minute = (time >> 5) & 63;
    // The long form is for the information sheet. The short form must keep its single blank
    // between date and time, because Draw_Backup_Entry splits the text there.
    if (with_clock_word)
        std::snprintf(out, size, "zuletzt gesichert am %d.%d.%d um %d:%02d Uhr", day, month, year, hour, minute);
    else
        std::snprintf(out, size, "%d.%d.%d %d:%02d", day, month, year, hour, minute);
}

// Used before a text is written again in the same place, so that no remains of a longer old text
// stay visible.
void clear_rect(int x1, int y1, int x2, int y2) {
    pxFgc(GetQVEColor(-1));
    pxRect(x1, y1, x2, y2);
}

// The text must not be null, since its length is measured here. The two font calls enclose the
// drawing and have to stay a pair.
void text_at(int x, int y, const char* text, int font, PX_COLOR colour) {
    Pop_RFont(unsigned(font));
    pxFgc(colour);
    pxText(x, y, text, int(std::strlen(text)));
    Push_RFont();
}


// ---- Pictures of DATA --------------------------------------------------------------------

std::string data_file_bytes(const char* name) {
    // An unresolved name and a file that cannot be opened both end in an empty string, so callers
    // have only one failure to test for.
    char resolved[261];
    if (QVE_Data_File_Name(name, resolved, sizeof resolved) != 0) return {};
    std::ifstream in(plat_native(resolved), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The eight buttons of the sheet from LoadButs.bmp: faces of 20 x 20 side
// by side; every pixel that is not white belongs to the face. The sheet
// takes them as the buttons' pictures and paints their colours over.
enum { BUTTON_FACE = 20, BUTTON_COUNT = 8 };
// The buttons for all and for none at the bottom: 34 pixels apart their
// 37-pixel frames would overlap, so the one for all stands 3 pixels further
// left (the one for none keeps its place at the right).
constexpr int ALL_BUTTON_RIGHT = 95, NONE_BUTTON_RIGHT = 58;
// Each raster points into the bytes of the bit vector with the same index, so those vectors must
// not grow or be replaced once the rasters are handed out.
struct ButtonFaces {
    bool loaded = false;
    std::vector<unsigned char> bits[BUTTON_COUNT];
    RASTER_PICTURE raster[BUTTON_COUNT]{};
};
// Lives for the whole run, which keeps the raster pointers given to the sheet's buttons valid from
// one sheet to the next.
ButtonFaces g_faces;

// Builds all eight faces on the first call and returns pointers into g_faces afterwards. The
// result is never null: without a usable picture the faces are blank but keep their size.
RASTER_PICTURE* button_face(int n) {
    if (!g_faces.loaded) {
        // Set before the file is read, so a picture that cannot be loaded is not tried again for
        // every button.
        g_faces.loaded = true;
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        const std::string bytes = data_file_bytes("LoadButs.bmp");
        // All eight faces must fit, which means at least 160 x 20 pixels. Otherwise no pixel is
        // read and every bit stays 0.
        const bool ok = !bytes.empty() && plat_bmp_decode(bytes, pixels, &w, &h) && w >= BUTTON_FACE * BUTTON_COUNT &&
                        h >= BUTTON_FACE;
        // Rows are filled up to whole bytes: 20 pixels need (20 + 7) / 8 = 3 bytes, so one face
        // takes 60.
        const int row = (BUTTON_FACE + 7) / 8;
        for (int k = 0; k < BUTTON_COUNT; ++k) {
            g_faces.bits[k].assign(size_t(row * BUTTON_FACE), 0);
            // The mask ignores the top byte of a pixel, so only its colour decides. For face 2,
            // pixel (9, 1) is read from picture column 49 and sets bit 0x40 in byte 1 * 3 + 1 = 4.
            if (ok)
                for (int y = 0; y < BUTTON_FACE; ++y)
                    for (int x = 0; x < BUTTON_FACE; ++x)
                        if ((pixels[size_t(y) * size_t(w) + size_t(k * BUTTON_FACE + x)] & 0xFFFFFF) != 0xFFFFFF)
                            g_faces.bits[k][size_t(y * row + x / 8)] |= uint8_t(0x80 >> (x & 7));
            g_faces.raster[k] = RASTER_PICTURE{BUTTON_FACE, BUTTON_FACE, row, g_faces.bits[k].data()};
        }
    }
    // A number outside 0 to 7 gives the nearest face instead of reading beyond the array.
    return &g_faces.raster[std::clamp(n, 0, BUTTON_COUNT - 1)];
}

// ---- The fold boxes ----------------------------------------------------------------------

struct FoldBox {
    // The two masks of 13 x 13 pixels, two bytes a row, share out the box: each pixel belongs to
    // exactly one of them. The rasters and the layers point into the object itself, so a copied
    // FoldBox would still refer to the one it was copied from.
    bool looked_up = false;
    int32_t colours[2]{};
    unsigned char white_bits[26]{}, brown_bits[26]{};
    RASTER_PICTURE white{13, 13, 2, white_bits}, brown{13, 13, 2, brown_bits};
    RASTER_PICTURE* layers[2]{&white, &brown};
};
FoldBox g_minus_box, g_plus_box;

// The highest bit is the leftmost pixel: (9, 3) is bit 0x40 in byte 7. Valid for x and y from 0 to
// 12.
void set_bit(unsigned char* bits, int x, int y) { bits[y * 2 + x / 8] |= uint8_t(0x80 >> (x & 7)); }

// Does nothing once the box is built, so the drawing functions can call it each time.
// Reset_Folder_Tree_Colours makes the next call look up the colours and build the masks anew.
void build_fold_box(FoldBox& box, bool plus) {
    if (box.looked_up) return;
    box.looked_up = true;
    box.colours[0] = Nearest_Color_Index(255, 255, 255);
    box.colours[1] = Nearest_Color_Index(46, 36, 24);
    std::memset(box.white_bits, 0, sizeof box.white_bits);
    std::memset(box.brown_bits, 0, sizeof box.brown_bits);
    // A one-pixel white margin, the 11 x 11 frame, white inside.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            // The range tests keep the frame's lines from running into the margin: (0, 1) has y ==
            // 1 but stays white because x is below 1.
            const bool frame = (x == 1 || x == 11 || y == 1 || y == 11) && x >= 1 && x <= 11 && y >= 1 && y <= 11;
            set_bit(frame ? box.brown_bits : box.white_bits, x, y);
        }
    // Strokes of 5 pixels crossing at the centre (6, 6).
    for (int d = -2; d <= 2; ++d) {
        // The horizontal stroke covers columns 4 to 8 of row 6, and both boxes have it.
        set_bit(box.brown_bits, 6 + d, 6);
        // The same pixel is taken out of the white mask, which keeps the two masks free of overlap
        // and makes their painting order unimportant.
        box.white_bits[6 * 2 + (6 + d) / 8] &= uint8_t(~(0x80 >> ((6 + d) & 7)));
        if (plus) {
            // The vertical stroke turns the minus into a plus. Column 6 lies in the first byte of
            // a row, hence 6 / 8 = 0 in the next line.
            set_bit(box.brown_bits, 6, 6 + d);
            box.white_bits[(6 + d) * 2 + 6 / 8] &= uint8_t(~(0x80 >> (6 & 7)));
        }
    }
}

} // namespace

void Init_Folder_Tree_Colours() { build_fold_box(g_minus_box, false); }
void Init_Folder_Tree_Colours_Alt() { build_fold_box(g_plus_box, true); }

// The colour indices are kept from the first lookup. Clearing the marks here makes the next
// drawing ask for them again.
void Reset_Folder_Tree_Colours() {
    g_minus_box.looked_up = false;
    g_plus_box.looked_up = false;
}

// A folded node gets the plus, an open one the minus. Both boxes are built here if needed, so no
// earlier call is required.
void Draw_Folder_Fold_Box(int x, int y, int folded) {
    Init_Folder_Tree_Colours();
    Init_Folder_Tree_Colours_Alt();
    const FoldBox& box = folded ? g_plus_box : g_minus_box;
    for (int k = 0; k < 2; ++k) {
        // Each mask is painted in its own colour, and together the two passes cover all 13 x 13
        // pixels.
        pxFgc(PX_COLOR(box.colours[k]));
        pxMask(x, y, x + 12, y + 12, box.layers[k]->bits, 2);
    }
}

// ---- Names and sorting ----------------------------------------------------------------

namespace {

// Maps the DOS bytes of umlauts and sharp s to one plain capital each, so that they sort among the
// ordinary letters instead of behind z. Other bytes outside a to z are kept.
unsigned char sort_folded(unsigned char c) {
    switch (c) {
    case 0x84: case 0x8E: return 'A'; // ä Ä
    case 0x94: case 0x99: return 'O'; // ö Ö
    case 0x81: case 0x9A: return 'U'; // ü Ü
    case 0xE1: return 'S';            // ß
    default: return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
    }
}

// The date forms the upper 16 bits and the time the lower 16, so comparing two keys as numbers
// compares the moments. 0x5865 and 0x70E0 give 0x586570E0.
uint32_t date_key(const BACKUP_INDEX_ENTRY* e) { return (uint32_t(e->date) << 16) | e->time; }

// An entry without an object has an empty name, and therefore comes first when sorting by name.
const char* entry_name(const BACKUP_INDEX_ENTRY* e) { return e->object ? e->object->display_name : ""; }

} // namespace

// Returns -1, 0 or 1 and takes null as an empty text. Bytes are compared unsigned, so codes above
// 127 do not turn negative. A name that begins another one comes first, because its end byte 0 is
// the smallest value. "abc" stands before "ABD", and "Träger" equals "Trager" when written in DOS
// bytes.
int Compare_Backup_Names(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q) {
        const unsigned char x = sort_folded(*p), y = sort_folded(*q);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// The caller's buffer needs room for 16 bytes, as in Draw_Backup_Entry.
void Backup_Entry_Label(const char* name, char* out) {
    // The name as the desk shows it (without its position part after "|").
    std::string s = Desk_Shown_Name(name ? name : "");
    // Up to 13 characters stay whole. "Bodenplatte West" has 16 and becomes "Bodenplatte..", which
    // is 13 again.
    if (s.size() > 13) s = s.substr(0, 11) + "..";
    if (s.size() > 15) s.resize(15);
    std::memcpy(out, s.c_str(), s.size() + 1);
}

// A stable merge sort of the entries; the entries keep their identity (the
// current entry stays the same record), only the chain is laid anew.
void Sort_Backup_Index() {
    // In the folder tree mode the entries stay in the order they had, and the tree selects which
    // of them are shown.
    if (Backup_Sort_Mode != 1 && Backup_Sort_Mode != 2) return;
    std::vector<BACKUP_INDEX_ENTRY*> list;
    for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next) list.push_back(e);
    // Nothing to reorder, and the lines below may rely on a first and a last element.
    if (list.size() < 2) return;
    if (Backup_Sort_Mode == 1)
        std::stable_sort(list.begin(), list.end(), [](const BACKUP_INDEX_ENTRY* a, const BACKUP_INDEX_ENTRY* b) {
            // Strictly less, as the sort requires. Names that differ only in case or umlauts count
            // as equal and keep their previous order.
            return Compare_Backup_Names(entry_name(a), entry_name(b)) < 0;
        });
    else
        std::stable_sort(list.begin(), list.end(), [](const BACKUP_INDEX_ENTRY* a, const BACKUP_INDEX_ENTRY* b) {
            // Greater comes first, so the latest backup stands at the top.
            return date_key(a) > date_key(b);
        });
    // Both directions are laid again for each entry. The outer ends must become null, since every
    // walk over the index stops there.
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->previous = i ? list[i - 1] : nullptr;
        list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
    }
    Backup_Index.head = list.front();
    Backup_Index.tail = list.back();
}

// Picks the strip of FolderStruc.bmp that shows a folder's state. Each strip is 16 columns wide
// with both ends included: state 1 gives 33 to 48.
void Backup_Folder_Icon_Columns(int state, int* left, int* right) {
    int l;
    switch (state) {
    case 1: l = 33; break;
    case 3: l = 49; break;
    case 4: l = 97; break;
    case 5: l = 65; break;
    case 8: l = 81; break;
    case 11: l = 129; break;
    default: l = 113; break; // 2, 6, 7, 9, 10 and folders not found
    }
    *left = l;
    *right = l + 15;
}

// ---- The sheet's state ------------------------------------------------------------------

namespace {

// What Edit_Desk_Sheet returns for the members of the main sheet, and what the switch in
// Select_Backups tests. The smaller sheets below use numbers of their own, where 1 again stands
// for the view.
enum {
    CODE_LIST = 1,
    CODE_TREE = 2,
    CODE_CHOICE = 10,
    CODE_SORT = 11,
    CODE_INFO = 12,
    CODE_DELETE = 13,
    CODE_LOAD = 14,
    CODE_CANCEL = 15,
    CODE_ALL = 21,
    CODE_NONE = 22,
};

// The views are given the addresses of the clicked_ fields and write the number of the rectangle
// that was hit. The object must therefore outlive both views, and the numbers are only meaningful
// with the vectors filled by the latest drawing.
struct SelectionSheet {
    int L = 0, T = 0, R = 0, B = 0; // corners as defined; add dx, dy
    int dx = 0, dy = 0;
    // Negative means not created yet. The painter of the list entries tests this before it asks
    // for the area's position.
    int list_view = -1, tree_view = -1;
    int list_escape = -1, tree_escape = -1;
    int b_choice = -1, b_sort = -1, b_cancel = -1, b_info = -1, b_delete = -1, b_load = -1, b_all = -1, b_none = -1;
    // 0 stands for no hit, which is why the numbering starts at 1.
    int clicked_entry = 0; // 1-based index into shown
    int clicked_node = 0;  // 1-based index into nodes
    std::vector<BACKUP_INDEX_ENTRY*> shown;
    std::vector<BACKUP_FOLDER_NODE*> nodes;
    std::vector<BACKUP_FOLDER_NODE*> folds; // nodes with a fold box
    int clicked_fold = 0;                   // 1-based index into folds
    std::vector<std::string> node_texts;
    // 1 while the sheet and its views exist, so that close_views can be called a second time
    // without effect.
    int open = 0;
    // The corners with the distance the user has moved the sheet. Whatever is drawn or placed
    // after the sheet is activated must use these four, not L, T, R and B.
    int l() const { return L + dx; }
    int t() const { return T + dy; }
    int r() const { return R + dx; }
    int b() const { return B + dy; }
};
// Set only while Select_Backups runs. The drawing functions fall back to a static sheet of their
// own when it is null.
SelectionSheet* g_sheet = nullptr;

// The screen rectangle of the list view while it is drawn.
struct ScreenRect {
    int x1, y1, x2, y2;
};
// Starts empty, with the right edge left of the left one, so no entry on the screen passes the
// clip test before refresh_list_clip has run.
ScreenRect g_list_clip{0, 0, -1, -1};

// A yes/no question of the data operations (the default yes).
bool ask_yes(const char* const* lines, int count) {
    // When a handler is set it answers in place of the message box. Any value other than 0 counts
    // as yes.
    if (Data_Question) return Data_Question(lines, count) != 0;
    Init_Message();
    for (int i = 0; i < count; ++i) Fill_Message(lines[i]);
    return Answer_is_Yes(1) == 1;
}

bool in_tree_mode() { return Backup_Sort_Mode == 3; }

// Folder number and desk must both agree, so equal folder numbers on two desks are kept apart.
// Without a selected node no entry is shown.
bool entry_shown_in_tree(const BACKUP_INDEX_ENTRY* e) {
    const BACKUP_FOLDER_NODE* n = Backup_Folder_Tree.selected;
    return n && e->desk == n->desk && e->folder_id == n->folder_id;
}

} // namespace

// ---- The list view ------------------------------------------------------------------------

void Draw_Backup_Entry(int x1, int y1, int x2, int y2, void* user) {
    // Only what meets the visible part of the list is painted.
    if (x2 < g_list_clip.x1 || x1 > g_list_clip.x2 || y2 < g_list_clip.y1 || y1 > g_list_clip.y2) return;
    // The user pointer is the index entry itself, so the entries must stay alive as long as the
    // view holds its items.
    const BACKUP_INDEX_ENTRY* e = static_cast<const BACKUP_INDEX_ENTRY*>(user);
    if (!e) return;
    ++Backup_List_Painted;
    const int cx = x1 + 32;
    int symbol_height = 64;
    if (e->object) {
        Draw_Object_Centred(e->object, x1, y1, x1 + 64, y1 + 64, 2);
        // The texts follow the symbol's real height. With 32 the name is placed at y1 + 44, the
        // date at y1 + 54 and the time at y1 + 63; with 64 the time ends up at y1 + 95, still
        // within the item's 99 pixels. A height of 0 or less counts as 64.
        symbol_height = e->object->height > 0 ? e->object->height : 64;
    }
    // The red frame of a marked entry takes precedence over the blue one of the current entry. It
    // is two pixels thick, its second line one pixel further in.
    if (e->chosen) {
        pxFgc(Nearest_RGB_Color(220, 0, 0));
        for (int k = 0; k < 2; ++k) {
            pxLine(x1 + k, y1 + k, x1 + 64 - k, y1 + k);
            pxLine(x1 + 64 - k, y1 + k, x1 + 64 - k, y1 + 64 - k);
            pxLine(x1 + 64 - k, y1 + 64 - k, x1 + k, y1 + 64 - k);
            pxLine(x1 + k, y1 + 64 - k, x1 + k, y1 + k);
        }
    } else if (e == Backup_Index.current) {
        pxFgc(Nearest_RGB_Color(0, 0, 200));
        pxLine(x1, y1, x1 + 64, y1);
        pxLine(x1 + 64, y1, x1 + 64, y1 + 64);
        pxLine(x1 + 64, y1 + 64, x1, y1 + 64);
        pxLine(x1, y1 + 64, x1, y1);
    }
    char label[16];
    Backup_Entry_Label(entry_name(e), label);
    // Half of the text's width is taken off the symbol's middle column, which centres the name.
    // The two lines below do the same.
    text_at(cx - Desk_Text_Width(label, 4098) / 2, y1 + symbol_height + 12, label, 4098, Nearest_RGB_Color(0, 0, 0));
    // The date and below it the time: on one line the text is 15 characters
    // of the 6-pixel font, wider than the 80 pixels from one item to the
    // next, and ran into both neighbours (and past the list's left edge).
    char when[40];
    dos_date_text(e->date, e->time, when, sizeof when, false);
    // Splits "5.3.2024 14:07" into "5.3.2024" and "14:07". If there were no blank, the whole text
    // would be drawn as the day and the time left out.
    const char* clock = std::strchr(when, ' ');
    const std::string day(when, clock ? size_t(clock - when) : std::strlen(when));
    text_at(cx - Desk_Text_Width(day.c_str(), 2) / 2, y1 + symbol_height + 22, day.c_str(), 2, Desk_Colours[4]);
    if (clock)
        text_at(cx - Desk_Text_Width(clock + 1, 2) / 2, y1 + symbol_height + 31, clock + 1, 2, Desk_Colours[4]);
}

namespace {

void refresh_list_clip(int area) {
    // The negative size stands for an empty rectangle, should the area deliver no values.
    int x = 0, y = 0, w = -1, h = -1;
    Get_View_Area_Origin(area, &x, &y);
    Get_View_Area_Size(area, &w, &h);
    g_list_clip = ScreenRect{x, y, x + w, y + h};
}

// The painter of the list items keeps the clip of the list area it paints:
// refresh it before each painting of the area.
void paint_list_entry(int x1, int y1, int x2, int y2, void* user) {
    if (g_sheet && g_sheet->list_view >= 0) refresh_list_clip(g_sheet->list_view);
    Draw_Backup_Entry(x1, y1, x2, y2, user);
}

} // namespace

void Draw_Backup_List(int area) {
    // Without the sheet (a drawing of its own) the clicks go nowhere.
    static SelectionSheet local;
    // The views keep addresses inside this object, so the substitute has to be static and not an
    // ordinary local variable.
    SelectionSheet& s = g_sheet ? *g_sheet : local;
    // The old items point to entries and carry old numbers, so they go before shown is filled
    // again.
    Clear_Scrollable_View_Area(area);
    Set_View_Area_Background(area, Nearest_RGB_Color(205, 220, 208));
    Add_View_Area_Bitmap(area, "LoadLobsBG.bmp", 0, 0, 486, 273, PX_COLOR(0x80000000));
    Fix_Last_View_Area_Bitmap(area);
    // The tree takes the left part of the sheet, leaving room for only four columns of 80 pixels.
    const int per_row = in_tree_mode() ? 4 : 6;
    s.shown.clear();
    int n = 0;
    for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next) {
        if (in_tree_mode() && !entry_shown_in_tree(e)) continue;
        // The position in shown and the number of the hot rectangle below must advance together,
        // since nth_shown translates the click back with number - 1.
        s.shown.push_back(e);
        // The eighth entry has n = 7: with six columns it lands at (90, 110), with four at (250,
        // 110).
        const int x = 10 + (n % per_row) * 80, y = 10 + (n / per_row) * 100;
        // Down to the next row: the time stands under the date.
        Add_View_Area_Painted_Item(area, x, y, x + 80, y + 99, e, paint_list_entry);
        // Only the symbol's square reacts to a click, not the texts under it.
        Add_View_Area_Hot_Rect(area, x, y, x + 64, y + 64, n + 1, &s.clicked_entry);
        ++n;
    }
    // Counter and clip are prepared before the layout, so that whatever is painted from then on is
    // counted anew and tested against the area's present place.
    Backup_List_Painted = 0;
    refresh_list_clip(area);
    Layout_Scrollable_View_Area(area);
}

// ---- The tree view ----------------------------------------------------------------------

void Draw_Backup_Folder_Icon(int x1, int y1, int, int, void* user) {
    const BACKUP_FOLDER_NODE* n = static_cast<const BACKUP_FOLDER_NODE*>(user);
    if (!n) return;
    // Nodes of level 0 are the desks. They have a larger picture at the left end of the bitmap,
    // while other nodes take a strip chosen by their state.
    if (n->level == 0) {
        pxDrawPartialTransparentDIB("FolderStruc.bmp", 0, 0, 32, 28, x1 + 1, y1 + 2, x1 + 32, y1 + 29, 0xC9, -1, 255,
                                    251, 240);
        return;
    }
    int left, right;
    Backup_Folder_Icon_Columns(n->state, &left, &right);
    pxDrawPartialTransparentDIB("FolderStruc.bmp", left, 2, right - left + 1, 22, x1 + 1, y1, x1 + 15, y1 + 21, 0xC9, -1,
                                255, 251, 240);
}

namespace {
void paint_fold_box(int x1, int y1, int, int, void* user) {
    const BACKUP_FOLDER_NODE* n = static_cast<const BACKUP_FOLDER_NODE*>(user);
    if (n) Draw_Folder_Fold_Box(x1, y1, !n->expanded);
}
} // namespace

// Adds one row for each node of a sibling chain and calls itself for the children of open nodes.
// All levels share the same y, so a parent's next sibling continues below the last descendant
// drawn.
void Draw_Backup_Folder_Tree_Level(int area, BACKUP_FOLDER_NODE* node, int x, int* y) {
    // Without the sheet (a drawing of its own) the clicks go nowhere.
    static SelectionSheet local;
    SelectionSheet& s = g_sheet ? *g_sheet : local;
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    for (BACKUP_FOLDER_NODE* n = node; n; n = n->next) {
        const bool desk = n->level == 0;
        // A desk row is 32 pixels high and a folder row 25, with the text line and its left edge
        // set to match the larger or smaller picture.
        const int row = desk ? 32 : 25, text_dy = desk ? 20 : 15, text_dx = desk ? 53 : 35;
        const bool selected = n == Backup_Folder_Tree.selected;
        // The highlight is added before the row's picture and text.
        if (selected) {
            const PX_COLOR frame = Nearest_RGB_Color(251, 245, 206);
            Add_View_Area_Rectangle(area, 0, *y - 1, 200, *y + (desk ? 30 : 23), frame);
        }
        Add_View_Area_Painted_Item(area, x + 15, *y, x + 300, *y + row, n, Draw_Backup_Folder_Icon);
        const int font = (desk || selected) ? (0x11000 | VA_BOLD) : 4096;
        Add_View_Area_Text(area, x + text_dx, *y + text_dy, n->display_name, font, black, 0);
        if (n->child) {
            // The fold box where a check item at (x + 20, text line - 1)
            // shows its box; a click on it folds or unfolds the node.
            const int bx = x + 7, by = *y + text_dy - 4;
            Add_View_Area_Painted_Item(area, bx, by, bx + 12, by + 12, n, paint_fold_box);
            // Appended first, so the new size is the node's number counted from 1. The same is
            // done with nodes below.
            s.folds.push_back(n);
            Add_View_Area_Hot_Rect(area, bx, by, bx + 12, by + 12, int(s.folds.size()), &s.clicked_fold);
        }
        s.nodes.push_back(n);
        // This rectangle covers the whole row including the fold box. A click on the box still
        // folds, because Select_Backups looks at clicked_fold before clicked_node.
        Add_View_Area_Hot_Rect(area, x, *y, x + 300, *y + row, int(s.nodes.size()), &s.clicked_node);
        *y += row;
        // The children of a folded node get neither a row nor a number and so cannot be hit. Each
        // level moves 14 pixels to the right.
        if (n->child && n->expanded) Draw_Backup_Folder_Tree_Level(area, n->child, x + 14, y);
    }
}

void Draw_Backup_Folder_Tree(int area) {
    Init_Folder_Tree_Colours();
    Init_Folder_Tree_Colours_Alt();
    Clear_Scrollable_View_Area(area);
    Add_View_Area_Bitmap(area, "LoadLobsBG.bmp", 0, 0, 200, 273, PX_COLOR(0x80000000));
    Fix_Last_View_Area_Bitmap(area);
    // The level function only appends, so both lists must be emptied here to keep their positions
    // in step with the new rectangles.
    if (g_sheet) g_sheet->nodes.clear(), g_sheet->folds.clear();
    int y = 5;
    Draw_Backup_Folder_Tree_Level(area, Backup_Folder_Tree.desks, 3, &y);
    Layout_Scrollable_View_Area(area);
}

// ---- The information sheet -------------------------------------------------------------

void Draw_Backup_Info_Symbol(int x1, int y1, int x2, int y2, void* user) {
    Draw_Object_Centred(static_cast<DESKTOP_OBJECT*>(user), x1, y1, x2, y2, 1);
}

namespace {

// The header file of an entry read again, each line bounded: the folder
// lines (name, id) and the history lines. False when it cannot be read
// or does not begin with "QVE-V1.0".
struct HeaderLines {
    // Each folder of the backup's origin with its id, in the order of the header's lines, which
    // fill_info_view follows from the root downwards.
    std::vector<std::pair<std::string, long>> folders;
    std::vector<std::string> history;
};

// Expects the signature, a line with the number of folders, that many lines of name and id, then
// further lines up to one that begins with byte 0xFE; what follows that line is history. On false
// the result stays untouched, and fill_info_view then simply has empty lists.
bool read_header_lines(const BACKUP_INDEX_ENTRY* e, HeaderLines* out) {
    FILE* f = std::fopen(plat_native(join_path(Current_Backup_Path, e->file_name)).c_str(), "rb");
    if (!f) return false;
    char line[262];
    auto next = [&](char* buf, int size) -> bool {
        if (!std::fgets(buf, size, f)) return false;
        // A line longer than the buffer: the rest is passed over.
        if (!std::strchr(buf, '\n')) {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        // Cuts the line end in either form, so the texts carry no carriage return.
        buf[std::strcspn(buf, "\r\n")] = 0;
        return true;
    };
    int depth = -1;
    // The folder count must lie between 0 and 64, which bounds the loop below whatever the file
    // says.
    if (!next(line, 98) || std::strncmp(line, "QVE-V1.0", 8) != 0 || !next(line, 98) ||
        std::sscanf(line, "%d", &depth) != 1 || depth < 0 || depth > 64) {
        std::fclose(f);
        return false;
    }
    for (int i = 0; i < depth; ++i) {
        char name[98];
        long id = 0;
        // A line that does not hold a name and a number ends the folder part early. The name is
        // limited to 97 characters to fit its buffer and ends at the first blank.
        if (!next(line, 98) || std::sscanf(line, "%97s%ld", name, &id) != 2) break;
        out->folders.emplace_back(name, id);
    }
    // Lines up to and including the one with 0xFE are passed over. Only those behind it are kept,
    // each cut to 197 characters.
    bool after_fe = false;
    while (next(line, 198)) {
        if (!after_fe) {
            after_fe = static_cast<unsigned char>(line[0]) == 0xFE;
            continue;
        }
        out->history.emplace_back(line);
    }
    std::fclose(f);
    return true;
}

// The first history line of the entry's header equals the first line of
// <folder>\<name>.HIS (the index's reader compares them).
bool same_first_history(const BACKUP_INDEX_ENTRY* e, const std::string& folder, const char* name) {
    // The header is opened and closed here. If it cannot be opened, the answer is false, the same
    // as for different lines.
    FILE* header = std::fopen(plat_native(join_path(Current_Backup_Path, e->file_name)).c_str(), "rb");
    if (!header) return false;
    const int same = Same_First_History_Line(header, folder.c_str(), name);
    std::fclose(header);
    return same == 1;
}

bool is_dir(const std::string& path) {
    struct stat st;
    return ::stat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The texts of the information sheet, kept for the sheet's life.
struct InfoTexts {
    std::vector<std::string> keep;
    // Keeps the text and returns a pointer into the kept string. A short std::string holds its
    // characters inside itself, so the pointer would change if the vector moved its elements.
    const char* k(std::string s) {
        keep.push_back(std::move(s));
        return keep.back().c_str();
    }
};

// Fills the view from top to bottom: symbol, name and class, the categories with their sizes, the
// origin, and the history. The entry may lack an object, hence the tests of o.
void fill_info_view(int view, BACKUP_INDEX_ENTRY* e, InfoTexts& t) {
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    const PX_COLOR slot5 = Desk_Colours[4];
    DESKTOP_OBJECT* o = e->object;
    // Room is set aside in advance, so that adding texts up to this number does not move the
    // strings already handed to the view.
    t.keep.reserve(512);
    Add_View_Area_Painted_Item(view, 15, 10, 80, 75, o, Draw_Backup_Info_Symbol);
    Add_View_Area_Text(view, 90, 40, t.k(Desk_Trimmed(Desk_Shown_Name(o ? o->display_name : "").c_str())), 4096 | VA_BOLD,
                       black, 0);
    const PROGRAM_CLASS* pc = o ? Find_Program_Class(o->sub) : nullptr;
    Add_View_Area_Text(view, 90, 56,
                       pc ? t.k("Problemklasse: " + Desk_Trimmed(pc->class_name))
                          : "unbekannte Problemklasse",
                       4096, black, 0);
    char when[80];
    dos_date_text(e->date, e->time, when, sizeof when, true);
    Add_View_Area_Text(view, 90, 72, t.k(when), 4096, black, 0);

    // Collect_Backup_Categories works on the current entry, so this must be set before the call.
    Backup_Index.current = e;
    Collect_Backup_Categories();
    Add_View_Area_Text(view, 15, 100, "Sicherungsumfang", 4096 | VA_BOLD, black, 0);
    int y = 120;
    for (int i = 0; i < Backup_Categories.count; ++i, y += 16) {
        const BACKUP_CATEGORY& c = Backup_Categories.entries[i];
        Add_View_Area_Text(view, 15, y, t.k(c.long_name), 4096, black, 0);
        char bytes[40];
        std::snprintf(bytes, sizeof bytes, "%9ld Bytes", long(c.bytes));
        // The width is subtracted from 215, which lines the sizes up at their right edge.
        Add_View_Area_Text(view, 215 - Desk_Text_Width(bytes, 4096), y, t.k(bytes), 4096, black, 0);
        if (Backup_Compressed_Categories & c.bit)
            Add_View_Area_Bitmap(view, "LoadCompr.bmp", 220, y - 10, 232, y + 2, PX_COLOR(0x80000000));
    }
    // After the loop y is already one row too far. Three categories leave it at 168, and 168 - 16
    // + 26 puts the heading at 178; without categories it stands at 130.
    y = Backup_Categories.count ? (y - 16) + 26 : 130;
    Add_View_Area_Text(view, 15, y, "Herkunft", 4096 | VA_BOLD, black, 0);
    y += 20;
    const char* home = QVEGetEnv("HOME");
    // A backup belongs to this desk when its file name ends in the same number as HOME: ".12" and
    // ".12" agree, ".12" and ".7" do not. Only for the desk's own backups are the folders looked
    // up below.
    if (number_after_last_point(e->file_name) != number_after_last_point(home)) {
        Add_View_Area_Text(view, 15, y, "Das ausgew\x84hlte Bauteil kommt von einem fremden Schreibtisch.", 4096, black,
                           0);
    } else {
        const char* name = QVEGetEnv("NAME");
        Add_View_Area_Text(view, 15, y, t.k(std::string("Schreibtisch:  ") + (name && *name ? name : "???")), 4096,
                           black, 0);
        HeaderLines h;
        read_header_lines(e, &h);
        std::string path = Desk_Trimmed(QVEGetEnv("ROOT"));
        // Once one folder is not found, the path to everything beneath it is unknown. The flag
        // therefore stays set, and the remaining folders are shown as unknown and deleted.
        bool lost = false;
        for (const auto& [folder, id] : h.folders) {
            y += 16;
            std::string shown = "(unbekannt)";
            if (!lost) {
                const long found = Find_Folder_Entry(path.c_str(), folder.c_str());
                // The name alone is not enough: the id must agree too, so a new folder that reuses
                // an old name counts as deleted. The directory itself must also be there.
                if (found == id && found != 0 && is_dir(join_path(path, folder))) {
                    shown = Folder_Entry_Text;
                    path = join_path(path, folder);
                } else {
                    lost = true;
                }
            }
            Add_View_Area_Text(view, 29, y, "\x1A Projekt:", 4096, black, 0);
            Add_View_Area_Text(view, 97, y, t.k(Desk_Trimmed(shown.c_str())), 4096, black, 0);
            Add_View_Area_Text(view, 235, y, lost ? "(gel\x94scht) " : "(existiert)", 4096, slot5, 0);
        }
        y += 16;
        const char* backed_name = o ? o->display_name : "";
        if (lost || !o) {
            Add_View_Area_Text(view, 32, y, "\x1A Bauteil:", 4096, black, 0);
            Add_View_Area_Text(view, 97, y, t.k(Desk_Trimmed(backed_name)), 4096, black, 0);
            Add_View_Area_Text(view, 235, y, "(gel\x94scht) ", 4096, slot5, 0);
        } else {
            const long found = Find_Folder_Entry(path.c_str(), o->name);
            // The same rule as for folders: the component must be found under its name and with
            // the backup's id.
            if (found == o->id && found != 0) {
                // Name and id can agree by chance on another desk with the same number. The first
                // line of the history decides between the two.
                if (same_first_history(e, path, o->name)) {
                    Add_View_Area_Text(view, 32, y, "\x1A Bauteil:", 4096, black, 0);
                    Add_View_Area_Text(view, 97, y, t.k(Desk_Trimmed(Folder_Entry_Text)), 4096,
                                       black, 0);
                    Add_View_Area_Text(view, 235, y, "(existiert)", 4096, slot5, 0);
                } else {
                    Add_View_Area_Text(view, 15, y, "Das Bauteil kommt vermutlich von einem anderen Schreibtisch",
                                       4096, black, 0);
                    y += 16;
                    Add_View_Area_Text(view, 15, y, "mit identischer Schreibtisch-Identifikationsnummer", 4096, black,
                                       0);
                }
            } else {
                Add_View_Area_Text(view, 32, y, "\x1A Bauteil:", 4096, black, 0);
                Add_View_Area_Text(view, 97, y, t.k(Desk_Trimmed(backed_name)), 4096, black, 0);
                Add_View_Area_Text(view, 235, y, "(gel\x94scht) ", 4096, slot5, 0);
            }
        }
    }
    y += 10 + 16;
    Add_View_Area_Text(view, 15, y, "Geschichtseintr\x84ge", 4096 | VA_BOLD, black, 0);
    HeaderLines h;
    read_header_lines(e, &h);
    y += 30;
    for (const std::string& line : h.history) {
        // The first 22 characters go into the left column, the next one is dropped and the rest
        // goes to the right. Of a line with 30 characters, 22 stand on the left and 7 on the
        // right.
        Add_View_Area_Text(view, 15, y, t.k(line.substr(0, 22)), 2, slot5, 0);
        if (line.size() > 23) Add_View_Area_Text(view, 170, y, t.k(line.substr(23)), 4096, black, 0);
        y += 11;
    }
}

void show_information(BACKUP_INDEX_ENTRY* e) {
    const int update = pxBuff(-1);
    int x1 = NPIXEL_X / 2 - 275, y1 = NPIXEL_Y / 2 - 162, x2 = NPIXEL_X / 2 + 195, y2 = NPIXEL_Y / 2 + 162;
    // May change the corners, so every position below is derived only after this call.
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Informationen zum ausgew\x84hlten Bauteil", 22, 1);
    Set_Windows_Break_Button(CODE_CANCEL);
    const int vx1 = x1 + 5, vy1 = y1 + 37, vx2 = x2 - 5, vy2 = y2 - 5;
    Add_Escape_Area_to_PS(vx1, vy1, vx2, vy2, 1, 1);
    const int view = Create_Scrollable_View_Area(vx1, vy1, vx2, vy2, 0, 1);
    Set_View_Area_Background(view, Nearest_RGB_Color(255, 255, 255));
    InfoTexts texts;
    fill_info_view(view, e, texts);
    Layout_Scrollable_View_Area(view);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    for (;;) {
        // Code 1 comes from the escape area over the view and hands control to the view. Any other
        // code closes the sheet.
        const int code = Edit_Desk_Sheet(CODE_CANCEL);
        if (code != 1) break;
        Edit_Scrollable_View_Area(view);
    }
    // The view lies on the sheet and is deleted before it, as in the other sheets here.
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
}

// ---- The sort-order sheet -----------------------------------------------------------------

// 1 when the mode changed.
int choose_sort_order() {
    if (Backup_Sort_Centre_X < 0) Backup_Sort_Centre_X = NPIXEL_X / 2, Backup_Sort_Centre_Y = NPIXEL_Y / 2;
    const int before = Backup_Sort_Mode;
    // The radio buttons write into this copy through its address, so the global mode stays
    // unchanged while the sheet is open.
    int mode = Backup_Sort_Mode;
    const int update = pxBuff(-1);
    // The sheet measures 219 x 177 pixels: a centre at x = 400 gives 291 to 509.
    int x1 = Backup_Sort_Centre_X - 219 / 2, y1 = Backup_Sort_Centre_Y - 177 / 2;
    int x2 = x1 + 218, y2 = y1 + 176;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Sortierreihenfolge", 7, 1);
    Draw_Funny_Text_to_PS(x1 + 22, y1 + 60, "Sortierung der Bauteile nach", 4096, DESK_LABEL_TEXT);
    static const char* const LABELS[] = {"Bauteilbezeichnung", "Datum der letzten Sicherung", "Ordnerstruktur"};
    for (int i = 0; i < 3; ++i) {
        Add_Alternativ_Button_to_PS(x1 + 22, y1 + 70 + 21 * i, 1, 1, 1, i + 1, nullptr, &RADIO_BUTTON_LAYOUT, &mode);
        Draw_Funny_Text_to_PS(x1 + 42, y1 + 81 + 21 * i, LABELS[i], 4096, DESK_LABEL_TEXT);
    }
    Add_Single_Button_to_PS(x1 + 175, y1 + 149, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(3);
    // The sheet is given the addresses, and the distance it was moved is read from them after it
    // has closed. Both variables must stay in scope until then.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    msStCu(x1 + 183, y1 + 136);
    for (;;) {
        const int code = Edit_Desk_Sheet(3);
        if (code == 1) continue; // a radio button: the choice is kept
        break;
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    Backup_Sort_Centre_X += dx;
    Backup_Sort_Centre_Y += dy;
    // Only the three known modes are taken over, so the comparisons elsewhere never meet another
    // value.
    if (mode >= 1 && mode <= 3) Backup_Sort_Mode = mode;
    return Backup_Sort_Mode != before;
}

// ---- The sheets of loading ---------------------------------------------------------------

// Defines the sheet `title` (its corners kept on the screen) with a white
// scrollable view above the buttons that Abbrechen (3) ends; returns the
// view.
int define_view_sheet(int* x1, int* y1, int* x2, int* y2, const char* title) {
    // The corners come in by pointer because this call may shift them. The caller needs the final
    // values for the buttons that run_view_sheet adds.
    Check_Prop_Sheet_Frames(x1, y1, x2, y2);
    Define_Prop_Sheet(*x1, *y1, *x2, *y2, 1, 1, title, 22, 1);
    Set_Windows_Break_Button(3);
    // The 35 pixels at the bottom stay free for the two buttons.
    const int vx1 = *x1 + 5, vy1 = *y1 + 37, vx2 = *x2 - 6, vy2 = *y2 - 35;
    const int escape = Add_Escape_Area_to_PS(vx1, vy1, vx2, vy2, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int view = Create_Scrollable_View_Area(vx1, vy1, vx2, vy2, 0, 0);
    Set_View_Area_Background(view, Nearest_RGB_Color(255, 255, 255));
    return view;
}

// Lays the view out, adds Abbrechen (3) and OK (2), shows the sheet
// (`update` from pxBuff(-1)) and edits it, the view whenever the pointer
// enters it, until it ends; deletes view and sheet. Returns the code that
// ended it: 2 for OK.
int run_view_sheet(int view, int x1, int x2, int y2, int update) {
    // All texts and items must have been added to the view before this point.
    Layout_Scrollable_View_Area(view);
    Add_Single_Button_to_PS(x1 + 12, y2 - 28, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    const int ok = Add_Single_Button_to_PS(x2 - 38, y2 - 28, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(ok, 0, 0);
    // 1 means that the pointer is over the view, so the view takes over until it hands control
    // back. The loop ends with any other code.
    int code;
    while ((code = Edit_Desk_Sheet(3)) == 1)
        Edit_Scrollable_View_Area(view);
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code;
}

// "Das Bauteil existiert": 0 cancelled, 3 restore, 2 create.
int ask_existing_component() {
    // Creating a new component is preselected, so confirming without a change overwrites no
    // existing data. The choice items write into this variable while the sheet runs.
    int choice = 2;
    const int update = pxBuff(-1);
    int x1 = NPIXEL_X / 2 - 290, y1 = NPIXEL_Y / 2 - 140, x2 = NPIXEL_X / 2 + 210,
        y2 = NPIXEL_Y / 2 + 140;
    const int view = define_view_sheet(&x1, &y1, &x2, &y2, "Das Bauteil existiert");
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    Add_View_Area_Text(view, 30, 20, "Bitte w\x84hlen Sie:", 4096 | VA_BOLD, black, 0);
    Add_View_Area_Choice_Item(view, 30, 40, "Restaurieren / \x9A" "berschreiben", 4096 | VA_BOLD, black, 3, &choice,
                              nullptr);
    static const char* const RESTORE[] = {
        "Beim Restaurieren werden die aktuellen Bauteildaten (in dem Ordner,",
        "in dem sich das Bauteil befindet) mit den gesicherten Daten \x81" "berschrieben.",
        "Hierbei gehen u. U. aktuelle Daten verloren. Dieser Modus bietet sich an,",
        "wenn die Daten des Bauteils (etwa infolge eines Systemabsturzes) verloren",
        "gingen und manuell nicht mehr mit angemessenen Aufwand wieder hergestellt",
        "werden k\x94nnen."};
    for (int i = 0; i < 6; ++i) Add_View_Area_Text(view, 30, 58 + 15 * i, RESTORE[i], 4096, black, 0);
    Add_View_Area_Choice_Item(view, 30, 153, "Neu Erzeugen", 4096 | VA_BOLD, black, 2, &choice, nullptr);
    Add_View_Area_Text(view, 30, 171, "Hierbei werden die ausgew\x84hlten gesicherten Daten einem im aktuellen Ordner",
                       4096, black, 0);
    Add_View_Area_Text(view, 30, 186, "neu erzeugten Bauteil zugeordnet.", 4096, black, 0);
    // The selection counts only when OK ended the sheet, and any other ending returns 0.
    return run_view_sheet(view, x1, x2, y2, update) == 2 ? choice : 0;
}

// The six built-in categories the options sheet offers.
const char* const BUILT_IN_SHORT[6] = {"DEF", "LST", "PLT", "RES", "SKZ", "ZWI"};

// The places in checked follow the order of BUILT_IN_SHORT and of the captions in
// ask_load_options, so all three must be changed together. At first only the input data is checked
// and new components are created.
struct LoadOptions {
    int checked[6] = {1, 0, 0, 0, 0, 0};
    int overwrite = 1; // 0 restore, 1 create
};

// "Optionen zum Laden bei Mehrfachauswahl": 1 confirmed with at least one
// category checked.
int ask_load_options(LoadOptions* o) {
    const int update = pxBuff(-1);
    int x1 = NPIXEL_X / 2 - 200, y1 = NPIXEL_Y / 2 - 165, x2 = NPIXEL_X / 2 + 120, y2 = NPIXEL_Y / 2 + 165;
    const int view =
        define_view_sheet(&x1, &y1, &x2, &y2, "Optionen zum Laden bei Mehrfachauswahl");
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), teal = Nearest_RGB_Color(0, 160, 180);
    Add_View_Area_Text(view, 10, 20, "Folgende Datenkategorien sollen geladen werden", 4096 | VA_BOLD, black, 0);
    static const char* const LONG[6] = {"Eingabedaten", "Drucklisten", "Grafiken/Pl\x84ne",
                                        "Ergebnisse",   "Zeichnungen", "Arbeitsdaten"};
    // Three rows in two columns: i = 4 stands at x = 180 and y = 54.
    for (int i = 0; i < 6; ++i)
        Add_View_Area_Check_Item(view, i < 3 ? 30 : 180, 38 + 16 * (i % 3), LONG[i], 4096, black, &o->checked[i],
                                 nullptr);
    Add_View_Area_Text(view, 10, 88, "(falls sie gesichert wurden)", 4096, teal, 0);
    Add_View_Area_Text(view, 10, 110, "\x9A" "berschreibmodus", 4096 | VA_BOLD, black, 0);
    Add_View_Area_Choice_Item(view, 30, 128, "Restaurieren", 4096, black, 0, &o->overwrite, nullptr);
    Add_View_Area_Choice_Item(view, 180, 128, "Neu erzeugen", 4096, black, 1, &o->overwrite, nullptr);
    static const char* const NOTE[] = {
        "Der Modus \"Restaurieren\" wird nur bei Bauteilen",   "angewandt, die noch (im selben Projektordner wie",
        "zum Zeitpunkt der letzten Sicherung) existieren.",    "Hierbei werden die vorhandenen Datenkategorien",
        "von den gesicherten Daten \x81" "berschrieben. F\x81r alle", "anderen Bauteile gilt der Modus \"Neu erzeugen\".",
        "Hierbei wird im aktuellen Ordner ein neues Bauteil",  "angelegt."};
    for (int i = 0; i < 8; ++i) Add_View_Area_Text(view, 10, 146 + 14 * i, NOTE[i], 4096, teal, 0);
    if (run_view_sheet(view, x1, x2, y2, update) != 2) return 0;
    // Confirming without any category has the same result as cancelling, since nothing would be
    // loaded.
    for (int c : o->checked)
        if (c) return 1;
    return 0;
}

// The categories the index found for the current entry, as offered ones.
void offer_backup_categories() {
    // Works on Backup_Index.current, which the caller has to set first.
    Collect_Backup_Categories();
    Offered_Categories.count = 0;
    // Stops at the capacity of the offered list, even if the backup holds more categories.
    for (int i = 0; i < Backup_Categories.count && i < OFFERED_CATEGORY_MAX; ++i) {
        const BACKUP_CATEGORY& b = Backup_Categories.entries[i];
        OFFERED_CATEGORY& o = Offered_Categories.entries[Offered_Categories.count++];
        // The records are reused from one entry to the next, so fields not assigned below must not
        // keep old values.
        std::memset(&o, 0, sizeof o);
        std::snprintf(o.long_name, sizeof o.long_name, "%s", b.long_name);
        std::snprintf(o.short_name, sizeof o.short_name, "%s", b.short_name);
        o.chosen = b.chosen;
        o.file_count = b.file_count;
        o.bit = b.bit;
        o.bytes = b.bytes;
    }
}

// ---- The main sheet -----------------------------------------------------------------------

void write_count_line(SelectionSheet& s) {
    // Only the number's part of the line is cleared, so the text written by write_choice_state to
    // its left remains.
    clear_rect(s.l() + 200, s.b() - 20, s.r() - 103, s.b() - 2);
    char line[40];
    std::snprintf(line, sizeof line, "%d Bauteil ausgew\x84hlt", Backup_Index.chosen_count);
    text_at(s.l() + 200, s.b() - 10, line, 4096, Nearest_RGB_Color(0, 0, 0));
}

void write_choice_state(SelectionSheet& s) {
    // Clears the whole line including the count, which is written again only while multiple choice
    // is on.
    clear_rect(s.l() + 2, s.b() - 20, s.r() - 103, s.b() - 2);
    if (DESKV.multiple_choice) {
        Draw_Funny_Text_to_PS(s.l() + 10, s.b() - 10, "Mehrfachauswahl eingeschaltet: ", 4096, 2);
        write_count_line(s);
    } else {
        Draw_Funny_Text_to_PS(s.l() + 10, s.b() - 10, "Mehrfachauswahl ausgeschaltet", 4096, 2);
    }
}

// Resets marks and count together. The count must match the number of marked entries, because it
// decides which buttons are active and how loading proceeds.
void clear_chosen() {
    for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next) e->chosen = 0;
    Backup_Index.chosen_count = 0;
}

void redraw_list(SelectionSheet& s) {
    // Drawing the list empties the area and fills it again, so the scroll position is fetched
    // before and set afterwards. The second layout applies it.
    double fx = 0, fy = 0;
    Get_View_Area_Scroll_Position(s.list_view, &fx, &fy);
    Draw_Backup_List(s.list_view);
    Set_View_Area_Scroll_Position(s.list_view, fx, fy);
    Layout_Scrollable_View_Area(s.list_view);
    pxFlsh();
}

// The list area's place for the current mode; the tree areas follow.
void place_areas(SelectionSheet& s) {
    // Without the tree the list also covers the tree's place, so the tree's view and escape area
    // are switched off below. The list's escape area must move with its view, or the pointer would
    // not be noticed over the right region.
    const int left = in_tree_mode() ? s.l() + 170 : s.l() + 7;
    // The reshape takes the area's own box, its slider beside it: the box
    // the area was created with holds the slider too, and given here
    // it would push the slider past the sheet's right edge.
    Reshape_Scrollable_View_Area(s.list_view, left, s.t() + 84, s.r() - 29, s.b() - 29);
    Resize_Escape_Area_of_PS(s.list_escape, left, s.t() + 84, s.r() - 27, s.b() - 29);
    Change_Activity_PS(s.tree_escape, in_tree_mode() ? 1 : 0);
    Set_View_Area_Activity(s.tree_view, in_tree_mode() ? 1 : 0);
}

void show_tree(SelectionSheet& s) {
    // The strip is cleared first, since the wider list may have been drawn there.
    clear_rect(s.l() + 5, s.t() + 82, s.l() + 170, s.b() - 27);
    place_areas(s);
    Draw_Backup_Folder_Tree(s.tree_view);
    pxFlsh();
}

// The list keeps its old contents here, and the caller draws it again once the strip is clear.
void hide_tree(SelectionSheet& s) {
    Clear_Scrollable_View_Area(s.tree_view);
    place_areas(s);
    clear_rect(s.l() + 5, s.t() + 82, s.l() + 170, s.b() - 27);
}

void close_views(SelectionSheet& s) {
    // Select_Backups calls this at its end in every case, even when loading has already closed the
    // sheet.
    if (!s.open) return;
    Delete_Scrollable_View_Area(s.list_view);
    Delete_Scrollable_View_Area(s.tree_view);
    Undefine_Prop_Sheet();
    pxFlsh();
    s.open = 0;
}

// A number outside the list gives null, which the caller treats as no hit.
BACKUP_INDEX_ENTRY* nth_shown(SelectionSheet& s, int n) {
    return n >= 1 && n <= int(s.shown.size()) ? s.shown[size_t(n - 1)] : nullptr;
}

// Loading one entry with the category choice: 1 when loaded (the sheet is closed then).
int load_single(SelectionSheet& s, BACKUP_INDEX_ENTRY* e) {
    // Lets the user pick categories and, if the component still exists, choose between restoring
    // and creating. Each return of 0 happens before the sheet is closed, so the user is back in
    // the selection.
    Backup_Index.current = e;
    Active_Desk_Object = e->object;
    offer_backup_categories();
    if (Offered_Categories.count == 0) return 0;
    // All categories are offered as chosen, and the user takes away what is not wanted.
    for (int i = 0; i < Offered_Categories.count; ++i) Offered_Categories.entries[i].chosen = 1;
    if (!Choose_Copy_Categories("Sicherungsauswahl")) return 0;
    int any = 0;
    for (int i = 0; i < Offered_Categories.count; ++i) any |= Offered_Categories.entries[i].chosen;
    // Confirming with nothing chosen counts as cancelled.
    if (!any) return 0;
    char path[262] = "";
    long id = 0;
    int mode = 2;
    // Only a component that was found raises the question. Answer 3 becomes mode 0 for restoring;
    // a new one and a component not found both use mode 2.
    if (Locate_Backed_Up_Component(path, &id)) {
        const int answer = ask_existing_component();
        if (answer == 0) return 0;
        mode = answer == 3 ? 0 : 2;
    }
    // The selection goes off the screen before loading begins. The current entry and object are
    // set again afterwards, right before they are needed.
    close_views(s);
    DESKV.multiple_choice = 0;
    Backup_Index.current = e;
    Active_Desk_Object = e->object;
    Load_Backups(mode, path, id, &Offered_Categories);
    return 1;
}

// Loading every chosen entry with the options: 1 when it ran (the sheet is closed then).
int load_chosen(SelectionSheet& s) {
    LoadOptions o;
    if (!ask_load_options(&o)) return 0;
    // The marked entries are gathered first, because the loop below changes the current entry for
    // each one.
    std::vector<BACKUP_INDEX_ENTRY*> chosen;
    for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next)
        if (e->chosen) chosen.push_back(e);
    close_views(s);
    Open_Progress_Strip("Bauteile laden");
    const int bar = Step_Progress_Strip(250);
    const int segment = Add_Progress_Segment(90);
    const int count = int(chosen.size());
    int done = 0;
    char left[40];
    for (BACKUP_INDEX_ENTRY* e : chosen) {
        // The share of finished entries: one of four gives 0.25. Bar and segment may be negative,
        // in which case the calls for them are left out.
        if (bar >= 0) Set_Progress(bar, count ? double(done) / count : 1.0);
        std::snprintf(left, sizeof left, "noch %d Bauteile", count - done);
        if (segment >= 0) Label_Progress_Segment(segment, left);
        pxFlsh();
        Backup_Index.current = e;
        Active_Desk_Object = e->object;
        offer_backup_categories();
        int any = 0;
        for (int i = 0; i < Offered_Categories.count; ++i) {
            OFFERED_CATEGORY& c = Offered_Categories.entries[i];
            // The choice is made afresh by short name. Categories other than the six built-in ones
            // are never chosen here.
            c.chosen = 0;
            for (int k = 0; k < 6; ++k)
                if (o.checked[k] &&
                    std::strcmp(Desk_Trimmed(c.short_name).c_str(), BUILT_IN_SHORT[k]) == 0)
                    c.chosen = 1;
            any |= c.chosen;
        }
        // A backup that holds none of the wanted categories is passed over without creating a
        // component.
        if (!any) continue;
        char path[262] = "";
        long id = 0;
        // A component that no longer exists can only be created anew, so restoring applies just to
        // those found. For the others path and id are emptied again before they are passed on.
        int mode = 1;
        if (Locate_Backed_Up_Component(path, &id)) mode = o.overwrite;
        else path[0] = 0, id = 0;
        Backup_Index.current = e;
        Active_Desk_Object = e->object;
        Load_Backups(mode, path, id, &Offered_Categories);
        ++done;
    }
    if (bar >= 0) Set_Progress(bar, 1.0);
    if (segment >= 0) Label_Progress_Segment(segment, "fertig");
    pxFlsh();
    // Leaves the finished strip visible for half a second before it closes.
    Wait_Seconds(0.5);
    if (bar >= 0) Remove_Progress_Bar(bar);
    Close_Progress_Strip();
    return 1;
}

// What the sheet shows beside its members: the medium, the band behind the
// buttons (the buttons drawn again over it) and the multiple choice's line.
void draw_band(SelectionSheet& s) {
    // The band is painted over the buttons' area, so draw_faces has to follow each call.
    pxDrawTransparentDIB("LoadLobs.bmp", s.r() - 243, s.t() + 37, s.r(), s.t() + 72, 0xC9, -1, 192, 192, 192);
}

// The coloured faces over the active buttons.
void draw_faces(SelectionSheet& s) {
    // The order of this table is the order of the pictures in LoadButs.bmp and of the numbers
    // given to button_face.
    const struct {
        int member, x, y;
    } places[] = {{s.b_choice, s.r() - 244, s.t() + 36}, {s.b_sort, s.r() - 204, s.t() + 36},
                  {s.b_info, s.r() - 164, s.t() + 36},   {s.b_delete, s.r() - 124, s.t() + 36},
                  {s.b_load, s.r() - 84, s.t() + 36},    {s.b_cancel, s.r() - 44, s.t() + 36},
                  {s.b_all, s.r() - ALL_BUTTON_RIGHT, s.b() - 23}, {s.b_none, s.r() - NONE_BUTTON_RIGHT, s.b() - 23}};
    int n = 0;
    for (const auto& p : places) {
        if (ActivState_of_Button_PS(p.member) > 0)
            pxDrawPartialTransparentDIB("LoadButs.bmp", n * BUTTON_FACE, 0, BUTTON_FACE, BUTTON_FACE, p.x + 9, p.y + 5,
                                        p.x + 8 + BUTTON_FACE, p.y + 4 + BUTTON_FACE, 0xC9, -1, 255, 255, 255);
        // Inactive buttons are counted too, otherwise the following ones would get the wrong
        // picture. The load button is number 4 and starts at picture column 80.
        ++n;
    }
}

void draw_sheet_furniture(SelectionSheet& s) {
    Draw_Current_Backup_Path(s.l() + 7, s.t() + 37);
    draw_band(s);
    draw_faces(s);
    write_choice_state(s);
}

// A button's activity changed only where it differs (each change draws it).
bool set_activity(int member, int activity) {
    // The result tells set_button_states whether anything has to be painted over again.
    if (ActivState_of_Button_PS(member) == activity) return false;
    Change_Activity_PS(member, activity);
    return true;
}

void set_button_states(SelectionSheet& s) {
    const int current = Backup_Index.current != nullptr;
    // With multiple choice, deleting and loading need at least one marked entry; otherwise they
    // need a current one. Information always refers to the current entry.
    const int act = DESKV.multiple_choice ? Backup_Index.chosen_count > 0 : current;
    bool top = set_activity(s.b_info, current);
    // The |= always makes the call. Written with ||, the later buttons would be left as they are
    // once an earlier one had changed.
    top |= set_activity(s.b_delete, act);
    top |= set_activity(s.b_load, act);
    bool bottom = set_activity(s.b_all, DESKV.multiple_choice ? 1 : 0);
    bottom |= set_activity(s.b_none, DESKV.multiple_choice ? 1 : 0);
    // This runs before every input, so nothing is painted while the states stay the same. The band
    // concerns only the upper row and comes before the faces.
    if (top) draw_band(s);
    if (top || bottom) {
        draw_faces(s);
        pxFlsh();
    }
}

} // namespace

void Select_Backups() {
    if (!Choose_Backup_Path(3, 1)) return;
    // The folder's objects are freed below: a choice of them made on the
    // desk must not outlive them.
    if (Choice_List.head) Empty_Choice_List();
    if (!Write_Desktop_Index(0)) {
        // The open folder's objects could not be saved: they stay on the
        // desk, and the backups are not read in among them.
        Desk_Message({"Der Index des ge\x94" "ffneten Ordners kann nicht", "geschrieben werden.",
                      "Die Sicherungen werden nicht eingelesen."});
        return;
    }
    Backup_Selection_Active = 1;

    SelectionSheet s;
    // Points to a local object, so it must be set back to null before this function returns.
    g_sheet = &s;
    const int update = pxBuff(-1);
    s.L = NPIXEL_X / 2 - 300, s.T = NPIXEL_Y / 2 - 193, s.R = NPIXEL_X / 2 + 220, s.B = NPIXEL_Y / 2 + 193;
    Check_Prop_Sheet_Frames(&s.L, &s.T, &s.R, &s.B);
    Define_Prop_Sheet(s.L, s.T, s.R, s.B, 1, 1, "Bauteilauswahl Sicherungen", 33, 1);
    s.open = 1;
    const int L = s.L, T = s.T, R = s.R, B = s.B;
    // The button numbers are kept in s for switching and painting later. Those for information,
    // deleting, loading, all and none start inactive, as nothing is selected yet.
    s.b_choice = Add_Single_Button_to_PS(R - 244, T + 36, 1, CODE_CHOICE, nullptr, button_face(0));
    Set_Comment_to_Button_PS(s.b_choice, "Mehrfachauswahl einschalten");
    s.b_sort = Add_Single_Button_to_PS(R - 204, T + 36, 1, CODE_SORT, nullptr, button_face(1));
    Set_Comment_to_Button_PS(s.b_sort, "Sortier-Reihenfolge");
    s.b_info = Add_Single_Button_to_PS(R - 164, T + 36, 0, CODE_INFO, nullptr, button_face(2));
    Set_Comment_to_Button_PS(s.b_info, "Informationen zum\nausgew\x84hlten Bauteil");
    s.b_delete = Add_Single_Button_to_PS(R - 124, T + 36, 0, CODE_DELETE, nullptr, button_face(3));
    Set_Comment_to_Button_PS(s.b_delete, "ausgew\x84hltes Bauteil l\x94schen");
    s.b_load = Add_Single_Button_to_PS(R - 84, T + 36, 0, CODE_LOAD, nullptr, button_face(4));
    Set_Comment_to_Button_PS(s.b_load, "ausgew\x84hltes Bauteil laden");
    s.b_cancel = Add_Single_Button_to_PS(R - 44, T + 36, 1, CODE_CANCEL, nullptr, button_face(5));
    Set_Comment_to_Button_PS(s.b_cancel, "abbrechen");
    s.b_all = Add_Single_Button_to_PS(R - ALL_BUTTON_RIGHT, B - 23, 0, CODE_ALL, nullptr, button_face(6));
    Set_Comment_to_Button_PS(s.b_all, "alle Bauteile ausw\x84hlen");
    s.b_none = Add_Single_Button_to_PS(R - NONE_BUTTON_RIGHT, B - 23, 0, CODE_NONE, nullptr, button_face(7));
    Set_Comment_to_Button_PS(s.b_none, "alle Bauteile abw\x84hlen");
    s.list_escape = Add_Escape_Area_to_PS(L + 7, T + 84, R - 27, B - 29, 1, CODE_LIST);
    Set_Escape_Area_to_MouseMoveEvent(s.list_escape, 1);
    // Lies over the left part of the list's area and therefore starts inactive. place_areas
    // switches it on in the tree mode.
    s.tree_escape = Add_Escape_Area_to_PS(L + 7, T + 84, L + 145, B - 44, 0, CODE_TREE);
    Set_Escape_Area_to_MouseMoveEvent(s.tree_escape, 1);
    s.list_view = Create_Scrollable_View_Area(L + 7, T + 84, R - 12, B - 29, 0, 1);
    s.tree_view = Create_Scrollable_View_Area(L + 7, T + 84, L + 160, B - 29, 1, 1);
    Set_View_Area_Activity(s.tree_view, 0);
    Set_Windows_Break_Button(CODE_CANCEL);
    // From here on dx and dy follow the sheet when the user moves it, and l(), t(), r() and b()
    // build on them.
    Prop_Sheet_Displacement(&s.dx, &s.dy);

    // The desk's marking switches are off while backups are shown and are put back at the end, so
    // leaving this function early from here on would lose them.
    const DESK_MARK_SWITCHES saved_switches = Desk_Mark_Switches;
    Desk_Mark_Switches = DESK_MARK_SWITCHES{0, 0, 0, 0};
    DESKV.multiple_choice = 0;
    // An index from an earlier run is dropped before reading. The active object is cleared as
    // well, so that it points to nothing released.
    Free_Backup_Index();
    Active_Desk_Object = nullptr;
    Backup_Index.list_left = L + 7, Backup_Index.list_top = T + 84;
    Backup_Index.list_right = R - 12, Backup_Index.list_bottom = B - 29;

    // Without a single backup the loop is skipped and the sheet closes again at once.
    if (Read_Backup_Index() > 0) {
        if (!in_tree_mode()) Sort_Backup_Index();
        else show_tree(s);
        place_areas(s);
        clear_chosen();
        Draw_Backup_List(s.list_view);
        // The band, faces and texts painted next are not members of the sheet, so they are drawn
        // after it has appeared.
        Activate_Prop_Sheet();
        draw_sheet_furniture(s);
        pxBuff(update);
        pxFlsh();
        for (bool running = true; running;) {
            // Each action may have changed the selection, so buttons and active object are brought
            // up to date before waiting for the next input.
            set_button_states(s);
            Active_Desk_Object = Backup_Index.current ? Backup_Index.current->object : nullptr;
            const int code = Edit_Desk_Sheet(CODE_CANCEL);
            switch (code) {
            case CODE_LIST: {
                // Cleared first, so that a leftover number from an earlier click is not taken for
                // a new one.
                s.clicked_entry = 0;
                if (!Edit_Scrollable_View_Area(s.list_view) || !s.clicked_entry) break;
                BACKUP_INDEX_ENTRY* e = nth_shown(s, s.clicked_entry);
                if (!e) break;
                Backup_Index.current = e;
                if (DESKV.multiple_choice) {
                    // A click on a marked entry takes the mark away, and the count moves by one in
                    // the same direction. An entry just unmarked is no longer the current one
                    // either.
                    e->chosen = !e->chosen;
                    Backup_Index.chosen_count += e->chosen ? 1 : -1;
                    write_count_line(s);
                    if (e->chosen) {
                        Active_Desk_Object = e->object;
                    } else {
                        Backup_Index.current = nullptr;
                        Active_Desk_Object = nullptr;
                    }
                } else {
                    Active_Desk_Object = e->object;
                }
                redraw_list(s);
                break;
            }
            case CODE_TREE: {
                s.clicked_node = s.clicked_fold = 0;
                if (!Edit_Scrollable_View_Area(s.tree_view)) break;
                if (s.clicked_fold >= 1 && s.clicked_fold <= int(s.folds.size())) {
                    // Folding changes only which rows appear, so the selected folder and the
                    // list's contents remain.
                    BACKUP_FOLDER_NODE* n = s.folds[size_t(s.clicked_fold - 1)];
                    n->expanded = !n->expanded;
                } else if (s.clicked_node >= 1 && s.clicked_node <= int(s.nodes.size())) {
                    Backup_Folder_Tree.selected = s.nodes[size_t(s.clicked_node - 1)];
                } else {
                    break;
                }
                // This fills nodes and folds again, so the numbers from the click are no longer
                // valid afterwards. The list follows the newly selected folder.
                Draw_Backup_Folder_Tree(s.tree_view);
                redraw_list(s);
                break;
            }
            case CODE_CHOICE:
                // Switching in either direction drops all marks and the current entry, so no mark
                // made in one mode acts in the other. The marks go first, so the line below shows
                // a count of 0.
                clear_chosen();
                DESKV.multiple_choice = !DESKV.multiple_choice;
                Set_Comment_to_Button_PS(s.b_choice, DESKV.multiple_choice ? "Mehrfachauswahl ausschalten"
                                                                           : "Mehrfachauswahl einschalten");
                write_choice_state(s);
                Backup_Index.current = nullptr;
                Active_Desk_Object = nullptr;
                redraw_list(s);
                break;
            case CODE_SORT:
                // Only a changed mode moves the areas. A change to 1 or 2 sorts the chain before
                // the list is drawn from it.
                if (choose_sort_order()) {
                    if (in_tree_mode()) {
                        show_tree(s);
                    } else {
                        Sort_Backup_Index();
                        hide_tree(s);
                    }
                }
                redraw_list(s);
                break;
            case CODE_INFO:
                if (Backup_Index.current) show_information(Backup_Index.current);
                break;
            case CODE_DELETE:
                if (DESKV.multiple_choice) {
                    static const char* const QUESTION[] = {"Die Sicherungen aller aktuell", "ausgew\x84hlter Bauteile auf",
                                                           "dem Sicherungsmedium sollen", "gel\x94scht werden?"};
                    if (ask_yes(QUESTION, 4)) {
                        // Collected before the first deletion, so that the walk does not depend on
                        // a chain Delete_Backup is working on. That function takes its entry from
                        // Backup_Index.current.
                        std::vector<BACKUP_INDEX_ENTRY*> chosen;
                        for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next)
                            if (e->chosen) chosen.push_back(e);
                        for (BACKUP_INDEX_ENTRY* e : chosen) {
                            Backup_Index.current = e;
                            Delete_Backup();
                        }
                        Backup_Index.chosen_count = 0;
                    }
                    write_count_line(s);
                } else if (Backup_Index.current) {
                    Delete_Backup();
                }
                // The record may be gone after deleting, so neither pointer is kept, whatever the
                // answer was.
                Backup_Index.current = nullptr;
                Active_Desk_Object = nullptr;
                redraw_list(s);
                break;
            case CODE_LOAD: {
                // Several marked entries go through the common options, a single one through the
                // detailed category choice. After a successful load the sheet is already closed,
                // so the loop must end.
                if (DESKV.multiple_choice && Backup_Index.chosen_count > 1) {
                    if (load_chosen(s)) running = false;
                    break;
                }
                BACKUP_INDEX_ENTRY* e = Backup_Index.current;
                // The one marked entry need not be the current one: mark A, mark B, unmark B, and
                // there is no current entry while A is still marked. It is therefore looked up by
                // its mark.
                if (DESKV.multiple_choice && Backup_Index.chosen_count == 1)
                    for (BACKUP_INDEX_ENTRY* c = Backup_Index.head; c; c = c->next)
                        if (c->chosen) e = c;
                if (!e) break;
                if (load_single(s, e)) running = false;
                break;
            }
            case CODE_ALL:
            case CODE_NONE:
                if (!DESKV.multiple_choice) break;
                Backup_Index.chosen_count = 0;
                for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next) {
                    // In the folder view only the backups shown are chosen.
                    const bool shown = !in_tree_mode() || entry_shown_in_tree(e);
                    // In the tree mode this also removes marks made in other folders. The value is
                    // 0 or 1, so the next line can add it up as the count.
                    e->chosen = code == CODE_ALL && shown;
                    Backup_Index.chosen_count += e->chosen;
                }
                Backup_Index.current = nullptr;
                Active_Desk_Object = nullptr;
                write_count_line(s);
                redraw_list(s);
                break;
            default:
                // Other codes without a case of their own are ignored and the sheet stays open.
                if (code == CODE_CANCEL || code < 0) running = false;
                break;
            }
        }
    } else {
        Activate_Prop_Sheet();
        pxBuff(update);
        pxFlsh();
    }
    // End.
    close_views(s);
    // The views are closed by now, so nothing paints through this pointer any more. It has to go
    // before s ends.
    g_sheet = nullptr;
    DESKV.multiple_choice = 0;
    Desk_Mark_Switches = saved_switches;
    // Releases the backups' entries before the folder is read back. The active object may belong
    // to them and is therefore cleared next.
    Free_Backup_Index();
    Active_Desk_Object = nullptr;
    Read_Desktop_Index();
    // Reset only after the folder's objects are back, and before the desk is painted again.
    Backup_Selection_Active = 0;
    Refresh_Desk();
    msShCu();
    pxFlsh();
}

// Enters the sheet into the desk's table of operations, through which it is then started.
void Install_Backup_Selection_Operations() { Desk_Operations[OP_SELECT_BACKUPS].run = Select_Backups; }
