// The page header and footer: built once per device run as two rasters of
// the page width in the look of the device's header kind, copied onto
// every printed page with the fields that change from page to page.
//
// Texts: the three title lines are the job's filer, basic and suffix
// names; the program name and version text are the two texts of the
// program's print section, the program code text the job's program string,
// the version offsets the print section's two numbers.
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/identity.h"
#include "kvl/layout.h"

#include "druckhof/devices.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/rtf.h"
#include "kvlraster/draw.h"
#include "kvlraster/picture.h"
#include "kvlraster/state.h"

#include "plat/path.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

// Builds the page header and footer rasters, sets the body area between them and repeats them page
// by page. Prepare_Page_Furniture loads a user layout, builds both rasters for the kind set on
// KVL_RUN_DEVICE and installs the drawing functions as hooks. While building, the fixed texts are
// drawn and boxes are recorded for the changing ones; the drawing functions then clear and refill
// these boxes in the same raster before handing it to the driver. Free_Page_Furniture releases the
// rasters and the layout.
KVL_DEVICE* KVL_RUN_DEVICE = nullptr;
// Gives the number of the logo picture; without the hook, or with a number below 1, the header has
// no logo.
int (*KVL_LOGO_NUMBER)() = nullptr;
// Bit 0x1 leaves out the header and bit 0x2 the footer, whatever the device asks for.
int KVL_JOB_HEADER_FLAGS = 0;

// The builders address these by position, so both languages must keep one order. Entries 10 and 11
// end in a blank because the title text follows directly; 12 to 14 belong to page-number modes 1
// to 3, picked as 11 + mode.
const char* const KVL_HF_LABELS_DE[KVL_HF_LABEL_COUNT] = {
    "Verfasser:", "Programm:", "Bauwerk:", "Datum:",     "ASB Nr.:",
    "Bauteil:",   "Archiv Nr.:", "Block:", "Seite:",     "Vorgang:",
    "Projekt: ",  "Bauteil: ", "Blatt",    "Seite",      "Blatt / Seite",
};
const char* const KVL_HF_LABELS_EN[KVL_HF_LABEL_COUNT] = {
    "Author:",  "Program:",     "Building:", "Date:",      "ASB No.:",
    "Member:",  "Archive No.:", "Block:",    "Page:",      "Operation:",
    "Project: ", "Member: ",    "Sheet",     "Page",       "Sheet / Page",
};

KVL_RASTER KVL_PAGE_HEADER{};
KVL_RASTER KVL_PAGE_FOOTER{};
// Kind 4 stands for none: the build functions return height 0 for it.
int KVL_HEADER_KIND = 4, KVL_FOOTER_KIND = 4;
KVL_PAGE_NUMBER_BOX KVL_PAGE_NUMBER_FIELD;
KVL_HF_BOX KVL_CHAPTER_TITLE_BOX;
KVL_FOOTER_TEXT_BOX KVL_FOOTER_TEXT_BOXES[2];
char KVL_TITLE_TEXT[80];
char KVL_HEADER_TITLE[80];

