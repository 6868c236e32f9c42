// The folder bar. Its buttons and names only record what was clicked; the
// next Draw_Folder_Bar carries it out, so that main can write the old
// folder's index, enter the new one and redraw in one place.
#include "base/desksheet.h"
#include "folderbar.h"

#include "desklayout.h"
#include "foldertree.h"
#include "desknav.h"
#include "deskstate.h"
#include "deskview.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int g_view = -1;
// One action waits at a time, 0 for none: the hot rectangles are given this variable's address,
// and a later action replaces an earlier one.
int g_action = 0;
// After "zurück": the return button, while the desk stays in that folder.
int g_return_marked = 0;
// The path the back move led to. Comparing it with DESKV.folder_path hides the return button as
// soon as another folder is open, without the mark being cleared.
std::string g_return_folder;

const char BAR_PICTURES[] = "QVEButs.bmp";
enum { NAME_FONT = 0x1000, LAST_NAME_FONT = 0x11000 };

void copy_into(char* dst, size_t size, const std::string& src) { std::snprintf(dst, size, "%s", src.c_str()); }

bool folder_exists(const char* directory) { return plat_fs_is_dir(plat_native(directory).c_str()); }

// The names of the display path (split at the separators, the blanks
// around them dropped).
std::vector<std::string> path_names() {
    // "ROOT \x1A A \x1A B" gives ROOT, A and B. An empty path still gives one empty name, so there
    // is at least one entry and callers can count on size() - 1.
    std::vector<std::string> names;
    std::string s = DESKV.display_path;
    size_t start = 0;
    for (;;) {
        const size_t sep = s.find('\x1A', start);
        std::string n = s.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (!n.empty() && n.front() == ' ' && !names.empty()) n.erase(0, 1);
        if (!n.empty() && n.back() == ' ' && sep != std::string::npos) n.pop_back();
        names.push_back(n);
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    return names;
}


int go_to(const RECENT_FOLDER* entry) {
    // A null entry or a directory that is gone returns before DESKV is touched, so depth, display
    // path and folder path change together or not at all.
    if (!entry || !folder_exists(entry->directory)) return 0;
    DESKV.depth = entry->depth;
    copy_into(DESKV.display_path, sizeof DESKV.display_path, entry->display_path);
    copy_into(DESKV.folder_path, sizeof DESKV.folder_path, entry->directory);
    return 1;
}

// A small button of the bar: its picture of the strip, greyed when off.
void paint_small_button(int x1, int y1, int x2, int y2, void* user) {
    // The pointer carries two numbers: 537 with the active bit 0x10000 is 0x10219, which splits
    // into source 537 and active 1.
    const intptr_t v = reinterpret_cast<intptr_t>(user);
    const int source = int(v & 0xFFFF), active = int(v >> 16);
    pxDrawPartialDIB(BAR_PICTURES, source, 0, 19, 19, x1, y1, x2, y2, 0x40 | 0x1 | 0x80 | 0x8, PX_COLOR(0x80000000));
    if (!active) {
        const PX_COLOR bar = Nearest_RGB_Color(198, 222, 228);
        // Covers alternate pixels with the bar's background colour, shifted by one on odd rows, so
        // the picture shows through a checkerboard.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1 + ((y - y1) & 1); x <= x2; x += 2) pxCScn(x, x, y, bar);
    }
}

// A name of the path as a flat button.
void paint_flat_button(int x1, int y1, int x2, int y2, void*) {
    pxFgc(Nearest_RGB_Color(227, 224, 219));
    pxRect(x1, y1, x2, y2);
    pxFgc(Nearest_RGB_Color(225, 223, 217));
    pxLine(x1, y1, x2, y1);
    pxLine(x1, y1, x1, y2);
    pxFgc(WHITE_CI);
    pxLine(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    pxLine(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    pxFgc(Nearest_RGB_Color(187, 182, 170));
    pxLine(x1, y2, x2, y2);
    pxLine(x2, y1, x2, y2);
}

void add_small_button(int view, int x, int code, int source, int active, const char* tip) {
    Add_View_Area_Painted_Item(view, x, 2, x + 19, 20,
                               reinterpret_cast<void*>(intptr_t(source | (active ? 0x10000 : 0))),
                               paint_small_button);
    // Without a hot rectangle a greyed button records no click. The tooltip call refers to the
    // last rectangle, so it must come directly after it.
    if (active) {
        Add_View_Area_Hot_Rect(view, x, 2, x + 19, 20, code, &g_action);
        Set_Last_Hot_Rect_Tooltip(view, plat_utf8_to_cp850(tip).c_str(), 0, BLACK_CI, 0);
    }
}

void draw_bar(int view) {
    Clear_Scrollable_View_Area(view);
    Set_View_Area_Background(view, Nearest_RGB_Color(198, 222, 228));
    // While the drawer is open the bar is a title without buttons or names to click. With NAME
    // unset it reads "'s Schublade".
    if (DESKV.drawer_open) {
        const char* name = QVEGetEnv("NAME");
        std::string shown = name ? name : "";
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        shown += "'s Schublade";
        Add_View_Area_Text(view, 7, 15, shown.c_str(), LAST_NAME_FONT, BLACK_CI, 0);
        Layout_Scrollable_View_Area(view);
        return;
    }
    int x = 75;
    if (!DESKV.multiple_choice) {
        add_small_button(view, 2, FOLDER_BAR_SEARCH, 518, 1, "Ordner\nsuchen");
        // Needs two entries because Recent_Folders_Sheet does not accept entry 0 as a choice.
        add_small_button(view, 24, FOLDER_BAR_RECENT, 537, Count_Recent_Folders() >= 2, "zuletzt geöffnet");
        if (Folder_Bar_Return_Shown())
            add_small_button(view, 46, FOLDER_BAR_RETURN, 575, Recent_Back_Target != nullptr, "wieder vor");
        else
            add_small_button(view, 46, FOLDER_BAR_BACK, 556, Recent_Back_Target != nullptr, "zurück");
    } else {
        x = 6;
    }
    const std::vector<std::string> names = path_names();
    for (size_t i = 0; i < names.size(); ++i) {
        const char* text = names[i].c_str();
        // The last name is the open folder: it stays plain text, since cutting the path after it
        // would change nothing.
        if (i + 1 == names.size()) {
            Add_View_Area_Text(view, x, 15, text, LAST_NAME_FONT, BLACK_CI, 0);
            break;
        }
        const int w = Desk_Text_Width(text, NAME_FONT);
        if (!DESKV.multiple_choice) {
            Add_View_Area_Painted_Item(view, x, 3, x + w + 8, 19, nullptr, paint_flat_button);
            Add_View_Area_Hot_Rect(view, x, 3, x + w + 8, 19, FOLDER_BAR_NAME + int(i), &g_action);
        }
        Add_View_Area_Text(view, x + 4, 15, text, NAME_FONT, BLACK_CI, 0);
        // With x = 75 and w = 40 the button ends at 123, end is 124, the separator stands at 133
        // and the next name starts at 150.
        const int end = x + w + 9;
        Add_View_Area_Text(view, end + 9, 15, "\x1A", NAME_FONT, BLACK_CI, 0);
        x = end + 26;
    }
    Layout_Scrollable_View_Area(view);
}

} // namespace

void Set_Folder_Bar_Action(int action) { g_action = action; }

int Folder_Bar_Return_Shown() { return g_return_marked && g_return_folder == DESKV.folder_path; }

int Folder_Bar_Go_Back(int mark) {
    if (!go_to(Recent_Back_Target)) return 0;
    // Reached only after a successful move, so a failed one keeps the old mark; DESKV.folder_path
    // already names the new folder here.
    g_return_marked = mark;
    g_return_folder = DESKV.folder_path;
    return 1;
}

int Folder_Bar_Cut_Path(int index) {
    const int count = int(path_names().size());
    // The number of levels to remove. For ROOT, A, B, C and index 1 it is 4 - 1 - 1 = 2: B and C
    // go, and depth 3 becomes 1.
    const int n = count - 1 - index;
    if (index < 0 || n <= 0) return 0;
    // Works on copies, so the early return below leaves DESKV as it was when the path has too few
    // backslashes.
    std::string display = DESKV.display_path, path = DESKV.folder_path;
    size_t sep = std::string::npos, from = 0;
    for (int i = 0; i <= index; ++i) {
        sep = display.find('\x1A', from);
        from = sep + 1;
    }
    display.erase(sep);
    while (!display.empty() && display.back() == ' ') display.pop_back();
    // n levels of "\NAME" off the end.
    for (int i = 0; i < n; ++i) {
        const size_t slash = path.find_last_of('\\');
        if (slash == std::string::npos) return 0;
        path.erase(slash);
    }
    copy_into(DESKV.display_path, sizeof DESKV.display_path, display);
    copy_into(DESKV.folder_path, sizeof DESKV.folder_path, path);
    DESKV.depth = std::max(0, DESKV.depth - n);
    return 1;
}

int Recent_Folders_Sheet() {
    // Has to run before the entries are collected, because they are pointers into the list it
    // thins out.
    Drop_Vanished_Recent_Folders();
    std::vector<const RECENT_FOLDER*> entries;
    for (const RECENT_FOLDER* e = Recent_Folders; e && entries.size() < RECENT_FOLDER_MAX; e = e->next)
        entries.push_back(e);
    if (entries.empty()) return 0;
    Pop_RFont(0);
    int ox, oy, w, h, space;
    pxQFnt(&ox, &oy, &w, &h, &space);
    Push_RFont();
    const int cell = std::max(1, w + space);
    int longest = 0;
    for (const RECENT_FOLDER* e : entries) longest = std::max(longest, Desk_Text_Width(e->display_path, 0));
    // With cell 8 and longest 200 this is 225 / 8 = 28 cells, and x2 becomes 29 * 8 + 49 = 281. A
    // long path is capped by the screen width.
    const int n = std::min(longest + 25, NPIXEL_X - 70) / cell;
    const int update = pxBuff(-1);
    int x1 = 5, y1 = 65, x2 = (n + 1) * cell + 49, y2 = 128;
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, plat_utf8_to_cp850("Zuletzt geöffnete Projektordner").c_str(), 4, 1);
    int choice = 0;
    const int list = Add_Stringlist_to_PS(10, 102, 1, 3, n + 1, 20, int(entries.size()), &choice);
    for (size_t i = 0; i < entries.size(); ++i) Fill_Stringlist_of_PS(list, int(i), entries[i]->display_path);
    Set_Windows_Break_Button(2);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Set_Forced_Next_Event_to_Prop_Sheet(list);
    int code;
    do code = Edit_Prop_Sheet();
    while (code != 2 && code != 3 && code >= 0);
    Undefine_Prop_Sheet();
    pxFlsh();
    // Code 3 alone accepts the list. Choice 0 is also the starting value and counts as no choice.
    if (code != 3 || choice <= 0 || choice >= int(entries.size())) return 0;
    return go_to(entries[size_t(choice)]);
}

int Draw_Folder_Bar(int view) {
    if (view >= 0) g_view = view;
    const int action = g_action;
    // Cleared before the action is carried out, so a redraw during or after a sheet does not start
    // the same action again.
    g_action = 0;
    int changed = 0;
    switch (action) {
    case 0: break;
    case FOLDER_BAR_SEARCH:
        changed = Choose_Folder_From_Tree();
        break;
    case FOLDER_BAR_RECENT: changed = Recent_Folders_Sheet(); break;
    case FOLDER_BAR_BACK: changed = Folder_Bar_Go_Back(1); break;
    case FOLDER_BAR_RETURN: changed = Folder_Bar_Go_Back(0); break;
    default:
        if (action >= FOLDER_BAR_NAME) changed = Folder_Bar_Cut_Path(action - FOLDER_BAR_NAME);
        break;
    }
    // The new folder is neither recorded nor drawn yet; that happens at the next call, once the
    // caller has entered it.
    if (changed) return 1;
    if (!DESKV.drawer_open) Add_Recent_Folder(DESKV.depth, DESKV.display_path, DESKV.folder_path);
    if (g_view >= 0) draw_bar(g_view);
    return 0;
}

void Redraw_Folder_Bar() {
    // While the bar is suppressed a pending action keeps waiting, since g_action is not touched.
    if (DESKV.suppress_folder_bar) return;
    Draw_Folder_Bar(-1);
}
