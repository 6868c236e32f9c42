// The patch installer's one screen: a sheet over the frame with the
// background picture and one scrollable view area at the right, into which
// every notice and list is drawn in turn; each waits until one of its
// buttons was chosen.
#include "nachzug_app.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolbusy.h"
#include "journal.h"
#include "qveviewarea.h"
#include "qvewrap.h"

#include "plat/env.h"
#include "plat/events.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

// Draws the installer's pages one after another into the single view area g_area, which
// Run_Patch_Dialogs creates and removes around them. A page is built by begin_page, a run of add
// calls that move y downward, and show_page; wait_choice then returns the value that the clicked
// button left in g_action. Ticks reach NACHZUG.patches through g_chosen. During an installation no
// page waits: Run_Installation calls stage_changed and download_progress, which redraw the list or
// the bar and pump events so that the window stays responsive.
NACHZUG_RUN NACHZUG;

namespace {

constexpr int FONT = 0x1000, BOLD = 0x11000;
constexpr int ESCAPE_CODE = 11;
const char* const STRIP = "PatchInstSym.bmp";

int g_area = -1;
// Buttons and hot rectangles write their value here and wait_choice reads it. 0 means that nothing
// was chosen, so no button may carry the value 0.
int g_action = 0;
// The enable flag shared by the page's buttons and check boxes, which take it by address. It must
// stay 1, or they would all change together.
int g_on = 1;
int g_width = 0, g_height = 0;

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }
PX_COLOR black() { return rgb(0, 0, 0); }
// The transparent colour of the pictures in STRIP; draw_icon passes the same colour as its three
// components 0, 255, 255.
PX_COLOR cyan() { return rgb(0, 255, 255); }

// A colour of 0 stands for "not given" and becomes black, which is why a caller can leave it out
// and still set the alignment.
void text(int x, int y, const char* s, int font = FONT, PX_COLOR colour = 0, int align = 0) {
    Add_Text_to_View_Area(g_area, x, y, s, font, colour ? colour : black(), align);
}

// Each notice starts from an empty area with its background and the
// picture fixed in place.
void begin_page(PX_COLOR background) {
    Clear_View_Area(g_area);
    Set_View_Area_Backcolour(g_area, background);
    Add_Bitmap_to_View_Area(g_area, STRIP, 0, 0, 365, 370, cyan());
    Fix_Last_Bitmap_of_View_Area(g_area);
}

void show_page() {
    Update_View_Area(g_area);
    pxFlsh();
}

// The row selects the button's picture within STRIP. The value ends up in g_action when the button
// is chosen, and is what wait_choice returns.
void strip_button(int x, int y, int row, int value, int* enable = &g_on) {
    Add_Bitmap_Button_to_View_Area(g_area, x, y, 76, 19, STRIP, row, cyan(), 0, nullptr, value, &g_action, enable);
}

// Waits until a button of the page was chosen; redraw (when given) is
// called after any other change (a ticked box). A negative result: the
// sheet ended.
int wait_choice(void (*redraw)() = nullptr) {
    for (;;) {
        // The sheet only reports that something happened in the escape area, which
        // Run_Patch_Dialogs lays over the view area with ESCAPE_CODE. What was hit there is then
        // found out by the view area itself.
        const int code = Edit_Prop_Sheet();
        if (code < 0) return -1;
        if (code != ESCAPE_CODE) continue;
        // Cleared before the events are handled, so that the value of an earlier page or click is
        // not taken for a new choice.
        g_action = 0;
        if (!Handle_View_Area_Events(g_area)) continue;
        if (g_action != 0) return g_action;
        if (redraw) redraw();
    }
}

// ---- Stage icons -----------------------------------------------------------
struct STAGE_ICON {
    int sx, sw, sh;
};
// Cut-outs of STRIP by left edge, width and height: 0 is a running patch, 1 an installed one, 2 a
// failed one. The rectangles that page_progress reserves have to match these sizes.
const STAGE_ICON ICONS[3] = {{0, 30, 25}, {32, 11, 10}, {45, 10, 10}};