namespace {

int date_switch = 0; // copied when a kind-1 or kind-2 header is built

// Null without a run device. The kind-1 and kind-2 builders use it unchecked, as device_kind gives
// 4 in that case and they are not reached.
const KVL_DEVICE_SETTINGS* settings() { return KVL_RUN_DEVICE ? &KVL_RUN_DEVICE->settings : nullptr; }

int H(int n) { return Scale_To_Device_Y(n); }
int V(int n) { return Scale_To_Device_X(n); }
int mmH(double v) { return Mm_To_Pixels(float(v), KVL_DEVICE_RES_X); }
int mmV(double v) { return Mm_To_Pixels(float(v), KVL_DEVICE_RES_Y); }
int fh(const BITFONT* f) { return f ? f->height : 0; }
int fb(const BITFONT* f) { return f ? f->baseline : 0; }

// A fixed-size text field without blanks at either end.
std::string trimmed(const char* s, size_t size) {
    // strnlen because a field filled to its last byte has no terminator.
    std::string t(s, strnlen(s, size));
    size_t a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    size_t b = t.find_last_not_of(" \t\r\n");
    return t.substr(a, b - a + 1);
}
template <size_t N> std::string trimmed(const char (&s)[N]) { return trimmed(s, N); }
std::string right_trimmed(const char* s, size_t size) {
    std::string t(s, strnlen(s, size));
    size_t b = t.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : t.substr(0, b + 1);
}
template <size_t N> std::string right_trimmed(const char (&s)[N]) { return right_trimmed(s, N); }

bool extent(const BITFONT* f, const std::string& text, BITFONT_BOX* box) {
    if (!f || text.empty()) return false;
    Bitfont_String_Extent(f, 0, 0, text.data(), int(text.size()), box);
    return true;
}
int text_width(const BITFONT* f, const std::string& text) {
    BITFONT_BOX b;
    if (!extent(f, text, &b)) return 0;
    return std::max(0, b.x1 - b.x0 + 1);
}
void text_at(const BITFONT* f, int x, int y, const std::string& text, KVL_RASTER* r) {
    // y is the baseline here, while text_centred takes the top of the line and adds the baseline
    // itself.
    if (!f || text.empty()) return;
    Bitfont_Draw_String(f, Bitfont_Coord(x), Bitfont_Coord(y), text.data(), int(text.size()),
                        Put_Raster_Glyph, r);
}
// Centred on x, its top at y.
void text_centred(const BITFONT* f, int x, int y, const std::string& text, KVL_RASTER* r) {
    text_at(f, x - text_width(f, text) / 2, y + fb(f), text, r);
}
// The longest prefix whose extent drawn at x ends left of `right`.
std::string fitting_prefix(const BITFONT* f, int x, int right, const std::string& text) {
    // Shortens by one byte at a time and compares the last drawn column with right, which itself
    // stays free; the result is empty when not even one character fits.
    for (size_t n = text.size(); n > 0; --n) {
        BITFONT_BOX b;
        std::string p = text.substr(0, n);
        extent(f, p, &b);
        if (x + b.x1 < right) return p;
    }
    return std::string();
}

void solid(int x1, int y1, int x2, int y2, KVL_RASTER* r) {
    if (KVL_PAGE_OUTPUT) Raster_Fill_Rect(x1, y1, x2, y2, 55, r);
}
void clear_box(int x1, int y1, int x2, int y2, KVL_RASTER* r) {
    if (KVL_PAGE_OUTPUT) Raster_Fill_Rect(x1, y1, x2, y2, 0, r);
}

void reset(KVL_RASTER* r) {
    r->protection = KVL_UNPROTECTED;
    Raster_Clear(r);
}

bool exists(const KVL_RASTER& r) { return r.rows && r.height > 0; }

// Transparent filling off for the duration.
struct Opaque {
    // clear_box fills with pattern 0; opaque filling makes that wipe the page number of the page
    // before. The destructor restores the state on early returns too.
    int saved = KVL_FILL_TRANSPARENT;
    Opaque() { KVL_FILL_TRANSPARENT = 0; }
    ~Opaque() { KVL_FILL_TRANSPARENT = saved; }
};

// The extra spacing of a font set to 0 for the duration.
struct NoSpacing {
    // The font is shared, so its spacing is changed in place and must be put back; the destructor
    // does this at the end of the block.
    BITFONT* font;
    int saved;
    explicit NoSpacing(const BITFONT* f) : font(const_cast<BITFONT*>(f)), saved(f ? Bitfont_Get_Spacing(f) : 0) {
        if (font) Bitfont_Set_Spacing(font, 0);
    }
    ~NoSpacing() {
        if (font) Bitfont_Set_Spacing(font, saved);
    }
};

int page_number_mode(const KVL_DEVICE_SETTINGS* s) {
    if (!s) return 0;
    // 1 is the sheet number, 2 the page number, 3 both. The sum selects the label and the text
    // format in Format_Page_Number_Text.
    return (s->sheet_numbers_on ? 1 : 0) + (s->page_numbers_on ? 2 : 0);
}

int device_kind(int job_bit) {
    const KVL_DEVICE_SETTINGS* s = settings();
    if (!s || (KVL_JOB_HEADER_FLAGS & job_bit)) return 4;
    int kind = s->header_kind;
    if (kind == KVL_HEADER_USER && !Header_Layouts_Available()) kind = KVL_HEADER_MINIMAL;
    return kind;
}

struct Picture {
    std::string path;
    int width = 0, height = 0;
    bool present = false;
    void look(const std::string& p) {
        path = p;
        int depth = 0;
        present = !p.empty() && Read_Picture_Size(p.c_str(), &width, &height, &depth) != 0;
        // Width and height stay 0 without a picture, so the layout sums can add them
        // unconditionally.
        if (!present) width = height = 0;
    }
};

// ---- Kind 1 ---------------------------------------------------------------------

int build_header_kind1() {
    const KVL_DEVICE_SETTINGS* s = settings();
    const char* const* L = Header_Labels();
    const int W = KVL_PAGE_WIDTH;
    const BITFONT *big = KVL_FONT_BIG, *normal = KVL_FONT_NORMAL, *small = KVL_FONT_SMALL,
                  *tiny = KVL_FONT_TINY;
    date_switch = s->date_on;
    // 1. Author block.
    const std::string author[3] = {trimmed(s->header_text_1), trimmed(s->header_text_2),
                                   trimmed(s->header_text_3)};
    const BITFONT* author_font[3] = {big, normal, small};
    // v is the widest author line, u the height of the lines in use. With V(15) = 15 and three
    // lines of 40, 30 and 20 rows, u is 41 + 31 + 21 + 15 = 108 and the cells start at t = 109;
    // without author lines they start at t = 1.
    int v = 0, u = 0;
    for (int i = 0; i < 3; ++i) {
        if (author[i].empty()) continue;
        v = std::max(v, text_width(author_font[i], author[i]));
        u += fh(author_font[i]) + 1;
    }
    int t = 1;
    if (u > 0) {
        u += V(15);
        t = u + 1;
    }
    // 2. Logo and program picture.
    Picture logo, program;
    int n = KVL_LOGO_NUMBER ? KVL_LOGO_NUMBER() : 0;
    if (n > 0) logo.look(KVL_FOLDERS.layout + "\\PRT_LOG" + std::to_string(n) + ".PIX");
    program.look(KVL_FOLDERS.header_picture);
    // 3. Band and cells.
    int Fb = std::max(3 * fh(normal) + V(40), V(20) + program.height);
    int Gb = Fb + fh(big) + V(6);
    int Lw = H(20) + logo.width, Pw = H(40) + program.width;
    int Rw = 11 * Bit_Font_Char_Width(normal, nullptr);
    // 4. Title cell.
    const std::string title[3] = {L[10] + trimmed(KVL_JOB_IDENTITY.filer_name),
                                  L[11] + trimmed(KVL_JOB_IDENTITY.basic_name),
                                  trimmed(KVL_JOB_IDENTITY.suffix_name)};
    int Tw = Rw;
    for (const std::string& line : title) Tw = std::max(Tw, text_width(normal, line));
    Tw += H(20);
    // 5. Fitted to the page.
    int T = Lw + Tw + Pw + Rw, spare = 0;
    // The 3 covers the cell lines. A narrow table is widened to about H(1300) beside the logo:
    // with Lw = 20, T = 900, W = 2400 and H(1300) = 1300, B is 1320 and each of the three cells
    // gains 140.
    if (T + 3 < W) {
        if (T < H(1300) + Lw) {
            int B = H(1300) + Lw < W - 3 ? H(1300) + Lw : W - 4;
            spare = (B - T) / 3;
        }
        Pw += spare, Tw += spare, Rw += spare;
    } else {
        // Too wide for the page: the title cell alone gives way, down to H(20), and its lines are
        // cut later. The negative spare moves their start a little to the left.
        spare = -H(5);
        Tw = std::max(H(20), W - Lw - Pw - Rw - 5);
    }
    // 6. Without a logo the logo cell takes half of what is left.
    int e = 0;
    if (!logo.present) {
        // At most H(200) is added. This moves the table towards the middle, and e counts again
        // when the author lines are centred.
        int rest = (W - Rw - Tw - Lw - Pw - 4) / 2;
        if (rest > 0) e = std::min(rest, H(200));
        Lw += e;
    }
    // 7. Vertical fit of the logo.
    int P = V(20) / 2 + logo.height, logo_y = 0;
    bool side = false;
    if (Gb >= P) {
        logo_y = logo.height < Fb ? (Fb - logo.height) / 2 : 0;
    } else if (V(100) + Gb < P && W >= V(20) + Lw + v) {
        // A logo much taller than the band reaches up beside the author lines. With Gb = 150, P =
        // 400 and u = 100, Gb grows to 300 and logo_y is -100, so the logo starts 100 rows above
        // the cells.
        side = true;
        if (u + Gb < P) Gb = P - u;
        logo_y = Gb - P;
    } else {
        Gb = P;
    }
    // 8. The raster.
    KVL_RASTER* r = &KVL_PAGE_HEADER;
    // The sizes must be final here. If the raster cannot be set up, it is left empty and the
    // height is 0, which Prepare_Page_Furniture treats as no header.
    if (!Raster_Init(r, 0, W, Gb + t + V(5) + 2, 0, 0, 0)) {
        reset(r);
        return 0;
    }
    // 9. Cell lines.
    const int x0 = Lw + 1, x1 = x0 + Tw, x2 = x1 + 1 + Pw, x3 = x2 + 2 + Rw;
    solid(x0, t, x3, t, r);
    solid(x0, t + Fb + 1, x3, t + Fb + 1, r);
    for (int x : {x0, x1 + 1, x2 + 1, x3}) solid(x, t, x, t + Fb + 1, r);
    // 10. Author lines.
    if (!side) {
        int cx = (x2 + 1 + Rw + e + 2) / 2;
        if (2 * cx < v) cx = (v + 1) / 2;
        int top = V(2);
        for (int i = 0; i < 3; ++i) {
            if (author[i].empty()) continue;
            NoSpacing plain(author_font[i]);
            text_centred(author_font[i], cx, top, author[i], r);
            top += fh(author_font[i]) + 1;
        }
    } else {
        int base = V(2) + fb(big);
        for (int i = 0; i < 3; ++i) {
            if (author[i].empty()) continue;
            NoSpacing plain(author_font[i]);
            text_at(author_font[i], V(20) + Lw, base, author[i], r);
            base += fh(author_font[i]) + 1;
        }
    }
    // 11. Right cell: date, page label, page-number box, program code.
    const int xc = (x2 + 1 + x3) / 2;
    if (date_switch) {
        char date[32];
        Format_Header_Date(date, sizeof date);
        text_centred(normal, xc, t + V(6), date, r);
    }
    int mode = page_number_mode(s);
    if (mode) text_centred(small, xc, t + V(6) + fh(normal) + V(5), L[11 + mode], r);
    // Left empty while building; Draw_Page_Number_Field clears and fills it page by page.
    KVL_PAGE_NUMBER_FIELD = {x2 + 2, x2 + 1 + Rw, t + fh(normal) + V(5) + fh(small),
                             t + fh(normal) + V(5) + fh(small) + fh(normal), mode};
    text_centred(small, xc, t + 2 * fh(normal) + V(5) + fh(small) - V(3),
                 trimmed(KVL_JOB_IDENTITY.program_string), r);
    // 12. Pictures.
    if (logo.present)
        Raster_Draw_Picture_File(Lw / 2 - logo.width / 2 - H(10), t + logo_y, logo.path.c_str(), r);
    if (program.present) {
        int px = x1 + 1 + Pw / 2 - program.width / 2, py = t + V(10);
        Raster_Draw_Picture_File(px, py, program.path.c_str(), r);
        int vx = KVL_JOB_IDENTITY.section_numbers[0], vy = KVL_JOB_IDENTITY.section_numbers[1];
        // Negative offsets are percentages of the picture, positive ones scaled distances: -50 on
        // a picture 200 wide gives 100. The positive y adds the font height because text is placed
        // by its baseline.
        text_at(tiny, px + (vx < 0 ? -vx * program.width / 100 : H(vx)),
                py + (vy < 0 ? -vy * program.height / 100 : V(vy) + fh(tiny)),
                trimmed(KVL_JOB_IDENTITY.section_texts[1]), r);
    }
    // 13. Title lines, cut at the title cell.
    const int tx = H(10) + x0 + spare / 2;
    for (int i = 0; i < 3; ++i)
        text_at(normal, tx, t + V(15) + fh(normal) * (i + 1), fitting_prefix(normal, tx, x1, title[i]), r);
    // 14. The rule under the header.
    solid(0, r->height - V(3), W - 1, r->height - 1, r);
    // 15. The chapter-title box.
    KVL_CHAPTER_TITLE_BOX = {Lw + 2, x2 + 1 + Rw, t + Fb + 1 + (Gb - Fb - fh(normal)) / 2, Gb + t};
    return r->height;
}

// ---- Kind 2 ---------------------------------------------------------------------

struct Form {
    int gx, tx, gy, cwR;
    double cwR_mm;
    Form() {
        const KVL_DEVICE_SETTINGS* s = settings();
        gx = mmH(1.5), tx = mmH(21), gy = mmV(1);
        // The right column's width is also kept in millimetres, so sums such as cwR_mm + 35 are
        // converted to pixels once.
        cwR_mm = s ? s->title_value_3 : 0;
        cwR = mmH(cwR_mm);
    }
};

void frame_bars(int W, int height, int cwR, KVL_RASTER* r) {
    solid(0, 0, W - 1, V(3) - 1, r);
    solid(0, height - V(3), W - 1, height - 1, r);
    solid(0, 0, H(3) - 1, height - 1, r);
    solid(W - H(3), 0, W - 1, height - 1, r);
    solid(W - cwR, 0, W - cwR + H(3) - 1, height - 1, r);
}

int build_header_kind2() {
    const KVL_DEVICE_SETTINGS* s = settings();
    const char* const* L = Header_Labels();
    const int W = KVL_PAGE_WIDTH;
    const BITFONT *big = KVL_FONT_BIG, *normal = KVL_FONT_NORMAL, *small = KVL_FONT_SMALL;
    const Form f;
    date_switch = s->date_on;
    const std::string author[3] = {trimmed(s->header_text_1), trimmed(s->header_text_2),
                                   trimmed(s->header_text_3)};
    const bool both_buildings = s->title_flag_2 && s->title_flag_3;
    // 1. Height.
    int B = fh(big) + f.gy + 1;
    if (!author[0].empty() && !author[1].empty()) B += fh(normal) + 1;
    int E = 3 * f.gy + 2 * (fh(normal) + 1) + B;
    if (!author[2].empty()) E += fh(small) + 1;
    if (both_buildings) E += fh(small) + 1;
    const int Hh = std::max(f.gy + E + 2 * V(3), mmV(s->title_value_1));
    KVL_RASTER* r = &KVL_PAGE_HEADER;
    if (!Raster_Init(r, 0, W, Hh, 0, 0, 0)) {
        reset(r);
        return 0;
    }
    Opaque opaque;
    // 2. Author row.
    const int y0 = V(3) + f.gy;
    text_at(normal, f.gx, y0 + fb(normal), L[0], r);
    const BITFONT* author_font[3] = {big, normal, small};
    int top = y0;
    for (int i = 0; i < 3; ++i) {
        if (author[i].empty()) continue;
        text_at(author_font[i], f.tx, top + fb(author_font[i]), author[i], r);
        top += fh(author_font[i]) + 1;
    }
    // 3. Frame.
    clear_box(W - f.cwR, 0, W - 1, Hh - 1, r);
    frame_bars(W, Hh, f.cwR, r);
    // 4. Program row.
    const int yp = Hh - (V(3) + 3 * f.gy + 2 * (fh(normal) + 1) + (both_buildings ? fh(small) + 1 : 0));
    text_at(normal, f.gx, yp + fb(normal), L[1], r);
    std::string program = trimmed(KVL_JOB_IDENTITY.section_texts[0]);
    std::string version = trimmed(KVL_JOB_IDENTITY.section_texts[1]);
    text_at(small, f.tx, yp + fb(normal), version.empty() ? program : program + " " + version, r);
    // 5. Rule.
    const int rule = yp + f.gy + fh(normal) + 1;
    solid(0, rule, W - 1, rule, r);
    // 6. Building row.
    const int btop = rule + f.gy + 1, yb = btop + fb(normal);
    text_at(normal, f.gx, yb, L[2], r);
    if (date_switch) {
        char date[32];
        Format_Header_Date(date, sizeof date);
        BITFONT_BOX box{};
        extent(normal, date, &box);
        text_at(normal, W - (box.x1 - box.x0) - (3 * f.gx) / 2, yb, date, r);
    }
    text_at(small, W - f.cwR + f.gx, yb, L[3], r);
    text_at(normal, W - f.cwR - mmH(35) + f.gx, yb, L[4], r);
    if (s->title_flag_1) {
        std::string asb = right_trimmed(s->title_text_1);
        BITFONT_BOX box{};
        if (extent(normal, asb, &box))
            text_at(normal, W - f.cwR - (box.x1 - box.x0) - (3 * f.gx) / 2, yb, asb, r);
    }
    if (s->title_flag_2) text_at(normal, f.tx, yb, trimmed(s->title_text_2), r);
    // Moves below title_text_2 when both are shown; the height above allowed for this row.
    if (s->title_flag_3)
        text_at(small, f.tx, btop + (s->title_flag_2 ? fh(normal) + 1 : 0) + fb(small),
                trimmed(s->title_text_3), r);
    return Hh;
}

int build_footer_kind2() {
    const KVL_DEVICE_SETTINGS* s = settings();
    const char* const* L = Header_Labels();
    const int W = KVL_PAGE_WIDTH;
    const BITFONT *normal = KVL_FONT_NORMAL, *small = KVL_FONT_SMALL;
    const Form f;
    // 1. Height.
    const std::string line2 = right_trimmed(KVL_JOB_IDENTITY.basic_name);
    const std::string line3 = right_trimmed(KVL_JOB_IDENTITY.suffix_name);
    const bool blank2 = trimmed(line2.c_str(), line2.size()).empty();
    const bool blank3 = trimmed(line3.c_str(), line3.size()).empty();
    // Extra height for the suffix line, needed when it stands under the basic name; alone it takes
    // the first row.
    const int g = blank3 ? 1 : !blank2 ? fh(small) + 2 : 1;
    const int Hf = std::max(g + 3 * fh(normal) + 6 * f.gy + 2 * V(3) + 3, mmV(s->title_value_2));
    KVL_RASTER* r = &KVL_PAGE_FOOTER;
    if (!Raster_Init(r, 0, W, Hf, 0, 0, 0)) {
        reset(r);
        return 0;
    }
    Opaque opaque;
    // 2. Bars.
    frame_bars(W, Hf, f.cwR, r);
    // 3. Member row.
    const int yr = V(3) + f.gy + fb(normal);
    text_at(normal, f.gx, yr, L[5], r);
    text_at(normal, W - f.cwR + f.gx, yr, L[6], r);
    if (!blank2) text_at(normal, f.tx, yr, line2, r);
    if (!blank3)
        text_at(small, f.tx, V(3) + f.gy + fb(small) + (blank2 ? 0 : fh(normal) + 1), line3, r);
    // 4. Block row.
    const int Lt = Hf - (2 * fh(normal) + V(3) + 3 * f.gy + 3), yl = Lt + fb(normal);
    text_at(normal, f.gx, yl, L[7], r);
    if (s->title_flag_4) text_at(normal, f.tx, yl, trimmed(s->title_text_4), r);
    const int page_label_x = W - mmH(f.cwR_mm + 35);
    // Box 1 is the block row, box 0 further down the operation row. The first two numbers give the
    // text start on its baseline, the rest the area to clear; Fill_Footer_Form_Texts uses both
    // boxes.
    KVL_FOOTER_TEXT_BOXES[1] = {f.tx, yl, f.tx - 1, page_label_x - mmH(1) - 1, Lt - 1, Lt + fh(normal)};
    text_at(normal, page_label_x, yl, L[8], r);
    BITFONT_BOX label{};
    extent(normal, L[8], &label);
    // The number starts behind the measured end of the label and stops before the right column.
    KVL_PAGE_NUMBER_FIELD = {page_label_x + label.x1 + f.gx, W - f.cwR - 1, Lt, Lt + fh(normal) - 1,
                             page_number_mode(s)};
    if (s->title_flag_6) {
        std::string archive = right_trimmed(s->title_text_6);
        int ew = text_width(normal, archive);
        // Centred in the right column: W = 2400, cwR = 400 and a width of 100 give x = 2150, in a
        // column from 2000 to 2400.
        if (ew > 0) text_at(normal, W - (f.cwR + ew) / 2, yl, archive, r);
    }
    // 5. Hatched band.
    if (KVL_PAGE_OUTPUT)
        Raster_Fill_Rect(0, Lt + fh(normal) + f.gy, KVL_PAGE_NUMBER_FIELD.x2, Lt + fh(normal) + f.gy + 1,
                         16, r);
    // 6. Operation row.
    const int Lo = Lt + fh(normal) + 2 * f.gy + 2, yo = Lo + fb(normal);
    text_at(normal, f.gx, yo, L[9], r);
    if (s->title_flag_5) text_at(normal, f.tx, yo, trimmed(s->title_text_5), r);
    KVL_FOOTER_TEXT_BOXES[0] = {f.tx, yo, f.tx - 1, W - mmH(f.cwR_mm + 2), Lo - 1, Lo + fh(normal)};
    return Hf;
}

// ---- Kinds 1 and 3 footers ---------------------------------------------------------

std::string footer_picture() { return KVL_FOLDERS.base + "\\FOOT1.PIX"; }

int build_footer_kind1() {
    Picture foot;
    foot.look(footer_picture());
    int text = std::max(fh(KVL_FONT_SMALL), fh(KVL_FONT_TINY));
    // Tall enough for a text line even without the picture; the V(5) on top holds the bar and a
    // gap.
    int height = std::max({V(10), foot.height, text}) + V(5);
    KVL_RASTER* r = &KVL_PAGE_FOOTER;
    if (!Raster_Init(r, 0, KVL_PAGE_WIDTH, height, 0, 0, 0)) {
        reset(r);
        return 0;
    }
    if (foot.present) Raster_Draw_Picture_File(0, V(5), foot.path.c_str(), r);
    solid(0, 0, KVL_PAGE_WIDTH - 1, V(3) - 1, r);
    return height;
}

int build_footer_kind3() {
    const std::string path = footer_picture();
    int w = 0, h = 0;
    if (FILE* f = std::fopen(plat_native(path).c_str(), "r")) {
        // The picture's width and height are read as text from the start of the file. If that
        // fails, no picture is drawn and the footer keeps the height of a text line.
        if (std::fscanf(f, "%d %d", &w, &h) != 2) w = h = 0;
        std::fclose(f);
    }
    int height = V(2) + std::max(std::max(h, 0), fh(KVL_FONT_TINY));
    KVL_RASTER* r = &KVL_PAGE_FOOTER;
    if (!Raster_Init(r, 0, KVL_PAGE_WIDTH, height, 0, 0, 0)) {
        reset(r);
        return 0;
    }
    if (h > 0) Raster_Draw_Picture_File(0, (height - h) / 2, path.c_str(), r);
    return height;
}

// Hands a furniture raster to the driver at page row y.
void put_raster(KVL_RASTER* r, int y) {
    // One kind of driver takes the raster as a whole with its page row, the other row by row at
    // its current position, where y has no effect.
    if (Driver_Wants_Page_Bitmap()) {
        // First and last row are page rows, as for every placed block.
        Driver_Put_Page_Bitmap(r, 0, y, y, y + r->height - 1, y, 0, KVL_PAGE_WIDTH);
        return;
    }
    for (int row = 0; row < r->height; ++row)
        Driver_Put_Row(r->depth, r->origin + (long long)row * r->stride, r->width);
}

} // namespace

