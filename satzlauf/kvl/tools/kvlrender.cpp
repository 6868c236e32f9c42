// kvlrender LIST.KVL [LIST ...] [--dpi 180|300|360] [--paper 210x297]
//           [--margins L,T,R,B] [--class 0..7] [--colour] [--bitmaps]
//           [--pages 2-3,5] [--select alle|ungerade|gerade] [--programm DIR]
//           [--devices DEVICES.KVL --device NAME [--date TEXT]] [--first-page N]
//           [--job JOB] [--viewer-ctrl FILE] [--sprache NAME] [--blocks FILE]
//           --out seite-%03d.png | --viewer NAME
//
// Prints print lists unattended into pictures of whole sheets: one PNG per
// printed page (the page number fills the name's number), or with --out -
// raw PBM (PPM with --colour) pages on standard output. Paper and margins
// in millimetres. The page driver takes rows, or page bitmaps with
// --bitmaps; both give the same pages. --programm names the folder of the
// program definition (where #CONVERT finds KVLSUBST.TXT). --device takes a
// device of a device list: its page header and footer frame every page
// (--date prints a fixed date in them). --first-page numbers the first page.
// --job reads a print job for the title lines, program name and version
// the header shows. --viewer-ctrl writes the viewer control lines
// (bookmarks, chapter titles) into a file. --viewer writes, instead of
// pictures, the files the print-list viewer reads: NAME.CTR (page
// geometry, page index, bookmarks) and NAME.DAT (the coded page rows).
// --sprache prints the lists in a language of the current object's
// translation files (as a device of that language does; without it the
// device's language, else German). --blocks writes the width and height
// of the text area in dots on its first line, then the blocks each
// printed page holds, one line each: "page x y width height" in dots (x
// from the left edge of the text area), so that where tables and texts
// stand can be measured without reading the pictures.
#include "viewfiles.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/identity.h"
#include "kvl/interp.h"
#include "kvl/prtprops.h"

#include "druckhof/devices.h"
#include "druckhof/job.h"
#include "druckhof/languages.h"
#include "druckhof/printrun.h"
#include "druckhof/translate.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/winfont.h"
#include "kvlraster/state.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/png.h"
#include "plat/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <bit>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <malloc.h>
#include <vector>

namespace {

struct Sheet {
    int width = 0, height = 0;
    int left = 0, top = 0; // the page raster's place on the sheet
    bool colour = false;
    std::vector<unsigned char> mono;  // 1 bit, ink 1, (width + 7) / 8 per row
    std::vector<unsigned char> rgb;   // red, green, blue per pixel (white: all 0xFF)
    int row = 0;                      // the page row the next row goes to
    int page = 0;
};
Sheet sheet;
std::string out_pattern;
int write_failures = 0;

int mono_stride() { return (sheet.width + 7) / 8; }

// Pages to standard output. Whole pages and runs of lines go past the
// stream's buffer (copying them into it first would only cost time): what
// the buffer holds is written first, then the block.
bool out_failed = false;

void write_out(const unsigned char* data, size_t n) {
    if (n < (64u << 10)) {
        if (std::fwrite(data, 1, n, stdout) != n) out_failed = true;
        return;
    }
    if (std::fflush(stdout) != 0) {
        out_failed = true;
        return;
    }
    const int fd = fileno(stdout);
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            out_failed = true;
            return;
        }
        data += w;
        n -= size_t(w);
    }
}

