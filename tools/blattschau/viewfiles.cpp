// Reading the viewer's control and data files back into pages and
// bookmarks, and writing them as PNG pictures or one PDF.
#include "viewfiles.h"

#include "plat/png.h"
#include "plat/print.h"
#include "plat/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Record tags of the data file.
enum { END_PAGE = 0, MONO_PLAIN = 1, ROW_INDEX = 2, COLOR = 3, MONO = 4, RGB_PLAIN = 24, RGBA_PLAIN = 32 };

// Binary mode matters for the data file, since the page offsets count its bytes as stored. An
// empty file counts as read.
bool read_whole(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The messages here are CP850 text while path names are UTF-8, so a name is converted before it is
// joined to a message.
std::string shown(const std::string& native) { return plat_utf8_to_cp850(native); }

// The rank of a bookmark below its group: level 1, level 2, chapter
// title, lower levels.
int rank_of(int code) {
    switch (code) {
    case 22: return 1;
    case 23: return 2;
    case 1: return 3;
    default: return 4;
    }
}

// Little-endian: the bytes 2C 01 00 00 give 300. The caller must have checked that four bytes are
// there. The step through uint8_t keeps bytes from 80 up from being sign-extended.
int32_t int32_at(const std::string& d, size_t at) {
    return int32_t(uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
                   uint32_t(uint8_t(d[at + 3])) << 24);
}

// Turns a 1-bit sheet into three bytes per pixel, white first and then black for each set bit.
// Afterwards mono is empty and only rgb holds the picture, so code must ask `colour` before
// touching either buffer. A second call changes nothing.
void to_colour(VIEW_SHEET* s) {
    if (s->colour) return;
    s->rgb.assign(size_t(s->width) * s->height * 3, 0xFF);
    const size_t stride = size_t(s->width + 7) / 8;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (s->mono[y * stride + size_t(x >> 3)] & (0x80 >> (x & 7)))
                std::memset(&s->rgb[(size_t(y) * s->width + x) * 3], 0, 3);
    s->mono.clear();
    s->colour = true;
}

// A 1-bit row (bytes as the page raster holds them) at sheet row y, from
// column x0 (a multiple of no particular number: bits are shifted).
void put_mono_row(VIEW_SHEET* s, int x0, int y, int pixels, const unsigned char* bytes, size_t n) {
    if (y < 0 || y >= s->height) return;
    // Bytes beyond the page's width are ignored, so an overlong row cannot run into the right
    // margin.
    n = std::min(n, size_t(pixels + 7) / 8);
    if (s->colour) {
        unsigned char* line = &s->rgb[size_t(y) * s->width * 3];
        // On a colour sheet only the set bits are painted; clear bits leave the colours already
        // there.
        for (size_t i = 0; i < n * 8 && int(i) < pixels; ++i)
            if (bytes[i >> 3] & (0x80 >> (i & 7)) && x0 + int(i) < s->width) std::memset(line + (x0 + i) * 3, 0, 3);
        return;
    }
    const size_t stride = size_t(s->width + 7) / 8;
    unsigned char* line = &s->mono[size_t(y) * stride];
    // Each source byte is spread over two sheet bytes when x0 is not a multiple of 8. With x0 = 2
    // the shift is 2, and FF adds 3F to byte 0 and C0 to byte 1.
    const int shift = x0 & 7;
    const size_t at = size_t(x0 >> 3);
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = bytes[i];
        if (!b) continue;
        // Clears the padding bits after the last pixel, which would otherwise show as ink in the
        // margin: with 60 pixels the mask for byte 7 is F0.
        if (int(i) == (pixels - 1) / 8 && pixels % 8) b &= static_cast<unsigned char>(0xFF << (8 - pixels % 8));
        if (at + i < stride) line[at + i] |= static_cast<unsigned char>(b >> shift);
        if (shift && at + i + 1 < stride) line[at + i + 1] |= static_cast<unsigned char>(b << (8 - shift));
    }
}

