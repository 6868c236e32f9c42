// The device test page printed through the printer driver.
#include "druckhof/testpage.h"
#include "druckhof/devices.h"
#include "druckhof/printrun.h"

#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/identity.h"
#include "kvl/interp.h"
#include "kvl/prtprops.h"
#include "kvl/stroke.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/printer.h"
#include "kvlraster/draw.h"
#include "kvlraster/picture.h"
#include "kvlraster/state.h"

#include "plat/path.h"
#include "plat/print.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Prints a single page that shows the current device's paper, margins and resolution over a grid
// of pictures. The entry point at the end selects the printer driver and looks up the paper name,
// then hands over to the drawing function. That one opens the output, sets the global page state,
// builds header, body and footer, sends the page and takes everything down again. The small
// helpers work in device pixels, with lengths scaled first. The body is painted in layers, so the
// order of the drawing calls matters.
int V(int n) {
    return Scale_To_Device_X(n);
}

// Both corners belong to the rectangle, so a bar of thickness t runs from 0 to t - 1.
void solid(int x1, int y1, int x2, int y2, KVL_RASTER* r) {
    Raster_Fill_Rect(x1, y1, x2, y2, 55, r);
}

// Gives 0 without a font, for an empty text or when measuring fails, so centred and right-aligned
// callers still get a usable position.
int text_width(const BITFONT* f, const std::string& text) {
    BITFONT_BOX box{};
    if (!f || text.empty() ||
        Bitfont_String_Extent(f, 0, 0, text.data(), int(text.size()), &box) != 0)
        return 0;
    return box.px - box.ox;
}

// Takes the baseline, not the top of the line; callers holding a top edge add the font's baseline
// first.
void text_at(const BITFONT* f, int x, int baseline, const std::string& text, KVL_RASTER* r) {
    if (!f || text.empty()) return;
    Bitfont_Draw_String(f, Bitfont_Coord(x), Bitfont_Coord(baseline), text.data(), int(text.size()),
                        Put_Raster_Glyph, r);
}

std::string format_mm(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f mm", v);
    return b;
}