const char* (*KVL_LANGUAGE_NAME)(int) = nullptr;

const char* const* Header_Labels() {
    const KVL_DEVICE_SETTINGS* s = settings();
    if (!s) return KVL_HF_LABELS_DE;
    std::string name;
    // The hook's name counts before the one stored with the device; a null name, like other
    // languages, gives the German labels. The comparison is in lower case, so Englisch matches.
    if (KVL_LANGUAGE_NAME) {
        const char* n = KVL_LANGUAGE_NAME(s->language_index);
        name = n ? n : "";
    } else {
        name = trimmed(s->language_name);
    }
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name == "englisch" ? KVL_HF_LABELS_EN : KVL_HF_LABELS_DE;
}

// The layouts of the layout editor are part of the print manager; a
// kind-5 device whose layout is missing gets the error picture.
int Header_Layouts_Available() { return 1; }

int Build_Page_Header() {
    // Drops the raster of an earlier run first, so a kind without a header does not leave the old
    // one behind. Kind 3 has a footer but no header.
    reset(&KVL_PAGE_HEADER);
    KVL_HEADER_KIND = device_kind(0x1);
    switch (KVL_HEADER_KIND) {
    case 1: return build_header_kind1();
    case 2: return build_header_kind2();
    case KVL_HEADER_USER: return Copy_Layout_Header();
    default: return 0;
    }
}