// A colour row of pixels (blue, green, red) at sheet row y from column x0;
// white pixels leave the sheet as it is.
void put_colour_row(VIEW_SHEET* s, int x0, int y, const std::vector<unsigned char>& bgr) {
    if (y < 0 || y >= s->height) return;
    // Must come before the pointer below is taken, because a 1-bit sheet has no rgb buffer yet.
    // Even an all-white row turns the sheet to colour.
    to_colour(s);
    unsigned char* line = &s->rgb[size_t(y) * s->width * 3];
    const int n = int(bgr.size() / 3);
    for (int i = 0; i < n && x0 + i < s->width; ++i) {
        const unsigned char* p = &bgr[size_t(i) * 3];
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
        std::memcpy(line + size_t(x0 + i) * 3, p, 3);
    }
}

// Undoes the run-length code: units of `unit` bytes; false on a header
// that does not occur or a run cut short.
bool expand_runs(const unsigned char* in, size_t n, size_t unit, std::vector<unsigned char>* out) {
    out->clear();
    for (size_t j = 0; j < n;) {
        const int h = in[j++];
        // Headers 1 to 127 announce that many literal units, 130 to 255 repeat the one following
        // unit h - 128 times. With 3-byte units, 82 FF 00 00 gives two red pixels.
        if (h == 0 || h == 128 || h == 129) return false;
        if (h < 128) {
            const size_t take = size_t(h) * unit;
            // Checked before copying, so a damaged length never reads past the record.
            if (j + take > n) return false;
            out->insert(out->end(), in + j, in + j + take);
            j += take;
        } else {
            if (j + unit > n) return false;
            for (int k = 0; k < h - 128; ++k) out->insert(out->end(), in + j, in + j + unit);
            j += unit;
        }
    }
    return true;
}

} // namespace

// Gives 0xRRGGBB for either kind of sheet; positions outside it are white. The colour buffer holds
// blue, green, red, hence red from p[2].
uint32_t VIEW_SHEET::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFF;
    if (colour) {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return mono[size_t(y) * ((width + 7) / 8) + size_t(x >> 3)] & (0x80 >> (x & 7)) ? 0u : 0xFFFFFFu;
}