// Null and all-blank texts give an empty string; blanks inside the text stay.
std::string trimmed(const char* text) {
    std::string t = text ? text : "";
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

double half_mm(double v) {
    return double(int(2 * v + 1)) / 2;
}

// The picture drawn centred on the body, and its bits laid over the whole
// body in a regular grid.
void picture_grid(KVL_RASTER* body) {
    const std::string path = KVL_FOLDERS.base + "\\FOOT1.PIX";
    int w = 0, h = 0;
    // Only the two leading numbers are read here, to learn the size before drawing. A file that is
    // absent or does not start with them leaves both at 0, and the body then stays without
    // pictures.
    if (FILE* f = std::fopen(plat_native(path).c_str(), "r")) {
        if (std::fscanf(f, " %d%d", &w, &h) != 2) w = h = 0;
        std::fclose(f);
    }
    if (w <= 0 || h <= 0 || w > body->width || h > body->height) return;
    const int step_x = 2 * w, step_y = 4 * h;
    const int cx = (body->width - w) / 2, cy = (body->height - h) / 2;
    Raster_Draw_Picture_File(cx, cy, path.c_str(), body);
    // The copying below addresses the source as eight pixels to a byte, which holds for one-bit
    // rasters only; other depths keep just the centred picture.
    if (body->depth != 1) return;
    // The grid runs through the centred picture.
    const int x0 = cx % step_x, y0 = cy % step_y;
    const int first_bit = cx % 8;
    // The source is the body itself, so the centred picture must be drawn before this. For cx 450
    // the pointer goes to byte 56 of the row and first_bit is 2. The loop leaves out the centre,
    // where source and target would be the same.
    const unsigned char* bits = body->origin + (long long)cy * body->stride + cx / 8;
    for (int y = y0; y + h <= body->height; y += step_y)
        for (int x = x0; x + w <= body->width; x += step_x)
            if (x != cx || y != cy)
                Raster_Put_Bits_At(x, y, x + w - 1, y + h - 1, bits, body->stride, body, first_bit);
}

struct Row {
    std::string label, value;
    bool rule_before;
};

// The centred table of the device's values on a cleared, framed box.
void value_table(const char* name, const std::vector<Row>& rows, KVL_RASTER* body) {
    // Without the big font nothing is drawn, not even the cleared box.
    const BITFONT* f = KVL_FONT_BIG;
    if (!f) return;
    const int fh = f->height;
    const std::string title = trimmed(name);
    // A fixed sample line sets the width, so the box does not change with the values; only a
    // longer title widens it.
    const int inner = std::max(text_width(f, CP850("horizontale Verschiebung:00000000000.00 mm")),
                               text_width(f, title));
    const int pad = V(20), rule = std::max(1, V(2));
    const int width = inner + 2 * pad;
    // Rows two font heights apart; a rule lies half way between two groups.
    int height = 2 * pad + fh + 2 * fh * int(rows.size());
    // Each rule adds its thickness, matching the extra step in the drawing loop. With a font
    // height of 16, pad 20, rule 2, ten rows and three rules the box is 40 + 16 + 320 + 6 = 382
    // high.
    for (const Row& row : rows)
        height += row.rule_before ? rule : 0;
    // A box larger than the body starts at 0 and is cut at the far edges instead of running
    // outside the raster.
    const int x1 = std::max(0, (body->width - width) / 2),
              y1 = std::max(0, (body->height - height) / 2);
    const int x2 = std::min(body->width - 1, x1 + width - 1),
              y2 = std::min(body->height - 1, y1 + height - 1);
    // The box is emptied first because the picture grid already covers the body.
    Raster_Fill_Rect(x1, y1, x2, y2, 0, body);
    solid(x1, y1, x2, y1 + rule - 1, body);
    solid(x1, y2 - rule + 1, x2, y2, body);
    solid(x1, y1, x1 + rule - 1, y2, body);
    solid(x2 - rule + 1, y1, x2, y2, body);
    int y = y1 + pad;
    text_at(f, x1 + (width - text_width(f, title)) / 2, y + f->baseline, title, body);
    for (const Row& row : rows) {
        y += 2 * fh;
        if (row.rule_before) {
            // Text lines are two font heights apart, so the blank strip reaches from y - fh to y
            // and the rule starts in its middle.
            solid(x1, y - fh / 2, x2, y - fh / 2 + rule - 1, body);
            y += rule;
        }
        text_at(f, x1 + pad, y + f->baseline, row.label, body);
        text_at(f, x2 - pad - text_width(f, row.value), y + f->baseline, row.value, body);
    }
}

std::string margin_label(const char* side, double least) {
    char b[80];
    std::snprintf(b, sizeof b, "%s Rand (> %.2f mm):", side, least);
    return b;
}

// Draws an angle in both outer corners, at the upper edge for the header and the lower edge for
// the footer. With height 100, n 20 and t 2 the footer's strokes fill rows 98 to 99 and 80 to 99.
void corner_marks(KVL_RASTER* r, bool top) {
    if (!r || !r->origin) return;
    const int n = V(20), t = std::max(1, V(2));
    const int y = top ? 0 : r->height - 1;
    const int ys = top ? y : y - t + 1;
    const int yl1 = top ? 0 : std::max(0, r->height - n),
              yl2 = top ? std::min(r->height, n) - 1 : r->height - 1;
    solid(0, ys, n - 1, ys + t - 1, r);
    solid(0, yl1, t - 1, yl2, r);
    solid(r->width - n, ys, r->width - 1, ys + t - 1, r);
    solid(r->width - t, yl1, r->width - 1, yl2, r);
}

} // namespace

