// Graphic records that place ready-made content: masks by slot, name or
// file, pictures found by name (colour and monochrome BMP, run-coded OCM),
// macros drawn moved, scaled and turned, and pictures of any kind turned
// into a BMP by the picture converter in EXEC.
#include "kvl/graphic.h"
#include "scan.h"

#include "cltn/namedlib.h"
#include "kvloutput/geometry.h"
#include "kvlraster/picture.h"
#include "kvlraster/state.h"
#include "qveproc.h"
#include "satzutil/toolrt.h"

#include "plat/env.h"
#include "plat/path.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// False while a conditional section is skipped. Handlers test it after reading their operands,
// because the stream must move past a record whether or not it draws.
bool run() { return !KVL_SKIP; }
bool point(FILE* f, float* x, float* y) { return Kvl_Scan_Float(f, x) && Kvl_Scan_Float(f, y); }
// Takes at most 100 characters, so each buffer handed in needs 101 bytes to hold the closing zero.
bool word(FILE* f, char* w) { return std::fscanf(f, " %100s", w) == 1; }

// ---- Masks ----------------------------------------------------------------------------

void draw_mask(float x, float y, const KVL_MASK* m, KVL_RASTER* r) {
    if (!m) return;
    int px, py;
    Map_Graphic_Point(x, y, &px, &py);
    Raster_Draw_Masked_Bitmap(px, py, m, r);
}

// ---- Macros -----------------------------------------------------------------------------

FILE* cache_file = nullptr;
std::string cache_path;
// Number of macros being drawn. Above zero, an outer macro may be reading the cached stream, and a
// seek for an inner one would lose its place.
int macro_depth = 0;

const float DEGREES = 0.017453292519943295f;

bool macro_operands(FILE* f, float* v) {
    for (int i = 0; i < 4; ++i)
        if (!Kvl_Scan_Float(f, &v[i])) return false;
    return true;
}

// ---- Pictures -------------------------------------------------------------------------------

// Suffixes in the order of the device, and the picture kind of each.
const char* const colour_suffixes[3] = {".bmp", "_M.bmp", ".ocm"};
const char* const mono_suffixes[3] = {"_M.bmp", ".ocm", ".bmp"};
const int colour_kinds[3] = {0, 1, 2};
// Kept in step with mono_suffixes: a hit at index 1 is ".ocm", so the kind is 2. A change in one
// array needs the same change in the other.
const int mono_kinds[3] = {1, 2, 0};

// The picture a record names (kind 0 colour BMP, 1 monochrome BMP, 2
// OCM); -1 when the word cannot be read or no file is there.
int find_picture(FILE* f, char* path, int size) {
    char name[101];
    if (!word(f, name)) return -1;
    const char* const* suffixes = KVL_GRAPHIC_COLOR ? colour_suffixes : mono_suffixes;
    int index;
    if (!Find_Picture_File(name, path, size, suffixes, 3, &index) || index < 0) return -1;
    return (KVL_GRAPHIC_COLOR ? colour_kinds : mono_kinds)[index];
}

int draw_picture(FILE* f, float x, float y, const KVL_PICTURE_OPTIONS* options, KVL_RASTER* r) {
    char path[KVL_PATH_MAX + 1];
    const int kind = find_picture(f, path, sizeof path);
    // The search comes before the skip test, so a name without a file ends the block even inside a
    // skipped section.
    if (kind < 0) return 0;
    if (!run()) return 1;
    int px, py;
    Map_Graphic_Point(x, y, &px, &py);
    if (kind == 2) {
        Raster_Draw_OCM_Picture(px, py, path, f, r);
        return 1;
    }
    // Only a colour BMP sets the depth to 32; a monochrome one is drawn at the depth the raster
    // already has.
    if (kind == 0) Raster_Set_Depth(r, 32);
    Raster_Draw_BMP_File(px, py, options, plat_native(path).c_str(), r);
    return 1;
}

// ---- The picture converter ------------------------------------------------------------------

// An absolute system path (the converter must never take one for an option).
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    return std::string(cwd) + "/" + path;
}

// The picture name's extension, letters and digits only, at most 8 (the
// converter tells the kind of an embedded picture by it).
std::string clean_extension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    std::string ext;
    if (!dot) return ext;
    // Other characters are dropped and do not count towards the 8: "a.j-pg" gives "jpg". A slash
    // is dropped too, so the extension cannot add a folder to the path in make_source.
    for (const char* p = dot + 1; *p && ext.size() < 8; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) ext += *p;
    return ext;
}