void ink(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) return;
    if (sheet.colour) {
        unsigned char* p = &sheet.rgb[(size_t(y) * sheet.width + x) * 3];
        p[0] = colour >> 16 & 0xFF;
        p[1] = colour >> 8 & 0xFF;
        p[2] = colour & 0xFF;
    } else if (colour != 0xFFFFFF) {
        sheet.mono[size_t(y) * mono_stride() + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
}

// A colour row of the driver (blue, green, red[, 0] per pixel, or 1 bit)
// into a sheet line of red, green, blue at column x0; white leaves the line
// as it is.
void row_to_rgb(int x0, int depth, const unsigned char* data, int length, unsigned char* line) {
    const int first = std::max(0, -x0), last = std::min(length, sheet.width - x0);
    unsigned char* dst = line + size_t(x0 + first) * 3;
    if (depth == 1) {
        for (int x = first; x < last; ++x, dst += 3)
            if (data[x / 8] & (0x80 >> (x % 8))) dst[0] = dst[1] = dst[2] = 0;
        return;
    }
    const int n = depth / 8;
    const unsigned char* p = data + size_t(first) * n;
    if (n == 4) {
        // Four bytes a pixel, the fourth unused: white pairs of pixels,
        // most of a drawing's row, are passed over with one comparison.
        static const unsigned char white_pair[8] = {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};
        uint64_t mask;
        std::memcpy(&mask, white_pair, 8);
        int x = first;
        for (; x + 1 < last; x += 2, p += 8, dst += 6) {
            uint64_t pair;
            std::memcpy(&pair, p, 8);
            if ((pair & mask) == mask) continue;
            if ((p[0] & p[1] & p[2]) != 0xFF) {
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
            }
            if ((p[4] & p[5] & p[6]) != 0xFF) {
                dst[3] = p[6];
                dst[4] = p[5];
                dst[5] = p[4];
            }
        }
        for (; x < last; ++x, p += 4, dst += 3) {
            if ((p[0] & p[1] & p[2]) == 0xFF) continue;
            dst[0] = p[2];
            dst[1] = p[1];
            dst[2] = p[0];
        }
        return;
    }
    for (int x = first; x < last; ++x, p += n, dst += 3) {
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
        dst[0] = p[2];
        dst[1] = p[1];
        dst[2] = p[0];
    }
}

// One page row of the driver (or a raster row) at sheet position (x0, y).
void put_bits(int x0, int y, int depth, const unsigned char* data, int length) {
    if (y < 0 || y >= sheet.height) return;
    if (sheet.colour) {
        row_to_rgb(x0, depth, data, length, &sheet.rgb[size_t(y) * sheet.width * 3]);
        return;
    }
    if (depth == 1) {
        if (!sheet.colour && x0 >= 0) {
            // Whole bytes, shifted onto the sheet's bit grid; the bits of
            // the source's last byte beyond its length are left out.
            const int stride = mono_stride(), shift = x0 % 8, at = x0 / 8;
            const int bytes = (std::min(length, sheet.width - x0) + 7) / 8;
            const int room = stride - at; // bytes of the row from at on
            const int n = std::min(bytes, room);
            if (n <= 0) return;
            unsigned char* out = &sheet.mono[size_t(y) * stride + size_t(at)];
            const bool masked = length % 8 && bytes - 1 == (length - 1) / 8 && bytes == n;
            const int whole = masked ? n - 1 : n;
            int i = 0;
            // Most of a row is white: eight blank source bytes are passed
            // over with one comparison.
            if (shift == 0) {
                for (; i + 8 <= whole; i += 8) {
                    uint64_t w, d;
                    std::memcpy(&w, data + i, 8);
                    if (!w) continue;
                    std::memcpy(&d, out + i, 8);
                    d |= w;
                    std::memcpy(out + i, &d, 8);
                }
                for (; i < whole; ++i) out[i] |= data[i];
            } else {
                // Eight source bytes as one number, first byte highest: the
                // whole run shifted at once, its last bits into the byte
                // after it.
                const int back = 8 - shift;
                const auto high_first = [](uint64_t v) {
                    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
                };
                for (; i + 8 <= whole; i += 8) {
                    uint64_t w, d;
                    std::memcpy(&w, data + i, 8);
                    if (!w) continue;
                    w = high_first(w);
                    std::memcpy(&d, out + i, 8);
                    d |= high_first(w >> shift);
                    std::memcpy(out + i, &d, 8);
                    if (i + 8 < room) out[i + 8] |= static_cast<unsigned char>(w << back);
                }
                for (; i < whole; ++i) {
                    const unsigned b = data[i];
                    if (!b) continue;
                    out[i] |= static_cast<unsigned char>(b >> shift);
                    if (i + 1 < room) out[i + 1] |= static_cast<unsigned char>(b << back);
                }
            }
            if (masked) {
                const unsigned b = data[i] & (0xFFu << (8 - length % 8)) & 0xFFu;
                if (b) {
                    out[i] |= static_cast<unsigned char>(b >> shift);
                    if (shift && i + 1 < room) out[i + 1] |= static_cast<unsigned char>(b << (8 - shift));
                }
            }
            return;
        }
        for (int x = 0; x < length; ++x)
            if (data[x / 8] & (0x80 >> (x % 8))) ink(x0 + x, y, 0);
        return;
    }
    int n = depth / 8;
    for (int x = 0; x < length; ++x) {
        const unsigned char* p = data + size_t(x) * n;
        uint32_t c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        if (c != 0xFFFFFF) ink(x0 + x, y, c);
    }
}

// Colour rows to standard output go out as they come, in runs of lines
// instead of through a whole sheet: the driver hands the rows top down. A
// run is written with one call, which goes past the stream's own buffer.
bool stream_rows = false;
int emitted = 0; // sheet rows written of the current page
std::vector<unsigned char> lines;
int lines_filled = 0;
constexpr int run_lines = 32;

size_t line_bytes() { return size_t(sheet.width) * 3; }

void flush_lines() {
    if (lines_filled) write_out(lines.data(), size_t(lines_filled) * line_bytes());
    lines_filled = 0;
}

unsigned char* next_line() {
    if (lines_filled == run_lines) flush_lines();
    return &lines[size_t(lines_filled++) * line_bytes()];
}

// A whole sheet line from a driver row: every byte of it written, so that
// the line needs no clearing first.
void row_to_line(int x0, int depth, const unsigned char* data, int length, unsigned char* line) {
    const int first = std::max(0, -x0), last = std::min(length, sheet.width - x0);
    if (depth != 32 || first >= last || std::endian::native != std::endian::little) {
        std::memset(line, 0xFF, line_bytes());
        row_to_rgb(x0, depth, data, length, line);
        return;
    }
    std::memset(line, 0xFF, size_t(x0 + first) * 3);
    std::memset(line + size_t(x0 + last) * 3, 0xFF, size_t(sheet.width - x0 - last) * 3);
    const unsigned char* p = data + size_t(first) * 4;
    unsigned char* dst = line + size_t(x0 + first) * 3;
    // Blue, green, red, 0 read as one number and turned round gives red,
    // green, blue, 0: stored as four bytes, the fourth is overwritten by the
    // next pixel (the last pixel goes byte by byte). White runs of four
    // pixels, most of a drawing, are written at once.
    const uint64_t white = 0x00FFFFFF00FFFFFFull;
    static const unsigned char white_run[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto pixel = [](const unsigned char* from, unsigned char* to) {
        uint32_t v;
        std::memcpy(&v, from, 4);
        v = __builtin_bswap32(v) >> 8;
        std::memcpy(to, &v, 4);
    };
    int x = first;
    for (; x + 4 < last; x += 4, p += 16, dst += 12) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        if ((a & b & white) == white) {
            std::memcpy(dst, white_run, 12);
            continue;
        }
        pixel(p, dst);
        pixel(p + 4, dst + 3);
        pixel(p + 8, dst + 6);
        pixel(p + 12, dst + 9);
    }
    for (; x + 1 < last; ++x, p += 4, dst += 3) pixel(p, dst);
    dst[0] = p[2];
    dst[1] = p[1];
    dst[2] = p[0];
}

void emit_blank_rows(int until) {
    until = std::min(until, sheet.height);
    for (; emitted < until; ++emitted) std::memset(next_line(), 0xFF, line_bytes());
}

FILE* blocks_file = nullptr;

// The page's blocks, before the page output takes them.
void write_blocks() {
    if (!blocks_file) return;
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next)
        if (const KVL_RASTER* r = b->placed.raster)
            std::fprintf(blocks_file, "%d %d %d %d %d\n", KVL_PAGE_NUMBER, 8 * b->placed.x, b->placed.y, r->width,
                         r->height);
}

