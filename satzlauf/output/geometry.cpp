// Page geometry of a print run: scaling, print range and resolution folders.
#include "kvloutput/geometry.h"
#include "kvloutput/driver.h"
#include "kvloutput/viewer.h"

#include "qvecurob.h"

#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Works out where and what a run prints: device resolution and scale factors, margins and print
// area in pixels, the pages wanted, and the folders searched at that resolution.
// Driver_Set_Page_Records gives the current driver its page and resolution records before opening
// it, while Setup_Page_Geometry computes the size from the device settings alone and can report it
// to the viewer. Parse_Page_Range turns the range settings into spans that Page_Number_In_Range
// tests. Results are kept in globals shared with the driver layer, so the resolution must be set
// before margins are computed.
int KVL_DEVICE_RES_X = 300, KVL_DEVICE_RES_Y = 300;
float KVL_SCALE_X = 1.01f, KVL_SCALE_Y = 1.01f;
int KVL_GRAPHIC_DIV_X = 1, KVL_GRAPHIC_DIV_Y = 1;

int KVL_PAGE_WIDTH = 0, KVL_PAGE_HEIGHT = 0;
int KVL_LEFT_MARGIN_ODD = 0, KVL_LEFT_MARGIN_EVEN = 0;
int KVL_TOP_MARGIN_ODD = 0, KVL_TOP_MARGIN_EVEN = 0;
int KVL_LEFT_MARGIN = 0, KVL_TOP_MARGIN = 0;
int KVL_PRINT_WIDTH = 0, KVL_PRINT_HEIGHT = 0;
const float* KVL_JOB_MARGINS = nullptr;

int KVL_PAGE_NUMBER = 1;
int KVL_SHEET_NUMBER = 1;

int KVL_FIRST_PAGE = 1, KVL_LAST_PAGE = 1 + 999999;
KVL_PAGE_SPAN* KVL_PAGE_LIST = nullptr;
// -1 means no list, so only the first and last page count; 0 means a list without spans, which
// matches no page.
int KVL_PAGE_LIST_COUNT = -1;
int KVL_PRINT_SELECTION = 0;
int KVL_MIRROR_LEFT_RIGHT = 0;
int KVL_MIRROR_TOP_BOTTOM = 0;

KVL_RANGE_SETTINGS KVL_DEVICE_RANGE = {KVL_RANGE_ALL, "", 0, 0};

KVL_RESOLUTION_FOLDERS KVL_FOLDERS;
std::string KVL_PRINT_LANGUAGE;
std::string KVL_HEADER_PICTURE_NAME;

namespace {
// Allocated slots in KVL_PAGE_LIST; must drop to 0 whenever the list is freed, or append_span
// would write without allocating.
int page_list_capacity = 0;
}

void Set_Device_Resolution(int dpi_x, int dpi_y) {
    KVL_DEVICE_RES_X = dpi_x;
    KVL_DEVICE_RES_Y = dpi_y;
    KVL_SCALE_X = float(dpi_x) * 1.01f / 300.0f;
    KVL_SCALE_Y = float(dpi_y) * 1.01f / 300.0f;
    KVL_GRAPHIC_DIV_X = KVL_GRAPHIC_DIV_Y = 1;
}

// Cuts towards zero twice, before and after the division: 210 mm at 300 dpi is 63000 / 25.4 =
// 2480.3, so 2480.
int Mm_To_Pixels(float mm, int dpi) { return int(float(int(float(dpi) * mm)) / 25.4f); }

namespace {
// The product is formed in single precision like the factors themselves.
int scaled(int length, float factor) {
    if (length == 0) return 0;
    float p = float(length < 0 ? -(long long)length : length) * factor;
    int v = int(p);
    // A length other than zero keeps at least one pixel: 1 at 150 dpi times 0.505 would be cut to
    // 0 and a thin line would vanish.
    if (v < 1) v = 1;
    return length < 0 ? -v : v;
}
} // namespace

int Scale_To_Device_X(int length) { return scaled(length, KVL_SCALE_Y); }
int Scale_To_Device_Y(int length) { return scaled(length, KVL_SCALE_X); }
int Scale_Line_Width(int, int, int width) { return scaled(width, KVL_SCALE_X); }