int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The embedded bytes "{89 50 ...}" after white space; written to `out`
// when it is open. False when no "{" comes, the data do not end with "}",
// or there are more than the bound allows.
bool embedded_data(FILE* f, FILE* out) {
    int c;
    while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
    }
    if (c != '{') return false;
    long long count = 0;
    int high = -1;
    while ((c = std::fgetc(f)) != EOF && c != '}') {
        const int d = hex_digit(c);
        // Anything but a digit is passed over, even between the two digits of a byte, so spaces
        // and line ends may fall anywhere. The pending digit stays in `high`: "8 9" still gives
        // 0x89.
        if (d < 0) continue;
        if (high < 0) {
            high = d;
            continue;
        }
        // Counted before the byte is written, so exactly KVL_EMBEDDED_PICTURE_MAX bytes are
        // accepted and the next one fails.
        if (++count > KVL_EMBEDDED_PICTURE_MAX) return false;
        if (out && std::fputc(high << 4 | d, out) == EOF) return false;
        high = -1;
    }
    return c == '}';
}

// The new file for embedded data in the process's temporary folder.
bool make_source(const char* name, std::string& path, FILE** out) {
    const char* folder = Tool_Temp_Folder();
    if (!*folder) return false;
    const std::string ext = clean_extension(name);
    path = std::string(folder) + "/QVEXXXXXX" + (ext.empty() ? "" : "." + ext);
    // mkostemps replaces the six X in place, so `path` holds the real name afterwards. The suffix
    // length includes the dot: "png" counts 4. O_CLOEXEC keeps the descriptor out of the converter
    // process.
    const int fd = mkostemps(path.data(), ext.empty() ? 0 : int(ext.size() + 1), O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    *out = fdopen(fd, "wb");
    // The file exists by now, and the caller does not remove it after a false result, so it has to
    // be closed and deleted here.
    if (!*out) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    return true;
}

// EXEC may hold several folders parted by semicolons; the first is taken. An empty result tells
// Graphic_Picture_Converted not to start a process.
std::string converter_path() {
    std::string exec = plat_env_str("EXEC");
    const size_t semicolon = exec.find(';');
    if (semicolon != std::string::npos) exec.resize(semicolon);
    if (exec.empty()) return std::string();
    return absolute(plat_native(exec)) + "/nconvert";
}

} // namespace

// ---- Records ----------------------------------------------------------------------------------

int Graphic_Mask_Slot(FILE* f, KVL_RASTER* r) {
    float x, y;
    int n;
    if (!point(f, &x, &y) || std::fscanf(f, " %d", &n) != 1) return 0;
    // A slot number out of range draws nothing but still counts as a record read, so the block
    // goes on.
    if (run() && n >= 0 && n < KVL_MASK_SLOTS) draw_mask(x, y, KVL_MASK_SLOT[n], r);
    return 1;
}

int Graphic_Mask_Name(FILE* f, KVL_RASTER* r) {
    float x, y;
    char name[101];
    if (!point(f, &x, &y) || !word(f, name)) return 0;
    if (run()) draw_mask(x, y, static_cast<const KVL_MASK*>(Lib_Mask_Find(name)), r);
    return 1;
}

int Graphic_Mask_File(FILE* f, KVL_RASTER* r) {
    float x, y;
    if (!point(f, &x, &y)) return 0;
    if (!run()) {
        char name[101], path[KVL_PATH_MAX + 1];
        if (!word(f, name)) return 0;
        Find_KVL_File(name, path, sizeof path);
        return 1;
    }
    // The scratch slot is shared by all records that load from a file. It is emptied before
    // loading and again after drawing, so no mask outlives its record.
    Free_Mask_Slot(KVL_SCRATCH_SLOT);
    if (Load_Mask_Slot_From(f, KVL_SCRATCH_SLOT)) draw_mask(x, y, KVL_MASK_SLOT[KVL_SCRATCH_SLOT], r);
    Free_Mask_Slot(KVL_SCRATCH_SLOT);
    return 1;
}

int Graphic_Picture(FILE* f, KVL_RASTER* r) {
    float x, y;
    if (!point(f, &x, &y)) return 0;
    return draw_picture(f, x, y, nullptr, r);
}

