// The RTF document writer: document frame, tables, paragraph frames, rows of
// side-by-side blocks, marked tables and pictures. Works at 300 dots per
// inch; a pixel is 4.8 twips.
#include "kvloutput/rtf.h"
#include "kvloutput/rtfwriter.h"

#include "druckhof/devices.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/blocktree.h"
#include "kvloutput/geometry.h"
#include "kvloutput/metafile.h"
#include "kvloutput/winfont.h"
#include "kvlraster/block.h"
#include "kvlraster/state.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvepx.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

// Asked once per RTF_Open, and the record it returns is copied into the writer. A null pointer
// here, or a null result, makes opening fail with a message.
const KVL_RTF_SETTINGS* (*KVL_RTF_SETTINGS_SOURCE)() = nullptr;
// Optional hook. When it reports a footer and page breaks are on, RTF_Gap_After leaves the gap at
// the end of a page at its full height.
int (*KVL_RTF_PAGE_FOOTER_PRESENT)() = nullptr;

namespace {

constexpr double TWIPS = 4.8; // per pixel at 300 dpi

// Truncates towards zero: 7 pixels are 33.6 twips and give 33.
int tw(double pixels) { return int(pixels * TWIPS); }
// Rounds a positive fraction up, since whole pixels only yield fractions of 0.2 and more: 7 pixels
// give int(34.5) = 34. It suits positive values only; -1 pixel would give -3, which is why
// RTF_Begin_Frame converts the height first and negates it afterwards.
int tw_up(double pixels) { return int(pixels * TWIPS + 0.9); }

// The state of the one document that can be open at a time. RTF_Open resets it, the page and block
// calls advance it, and RTF_End_Document or RTF_Abort closes the file. Because the page break,
// nesting and group origin live here, the order of calls decides what a frame writes.
struct Writer {
    RTF_OUT out;
    std::string path;     // CP850 system path of the document
    std::string native;   // where it goes
    std::string failure;  // German, CP850
    KVL_RTF_SETTINGS settings{};
    bool have_settings = false;
    // Set by the first RTF_Write_Tables. The font numbers mean nothing before that, so
    // RTF_Font_Number answers -1 until then.
    bool tables_written = false;
    int pages = 0;
    // Raised by RTF_Begin_Page and cleared by the first paragraph or table cell that carries the
    // break, so each break is written once.
    bool page_break_due = false;
    int left_margin = 0, top_margin = 0; // pixels
    // Table depth at the current point of the output: 0 outside tables, 1 in a plain row, 2 and
    // more in nested rows, which RTF spells with different words.
    int nesting = 0;
    // Origin of the group being written. With reference 2, vertical positions are given relative
    // to group_y.
    int group_x = 0, group_y = 0;
    // Filled by the tp marker of a marked table and kept until the next such marker or the next
    // RTF_Open.
    int table_params[KVL_TABLE_METRIC_COUNT] = {};
    // Index into the font table for each slot and each of its three faces. Faces with the same
    // font name share a number.
    int font_numbers[KVL_FONT_INDICES][3];
    KVL_EXPORT_FONT fonts[KVL_FONT_INDICES];
};
Writer W;

// True when paragraphs flow one after another with indents and spacing. Positioning 2 instead
// gives frames fixed coordinates, and RTF_Write_Blocks switches to it for the inside of a group.
bool relative() { return W.settings.positioning != 2; }
bool page_breaks() { return W.settings.page_breaks != 0; }

void put(const char* s) { W.out.put(s, int(std::strlen(s))); }
void putf(const char* fmt, int v) {
    char b[64];
    std::snprintf(b, sizeof b, fmt, v);
    put(b);
}
// Counterpart of RTF_Begin_Frame: ends the paragraph and closes the group opened there. The reset
// that follows keeps the frame's formatting from reaching the next text, and fs1 makes a stray
// empty paragraph as low as possible.
void frame_end() { put("\\par}\n\\pard\\s128\\plain\\fs1\n"); }

} // namespace

// ---- Output with line ends as text mode writes them ------------------------------

void RTF_OUT::put(const void* data, int length) {
    const char* p = static_cast<const char*>(data);
    for (int i = 0; i < length; ++i) {
        if (p[i] == '\n') buffer += '\r';
        buffer += p[i];
    }
    // The length is checked after the whole piece is added, so the buffer may grow beyond 64 KB
    // before it is written out.
    if (buffer.size() >= 1 << 16) flush();
}

void RTF_OUT::flush() {
    if (!file || buffer.empty()) return;
    // The error flag stays set and the bytes are dropped all the same. Writing goes on, and
    // RTF_End_Document then refuses to put the file in place.
    if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) error = true;
    buffer.clear();
}

RTF_OUT* RTF_Output() { return W.out.file ? &W.out : nullptr; }

// ---- Path, settings and failure ----------------------------------------------------

void Set_RTF_Export_Path(const char* path) { W.path = path ? path : ""; }
const char* Get_RTF_Export_Path() { return W.path.c_str(); }
const char* RTF_Export_Failure() { return W.failure.c_str(); }
// Null before the first successful fetch of settings and after RTF_Abort. The pointer leads to the
// live settings, so inside a group it shows the positioning and reference that apply there.
const KVL_RTF_SETTINGS* RTF_Current_Settings() { return W.have_settings ? &W.settings : nullptr; }
int* RTF_Table_Parameters() { return W.table_params; }
int RTF_Nesting() { return W.nesting; }
bool RTF_Page_Break_Due() { return W.page_break_due && page_breaks(); }
const KVL_EXPORT_FONT* RTF_Export_Font(int slot) {
    return slot >= 0 && slot < KVL_FONT_INDICES ? &W.fonts[slot] : nullptr;
}