int Build_Page_Footer() {
    reset(&KVL_PAGE_FOOTER);
    KVL_FOOTER_KIND = device_kind(0x2);
    switch (KVL_FOOTER_KIND) {
    case 1: return build_footer_kind1();
    case 2: return build_footer_kind2();
    case 3: return build_footer_kind3();
    case KVL_HEADER_USER: return Copy_Layout_Footer();
    default: reset(&KVL_PAGE_FOOTER); return 0;
    }
}

void Free_Page_Header() { reset(&KVL_PAGE_HEADER); }
void Free_Page_Footer() { reset(&KVL_PAGE_FOOTER); }
int Has_Page_Header() { return exists(KVL_PAGE_HEADER) ? 1 : 0; }
int Has_Page_Footer() { return exists(KVL_PAGE_FOOTER) ? 1 : 0; }

void Load_Header_Footer_Layout() {
    const KVL_DEVICE_SETTINGS* s = settings();
    if (s && s->header_kind == KVL_HEADER_USER) Read_Header_Footer_Layout();
}

// Also after the device changed its kind since the layout was loaded.
void Free_Header_Footer_Layout() { Free_Layout_Rasters(); }

void Format_Header_Date(char* out, int size) {
    if (!out || size < 1) return;
    const KVL_DEVICE_SETTINGS* s = settings();
    out[0] = 0;
    if (!s) return;
    // Mode 1 prints today's local date as day, month and year; tm_mon counts from 0 and tm_year
    // from 1900, hence the additions. Other modes print the stored text.
    if (s->date_mode == 1) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::snprintf(out, size_t(size), "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                      local.tm_year + 1900);
    } else {
        std::snprintf(out, size_t(size), "%s", trimmed(s->date_text).c_str());
    }
}

