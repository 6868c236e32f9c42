// The actions on the chosen objects of multiple-choice mode. Every action
// first counts what the chosen objects hold, category by category, into
// the overall rows (one per short name of the registry); the user then
// picks rows, and a second walk saves or deletes them. Chosen project
// folders are entered: their index is read into the desk's object list for
// the time of the visit, and the parent's directory, path, depth and list
// are put back before the walk goes on.
#include "multiaction.h"

#include "backup/backuppath.h"
#include "catwalk.h"
#include "deskcopy.h"
#include "deskdata.h"
#include "objects/deskdelete.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "desk/deskoperations.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "multichoice.h"
#include "objects/offercat.h"
#include "storage/storage.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"
#include "qveviewarea.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Carries out counting, backup and deletion over the chosen objects, with one pair of visitors,
// for components and for folders, that take the mode as an argument. A run builds the overall
// table, counts into its rows, lets the user tick rows and confirm, and then visits the same
// objects again to act on the ticked ones. The table's selected flags link the sheets to the
// visits, so the table must be built and counted before a sheet opens. The visits work in the
// process's current directory and on the global desk view, which a folder visit swaps and
// restores. Cleared data bits reach the open folder's index when the action writes it at the end.
int Chosen_Component_Count = 0;
// Counts the folders that stand in the choice itself: count_pass raises it once per chosen folder,
// so folders nested inside them are not added. The component count does include what lies in
// entered folders.
int Chosen_Folder_Count = 0;
// A hook that is set replaces the real call: disk_free stands in for Get_Disk_Free and
// choose_backup_path for Choose_Backup_Path. With a null member the real function runs.
MULTI_ACTION_HOOKS Multi_Action_Hooks;