// Takes the control lines in file order, because a bookmark's page follows from how many page
// lines precede it, and works out the nesting in a second pass. *f is cleared first; after a false
// return it may hold part of the files, and *why gives the reason.
bool Read_View_Files(const std::string& base, VIEW_FILES* f, std::string* why) {
    *f = VIEW_FILES{};
    std::string control;
    if (!read_whole(base + ".CTR", &control)) {
        *why = "Die Steuerdatei " + shown(base) + ".CTR l\x84sst sich nicht lesen";
        return false;
    }
    if (!read_whole(base + ".DAT", &f->data)) {
        *why = "Die Datendatei " + shown(base) + ".DAT l\x84sst sich nicht lesen";
        return false;
    }
    std::istringstream in(control);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // A carriage return is dropped, so both kinds of line end are read. Empty lines are
        // skipped before `number` is raised, so they do not count for the rule on the first line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        // The code's characters stay alive while `end` points into them.
        const std::string head = colon == std::string::npos ? std::string() : line.substr(0, colon);
        char* end = nullptr;
        const long code = colon == std::string::npos ? -1 : std::strtol(head.c_str(), &end, 10);
        // The code is at most two characters before the first colon and must be a number
        // throughout: " 5:" gives 5, "20:" gives 20. Later colons belong to the text.
        if (colon == std::string::npos || colon > 2 || code < 0 || (end && *end)) {
            *why = "Zeile " + std::to_string(number + 1) + " der Steuerdatei ist keine Steuerzeile";
            return false;
        }
        ++number;
        VIEW_LINE l{int(code), line.substr(colon + 1)};
        f->lines.push_back(l);
        if (code == 0 && number == 1) {
            // All eight numbers must be present. The limits bound the size of the sheet that
            // Decode_View_Page later allocates from these values.
            if (std::sscanf(l.text.c_str(), "%d %d %d %d %d %d %d %d", &f->width, &f->height, &f->left, &f->top,
                            &f->right, &f->bottom, &f->swap_sides, &f->swap_top_bottom) != 8 ||
                f->width <= 0 || f->height <= 0 || f->left < 0 || f->top < 0 || f->right < 0 || f->bottom < 0 ||
                f->width > 32000 || f->height > 100000 || f->sheet_width() > 40000 || f->sheet_height() > 100000) {
                *why = "Die Seitengeometrie (Zeile 0) der Steuerdatei ist unbrauchbar";
                return false;
            }
        } else if (number == 1) {
            *why = "Die Steuerdatei beginnt nicht mit der Seitengeometrie (Zeile 0)";
            return false;
        } else if (code == 9) {
            // The line " 9: 0: ABCD" leaves the text " 0: ABCD" and so the name ABCD; a text
            // without that prefix is taken whole.
            f->object_name = l.text.rfind(" 0: ", 0) == 0 ? l.text.substr(4) : l.text;
        } else if (code == 3) {
            VIEW_PAGE p;
            // Offsets must lie within the data and may not go back. One equal to the data's size
            // passes here, and decoding that page then reports that the data ends.
            if (std::sscanf(l.text.c_str(), "%d %ld", &p.number, &p.offset) != 2 || p.offset < 0 ||
                size_t(p.offset) > f->data.size() || (!f->pages.empty() && p.offset < f->pages.back().offset)) {
                *why = "Die Seitenzeile \"" + line + "\" passt nicht zur Datendatei";
                return false;
            }
            f->pages.push_back(p);
        } else if (code == 1 || code == 2 || code == 20 || code == 22 || code == 23) {
            VIEW_MARK m;
            m.code = int(code);
            m.text = l.text;
            m.page = int(f->pages.size()); // the page that goes out next
            f->marks.push_back(m);
        } else if (code == 21) {
            // A group's end has no title; it is kept in order only so that the pass below can
            // close the group, and is dropped there.
            VIEW_MARK m;
            m.code = 21;
            m.page = int(f->pages.size());
            f->marks.push_back(m);
        }
    }
    if (f->lines.empty()) {
        *why = "Die Steuerdatei ist leer";
        return false;
    }
    // A mark after the last page stands on it; the nesting by groups and
    // ranks.
    struct Open {
        int rank; // 0: a group
    };
    // Holds the ranks of the entries still open; an entry's level is the number left open above
    // it. Group, chapter (3), level 1 (1), level 2 (2) get the levels 0, 1, 1, 2, because the
    // level 1 mark closes the chapter first.
    std::vector<Open> stack;
    std::vector<VIEW_MARK> kept;
    for (VIEW_MARK& m : f->marks) {
        // Closes everything opened since the innermost group and then that group. Without an open
        // group it closes all entries.
        if (m.code == 21) {
            while (!stack.empty() && stack.back().rank != 0) stack.pop_back();
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        // With two pages, a mark after the last page line has page 2 and is set back to 1. Without
        // pages the result is 0.
        m.page = std::max(0, std::min(m.page, int(f->pages.size()) - 1));
        const int rank = m.code == 20 ? 0 : rank_of(m.code);
        // A new group closes the marks before it but not an enclosing group, so groups can nest.
        // Other marks have rank 1 or more and thus never close a group.
        if (rank == 0) {
            while (!stack.empty() && stack.back().rank != 0) stack.pop_back();
        } else {
            while (!stack.empty() && stack.back().rank >= rank) stack.pop_back();
        }
        m.level = int(stack.size());
        stack.push_back({rank});
        kept.push_back(m);
    }
    f->marks = kept;
    return true;
}