int RTF_Font_Number(int slot, int face) {
    if (!W.tables_written || slot < 0 || slot >= KVL_FONT_INDICES || face < 0 || face > 2) return -1;
    return W.font_numbers[slot][face];
}

namespace {

// Drops an unfinished document. The buffer is cleared without being written, and the chosen file
// is not touched because only the temporary one is removed.
void close_temporary() {
    if (!W.out.file) return;
    std::fclose(W.out.file);
    W.out.file = nullptr;
    W.out.buffer.clear();
    if (!W.out.temporary.empty()) std::remove(W.out.temporary.c_str());
    W.out.temporary.clear();
}

void fail(const char* text) {
    W.failure = text;
    Raster_Message(text);
}

} // namespace

// ---- Document -------------------------------------------------------------------------

int RTF_Open(int* width, int* height, KVL_OUTPUT_DRIVER* driver) {
    W.failure.clear();
    const KVL_RTF_SETTINGS* s = KVL_RTF_SETTINGS_SOURCE ? KVL_RTF_SETTINGS_SOURCE() : nullptr;
    if (!s) {
        fail("Es sind keine Einstellungen des RTF-Exports vorhanden!");
        return 0;
    }
    W.settings = *s;
    W.have_settings = true;
    // A document still open from an earlier call is discarded here, before the new temporary name
    // takes its place.
    close_temporary();
    // An unset path ends the call without a message, unlike a file that cannot be created.
    if (W.path.empty()) return 0;
    W.native = plat_native(W.path);
    // The document grows in a file of its own beside the chosen one.
    std::string pattern = W.native + ".XXXXXX";
    // Being in the same directory keeps the temporary file on the same file system, which rename
    // needs to replace the target in one step. mkstemp fills in the six X characters.
    int fd = W.native.empty() ? -1 : mkstemp(pattern.data());
    if (fd >= 0) {
        // The document gets the mode a newly created file would have.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    // Binary mode, because RTF_OUT::put already adds the carriage returns.
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            ::close(fd);
            std::remove(pattern.c_str());
        }
        std::string text = "Die Datei\n\"" + W.path + "\"\nkann nicht erzeugt werden.";
        fail(text.c_str());
        return 0;
    }
    // Starts with an empty buffer and a cleared error flag, so a failed write in an earlier
    // document does not count against this one.
    W.out = RTF_OUT{};
    W.out.file = f;
    W.out.temporary = pattern;

    // Static because the driver keeps a pointer to it after this call returns.
    static KVL_RESOLUTION_RECORD fixed = {"300 dpi", 7, 300, 300};
    if (driver) {
        if (driver->resolution_records) {
            driver->resolution_records[driver->resolution_record_index].dpi_x = 300;
            driver->resolution_records[driver->resolution_record_index].dpi_y = 300;
        } else {
            driver->resolution_records = &fixed;
            driver->resolution_record_count = 1;
            driver->resolution_record_index = 0;
        }
    }
    Set_Device_Resolution(300, 300);
    const KVL_PAGE_RECORD* page =
        driver && driver->page_records ? &driver->page_records[driver->page_record_index] : nullptr;
    // The print size and margins read below come from globals, so this call has to run before
    // them.
    if (page) Compute_Page_Margins(page, 1, 3);
    if (width) *width = KVL_PRINT_WIDTH;
    if (height) *height = KVL_PRINT_HEIGHT;
    W.left_margin = KVL_LEFT_MARGIN_ODD;
    W.top_margin = KVL_TOP_MARGIN_ODD;

    W.tables_written = false;
    W.pages = 0;
    W.page_break_due = false;
    W.nesting = 0;
    W.group_x = W.group_y = 0;
    std::memset(W.table_params, 0, sizeof W.table_params);

    put("{\\rtf1\\ansi\\ansicpg1252\\deff0\n");
    // Millimetres to twips, 1440 / 25.4 per millimetre: a paper width of 210 becomes 11905.
    auto mm = [](float v) { return int(v * 56.6928); };
    char b[200];
    std::snprintf(b, sizeof b, "\\paperw%d\\paperh%d\\margt%d\\margb%d\\margl%d\\margr%d\n",
                  page ? mm(page->paper_width) : 0, page ? mm(page->paper_height) : 0,
                  page ? mm(page->top) : 0, page ? mm(page->bottom) : 0, page ? mm(page->left) : 0,
                  page ? mm(page->right) : 0);
    put(b);
    return 1;
}

// The answer depends on the settings alone. With page breaks, several columns and flowing
// paragraphs without nested areas it is 0xB | 0x30 = 0x3B.
int RTF_Query_Flags() {
    int flags;
    if (!page_breaks()) flags = 0x300B;
    else flags = W.settings.multi_column ? 0xB : 0x100B;
    if (relative()) flags |= W.settings.nested_areas ? 0x10 : 0x30;
    return flags;
}