int drv_begin_page() {
    write_blocks();
    if (stream_rows) {
        sheet.row = 0;
        sheet.page = KVL_PAGE_NUMBER;
        emitted = 0;
        lines_filled = 0;
        lines.resize(line_bytes() * run_lines);
        std::printf("P6\n%d %d\n255\n", sheet.width, sheet.height);
        return 1;
    }
    sheet.row = 0;
    sheet.page = KVL_PAGE_NUMBER;
    if (sheet.colour) sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, 0xFF);
    else sheet.mono.assign(size_t(mono_stride()) * sheet.height, 0);
    return 1;
}

int drv_put_row(int depth, const unsigned char* row, int length) {
    if (stream_rows) {
        const int y = sheet.top + sheet.row++;
        if (y < emitted || y >= sheet.height) return 1;
        emit_blank_rows(y);
        row_to_line(sheet.left, depth, row, length, next_line());
        ++emitted;
        return 1;
    }
    put_bits(sheet.left, sheet.top + sheet.row, depth, row, length);
    ++sheet.row;
    return 1;
}

int drv_skip_to_row(int row) {
    sheet.row = row;
    return 1;
}

int drv_put_page_bitmap(KVL_RASTER* r, int x, int y, int, int, int, int, int) {
    if (!r || !r->origin) return 1;
    for (int ry = 0; ry < r->height; ++ry)
        put_bits(sheet.left + x, sheet.top + y + ry, r->depth, r->origin + (long long)ry * r->stride,
                 r->width);
    return 1;
}