void Format_Page_Number_Text(char* out, int size) {
    if (!out || size < 1) return;
    out[0] = 0;
    const KVL_DEVICE_SETTINGS* s = settings();
    std::string prefix = s && s->sheet_prefix_on ? trimmed(s->sheet_prefix) : std::string();
    // With prefix A, sheet 3 and page 12 the modes 1 to 3 give A3, 12 and A3 / 12. Mode 0 leaves
    // the text empty.
    switch (KVL_PAGE_NUMBER_FIELD.mode) {
    case 1: std::snprintf(out, size_t(size), "%s%d", prefix.c_str(), KVL_SHEET_NUMBER); break;
    case 2: std::snprintf(out, size_t(size), "%d", KVL_PAGE_NUMBER); break;
    case 3:
        std::snprintf(out, size_t(size), "%s%d / %d", prefix.c_str(), KVL_SHEET_NUMBER, KVL_PAGE_NUMBER);
        break;
    default: break;
    }
}

void Draw_Page_Number_Field(KVL_RASTER* r) {
    if (!r) return;
    const KVL_PAGE_NUMBER_BOX& b = KVL_PAGE_NUMBER_FIELD;
    // Cleared even if nothing is written after it, as the raster still carries the previous page's
    // number.
    clear_box(b.x1, b.y1, b.x2, b.y2, r);
    char text[64];
    Format_Page_Number_Text(text, sizeof text);
    if (text[0]) text_centred(KVL_FONT_NORMAL, (b.x1 + b.x2) / 2, b.y1, text, r);
}