int Graphic_Picture_Scaled(FILE* f, KVL_RASTER* r) {
    int flags;
    float x, y;
    KVL_PICTURE_OPTIONS options = {0, 1.0f};
    if (std::fscanf(f, " %i", &flags) != 1 || !point(f, &x, &y)) return 0;
    // The scale is in the record only when bit 0x01 is set. Without the bit it stays 1, and
    // reading a number here would run into the picture name.
    if ((flags & 0x01) && std::fscanf(f, " %f", &options.scale) != 1) return 0;
    options.flags = flags;
    return draw_picture(f, x, y, &options, r);
}

int Graphic_Macro_Slot(FILE* f, KVL_RASTER* r) {
    float v[4];
    int n;
    if (!macro_operands(f, v) || !Kvl_Scan_Int(f, &n)) return 0;
    if (run() && n >= 0 && n < KVL_MASK_SLOTS)
        Draw_Macro(v[0], v[1], v[2], v[3] * DEGREES, KVL_MACRO_SLOT[n], r);
    return 1;
}

int Graphic_Macro_Name(FILE* f, KVL_RASTER* r) {
    float v[4];
    char name[101];
    if (!macro_operands(f, v) || !word(f, name)) return 0;
    if (run())
        Draw_Macro(v[0], v[1], v[2], v[3] * DEGREES, static_cast<KVL_MACRO*>(Lib_Macro_Find(name)), r);
    return 1;
}

int Graphic_Macro_File(FILE* f, KVL_RASTER* r) {
    float v[4];
    if (!macro_operands(f, v)) return 0;
    // While the scratch macro is being drawn its file cannot be loaded
    // again: that record would be freed under the running macro, and a
    // file that names itself would draw itself without end.
    const KVL_MACRO* scratch = KVL_MACRO_SLOT[KVL_SCRATCH_SLOT];
    if (!run() || (scratch && scratch->in_use)) {
        char name[101], path[KVL_PATH_MAX + 1];
        if (!word(f, name)) return 0;
        Find_KVL_File(name, path, sizeof path);
        return 1;
    }
    Free_Macro_Slot(KVL_SCRATCH_SLOT);
    if (Load_Macro_Slot_From(f, KVL_SCRATCH_SLOT))
        Draw_Macro(v[0], v[1], v[2], v[3] * DEGREES, KVL_MACRO_SLOT[KVL_SCRATCH_SLOT], r);
    Free_Macro_Slot(KVL_SCRATCH_SLOT);
    return 1;
}

void Draw_Macro(float x, float y, float s, float a, KVL_MACRO* m, KVL_RASTER* r) {
    // The in_use test stops a macro that calls itself, directly or through others. A scale of 0
    // draws nothing.
    if (!KVL_PAGE_OUTPUT || !m || m->in_use || !r || s == 0 || !m->path) return;
    FILE* f = nullptr;
    bool cached = false;
    if (cache_file && macro_depth == 0 && cache_path == m->path) {
        f = cache_file, cached = true;
    } else {
        f = std::fopen(plat_native(m->path).c_str(), "rb");
        if (!f) return;
        // The first macro file opened stays open as the cache until Close_Macro_File_Cache. Other
        // files are opened and closed for each drawing.
        if (!cache_file) cache_file = f, cache_path = m->path, cached = true;
    }
    // Besides moving to the macro, the seek clears the end-of-file mark that an earlier drawing
    // may have left on the cached stream.
    if (std::fseek(f, m->offset, SEEK_SET) != 0) {
        if (!cached) std::fclose(f);
        return;
    }
    float header;
    for (int i = 0; i < 6; ++i)
        if (!Kvl_Scan_Float(f, &header)) break;
    // The caller's transformation is saved first, so whatever the macro's records set is undone by
    // the pop below.
    Push_Transform();
    Set_Transform(x, y, m->x0, m->y0, s, a);
    // Depth and in_use must be set before the records run, since those records can call Draw_Macro
    // again.
    ++macro_depth;
    m->in_use = 1;
    Run_Graphic_Records(f, r);
    --macro_depth;
    m->in_use = 0;
    Pop_Transform();
    if (!cached) std::fclose(f);
}

// Must not be called while a macro is reading from the cached stream. Afterwards the next macro
// file opened becomes the cache.
void Close_Macro_File_Cache() {
    if (cache_file) std::fclose(cache_file);
    cache_file = nullptr;
    cache_path.clear();
}