// Writes the part of the header that must stand before any content. The page, block and closing
// calls all run it first, and every call after the first does nothing, so whichever comes first
// produces the tables.
int RTF_Write_Tables() {
    if (W.tables_written || !W.out.file) return 1;
    W.tables_written = true;
    std::vector<std::string> names;
    for (int i = 0; i < KVL_FONT_INDICES; ++i) {
        Get_Export_Font_Mapping(KVL_FONT_TABLE[i], &W.fonts[i]);
        for (int k = 0; k < 3; ++k) {
            std::string name = W.fonts[i].names[k];
            size_t n = 0;
            while (n < names.size() && names[n] != name) ++n;
            if (n == names.size()) names.push_back(name);
            W.font_numbers[i][k] = int(n);
        }
    }
    put("{\\fonttbl\n");
    for (size_t n = 0; n < names.size(); ++n) {
        putf("{\\f%d\\fcharset0\\fprq2 ", int(n));
        put(names[n].c_str());
        put(";}\n");
    }
    put("}\n");
    put("{\\colortbl");
    // Entry i of the table is colour i, with no empty automatic entry in front. Without colour
    // output there are just three: 0 black, 1 white, 2 red.
    if (KVL_COLOR_OUTPUT == 1) {
        for (int i = 0; i < 256; ++i) {
            int r = 0, g = 0, b = 0;
            pxQCR(0x10000000 | i, &r, &g, &b);
            char line[80];
            std::snprintf(line, sizeof line, "\n\\red%d\\green%d\\blue%d;", r, g, b);
            put(line);
        }
    } else {
        put("\n\\red0\\green0\\blue0;\n\\red255\\green255\\blue255;\n\\red255\\green0\\blue0;");
    }
    put("}\n");
    // Style 128 is the one every frame and spacer refers to, so it has to be defined here. The
    // words after the style sheet set document and section defaults.
    put("{\\stylesheet\n{\\s128 trov-paragraph;}\n}\n"
        "\\kerning0\\cf0\\ftnbj\\fet2\\ftnstart1\\ftnnar\\aftnnar\n"
        "\\ftnstart1\\aftnstart1\\aenddoc\\revprop3{\\info\\uc1}\\deftab720\\viewkind1\n"
        "\\widowctrl\n"
        "\\sectd\\sbknone\\colsx360\\pgncont\\ltrsect\n");
    return 1;
}

int RTF_Begin_Page() {
    RTF_Write_Tables();
    // The first page needs no break. For later ones the break is only noted here, and the next
    // frame writes it as a property of its paragraph.
    W.page_break_due = W.pages > 0;
    ++W.pages;
    return 1;
}