void Draw_Page_Header() {
    if (!Has_Page_Header()) return;
    KVL_RASTER* r = &KVL_PAGE_HEADER;
    // Kind 2 has no field here that changes; its page number is in the footer.
    if (KVL_HEADER_KIND == 1) {
        Opaque opaque;
        Draw_Page_Number_Field(r);
        const KVL_HF_BOX& b = KVL_CHAPTER_TITLE_BOX;
        clear_box(b.x1, b.y1, b.x2, b.y2, r);
        int len = int(strnlen(KVL_HEADER_TITLE, sizeof KVL_HEADER_TITLE - 1));
        if (len > 0 && KVL_FONT_NORMAL) {
            int top = 0, bottom = 0;
            int w = Text_Width(KVL_FONT_NORMAL, KVL_FONT_SMALL, KVL_HEADER_TITLE, len, 0, &top, &bottom);
            Raster_Draw_Text(KVL_FONT_NORMAL, KVL_FONT_SMALL, (b.x1 + b.x2) / 2 - w / 2,
                             b.y1 + KVL_FONT_NORMAL->baseline, KVL_HEADER_TITLE, len, r, 0);
        }
    } else if (KVL_HEADER_KIND == KVL_HEADER_USER) {
        Draw_Layout_Header_Fields();
    }
    put_raster(r, 0);
}

