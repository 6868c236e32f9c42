// rpcconv [--farben T] EIN AUS: converts small pictures to and from the RPC
// format (run-length coded lines of the colour codes 1..7).
//   EIN.png  -> AUS.rpc   a picture of at most seven colours
//   EIN.map  -> AUS.rpc   a text map (any other name): one row per line, top row first, each
//                         character a code 1..7, or 0 / '.' for no pixel
//                         (none at the end of a row, a code-1 run inside
//                         it); lines starting with '#' are comments
//   EIN.rpc  -> AUS.png   every code in its table colour, pixels no run
//                         covers in the colour of code 1
// T gives the colours of the codes 1..7 as seven RRGGBB, comma-separated
// (default FFFFFF,000000,800000,008000,808000,000080,800080). A PNG colour
// that is not in the table takes a code whose colour the picture does not
// use; the table then used is printed ("Farben: ..."), for the way back.
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/png.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Slot i holds the colour of code i + 1, so code 1 is white here. main works on a copy of this
// table, which --farben or read_png may then change.
constexpr uint32_t kDefaultTable[7] = {0xFFFFFF, 0x000000, 0x800000, 0x008000,
                                       0x808000, 0x000080, 0x800080};

// Rows are stored top row first without gaps, so pixel (x, y) is codes[y * width + x]. encode and
// decode turn the row order round, because the file starts with the bottom row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> codes; // 0: no pixel
};

// Returns 1 so that a caller can print the message and leave with the exit code in one statement.
int fail(const std::string& text) {
    std::fprintf(stderr, "rpcconv: %s\n", text.c_str());
    return 1;
}

// Only the name's characters are lowered, so ext has to be passed in lower case; "BILD.RPC" then
// matches ".rpc".
bool ends_with(const std::string& s, const char* ext) {
    size_t n = std::strlen(ext);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != ext[i]) return false;
    return true;
}

// Cuts the text at its commas and accepts exactly seven parts of six hex digits. The table is
// filled while parsing, so after a false it may be partly overwritten and must not be used.
bool parse_table(const char* text, uint32_t table[7]) {
    std::string s = text;
    size_t at = 0;
    for (int i = 0; i < 7; ++i) {
        size_t end = s.find(',', at);
        std::string part = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part.size() != 6 ||
            part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        table[i] = uint32_t(std::strtoul(part.c_str(), nullptr, 16));
        // A comma has to follow each of the first six parts and none may follow the seventh: too
        // few colours fail at the part without a comma, an eighth fails at i = 6.
        if ((i < 6) != (end != std::string::npos)) return false;
        at = end + 1;
    }
    return true;
}

// Writes the form parse_table reads, so the printed line can be passed back to --farben as it
// stands.
std::string table_text(const uint32_t table[7]) {
    std::string out;
    char buf[8];
    for (int i = 0; i < 7; ++i) {
        std::snprintf(buf, sizeof buf, "%06X", table[i] & 0xFFFFFF);
        out += (i ? "," : "") + std::string(buf);
    }
    return out;
}

// Reads the whole file in one call. A file above 64 MiB is refused before any memory is taken for
// it, and a read that returns fewer bytes than the size counts as a failure.
bool read_bytes(const std::string& path, std::string& out) {
    int fd = plat_fs_open(plat_native(path).c_str(), PLAT_FS_READ);
    if (fd < 0) return false;
    int64_t size = plat_fs_size(fd);
    bool ok = size >= 0 && size <= (64 << 20);
    if (ok) {
        out.resize(size_t(size));
        ok = plat_fs_pread(fd, out.data(), out.size(), 0) == ssize_t(out.size());
    }
    plat_fs_close(fd);
    return ok;
}

// Writes the data to a ".neu" file beside the target and renames it at the end, so a failed write
// leaves an existing target untouched.
bool write_bytes(const std::string& path, const std::string& data) {
    std::string native = plat_native(path);
    std::string tmp = native + ".neu";
    // A ".neu" file left by an earlier run would stand in the way of creating a new one.
    plat_fs_delete_file(tmp.c_str());
    int fd = plat_fs_open(tmp.c_str(), PLAT_FS_CREATE_NEW, 0644);
    if (fd < 0) return false;
    bool ok = plat_fs_pwrite(fd, data.data(), data.size(), 0) == ssize_t(data.size());
    plat_fs_close(fd);
    if (ok) {
        // The rename does not replace an existing file, so the old target has to go first, and it
        // goes only once the new data is completely written.
        plat_fs_delete_file(native.c_str());
        ok = plat_fs_rename_noreplace(tmp.c_str(), native.c_str()) == 0;
    }
    if (!ok) plat_fs_delete_file(tmp.c_str());
    return ok;
}