int RTF_End_Document() {
    if (!W.out.file) return 1;
    RTF_Write_Tables();
    // Closes the group opened with the rtf1 header. Without page breaks a last empty paragraph in
    // normal size is added first.
    put(page_breaks() ? "}" : "{\\pard\\plain\\f0\\fs24\\cf0\\par}}");
    put("\n");
    W.out.flush();
    // ferror has to be asked before fclose, which ends the life of the stream.
    bool ok = !W.out.error && !std::ferror(W.out.file);
    // fclose writes what stdio still holds and can fail on a full disk, so its result counts too.
    // It stands first in the expression so that the file is closed even when ok is already false.
    ok = (std::fclose(W.out.file) == 0) && ok;
    W.out.file = nullptr;
    // Only a complete document replaces one of that name.
    if (ok && std::rename(W.out.temporary.c_str(), W.native.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(W.out.temporary.c_str());
        W.out.temporary.clear();
        W.failure = "Die Datei\n\"" + W.path + "\"\n" +
                    CP850("konnte nicht vollständig geschrieben werden.");
        return 0;
    }
    W.out.temporary.clear();
    return 1;
}

int RTF_Abort() {
    close_temporary();
    W.have_settings = false;
    return 1;
}

// ---- Frames -----------------------------------------------------------------------------

void RTF_Begin_Frame(int x, int y, int h, int before, int after, int ref_x, int w, unsigned flags,
                     int extra_x, int extra_top, int extra_bottom) {
    int t = h < 0 ? -h : h;
    // The extra space is written separately as position or paragraph spacing, so it must not count
    // in the frame height as well.
    if (h != 0) t -= extra_top + extra_bottom;
    // Picks a font low enough for an empty line to fit: one point for every 26.4 twips, five
    // points at most. For 10 pixels, 48 / 26.4 gives 1 and fs2; from 28 pixels on it is fs10.
    int fs = 2 * int(int(t * TWIPS + 0.9) / 26.4);
    if (fs > 10) fs = 10;
    if (flags & 0x80000000u)
        put("\\brdrt\\brdrs\\brdrw10\\brsp20\n\\brdrl\\brdrs\\brdrw10\\brsp80\n"
            "\\brdrb\\brdrs\\brdrw10\\brsp20\n\\brdrr\\brdrs\\brdrw10\\brsp80\n");
    put("{\\pard\\s128\n");
    int absh = tw_up(t);
    if (h < 0) absh = -absh;
    // Fixed coordinates. Reference 1 measures from the page edge and therefore adds the margins;
    // reference 2 measures vertically from the anchor paragraph, hence the subtraction of the
    // group origin; otherwise both axes count from the margins.
    if (!relative()) {
        int X = x + extra_x;
        if (W.settings.reference == 1) putf("\\phpg\\posx%d\n", tw(X + W.left_margin));
        else putf("\\phmrg\\posx%d\n", tw(X));
        int Y = y + extra_top;
        if (W.settings.reference == 1) putf("\\pvpg\\posy%d\n", tw(Y + W.top_margin));
        else if (W.settings.reference == 2) putf("\\pvpara\\posy%d\n", tw(Y - W.group_y));
        else putf("\\pvmrg\\posy%d\n", tw(Y));
        if (W.nesting == 0 && t != 0) putf("\\absh%d\n", absh);
    } else if (W.nesting == 0) {
        if (w > 0) putf("\\absw%d\n", tw_up(w));
        if (t != 0) putf("\\absh%d\n", absh);
    }
    putf("\\plain\\fs%d\n", fs);
    // The break belongs to the first paragraph of the page, so it is written inside the group and
    // the flag is cleared at once.
    if (W.page_break_due && page_breaks()) {
        put("\\pagebb\n");
        W.page_break_due = false;
    }
    if (W.nesting > 0) put("\\intbl");
    putf("\\itap%d\n", W.nesting);
    // Flowing paragraphs express their place by indent and spacing. With x 50 and ref_x 20 the
    // indent is 30 pixels, li144. Zero and negative values are left out.
    if (relative()) {
        put("\\nowrap\n");
        if (flags & (1u << 20)) put("\\keep\n");
        int li = tw(x + extra_x - ref_x);
        if (li > 0) putf("\\li%d\n", li);
        int sb = tw(before + extra_top), sa = tw(after + extra_bottom);
        if (sb > 0) putf("\\sb%d\n", sb);
        if (sa > 0) putf("\\sa%d\n", sa);
    } else if (flags & (1u << 20)) {
        put("\\keep\n");
    }
}

// Writes an empty paragraph that takes up h pixels of height.
void RTF_Spacer(int x, int y, int h, int ref_x, int w) {
    int before = 0, after = 0;
    if (W.nesting == 0) {
        h = int(h * 0.99);
    } else {
        // Inside a table RTF_Begin_Frame writes no absh, so the height has to come from the line
        // itself plus the space around it. The font size is computed as it is there, so that both
        // agree.
        int fs = 2 * int(int((h < 0 ? -h : h) * TWIPS + 0.9) / 26.4);
        if (fs > 10) fs = 10;
        // Height in pixels of one line in that size, at 13.2 twips per half point. For h = 100, fs
        // is 10 and k is 28; the remaining 72 pixels are split into 36 before and 36 after.
        int k = int(int(fs * 13.2) / TWIPS + 0.9);
        if (h >= k) {
            int rest = h - k;
            h = k;
            before = rest / 2;
            after = rest - before;
        }
    }
    RTF_Begin_Frame(x, y, h, before, after, ref_x, w, 0, 0, 0, 0);
    frame_end();
}

// Returns the height to leave below a node. The gap is kept unless the node ends the whole tree in
// flowing output; there a short one replaces it, as nothing follows that it would have to hold in
// place.
int RTF_Gap_After(const KVL_BLOCK_NODE* node, int gap) {
    if (!node) return gap;
    if (!relative()) return gap;
    if (page_breaks() && KVL_RTF_PAGE_FOOTER_PRESENT && KVL_RTF_PAGE_FOOTER_PRESENT()) return gap;
    if (node->next) return gap;
    const KVL_BLOCK_NODE* taken = node;
    // Climbs to the topmost ancestor that stacks its children and has no successor. If that one
    // still has a parent, or the node itself does and no such ancestor exists, the gap is not the
    // final one.
    for (const KVL_BLOCK_NODE* a = node->parent; a; a = a->parent)
        if (a->kind == KVL_NODE_ROWS && !a->next) taken = a;
    if (taken->parent) return gap;
    int g = int(40 * KVL_SCALE_Y);
    if (g < 1) g = 1;
    // With KVL_SCALE_Y at 1 the short gap is 40 pixels: a gap of 500 shrinks to 40, and one of 30
    // disappears. Without page breaks the result is 40 in both cases.
    if (page_breaks() && g >= gap) return 0;
    return g;
}

namespace {
// Writes the properties of a row: its depth, height and left edge, and then one cell definition
// per filled node.
void row_definition_words(const KVL_BLOCK_NODE* first) {
    const KVL_BLOCK_NODE* parent = first ? first->parent : nullptr;
    put("\\trowd\\trgraph0\n");
    putf("\\itap%d\n", W.nesting);
    putf("\\trrh%d\n", parent ? tw_up(parent->content_y2 - parent->content_y1 + 1) : 0);
    if (relative() && parent) putf("\\trleft%d\n", tw(parent->content_x1 - parent->area_x1));
    for (const KVL_BLOCK_NODE* n = first; n; n = n->next) {
        // Must match the condition under which RTF_Write_Blocks writes a cell end. If the two
        // differed, the row would have more or fewer definitions than cells.
        if (!n->children && !n->block) continue;
        put("\\clvertalt");
        if (relative()) {
            int pad = tw(n->content_x1 - n->area_x1);
            if (pad > 0) putf("\\clpadt%d\\clpadft3\n", pad);
        }
        // Right edge of the cell, counted from the left edge of the parent. area_x2 is the last
        // pixel inside, hence the 1: for 299 and a parent at 0 the value is 1440 twips, one inch.
        putf("\\cellx%d\n", tw(n->area_x2 + 1 - (parent ? parent->area_x1 : 0)));
    }
}
} // namespace

// Called with mode 0 at the start of a row, 2 before each cell end of an outer row, and 1 at the
// end. An outer row states its definition ahead of the cells; a nested one states it after them in
// nesttableprops, so modes 0 and 2 write nothing there.
void RTF_Row_Definition(const KVL_BLOCK_NODE* first, int mode) {
    if (mode == 0) {
        ++W.nesting;
        if (W.nesting > 1) return;
        put("{");
        row_definition_words(first);
    } else if (mode == 2) {
        if (W.nesting > 1) return;
        row_definition_words(first);
    } else if (mode == 1) {
        if (W.nesting == 1) {
            put("\\row}\n");
        } else {
            put("{{\\*\\nesttableprops");
            row_definition_words(first);
            put("\\nestrow}{\\nonesttables\\par}}\n");
        }
        // Lowered last, because the definition just written must carry the depth of the row it
        // closes.
        --W.nesting;
    }
}

// ---- Content of rasters ------------------------------------------------------------

namespace {

// The byte stream of a raster, chunk by chunk.
template <typename F> void each_chunk(const KVL_RASTER* r, F f) {
    for (const KVL_STREAM_CHUNK* c = &r->first; c; c = c->next)
        if (c->used > 0 && c->data) f(c->data, c->used);
}

// Joins the chunks into one string, so that records and markers lying across a chunk border can be
// read in one piece.
std::string stream_bytes(const KVL_RASTER* r) {
    std::string s;
    s.reserve(size_t(r->stream_total > 0 ? r->stream_total : 0));
    each_chunk(r, [&](const unsigned char* p, int n) { s.append(reinterpret_cast<const char*>(p), size_t(n)); });
    return s;
}

void copy_stream(const KVL_RASTER* r) {
    each_chunk(r, [](const unsigned char* p, int n) { W.out.put(p, n); });
}

// Puts the bytes together one by one, which makes the result independent of the machine's byte
// order and of the alignment of p.
int32_t le32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Tells whether a raster goes out as an image instead of as RTF. Setting 2 asks for that for text,
// paragraphs and tables; rasters of other kinds have no RTF stream and are pictures in any case.
bool picture_for(const KVL_RASTER* r) {
    switch (r->kind) {
    case KVL_RTF_TEXT_RASTER: return W.settings.text_export == 2;
    case KVL_RTF_TABLE_RASTER: return W.settings.table_export == 2;
    case KVL_RTF_PARAGRAPH_RASTER: return W.settings.text_export == 2;
    default: return true;
    }
}

// Paragraph records: seven integers, the RTF text, a 0 byte.
void write_paragraphs(const KVL_RASTER* r, int x, int y, int ref_x, int w, unsigned flags,
                      int first_before) {
    std::string s = stream_bytes(r);
    size_t at = 0;
    // A remainder shorter than the 28 bytes of the integers ends the loop. A record with 10 bytes
    // of text at offset 0 has its text at 28, its 0 byte at 38 and its successor at 39.
    while (at + 28 <= s.size()) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data() + at);
        int32_t v[7];
        for (int i = 0; i < 7; ++i) v[i] = le32(p + 4 * i);
        at += 28;
        size_t end = s.find('\0', at);
        if (end == std::string::npos) end = s.size();
        // Bit 0 of the first integer marks the records that also receive the distance handed in by
        // the caller.
        int before = v[3] + ((v[0] & 1) ? first_before : 0);
        // The integers used are v[1] as indent, v[3] and v[4] as space above and below, v[5] as
        // offset from y and v[6] as height including that space.
        RTF_Begin_Frame(x, y + v[5], v[6], 0, 0, ref_x, w, flags, v[1], before, v[4]);
        W.out.put(s.data() + at, int(end - at));
        frame_end();
        at = end + 1;
    }
}

