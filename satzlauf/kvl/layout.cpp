// Header and footer layouts of the layout editor "Kopfsatz".
//
// The two indexes (public and the desk's private one) are read together on
// first use and kept until the editor has run. A layout file is read once
// per run: its fixed elements are drawn into one raster for the header and
// one for the footer (3 pixels of margin all round), its variable fields
// are kept with their boxes in raster pixels and written onto every page.
// A layout that cannot be read in full gives the error picture in the
// header and no footer; the run prints on.
#include "kvl/layout.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/interp.h"

#include "druckhof/devices.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/picture.h"
#include "kvlraster/shapes.h"
#include "kvlraster/state.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveproc.h"
#include "qvetext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Indexes ----------------------------------------------------------------------

struct LAYOUT_INDEX_ENTRY {
    int id;
    std::string name;   // shown in the device dialog
    std::string folder; // holds KVL.def and the pictures
};

struct LAYOUT_INDEX {
    std::vector<LAYOUT_INDEX_ENTRY> entries;
    std::vector<SELECTOR_ENTRY> choices; // {0, name} per entry
};

LAYOUT_INDEX private_index, public_index;
bool indexes_read = false;

LAYOUT_INDEX& index_of(int kind) {
    return kind == KVL_LAYOUT_PRIVATE ? private_index : public_index;
}

// Entries until a number cannot be read; an entry without both texts ends
// the index.
void read_index(const std::string& file, LAYOUT_INDEX& index) {
    index.entries.clear();
    index.choices.clear();
    FILE* f = std::fopen(plat_native(file).c_str(), "rb");
    if (!f) return;
    int id = 0;
    char name[256], folder[256];
    while (std::fscanf(f, "%d", &id) == 1) {
        if (Read_Marked_Text(f, name) < 0 || Read_Marked_Text(f, folder) < 0) break;
        index.entries.push_back({id, name, folder});
    }
    std::fclose(f);
    // The choices point into the finished entries.
    for (const LAYOUT_INDEX_ENTRY& e : index.entries)
        index.choices.push_back({0, e.name.c_str()});
}

const LAYOUT_INDEX_ENTRY* find_entry(int kind, int id) {
    Read_Layout_Indexes();
    for (const LAYOUT_INDEX_ENTRY& e : index_of(kind).entries)
        if (e.id == id) return &e;
    return nullptr;
}

// ---- Layout state -------------------------------------------------------------------

// One variable field: its box in raster pixels (the standard line's shift
// already applied), its fonts and how its text is placed.
struct LAYOUT_FIELD {
    int x1, y1, x2, y2;
    int bold; // offset of the second drawing, 0 for none
    int red, green, blue;
    int number;
    int alignment; // 1 left, 2 centred, 3 right
    const BITFONT* font;
    const BITFONT* second;
};

struct LAYOUT_PART {
    KVL_RASTER raster{};
    std::vector<LAYOUT_FIELD> fields;
};

LAYOUT_PART header_part, footer_part;
bool layout_loaded = false;

// Bit fonts by font number x 24 + style x 12 + size.
enum {
    FONT_NUMBERS = 4,
    FONT_STYLES = 2,
    FONT_SIZES = 12,
    FONT_CACHE = FONT_NUMBERS * FONT_STYLES * FONT_SIZES
};
BITFONT* font_cache[FONT_CACHE];
bool font_tried[FONT_CACHE];

void free_font_cache() {
    for (int i = 0; i < FONT_CACHE; ++i) {
        if (font_cache[i]) Free_Bit_Font(font_cache[i]);
        font_cache[i] = nullptr;
        font_tried[i] = false;
    }
}

bool font_in_range(int number, int style, int size) {
    return number >= 0 && number < FONT_NUMBERS && style >= 0 && style < FONT_STYLES && size >= 0 &&
           size < FONT_SIZES;
}