void Compute_Page_Margins(const KVL_PAGE_RECORD* p, float w, float h) {
    if (!p) return;
    float left = p->left, right = p->right, top = p->top, bottom = p->bottom;
    // Four millimetre values in the order left, right, top, bottom that replace the record's
    // margins; the unprintable limits below still apply to them.
    if (KVL_JOB_MARGINS) {
        left = KVL_JOB_MARGINS[0], right = KVL_JOB_MARGINS[1];
        top = KVL_JOB_MARGINS[2], bottom = KVL_JOB_MARGINS[3];
    }
    if (left < p->unprintable_left) left = p->unprintable_left;
    if (right < p->unprintable_right) right = p->unprintable_right;
    if (top < p->unprintable_top) top = p->unprintable_top;
    if (bottom < p->unprintable_bottom) bottom = p->unprintable_bottom;
    // For even pages alone the sides trade places here, because Parse_Page_Range turns mirroring
    // off for such a run and the odd page's margin is used throughout. Swapping after the limits
    // lets each side be checked against its own unprintable strip.
    if (KVL_PRINT_SELECTION == 2) std::swap(left, right);
    const int dx = KVL_DEVICE_RES_X, dy = KVL_DEVICE_RES_Y;
    KVL_LEFT_MARGIN_ODD = Mm_To_Pixels(left - p->origin_x, dx);
    KVL_LEFT_MARGIN_EVEN = Mm_To_Pixels(right - p->origin_x, dx);
    KVL_PRINT_WIDTH = Mm_To_Pixels(p->paper_width - left - right - w, dx);
    KVL_TOP_MARGIN_ODD = Mm_To_Pixels(top - p->origin_y, dy);
    KVL_TOP_MARGIN_EVEN = Mm_To_Pixels(bottom - p->origin_y, dy);
    KVL_PRINT_HEIGHT = Mm_To_Pixels(p->paper_height - top - bottom - h, dy);
    if (KVL_LEFT_MARGIN_ODD < 0) KVL_LEFT_MARGIN_ODD = 0;
    if (KVL_LEFT_MARGIN_EVEN < 0) KVL_LEFT_MARGIN_EVEN = 0;
    if (KVL_TOP_MARGIN_ODD < 0) KVL_TOP_MARGIN_ODD = 0;
    KVL_LEFT_MARGIN = KVL_LEFT_MARGIN_ODD;
    KVL_TOP_MARGIN = KVL_TOP_MARGIN_ODD;
}

int Resolution_Class(int r) {
    if (r == 0) return 300;
    if (r < 240) return 180;
    if (r < 330) return 300;
    if (r < 450) return 360;
    if (r < 660) return 300;
    if (r < 800) return 360;
    // Picks the class whose multiples r overshoots by the smaller fraction: 1200 is 3.33 times 360
    // and 4.0 times 300, so 300; 1440 is 4.0 times 360 and 4.8 times 300, so 360. A tie such as
    // 1800 goes to 300.
    double f360 = r / 360.0 - std::floor(r / 360.0), f300 = r / 300.0 - std::floor(r / 300.0);
    return f360 >= f300 ? 300 : 360;
}

KVL_DEVICE_PAGE KVL_DEVICE_PAGE_SETTINGS = {20, 15, 15, 15, 210, 297, 0, 2};

namespace {
// The records of the run's driver: a driver keeps one of each.
KVL_PAGE_RECORD page_record;
// The driver gets pointers to these two records, so a later Driver_Set_Page_Records overwrites
// what an earlier driver still points to.
KVL_RESOLUTION_RECORD resolution_record;
} // namespace