void write_text_frame(KVL_RASTER* r, int x, int y, int before, int ref_x, int w, unsigned flags) {
    if (r->height <= 0 || r->width <= 0) return;
    RTF_Begin_Frame(x, y, r->height, before, 0, ref_x, w, flags, 0, 0, 0);
    copy_stream(r);
    frame_end();
}

} // namespace

// Copies the RTF text of a table and replaces the markers in it by row and cell words that fit the
// current depth and positioning. A marker is the byte 0xCE, two letters, a line feed and a fixed
// number of 32-bit integers. The producer can thus write a table without knowing where it will
// stand.
void RTF_Put_Marked_Table(KVL_RASTER* raster, int x, int y, int before, int ref_x, int w) {
    if (!raster || raster->stream_total <= 0) return;
    if (before > 0 && relative()) {
        RTF_Begin_Frame(x, y - before, before, 0, 0, ref_x, w, 1u << 21, 0, 0, 0);
        frame_end();
    }
    const std::string s = stream_bytes(raster);
    const size_t n = s.size();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
    int page_x = x + (W.settings.reference == 1 ? W.left_margin : 0);
    // plain is the start of the text not yet copied, i the reading position. Text is written in
    // one piece when a marker or the end is reached.
    size_t i = 0, plain = 0;
    auto flush_plain = [&](size_t to) {
        if (to > plain) W.out.put(b + plain, int(to - plain));
    };
    auto has = [&](size_t ints) { return i + 4 + 4 * ints <= n; };
    while (i < n) {
        // 0xCE can also be an ordinary character. Without a known tag and all its integers behind
        // it the byte stays part of the text, because plain is not moved.
        if (b[i] != 0xCE || i + 4 > n) {
            ++i;
            continue;
        }
        const char* tag = reinterpret_cast<const char*>(b + i + 1);
        auto is = [&](const char* t) { return std::memcmp(tag, t, 3) == 0; };
        // Number of integers behind each tag. 20 is the largest, and v below has exactly that
        // size. A tp marker is 4 + 80 = 84 bytes long.
        size_t ints = is("cb\n") || is("ce\n") ? 0 : is("tb\n") ? 3 : is("te\n") ? 1 : is("cx\n") ? 7 : is("tp\n") ? 20 : SIZE_MAX;
        if (ints == SIZE_MAX || !has(ints)) {
            ++i;
            continue;
        }
        flush_plain(i);
        int32_t v[20];
        for (size_t k = 0; k < ints; ++k) v[k] = le32(b + i + 4 + 4 * k);
        i += 4 + 4 * ints;
        // Moves past the marker before it is handled, so the branches below may use continue
        // without the marker reaching the output. tag still points to its letters.
        plain = i;
        // Depth before the marker takes effect. The tb branch raises W.nesting and therefore reads
        // it again for its own output.
        const int nest = W.nesting;
        if (is("cb\n")) {
            put("\\pard\\s128\\plain\\intbl\n");
            if (nest > 1) putf("\\itap%d\n", nest);
            put("{");
            if (!relative()) {
                if (W.settings.reference == 1) putf("\\phpg\\posx%d\n", tw(x + W.left_margin));
                else putf("\\phmrg\\posx%d\n", tw(x));
                if (W.settings.reference == 1) putf("\\pvpg\\posy%d\n", tw(y + W.top_margin));
                else if (W.settings.reference == 2) putf("\\pvpara\\posy%d\n", tw(y - W.group_y));
                else putf("\\pvmrg\\posy%d\n", tw(y));
            }
            if (W.page_break_due && page_breaks()) {
                put("\\pagebb\n");
                W.page_break_due = false;
            }
        } else if (is("ce\n")) {
            put(nest < 2 ? "\\cell}\n" : "\\nestcell{\\nonesttables\\par}}\n");
        } else if (is("tb\n")) {
            // The definition comes twice in the stream: with 0 at the start of the row and with 1
            // at its end. An outer row uses the first and skips the second, a nested row the
            // reverse. Only the 0 raises the depth.
            if (v[0] == 0) {
                ++W.nesting;
                if (W.nesting > 1) continue;
            } else if (v[0] == 1 && nest < 2) {
                continue;
            }
            const int n2 = W.nesting;
            put(n2 < 2 ? "{" : "{\\*\\nesttableprops");
            put("\\trowd\\trgraph0\n");
            putf("\\itap%d\n", n2);
            if (v[2]) put("\\trhdr\n");
            if (relative()) putf("\\trleft%d\n", tw(page_x - ref_x));
            // The row height is reduced by a value from the last tp marker, so that marker has to
            // come before the rows it applies to.
            putf("\\trrh%d\n", tw_up(v[1] - W.table_params[11]));
        } else if (is("te\n")) {
            if (v[0] != 0) {
                put(nest < 2 ? "\\row}\n" : "\\nestrow{\\nonesttables\\par}}\n");
                --W.nesting;
            }
        } else if (is("cx\n")) {
            // The same choice between start and end as for tb, so the cell edges go with the
            // definition that was written.
            if ((v[0] == 0 && nest > 1) || (v[0] == 1 && nest <= 1)) continue;
            int bound = v[1];
            // v[1] is already in twips while the shift is in pixels. An edge of 2400 in a table 10
            // pixels right of ref_x becomes 2400 + 48 = 2448.
            if (relative()) bound += int((page_x - ref_x) * TWIPS + 0.9);
            // Borders, alignment and padding must come before cellx, which completes the
            // definition of the cell. The bits are 1 right, 2 left, 4 top and 8 bottom.
            if (v[6] & 1) put("\\clbrdrr\\brdrw15\\brdrs\n");
            if (v[6] & 2) put("\\clbrdrl\\brdrw15\\brdrs\n");
            if (v[6] & 4) put("\\clbrdrt\\brdrw15\\brdrs\n");
            if (v[6] & 8) put("\\clbrdrb\\brdrw15\\brdrs\n");
            put("\\clvertalb");
            if (v[2] > 0) putf("\\clpadl%d\\clpadfl3\n", v[2]);
            if (v[3] > 0) putf("\\clpadb%d\\clpadfb3\n", v[3]);
            if (v[5] > 0) putf("\\clpadr%d\\clpadfr3\n", v[5]);
            if (v[4] > 0) putf("\\clpadt%d\\clpadft3\n", v[4]);
            putf("\\cellx%d\n", bound);
        } else if (is("tp\n")) {
            for (int k = 0; k < 20; ++k) W.table_params[k] = v[k];
        }
    }
    flush_plain(n);
}