// The size comes from the icon and not from the item's rectangle. Corners are inclusive, hence the
// -1: the 30 pixel icon placed at 200 ends at 229, just as page_progress reserves it.
void draw_icon(int x1, int y1, int x2, int y2, void* user) {
    const STAGE_ICON* icon = static_cast<const STAGE_ICON*>(user);
    (void)x2;
    (void)y2;
    pxDrawPartialTransparentDIB(STRIP, icon->sx, 419, icon->sw, icon->sh, x1, y1, x1 + icon->sw - 1,
                                y1 + icon->sh - 1, 0xC9, -1, 0, 255, 255);
}

// ---- The download bar ------------------------------------------------------
int g_bar_row = -1;    // the row under which the bar stands, -1: none
// -1 differs from each width that download_progress can compute, so the first report of a download
// is drawn even when its width is 0.
int g_bar_width = -1;  // drawn width in pixels
constexpr int BAR_WIDTH = 300;

// Reads g_bar_width at the time of drawing. That is why download_progress only has to update the
// area and need not build the page again. A width of 0 or -1 leaves the bar empty.
void draw_bar(int x1, int y1, int x2, int y2, void*) {
    pxFgc(rgb(90, 90, 90));
    pxRect(x1, y1, x2, y2);
    pxFgc(rgb(255, 255, 255));
    pxRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    if (g_bar_width > 0) {
        pxFgc(rgb(40, 90, 170));
        pxRect(x1 + 1, y1 + 1, x1 + g_bar_width, y2 - 1);
    }
}

// Indexed by the stage of a running patch, 1 to 4; entry 0 only fills the place before them.
// Umlauts are single bytes of the DOS code page, as in all texts here.
const char* const STAGE_TEXTS[5] = {"", "laden", "entpacken", "installieren", "aufr\x84umen"};

void page_progress(bool done_button);

// The bar's state is set before the page is built, because page_progress decides by g_bar_row
// whether to reserve room for it. Only stage 1, the download, has a bar, and each one starts
// empty.
void stage_changed(void*, const PATCH_ENTRY& patch) {
    g_bar_row = patch.stage == 1 ? 0 : -1;
    g_bar_width = -1;
    page_progress(false);
    Pump_Nachzug_Events();
}

// Redraws the bar only when its width changes: a large download calls
// this thousands of times.
void download_progress(void*, long stored, long announced) {
    // Without a known length there is no share to show, and the division below would fail on 0.
    if (announced <= 0) return;
    // Two pixels are left for the frame, so the width runs from 0 to 298. 500000 of 2000000 bytes
    // give 298 * 500000 / 2000000 = 74.
    long w = stored * (BAR_WIDTH - 2) / announced;
    if (w > BAR_WIDTH - 2) w = BAR_WIDTH - 2;
    if (w == g_bar_width) return;
    g_bar_width = int(w);
    show_page();
    Pump_Nachzug_Events();
}

// Run_Installation gets this as its question to the user; any answer but a clear yes lets the
// installation go on.
bool ask_cancel(void*) {
    Init_Message();
    Fill_Message("Installation");
    Fill_Message("der Patches abbrechen?");
    return Answer_is_Yes(0) == 1;
}

void rule(int x1, int x2, int y) { Add_Line_to_View_Area(g_area, x1, y, x2, y, black()); }