int Driver_Set_Page_Records(int* width, int* height) {
    KVL_OUTPUT_DRIVER* d = KVL_CURRENT_DRIVER;
    if (!d) return 0;
    const KVL_DEVICE_PAGE& dev = KVL_DEVICE_PAGE_SETTINGS;
    page_record = KVL_PAGE_RECORD{};
    std::snprintf(page_record.name, sizeof page_record.name, " ");
    page_record.name_length = 1;
    page_record.left = dev.left, page_record.right = dev.right;
    page_record.top = dev.top, page_record.bottom = dev.bottom;
    page_record.paper_width = dev.paper_width, page_record.paper_height = dev.paper_height;
    resolution_record = KVL_RESOLUTION_RECORD{};
    std::snprintf(resolution_record.name, sizeof resolution_record.name, " ");
    resolution_record.name_length = 1;
    resolution_record.dpi_x = resolution_record.dpi_y = dev.printer_resolution > 0 ? dev.printer_resolution : 300;
    d->device_raster_class = dev.raster_class;
    d->page_record_count = d->resolution_record_count = 1;
    d->page_record_index = d->resolution_record_index = 0;
    // Set before query_device and open, which both receive d; viewer_open refuses to run without
    // page records.
    d->page_records = &page_record;
    d->resolution_records = &resolution_record;
    if (d->query_device && !d->query_device(0, d)) return 0;
    Set_Device_Resolution(resolution_record.dpi_x, resolution_record.dpi_y);
    if (!d->open || !d->open(width, height, d)) return 0;
    KVL_DRIVER_FLAGS = d->query_flags ? d->query_flags() : d->flags;
    // The open may have chosen a resolution class; the factors follow the
    // device until the page geometry fixes them.
    KVL_SCALE_X = float(resolution_record.dpi_x) * 1.01f / 300.0f;
    KVL_SCALE_Y = float(resolution_record.dpi_y) * 1.01f / 300.0f;
    Set_Resolution_Folders(std::max(resolution_record.dpi_x, resolution_record.dpi_y), nullptr);
    return 1;
}

int Setup_Page_Geometry(int* width, int* height, FILE* viewer_control) {
    const KVL_DEVICE_PAGE& dev = KVL_DEVICE_PAGE_SETTINGS;
    // Pixel sizes here use the class, not the printer's own resolution: 600 dpi is laid out at
    // 300, and 0 also gives 300.
    const int k = Resolution_Class(dev.printer_resolution);
    float left = dev.left, right = dev.right;
    if (KVL_PRINT_SELECTION == 2) std::swap(left, right);
    const int w = Mm_To_Pixels(dev.paper_width - left - right, k);
    const int h = Mm_To_Pixels(dev.paper_height - dev.top - dev.bottom, k);
    if (width) *width = w;
    if (height) *height = h;
    // The viewer is told only when the stream passed in is its control file; with another stream
    // or null the sizes go to the caller alone.
    const bool viewer = viewer_control && viewer_control == Viewer_Control_File();
    if (viewer)
        Viewer_Ctrl_Page_Geometry(w, h, Mm_To_Pixels(left, k), Mm_To_Pixels(dev.top, k),
                                  Mm_To_Pixels(right, k), Mm_To_Pixels(dev.bottom, k),
                                  KVL_DEVICE_RANGE.duplex_mode);
    Set_Device_Resolution(k, k);
    Set_Resolution_Folders(k, nullptr);
    const char* basic = CurOb_Basicname();
    if (viewer && basic && *basic) Viewer_Ctrl_Object_Name(basic);
    return 1;
}

// ---- Print range ---------------------------------------------------------------

char* Normalize_Page_List(char* text) {
    if (!text) return text;
    std::size_t n = std::strlen(text);
    // Rebuilds the list as numbers joined by '-' or ',': "3 - 5; 8x" becomes "3-5,8" and is padded
    // with spaces to its old length. Each separator stands for at least one character of the
    // source, so the result fits in place.
    std::string out;
    std::size_t i = 0;
    while (i < n && !std::isdigit((unsigned char)text[i])) ++i;
    while (i < n) {
        while (i < n && std::isdigit((unsigned char)text[i])) out += text[i++];
        std::size_t run = i;
        while (i < n && !std::isdigit((unsigned char)text[i])) ++i;
        if (i >= n) break; // trailing characters go
        std::string between;
        for (std::size_t k = run; k < i; ++k)
            if (text[k] != ' ') between += text[k];
        // Only a lone hyphen, spaces aside, makes a range; "1 2" and "1--2" both become "1,2".
        out += between == "-" ? '-' : ',';
    }
    std::memcpy(text, out.data(), out.size());
    std::memset(text + out.size(), ' ', n - out.size());
    return text;
}