// ---- reading pictures ------------------------------------------------------------

int read_text_map(const std::string& path, Picture& pic) {
    std::string text;
    if (!read_bytes(path, text)) return fail(path + ": nicht lesbar");
    std::vector<std::string> rows;
    size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // Line ends of CR LF and blanks at the end are dropped. Blanks before or between the codes
        // stay and are refused below as foreign characters.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        for (char& c : line) {
            if (c == '.') c = '0';
            if (c < '0' || c > '7')
                return fail(path + ":" + std::to_string(number) + ": Zeichen '" + c +
                            "' ist kein Farbcode 0-7");
        }
        // An empty line is a row too, one without pixels: "7" followed by an empty line gives a
        // picture two rows high.
        rows.push_back(line);
    }
    // The RPC header has two bytes for the number of lines, so 65535 is the most it can hold.
    if (rows.size() > 65535) return fail(path + ": mehr als 65535 Zeilen");
    pic.height = int(rows.size());
    for (const std::string& r : rows)
        pic.width = std::max(pic.width, int(r.size()));
    // The longest row sets the width; shorter rows keep the 0 filled in here to the right of their
    // last character.
    pic.codes.assign(size_t(pic.width) * pic.height, 0);
    for (int y = 0; y < pic.height; ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            pic.codes[size_t(y) * pic.width + x] = uint8_t(rows[y][x] - '0');
    return 0;
}

// Turns colours into codes and may change the caller's table on the way: colours missing from it
// replace entries the picture does not need.
int read_png(const std::string& path, uint32_t table[7], Picture& pic) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (plat_png_read(path.c_str(), px, &w, &h) != 0) return fail(path + ": kein lesbares PNG");
    if (h > 65535) return fail(path + ": mehr als 65535 Zeilen");
    std::vector<uint32_t> colors; // in order of first appearance
    for (uint32_t& p : px) {
        // Drops the top eight bits, so pixels that differ only there count as one colour.
        p &= 0xFFFFFF;
        if (std::find(colors.begin(), colors.end(), p) == colors.end()) colors.push_back(p);
        if (colors.size() > 7) return fail(path + ": mehr als sieben Farben");
    }
    // Colours of the table keep their code; the others take the codes whose
    // colour the picture does not use.
    bool used[7] = {};
    // This pass has to cover all colours before the next one hands out slots. Otherwise a foreign
    // colour could take the slot of a table colour that appears later in the picture.
    for (uint32_t c : colors)
        for (int i = 0; i < 7; ++i)
            if (table[i] == c) used[i] = true;
    bool changed = false;
    for (uint32_t c : colors) {
        // With the default table and a picture of FFFFFF and 123456, the first stays code 1 and
        // the second takes the first free slot, index 1. It becomes code 2, and the printed table
        // starts FFFFFF,123456,800000.
        if (std::find(table, table + 7, c) != table + 7) continue;
        for (int i = 0; i < 7; ++i)
            if (!used[i]) {
                table[i] = c;
                used[i] = true;
                changed = true;
                break;
            }
    }
    if (changed) std::printf("Farben: %s\n", table_text(table).c_str());
    pic.width = w;
    pic.height = h;
    pic.codes.resize(px.size());
    // Index plus one gives the code, so no pixel of a PNG becomes 0. encode therefore trims
    // nothing from its rows, and the width survives although the file does not store it.
    for (size_t i = 0; i < px.size(); ++i)
        pic.codes[i] = uint8_t(std::find(table, table + 7, px[i]) - table + 1);
    return 0;
}

// ---- RPC -------------------------------------------------------------------------------

void put_run(std::string& out, int code, int64_t length) {
    // A length above 65535 does not fit the two length bytes and is split: 70000 becomes runs of
    // 65535 and 4465 of the same code.
    while (length > 0) {
        int64_t n = std::min<int64_t>(length, 65535);
        // Up to 31 the length fits beside the code in one byte: code 2, length 3 gives 0x43.
        // Length bits of 0 announce two length bytes, low byte first, so 40 pixels of code 2 give
        // 0x40, 40, 0.
        if (n <= 31) {
            out += char(code << 5 | int(n));
        } else {
            out += char(code << 5);
            out += char(n & 0xFF);
            out += char(n >> 8);
        }
        length -= n;
    }
}