std::string page_name(int page) {
    std::string name;
    char number[32];
    for (size_t i = 0; i < out_pattern.size(); ++i) {
        if (out_pattern[i] != '%') {
            name += out_pattern[i];
            continue;
        }
        if (i + 1 < out_pattern.size() && out_pattern[i + 1] == '%') {
            name += '%';
            ++i;
            continue;
        }
        // The one number conversion the pattern was checked to hold.
        size_t j = i + 1;
        while (j < out_pattern.size() && !std::isalpha(static_cast<unsigned char>(out_pattern[j]))) ++j;
        std::string spec = out_pattern.substr(i, j - i) + "d";
        std::snprintf(number, sizeof number, spec.c_str(), page);
        name += number;
        i = j;
    }
    return name;
}

bool write_png(const std::string& path) {
    std::vector<uint32_t> px(size_t(sheet.width) * sheet.height);
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            const size_t i = size_t(y) * sheet.width + x;
            if (sheet.colour) {
                const unsigned char* c = &sheet.rgb[i * 3];
                px[i] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
            } else {
                px[i] = (sheet.mono[size_t(y) * mono_stride() + x / 8] & (0x80 >> (x % 8))) ? 0 : 0xFFFFFF;
            }
        }
    }
    const uint32_t* pixels = px.data();
    // A new page replaces an older file only once it is complete.
    std::string native = plat_native(path);
    std::string temp = native + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    if (plat_png_write(temp.c_str(), pixels, sheet.width, sheet.height, sheet.width) != 0 ||
        std::rename(temp.c_str(), native.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void write_stdout() {
    if (sheet.colour) {
        std::printf("P6\n%d %d\n255\n", sheet.width, sheet.height);
        write_out(sheet.rgb.data(), sheet.rgb.size());
    } else {
        std::printf("P4\n%d %d\n", sheet.width, sheet.height);
        write_out(sheet.mono.data(), sheet.mono.size());
    }
}

int pages_ended = 0; // pages the driver was handed, written or not

int drv_end_page() {
    ++pages_ended;
    if (stream_rows) {
        emit_blank_rows(sheet.height);
        flush_lines();
        return 1;
    }
    if (out_pattern == "-") {
        write_stdout();
        return 1;
    }
    std::string name = page_name(sheet.page);
    if (!write_png(name)) {
        plat_message(stderr, CP850("Seite %d kann nicht nach %s geschrieben werden\n"), sheet.page,
                     plat_utf8_to_cp850(name).c_str());
        ++write_failures;
        return 0;
    }
    return 1;
}

int drv_end_document() {
    std::fflush(stdout);
    return 1;
}

// The name pattern may hold one number conversion (flags and width only).
bool pattern_ok(const std::string& p) { return p == "-" || View_Pattern_Ok(p); }

int usage() {
    plat_write_message(stderr, CP850("Aufruf: kvlrender LISTE.KVL [LISTE ...] [--dpi 180|300|360] "
                       "[--paper 210x297] [--margins L,O,R,U] [--class 0..7] [--colour] "
                       "[--bitmaps] [--pages 2-3,5] [--select alle|ungerade|gerade] [--programm ORDNER] "
                       "[--devices GERAETE.KVL --device NAME [--date TEXT]] [--first-page N] [--job AUFTRAG] "
                       "[--viewer-ctrl DATEI] [--sprache NAME] [--blocks DATEI] "
                       "--out seite-%03d.png | --viewer NAME\n"));
    return 2;
}

// The device of a device list that prints the pages: its header and footer.
KVL_DEVICE* take_device(const std::string& file, const std::string& name) {
    FILE* f = std::fopen(plat_native(file).c_str(), "rb");
    if (!f) {
        plat_message(stderr, CP850("Geräteliste %s kann nicht geöffnet werden\n"),
                     plat_utf8_to_cp850(file).c_str());
        return nullptr;
    }
    Load_Company_Logos();
    int version = 0;
    Read_Device_List_From(f, &version);
    std::fclose(f);
    const std::string wanted = plat_utf8_to_cp850(name);
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
        if (wanted == Device_Name(d)) return d;
    plat_message(stderr, CP850("Gerät %s fehlt in %s\n"), wanted.c_str(), plat_utf8_to_cp850(file).c_str());
    return nullptr;
}

// The program identity of a print job, as the page header shows it.
void take_job_identity() {
    KVL_IDENTITY& id = KVL_JOB_IDENTITY;
    Set_Identity_Text(id.filer_name, sizeof id.filer_name, KVL_JOB.filer_name);
    Set_Identity_Text(id.basic_name, sizeof id.basic_name, KVL_JOB.basic_name);
    Set_Identity_Text(id.suffix_name, sizeof id.suffix_name, KVL_JOB.suffix_name);
    Set_Identity_Text(id.program_name, sizeof id.program_name, KVL_JOB.program_name);
    Set_Identity_Text(id.program_string, sizeof id.program_string, KVL_JOB.program_string);
    Set_Identity_Text(id.identification, sizeof id.identification, KVL_JOB.identification);
    Set_Identity_Text(id.section_texts[0], sizeof id.section_texts[0], KVL_JOB.title_1);
    Set_Identity_Text(id.section_texts[1], sizeof id.section_texts[1], KVL_JOB.title_2);
    id.section_numbers[0] = KVL_JOB.header_numbers[0];
    id.section_numbers[1] = KVL_JOB.header_numbers[1];
    id.present = 1;
    KVL_JOB_HEADER_FLAGS = KVL_JOB.options & 0x3;
}

} // namespace

int main(int argc, char** argv) {
    // Page rasters of tens of megabytes come and go page by page: kept in
    // the heap, their memory is reused instead of being mapped afresh (and
    // faulted in page by page) for every picture.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 << 20);
    std::vector<std::string> lists;
    int dpi = 180, font_class = 3;
    float paper_w = 210, paper_h = 297;
    float margins[4] = {20, 15, 15, 15};
    bool colour = false, bitmaps = false;
    std::string pages, select = "alle";
    std::string devices, device_name, job, viewer_ctrl, date, viewer, language, blocks;
    int first_page = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--dpi") {
            if (!value(v)) return usage();
            dpi = std::atoi(v.c_str());
            if (dpi != 180 && dpi != 300 && dpi != 360) return usage();
        } else if (a == "--paper") {
            if (!value(v) || std::sscanf(v.c_str(), "%fx%f", &paper_w, &paper_h) != 2 ||
                paper_w < 20 || paper_h < 20 || paper_w > 2000 || paper_h > 2000)
                return usage();
        } else if (a == "--margins") {
            if (!value(v) || std::sscanf(v.c_str(), "%f,%f,%f,%f", &margins[0], &margins[1],
                                         &margins[2], &margins[3]) != 4)
                return usage();
            for (float m : margins)
                if (m < 0) return usage();
        } else if (a == "--class") {
            if (!value(v)) return usage();
            font_class = std::atoi(v.c_str());
            if (font_class < 0 || font_class > 7) return usage();
        } else if (a == "--colour") {
            colour = true;
        } else if (a == "--bitmaps") {
            bitmaps = true;
        } else if (a == "--pages") {
            if (!value(pages) || pages.size() > 100) return usage();
        } else if (a == "--select") {
            if (!value(select) || (select != "alle" && select != "ungerade" && select != "gerade"))
                return usage();
        } else if (a == "--programm") {
            if (!value(v) || v.size() >= sizeof KVL_PROGRAM_FOLDER) return usage();
            std::snprintf(KVL_PROGRAM_FOLDER, sizeof KVL_PROGRAM_FOLDER, "%s", v.c_str());
        } else if (a == "--devices") {
            if (!value(devices)) return usage();
        } else if (a == "--device") {
            if (!value(device_name)) return usage();
        } else if (a == "--date") {
            if (!value(date) || date.size() > 10) return usage();
        } else if (a == "--first-page") {
            if (!value(v)) return usage();
            first_page = std::atoi(v.c_str());
            if (first_page < 1 || first_page > 99999) return usage();
        } else if (a == "--job") {
            if (!value(job)) return usage();
        } else if (a == "--viewer-ctrl") {
            if (!value(viewer_ctrl)) return usage();
        } else if (a == "--blocks") {
            if (!value(blocks)) return usage();
        } else if (a == "--sprache") {
            if (!value(language) || language.empty() || language.size() > 100) return usage();
        } else if (a == "--out") {
            if (!value(out_pattern)) return usage();
        } else if (a == "--viewer") {
            if (!value(viewer)) return usage();
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return usage();
        } else {
            lists.push_back(a);
        }
    }
    if (lists.empty() || out_pattern.empty() == viewer.empty() || !viewer_ctrl.empty() + !viewer.empty() > 1 ||
        devices.empty() != device_name.empty())
        return usage();
    if (viewer.empty() && !pattern_ok(out_pattern)) {
        plat_write_message(stderr, CP850("Der Name der Seiten darf nur eine Zahl (%d) enthalten\n"));
        return 2;
    }
    // A list that does not open ends the run before any page is printed.
    for (const std::string& l : lists) {
        FILE* f = std::fopen(plat_native(l).c_str(), "rb");
        if (!f) {
            plat_message(stderr, CP850("Druckliste %s kann nicht geöffnet werden\n"),
                         plat_utf8_to_cp850(l).c_str());
            return 1;
        }
        std::fclose(f);
    }

    // Nobody answers messages here: they go to the console.
    KVL_UNATTENDED_RUN = 1;
    Install_Translation_Hooks();
    KVL_DEVICE* device = nullptr;
    if (!devices.empty() && !(device = take_device(devices, device_name))) return 1;
    // The print language: the one asked for (an unknown name prints
    // German, saying so), else the device's.
    int language_index = device ? std::max(0, int(device->settings.language_index)) : 0;
    char language_name[104];
    std::snprintf(language_name, sizeof language_name, "%s",
                  device ? device->settings.language_name : "deutsch");
    if (!language.empty()) {
        language_index = 0;
        std::snprintf(language_name, sizeof language_name, "%s", plat_utf8_to_cp850(language).c_str());
        Find_Language(&language_index, language_name, 100, 1);
        if (device) {
            device->settings.language_index = language_index;
            std::memcpy(device->settings.language_name, language_name, sizeof language_name);
        }
    }
    KVL_TRANSLATION_MODE = language_index;
    if (language_index > 0) {
        std::string n = language_name;
        while (!n.empty() && n.back() == ' ') n.pop_back();
        KVL_PRINT_LANGUAGE = n;
    }
    // A fixed date instead of today's (the device list keeps the date mode
    // for one program run only).
    if (device && !date.empty()) {
        device->settings.date_mode = 2;
        std::snprintf(device->settings.date_text, sizeof device->settings.date_text, "%s",
                      plat_utf8_to_cp850(date).c_str());
    }
    if (!job.empty()) {
        FILE* f = std::fopen(plat_native(job).c_str(), "rb");
        if (!f) {
            plat_message(stderr, CP850("Druckauftrag %s kann nicht geöffnet werden\n"),
                         plat_utf8_to_cp850(job).c_str());
            return 1;
        }
        std::fclose(f);
        Read_Print_Job(job.c_str());
        take_job_identity();
    }

    Set_Device_Resolution(dpi, dpi);
    Set_Resolution_Folders(dpi, nullptr);
    KVL_COLOR_OUTPUT = colour ? 1 : 0;
    KVL_FONT_CLASS = font_class;
    KVL_TEXT_FONT_SET = Text_Win_Font_Set_Template();
    KVL_TABLE_FONT_SET = Table_Win_Font_Set_Template();
    // Tables as the device sets them (0: none, 1 normal, 2 compact); without
    // a device in normal size, as a device does by default. Left at 0, every
    // table of a list would be passed over.
    if (device)
        KVL_MONO_SIZE_DEFAULT =
            device->settings.tables_on ? (device->settings.table_style == 2 ? 2 : 1) : 0;
    else
        KVL_MONO_SIZE_DEFAULT = 1;
    Load_Bit_Fonts();

    sheet.width = Mm_To_Pixels(paper_w, dpi);
    sheet.height = Mm_To_Pixels(paper_h, dpi);
    sheet.left = Mm_To_Pixels(margins[0], dpi);
    sheet.top = Mm_To_Pixels(margins[1], dpi);
    sheet.colour = colour;
    KVL_PAGE_WIDTH = std::min(32000, sheet.width - sheet.left - Mm_To_Pixels(margins[2], dpi));
    KVL_PAGE_HEIGHT = sheet.height - sheet.top - Mm_To_Pixels(margins[3], dpi);
    if (KVL_PAGE_WIDTH < 64 || KVL_PAGE_HEIGHT < 64) return usage();
    KVL_HEADER_HEIGHT = 0;
    KVL_BODY_TOP = 0;
    KVL_BOTTOM_LIMIT = KVL_PAGE_HEIGHT;

    KVL_DEVICE_RANGE = KVL_RANGE_SETTINGS{};
    KVL_DEVICE_RANGE.range = pages.empty() ? KVL_RANGE_ALL : KVL_RANGE_SELECTED;
    std::snprintf(KVL_DEVICE_RANGE.page_list, sizeof KVL_DEVICE_RANGE.page_list, "%s", pages.c_str());
    KVL_DEVICE_RANGE.selection = select == "ungerade" ? 1 : select == "gerade" ? 2 : 0;
    KVL_PAGE_NUMBER = KVL_SHEET_NUMBER = 1;
    // A device may start counting elsewhere.
    if (first_page > 0) KVL_PAGE_NUMBER = first_page;
    if (device && device->settings.first_sheet_number >= 1 && device->settings.first_sheet_number < 100000)
        KVL_SHEET_NUMBER = int(device->settings.first_sheet_number);
    Parse_Page_Range(KVL_PAGE_NUMBER, 0);

    // Pages go to standard output: the interpreter's lines go beside them.
    // Rows go out through a large buffer, not one write (or several) each.
    if (out_pattern == "-") {
        KVL_CONSOLE = stderr;
        // (The C library sizes a buffer of its own as it likes: the buffer
        // is this program's, and never freed, as stdout is flushed last.)
        static char out_buffer[1 << 20];
        std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    }
    static KVL_OUTPUT_DRIVER driver{};
    driver.name = "kvlrender";
    driver.begin_page = drv_begin_page;
    driver.put_row = drv_put_row;
    driver.skip_to_row = drv_skip_to_row;
    if (bitmaps) driver.put_page_bitmap = drv_put_page_bitmap;
    stream_rows = colour && !bitmaps && out_pattern == "-";
    driver.end_page = drv_end_page;
    driver.end_document = drv_end_document;
    KVL_CURRENT_DRIVER = &driver;

    if (device) {
        KVL_CURRENT_DEVICE = device;
        KVL_RUN_DEVICE = device;
        KVL_TEXTS_SWITCH = device->settings.texts_on ? 1 : 0;
        KVL_LOGO_NUMBER = Current_Logo_Number;
        KVL_GET_COMPANY_LOGO = Get_Company_Logo;
        KVL_COMPANY_LOGO_INDEX = Get_Company_Logo_Index;
        Prepare_Page_Furniture();
    }
    if (!blocks.empty() && !(blocks_file = std::fopen(plat_native(blocks).c_str(), "w"))) {
        plat_message(stderr, CP850("Die Blockliste %s kann nicht geschrieben werden\n"),
                     plat_utf8_to_cp850(blocks).c_str());
        return 1;
    }
    if (blocks_file) std::fprintf(blocks_file, "%d %d\n", KVL_PAGE_WIDTH, KVL_PAGE_HEIGHT);
    if (!viewer_ctrl.empty() && !Open_Viewer_Ctrl_File(plat_native(viewer_ctrl).c_str())) {
        plat_message(stderr, CP850("Steuerdatei %s kann nicht geschrieben werden\n"),
                     plat_utf8_to_cp850(viewer_ctrl).c_str());
        return 1;
    }

    if (!viewer.empty()) {
        const std::string name = plat_native(viewer);
        if (!Open_Viewer_Ctrl_File((name + ".CTR").c_str(), (name + ".DAT").c_str())) {
            plat_message(stderr, CP850("Die Viewer-Dateien %s.CTR und .DAT können nicht geschrieben werden\n"),
                         plat_utf8_to_cp850(viewer).c_str());
            return 1;
        }
        Viewer_Ctrl_Page_Geometry(KVL_PAGE_WIDTH, KVL_PAGE_HEIGHT, sheet.left, sheet.top,
                                  Mm_To_Pixels(margins[2], dpi), Mm_To_Pixels(margins[3], dpi), 0);
        Viewer_Set_Last_Indexed_Page(KVL_PAGE_NUMBER - 1);
        KVL_VIEWER_FILE_MODE = 1;
    }

    Begin_KVL_Run();
    Start_Translation(nullptr);
    int result = 0;
    for (const std::string& l : lists) {
        if (!Run_KVL_List(l.c_str())) {
            plat_message(stderr, CP850("Druckliste %s kann nicht geöffnet werden\n"),
                         plat_utf8_to_cp850(l).c_str());
            result = 1;
            break;
        }
        if (KVL_UNKNOWN_KEYWORD_LINE) {
            plat_message(stderr, CP850("Druckliste %s, Zeile %d: unbekanntes Schlüsselwort %s\n"),
                         plat_utf8_to_cp850(KVL_UNKNOWN_KEYWORD_FILE).c_str(), KVL_UNKNOWN_KEYWORD_LINE,
                         KVL_UNKNOWN_KEYWORD_TEXT);
            result = 1;
        }
    }
    End_KVL_Run();
    if (KVL_VIEWER_FILE_MODE) {
        KVL_VIEWER_FILE_MODE = 0;
        Viewer_Ctrl_Printf(" 4: End of Dokument\n");
    }
    Close_Viewer_Ctrl_File();
    if (blocks_file && std::fclose(blocks_file) != 0) {
        plat_message(stderr, CP850("Die Blockliste %s kann nicht geschrieben werden\n"),
                     plat_utf8_to_cp850(blocks).c_str());
        result = 1;
    }
    Free_Page_Furniture();
    KVL_RUN_DEVICE = nullptr;
    Clear_Device_List();
    Free_Bit_Fonts();
    KVL_CURRENT_DRIVER = nullptr;
    if (write_failures) result = 1;
    // A run that hands out no page at all has failed, and says why.
    if (result == 0 && pages_ended == 0 && viewer.empty()) {
        if (!pages.empty() || select != "alle")
            plat_message(stderr, CP850("Keine Seite geschrieben: die Seitenauswahl (%s%s%s) trifft keine Seite\n"),
                         pages.c_str(), !pages.empty() && select != "alle" ? ", " : "",
                         select != "alle" ? select.c_str() : "");
        else if (device && !device->settings.tables_on)
            plat_message(stderr, CP850("Keine Seite geschrieben: die Listen ergeben keine Seite "
                                       "(das Gerät druckt keine Tabellen)\n"));
        else
            plat_message(stderr, CP850("Keine Seite geschrieben: die Listen enthalten nichts, was auf "
                                       "eine Seite gedruckt wird\n"));
        result = 1;
    }
    if (out_pattern == "-" && (std::fflush(stdout) != 0 || std::ferror(stdout) || out_failed)) {
        plat_write_message(stderr, CP850("Seiten können nicht auf die Standardausgabe geschrieben werden\n"));
        result = 1;
    }
    return result;
}
