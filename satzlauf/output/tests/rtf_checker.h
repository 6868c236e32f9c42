// A checker for the RTF documents the RTF driver writes: braces balance,
// every control word is one the writer and exporter use (so a typo shows),
// line ends are CR LF, and the hexadecimal pictures decode (bitmaps by the
// DIB header, metafiles through the platform's metafile reader) to their
// pixels. Also the text a reader sees, through Debian's unrtf.
#pragma once
#include "plat/metafile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// Checks an RTF text in one pass over its characters and collects its control words and decoded
// pictures. Check_Rtf keeps the current brace depth and a stack of open picture groups, whose
// hexadecimal digits are gathered until the group closes. They then become bytes, which decode_dib
// or the platform's metafile reader turns into an RtfPicture. Most faults are noted and the pass
// goes on; a few end it at once. Separately, Unrtf_Text gives the plain text that unrtf sees.
struct RtfPicture {
    std::string kind; // "dib", "emf", "wmf"
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top-down
};

// After a fault ok is false and why holds the first reason only. Pictures stand in the order in
// which their groups closed, and words includes unknown ones.
struct RtfCheck {
    bool ok = true;
    std::string why;
    std::vector<RtfPicture> pictures;
    std::vector<std::string> words; // control words in order
};

namespace rtf_checker_detail {

// Words are listed without their number, so "margl" covers \margl720. A control word newly used by
// the writer has to be added here, or each document containing it fails.
inline const std::set<std::string>& known_words() {
    static const std::set<std::string> w = {
        "rtf", "ansi", "ansicpg", "deff", "paperw", "paperh", "margt", "margb", "margl", "margr",
        "fonttbl", "f", "fcharset", "fprq", "colortbl", "red", "green", "blue", "stylesheet", "s",
        "kerning", "cf", "ftnbj", "fet", "ftnstart", "ftnnar", "aftnnar", "aftnstart", "aenddoc",
        "revprop", "info", "uc", "deftab", "viewkind", "widowctrl", "sectd", "sbknone", "colsx",
        "pgncont", "ltrsect", "pard", "plain", "fs", "par", "brdrt", "brdrl", "brdrb", "brdrr",
        "brdrs", "brdrw", "brsp", "phpg", "phmrg", "posx", "pvpg", "pvpara", "pvmrg", "posy", "absh",
        "absw", "pagebb", "intbl", "itap", "nowrap", "keep", "li", "sb", "sa", "row", "trowd",
        "trgraph", "trrh", "trleft", "trhdr", "clvertalt", "clvertalb", "clpadt", "clpadft", "clpadl",
        "clpadfl", "clpadb", "clpadfb", "clpadr", "clpadfr", "cellx", "cell", "nestcell", "nestrow",
        "nesttableprops", "nonesttables", "clbrdrr", "clbrdrl", "clbrdrt", "clbrdrb", "pict",
        "dibitmap", "picw", "pich", "picwgoal", "pichgoal", "wbmbitspixel", "wbmplanes",
        "wbmwidthbytes", "shppict", "emfblip", "wmetafile", "line", "tab", "sub", "super", "ul", "b",
        "ql", "qr", "qc", "tqc", "tqr", "tx", "sl"};
    return w;
}

// Takes both cases of digit and gives -1 for anything else, which callers test before using the
// value.
inline int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Builds the number from the highest byte down, so 28 00 00 00 gives 40. The caller must make sure
// that four bytes exist at this offset.
inline int32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + size_t(i)]);
    return int32_t(v);
}

inline bool decode_dib(const std::string& b, RtfPicture& p, std::string& why) {
    // The length is tested first, because le32 reads without checking.
    if (b.size() < 40 || le32(b, 0) != 40) return why = "DIB-Kopf fehlt", false;
    // A DIB stored from the top down has a negative height, so the sign is turned. One stored from
    // the bottom up comes out negative and is refused below.
    int w = le32(b, 4), h = -le32(b, 8), bits = static_cast<unsigned char>(b[14]);
    if (w <= 0 || h <= 0) return why = "DIB-Größe", false;
    size_t at = 40;
    uint32_t pal[2] = {0xFFFFFF, 0};
    if (bits == 1) {
        if (b.size() < 48) return why = "DIB-Farben fehlen", false;
        // Each colour takes four bytes in the order blue, green, red and one that is ignored; the
        // rows begin after the two entries, at 48.
        for (int i = 0; i < 2; ++i)
            pal[i] = uint32_t(static_cast<unsigned char>(b[40 + 4 * i + 2])) << 16 |
                     uint32_t(static_cast<unsigned char>(b[40 + 4 * i + 1])) << 8 |
                     static_cast<unsigned char>(b[40 + 4 * i]);
        at = 48;
    }
    // Rows are padded to multiples of four bytes: 45 pixels at 24 bits need 135 bytes and take
    // 136.
    size_t row = size_t((w * bits + 31) / 32 * 4);
    // An exact match is required, which also keeps the row reads below inside the data.
    if (b.size() != at + row * size_t(h)) return why = "DIB-Zeilen passen nicht zur Länge", false;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(b.data() + at + row * size_t(y));
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit, and the bit selects one of the two palette
            // colours.
            if (bits == 1) p.pixels.push_back(pal[(r[x / 8] >> (7 - x % 8)) & 1]);
            else {
                // Bytes lie in the order blue, green, red; at 32 bits the fourth is passed over.
                const unsigned char* q = r + x * (bits / 8);
                p.pixels.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
            }
        }
    }
    return true;
}

} // namespace rtf_checker_detail

