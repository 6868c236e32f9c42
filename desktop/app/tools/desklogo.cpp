// Company logos from a logo medium: counted, shown, old ones chosen for
// removal when the nine slots do not suffice, and copied into the folder
// the printing reads them from, with its three resolution folders.
#include "desklogo.h"

#include "deskmsg.h"
#include "base/desksheet.h"
#include "installtool.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Installs logo pictures from a medium into nine numbered slots on disk. Find_Logo_Files comes
// first: it counts the medium's files, marks the slots in use and keeps the prefix, all in
// Logo_State. Install_Logos works from that state. It shows a sheet with previews, asks the user
// to give up old slots when old and new together exceed nine, then clears and fills one slot per
// new logo. Up to the copying, removals are only marks in free_slot, so a cancel leaves the files
// on disk as they were.
LOGO_STATE Logo_State{};
LOGO_HOOKS Logo_Hooks{};

namespace {

// First the extension of the medium's file, then the folder under the logo folder that receives
// it: FIRMA1.360 goes to F360X360.
const char* const LOGO_RESOLUTIONS[3][2] = {{"300", "F300X300"}, {"360", "F360X360"}, {"180", "F180X180"}};
// The names a logo of a slot may have in a folder: the black-and-white
// picture, the colour bitmap and the black-and-white bitmap.
const char* const LOGO_VARIANTS[] = {".PIX", ".BMP", "_M.BMP"};

// Texts with umlauts are written here in UTF-8 but drawn in code page 850, so they pass through
// this first.
std::string logo_cp(const char* utf8) { return plat_utf8_to_cp850(utf8); }

// Puts a backslash between folder and name only when the folder doesn't end in a separator. An
// empty folder gives the bare name, which is then relative to the current directory.
std::string logo_in(std::string folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

// Only a regular file counts; a directory of the same name doesn't make a slot used or a logo
// present.
bool logo_file_exists(const std::string& syspath) {
    struct stat st;
    return stat(plat_native(syspath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Slot 3 with "_M.BMP" gives PRT_LOG3_M.BMP.
std::string logo_slot_name(int slot, const char* variant) {
    return "PRT_LOG" + std::to_string(slot) + variant;
}

// The folders a slot's pictures lie in: the logo folder and its
// resolution folders.
std::vector<std::string> logo_folders() {
    const std::string base = Logo_Install_Folder();
    std::vector<std::string> f = {base};
    for (const auto& r : LOGO_RESOLUTIONS) f.push_back(logo_in(base, r[1]));
    return f;
}

// One picture is enough: four folders by three variants make twelve paths, and a slot with just a
// colour bitmap in F360X360 is already taken.
bool logo_slot_used(int slot) {
    for (const std::string& folder : logo_folders())
        for (const char* v : LOGO_VARIANTS)
            if (logo_file_exists(logo_in(folder, logo_slot_name(slot, v)))) return true;
    return false;
}

// A slot taken by a new logo: every picture of the old one goes, so that
// no colour bitmap of it keeps printing in place of the new logo.
void logo_clear_slot(int slot) {
    for (const std::string& folder : logo_folders())
        for (const char* v : LOGO_VARIANTS) {
            const std::string p = plat_native(logo_in(folder, logo_slot_name(slot, v)));
            if (plat_fs_exists(p.c_str())) plat_fs_delete_file(p.c_str());
        }
}

// Copies beside the target and renames: a failed copy leaves no half file.
bool logo_copy(const std::string& from, const std::string& to) {
    // The .NEU file lies in the target's own folder, so the rename doesn't have to cross volumes.
    // What std::rename does with an existing target depends on the platform; Install_Logos clears
    // the slot before it copies, so the name is free by then.
    const std::string src = plat_native(from), dst = plat_native(to), part = dst + ".NEU";
    plat_fs_delete_file(part.c_str());
    if (plat_fs_copy_file(src.c_str(), part.c_str()) != 0) {
        plat_fs_delete_file(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), dst.c_str()) != 0) {
        plat_fs_delete_file(part.c_str());
        return false;
    }
    return true;
}

void logo_wait(int ms) {
    if (Logo_Hooks.wait)
        Logo_Hooks.wait(ms);
    else
        QVESleep(ms);
}

// A logo file's header: width, rows, bytes per row, within sound bounds.
bool logo_header(FILE* f, int* w, int* h, int* b) {
    // The three numbers are text at the start of the file. The stream is left just behind them,
    // where Draw_Logo_Preview goes on reading the picture's bytes.
    if (std::fscanf(f, "%d%d%d", w, h, b) != 3) return false;
    // Zero or negative sizes would give empty or negative vectors and rectangles. The upper bounds
    // keep the later sums, such as 2 * b, far from overflowing an int.
    return *w > 0 && *h > 0 && *b > 0 && *w <= 100000 && *h <= 100000 && *b <= 20000;
}

// Zero and above mean installed slots, below zero the medium's files: 0 gives PRT_LOG1.PIX in the
// logo folder, -3 gives <prefix>3.300. Callers holding a slot number must therefore pass slot - 1.
std::string logo_preview_file(int n) {
    if (n >= 0) return logo_in(Logo_Install_Folder(), logo_slot_name(n + 1, ".PIX"));
    return std::string(Logo_State.prefix) + std::to_string(-n) + ".300";
}

PX_COLOR logo_page_colour() { return Nearest_RGB_Color(255, 255, 240); }

// Takes text already in code page 850 and centres it on cx by its measured width. Font 0 and black
// stay set afterwards, so callers choose their colour again before drawing shapes.
void logo_centred(int cx, int y, const std::string& cp850) {
    Set_RFont(0);
    int ex = 0, ey = 0, xs[4], ys[4];
    pxQTxX(cp850.c_str(), static_cast<int>(cp850.size()), &ex, &ey, xs, ys);
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    pxText(cx - ex / 2, y, cp850.c_str(), static_cast<int>(cp850.size()));
}

} // namespace

// Has a side effect: with TROVTOP set, each call tries to create LAYOUT and its three resolution
// folders. The results of mkdir are ignored because the folders usually exist already; the
// directory test afterwards decides. If LAYOUT can't be had, DATA is used as it stands, and an
// unset DATA gives an empty folder.
std::string Logo_Install_Folder() {
    const char* t = QVEGetEnv("TROVTOP");
    const std::string top = t ? t : "";
    if (!top.empty()) {
        const std::string layout = logo_in(top, "LAYOUT");
        mkdir(plat_native(layout).c_str(), 0777);
        for (const auto& r : LOGO_RESOLUTIONS) mkdir(plat_native(logo_in(layout, r[1])).c_str(), 0777);
        if (plat_fs_is_dir(plat_native(layout).c_str())) return layout;
    }
    const char* d = QVEGetEnv("DATA");
    return d ? d : "";
}

// Logo_State is written only when at least one logo was found; after a 0 it still holds the values
// of an earlier search.
int Find_Logo_Files(const char* prefix) {
    if (!prefix || !*prefix) return 0;
    int found = 0;
    for (int i = 1; i <= 9; ++i) {
        const std::string p = std::string(prefix) + std::to_string(i) + ".300";
        // Numbers may have gaps: with files 1 and 4 the count is 2, and Install_Logos walks 1 to 9
        // again to find them.
        if (!logo_file_exists(p)) continue;
        std::printf("Logo-Path=<%s>\n", p.c_str());
        ++found;
    }
    std::fflush(stdout);
    if (!found) return 0;
    Logo_State.new_count = found;
    Logo_State.installed = 0;
    for (int slot = 1; slot <= 9; ++slot) {
        const bool used = logo_slot_used(slot);
        // Index 0 stays unused, so a slot number is the index itself.
        Logo_State.free_slot[slot] = used ? 0 : 1;
        Logo_State.installed += used ? 1 : 0;
    }
    std::snprintf(Logo_State.prefix, sizeof Logo_State.prefix, "%s", prefix);
    return 1;
}

// Shrinks the picture by adding up the set pixels of each 4 by 4 block and drawing one dot in a
// matching grey. A file that ends early still returns 1, with the rows read so far on the screen.
int Draw_Logo_Preview(int n, int x, int y) {
    FILE* f = std::fopen(plat_native(logo_preview_file(n)).c_str(), "r");
    if (!f) return 0;
    int w, h, b;
    if (!logo_header(f, &w, &h, &b)) {
        std::fclose(f);
        return 0;
    }
    // Two preview columns a byte; columns past 500 are not shown.
    const int columns = std::min(2 * b, 500);
    // One sum per preview column, gathered over four rows, so each lies between 0 and 16.
    std::vector<int> count(size_t(columns), 0);
    const PX_COLOR shades[4] = {Nearest_RGB_Color(0, 0, 0), Nearest_RGB_Color(96, 96, 96),
                                Nearest_RGB_Color(160, 160, 160), Nearest_RGB_Color(215, 215, 215)};
    auto bits = [](unsigned v) { return int((v & 1) + (v >> 1 & 1) + (v >> 2 & 1) + (v >> 3 & 1)); };
    for (int row = 1; row <= h; ++row) {
        for (int j = 0; j < b; ++j) {
            unsigned v;
            if (std::fscanf(f, "%x", &v) != 1) {
                std::fclose(f);
                return 1;
            }
            // The high four bits are the left column of the byte, the low four the right one: 0xF1
            // adds 4 to column 2 * j and 1 to the next. Bytes beyond the column limit are still
            // read, since the next row starts behind them.
            if (2 * j < columns) count[size_t(2 * j)] += bits(v >> 4 & 0xF);
            if (2 * j + 1 < columns) count[size_t(2 * j + 1)] += bits(v & 0xF);
        }
        // Dots are drawn after each fourth row: row 4 lands on y, row 8 on y + 1. One to three
        // rows left over at the end are not drawn.
        if (row % 4) continue;
        for (int c = 0; c < columns; ++c) {
            const int k = count[size_t(c)];
            // An empty block leaves the background as it is, and its sum is already 0 for the next
            // four rows.
            if (!k) continue;
            // Half the block or more is black, 4 to 7 pixels dark grey, 2 or 3 mid grey, a single
            // one light grey.
            pxFgc(k >= 8 ? shades[0] : k >= 4 ? shades[1] : k >= 2 ? shades[2] : shades[3]);
            pxDot(x + c, y + row / 4 - 1);
            count[size_t(c)] = 0;
        }
    }
    std::fclose(f);
    return 1;
}

void Draw_Page_Shape(int x0, int y0, int x1, int y1) {
    const int fold = 10;
    pxFgc(logo_page_colour());
    pxRect(x0 + fold, y0, x1, y1);
    pxRect(x0, y0 + fold, x0 + fold, y1);
    // Fills the folded corner row by row: row 0 is one pixel at x0 + 10, row 9 reaches left to x0
    // + 1. The two rectangles before it leave this corner out.
    for (int i = 0; i < fold; ++i) pxLine(x0 + fold - i, y0 + i, x0 + fold, y0 + i);
    pxFgc(Nearest_RGB_Color(255, 255, 255));
    pxLine(x0 + fold, y0, x1, y0);
    pxLine(x0, y0 + fold, x0, y1);
    pxLine(x0, y0 + fold, x0 + fold, y0);
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    pxLine(x1, y0, x1, y1);
    pxLine(x0, y1, x1, y1);
    pxFgc(Nearest_RGB_Color(160, 160, 160));
    pxLine(x0 + fold, y0, x0 + fold, y0 + fold);
    pxLine(x0, y0 + fold, x0 + fold, y0 + fold);
}

namespace {

// One old logo on the selection sheet. x and y count from the sheet's corner until the sheet's
// place is known, then from the screen's. pw is the preview's own width, while w is at least 45;
// radio is -1 until its button exists.
struct LogoCell {
    int slot, x, y, w, h, pw, ph, radio;
};

// With blank set, the cell is painted over frame and all, which makes a removed logo vanish from
// the sheet.
void logo_cell_box(const LogoCell& c, bool blank) {
    pxFgc(blank ? PS_Sheet_Color(6) : logo_page_colour());
    pxRect(c.x, c.y, c.x + c.w + 3, c.y + c.h + 3);
    if (blank) return;
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    pxLine(c.x, c.y, c.x + c.w + 3, c.y);
    pxLine(c.x, c.y, c.x, c.y + c.h + 3);
    pxFgc(Nearest_RGB_Color(255, 255, 255));
    pxLine(c.x + c.w + 3, c.y, c.x + c.w + 3, c.y + c.h + 3);
    pxLine(c.x, c.y + c.h + 3, c.x + c.w + 3, c.y + c.h + 3);
}

// The sheet "Auswahl Firmenlogos": 1 when enough logos were removed, 0
// when the user cancelled.
int logo_selection_sheet() {
    // Removing a logo here only sets free_slot and lowers installed. The files go later, when
    // Install_Logos gives the slot to a new logo.
    std::vector<LogoCell> cells;
    for (int slot = 1; slot <= 9; ++slot) {
        if (Logo_State.free_slot[slot]) continue;
        FILE* f = std::fopen(plat_native(logo_preview_file(slot - 1)).c_str(), "r");
        if (!f) continue;
        int w, h, b;
        const bool ok = logo_header(f, &w, &h, &b);
        std::fclose(f);
        if (!ok) continue;
        const int pw = std::min(w / 4, 500), ph = h / 4;
        cells.push_back(LogoCell{slot, 0, 0, std::max(pw, 45), ph, pw, ph, -1});
    }
    // Rows: the first from x = 85, later ones from x = 20; a cell ending
    // beyond 480 starts a new row 45 pixels below the highest of the row.
    int x = 85, y = 40, row_high = 0, widest = 0;
    for (LogoCell& c : cells) {
        // The test x > 20 keeps a cell too wide for any row from opening a new row at a row's
        // start. After a first cell 300 wide, x is 405; a next one of 100 would end at 505 and
        // moves down.
        if (x + c.w > 480 && x > 20) {
            y += row_high + 45;
            x = 20;
            row_high = 0;
        }
        c.x = x, c.y = y;
        x += c.w + 20;
        widest = std::max(widest, x);
        row_high = std::max(row_high, c.h);
    }
    const int w = std::max(widest, 275);
    const int h = std::min(y + row_high + 45 + 85, NPIXEL_Y - 5);
    int x1 = NPIXEL_X / 2 - 40 - w / 2, y1 = NPIXEL_Y / 2 - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Auswahl Firmenlogos", int(cells.size()) + 3, 1);
    int chosen = 0;
    for (LogoCell& c : cells) {
        // The frame check gets the corners by pointer and may shift them, so the cells take their
        // screen position only after it.
        c.x += x1, c.y += y1;
        logo_cell_box(c, false);
        // A narrow preview is centred in its cell: 20 wide in 45 starts 12 pixels further right.
        Draw_Logo_Preview(c.slot - 1, c.x + 2 + (c.w - c.pw) / 2, c.y + 2);
        c.radio = Add_Alternativ_Button_to_PS(c.x + c.w / 2 - 8, c.y + c.h + 10, 1, 3, 1, c.slot, nullptr,
                                              &RADIO_BUTTON_LAYOUT, &chosen);
    }
    Add_Single_Button_to_PS(x1 + 14, y2 - 34, 1, 1, "abbrechen", nullptr);
    const int remove = Add_Single_Button_to_PS(x2 - 90, y2 - 34, -1, 2, CP850("löschen"), nullptr);
    Set_Windows_Break_Button(1);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int result = 0;
    for (;;) {
        const int code = Edit_Desk_Sheet(1);
        if (code == 1 || code < 0) break;
        // A choice among the radio buttons wakes the remove button, which starts out disabled and
        // is disabled again after each removal.
        if (code == 3) {
            Change_Activity_PS(remove, 1);
            pxFlsh();
            continue;
        }
        // Pressing remove counts only with a slot chosen that is still in use; otherwise installed
        // would be lowered twice for one logo.
        if (code != 2 || chosen < 1 || chosen > 9 || Logo_State.free_slot[chosen]) continue;
        for (LogoCell& c : cells)
            if (c.slot == chosen) {
                logo_cell_box(c, true);
                Change_Activity_PS(c.radio, -1);
            }
        Change_Activity_PS(remove, -1);
        Logo_State.free_slot[chosen] = 1;
        --Logo_State.installed;
        // The removed slot must not stay chosen, so the next removal needs a new choice.
        chosen = 0;
        pxFlsh();
        // Ends the sheet as soon as the new logos fit: with 8 old and 3 new, the second removal
        // gives 6 + 3 = 9.
        if (Logo_State.installed + Logo_State.new_count <= 9) {
            result = 1;
            break;
        }
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    return result;
}

void logo_too_many() {
    // The wording depends on how many must go, which is the total less nine: 7 old and 3 new ask
    // for one logo, 8 and 4 for three.
    const int installed = Logo_State.installed, n = Logo_State.new_count;
    char l1[80], l2[80], l4[80];
    std::snprintf(l1, sizeof l1, "Es sind bereits %d Logos unter QVE", installed);
    if (n == 1)
        std::snprintf(l2, sizeof l2, "installiert. Um das neue Logo");
    else
        std::snprintf(l2, sizeof l2, "installiert. Um die %d neuen Logos", n);
    if (installed + n == 10)
        std::snprintf(l4, sizeof l4, "%s", logo_cp("muß zunächst ein vorhandenes Logo").c_str());
    else
        std::snprintf(l4, sizeof l4, "%s", logo_cp(("müssen zunächst " + std::to_string(installed + n - 9) +
                                                    " vorhandene Logos").c_str())
                                               .c_str());
    // These strings must outlive the call to Desk_Message, because lines holds only pointers into
    // them.
    const std::string l5 = logo_cp("gelöscht werden!"), l7 = logo_cp("Im nachfolgenden Fenster können Sie die"),
                      l9 = logo_cp("Anzahl der vorhandenen Logos löschen.");
    const char* lines[] = {l1, l2, "installieren zu k\x94nnen,", l4, l5.c_str(), "", l7.c_str(),
                           "Logo-Installation abbrechen oder die angegebene", l9.c_str()};
    Desk_Message(lines, 9);
}

} // namespace

// Runs in three stages: the question with previews, the choice of old logos if needed, then the
// copying with progress on the same sheet. Each way out after the sheet is defined must undefine
// it.
int Install_Logos() {
    const int n = Logo_State.new_count;
    if (n <= 0) return 0;
    enum { W = 400, H = 300, CANCEL = 1, INSTALL = 2 };
    int x1 = NPIXEL_X / 2 - W / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int cx = (x1 + x2) / 2;
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Logo - Installation", 2, 1);
    const int px0 = x1 + 10, py0 = y1 + 45, px1 = x2 - 10, py1 = y2 - 45;
    Draw_Page_Shape(px0, py0, px1, py1);
    logo_centred(cx, y1 + 90, n == 1 ? "Installation des Firmen-Logo's" : "Installation der Firmen-Logos");
    // The new logos side by side, as far as they fit between the heading
    // and the texts.
    {
        int x = px0 + 16;
        for (int i = 1; i <= 9; ++i) {
            FILE* f = std::fopen(plat_native(logo_preview_file(-i)).c_str(), "r");
            if (!f) continue;
            int w, h, b;
            const bool ok = logo_header(f, &w, &h, &b);
            std::fclose(f);
            // A logo that is too high or too wide is passed over, not taken as the end, so a
            // narrower one after it can still be shown.
            if (!ok || h / 4 > 60 || x + w / 4 > px1 - 10) continue;
            // Drawing is clipped to the page, since the preview's width comes from the bytes per
            // row and may exceed w / 4. The full screen is set again straight afterwards.
            pxView(px0 + 1, py0 + 1, px1 - 1, py1 - 1);
            Draw_Logo_Preview(-i, x, y1 + 96);
            pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
            x += w / 4 + 12;
        }
    }
    const std::string texts[4] = {logo_cp("Betätigen Sie den \"installieren\"-Button"),
                                  logo_cp("um die Installation durchzuführen."),
                                  logo_cp("Betätigen Sie den \"abbrechen\"-Button"),
                                  logo_cp("um die Installation abzubrechen.")};
    const int ys[4] = {165, 180, 205, 220};
    for (int i = 0; i < 4; ++i) logo_centred(cx, y1 + ys[i], texts[i]);
    const int cancel = Add_Single_Button_to_PS(x1 + 14, y2 - 34, 1, CANCEL, "abbrechen", nullptr);
    const int install = Add_Single_Button_to_PS(x2 - 110, y2 - 34, 1, INSTALL, "installieren", nullptr);
    Set_Windows_Break_Button(CANCEL);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    do {
        code = Edit_Desk_Sheet(CANCEL);
    } while (code != CANCEL && code != INSTALL && code >= 0);
    // A negative code from the sheet is treated like the cancel button.
    if (code != INSTALL) {
        Undefine_Prop_Sheet();
        pxFlsh();
        return 0;
    }
    if (Logo_State.installed + n > 9) {
        logo_too_many();
        if (!logo_selection_sheet()) {
            Undefine_Prop_Sheet();
            pxFlsh();
            return 0;
        }
    }
    // From here the copying can't be cancelled, so both buttons are disabled.
    Change_Activity_PS(cancel, -1);
    Change_Activity_PS(install, -1);
    Draw_Page_Shape(px0, py0, px1, py1);
    logo_centred(cx, y1 + 165, "Bitte warten!");
    logo_centred(cx, y1 + 180, n == 1 ? "Das neue Logo wird installiert." : "Die neuen Logos werden installiert.");
    pxFlsh();
    const std::string folder = Logo_Install_Folder();
    std::vector<std::string> failed;
    for (int i = 1; i <= 9; ++i) {
        const std::string src = std::string(Logo_State.prefix) + std::to_string(i);
        if (!logo_file_exists(src + ".300")) continue;
        // Takes the lowest free slot, whether it was empty before or given up on the selection
        // sheet.
        int e = 1;
        while (e <= 9 && !Logo_State.free_slot[e]) ++e;
        if (e > 9) {
            failed.push_back(src + ".300");
            continue;
        }
        Logo_State.free_slot[e] = 0;
        pxFgc(logo_page_colour());
        pxRect(px0 + 12, y1 + 96, px1 - 4, y1 + 156);
        pxView(px0 + 1, py0 + 1, px1 - 1, py1 - 1);
        Draw_Logo_Preview(-i, px0 + 16, y1 + 98);
        pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
        pxFgc(logo_page_colour());
        pxRect(px0 + 12, y1 + 190, px1 - 4, y1 + 230);
        char slot[16];
        std::snprintf(slot, sizeof slot, "Logo %d", e);
        logo_centred(cx, y1 + 210, slot);
        pxFlsh();
        // The point where old files are really deleted; it must come before the copies, which
        // write into the same slot.
        logo_clear_slot(e);
        const std::string name = logo_slot_name(e, ".PIX");
        // The .300 picture is stored twice, here in the logo folder itself and in the loop below
        // in F300X300. Resolutions the medium lacks are skipped without counting as a failure.
        bool ok = logo_copy(src + ".300", logo_in(folder, name));
        for (const auto& r : LOGO_RESOLUTIONS) {
            const std::string from = src + "." + r[0];
            if (!logo_file_exists(from)) continue;
            // The copy stands before && ok so that it runs even after an earlier failure.
            ok = logo_copy(from, logo_in(logo_in(folder, r[1]), name)) && ok;
        }
        if (!ok) {
            // Nothing half installed stays in the slot.
            logo_clear_slot(e);
            // Given back, the slot can serve the next logo in the loop.
            Logo_State.free_slot[e] = 1;
            failed.push_back(src + ".300");
        } else {
            ++Logo_State.installed;
        }
        logo_wait(2500);
    }
    Draw_Page_Shape(px0, py0, px1, py1);
    if (failed.empty()) {
        logo_centred(cx, y1 + 165, n == 1 ? "Das neue Logo wurde" : "Die neuen Logos wurden");
        logo_centred(cx, y1 + 180, "erfolgreich installiert.");
        pxFlsh();
        logo_wait(2000);
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    if (!failed.empty()) {
        std::vector<std::string> lines = {"Folgende Logos konnten nicht", logo_cp("installiert werden:")};
        for (const std::string& f : failed) lines.push_back(f);
        // The pointers are gathered only once lines is complete, because a growing vector may move
        // its strings.
        std::vector<const char*> p;
        for (const std::string& l : lines) p.push_back(l.c_str());
        Desk_Message(p.data(), int(p.size()));
        // One failed logo is enough for 0, even when others were installed.
        return 0;
    }
    return 1;
}

namespace {

// The directory must end with its separator, as FIRMA is simply appended: "A:\" leads to
// A:\FIRMA1.300.
int logo_medium_sheet(const char* directory) {
    const std::string prefix = std::string(directory ? directory : "") + "FIRMA";
    if (Find_Logo_Files(prefix.c_str())) return 1;
    const char* lines[] = {"Im angegebenen Verzeichnis", "befindet sich kein QVE-Logo!"};
    Desk_Message(lines, 2);
    return 0;
}

// Ignores its argument and relies on Logo_State, so logo_medium_sheet must have found logos
// before.
void logo_medium_install(const char*) { Install_Logos(); }

} // namespace

void Install_Logo_Operations() {
    Install_Tool_Hooks.logo_sheet = logo_medium_sheet;
    Install_Tool_Hooks.logo_install = logo_medium_install;
}