// The file's first line is the picture's bottom row.
std::string encode(const Picture& pic) {
    std::string out;
    out += char(pic.height & 0xFF);
    out += char(pic.height >> 8);
    for (int y = pic.height - 1; y >= 0; --y) {
        const uint8_t* row = pic.codes.data() + size_t(y) * pic.width;
        int end = pic.width;
        while (end > 0 && row[end - 1] == 0)
            --end; // no pixels at the end
        for (int x = 0; x < end;) {
            // A gap inside the row has to be written as some run, and code 1 stands in for it. The
            // loop below maps 0 the same way, so a gap and neighbouring code 1 pixels join: 0 1 1
            // 2 gives 0x23, 0x41.
            int code = row[x] ? row[x] : 1;
            int run = 1;
            while (x + run < end && (row[x + run] ? row[x + run] : 1) == code)
                ++run;
            put_run(out, code, run);
            x += run;
        }
        // Ends the line. Runs have a code of at least 1 in the top three bits, so a zero byte
        // cannot be mistaken for one; a row without pixels consists of this byte alone.
        out += char(0);
    }
    return out;
}

// Decodes what the file holds; false when it ends before its last line.
bool decode(const std::string& data, Picture& pic) {
    if (data.size() < 2) return false;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(data.data());
    int lines = d[0] | d[1] << 8;
    struct Run {
        int line;
        int64_t x, length;
        int code;
    };
    // The width is not in the file and is known only after the last line, so the runs are
    // collected first and drawn afterwards.
    std::vector<Run> runs;
    size_t at = 2;
    int64_t width = 0;
    bool whole = true;
    for (int i = 0; i < lines; ++i) {
        int64_t pen = 0;
        bool ended = false;
        while (at < data.size()) {
            int b = d[at++];
            // Code 0 ends the line whatever the lower five bits hold.
            if ((b >> 5) == 0) {
                ended = true;
                break;
            }
            int64_t length = b & 0x1F;
            if (length == 0) {
                // The data stops inside a long run. The run is dropped, and with at moved to the
                // end this line and those after it count as not ended.
                if (data.size() - at < 2) {
                    at = data.size();
                    break;
                }
                length = d[at] | d[at + 1] << 8;
                at += 2;
            }
            // A long run with length 0 still draws one pixel but does not move the pen, so the
            // next run of the line starts on the same pixel and covers it. The width below counts
            // that pixel as well.
            runs.push_back(Run{i, pen, std::max<int64_t>(length, 1), b >> 5});
            pen += length;
            width = std::max(width, pen + (length == 0 ? 1 : 0));
        }
        if (!ended) whole = false;
    }
    // Runs beyond column 65535 are cut off; the drawing loop stops at the same width.
    if (width > 65535) width = 65535;
    pic.width = int(width);
    pic.height = lines;
    pic.codes.assign(size_t(pic.width) * lines, 0);
    for (const Run& r : runs) {
        int y = lines - 1 - r.line;
        for (int64_t x = r.x; x < r.x + r.length && x < width; ++x)
            pic.codes[size_t(y) * pic.width + size_t(x)] = uint8_t(r.code);
    }
    return whole;
}

} // namespace

int main(int argc, char** argv) {
    uint32_t table[7];
    std::memcpy(table, kDefaultTable, sizeof table);
    int arg = 1;
    // The option is recognised only in first place, before the two file names.
    if (arg + 1 < argc && std::strcmp(argv[arg], "--farben") == 0) {
        if (!parse_table(argv[arg + 1], table))
            return fail("--farben erwartet sieben Farben RRGGBB, durch Kommas getrennt");
        arg += 2;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "Aufruf: rpcconv [--farben RRGGBB,...] EIN.png|EIN.map AUS.rpc\n"
                             "       rpcconv [--farben RRGGBB,...] EIN.rpc AUS.png\n");
        return 2;
    }
    std::string in = argv[arg], out = argv[arg + 1];
    Picture pic;
    if (ends_with(in, ".rpc")) {
        std::string data;
        if (!read_bytes(in, data)) return fail(in + ": nicht lesbar");
        bool whole = decode(data, pic);
        // decode also returns false for data without a full header, so that case is told apart
        // here from a file that merely ends early.
        if (data.size() < 2) return fail(in + ": keine RPC-Datei");
        std::vector<uint32_t> px(pic.codes.size());
        // Code 0, a pixel no run covered, takes slot 0, the same colour as code 1.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = table[pic.codes[i] ? pic.codes[i] - 1 : 0];
        if (pic.width == 0 || pic.height == 0) return fail(in + ": leeres Bild");
        if (plat_png_write(out.c_str(), px.data(), pic.width, pic.height, pic.width) != 0)
            return fail(out + ": nicht schreibbar");
        // Checked after writing, so a cut-off file still leaves a picture of the lines it holds,
        // together with exit code 1.
        if (!whole) return fail(in + ": Datei endet vor ihrer letzten Zeile");
        return 0;
    }
    int r = ends_with(in, ".png") ? read_png(in, table, pic) : read_text_map(in, pic);
    if (r != 0) return r;
    if (!write_bytes(out, encode(pic))) return fail(out + ": nicht schreibbar");
    return 0;
}