// ---- Progress list and summary -----------------------------------------------
void page_progress(bool done_button) {
    begin_page(rgb(200, 225, 227));
    text(15, 20, "Patch", BOLD);
    text(200, 20, "Status", BOLD);
    rule(10, 340, 25);
    int y = 44, running_y = -1;
    // Collects which error codes occurred, so that the legend below explains each of them once and
    // in ascending order, however many patches failed with it.
    bool errors[32] = {};
    bool any_error = false;
    for (const PATCH_ENTRY& p : NACHZUG.patches) {
        if (!p.relevant || !p.chosen) continue;
        const bool running = p.stage >= 1 && p.stage <= 4;
        text(15, y, p.product.c_str(), running ? BOLD : FONT);
        text(148, y, p.version.c_str(), FONT, 0, 1);
        text(153, y, "\x1A");
        text(165, y, p.to.c_str());
        if (running) {
            Add_User_Item_to_View_Area(g_area, 200, y - 12, 229, y + 12, (void*)&ICONS[0], draw_icon);
            text(235, y, STAGE_TEXTS[p.stage]);
            running_y = y;
            if (p.stage == 1 && g_bar_row >= 0) {
                Add_User_Item_to_View_Area(g_area, 15, y + 8, 15 + BAR_WIDTH, y + 20, nullptr, draw_bar);
                // Room for the bar, which covers y + 8 to y + 20. A row at 44 has its bar at 52 to
                // 64, and the next row follows at 44 + 28 + 16 = 88.
                y += 28;
            }
        } else if (p.stage == 5) {
            if (p.error != 0) {
                Add_User_Item_to_View_Area(g_area, 210, y - 9, 219, y, (void*)&ICONS[2], draw_icon);
                char s[24];
                snprintf(s, sizeof s, "Fehler %d", p.error);
                text(235, y, s, FONT, rgb(255, 0, 0));
                // A code outside 1 to 31 has no place in the array. It still appears in its row,
                // but gets no line in the legend.
                if (p.error > 0 && p.error < 32) errors[p.error] = true;
                any_error = true;
            } else {
                Add_User_Item_to_View_Area(g_area, 210, y - 9, 220, y, (void*)&ICONS[1], draw_icon);
                text(235, y, "installiert");
            }
        }
        y += 16;
    }
    if (done_button) {
        if (any_error) {
            y += 10;
            text(15, y, "Fehler", BOLD);
            rule(10, 340, y + 5);
            y += 20;
            for (int code = 1; code < 32; ++code) {
                if (!errors[code]) continue;
                char s[8];
                snprintf(s, sizeof s, "%d", code);
                text(15, y, s);
                text(40, y, Patch_Error_Text(code));
                y += 16;
            }
        }
        // The value 2 is the one that ends the loop in Install_Chosen_Patches.
        strip_button(235, y + 10, 447, 2);
    }
    show_page();
    // Brings the running row into sight with some room around it; the 40 pixels below include the
    // bar, which ends 20 below the row. On the summary no patch runs, so the page stays at its
    // top.
    if (running_y >= 0) Scroll_View_Area_To(g_area, 0, running_y - 30, 340, running_y + 40);
}

// ---- Selection -------------------------------------------------------------------
int g_delete_downloads = 1;
// One tick per entry of NACHZUG.patches, with the same index. They are ints because the check
// boxes write through int pointers.
std::vector<int> g_chosen;

void page_selection() {
    begin_page(rgb(200, 225, 227));
    text(25, 25, "Die nachfolgend ausgew\x84hlten Patches werden jetzt");
    text(25, 41, "vom trov-Server heruntergeladen und installiert:");
    int y = 61;
    // Has to come before the loop: the check boxes keep the addresses of the elements, and a later
    // change of size could move them.
    g_chosen.resize(NACHZUG.patches.size());
    for (size_t i = 0; i < NACHZUG.patches.size(); ++i) {
        const PATCH_ENTRY& p = NACHZUG.patches[i];
        if (!p.relevant) continue;
        Add_Check_Item_to_View_Area(g_area, 25, y, p.product.c_str(), FONT, black(), &g_chosen[i], &g_on);
        text(195, y, p.version.c_str(), FONT, 0, 1);
        text(200, y, "\x1A");
        text(212, y, p.to.c_str());
        const int w = Text_Width_in_Font("Info", FONT);
        text(270, y, "Info", FONT, rgb(0, 0, 255));
        Add_Line_to_View_Area(g_area, 270, y + 2, 270 + w, y + 2, rgb(0, 0, 255));
        // The index counts the patches that are left out as well, so choice - 100 leads straight
        // back to the entry: the third patch gives 102. Starting at 100 keeps these values apart
        // from the buttons 1 and 2.
        Add_Hot_Rect_to_View_Area(g_area, 268, y - 12, 272 + w, y + 3, 100 + int(i), &g_action);
        y += 16;
    }
    rule(20, 340, y + 4);
    Add_Check_Item_to_View_Area(g_area, 25, y + 24, "Patches nach Installation l\x94schen", FONT, black(),
                                &g_delete_downloads, &g_on);
    rule(20, 340, y + 36);
    strip_button(25, y + 50, 373, 1);
    strip_button(205, y + 50, 393, 2);
    show_page();
}