// The font of the device's resolution; null when its file does not load.
// The caller has checked the range.
const BITFONT* cached_font(int number, int style, int size) {
    const int i = number * 24 + style * 12 + size;
    if (!font_tried[i]) {
        font_tried[i] = true;
        font_cache[i] = Load_Bit_Font(number, style, Resolution_Class(KVL_DEVICE_RES_Y), size);
    }
    return font_cache[i];
}

// The smaller font set beside raised and lowered text.
int second_size(int size) {
    switch (size) {
    case 4:
        return 3;
    case 3:
        return 2;
    case 5:
        return 4;
    case 11:
        return 5;
    default:
        return size;
    }
}

int bold_offset(int bold, int size) {
    return bold ? (size == 5 || size == 11 ? 2 : 1) : 0;
}

void clear_part(LAYOUT_PART& part) {
    part.raster.protection = KVL_UNPROTECTED;
    Raster_Clear(&part.raster);
    part.fields.clear();
    part.fields.shrink_to_fit();
}

// Layout elements and fields are drawn in full whatever page the run is
// at, with transparent patterns off.
struct LayoutDrawing {
    int output = KVL_PAGE_OUTPUT, transparent = KVL_FILL_TRANSPARENT;
    LayoutDrawing() {
        KVL_PAGE_OUTPUT = 1;
        KVL_FILL_TRANSPARENT = 0;
    }
    ~LayoutDrawing() {
        KVL_PAGE_OUTPUT = output;
        KVL_FILL_TRANSPARENT = transparent;
    }
};

// ---- Reading a part -------------------------------------------------------------------

// Millimetres to raster pixels: the margin of 3 pixels included.
int pixel_x(double mm) {
    return Clamp_Coord_Float(mm * KVL_DEVICE_RES_X / 25.4 + 3);
}
int pixel_y(double mm) {
    return Clamp_Coord_Float(mm * KVL_DEVICE_RES_Y / 25.4 + 3);
}

int font_height(const BITFONT* f) {
    return f ? f->height : 0;
}

// Top of a text line of the font vertically centred in the rows y1..y2,
// as a baseline.
int centred_baseline(const BITFONT* f, int y1, int y2) {
    return y1 + (y2 - y1 + 1 - f->height) / 2 + f->baseline;
}

void draw_text(const BITFONT* font, const BITFONT* second, int x, int baseline,
               const std::string& text, int bold, KVL_RASTER* r) {
    Raster_Draw_Text(font, second, x, baseline, text.data(), int(text.size()), r, 0);
    if (bold)
        Raster_Draw_Text(font, second, x + bold, baseline + bold, text.data(), int(text.size()), r,
                         0);
}

struct PartReader {
    FILE* f;
    std::string folder;  // "folder\"
    double shift_mm = 0; // the standard line at the top moves everything down
    KVL_RASTER* r = nullptr;

    bool read_ints(int* v, int n) {
        for (int i = 0; i < n; ++i)
            if (std::fscanf(f, "%d", &v[i]) != 1) return false;
        return true;
    }
    bool read_doubles(double* v, int n) {
        for (int i = 0; i < n; ++i)
            if (std::fscanf(f, "%lf", &v[i]) != 1) return false;
        return true;
    }
    void box(const double* mm, int* px) {
        px[0] = pixel_x(mm[0]);
        px[1] = pixel_y(mm[1] + shift_mm);
        px[2] = pixel_x(mm[2]);
        px[3] = pixel_y(mm[3] + shift_mm);
    }