inline RtfCheck Check_Rtf(const std::string& doc) {
    using namespace rtf_checker_detail;
    RtfCheck out;
    // Keeps the first reason, since later faults are often only consequences of it.
    auto fail = [&](const std::string& why) {
        if (out.ok) out.why = why;
        out.ok = false;
    };
    // Line ends are checked in a pass of their own, before any structure is looked at.
    for (size_t i = 0; i < doc.size(); ++i)
        if (doc[i] == '\n' && (i == 0 || doc[i - 1] != '\r')) return fail("Zeilenende ohne CR"), out;
    if (doc.rfind("{\\rtf1", 0) != 0) fail("Kopf fehlt");
    int depth = 0;
    // Open picture groups: the depth they started at, their kind and hex.
    struct Pict {
        // Tells the closing brace and the digits of the picture group itself from those of groups
        // nested in it.
        int depth;
        std::string kind, hex;
    };
    std::vector<Pict> picts;
    for (size_t i = 0; i < doc.size(); ++i) {
        char c = doc[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Compared before depth is lowered, while it is still the depth inside the closing
            // group.
            if (!picts.empty() && picts.back().depth == depth) {
                Pict p = picts.back();
                picts.pop_back();
                std::string bytes;
                if (p.hex.size() % 2) fail("ungerade Zahl von Hexziffern");
                // The bound leaves out a single last digit, which has already been reported. Only
                // valid digits were collected, so hexval cannot give -1 here.
                for (size_t k = 0; k + 1 < p.hex.size(); k += 2)
                    bytes += char(hexval(p.hex[k]) * 16 + hexval(p.hex[k + 1]));
                RtfPicture pic;
                pic.kind = p.kind;
                std::string why;
                if (p.kind == "dib") {
                    if (!decode_dib(bytes, pic, why)) fail("Bild: " + why);
                } else if (p.kind == "emf" || p.kind == "wmf") {
                    PLAT_METAFILE_INFO info;
                    if (plat_metafile_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                           &info, &why) != 0 || info.bitmaps.empty()) {
                        fail("Metafile: " + why);
                    } else {
                        pic.width = info.bitmaps[0].width;
                        pic.height = info.bitmaps[0].height;
                        pic.pixels = info.bitmaps[0].pixels;
                    }
                } else {
                    fail("Bild ohne Art");
                }
                // Added even when decoding failed, so the list has one entry for each closed
                // picture group.
                out.pictures.push_back(pic);
            }
            if (--depth < 0) return fail("} ohne {"), out;
        } else if (c == '\\') {
            if (i + 1 >= doc.size()) return fail("\\ am Ende"), out;
            char n = doc[i + 1];
            if (std::isalpha(static_cast<unsigned char>(n))) {
                size_t j = i + 1;
                while (j < doc.size() && std::islower(static_cast<unsigned char>(doc[j]))) ++j;
                std::string word = doc.substr(i + 1, j - i - 1);
                // A minus sign, digits and one blank after the letters belong to the control word.
                // In "\margl720 x" the word is "margl" and the text goes on at x.
                if (j < doc.size() && doc[j] == '-') ++j;
                while (j < doc.size() && std::isdigit(static_cast<unsigned char>(doc[j]))) ++j;
                if (j < doc.size() && doc[j] == ' ') ++j;
                if (!known_words().count(word)) fail("unbekanntes Steuerwort \\" + word);
                out.words.push_back(word);
                // Comes after the opening brace was counted, so the stored depth is that of the
                // picture's own group.
                if (word == "pict") picts.push_back({depth, "", ""});
                if (!picts.empty()) {
                    if (word == "dibitmap") picts.back().kind = "dib";
                    if (word == "emfblip") picts.back().kind = "emf";
                    if (word == "wmetafile") picts.back().kind = "wmf";
                }
                // Stops one short, because the loop itself moves on by one.
                i = j - 1;
            } else if (n == '\'') {
                if (i + 3 >= doc.size() || hexval(doc[i + 2]) < 0 || hexval(doc[i + 3]) < 0)
                    fail("\\' ohne zwei Hexziffern");
                // Together with the loop's own step this passes the backslash, the quote and two
                // digits.
                i += 3;
            } else if (n == '~' || n == '*' || n == '{' || n == '}' || n == '\\') {
                // Passes over the escaped character, so that an escaped brace does not change the
                // depth.
                ++i;
            } else if (n == '\r' || n == '\n') {
                ++i;
            } else {
                fail(std::string("unbekanntes Steuerzeichen \\") + n);
                ++i;
            }
        } else if (!picts.empty() && picts.back().depth == depth && c != '\r' && c != '\n' && c != ' ') {
            // Only characters directly in the picture group arrive here, without blanks and line
            // ends, so each one has to be a digit.
            if (hexval(c) < 0) fail("Zeichen im Bild, das keine Hexziffer ist");
            else picts.back().hex += c;
        } else if (static_cast<unsigned char>(c) > 126) {
            // Other characters have to be written as \' and two digits to keep the document plain
            // ASCII.
            fail("Byte über 126 ungeschützt");
        }
    }
    // Only groups left open can be found here, as a surplus closing brace has already ended the
    // check.
    if (depth != 0) fail("Klammern nicht ausgeglichen: " + std::to_string(depth));
    return out;
}

// The plain text unrtf reads from the file `name` in `dir` ("" when unrtf
// is missing); pictures it extracts stay in that folder.
inline std::string Unrtf_Text(const std::string& dir, const std::string& name) {
    std::string cmd = "cd '" + dir + "' && unrtf --text '" + name + "' 2>/dev/null";
    // The pipe opens even when unrtf is missing, because popen starts a shell; the command then
    // fails and the text stays empty.
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// Lets a caller tell a missing program from a document without text, since Unrtf_Text gives "" for
// both.
inline bool Have_Unrtf() { return std::system("command -v unrtf >/dev/null 2>&1") == 0; }