// ---- Pictures --------------------------------------------------------------------------

void RTF_Put_Picture(KVL_RASTER* raster, int x, int y, int top_row, int bottom_row, int before,
                     int ref_x, int w, unsigned flags) {
    if (!raster || raster->width <= 0) return;
    KVL_RASTER cropped;
    int cx = x, cy = y;
    // Keeps only the rows asked for and moves cx and cy along, so the frame stands where the
    // remaining part belongs.
    Crop_Block_Raster(&cropped, raster, 0, x, y, top_row, bottom_row, &cx, &cy);
    if (cropped.height <= 0 || cropped.width <= 0) return;
    KVL_RASTER* r = &cropped;
    KVL_RASTER* turned = nullptr;
    // The low byte of flags is the turn. The turned copy belongs to this function and is released
    // on both ways out; width and height are read after it, as a turn may swap them.
    if (flags & 0xFF) {
        turned = Raster_Rotate(&cropped, int(flags & 0xFF));
        if (!turned) return;
        r = turned;
    }
    const int width = r->width, rows = r->height;
    if (W.settings.graphic_export == 2 || W.settings.graphic_export == 3) {
        const int kind = W.settings.graphic_export;
        PLAT_DC* dc = Create_Metafile_DC(nullptr, kind, width / 300.0, rows / 300.0);
        unsigned char* bytes = nullptr;
        long size = 0;
        PLAT_METAFILE* handle = nullptr;
        if (dc) {
            Raster_To_Metafile(dc, r);
            handle = Close_Metafile(kind, dc, &bytes, &size);
        }
        // The frame is opened only once the metafile bytes exist, so a failed conversion leaves no
        // empty picture in the document.
        if (handle && bytes && size > 0) {
            RTF_Begin_Frame(cx, cy, rows, before, 0, ref_x, w, flags, 0, 0, 0);
            put("{\\*\\shppict ");
            put(kind == 3 ? "{\\pict\\emfblip" : "{\\pict\\wmetafile8");
            int gw = tw_up(width), gh = tw_up(rows);
            char b[160];
            std::snprintf(b, sizeof b, "\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\n",
                          int(gw * 1.7638924166737222), int(gh * 1.7638924166737222), gw, gh);
            put(b);
            RTF_Write_Hex(bytes, int(size));
            put("}}\n");
            frame_end();
        }
        std::free(bytes);
        if (handle) Delete_Metafile(kind, handle);
        Raster_Free(turned);
        return;
    }
    int bits = r->depth == 24 || r->depth == 32 ? r->depth : 1;
    // Rows of a device-independent bitmap are padded to 4 bytes: 100 pixels at 1 bit take 16
    // bytes, 10 pixels at 24 bits take 32.
    int row_bytes = (width * bits + 31) / 32 * 4;
    RTF_Begin_Frame(cx, cy, rows, before, 0, ref_x, w, flags, 0, 0, 0);
    char b[240];
    std::snprintf(b, sizeof b,
                  "{\\pict\\dibitmap0\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\n"
                  "\\wbmbitspixel%d\\wbmplanes1\\wbmwidthbytes%d\n",
                  width, rows, tw_up(width), tw_up(rows), bits, row_bytes);
    put(b);
    unsigned char header[48] = {};
    auto set32 = [&](int at, int32_t v) {
        for (int k = 0; k < 4; ++k) header[at + k] = static_cast<unsigned char>(uint32_t(v) >> (8 * k));
    };
    set32(0, 40);
    set32(4, width);
    // A negative height marks the bitmap as top-down, which matches the loop below that writes the
    // first row first.
    set32(8, -rows);
    header[12] = 1;
    header[14] = static_cast<unsigned char>(bits);
    int header_size = 40;
    // One-bit images need a palette of two entries of 4 bytes, so the header grows from 40 to 48
    // bytes. Colour 1 stays zero, which is black.
    if (bits == 1) {
        header[40] = header[41] = header[42] = 0xFF; // colour 0: white paper
        header_size = 48;
    }
    RTF_Write_Hex(header, header_size);
    std::string row(size_t(row_bytes), '\0');
    const int stored = Raster_Stride(width, r->depth);
    for (int i = 0; i < rows; ++i) {
        const unsigned char* src = r->origin + size_t(i) * size_t(r->stride);
        // The raster and the bitmap may pad their rows differently, so only the shorter length is
        // copied. Bytes beyond it keep the zeros the row was created with.
        std::memcpy(row.data(), src, size_t(std::min(stored, row_bytes)));
        RTF_Write_Hex(reinterpret_cast<const unsigned char*>(row.data()), row_bytes);
    }
    put("}\n");
    frame_end();
    Raster_Free(turned);
}