namespace {

// The running save's progress: components still to go, the bar and the
// strip's segment.
int g_remaining = 0;
// Both handles are -1 while no save runs, and also during a save whose progress strip could not be
// opened.
int g_save_bar = -1;
int g_save_segment = -1;

// Files a deletion could not remove (names as shown), for one message at
// the end of the action.
std::vector<std::string> g_kept_files;

// DEF is the category the deletions spare: it is ticked in advance for a backup, cannot be ticked
// for removal, and is left out when an object is stripped before it goes to the waste bin.
bool is_def(const char* short_name) { return std::strcmp(short_name, "DEF") == 0; }

// Finds the table row by an exact, case-sensitive match of the short name. Null means the table
// has no such category; add_to_row ignores a null row, and deletion skips the category.
OVERALL_CATEGORY* row_of(const char* short_name) {
    for (int i = 0; i < Overall_Category_Table.count; ++i)
        if (std::strcmp(Overall_Category_Table.rows[i].short_name, short_name) == 0)
            return &Overall_Category_Table.rows[i];
    return nullptr;
}

// Clears the figures but leaves the selected flags. The deletions rely on this: they zero the rows
// after the choice was made, so that the same rows then add up what was really removed.
void zero_rows() {
    for (int i = 0; i < Overall_Category_Table.count; ++i) {
        Overall_Category_Table.rows[i].files = 0;
        Overall_Category_Table.rows[i].bytes = 0;
    }
}

// The entry stored in the object is preferred; without one the class is looked up by the object's
// sub number. The result can be null, which Process_Chosen_Component checks.
PROGRAM_CLASS* class_of(const DESKTOP_OBJECT* o) {
    return o->class_entry ? o->class_entry : Find_Program_Class(o->sub);
}

// A stand-in of the component for the walk: its four letters name its
// files in the current directory.
DESKTOP_OBJECT walker_for(const DESKTOP_OBJECT* o, PROGRAM_CLASS* cls) {
    DESKTOP_OBJECT w;
    // Fields that are not set below stay zero, so the walk sees none of the real object's masks or
    // links, and the real object is not handed to the walk at all.
    std::memset(&w, 0, sizeof w);
    std::snprintf(w.name, sizeof w.name, "%s", o->name);
    w.kind = DESK_KIND_COMPONENT;
    // The number comes from the class entry and not from the object, because category_files passes
    // walker->sub on as the class number.
    w.sub = cls->class_no;
    w.class_entry = cls;
    return w;
}

// The files of a walk, collected instead of acted on: the walk's copy
// action is borrowed for the time of one walk.
std::vector<std::string>* g_collected = nullptr;
void collect_file(const char* path) {
    if (g_collected) g_collected->emplace_back(path);
}

// Runs a copy walk with collect_file in place of the real copy action and returns the paths it
// reports. The caller removes files after the walk has ended, so no file disappears while the walk
// is still listing. The borrowed action and the collector are globals, so two such walks must not
// be nested.
std::vector<std::string> category_files(DESKTOP_OBJECT* walker, int category, int32_t object_id) {
    std::vector<std::string> files;
    void (*kept)(const char*) = Catwalk_Actions.copy;
    Catwalk_Actions.copy = collect_file;
    g_collected = &files;
    int32_t bytes = 0, count = 0;
    Walk_Category_Files(walker->sub, category, 0, CATWALK_COPY, walker, object_id, &bytes, &count);
    // The pointer refers to the local vector, so it is cleared before the function returns;
    // collect_file does nothing while it is null.
    g_collected = nullptr;
    Catwalk_Actions.copy = kept;
    return files;
}

// An empty file gives 0, so failure needs its own value: -1 for a path that is missing or is not a
// regular file.
int64_t file_size(const std::string& syspath) {
    struct stat st;
    if (stat(plat_native(syspath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

// Removes one file; its size when it is gone, -1 when it stayed.
int64_t remove_counted(const std::string& syspath) {
    // The size has to be read before the removal, since afterwards there is nothing left to ask. A
    // path without a regular file returns -1 here and is not put on the list for the message; that
    // list takes the files whose removal failed.
    const int64_t size = file_size(syspath);
    if (size < 0) return -1;
    if (std::remove(plat_native(syspath).c_str()) != 0) {
        g_kept_files.push_back(syspath);
        return -1;
    }
    return size;
}

void add_to_row(OVERALL_CATEGORY* row, int files, double bytes) {
    if (!row) return;
    row->files += files;
    row->bytes += bytes;
}

// Backs up one component. The object's categories are collected into Data_Condition, the ticks of
// the overall table are laid over them, and Write_Backup gets the result. Once the medium is full,
// further components return at once without moving the progress.
void save_component(DESKTOP_OBJECT* o, PROGRAM_CLASS* cls) {
    if (Backup_Medium_Full) return;
    Collect_Object_Categories(o);
    // The limit keeps k inside was_changed, which has DATA_CATEGORY_MAX elements.
    const int n = std::min(Data_Category_Count(&Data_Condition), int(DATA_CATEGORY_MAX));
    int chosen = 0;
    for (int k = 0; k < n; ++k) {
        const OVERALL_CATEGORY* row = row_of(cls->categories[k].short_name);
        // The tick in the table decides where the category has a row and the component holds data
        // for it. Otherwise the flag stays as the collecting left it.
        if (row && Data_Condition.size[k] != 0) Data_Condition.chosen[k] = row->selected ? 1 : 0;
        if (Data_Condition.chosen[k]) ++chosen;
    }
    // The progress moves before the component is written. With 4 components the first one sets 3
    // remaining, the bar to (4 - 3) / 4 = 0.25 and the text "noch 3 Bauteile". The check on the
    // count below prevents a division by zero.
    --g_remaining;
    if (Chosen_Component_Count > 0)
        Set_Progress(g_save_bar, double(Chosen_Component_Count - g_remaining) / double(Chosen_Component_Count));
    char text[40];
    std::snprintf(text, sizeof text, "noch %d Bauteile", g_remaining);
    Label_Progress_Segment(g_save_segment, text);
    Active_Desk_Object = o;
    int was_changed[DATA_CATEGORY_MAX];
    // Write_Backup changes these flags in place, so their earlier state is kept for comparison. If
    // category 2 was changed before and is clear afterwards, a changed_mask of 0b0111 becomes
    // 0b0011; a category that was not changed before keeps its bit as it is.
    for (int k = 0; k < DATA_CATEGORY_MAX; ++k) was_changed[k] = Data_Condition.changed[k];
    if (chosen) Write_Backup(&Data_Condition);
    // Only what the writer put on the medium counts as saved: it clears a
    // category's flag once its file is complete.
    for (int k = 0; k < n; ++k)
        if (Data_Condition.chosen[k] && was_changed[k] && !Data_Condition.changed[k])
            o->changed_mask = uint16_t(o->changed_mask & ~(1u << k));
    Active_Desk_Object = nullptr;
}

// The chosen objects' list walked by the counting pass and the actions;
// the choice itself, or one object alone.
std::vector<DESKTOP_OBJECT*> chosen_objects() {
    // The pointers are copied out of the choice list, so an action walks its own vector and does
    // not depend on the list's nodes while it runs. Nodes without an object are left out. The
    // vector does not own the objects.
    std::vector<DESKTOP_OBJECT*> v;
    for (CHOICE_NODE* n = Choice_List.head; n; n = n->next)
        if (n->object) v.push_back(n->object);
    return v;
}

// Fills the rows and both counters for the given objects. The overall table must have been built
// before; the selected flags are not touched.
void count_pass(const std::vector<DESKTOP_OBJECT*>& objects) {
    const int opened = Open_Progress_Strip("Moment bitte");
    const int bar = opened ? Step_Progress_Strip(250) : -1;
    zero_rows();
    // Both switches are turned on so that the figures cover nested folders too. They stay on
    // afterwards, so an action that wants other values sets them after the count.
    Consider_Folders = 1;
    Recursive_Folders = 1;
    Chosen_Component_Count = 0;
    Chosen_Folder_Count = 0;
    int done = 0;
    for (DESKTOP_OBJECT* o : objects) {
        if (o->kind == DESK_KIND_COMPONENT) {
            Process_Chosen_Component(CHOICE_COUNT, o);
        } else {
            Process_Chosen_Folder(CHOICE_COUNT, o);
            ++Chosen_Folder_Count;
        }
        ++done;
        // The bar advances by listed object, not by component: a folder with many components is
        // one step. The divisor cannot be zero here, since the loop body runs for at least one
        // object.
        Set_Progress(bar, double(done) / double(objects.size()));
    }
    if (bar >= 0) Remove_Progress_Bar(bar);
    if (opened) Close_Progress_Strip();
}

// Visits every object of the list with the mode (folders when asked for).
void visit_all(int mode, const std::vector<DESKTOP_OBJECT*>& objects, int stop_when_full) {
    for (DESKTOP_OBJECT* o : objects) {
        if (o->kind == DESK_KIND_COMPONENT)
            Process_Chosen_Component(mode, o);
        else if (Consider_Folders)
            Process_Chosen_Folder(mode, o);
        // A backup ends the walk here once the medium is full. Deletions pass 0, so a full flag
        // left by an earlier backup does not cut them short.
        if (stop_when_full && Backup_Medium_Full) return;
    }
}

// The one message naming the files a deletion left behind.
void report_kept_files() {
    // Nothing is shown when every removal worked. The list is emptied at the end so that the names
    // do not turn up again in the next action's message.
    if (g_kept_files.empty()) return;
    std::vector<std::string> lines;
    char head[80];
    std::snprintf(head, sizeof head, "%d Dateien konnten nicht", int(g_kept_files.size()));
    lines.push_back(head);
    lines.push_back(Desk_Cp850("gelöscht werden:"));
    // At most 8 names are listed. With 10 files left behind the message shows 8 names and then
    // "und 2 weitere".
    const size_t shown = std::min<size_t>(g_kept_files.size(), 8);
    for (size_t i = 0; i < shown; ++i) lines.push_back(g_kept_files[i]);
    if (g_kept_files.size() > shown) {
        char more[60];
        std::snprintf(more, sizeof more, "und %d weitere", int(g_kept_files.size() - shown));
        lines.push_back(more);
    }
    Desk_Message(lines);
    g_kept_files.clear();
}

// The width of a text in a raster font.
int text_width(const std::string& text, unsigned font) {
    if (text.empty()) return 0;
    Pop_RFont(font);
    int ex, ey, xs[4], ys[4];
    // The estimate of 8 pixels a character stands when the measuring call fails. When it succeeds,
    // the width is the distance between the smallest and the largest x of the text box's four
    // corners.
    int w = int(text.size()) * 8;
    if (pxQTxX(text.c_str(), int(text.size()), &ex, &ey, xs, ys) == 0)
        w = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    Push_RFont();
    return w;
}

PX_COLOR black() { return Nearest_RGB_Color(0, 0, 0); }

// ---- The category sheet ---------------------------------------------------------------

// "Datenkategorien sichern" / "Datenkategorien löschen": one check item a
// row. 1 when confirmed.
int choose_rows(int saving) {
    // Sets up ticks, enabled flags and size texts from the counted rows, then edits the list until
    // it is confirmed or left. The ticks go straight into the table, so they are not undone on
    // cancel; a new call sets them afresh.
    const int n = Overall_Category_Table.count;
    // The check items are given the addresses of these elements, so the array must outlive the
    // set-up loop; being static, it is filled again on each call.
    static int enabled[OVERALL_CATEGORY_MAX];
    std::vector<std::string> sizes(size_t(std::max(n, 1)));
    for (int i = 0; i < n; ++i) {
        OVERALL_CATEGORY& r = Overall_Category_Table.rows[i];
        const bool has_bytes = r.bytes > 0;
        // A category without data can never be ticked. For deletion DEF is disabled as well, even
        // when it holds data.
        enabled[i] = saving ? (has_bytes ? 1 : 0) : (has_bytes && !is_def(r.short_name) ? 1 : 0);
        // A backup starts with DEF ticked if it has data, a deletion with nothing ticked.
        r.selected = saving && is_def(r.short_name) && has_bytes ? 1 : 0;
        char t[40];
        // Kilobytes count 1000 bytes here: 12345678 bytes are shown as 12346 kB, right-aligned in
        // eight places.
        std::snprintf(t, sizeof t, "%8.0f kB", r.bytes / 1000.0);
        sizes[size_t(i)] = t;
    }
    enum { W = 255, H = 241, LIST = 1, OK = 2, CANCEL = 3, LIST_FONT = 4096, LIST_X = 28, LIST_TOP = 52 };
    int x1 = NPIXEL_X / 2 - W / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1,
                      saving ? "Datenkategorien sichern" : CP850("Datenkategorien löschen"), 6, 1);
    const int ax1 = x1 + 6, ay1 = y1 + 36, ax2 = x2 - 6, ay2 = y2 - 40;
    // This area ends the sheet's edit with LIST, upon which the loop below hands control to the
    // scrollable view. It stops 15 pixels short of the view's right edge.
    Add_Escape_Area_to_PS(ax1, ay1, ax2 - 15, ay2, 1, LIST);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 1);
    Set_View_Area_Background(view, Nearest_RGB_Color(255, 255, 255));
    const PX_COLOR ink = black();
    Add_View_Area_Text(view, 8, 16,
                       saving ? CP850("Bitte wählen Sie die zu sichernden") : CP850("Bitte wählen Sie die zu löschenden"),
                       LIST_FONT, ink, 0);
    Add_View_Area_Text(view, 8, 30, CP850("Datenkategorien aus:"), LIST_FONT, ink, 0);
    for (int i = 0; i < n; ++i) {
        OVERALL_CATEGORY& r = Overall_Category_Table.rows[i];
        // Rows are 17 pixels apart below the two lines of text: row 0 lies at 52, row 1 at 69, row
        // 2 at 86.
        const int y = LIST_TOP + 17 * i;
        Add_View_Area_Check_Item(view, LIST_X, y, r.long_name, LIST_FONT, ink, &r.selected, &enabled[i]);
        Add_View_Area_Text(view, 222, y, sizes[size_t(i)].c_str(), LIST_FONT,
                           enabled[i] ? ink : Nearest_RGB_Color(128, 128, 128), 1);
    }
    Layout_Scrollable_View_Area(view);
    Add_Single_Button_to_PS(x1 + 17, y2 - 32, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS((x1 + x2) / 2 - 12, y2 - 32, 1, 0, nullptr, "OVERALL_CAT_CHOICE");
    Add_Single_Button_to_PS(x2 - 40, y2 - 32, 1, OK, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(CANCEL);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == LIST) {
            Edit_Scrollable_View_Area(view);
            // One click, one change: the press still held must not reach
            // the item again.
            while (M_LEFT) {
                QVE_MESSAGE r{};
                r.left = M_LEFT;
                if (GetQVEMessage(QVE_LEFT_CHANGE, &r) & QVE_LOOP_ENDED) break;
            }
            continue;
        }
        // A negative code ends the sheet like a cancel, since the return value is 1 for OK alone.
        if (code == OK || code == CANCEL || code < 0) break;
    }
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == OK ? 1 : 0;
}

// ---- Deleting several objects -----------------------------------------------------------

// Into the waste bin: 1 when the bin took it.
int to_waste_bin(DESKTOP_OBJECT* o) {
    // An installed hook takes the place of the real move. The object may no longer exist after the
    // call, so the line below compares its address without reading from it.
    int taken = Desk_Object_Hooks.move_object_to_waste_bin ? Desk_Object_Hooks.move_object_to_waste_bin(o)
                                                           : Move_Object_To_Waste_Bin(o);
    if (Active_Desk_Object == o) Active_Desk_Object = nullptr;
    return taken;
}

// The chosen objects drawn once more with the deletion marking: diagonal
// stripes in colour 4 over the framed symbol.
void draw_deletion_marks(const std::vector<DESKTOP_OBJECT*>& objects) {
    int vx0, vy0, vx1, vy1;
    // The view in force is remembered, because drawing an object switches to the desk area's view;
    // it is put back after each object if it could be read.
    const bool had_view = pxQVwp(&vx0, &vy0, &vx1, &vy1) == 0;
    for (DESKTOP_OBJECT* o : objects) {
        Active_Desk_Object = o;
        Draw_Desk_Object(o);
        Set_Desk_Area_View();
        // Desk coordinates become screen coordinates by adding the area's corner and taking off
        // the scroll offset.
        const int x = DESKV.left + o->x - DESKV.scroll_x, y = DESKV.top + o->y - DESKV.scroll_y;
        pxFgc(4);
        // On each stripe the x and y offsets add up to d, and both ends are held inside the
        // symbol. For a symbol 40 wide and 32 high, d = 48 gives a line from (39, 9) to (17, 31).
        for (int d = 0; d < o->width + o->height; d += 8) {
            const int ax = x + std::min(d, o->width - 1), ay = y + std::max(0, d - (o->width - 1));
            const int bx = x + std::max(0, d - (o->height - 1)), by = y + std::min(d, o->height - 1);
            pxLine(ax, ay, bx, by);
        }
        if (had_view) pxView(vx0, vy0, vx1, vy1);
    }
    Active_Desk_Object = nullptr;
    pxFlsh();
}

// Shows the three totals and asks once for the whole choice. 1 means the delete button; cancelling
// or a negative code gives 0.
int ask_several_objects(int components, int folders, int links) {
    enum { W = 350, H = 180, CANCEL = 1, REMOVE = 2 };
    int x1 = NPIXEL_X / 2 - W / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, CP850("Mehrfachauswahl löschen"), 4, 1);
    Set_RPC_Color(-1, 6, 0, 2, 0, 4, 1);
    Draw_RPC_File("EIMER.RPC", x1 + 14, y1 + 44);
    char l1[40], l2[40], l3[48];
    std::snprintf(l1, sizeof l1, "%d Bauteile", components);
    std::snprintf(l2, sizeof l2, "%d Projektordner", folders);
    std::snprintf(l3, sizeof l3, "%d Links auf externe Objekte", links);
    Draw_Funny_Text_to_PS(x1 + 110, y1 + 50, "Auswahlzustand:", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 130, y1 + 66, l1, 2, 2);
    Draw_Funny_Text_to_PS(x1 + 130, y1 + 80, l2, 2, 2);
    Draw_Funny_Text_to_PS(x1 + 130, y1 + 94, l3, 2, 2);
    Draw_Funny_Text_to_PS(x1 + 110, y1 + 118, CP850("ausgewählte Objekte wirklich löschen?"), 2, 2);
    Add_Single_Button_to_PS(x1 + 17, y2 - 32, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    const int go = Add_Single_Button_to_PS(x2 - 90, y2 - 32, 1, REMOVE, CP850("löschen"), nullptr);
    Set_TextStyle_of_Button_PS(go, 0, 1, BLACK_CI, BLACK_CI);
    Set_Windows_Break_Button(CANCEL);
    return Run_Question_Sheet(update, go, CANCEL, REMOVE) == REMOVE ? 1 : 0;
}

int ask_lines(const std::vector<std::string>& lines, int default_yes) {
    // The pointers refer to the strings of the caller's vector, which lives until Desk_Ask has
    // returned.
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    return Desk_Ask(p.data(), int(p.size()), default_yes, 2, 4, -50, 10);
}

// Asks about a component marked for copying; 1 when it may go.
int copy_mark_allows(const DESKTOP_OBJECT* o) {
    // Nothing is asked when no copy is marked or the mark belongs to another object. On a yes the
    // mark is cleared, because its source is about to go; on a no the object and the mark both
    // stay.
    if (!Copy_Is_Marked() || Copy_Mark.id != o->id) return 1;
    if (!ask_lines({"Ein Bauteil wurde zur Erstellung", "einer Kopie markiert. Wenn das Bauteil",
                    Desk_Cp850("jetzt gelöscht wird, kann die Kopie"), "nicht mehr erzeugt werden!",
                    Desk_Cp850("Soll das Bauteil trotzdem gelöscht werden?")},
                   0))
        return 0;
    Clear_Copy_Mark();
    return 1;
}

// Looks for the address in the open folder's list without reading from the object, so it can be
// asked about one that a deletion may already have taken away.
bool object_listed(const DESKTOP_OBJECT* o) {
    for (DESKTOP_OBJECT* p = DESKV.head; p; p = p->next)
        if (p == o) return true;
    return false;
}

// Empties the choice before the redraw, so that the objects are no longer drawn as chosen and the
// list keeps no pointer to a deleted object.
void after_choice_emptied() {
    Empty_Choice_List();
    Active_Desk_Object = nullptr;
    Redraw_Desk_Objects();
    Update_Choice_Entries();
    pxFlsh();
}

// ---- The sheet "Löschaktion" -------------------------------------------------------------

int g_removal_x = -1, g_removal_y = -1; // top left kept for the next time

// Last confirmation before categories are removed: names the ticked rows and lets the user change
// Consider_Folders and Recursive_Folders, which the buttons write directly. 1 means the start
// button.
int removal_sheet(const std::vector<const OVERALL_CATEGORY*>& rows) {
    enum { START = 1, CANCEL = 2, CONSIDER = 4, RECURSIVE = 0 };
    // The height grows by 15 pixels a row: 3 rows give 15 * 3 + 283 = 328.
    const int W = 314, H = 15 * int(rows.size()) + 283;
    // A negative x counts as no stored place, and both coordinates are then centred anew.
    if (g_removal_x < 0) g_removal_x = NPIXEL_X / 2 - W / 2, g_removal_y = NPIXEL_Y / 2 - H / 2;
    int x1 = g_removal_x, y1 = std::max(6, g_removal_y);
    // The stored place may not suit a sheet with more rows. On a screen 480 high, a sheet of 328
    // stored at 200 would end at 527, so it moves up to 480 - 12 - 328 + 1 = 141 and ends at 468.
    // The top never goes above 6.
    if (y1 + H - 1 > NPIXEL_Y - 12) y1 = std::max(6, NPIXEL_Y - 12 - H + 1);
    int x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, CP850("Löschaktion"), 10, 1);
    Set_RPC_Color(-1, 6, 0, 2, 0, 4, 1);
    Draw_RPC_File("EIMER.RPC", x1 + 14, y1 + 40);
    Draw_Funny_Text_to_PS(x1 + 70, y1 + 50, "Die Datenkategorien", 2, 2);
    const int list_top = y1 + 56, list_bottom = list_top + 15 * int(rows.size()) + 6;
    Draw_Funny_Area_to_PS(2, x1 + 70, list_top, x2 - 14, list_bottom, 1);
    for (size_t i = 0; i < rows.size(); ++i)
        Draw_Funny_Text_to_PS(x1 + 78, list_top + 14 + 15 * int(i), rows[i]->long_name, 2, 2);
    int y = list_bottom + 16;
    Draw_Funny_Text_to_PS(x1 + 70, y, Desk_Cp850("aller aktuell ausgewählter Bauteile").c_str(), 2,
                          2);
    Draw_Funny_Text_to_PS(x1 + 70, y + 13, Desk_Cp850("Bauteile sollen gelöscht werden.").c_str(),
                          2, 2);
    y += 30;
    Draw_Funny_Text_to_PS(x1 + 20, y, Desk_Cp850("ausgewählte Projektordner:").c_str(), 2, 2);
    // Two folder symbols, one over the other (their upper part).
    pxDrawPartialTransparentDIB("YellowFolder.bmp", 0, 0, 44, 40, x1 + 24, y + 6, x1 + 24 + 43, y + 6 + 39, 201, -1, 192,
                                192, 192);
    pxDrawPartialTransparentDIB("YellowFolder.bmp", 0, 0, 44, 40, x1 + 38, y + 12, x1 + 38 + 43, y + 12 + 39, 201, -1,
                                192, 192, 192);
    // Without a chosen folder both switches are shown inactive.
    const int active = Chosen_Folder_Count ? 1 : -1;
    const int consider = Add_Logical_Button_to_PS(x1 + 110, y + 8, active, CONSIDER, &Consider_Folders, nullptr,
                                                  nullptr, &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(consider, x1 + 130, y + 19, CP850("berücksichtigen"), 2, 0, BLACK_CI,
                                       PS_Sheet_Color(6));
    const int recursive = Add_Logical_Button_to_PS(x1 + 110, y + 28, active, RECURSIVE, &Recursive_Folders, nullptr,
                                                   nullptr, &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(recursive, x1 + 130, y + 39, "rekursiv", 2, 0, BLACK_CI, PS_Sheet_Color(6));
    y += 54;
    Draw_Funny_Area_to_PS(2, x1 + 14, y, x2 - 14, y + 68, 1);
    Set_RPC_Color(-1, -1, -1, -1, 0, 4, 1);
    Draw_RPC_File("#WARNING.RPC", x1 + 18, y + 4);
    Draw_Funny_Text_to_PS(x1 + 100, y + 14, "WARNUNG:", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 170, y + 14, CP850("LÖSCKAKTION"), 2, 2);
    Draw_Funny_Text_to_PS(x1 + 100, y + 28, CP850("DIE LÖSCKAKTION"), 2, 2);
    Draw_Funny_Text_to_PS(x1 + 100, y + 40, "KANN NICHT", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 100, y + 52, CP850("RÜCKGÄNGIG"), 2, 2);
    Draw_Funny_Text_to_PS(x1 + 100, y + 64, "GEMACHT WERDEN!", 2, 2);
    Add_Single_Button_to_PS(x1 + 17, y2 - 32, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS((x1 + x2) / 2 - 12, y2 - 32, 1, 0, nullptr, "REMOVE_OVERALLCATS");
    const int start = Add_Single_Button_to_PS(x2 - 90, y2 - 32, 1, START, "starten", nullptr);
    Set_TextStyle_of_Button_PS(start, 0, 1, BLACK_CI, BLACK_CI);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == CONSIDER) {
            // Recursion has no meaning once folders are left out, so its button follows this one.
            // Its value is kept for when folders are taken in again.
            Change_Activity_PS(recursive, Consider_Folders ? 1 : -1);
            pxFlsh();
            continue;
        }
        if (code == START || code == CANCEL || code < 0) break;
    }
    // The place is kept with its displacement after a cancel as well as after a start.
    g_removal_x = x1 + dx, g_removal_y = y1 + dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == START ? 1 : 0;
}

// ---- The sheet "Sicherung starten" ---------------------------------------------------------

int confirm_sheet(const std::string& count_line, const std::string& size_line, const std::string& path_line,
                  const std::string& free_line) {
    enum { START = 1, CANCEL = 2, FONT = 2 };
    // The escape ends before the h, which is no hexadecimal digit, so it is the single byte 0x84,
    // the ä of code page 850.
    const char* title = "Sicherung der ausgew\x84hlten Datenkategorien";
    // The sheet is as wide as its longest line, at least 250, plus 25 pixels on either side, so a
    // long backup path widens it.
    int widest = 250;
    for (const std::string* t : {&count_line, &size_line, &path_line, &free_line})
        widest = std::max(widest, text_width(*t, FONT));
    widest = std::max(widest, text_width(title, FONT));
    const int W = widest + 50, H = 226;
    int x1 = NPIXEL_X / 2 - W / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Sicherung starten", 4, 1);
    Draw_Funny_Text_to_PS(x1 + 25, y1 + 50, title, FONT, 2);
    Draw_Funny_Area_to_PS(2, x1 + 15, y1 + 60, x2 - 15, y1 + 100, 1);
    Draw_Funny_Text_to_PS(x1 + 25, y1 + 76, count_line.c_str(), FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 25, y1 + 92, size_line.c_str(), FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 25, y1 + 118, "nach", FONT, 2);
    Draw_Funny_Area_to_PS(2, x1 + 15, y1 + 128, x2 - 15, y1 + 168, 1);
    Draw_Funny_Text_to_PS(x1 + 25, y1 + 144, path_line.c_str(), FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 25, y1 + 160, free_line.c_str(), FONT, 2);
    Add_Single_Button_to_PS(x1 + 17, y2 - 34, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    const int go = Add_Single_Button_to_PS(x2 - 45, y2 - 34, 1, START, nullptr, &SYMBOLIC_MORE_RASTER);
    Draw_Funny_Text_to_PS(x2 - 55 - text_width("Sicherung starten", FONT), y2 - 16, "Sicherung starten", FONT, 2);
    Set_Windows_Break_Button(CANCEL);
    return Run_Question_Sheet(update, go, START, CANCEL) == START ? 1 : 0;
}

// Returns 0 so that the caller can pass it straight on as "not confirmed".
int drive_not_ready() {
    Desk_Message({Desk_Cp850("Das gewählte Laufwerk"), Desk_Cp850("ist nicht bereit.")});
    return 0;
}

// The number of the drive a backup path lies on (A = 1), 0 when it names
// none.
int drive_of(const std::string& path) {
    std::string p = path;
    // A path without a drive letter is completed first; if it still has none, the result is 0. A
    // path such as c:\save gives 3.
    if (p.size() < 2 || p[1] != ':') p = Backup_Path_With_Drive(p);
    if (p.size() < 2 || p[1] != ':') return 0;
    // The cast keeps toupper defined for characters above 127, which are negative where char is
    // signed.
    const char c = char(std::toupper(static_cast<unsigned char>(p[0])));
    return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

} // namespace

// ---- Visits -----------------------------------------------------------------------------

void Process_Chosen_Component(int mode, DESKTOP_OBJECT* o) {
    // Visits one component in the current directory, which must be the folder that holds its
    // files, since archives are addressed by name alone. Counting adds what is there to the rows;
    // deletion adds what was really removed.
    if (!o || Is_Pseudo_Component(o)) return;
    PROGRAM_CLASS* cls = class_of(o);
    if (!cls || cls->category_count <= 0 || !cls->categories) return;
    // A save leaves before the counter at the end, so Chosen_Component_Count stays the fixed total
    // against which the progress is measured.
    if (mode == CHOICE_SAVE) return save_component(o, cls);
    DESKTOP_OBJECT walker = walker_for(o, cls);
    const int n = std::min(int(cls->category_count), int(DATA_CATEGORY_MAX));
    for (int k = 0; k < n; ++k) {
        const DATA_CATEGORY& cat = cls->categories[k];
        OVERALL_CATEGORY* row = row_of(cat.short_name);
        // Deletion needs a ticked row. Counting goes on without a row, and add_to_row then drops
        // the figures.
        if (mode == CHOICE_DELETE && (!row || !row->selected)) continue;
        const uint16_t bit = uint16_t(1u << k);
        // A compressed category is one archive, so it counts as one file whatever number the walk
        // reports. No hit means there is nothing to count or delete.
        if (o->compressed_mask & bit) {
            int32_t bytes = 0, count = 0;
            Walk_Category_Files(cls->class_no, k, 1, CATWALK_COUNT, &walker, o->id, &bytes, &count);
            if (count == 0) continue;
            if (mode == CHOICE_COUNT) {
                // The walk's sum is a signed 32-bit number. Read as unsigned it stays right up to
                // 4 GB: a sum of -1294967296 stands for 3000000000 bytes.
                add_to_row(row, 1, double(uint32_t(bytes)));
                continue;
            }
            // For a component ABCD and the category DEF this gives ABCD_DEF.#C#.
            const std::string archive = std::string(o->name) + "_" + cat.short_name + ".#C#";
            const int64_t removed = remove_counted(archive);
            Forget_Folder_Listings();
            // If the archive stayed, both bits stay too, so the object still shows the category as
            // compressed.
            if (removed < 0) continue;
            add_to_row(row, 1, double(removed));
            o->compressed_mask = uint16_t(o->compressed_mask & ~bit);
            o->changed_mask = uint16_t(o->changed_mask & ~bit);
            continue;
        }
        if (Is_Cad_Category(cat.short_name)) {
            // The drawings lie in the desk's CAD folder under the object id,
            // as the backup takes them.
            bool all_gone = true;
            for (const CAD_FILE& f : Cad_Category_Files(&cat, o->id)) {
                if (mode == CHOICE_COUNT) {
                    add_to_row(row, 1, double(f.size));
                    continue;
                }
                const int64_t removed = remove_counted(f.path);
                if (removed < 0) {
                    all_gone = false;
                    continue;
                }
                add_to_row(row, 1, double(removed));
            }
            if (mode == CHOICE_DELETE) {
                o->size = 0;
                // The changed bit goes only when each drawing was removed, because what is left
                // still carries unsaved changes. The size is reset in either case.
                if (all_gone) o->changed_mask = uint16_t(o->changed_mask & ~bit);
            }
            continue;
        }
        if (mode == CHOICE_COUNT) {
            int32_t bytes = 0, count = 0;
            Walk_Category_Files(cls->class_no, k, 0, CATWALK_COUNT, &walker, o->id, &bytes, &count);
            add_to_row(row, count, double(uint32_t(bytes)));
            continue;
        }
        // Stays true when the category has no files, so an empty category loses its changed bit as
        // well.
        bool all_gone = true;
        // The full list is gathered before the first removal, so deleting does not disturb the
        // walk.
        for (const std::string& f : category_files(&walker, k, o->id)) {
            const int64_t removed = remove_counted(f);
            if (removed < 0) {
                all_gone = false;
                continue;
            }
            add_to_row(row, 1, double(removed));
        }
        Forget_Folder_Listings();
        o->size = 0;
        if (all_gone) o->changed_mask = uint16_t(o->changed_mask & ~bit);
    }
    // Counts a component even if its categories are empty, in deletion as well as in counting.
    // Objects turned away at the top are not counted.
    ++Chosen_Component_Count;
}

void Process_Chosen_Folder(int mode, DESKTOP_OBJECT* folder) {
    // The name comes from a folder index: only a plain name is entered.
    if (!folder || !folder->name[0] || !Is_Plain_Stored_Name(folder->name) || std::strcmp(folder->name, ".") == 0)
        return;
    // Checks and directory change come before the desk view is touched, so the early returns have
    // nothing to restore.
    const std::string path = std::string(DESKV.folder_path) + "\\" + folder->name;
    if (path.size() > 260) return;
    char here[4096];
    if (!getcwd(here, sizeof here)) return;
    // A link or a folder whose directory is gone cannot be entered.
    if (chdir(plat_native(folder->name).c_str()) != 0) return;
    // The whole view is copied, list pointers included; it brings back the parent's list, path and
    // depth at the end.
    const DESK_VIEW parent = DESKV;
    DESKTOP_OBJECT* const active = Active_Desk_Object;
    // The list is emptied so that the index is read into a list of its own and the parent's
    // objects, still held by the copy, are not mixed with it.
    DESKV.head = DESKV.tail = nullptr;
    ++DESKV.depth;
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", path.c_str());
    // Read as in multiple choice: the open folder's layout and scrolling
    // stay as they are.
    DESKV.multiple_choice = 1;
    Read_Desktop_Index();
    // A nested folder restores the view before it returns, so o->next still belongs to this
    // folder's list.
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        if (o->kind == DESK_KIND_COMPONENT)
            Process_Chosen_Component(mode, o);
        else if (Recursive_Folders)
            Process_Chosen_Folder(mode, o);
        // Leaves the loop and not the function, because the index still has to be written and the
        // parent put back.
        if (mode == CHOICE_SAVE && Backup_Medium_Full) break;
    }
    // Must run while the folder is still the current directory and the view still holds its list:
    // the bits changed by the visit are in these objects and would be lost with them.
    Write_Desktop_Index(0);
    (void)!chdir(here);
    // The shared folder symbol may have been loaded during the visit: it
    // stays the desk's.
    MASK_LAYER* const symbol = DESKV.folder_symbol;
    const int symbol_count = DESKV.folder_symbol_count, symbol_loaded = DESKV.folder_symbol_loaded;
    DESKV = parent;
    DESKV.folder_symbol = symbol;
    DESKV.folder_symbol_count = symbol_count;
    DESKV.folder_symbol_loaded = symbol_loaded;
    // A save inside the folder sets the active object to null, so the parent's one is put back
    // last.
    Active_Desk_Object = active;
}

// Refreshes the figures for the present choice without changing the ticks. It relies on a table
// built earlier.
void Count_Chosen_Categories() { count_pass(chosen_objects()); }

// Sums up the ticked rows, looks up the free space of the backup path and asks for the start. It
// needs the figures of a finished count. A drive that cannot be read ends in a message and 0.
int Confirm_Choice_Backup() {
    char count_line[40], size_line[80];
    std::snprintf(count_line, sizeof count_line, "%d Bauteile", Chosen_Component_Count);
    long kb = 0;
    int files = 0;
    for (int i = 0; i < Overall_Category_Table.count; ++i) {
        const OVERALL_CATEGORY& r = Overall_Category_Table.rows[i];
        if (!r.selected) continue;
        // Each row is rounded down by itself: 1536000 bytes give 1500 kB and 900 bytes give 0,
        // together 1 MB after the division by 1024. The small row's files are still counted.
        kb += long(std::floor(r.bytes / 1024.0));
        files += r.files;
    }
    std::snprintf(size_line, sizeof size_line, "(= %ld MB in %d Dateien)", kb / 1024, files);
    const std::string path = Current_Backup_Path;
    std::string free_line;
    // A path beginning with a backslash has no drive number to ask about, so the line shows a
    // question mark for the free space.
    if (!path.empty() && path[0] == '\\') {
        free_line = "(Netzwerkmedium ? kB frei)";
    } else if (const int drive = drive_of(path)) {
        DISK_SPACE_INFO info{};
        // An error left from earlier would otherwise be taken for a failure of this query by
        // Report_Crit_Error below.
        Clear_Crit_Error();
        const int r = Multi_Action_Hooks.disk_free ? Multi_Action_Hooks.disk_free(drive, &info)
                                                   : Get_Disk_Free(drive, &info);
        if (r != 0 || Report_Crit_Error(0)) return drive_not_ready();
        // The factors are multiplied as doubles, since the product can exceed 32 bits: 8 * 512 *
        // 2000000 is 8192000000 bytes, shown as 7812 MB.
        const double free_mb =
            std::floor(double(info.sectors_per_cluster) * double(info.bytes_per_sector) * double(info.free_clusters) /
                       1048576.0);
        char t[64];
        std::snprintf(t, sizeof t, "(%.0f MB freier Speicher)", free_mb);
        free_line = t;
    } else {
        free_line = "(freier Speicher unbekannt)";
    }
    return confirm_sheet(count_line, size_line, path, free_line);
}

// ---- The actions --------------------------------------------------------------------------

void Save_Chosen_Objects() {
    if (Choice_List.count == 0 || !Choice_List.head) {
        Desk_Message({"Es sind keine", Desk_Cp850("Objekte ausgewählt.")});
        return;
    }
    // The table is built first, since the count adds to its rows and the sheet lists them. Up to
    // the start of the progress strip, a refusal at any step returns with nothing written.
    Build_Overall_Category_Table();
    const std::vector<DESKTOP_OBJECT*> objects = chosen_objects();
    count_pass(objects);
    if (!choose_rows(1)) return;
    if (!(Multi_Action_Hooks.choose_backup_path ? Multi_Action_Hooks.choose_backup_path()
                                                : Choose_Backup_Path(0, BACKUP_ACCESS_WRITE)))
        return;
    if (Confirm_Choice_Backup() != 1) return;
    const int opened = Open_Progress_Strip("Bauteile sichern");
    g_save_bar = opened ? Step_Progress_Strip(250) : -1;
    g_save_segment = opened ? Add_Progress_Segment(90) : -1;
    // Starts from the total of the counting pass; save_component counts it down.
    g_remaining = Chosen_Component_Count;
    // Must be cleared before the walk: with the flag still set from an earlier run, save_component
    // would return at once.
    Backup_Medium_Full = 0;
    visit_all(CHOICE_SAVE, objects, 1);
    // The closing message is left out when the medium filled up, since the walk then ended early.
    const int full = Backup_Medium_Full;
    if (!full) {
        char text[48];
        std::snprintf(text, sizeof text, "%d Bauteile gesichert", Chosen_Component_Count);
        Desk_Message({text});
    }
    if (g_save_bar >= 0) Remove_Progress_Bar(g_save_bar);
    if (opened) Close_Progress_Strip();
    g_save_bar = g_save_segment = -1;
    // The cleared changed-data bits go into the open folder's index.
    Write_Desktop_Index(1);
}

void Remove_Chosen_Categories() {
    if (Choice_List.count == 0 || !Choice_List.head) return;
    Build_Overall_Category_Table();
    const std::vector<DESKTOP_OBJECT*> objects = chosen_objects();
    count_pass(objects);
    if (!choose_rows(0)) return;
    std::vector<const OVERALL_CATEGORY*> rows;
    for (int i = 0; i < Overall_Category_Table.count; ++i) {
        OVERALL_CATEGORY& r = Overall_Category_Table.rows[i];
        // DEF stays whatever the sheet was made to say.
        if (is_def(r.short_name)) r.selected = 0;
        if (r.selected) rows.push_back(&r);
    }
    if (rows.empty()) return;
    const int folders = Chosen_Folder_Count != 0;
    // The count has left both switches on; without chosen folders they are turned off before the
    // sheet shows them.
    Consider_Folders = Recursive_Folders = folders ? 1 : 0;
    if (!removal_sheet(rows)) return;
    // With a message sink installed the waiting message is not opened, and so it is not closed
    // either.
    const bool shown = !Desk_Message_Sink;
    if (shown) {
        Init_Message();
        Fill_Message("Moment Bitte");
        Set_Message_Symbol(4, 1, 15, 15);
        Show_Message();
    }
    // The ticks survive this. From here on the rows collect the files removed, which the totals
    // below add up for the final message.
    zero_rows();
    g_kept_files.clear();
    visit_all(CHOICE_DELETE, objects, 0);
    if (shown) Quit_Message();
    double bytes = 0;
    int files = 0;
    for (int i = 0; i < Overall_Category_Table.count; ++i) {
        bytes += Overall_Category_Table.rows[i].bytes;
        files += Overall_Category_Table.rows[i].files;
    }
    // Written after the visits so that the cleared bits of the open folder's components are
    // stored; entered folders have written their own index.
    Write_Desktop_Index(1);
    char l1[48], l2[48];
    std::snprintf(l1, sizeof l1, "%.0f kB", bytes / 1000.0);
    std::snprintf(l2, sizeof l2, "in %d Dateien", files);
    Desk_Message({l1, l2, Desk_Cp850("gelöscht")});
    report_kept_files();
    Redraw_Desk_Area();
    after_choice_emptied();
}

void Remove_Chosen_Objects() {
    if (Choice_List.count == 0 || !Choice_List.head) return;
    const std::vector<DESKTOP_OBJECT*> objects = chosen_objects();
    // A single object takes the ordinary deletion with its own questions.
    if (objects.size() == 1) {
        DESKTOP_OBJECT* o = objects.front();
        Active_Desk_Object = o;
        Delete_Desk_Object();
        Active_Desk_Object = nullptr;
        // Still being listed means the object was not deleted; the choice is then kept as it is.
        if (object_listed(o)) return;
        after_choice_emptied();
        return;
    }
    int components = 0, folders = 0, links = 0;
    for (const DESKTOP_OBJECT* o : objects) {
        if (o->kind == DESK_KIND_COMPONENT) ++components;
        else if (o->kind == DESK_KIND_FOLDER) ++folders;
        else if (o->kind == DESK_KIND_EXTERNAL) ++links;
    }
    draw_deletion_marks(objects);
    if (!ask_several_objects(components, folders, links)) {
        // The redraw in here also takes the deletion marks off the symbols again.
        after_choice_emptied();
        return;
    }
    int folder_answer = -1; // asked once for all folders of this action
    for (DESKTOP_OBJECT* o : objects) {
        // The vector was filled before the first deletion, so an object may have left the desk
        // since; it is then skipped before anything is read from it.
        if (!object_listed(o)) continue;
        if (o->kind == DESK_KIND_COMPONENT || o->kind == DESK_KIND_EXTERNAL) {
            // A no concerns this object alone; the loop goes on with the next one.
            if (!copy_mark_allows(o)) continue;
            // The order matters: files are stripped while the component is in place, its symbol is
            // erased while the object can still be read, and the move to the bin comes last.
            if (o->kind == DESK_KIND_COMPONENT) Remove_Categories_Except_DEF(o);
            Erase_Desk_Object(o);
            to_waste_bin(o);
            continue;
        }
        if (folder_answer < 0)
            folder_answer = ask_lines({Desk_Cp850("Mit dem Löschen eines Projektordners"),
                                       "werden alle Projekte und Bauteile, die",
                                       Desk_Cp850("sich in dem Ordner befinden, gelöscht."), " ",
                                       Desk_Cp850("Sollen tatsächlich alle ausgewählten"),
                                       Desk_Cp850("Ordner gelöscht werden?")},
                                      0);
        if (folder_answer) Confirm_Folder_Removal(o);
    }
    Active_Desk_Object = nullptr;
    Redraw_Desk_Area();
    Write_Desktop_Index(1);
    after_choice_emptied();
    // With no object left in the folder there is nothing to choose from, so the mode ends.
    if (!DESKV.head) Finish_Multiple_Choice();
}

// Asks about a copy mark inside the folder and nothing else; whether the folder may go at all has
// to be asked by the caller. Returns 0 when refused, otherwise the answer of the waste bin.
int Confirm_Folder_Removal(DESKTOP_OBJECT* folder) {
    if (!folder) return 0;
    const std::string full = std::string(DESKV.folder_path) + "\\" + folder->name;
    // The separator after the prefix is needed to tell neighbours apart: for a folder P\AB, a mark
    // in P\ABC\X has the same beginning, but the next character is C, so it does not lie inside.
    if (Copy_Is_Marked() && std::strncmp(Copy_Mark.path, full.c_str(), full.size()) == 0 &&
        (Copy_Mark.path[full.size()] == '\\' || Copy_Mark.path[full.size()] == '/')) {
        if (!ask_lines({"In einem der zu l\x94schenden Ordner befindet",
                        "sich ein Bauteil, das zur Erstellung einer", "Kopie markiert wurde.",
                        "Wenn das Bauteil gel\x94scht ist, wird das Ein-",
                        Desk_Cp850("fügen der Bauteildaten nicht mehr möglich sein!"),
                        Desk_Cp850("Wollen Sie den Ordner immer noch löschen?")},
                       0))
            return 0;
        Clear_Copy_Mark();
    }
    Remove_Categories_Except_DEF(folder);
    Erase_Desk_Object(folder);
    return to_waste_bin(folder);
}

// Strips one component or folder down to its DEF data without asking, by a count and a deletion
// over a list of one. The switches and counters are put back, but the overall table and its ticks
// are not, so a caller must not rely on them afterwards.
void Remove_Categories_Except_DEF(DESKTOP_OBJECT* object) {
    if (!object) return;
    if (object->kind != DESK_KIND_COMPONENT && object->kind != DESK_KIND_FOLDER) return;
    Build_Overall_Category_Table();
    // No program knows a data category: there is nothing to strip.
    if (Overall_Category_Table.count == 0) return;
    // The caller's figures and switches (a running action's) come back.
    const int consider = Consider_Folders, recursive = Recursive_Folders;
    const int components = Chosen_Component_Count, folders = Chosen_Folder_Count;
    const std::vector<DESKTOP_OBJECT*> alone{object};
    count_pass(alone);
    int any = 0;
    for (int i = 0; i < Overall_Category_Table.count; ++i) {
        OVERALL_CATEGORY& r = Overall_Category_Table.rows[i];
        // Ticks the rows that hold data, apart from DEF; if none is left, the deletion walk is
        // skipped.
        r.selected = r.bytes > 0 && !is_def(r.short_name) ? 1 : 0;
        any |= r.selected;
    }
    if (any) {
        zero_rows();
        Consider_Folders = Recursive_Folders = 1;
        g_kept_files.clear();
        visit_all(CHOICE_DELETE, alone, 0);
        report_kept_files();
    }
    Consider_Folders = consider, Recursive_Folders = recursive;
    // The deletion visit raises the component counter too, so the caller's figures are put back
    // after it.
    Chosen_Component_Count = components, Chosen_Folder_Count = folders;
}

// Callers that go through this pointer get the stripping above unless another function is put in.
void (*Strip_To_Input_Data)(DESKTOP_OBJECT* object) = Remove_Categories_Except_DEF;

// Enters the three actions into the operation table; until this has run, those rows do not lead
// here.
void Install_Multiple_Choice_Action_Operations() {
    Desk_Operations[OP_SAVE_CHOSEN_OBJECTS].run = Save_Chosen_Objects;
    Desk_Operations[OP_MC_REMOVE].run = Remove_Chosen_Objects;
    Desk_Operations[OP_MC_REMCAT].run = Remove_Chosen_Categories;
}