void Open_Patch_Page(const PATCH_ENTRY* patch) {
    Init_Message();
    Fill_Message("- Moment bitte -");
    Fill_Message("Ihr Internet Browser");
    Fill_Message("wird gestartet.");
    Draw_Message();
    Open_Nachzug_Page(Patch_Page_Path(patch));
    // Keeps the message readable for one second; Quit_Message would otherwise take it away as soon
    // as the call for the browser returns.
    usleep(1000 * 1000);
    Quit_Message();
}

// 2: install the chosen patches, 1: end without installing.
int Select_Patches() {
    g_chosen.assign(NACHZUG.patches.size(), 1);
    for (size_t i = 0; i < NACHZUG.patches.size(); ++i) g_chosen[i] = NACHZUG.patches[i].chosen;
    for (;;) {
        page_selection();
        const int choice = wait_choice();
        // Copied back before the choice is looked at, so the ticks are kept on each way out.
        // Patches without a check box get their old value back.
        for (size_t i = 0; i < NACHZUG.patches.size(); ++i) NACHZUG.patches[i].chosen = g_chosen[i];
        if (choice == 1 || choice == 2) return choice;
        // A sheet that ended counts as leaving without installing.
        if (choice < 0) return 1;
        if (choice >= 100 && choice - 100 < int(NACHZUG.patches.size()))
            Open_Patch_Page(&NACHZUG.patches[choice - 100]);
    }
}

// ---- Notices -----------------------------------------------------------------------
void Show_New_Patches_Notice() {
    begin_page(rgb(180, 200, 200));
    text(40, 50, "Es liegen neue Patches f\x81r die");
    text(40, 68, "auf ihrem Rechner installierten");
    text(40, 86, "trov-Programme bereit.");
    // Printed a second time in bold over the start of the line before. This fits only because the
    // words open that line and share its x and y.
    text(40, 86, "trov-Programme", BOLD);
    text(40, 126, "Diese k\x94nnen jetzt aus dem Internet");
    text(40, 142, "heruntergeladen und installiert werden.");
    strip_button(90, 182, 467, 1);
    show_page();
    wait_choice();
}