namespace {
// Needs a count of 0 or more, which Parse_Page_Range sets first. Room grows by 20 spans at a time,
// and if that fails the old list stays valid.
bool append_span(int from, int to) {
    if (KVL_PAGE_LIST_COUNT >= page_list_capacity) {
        int cap = page_list_capacity + 20;
        auto* p = static_cast<KVL_PAGE_SPAN*>(
            std::realloc(KVL_PAGE_LIST, std::size_t(cap) * sizeof(KVL_PAGE_SPAN)));
        if (!p) return false;
        KVL_PAGE_LIST = p;
        page_list_capacity = cap;
    }
    KVL_PAGE_LIST[KVL_PAGE_LIST_COUNT++] = {from, to};
    return true;
}

// A decimal number at *p (no sign); false when none stands there.
bool read_number(const char*& p, int& v) {
    if (!std::isdigit((unsigned char)*p)) return false;
    long long x = 0;
    while (std::isdigit((unsigned char)*p)) {
        // The value stops growing at nine digits, which fit an int, and further digits are
        // swallowed: 1234567890 reads as 123456789.
        if (x < 100000000) x = x * 10 + (*p - '0');
        ++p;
    }
    v = int(x);
    return true;
}
} // namespace

void Clear_Page_Range() {
    std::free(KVL_PAGE_LIST);
    KVL_PAGE_LIST = nullptr;
    page_list_capacity = 0;
    KVL_PAGE_LIST_COUNT = -1;
    KVL_FIRST_PAGE = 1;
    KVL_LAST_PAGE = 1 + 999999;
}

// b is added to each page number read and a is the lowest page allowed: with a = 1 and b = 2,
// "3-5,8" gives the spans 5-7 and 10, first page 5 and last page 10.
int Parse_Page_Range(int a, int b) {
    if (KVL_DEVICE_RANGE.range == KVL_RANGE_SELECTED) {
        KVL_FIRST_PAGE = 1;
        KVL_LAST_PAGE = 0;
        KVL_PAGE_LIST_COUNT = 0;
        KVL_DEVICE_RANGE.page_list[sizeof KVL_DEVICE_RANGE.page_list - 1] = 0;
        Normalize_Page_List(KVL_DEVICE_RANGE.page_list);
        const char* p = KVL_DEVICE_RANGE.page_list;
        bool any = false;
        for (;;) {
            int from, to;
            if (!read_number(p, from)) break;
            to = from;
            if (*p == '-') {
                ++p;
                if (!read_number(p, to)) break;
            }
            from += b;
            to += b;
            // With a = 4 and b = 0, "1-6" shrinks to 4-6, while "1-2" now ends below its start and
            // is dropped, as is a reversed span such as "7-3".
            if (from < a) from = a;
            if (to >= from) {
                if (!append_span(from, to)) break;
                if (!any || from < KVL_FIRST_PAGE) KVL_FIRST_PAGE = from;
                if (!any || to > KVL_LAST_PAGE) KVL_LAST_PAGE = to;
                any = true;
            }
            if (*p != ',') break;
            ++p;
        }
    } else {
        KVL_PAGE_LIST_COUNT = -1;
        KVL_FIRST_PAGE = a + b;
        KVL_LAST_PAGE = a + b + 999999;
    }
    KVL_PRINT_SELECTION = KVL_DEVICE_RANGE.selection;
    KVL_MIRROR_LEFT_RIGHT = KVL_MIRROR_TOP_BOTTOM = 0;
    // Mirroring trades margins between odd and even pages, so it stays off when only one kind is
    // printed.
    if (KVL_PRINT_SELECTION != 0) return KVL_PRINT_SELECTION;
    if (KVL_DEVICE_RANGE.duplex_mode == KVL_DUPLEX_SWAP_SIDES) KVL_MIRROR_LEFT_RIGHT = 1;
    else if (KVL_DEVICE_RANGE.duplex_mode == KVL_DUPLEX_SWAP_TOP_BOTTOM) KVL_MIRROR_TOP_BOTTOM = 1;
    return KVL_PRINT_SELECTION;
}

int Format_Page_Range(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string s;
    char part[32];
    if (KVL_DEVICE_RANGE.range == KVL_RANGE_SELECTED && KVL_PAGE_LIST_COUNT >= 0) {
        for (int i = 0; i < KVL_PAGE_LIST_COUNT; ++i) {
            const KVL_PAGE_SPAN& r = KVL_PAGE_LIST[i];
            if (r.from == r.to) std::snprintf(part, sizeof part, "%d", r.from);
            else std::snprintf(part, sizeof part, "%d-%d", r.from, r.to);
            if (i) s += ',';
            s += part;
        }
    } else {
        std::snprintf(part, sizeof part, "%d-%d", KVL_FIRST_PAGE, KVL_LAST_PAGE);
        s = part;
    }
    std::snprintf(buffer, std::size_t(size), "%s", s.c_str());
    return int(std::strlen(buffer));
}