int Graphic_Picture_Converted(FILE* f, KVL_RASTER* r) {
    int flags, n = 0;
    double x, y, fx = 1, fy = 1, w = 0, h = 0;
    if (std::fscanf(f, " %i %lf %lf", &flags, &x, &y) != 3) return 0;
    // Optional operands follow in a fixed order, each group announced by its flags: n for 0x10 or
    // 0x20, factors for 0x01, one width and height shared by 0x02, 0x04 and 0x08.
    if ((flags & 0x30) && std::fscanf(f, " %d", &n) != 1) return 0;
    if ((flags & 0x01) && std::fscanf(f, " %lf %lf", &fx, &fy) != 2) return 0;
    if ((flags & 0x0E) && std::fscanf(f, " %lf %lf", &w, &h) != 2) return 0;
    char name[KVL_PATH_MAX + 1];
    if (!Read_Delimited_String(f, name, sizeof name) || !name[0]) return 0;

    std::string source;
    bool made_source = false;
    if (flags & 0x1000) {
        // The data may run over many lines, so a skipped record still reads to the closing brace;
        // otherwise the rest would be taken for opcodes.
        if (!run()) return embedded_data(f, nullptr);
        FILE* out = nullptr;
        if (!make_source(name, source, &out)) return 0;
        bool ok = embedded_data(f, out);
        // fclose stands first so that it runs even after a failure. Its result also shows write
        // errors that were still held in the buffer.
        ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            unlink(source.c_str());
            return 0;
        }
        made_source = true;
    } else {
        char path[KVL_PATH_MAX + 1];
        if (!Locate_KVL_File(name, path, sizeof path)) return 0;
        if (!run()) return 1;
        source = absolute(plat_native(path));
    }
    char output[KVL_PATH_MAX + 1];
    if (!Make_Temp_File_Name(output)) {
        if (made_source) unlink(source.c_str());
        return 0;
    }

    int px, py;
    Map_Graphic_Point(float(x), float(y), &px, &py);
    const double rx = KVL_DEVICE_RES_X, ry = KVL_DEVICE_RES_Y;
    const bool per_inch = (flags & 0x20) && n > 0;
    std::vector<std::string> args = {converter_path(), "-quiet", "-out", "bmp", "-o", absolute(output)};
    auto size = [&](long long a, long long b, bool percent) {
        // 100 by 100 percent changes nothing, so the option is left out.
        if (percent && a == 100 && b == 100) return;
        const char* form = percent ? "%lld%%" : "%lld";
        char sa[32], sb[32];
        std::snprintf(sa, sizeof sa, form, a);
        std::snprintf(sb, sizeof sb, form, b);
        args.insert(args.end(), {"-resize", sa, sb});
    };
    auto whole = [](double v) { return (long long)(v); };
    // When several size flags are set, the first match wins: 0x04 (block units), then 0x08 (cm),
    // then 0x02 (pixels), then 0x01 (factors).
    if (flags & 0x04) {
        int qx, qy;
        Map_Graphic_Point(float(x + w), float(y + h), &qx, &qy);
        size(qx - px, qy - py, false);
    } else if (flags & 0x08) {
        size(whole(w * 0.39370078740157477 * rx + 0.5), whole(h * 0.39370078740157477 * ry + 0.5), false);
    } else if (flags & 0x02) {
        if (per_inch) w *= rx / n, h *= ry / n;
        size(whole(w + 0.5), whole(h + 0.5), false);
    } else if (flags & 0x01) {
        if (per_inch) fx *= rx / n, fy *= ry / n;
        // Example: fx 0.5 with n 300 on a device of 600 gives 0.5 * 2 * 100, which is 100 percent.
        size(whole(fx * 100 + 0.5), whole(fy * 100 + 0.5), true);
    } else if (per_inch) {
        size(whole(rx / n * 100 + 0.5), whole(ry / n * 100 + 0.5), true);
    }
    args.push_back("-truecolors");
    args.push_back(source);

    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so nothing may be added to `args` or changed
    // in it from here until the process has ended.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = args[0].empty() ? QVE_SPAWN_FAILED : QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv.data());
    if (code != 0) {
        std::fprintf(KVL_CONSOLE, "Bild %s nicht umgewandelt: nconvert endete mit %d\n", name, code);
        std::fflush(KVL_CONSOLE);
    } else {
        Raster_Set_Depth(r, 32);
        Raster_Draw_BMP_File(px, py, nullptr, output, r);
    }
    // Reached after success and failure alike. The source is deleted only when it was made here
    // from embedded data, so a picture found on disk stays.
    unlink(output);
    if (made_source) unlink(source.c_str());
    return 1;
}