void Show_Important_Notices() {
    // These point into NACHZUG.entries, which therefore must not change until the page is left.
    std::vector<const PATCH_LIST_ENTRY*> old, predecessors, broken;
    for (const PATCH_LIST_ENTRY& e : NACHZUG.entries) {
        if (e.installed && e.state == 2) old.push_back(&e);
        // State 3 names the installed program itself, state 4 the programs listed as its
        // alternatives; see the names built below.
        if (e.installed && (e.state == 3 || e.state == 4) && !e.no_predecessor) predecessors.push_back(&e);
        if (!e.installed && e.error) broken.push_back(&e);
    }
    // With nothing to report there is no page and no waiting, so callers can call this
    // unconditionally.
    if (old.empty() && predecessors.empty() && broken.empty()) return;
    begin_page(rgb(180, 200, 200));
    int y = 25;
    text(8, y, "Wichtige Mitteilungen", BOLD);
    y += 10;
    // A line wider than the page between its rules goes on in the next
    // line from its last blank that fits; its words are never cut. 330
    // bounds a row's width from its first pixel column to its last; the
    // breaker counts the columns a row covers, one more.
    auto line = [&](const char* s) {
        for (const std::string& row : Wrap_Text_Lines_in_Font(s, 330 + 1, FONT, {.whole_words = true})) {
            text(8, y, row.c_str());
            y += 15;
        }
    };
    // The three helpers share y by reference and leave it below what they drew; text wrapped into
    // more rows pushes everything after it down.
    auto section = [&](std::initializer_list<const char*> head) {
        rule(5, 340, y);
        y += 18;
        for (const char* s : head) line(s);
        y += 5;
    };
    auto lines = [&](std::initializer_list<const char*> tail) {
        y += 5;
        for (const char* s : tail) line(s);
        y += 5;
    };
    char s[64];
    if (!old.empty()) {
        section({"Die nachfolgend aufgef\x81hrten Programme auf Ihrem Rechner",
                 "sind so stark veraltet, dass sie auch via Patch nicht mehr", "aktualisiert werden k\x94nnen."});
        for (const PATCH_LIST_ENTRY* e : old) {
            text(18, y, e->name.c_str(), BOLD);
            // A system version is two numbers, such as 7.2. A program version reads like
            // 03/2024-1a, and a missing letter becomes a blank, since a zero character would end
            // the string there.
            if (e->system) snprintf(s, sizeof s, "von %d.%d", e->inst_build, e->inst_minor);
            else snprintf(s, sizeof s, "von %02d/%d-%d%c", e->inst_month, e->inst_year, e->inst_build, e->inst_letter ? e->inst_letter : ' ');
            text(130, y, s);
            if (e->system) snprintf(s, sizeof s, "nach %d.%d", e->build, e->minor);
            else snprintf(s, sizeof s, "nach %02d/%d-%d%c", e->month, e->year, e->build, e->letter ? e->letter : ' ');
            text(225, y, s);
            y += 15;
        }
        lines({"Laden Sie f\x81r diese Programme die aktuelle",
               "Installations-CD von der Homepage der trov GmbH."});
    }
    if (!predecessors.empty()) {
        section({"Die nachfolgend aufgef\x81hrten Programme auf Ihrem Rechner",
                 "sind Vorg\x84nger der aktuell von trov vertriebenen Versionen.",
                 "Diese Programme werden nicht mehr - oder aber nur noch eine", "begrenzte Zeit lang - gepflegt."});
        for (const PATCH_LIST_ENTRY* e : predecessors) {
            std::string names = e->name;
            if (e->state == 4) {
                names.clear();
                // Joins the alternatives with "oder": A and B become "A oder B". The separator is
                // left out while names is still empty.
                for (const std::string& a : e->alternatives) names += (names.empty() ? "" : " oder ") + a;
            }
            text(18, y, names.c_str(), BOLD);
            y += 15;
        }
        lines({"Wir w\x81rden uns freuen, wenn Sie sich zur Anschaffung der",
               "aktuellen Version entscheiden k\x94nnten. Rufen Sie uns noch",
               "heute an: trov GmbH, Telefon 0711 / 123 456 0"});
    }
    if (!broken.empty()) {
        section({"Bei der Untersuchung der nachfolgend aufgef\x81hrten Programme",
                 "ist ein Fehler aufgetreten, der auf eine nicht funktions-", "f\x84hige Version hinweist."});
        for (const PATCH_LIST_ENTRY* e : broken) {
            text(18, y, e->name.c_str(), BOLD);
            // Only 1 and 3 are tested; every other error code is shown as Err 4.
            text(110, y, e->error == 1   ? "Err 1: Versionsdatei kann nicht gelesen werden"
                         : e->error == 3 ? "Err 3: falsche Programm-ID"
                                         : "Err 4: Formatfehler im Versioneintrag");
            y += 15;
        }
        lines({"Bitte installieren Sie die Programme neu von CD und", "versuchen Sie es noch einmal."});
    }
    strip_button(25, y + 5, 467, 1);
    show_page();
    wait_choice();
}

// A notice of a few lines with its title in bold and the OK button: an
// installation that was rolled back, a list that was refused.
void Show_Text_Notice(const char* title, const std::vector<std::string>& lines) {
    // Lines are drawn as they come and not wrapped, unlike those of the important notices, so the
    // caller has to keep them short enough for the page.
    begin_page(rgb(180, 200, 200));
    int y = 40;
    text(25, y, title, BOLD);
    y += 25;
    for (const std::string& l : lines) {
        text(25, y, l.c_str());
        y += 16;
    }
    strip_button(200, y + 15, 447, 1);
    show_page();
    wait_choice();
}

int g_auto_ticked = 0;