void Draw_Page_Footer() {
    if (!Has_Page_Footer()) return;
    KVL_RASTER* r = &KVL_PAGE_FOOTER;
    if (KVL_FOOTER_KIND == 2) {
        Opaque opaque;
        Draw_Page_Number_Field(r);
    } else if (KVL_FOOTER_KIND == KVL_HEADER_USER) {
        Draw_Layout_Footer_Fields();
    }
    const int y = KVL_PAGE_HEIGHT - r->height;
    // Drivers fed row by row must stand at the footer's first row before the rows are sent.
    Driver_Skip_To_Row(y);
    put_raster(r, y);
}

void Fill_Footer_Form_Texts(const char* text1, const char* text2) {
    if (KVL_FOOTER_KIND != 2 || !Has_Page_Footer()) return;
    KVL_RASTER* r = &KVL_PAGE_FOOTER;
    Opaque opaque;
    const char* texts[2] = {text1, text2};
    for (int i = 0; i < 2; ++i) {
        // A null text leaves its box as it is, an empty one clears it. The texts stay in the
        // raster for later pages until they are replaced or the footer is rebuilt.
        if (!texts[i]) continue;
        const KVL_FOOTER_TEXT_BOX& b = KVL_FOOTER_TEXT_BOXES[i];
        clear_box(std::max(0, b.x1), std::max(0, b.y1), std::min(r->width - 1, b.x2),
                  std::min(r->height - 1, b.y2), r);
        text_at(KVL_FONT_NORMAL, b.x, b.y, fitting_prefix(KVL_FONT_NORMAL, b.x, b.x2, texts[i]), r);
    }
}

