// The picture in the print list (see printpic.h).
#include "printpic.h"

#include "plat/text.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Turns the dithered bitmap into a print list block and looks after the component's list files.
// Read_Bitmap unpacks the file into a raster of one byte per pixel, Write_OCM packs that into
// run-length codes, and Write_Picture_Block sets headings and sizes before them. The test list and
// the real list share this block, so what the user inspects is what gets appended. Paths without a
// folder refer to the current directory, and stream errors are noticed only by the two functions
// that open and close the lists.
uint32_t le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Replaces whatever the list held: title first, then the file name, then the reason. Callers that
// want no text pass null.
void fail(std::vector<std::string>* message, const char* file, std::initializer_list<const char*> lines) {
    if (!message) return;
    message->clear();
    message->push_back("Fehler");
    message->push_back(file);
    for (const char* l : lines) message->push_back(l);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Writes values " %x", a line break before the 21st, 41st ... value.
struct OCM_WRITER {
    FILE* f;
    long count = 0;
    void put(int value) {
        if (count > 0 && count % 20 == 0) std::fputc('\n', f);
        std::fprintf(f, " %x", value);
        ++count;
    }
};

// Writes three counts and then the lines of those groups in the same order, so the counts tell
// where a group ends. `first` is 0 for headings or 3 for subheadings.
void write_group_counts(FILE* f, const PICTURE_HEADINGS& h, int first) {
    std::fprintf(f, " %d %d %d\n", int(h.group[first].size()), int(h.group[first + 1].size()),
                 int(h.group[first + 2].size()));
    for (int g = first; g < first + 3; ++g)
        for (const std::string& line : h.group[g]) std::fprintf(f, " %s\n", line.substr(0, 48).c_str());
}

} // namespace