// Only informs and installs nothing. The branches go by priority: patches found, a refused list, a
// failed connection, and last the statement that nothing is available. The setting for the
// automatic check follows in each case.
void Show_Patch_Availability() {
    begin_page(rgb(180, 200, 200));
    // The page's lines begin at the area's left edge: its longest line
    // ("Sie können die Internetabfrage automatisieren, so dass bei") only
    // just fits beside the slider from there. The products are indented
    // under them; a check box's box (20 pixels before its text) stands
    // where the lines begin.
    const int left = 4, box = left + 20;
    int y = 30;
    auto line = [&](const char* s, int dy = 15) {
        text(left, y, s);
        y += dy;
    };
    if (!NACHZUG.patches.empty()) {
        line("Die nachfolgend aufgef\x81hrten Patches");
        line("stehen f\x81r Sie zum Download bereit:", 25);
        int column = 0;
        for (const PATCH_ENTRY& p : NACHZUG.patches) {
            text(25 + 90 * column, y, p.product.c_str(), BOLD);
            // Three products share a row, at x 25, 115 and 205.
            if (++column == 3) {
                column = 0;
                y += 18;
            }
        }
        // Closes a last row that is only partly filled. After four products column is 1 and y
        // still stands on the second row; after three it has already moved on.
        if (column) y += 18;
        y += 10;
        line("Um die Patches herunterzuladen und zu ");
        // The literal is split because a hex escape takes in all hex digits that follow, and the
        // "e" after it is one.
        line("installieren, schlie\xE1" "en sie das QVE-Fenster");
        line("und alle hierzu geh\x94renden Anwendungen");
        line("und starten Sie QVE erneut.", 25);
    } else if (NACHZUG.refused) {
        for (const std::string& l : Patch_List_Refusal_Lines(NACHZUG.refused)) line(l.c_str());
        y += 10;
    } else if (NACHZUG.connection_error) {
        line("Der Verbindungsaufbau zum trov-Server");
        line("ist fehlgeschlagen! (kein Internetanschluss?)", 25);
    } else {
        line("Es liegen zur Zeit keine f\x81r Sie");
        line("relevanten Patches auf dem trov-Server!", 25);
    }
    // Stays empty when the setting does not exist; atoi then gives 0, which means not automatic.
    char value[16] = "";
    QVEGetUserString("NachzugAutoMode", value, sizeof value);
    const bool automatic = atoi(value) >= 1;
    g_auto_ticked = automatic ? 1 : 0;
    if (automatic) {
        line("Aktuelle Einstellung der Internetabfrage:", 22);
        Add_Check_Item_to_View_Area(g_area, box, y, "Patchkontrolle automatisch", FONT, black(), &g_auto_ticked, &g_on);
        y += 25;
    } else {
        line("\x9A" "brigens:");
        line("Sie k\x94nnen die Internetabfrage automatisieren, so dass bei");
        line("Neustart von QVE stets nach neuen Patches gesucht wird.");
        line("QVE meldet sich dann, wenn neue Patches zum Download");
        line("bereitliegen. Dies schlie\xE1t nat\x81rlich die manuelle Kontrolle");
        line("nicht aus, ist jedoch nur sinnvoll, wenn Sie stets \"online\"");
        line("mit dem Internet verbunden sind.", 22);
        Add_Check_Item_to_View_Area(g_area, box, y, "Patchkontrolle automatisieren", FONT, black(), &g_auto_ticked, &g_on);
        y += 25;
    }
    strip_button(200, y, 447, 1);
    show_page();
    // The tick is stored only when the page was left by its button. A sheet that ended gives -1
    // and leaves the setting as it was.
    if (wait_choice() >= 0) Write_Auto_Mode(g_auto_ticked != 0);
}

// ---- Installation ------------------------------------------------------------------
void Install_Chosen_Patches() {
    page_progress(false);
    if (!Run_Installation(NACHZUG, g_delete_downloads != 0, ask_cancel, stage_changed, download_progress, nullptr)) {
        // The download folder could not be entered: the lock is gone again.
        Nachzug_Folder_Error(NACHZUG.top + "/Download");
        return;
    }
    g_bar_row = -1;
    page_progress(true);
    // Button 2 ends the wait, and so does a negative result from a sheet that ended.
    while (wait_choice() > 0 && g_action != 2) {
    }
}

} // namespace