const char* Get_Header_Field_Text(int n) {
    // One buffer serves the composed fields, so such a result holds until the next call that
    // composes one; the identity fields are returned directly. Unknown numbers, and 1001 without a
    // program name, give null.
    static char buffer[128];
    const KVL_IDENTITY& id = KVL_JOB_IDENTITY;
    auto copy = [](const std::string& s) {
        std::snprintf(buffer, sizeof buffer, "%s", s.c_str());
        return buffer;
    };
    switch (n) {
    case 0: return id.filer_name;
    case 1: return id.basic_name;
    case 2: return id.suffix_name;
    case 3: return KVL_HEADER_TITLE;
    case 5: return id.section_texts[0];
    case 6: return id.section_texts[1];
    case 10: Format_Header_Date(buffer, sizeof buffer); return buffer;
    case 11: std::snprintf(buffer, sizeof buffer, "%d", KVL_PAGE_NUMBER); return buffer;
    case 12: std::snprintf(buffer, sizeof buffer, "%d", KVL_SHEET_NUMBER); return buffer;
    case 1001: {
        std::string program = trimmed(id.section_texts[0]), version = trimmed(id.section_texts[1]);
        if (program.empty()) return nullptr;
        return copy(version.empty() ? program : program + " " + version);
    }
    default: return nullptr;
    }
}

void Prepare_Page_Furniture() {
    // The order matters: the layout is read before the builders copy from it, and their heights
    // set the body limits.
    Load_Header_Footer_Layout();
    int header = Build_Page_Header();
    int footer = Build_Page_Footer();
    KVL_HEADER_HEIGHT = header;
    KVL_BODY_TOP = header > 0 ? header + V(50) : 0;
    KVL_BOTTOM_LIMIT = KVL_PAGE_HEIGHT;
    // With a page 3400 high, a footer of 200 and V(50) = 50 the body ends at 3150; picture blocks
    // are sized between KVL_BODY_TOP and this limit.
    if (footer > 0) KVL_BOTTOM_LIMIT -= footer + (KVL_FOOTER_KIND == 3 ? V(25) : V(50));
    KVL_DRAW_PAGE_HEADER = Draw_Page_Header;
    KVL_DRAW_PAGE_FOOTER = Draw_Page_Footer;
    KVL_HEADER_FIELD_TEXT = Get_Header_Field_Text;
    // The RTF writer keeps the last gap of a page that has a footer.
    KVL_RTF_PAGE_FOOTER_PRESENT = Has_Page_Footer;
}

void Free_Page_Furniture() {
    Free_Page_Footer();
    Free_Page_Header();
    Free_Header_Footer_Layout();
}