    // One element record, drawn at once (r null: read only).
    bool element() {
        int type = 0;
        if (std::fscanf(f, " %d", &type) != 1) return false;
        double mm[4];
        int v[11];
        switch (type) {
        case 1: { // rectangle
            if (!read_doubles(mm, 4) || !read_ints(v, 8)) return false;
            if (!r) return true;
            int b[4];
            box(mm, b);
            const int x1 = std::min(b[0], b[2]), x2 = std::max(b[0], b[2]);
            const int y1 = std::min(b[1], b[3]), y2 = std::max(b[1], b[3]);
            const int w = v[0];
            if (v[1]) {
                Raster_Set_Fg_Color(r, v[5], v[6], v[7]);
                Raster_Fill_Rect(x1, y1, x2, y2, -1, r);
            }
            if (w >= 1) {
                Raster_Set_Fg_Color(r, v[2], v[3], v[4]);
                const int t = std::min(w, KVL_COORD_LIMIT);
                Raster_Fill_Rect(x1, y1, x2, y1 + t - 1, -1, r);
                Raster_Fill_Rect(x1, y2 - t + 1, x2, y2, -1, r);
                Raster_Fill_Rect(x1, y1, x1 + t - 1, y2, -1, r);
                Raster_Fill_Rect(x2 - t + 1, y1, x2, y2, -1, r);
            }
            return true;
        }
        case 2: { // picture of the device's resolution
            char name[101];
            if (!read_doubles(mm, 2) || !Read_Delimited_String(f, name, sizeof name)) return false;
            if (!r) return true;
            // The picture belongs to the layout's folder: a name that
            // leaves it is not drawn.
            const std::string file =
                std::string(name) + (KVL_DEVICE_RES_Y == 360 ? "360.bmp" : "300.bmp");
            if (!plat_path_inside(folder, file)) return true;
            if (KVL_COLOR_OUTPUT == 1) Raster_Set_Depth(r, 32);
            Raster_Draw_BMP_File(pixel_x(mm[0]), pixel_y(mm[1] + shift_mm), nullptr,
                                 (folder + file).c_str(), r);
            return true;
        }
        case 3: { // line
            if (!read_doubles(mm, 4) || !read_ints(v, 4)) return false;
            if (!r || v[0] < 1) return true;
            int b[4];
            box(mm, b);
            if (b[0] > b[2]) std::swap(b[0], b[2]), std::swap(b[1], b[3]);
            Raster_Set_Fg_Color(r, v[1], v[2], v[3]);
            Raster_Thick_Line_Device(b[0], b[1], b[2], b[3], 1, std::min(v[0], KVL_COORD_LIMIT), r);
            return true;
        }
        case 4: { // fixed text
            char text[201];
            if (!read_doubles(mm, 4) || !read_ints(v, 7) ||
                !Read_Delimited_String(f, text, sizeof text))
                return false;
            if (!font_in_range(v[0], v[1], v[2])) return false;
            if (!r || !text[0]) return true;
            const BITFONT* font = cached_font(v[0], v[1], v[2]);
            if (!font) return true;
            int b[4];
            box(mm, b);
            Raster_Set_Fg_Color(r, v[4], v[5], v[6]);
            draw_text(font, cached_font(v[0], v[1], second_size(v[2])), b[0],
                      centred_baseline(font, b[1], b[3]), text, bold_offset(v[3], v[2]), r);
            return true;
        }
        default:
            return false;
        }
    }

    bool field(std::vector<LAYOUT_FIELD>& fields) {
        int type = 0;
        if (std::fscanf(f, " %d", &type) != 1 || type != 4) return false;
        double mm[4];
        int v[9];
        if (!read_doubles(mm, 4) || !read_ints(v, 9)) return false;
        if (!font_in_range(v[0], v[1], v[2])) return false;
        LAYOUT_FIELD x{};
        int b[4];
        box(mm, b);
        x.x1 = std::min(b[0], b[2]), x.x2 = std::max(b[0], b[2]);
        x.y1 = std::min(b[1], b[3]), x.y2 = std::max(b[1], b[3]);
        x.bold = bold_offset(v[3], v[2]);
        x.red = v[4], x.green = v[5], x.blue = v[6];
        x.number = v[7];
        x.alignment = v[8] == 2 || v[8] == 3 ? v[8] : 1;
        x.font = cached_font(v[0], v[1], v[2]);
        x.second = cached_font(v[0], v[1], second_size(v[2]));
        fields.push_back(x);
        return true;
    }
};