// Called from the progress callbacks, as nothing else handles events while an installation runs.
// The limit of 20 messages hands control back to the transfer even when events keep arriving.
void Pump_Nachzug_Events() {
    // One short look even when nothing is queued yet, then whatever came.
    for (int i = 0; i < 20 && (i == 0 || plat_events_waiting(QVEFrameHandle()) > 0); ++i) {
        QVE_MESSAGE r;
        InitQVEMessage(&r);
        r.timeout = 1;
        GetQVEMessage(QVE_TIMEOUT, &r);
    }
}

// During an installation closing the window only leaves a request in NACHZUG and returns 0, with
// sheet and graphics still standing. Otherwise both are shut down here.
int Nachzug_Close_Request() {
    if (NACHZUG.installing) {
        NACHZUG.cancel_request = true;
        return 0;
    }
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0x8000;
}

// Sets up graphics, sheet and view area, runs the pages that fit the state in NACHZUG, and takes
// everything down in reverse order. The pages need a valid g_area, so none may be called outside
// this span. If the graphics mode cannot start, nothing is shown.
void Run_Patch_Dialogs() {
    if (Init_Grafik_Mode() != 0) return;
    Init_RFont();
    g_width = NPIXEL_X;
    g_height = NPIXEL_Y;
    Init_Mouse_Move_Restriction(0, 0, g_width - 1, g_height - 1);
    Init_Prop_Sheets();
    QVESetCloseFct(Nachzug_Close_Request);
    Set_Prop_Sheet_Screen_Base(2, 2, g_width - 2, g_height - 2);
    // Applies to the next sheet that is defined, so it has to stand before Define_Prop_Sheet.
    Set_NoFrameFlag_to_Next_PropSheet();
    pxFgc(black());
    pxRect(0, 0, g_width - 1, g_height - 1);
    Define_Prop_Sheet(0, 0, g_width - 1, g_height - 1, 0, 0, "", 100, -2);
    pxDrawDIB("PatchInstBG.bmp", 0, 1, g_width - 1, g_height - 1, 0xC9, -1);
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(132, 1, g_width - 4 - 16, g_height - 2, 1, ESCAPE_CODE), 1);
    g_area = Create_View_Area(132, 1, g_width - 4, g_height - 2, 0, 1);
    Set_View_Area_Frameflag(g_area, 0);
    Activate_Prop_Sheet();
    const std::vector<std::string> recovery = Nachzug_Recovery_Lines(NACHZUG.recovered, NACHZUG.recovered_patch);
    // Comes before all other pages and does not replace them; the branches below run in either
    // case.
    if (!recovery.empty()) Show_Text_Notice("Patch-Installation unterbrochen", recovery);
    // In this state the user is only informed: neither the selection nor an installation can be
    // reached.
    if (NACHZUG.busy) {
        Show_Important_Notices();
        Show_Patch_Availability();
    } else if (NACHZUG.refused) {
        Show_Text_Notice("Patch-Liste verworfen", Patch_List_Refusal_Lines(NACHZUG.refused));
    } else if (!NACHZUG.patches.empty()) {
        Show_New_Patches_Notice();
        Show_Important_Notices();
        if (NACHZUG.network) Show_Network_Warning(g_area);
        if (Select_Patches() == 2) Install_Chosen_Patches();
    }
    Remove_View_Area(g_area);
    g_area = -1;
    Undefine_Prop_Sheet();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
}

// Draws nothing in the view area, so it does not depend on g_area. The message goes to the console
// and to a message box, after the general patch page was opened for a manual download.
void Nachzug_Folder_Error(const std::string& folder) {
    Open_Nachzug_Page(Patch_Page_Path(nullptr));
    const std::string shown = folder;
    const char* lines[6] = {"Das Verzeichnis:", shown.c_str(), "konnte nicht eingerichtet werden!",
                            "Bitte laden Sie die Patches manuell", "direkt von unserer Homepage herunter.", ""};
    // The console window is open in down mode: the message stays readable there.
    printf("Es ist ein Fehler aufgetreten:\n");
    for (int i = 0; i < 5; ++i) printf("  %s\n", lines[i]);
    fflush(stdout);
    Show_Titled_Message("Es ist ein Fehler aufgetreten", lines, 5);
}