void RTF_Write_Hex(const unsigned char* bytes, int count) {
    // The shared hex writer gives the lines every exporter writes; the
    // text-mode line ends come from RTF_OUT.
    std::string text;
    Write_Hex_Lines(text, bytes, count);
    W.out.put(text.data(), int(text.size()));
}

// ---- Blocks -------------------------------------------------------------------------------

int RTF_Write_Blocks(KVL_BLOCK_NODE* list, int top_row, int bottom_row, int depth) {
    if (!list) return 0;
    KVL_RTF_SETTINGS saved = W.settings;
    KVL_BLOCK_NODE* first = list;
    while (first->prev) first = first->prev;
    // A single child needs no table, and with fixed coordinates the frames find their place
    // without one.
    bool row = first->parent && first->parent->kind == KVL_NODE_COLUMNS && first->next && relative();
    if (row) RTF_Row_Definition(first, 0);
    for (KVL_BLOCK_NODE* n = first; n; n = n->next) {
        const int left = n->area_x1, right = n->area_x2, top = n->area_y1, bottom = n->area_y2;
        const int cl = n->content_x1, ct = n->content_y1, cb = n->content_y2;
        const int width = right - left + 1;
        if (n->children || n->block) {
            if (relative() && ct > top) RTF_Spacer(left, top, ct - top, left, width);
            if (n->children) {
                KVL_BLOCK_NODE* kids = Block_Node_First_Child(n);
                // The parts of a group may overlap, so they are written as frames with fixed
                // positions relative to an anchor paragraph, the tiny one below. Inside,
                // relative() is false, which leaves out spacers and rows and sends a group within
                // the group down the ordinary branch.
                if (n->kind == KVL_NODE_GROUP && relative()) {
                    int gx = W.group_x, gy = W.group_y;
                    KVL_RTF_SETTINGS before = W.settings;
                    W.settings.positioning = 2;
                    W.settings.reference = 2;
                    W.group_x = cl;
                    W.group_y = ct;
                    put("{\\pard\\s128\\fs1\\par}\n");
                    RTF_Write_Blocks(kids, top_row, bottom_row, depth + 1);
                    W.settings = before;
                    W.group_x = gx;
                    W.group_y = gy;
                    // The positioned frames take no room in the text flow, so an empty frame as
                    // high as the content holds the place for them.
                    RTF_Begin_Frame(cl, ct, cb - ct + 1, 0, 0, left, width, 0, 0, 0, 0);
                    frame_end();
                } else {
                    RTF_Write_Blocks(kids, top_row, bottom_row, depth + 1);
                }
            } else {
                KVL_RASTER* r = n->block->raster;
                unsigned flags = n->block->turn;
                if (r && !picture_for(r) && r->kind == KVL_RTF_TEXT_RASTER) {
                    write_text_frame(r, cl, ct, 0, left, width, flags);
                } else if (r && !picture_for(r) && r->kind == KVL_RTF_TABLE_RASTER) {
                    if (W.settings.table_form == 2) write_text_frame(r, cl, ct, 0, left, width, flags);
                    else RTF_Put_Marked_Table(r, cl, ct, 0, left, width);
                } else if (r && !picture_for(r) && r->kind == KVL_RTF_PARAGRAPH_RASTER) {
                    write_paragraphs(r, cl, ct, left, width, flags, 0);
                } else if (r) {
                    RTF_Put_Picture(r, cl, ct, top_row, bottom_row, 0, left, width, flags);
                }
            }
            if (relative()) {
                int gap = bottom - cb;
                if (gap < 0) gap = 0;
                gap = RTF_Gap_After(n, gap);
                if (gap > 0) RTF_Spacer(left, cb + 1, gap, left, width);
            }
            if (row) {
                // An outer row repeats its definition ahead of the cell end. A nested cell ends
                // with nestcell, and the nonesttables part serves readers that do not know nested
                // tables.
                if (W.nesting < 2) {
                    RTF_Row_Definition(first, 2);
                    put("\\cell");
                } else {
                    put("\\nestcell{\\nonesttables\\par}");
                }
                put("\n");
            }
        } else if (n->kind == KVL_NODE_BLANK) {
            int gap = RTF_Gap_After(n, bottom - top + 1);
            if (gap > 0) RTF_Spacer(left, bottom, gap, left, width);
        }
    }
    if (row) RTF_Row_Definition(first, 1);
    W.settings = saved;
    return 1;
}