// Standard-line place in one part: 0 none, 1 top, 2 below the part's own
// height.
bool read_part(FILE* f, const std::string& folder, double height, int elements, int field_count,
               int line, LAYOUT_PART& part) {
    PartReader reader{f, folder};
    const BITFONT* line_font = nullptr;
    int h = 0;
    if (line) {
        line_font = cached_font(2, 0, 2);
        h = 2 * font_height(line_font);
        if (line == 1) reader.shift_mm = (h - 3) * 25.4 / KVL_DEVICE_RES_Y;
    }
    // A part taller than any paper (A0 is 1189 mm long) is a damaged file,
    // not a raster to be allocated.
    if (!(height <= 2000.0)) return false;
    const int own = height > 0 ? Mm_To_Pixels(float(height), KVL_DEVICE_RES_Y) : 0;
    const int rows = own + h;
    elements = std::max(elements, 0);
    field_count = std::max(field_count, 0);
    if (rows < 1) {
        // An empty part: its records (if any) are passed over so that the
        // next part is read from its own place.
        std::vector<LAYOUT_FIELD> dropped;
        for (int i = 0; i < elements; ++i)
            if (!reader.element()) return false;
        for (int i = 0; i < field_count; ++i)
            if (!reader.field(dropped)) return false;
        return true;
    }
    if (!Raster_Init(&part.raster, 0, KVL_PAGE_WIDTH, rows + 6, 0, 0, 0)) return false;
    try {
        part.fields.reserve(size_t(field_count) + 3);
    } catch (...) {
        return false;
    }
    reader.r = &part.raster;
    {
        LayoutDrawing drawing;
        for (int i = 0; i < elements; ++i)
            if (!reader.element()) return false;
        Raster_Reset_Fg_Color(&part.raster);
    }
    for (int i = 0; i < field_count; ++i)
        if (!reader.field(part.fields)) return false;
    if (line) {
        const int top = line == 1 ? 3 : 3 + own;
        const int align[3] = {1, 2, 3};
        for (int i = 0; i < 3; ++i)
            part.fields.push_back({0, top, part.raster.width - 1, top + h - 1, 0, 0, 0, 0, 1000 + i,
                                   align[i], line_font, line_font});
    }
    return true;
}

// The error picture in the header: the text, and the file's name when one
// is known. 0 when its font does not load.
int error_picture(const std::string& file) {
    clear_part(header_part);
    clear_part(footer_part);
    const BITFONT* big = cached_font(2, 1, 11);
    if (!big) return 0;
    KVL_RASTER* r = &header_part.raster;
    if (!Raster_Init(r, 0, KVL_PAGE_WIDTH, 2 * big->height, 0, 0, 0)) return 0;
    LayoutDrawing drawing;
    auto centred = [&](const BITFONT* font, const BITFONT* second, double at,
                       const std::string& text) {
        const int w = Text_Width(font, second, text.data(), int(text.size()), 0, nullptr, nullptr);
        const int middle = int(at * r->height);
        Raster_Draw_Text(font, second, (r->width - w) / 2,
                         middle - font->height / 2 + font->baseline, text.data(), int(text.size()),
                         r, 0);
    };
    Raster_Set_Fg_Color(r, 255, 0, 0);
    centred(big, cached_font(2, 1, 5), 0.325,
            "Fehler beim Aufbau des benutzerdefinierten Header/Footer !!!");
    if (!file.empty()) {
        if (const BITFONT* small = cached_font(2, 0, 4)) {
            Raster_Set_Fg_Color(r, 255, 100, 100);
            centred(small, cached_font(2, 0, 3), 0.7, file);
        }
    }
    Raster_Reset_Fg_Color(r);
    layout_loaded = true;
    return 1;
}