// Draws one page into *s, which may be reused from page to page as it is reset here. Records are
// read from the page's offset up to its end tag; after a false return the sheet may hold only part
// of the rows.
bool Decode_View_Page(const VIEW_FILES& f, size_t index, VIEW_SHEET* s, std::string* why) {
    if (index >= f.pages.size()) {
        *why = "Seite " + std::to_string(index + 1) + " fehlt";
        return false;
    }
    s->width = f.sheet_width();
    s->height = f.sheet_height();
    s->colour = false;
    s->rgb.clear();
    // Zero bits are white, so rows without a record stay blank. The sheet begins as 1-bit and
    // changes only when a colour row arrives.
    s->mono.assign(size_t(s->width + 7) / 8 * s->height, 0);
    const std::string& d = f.data;
    size_t i = size_t(f.pages[index].offset);
    const std::string where = " (Seite " + std::to_string(f.pages[index].number) + ")";
    int row = 0;
    std::vector<unsigned char> units, bgr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(d.data());
    while (true) {
        if (i >= d.size()) {
            *why = "Die Datendatei endet mitten in einer Seite" + where;
            return false;
        }
        const int tag = bytes[i++];
        if (tag == END_PAGE) return true;
        // Every tag but the page end is followed by four bytes: the row number for ROW_INDEX,
        // otherwise the length of the data behind them.
        if (i + 4 > d.size()) {
            *why = "Die Datendatei endet mitten in einem Satz" + where;
            return false;
        }
        const int32_t n = int32_at(d, i);
        i += 4;
        if (tag == ROW_INDEX) {
            // `row` is the next row to fill, so after row 3 was drawn an index of 1 is refused,
            // and so is a negative one. Skipping forward leaves blank rows.
            if (n < row) {
                *why = "Eine Zeilennummer geht zur\x81" "ck" + where;
                return false;
            }
            row = n;
            continue;
        }
        // The sign is tested first, since a negative length would become a huge size_t.
        if (n < 0 || i + size_t(n) > d.size()) {
            *why = "Ein Zeilensatz ist abgeschnitten" + where;
            return false;
        }
        const unsigned char* p = bytes + i;
        i += size_t(n);
        // Adds the top margin: page row 0 with a margin of 1 is sheet row 1. Each data record
        // moves on by one row, so consecutive rows need no index.
        const int y = f.top + row++;
        switch (tag) {
        case MONO:
            if (!expand_runs(p, size_t(n), 1, &units)) {
                *why = "Eine Zeile ist falsch codiert" + where;
                return false;
            }
            put_mono_row(s, f.left, y, f.width, units.data(), units.size());
            break;
        case MONO_PLAIN: put_mono_row(s, f.left, y, f.width, p, size_t(n)); break;
        case COLOR:
            if (!expand_runs(p, size_t(n), 3, &units)) {
                *why = "Eine Zeile ist falsch codiert" + where;
                return false;
            }
            // Units are red, green, blue.
            bgr.resize(units.size());
            for (size_t k = 0; k + 2 < units.size(); k += 3)
                bgr[k] = units[k + 2], bgr[k + 1] = units[k + 1], bgr[k + 2] = units[k];
            put_colour_row(s, f.left, y, bgr);
            break;
        case RGB_PLAIN:
        case RGBA_PLAIN: {
            const size_t b = tag == RGB_PLAIN ? 3 : 4;
            bgr.clear();
            // These pixels are copied in the order blue, green, red that the sheet uses. Of four
            // bytes the last is dropped, and an incomplete pixel at the end is ignored.
            for (size_t k = 0; k + b <= size_t(n); k += b) bgr.insert(bgr.end(), p + k, p + k + 3);
            put_colour_row(s, f.left, y, bgr);
            break;
        }
        default:
            *why = "Unbekannter Satz " + std::to_string(tag) + " in der Datendatei" + where;
            return false;
        }
    }
}

// Converts the pixels to millimetres at each resolution and takes the first that gives a known
// paper within 1.5 mm. 1488 x 2104 pixels at 180 dpi are about 210 x 297 mm, which is A4.
int View_Sheet_Resolution(const VIEW_FILES& f) {
    // The common formats first: an A4 sheet at 180 dpi has the pixels of
    // an A6 sheet at 360 dpi.
    static const double formats[][2] = {{210, 297}, {297, 420}, {215.9, 279.4}, {215.9, 355.6}, {148, 210},
                                        {420, 594}, {594, 841}, {841, 1189}, {250, 353}, {176, 250},
                                        {105, 148}};
    for (const auto& p : formats)
        for (int k : {300, 180, 360}) {
            const double w = f.sheet_width() * 25.4 / k, h = f.sheet_height() * 25.4 / k;
            // The second turn compares the sheet lying across: 5953 x 4209 at 360 dpi is 420 x 297
            // mm, A3 on its side.
            for (int turn = 0; turn < 2; ++turn)
                if (std::fabs(w - p[turn]) <= 1.5 && std::fabs(h - p[1 - turn]) <= 1.5) return k;
        }
    return 300;
}