std::vector<std::string> Heading_Lines(const std::vector<std::string>& table) {
    std::vector<std::string> out;
    for (std::string line : table) {
        // Cut before trimming, because the cut can leave a blank at the end: with 47 letters, a
        // blank and more text, 47 letters remain.
        if (line.size() > 48) line.resize(48);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

int Read_Bitmap(const char* file, PICTURE_RASTER& raster, std::vector<std::string>* message) {
    raster = PICTURE_RASTER{};
    FILE* f = std::fopen(file, "rb");
    if (!f) {
        fail(message, file, {CP850("kann nicht geöffnet werden!")});
        return 0;
    }
    unsigned char h[54];
    const size_t got = std::fread(h, 1, sizeof h, f);
    // A bitmap file starts with the letters B and M, read low byte first: 66 + 77 * 256 = 19778.
    // The length is tested first, so no unread header bytes are used.
    if (got < 54 || le(h, 2) != 19778) {
        std::fclose(f);
        fail(message, file, {"ist keine Bitmap-Datei!"});
        return 0;
    }
    const uint32_t offset = le(h + 10, 4);
    const int32_t width = static_cast<int32_t>(le(h + 18, 4));
    const int32_t height_field = static_cast<int32_t>(le(h + 22, 4));
    const int bits = static_cast<int>(le(h + 28, 2));
    const uint32_t compression = le(h + 30, 4);
    if (compression != 0) {
        std::fclose(f);
        fail(message, file, {"", "Komprimierte Bitmaps", CP850("werden nicht unterstützt!")});
        return 0;
    }
    // Only what the dithering step makes is read: one bit per pixel, and no
    // larger than it makes them; anything else would be read as garbage.
    const bool top_down = height_field < 0;
    // Negated in the wider type, because the smallest 32-bit value has no positive counterpart in
    // 32 bits.
    const long long height = top_down ? -static_cast<long long>(height_field) : height_field;
    if (bits != 1 || width <= 0 || height <= 0 || width > PICTURE_MAX_WIDTH || height > PICTURE_MAX_HEIGHT) {
        std::fclose(f);
        fail(message, file, {CP850("ist keine Schwarz/Weiß-Bitmap der Konvertierung!")});
        return 0;
    }
    // Stored rows are padded to a multiple of four bytes: 2000 pixels need 250 bytes and take up
    // 252.
    const long row_length = ((static_cast<long>(bits) * width + 7) / 8 + 3) / 4 * 4;
    std::vector<unsigned char> row(static_cast<size_t>(row_length));
    raster.width = width;
    raster.height = static_cast<int>(height);
    raster.colors = 2;
    raster.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (long long y = 0; y < height; ++y) {
        // The raster runs from the top, but a bottom-up file stores the last row first: with
        // height 3, row 0 is stored row 2.
        const long long stored = top_down ? y : height - y - 1;
        if (std::fseek(f, static_cast<long>(offset + stored * row_length), SEEK_SET) != 0 ||
            std::fread(row.data(), 1, row.size(), f) != row.size()) {
            std::fclose(f);
            // Drops the rows read so far, so a failure never hands back half a picture.
            raster = PICTURE_RASTER{};
            fail(message, file, {"ist keine Bitmap-Datei!"});
            return 0;
        }
        unsigned char* out = raster.pixels.data() + y * width;
        // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x20.
        for (int x = 0; x < width; ++x) out[x] = (row[size_t(x >> 3)] & (0x80 >> (x & 7))) ? 0 : 1;
    }
    std::fclose(f);
    return 1;
}

// A row is a series of codes closed by 0. A code's top two bits give the kind and the low six a
// count from 1 to 63: 0x00 empty rows, 0x40 plain bytes that follow, 0x80 zero bytes, 0xC0 bytes
// of 0xFF. The row 00 00 FF 5A 00 becomes 82 c1 41 5a 0.
int Write_OCM(FILE* stream, const PICTURE_RASTER& raster) {
    if (raster.colors > 2) return 0;
    OCM_WRITER w{stream};
    const int bytes = (raster.width + 7) / 8;
    std::vector<unsigned char> row(static_cast<size_t>(bytes));
    int pending = 0;
    for (int y = 0; y < raster.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        const unsigned char* in = raster.pixels.data() + static_cast<size_t>(y) * raster.width;
        for (int x = 0; x < raster.width; ++x)
            if (in[x] == 1) row[size_t(x >> 3)] |= static_cast<unsigned char>(0x80 >> (x & 7));
        // Zero bytes at the end of a row are not written; the closing 0 stands for them.
        int used = bytes;
        while (used > 0 && row[size_t(used - 1)] == 0) --used;
        if (used == 0) {
            // Empty rows are only counted until a row with content follows, so those at the bottom
            // of the picture leave no code.
            ++pending;
            continue;
        }
        while (pending > 0) {
            // A count of 64 would spill into the bits of the kind, so longer stretches are split:
            // 100 empty rows give 3f and 25.
            const int n = pending > 63 ? 63 : pending;
            w.put(n);
            pending -= n;
        }
        int i = 0;
        while (i < used) {
            const unsigned char b = row[size_t(i)];
            int n = 1;
            if (b == 0 || b == 0xFF) {
                while (i + n < used && n < 63 && row[size_t(i + n)] == b) ++n;
                w.put((b == 0 ? 0x80 : 0xC0) + n);
            } else {
                while (i + n < used && n < 63 && row[size_t(i + n)] != 0 && row[size_t(i + n)] != 0xFF) ++n;
                w.put(0x40 + n);
                for (int k = 0; k < n; ++k) w.put(row[size_t(i + k)]);
            }
            i += n;
        }
        w.put(0);
    }
    // The end mark is larger than any code or byte, so it cannot be taken for data.
    std::fputs("\n ffff\n", stream);
    return 1;
}

void Write_Picture_Block(FILE* f, const PICTURE_HEADINGS& headings, double a, const PICTURE_RASTER& raster) {
    std::fputs("#SETFLAGS\n 7\n#SHOWGRAFIC\n", f);
    write_group_counts(f, headings, 0);
    write_group_counts(f, headings, 3);
    // The ratio goes out as a whole number, the fraction cut off: 0.75 gives 375000. The next line
    // has the width 17 and the height 17 * a, here 12.75.
    std::fprintf(f, " %d\n", static_cast<int>(a * 500000));
    std::fprintf(f, " %f %f %f %f\n", 0.0, 17.0, 17 * a, 0.0);
    // No line break here: the first OCM value brings its own leading blank.
    std::fprintf(f, "27 0.0 0.0 %s", "!!INLINE_OCM!!");
    // A refused raster has written nothing, so the end mark is supplied here and the block stays
    // complete.
    if (!Write_OCM(f, raster)) std::fputs("\n ffff\n", f);
    std::fputs("0\n", f);
}

int Write_Test_List(const char* path, const PICTURE_HEADINGS& headings, double a, const PICTURE_RASTER& raster) {
    FILE* f = std::fopen(path, "w");
    if (!f) return 0;
    Write_Picture_Block(f, headings, a, raster);
    std::fputs("\n#SHOWTABLE\n 1 2 0\n Hinweis\n", f);
    std::fputs(CP850(" Kontrollieren Sie die Grafik und enscheiden Sie danach, ob sie\n"), f);
    std::fputs(CP850(" in der Druckliste 'Details, Ansichten' aufgenommen werden soll.\n"), f);
    std::fputs(" 0 0 0 0 0\n", f);
    // The error flag must be read while the stream is open. The close counts too, since buffered
    // text may be written only then.
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

int Append_To_Print_List(const char* path, const PICTURE_HEADINGS& headings, double a, const PICTURE_RASTER& raster) {
    // Asked before opening, because append mode creates the file and it would then always seem to
    // exist.
    const bool fresh = !exists(path);
    FILE* f = std::fopen(path, "a");
    if (!f) return 0;
    if (fresh) std::fputs("\n#CONTENTS\n Details, Ansichten\n\n", f);
    Write_Picture_Block(f, headings, a, raster);
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

void Delete_Print_List_Pictures(const char* key) {
    std::remove((std::string(key) + "_DTL.KVL").c_str());
    const size_t kl = std::strlen(key);
    DIR* d = ::opendir(".");
    if (!d) return;
    std::vector<std::string> doomed;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        // "%s???BQ.OCM": the key, three characters (digits), "BQ.OCM".
        if (std::strlen(n) != kl + 9 || strncasecmp(n, key, kl) != 0 || strcasecmp(n + kl + 3, "BQ.OCM") != 0)
            continue;
        bool digits = true;
        for (size_t i = kl; i < kl + 3; ++i) digits &= n[i] >= '0' && n[i] <= '9';
        if (digits) doomed.push_back(n);
    }
    ::closedir(d);
    // Deleted only after the folder has been read through, so the listing does not change under
    // readdir.
    for (const std::string& n : doomed) std::remove(n.c_str());
}

int Free_Picture_Name(const char* key) {
    for (int n = 1; n <= 999; ++n) {
        char name[128];
        // The number is padded to three digits, which is the form Delete_Print_List_Pictures looks
        // for.
        std::snprintf(name, sizeof name, "%s%03dBQ.OCM", key, n);
        if (!exists(name)) return n;
    }
    return 0;
}

// Reads tmp1 and writes tmp2, always 2000 wide: a = 0.75 gives 1500 rows. Heights above 4000 are
// later refused by Read_Bitmap. Brightness and contrast lose their decimals.
std::vector<std::string> Resize_Arguments(const char* key, double a, double brightness, double contrast) {
    const std::string k = key;
    return {"-quiet",
            "-out",
            "bmp",
            "-o",
            k + "tmp2.bmp",
            "-resize",
            "2000",
            std::to_string(static_cast<int>(a * 2000)),
            "-brightness",
            std::to_string(static_cast<int>(brightness)),
            "-contrast",
            std::to_string(static_cast<int>(contrast)),
            k + "tmp1.bmp"};
}

// Goes the other way, from tmp2 back to tmp1, and must therefore run after the resizing. Its
// output is the one-bit file that Read_Bitmap expects.
std::vector<std::string> Dither_Arguments(const char* key) {
    const std::string k = key;
    return {"-quiet", "-out", "bmp", "-o", k + "tmp1.bmp", "-binary", "floyd", k + "tmp2.bmp"};
}