bool read_layout(FILE* f, const std::string& folder) {
    char word[50] = {};
    int version = 0;
    if (std::fscanf(f, " %49s%d", word, &version) != 2 || std::strcmp(word, "Kopfsatz") != 0 ||
        (version != 1 && version != 2))
        return false;
    double height[2];
    int elements[2], fields[2];
    for (int i = 0; i < 2; ++i)
        if (std::fscanf(f, " %lf%d%d", &height[i], &elements[i], &fields[i]) != 3) return false;
    int position = 3;
    if (version == 2) {
        if (std::fscanf(f, " %d", &position) != 1) return false;
        if (position > 3) position = 3;
    }
    // 0 top of the header, 1 below the header's content, 2 top of the
    // footer, 3 below the footer's content.
    const int header_line = position == 0 ? 1 : position == 1 ? 2 : 0;
    const int footer_line = position == 2 ? 1 : position == 3 ? 2 : 0;
    return read_part(f, folder, height[0], elements[0], fields[0], header_line, header_part) &&
           read_part(f, folder, height[1], elements[1], fields[1], footer_line, footer_part);
}

// ---- Fields on the page ------------------------------------------------------------------

int width_of(const LAYOUT_FIELD& x, const std::string& text) {
    return Text_Width(x.font, x.second, text.data(), int(text.size()), 0, nullptr, nullptr);
}

// The text cut to the box: "." or ".." for one or two characters, else at
// most 200 characters ending in "..." with characters dropped in front of
// the dots until it fits (or only "..." is left).
std::string fitted(const LAYOUT_FIELD& x, std::string text) {
    const int room = x.x2 - x.x1 + 3;
    if (width_of(x, text) <= room) return text;
    if (text.size() <= 2) return std::string(text.size(), '.');
    if (text.size() > 200) text.resize(200);
    std::string head = text.substr(0, text.size() - 3);
    while (!head.empty() && width_of(x, head + "...") > room)
        head.pop_back();
    return head + "...";
}

void draw_fields(const LAYOUT_PART& part, KVL_RASTER* page) {
    if (!layout_loaded || !part.raster.rows) return;
    Raster_Copy(&part.raster, page);
    LayoutDrawing drawing;
    for (const LAYOUT_FIELD& x : part.fields) {
        if (!x.font) continue;
        const char* t = Get_Header_Field_Text(x.number);
        if (!t || !*t) continue;
        Raster_Set_Fg_Color(page, x.red, x.green, x.blue);
        const std::string text = fitted(x, t);
        const int w = width_of(x, text);
        const int left = x.alignment == 2   ? x.x1 + (x.x2 - x.x1 + 1 - w) / 2
                         : x.alignment == 3 ? x.x2 + 1 - w
                                            : x.x1;
        draw_text(x.font, x.second, left, centred_baseline(x.font, x.y1, x.y2), text, x.bold, page);
    }
    Raster_Reset_Fg_Color(page);
}

int copy_part(const LAYOUT_PART& part, KVL_RASTER* page) {
    if (!layout_loaded || !part.raster.rows || part.raster.height <= 0) return 0;
    if (!Raster_Copy(&part.raster, page)) return 0;
    return page->height;
}

} // namespace

void Read_Layout_Indexes() {
    if (indexes_read) return;
    std::string top, home;
    const bool have_top = plat_env_get("TROVTOP", top) && !top.empty();
    const bool have_home = plat_env_get("HOME", home) && !home.empty();
    if (have_top)
        read_index(top + "\\Layout\\HFIndex.def", public_index);
    else
        read_index("", public_index);
    if (have_home)
        read_index(home + "\\Layout\\HFIndex.def", private_index);
    else
        read_index("", private_index);
    indexes_read = have_top && have_home;
}

void Forget_Layout_Indexes() {
    indexes_read = false;
}