// Needs a driver selected beforehand. Null texts or geometry are filled from the driver's records
// where it has them; an empty text counts as given and stays empty.
int Draw_Device_Test_Page(const char* device_name, const char* paper_text,
                          const char* resolution_text, const KVL_TEST_PAGE_GEOMETRY* geometry) {
    int width = 0, height = 0;
    if (!Init_Device_Output(0)) {
        End_Device_Output();
        return 0;
    }
    if (!Driver_Set_Page_Records(&width, &height)) {
        KVL_CURRENT_DRIVER = nullptr;
        End_Device_Output();
        return 0;
    }
    // What the driver found out about its page, when the caller brings none.
    KVL_TEST_PAGE_GEOMETRY g{};
    std::string paper = paper_text ? paper_text : "",
                resolution = resolution_text ? resolution_text : "";
    const KVL_OUTPUT_DRIVER* d = KVL_CURRENT_DRIVER;
    if (geometry) {
        g = *geometry;
    } else if (d && d->page_records && d->page_record_count > 0) {
        const KVL_PAGE_RECORD& p =
            d->page_records[std::clamp(int(d->page_record_index), 0, d->page_record_count - 1)];
        g = {half_mm(p.paper_width),
             half_mm(p.paper_height),
             p.left,
             p.right,
             p.top,
             p.bottom,
             p.unprintable_left,
             p.unprintable_right,
             p.unprintable_top,
             p.unprintable_bottom,
             p.origin_x,
             p.origin_y};
        // The record's name serves only when the caller gave neither geometry nor paper text. The
        // length is bounded because the field may be full, with no terminator.
        if (!paper_text) paper.assign(p.name, strnlen(p.name, sizeof p.name));
    }
    if (!resolution_text && d && d->resolution_records && d->resolution_record_count > 0) {
        const KVL_RESOLUTION_RECORD& r = d->resolution_records[std::clamp(
            int(d->resolution_record_index), 0, d->resolution_record_count - 1)];
        resolution.assign(r.name, strnlen(r.name, sizeof r.name));
    }

    Setup_Page_Geometry(&width, &height);
    KVL_PAGE_OUTPUT = 1;
    width = std::min(width, 32000);
    KVL_PAGE_WIDTH = width;
    KVL_PAGE_HEIGHT = height;
    Reset_Margins();
    Load_Bit_Fonts();
    KVL_HEADER_HEIGHT = 0;
    KVL_BODY_TOP = 0;
    KVL_BOTTOM_LIMIT = height;
    int header = 0, footer = 0;
    // Without a job identity both heights stay 0 and the body takes the whole page, less its gaps.
    if (KVL_JOB_IDENTITY.present) {
        KVL_RUN_DEVICE = KVL_CURRENT_DEVICE;
        KVL_LOGO_NUMBER = Current_Logo_Number;
        Load_Header_Footer_Layout();
        header = Build_Page_Header();
        footer = Build_Page_Footer();
        KVL_DRAW_PAGE_HEADER = Draw_Page_Header;
        KVL_DRAW_PAGE_FOOTER = Draw_Page_Footer;
        KVL_HEADER_FIELD_TEXT = Get_Header_Field_Text;
    }
    Init_Stroke_Fonts();
    Init_KVL_Interpreter();
    KVL_BLOCK_MARGIN_X = KVL_BLOCK_MARGIN_Y = 0;
    Reset_KVL_State();
    Reset_Page_State();
    Unpack_Text_Flags(KVL_FLAG_REPLACE);

    const int bar = header > 0 ? V(2) : 1;
    // Two V(2) stay free above the body and two below. With height 3000, header 200, footer 100
    // and V(2) at 4 the body gets 2684 rows, starting at 208. If nothing is left, the page still
    // goes out without a body.
    const int body_h = height - header - footer - 4 * V(2);
    if (body_h > 0) {
        if (KVL_RASTER* body = Raster_Create_Page(width, body_h)) {
            // The grid comes first: it copies pixels out of the body, and the frame or table would
            // otherwise be copied along with the picture.
            picture_grid(body);
            solid(0, 0, width - 1, bar - 1, body);
            solid(0, body_h - bar, width - 1, body_h - 1, body);
            solid(0, 0, bar - 1, body_h - 1, body);
            solid(width - bar, 0, width - 1, body_h - 1, body);
            const std::vector<Row> rows = {
                {CP850("Auflösung:"), resolution, false},
                {"Papierformat:", paper, false},
                {"Breite:", format_mm(g.paper_width), true},
                {CP850("Höhe:"), format_mm(g.paper_height), false},
                {margin_label("linker", g.least_left), format_mm(g.margin_left), true},
                {margin_label("rechter", g.least_right), format_mm(g.margin_right), false},
                {margin_label("oberer", g.least_top), format_mm(g.margin_top), false},
                {margin_label("unterer", g.least_bottom), format_mm(g.margin_bottom), false},
                {"horizontale Justierung:", format_mm(-g.origin_x), true},
                {"vertikale Justierung:", format_mm(-g.origin_y), false},
            };
            value_table(device_name, rows, body);
            Add_Placed_Block_At(body, 0, header + 2 * V(2));
        }
    }
    if (header > 0) corner_marks(&KVL_PAGE_HEADER, true);
    if (footer > 0) corner_marks(&KVL_PAGE_FOOTER, false);

    Output_Page();
    Free_Page_Furniture();
    KVL_RUN_DEVICE = nullptr;
    Free_Bit_Fonts();
    // The document must end while the driver is still set; only then is the pointer cleared and
    // the saved device record put back.
    Driver_End_Document();
    KVL_CURRENT_DRIVER = nullptr;
    End_Device_Output();
    return 1;
}

int Print_Device_Test_Page() {
    KVL_DEVICE* device = KVL_CURRENT_DEVICE;
    if (!device) return 0;
    if (!Select_Printer_Driver()) return 0;
    // The drawing function does not set these two logo hooks itself, so they must be in place
    // before it builds the header.
    KVL_GET_COMPANY_LOGO = Get_Company_Logo;
    KVL_COMPANY_LOGO_INDEX = Get_Company_Logo_Index;
    // The paper by the printer's form code; the driver's page record only
    // names the printer.
    const char* paper = nullptr;
    if (const KVL_PRINTER_SETTINGS* p = device->printer; p && p->valid) {
        // The form code lies in two bytes, low byte first: 1 and 1 give 1 + 256 = 257. Without
        // valid printer settings the paper stays null and the driver's page name is used.
        const int code =
            p->devmode_head[PLAT_DM_PAPER_SIZE] | p->devmode_head[PLAT_DM_PAPER_SIZE + 1] << 8;
        paper = Paper_Size_Name(code);
    }
    return Draw_Device_Test_Page(Device_Name(device), paper, nullptr, nullptr);
}