// The pattern becomes the format of snprintf with a single int behind it, so any other conversion
// would read an argument that was not passed.
bool View_Pattern_Ok(const std::string& p) {
    int conversions = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%') continue;
        if (i + 1 < p.size() && p[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < p.size() && std::strchr("-0 +", p[j])) ++j;
        int digits = 0;
        while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j]))) ++j, ++digits;
        // At most two digits of width are allowed, leading zeros counting as flags: %03d passes,
        // %123d does not. A precision or length modifier fails because d, i or u must come next.
        if (digits > 2 || j >= p.size() || (p[j] != 'd' && p[j] != 'i' && p[j] != 'u')) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

// Files are named by the page number in the control file, not by position. It stops at the first
// failure and leaves the pictures already written; without pages it succeeds and writes nothing.
bool Write_View_PNGs(const VIEW_FILES& f, const std::string& pattern, std::string* why) {
    if (!View_Pattern_Ok(pattern)) {
        *why = "Der Name der Seiten muss genau eine Zahl (%d) enthalten";
        return false;
    }
    VIEW_SHEET s;
    std::vector<uint32_t> px;
    for (size_t k = 0; k < f.pages.size(); ++k) {
        if (!Decode_View_Page(f, k, &s, why)) return false;
        px.resize(size_t(s.width) * s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) px[size_t(y) * s.width + x] = s.pixel(x, y);
        char name[4096];
        const int n = std::snprintf(name, sizeof name, pattern.c_str(), f.pages[k].number);
        // snprintf returns the length it needed, so a name too long for the buffer is refused
        // rather than used cut off.
        if (n < 0 || n >= int(sizeof name) || plat_png_write(name, px.data(), s.width, s.height, s.width) != 0) {
            *why = "Seite " + std::to_string(f.pages[k].number) + " l\x84sst sich nicht als PNG schreiben";
            return false;
        }
    }
    return true;
}

bool Write_View_PDF(const VIEW_FILES& f, const std::string& pdf, std::string* why) {
    if (f.pages.empty()) {
        *why = "Die Viewer-Dateien enthalten keine Seite";
        return false;
    }
    const int dpi = View_Sheet_Resolution(f);
    const std::string title = f.object_name.empty() ? std::string("Drucklisten") : f.object_name;
    std::string reason;
    PLAT_PRINT_JOB* job = plat_pdf_doc_start(pdf.c_str(), title.c_str(), dpi, dpi, f.sheet_width(),
                                             f.sheet_height(), &reason);
    if (!job) {
        *why = reason;
        return false;
    }
    VIEW_SHEET s;
    for (size_t k = 0; k < f.pages.size(); ++k) {
        // The page is begun only after decoding succeeded, so a damaged page adds nothing to the
        // job.
        bool ok = Decode_View_Page(f, k, &s, why) && plat_print_page_begin(job) == 0;
        if (ok) {
            ok = s.colour ? plat_print_put_colour(job, 0, 0, s.rgb.data(), s.width * 3, s.width, s.height, 3, 1, 1) == 0
                          : plat_print_put_mono(job, 0, 0, s.mono.data(), (s.width + 7) / 8, s.width, s.height, 0, 1,
                                                1) == 0;
            // The page end stands before `&& ok` so that a begun page is also closed when drawing
            // it failed.
            ok = plat_print_page_end(job) == 0 && ok;
            if (!ok && why->empty()) *why = "PDF-Seite nicht anlegbar";
        }
        if (!ok) {
            // Every failure in the page loop must abort the job before returning, as it is still
            // open here.
            plat_print_abort(job);
            return false;
        }
    }
    // The outline: each entry below the last one a level higher.
    std::vector<int> parents; // id of the open entry of each level
    for (const VIEW_MARK& m : f.marks) {
        // The parent is the open entry one level up, and 0 stands for the top level. Page numbers
        // go out counted from 1, while m.page counts from 0.
        const int parent = m.level > 0 && size_t(m.level) <= parents.size() ? parents[size_t(m.level) - 1] : 0;
        const int id = plat_print_outline(job, parent, m.text.c_str(), m.page + 1, true);
        // Forgets entries of the same or a deeper level before this one takes its place.
        // Read_View_Files lets the level rise by at most one per mark, so no gaps arise.
        parents.resize(size_t(m.level));
        parents.push_back(id);
    }
    std::string placed;
    if (plat_print_end(job, &reason, &placed) != 0) {
        *why = reason;
        return false;
    }
    return true;
}