const SELECTOR_ENTRY* Get_Layout_Choices(int kind, int* count) {
    Read_Layout_Indexes();
    LAYOUT_INDEX& index = index_of(kind);
    if (count) *count = int(index.choices.size());
    return index.choices.empty() ? nullptr : index.choices.data();
}

int Get_Layout_Position(int kind, int id) {
    Read_Layout_Indexes();
    const LAYOUT_INDEX& index = index_of(kind);
    for (size_t i = 0; i < index.entries.size(); ++i)
        if (index.entries[i].id == id) return int(i);
    return 0;
}

int Get_Layout_Id(int kind, int position) {
    Read_Layout_Indexes();
    const LAYOUT_INDEX& index = index_of(kind);
    if (position < 0 || size_t(position) >= index.entries.size()) return 0;
    return index.entries[size_t(position)].id;
}

const char* Get_Layout_Folder(int kind, int id) {
    static char buffer[300];
    const LAYOUT_INDEX_ENTRY* e = find_entry(kind, id);
    if (!e) return nullptr;
    std::snprintf(buffer, sizeof buffer, "%s\\", e->folder.c_str());
    return buffer;
}

const char* Get_Layout_File(int kind, int id) {
    static char buffer[300];
    const LAYOUT_INDEX_ENTRY* e = find_entry(kind, id);
    if (!e) return nullptr;
    std::snprintf(buffer, sizeof buffer, "%s\\KVL.def", e->folder.c_str());
    return buffer;
}

void (*KVL_LAYOUT_MESSAGE)(const char* text) = nullptr;

int Start_Layout_Editor(double width, double height, double left, double right, double top,
                        double bottom) {
    std::string exec;
    if (!plat_env_get("EXEC", exec) || exec.empty()) return 0;
    std::string program = plat_native(exec + "\\Kopfsatz");
    char sizes[200];
    std::snprintf(sizes, sizeof sizes, "%.2f;%.2f;%.2f;%.2f;%.2f;%.2f", width, height, left, right,
                  top, bottom);
    char* argv[] = {program.data(), sizes, nullptr};
    if (QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv) == QVE_SPAWN_FAILED) {
        const char* text = CP850("Der Layout-Editor Kopfsatz lässt sich nicht starten.");
        if (KVL_LAYOUT_MESSAGE)
            KVL_LAYOUT_MESSAGE(text);
        else
            plat_message(stderr, "%s\n", text);
        return 0;
    }
    // The editor may have changed both indexes.
    Forget_Layout_Indexes();
    return 1;
}

int Read_Header_Footer_Layout() {
    if (layout_loaded) Free_Layout_Rasters();
    free_font_cache();
    const KVL_DEVICE* device = KVL_RUN_DEVICE;
    std::string folder, file;
    if (device) {
        const int kind = device->settings.layout_index_kind, id = device->settings.layout_id;
        const char* d = Get_Layout_Folder(kind, id);
        const char* p = Get_Layout_File(kind, id);
        if (d && p) folder = d, file = p;
    }
    if (!file.empty()) {
        if (FILE* f = std::fopen(plat_native(file).c_str(), "rb")) {
            const bool read = read_layout(f, folder);
            std::fclose(f);
            if (read) {
                layout_loaded = true;
                return 1;
            }
        }
    }
    return error_picture(file);
}

int Free_Layout_Rasters() {
    clear_part(header_part);
    clear_part(footer_part);
    layout_loaded = false;
    free_font_cache();
    return 1;
}

int Copy_Layout_Header() {
    return copy_part(header_part, &KVL_PAGE_HEADER);
}
int Copy_Layout_Footer() {
    return copy_part(footer_part, &KVL_PAGE_FOOTER);
}

int Draw_Layout_Header_Fields() {
    draw_fields(header_part, &KVL_PAGE_HEADER);
    return 1;
}

int Draw_Layout_Footer_Fields() {
    draw_fields(footer_part, &KVL_PAGE_FOOTER);
    return 1;
}