// Writes a whole tree of blocks, after making sure that the tables stand in front of it. The third
// argument is not used.
int RTF_Put_Blocks(KVL_BLOCK_NODE* tree, int top, int, int bottom) {
    RTF_Write_Tables();
    return RTF_Write_Blocks(tree, top, bottom, 0);
}

int RTF_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first_row, int last_row,
                        int previous_bottom, int ref_x, int w) {
    if (!raster) return 0;
    RTF_Write_Tables();
    int before = previous_bottom - y;
    switch (raster->kind) {
    // Leaving the switch means output as a picture. The text kinds return after writing their RTF,
    // and an unknown kind gives 0 without any output.
    case 0: break;
    case KVL_RTF_TEXT_RASTER:
        if (picture_for(raster)) break;
        write_text_frame(raster, x, y, before, ref_x, w, 0);
        return 1;
    case KVL_RTF_TABLE_RASTER:
        if (picture_for(raster)) break;
        if (W.settings.table_form == 2) write_text_frame(raster, x, y, before, ref_x, w, 0);
        else RTF_Put_Marked_Table(raster, x, y, before, ref_x, w);
        return 1;
    case KVL_RTF_PARAGRAPH_RASTER:
        if (picture_for(raster)) break;
        write_paragraphs(raster, x, y, ref_x, w, 0, before);
        return 1;
    default: return 0;
    }
    RTF_Put_Picture(raster, x, y, first_row, last_row, before, ref_x, w, 0);
    return 1;
}