bool Page_Number_In_Range(int n) {
    // The outer limits also serve runs without a list. With spans 3-5 and 8, page 6 passes here
    // but fails the list.
    if (n < KVL_FIRST_PAGE || n > KVL_LAST_PAGE) return false;
    if (KVL_PAGE_LIST_COUNT >= 0) {
        bool found = false;
        for (int i = 0; i < KVL_PAGE_LIST_COUNT && !found; ++i)
            found = n >= KVL_PAGE_LIST[i].from && n <= KVL_PAGE_LIST[i].to;
        if (!found) return false;
    }
    if (KVL_PRINT_SELECTION == 1) return n % 2 != 0;
    if (KVL_PRINT_SELECTION == 2) return n % 2 == 0;
    return true;
}

// ---- Resolution folders ----------------------------------------------------------

namespace {
bool folder_exists(const std::string& path) { return plat_fs_is_dir(plat_native(path).c_str()); }
bool file_exists(const std::string& path) { return plat_fs_exists(plat_native(path).c_str()); }
} // namespace

const char* Resolution_Folder_Name(int dpi) {
    // Any value other than 180 and 300 gets the 360 folder; Setup_Page_Geometry passes the
    // resolution class, which is one of the three.
    return dpi == 180 ? "\\F180X180" : dpi == 300 ? "\\F300X300" : "\\F360X360";
}

void Set_Resolution_Folders(int dpi, const char* program_name) {
    const std::string f = Resolution_Folder_Name(dpi);
    KVL_RESOLUTION_FOLDERS& d = KVL_FOLDERS;
    d.base = plat_env_str("DATA") + f;
    d.no_independent_folder = 1;
    // These folders start at the base, so they have a value even when no program path is known.
    d.program_res = d.program_indep = d.language[0] = d.language[1] = d.base;
    d.header_picture.clear();

    std::string layout = plat_env_str("TROVTOP") + "\\layout";
    d.layout = folder_exists(layout) ? layout + f : d.base;

    std::string program;
    if (program_name && *program_name) {
        program = plat_env_str("EXEC") + "\\" + program_name;
    } else {
        const char* p = CurOb_Programpath();
        if (p && *p) program = p;
    }
    if (!program.empty()) {
        d.program_res = folder_exists(program + f) ? program + f : d.base;
        if (folder_exists(program + "\\F___X___")) {
            d.program_indep = program + "\\F___X___";
            d.no_independent_folder = 0;
        } else {
            d.program_indep = d.program_res;
        }
        // Must follow the two program folders, from which the language folders are built.
        Set_Language_Folders();
    }
    if (!KVL_HEADER_PICTURE_NAME.empty()) {
        const std::string& n = KVL_HEADER_PICTURE_NAME;
        // The first folder that holds the picture wins, language folders ahead of the program's;
        // if none does, the path in the independent folder is stored unchecked.
        for (const std::string* dir : {&d.language[0], &d.language[1], &d.program_res})
            if (file_exists(*dir + "\\" + n)) {
                d.header_picture = *dir + "\\" + n;
                break;
            }
        if (d.header_picture.empty()) d.header_picture = d.program_indep + "\\" + n;
    }
}

void Set_Language_Folders() {
    KVL_RESOLUTION_FOLDERS& d = KVL_FOLDERS;
    if (KVL_PRINT_LANGUAGE.empty()) {
        d.language[0] = d.program_res;
        d.language[1] = d.program_indep;
        return;
    }
    std::string one = d.program_indep + "\\" + KVL_PRINT_LANGUAGE;
    // Settled first because language[0] falls back to it: with a language folder only under the
    // independent one, both entries name that folder.
    d.language[1] = folder_exists(one) ? one : d.program_indep;
    std::string zero = d.program_res + "\\" + KVL_PRINT_LANGUAGE;
    d.language[0] = folder_exists(zero) ? zero : d.language[1];
}

const std::string& Font_Folder_Alternative(int n) {
    static const std::string none;
    switch (n) {
    case 0: return KVL_FOLDERS.language[0];
    case 1: return KVL_FOLDERS.language[1];
    case 2: return KVL_FOLDERS.program_res;
    case 3: return KVL_FOLDERS.program_indep;
    case 4: return KVL_FOLDERS.base;
    default: return none;
    }
}
