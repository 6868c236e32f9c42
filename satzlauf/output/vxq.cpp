// The text-product ("Vorlix") writer: see kvloutput/vxq.h.
//
// A document is made as a whole or not at all: the VXQ file is written
// under a temporary name beside the chosen one, its pictures under
// temporary names beside theirs. Only when the document ends without a
// write error do the previous export's pictures go, the new ones take
// their names and the file takes its name; an abandoned or failed export
// leaves the earlier document and its pictures as they were.
#include "kvloutput/vxq.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/metafile.h"
#include "kvloutput/textrun.h"
#include "kvloutput/winfont.h"
#include "kvlraster/block.h"
#include "kvlraster/state.h"

#include "plat/metafile.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The print-list library's escape remover; its header's text-state record
// clashes with the text runs' own.
void Remove_KVL_Escapes(const char* text, char* buffer, int size);

void (*VXQ_Message_Sink)(const char* text) = nullptr;

namespace {

// The kind given to rasters whose bytes are document text. VXQ_Put_Page_Bitmap copies those into
// the file, while kind 0 becomes a picture.
enum { VXQ_TEXT_RASTER = 2000 };

// State of the one document being written. A non-empty temp_native means a temporary file still
// has to be renamed or deleted, even after file has been closed. The export path outlives the
// document.
struct Writer {
    std::string export_path;               // as set (CP850)
    std::string base;                      // export path without its extension
    std::string target_native, temp_native;
    std::string stage_suffix;              // of the pictures' temporary names
    FILE* file = nullptr;
    // Once set it stays set until the next VXQ_Open: put() then drops further text, and
    // close_file() reports the failure at the end.
    bool write_failed = false;
    int pages = 0, pictures = 0;
    // Pictures written so far: temporary and final name (system paths).
    std::vector<std::pair<std::string, std::string>> staged;
    std::string error;
};
Writer W;

void tell(const std::string& text) {
    W.error = text;
    if (VXQ_Message_Sink) VXQ_Message_Sink(text.c_str());
    else Raster_Message(text.c_str());
}

// The file is a text file of CR LF lines: line ends are written as such.
void put(const char* s, size_t n) {
    if (!W.file || W.write_failed) return;
    size_t start = 0;
    // Text between line ends is written in one piece, and each "\n" becomes CR LF. Empty lines
    // skip the first write, since there is nothing before their line end.
    for (size_t i = 0; i < n; ++i) {
        if (s[i] != '\n') continue;
        if ((i > start && std::fwrite(s + start, 1, i - start, W.file) != i - start) ||
            std::fwrite("\r\n", 1, 2, W.file) != 2)
            W.write_failed = true;
        start = i + 1;
    }
    if (n > start && std::fwrite(s + start, 1, n - start, W.file) != n - start) W.write_failed = true;
}
void put(const std::string& s) { put(s.data(), s.size()); }

void remove_staged() {
    for (const auto& p : W.staged) unlink(plat_native(p.first).c_str());
    W.staged.clear();
}

// Closes the file; false when anything written did not reach the disk.
bool close_file() {
    if (!W.file) return !W.write_failed;
    // The flush must come before fsync, which sees just what has left the stdio buffer.
    bool ok = !W.write_failed && std::fflush(W.file) == 0 && !std::ferror(W.file);
    // EINVAL means the file is of a kind that cannot be synchronised, which does not count as a
    // failed write.
    if (ok && fsync(fileno(W.file)) != 0 && errno != EINVAL) ok = false;
    if (std::fclose(W.file) != 0) ok = false;
    W.file = nullptr;
    return ok;
}

// Drops an unfinished document: its temporary file and pictures.
void drop_document() {
    if (W.file) {
        std::fclose(W.file);
        W.file = nullptr;
    }
    // This also runs when close_file() has already closed the file, so a failed ending still
    // removes the temporary file. With no document open there is nothing to delete.
    if (!W.temp_native.empty()) unlink(W.temp_native.c_str());
    W.temp_native.clear();
    remove_staged();
}

// The base path: the export path up to the last "." of its file name.
std::string base_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // A dot in a folder name does not count: "out.d/letter" stays whole, while "out/letter.vxq"
    // gives "out/letter".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// Font element of a bit font: its first export font's whole points and name.
std::string font_element(const BITFONT* font) {
    KVL_EXPORT_FONT e{};
    Get_Export_Font_Mapping(font, &e);
    char b[160];
    // The size is cut to whole points, with a small allowance for values just below one: 11.96
    // gives 12, but 11.5 gives 11.
    std::snprintf(b, sizeof b, "<FONT>%d,0,%s<\\FONT>", int(e.sizes[0] + 0.05), e.names[0]);
    return b;
}

// A text as written: without its escape sequences, at most 500 characters.
std::string plain_text(const char* text) {
    char b[501];
    Remove_KVL_Escapes(text ? text : "", b, sizeof b);
    return b;
}

struct Measure {
    // A bottom above the top marks a text without bounds; VXQ_Convert_Text tests for this and
    // takes the font height instead.
    int width = 0, top = 0, bottom = -1;
};
Measure measure(const BITFONT* font, const BITFONT* second, const char* text) {
    Measure m;
    if (!font || !text || !*text) return m;
    KVL_TEXT_CONTEXT c;
    Init_Text_Context(&c, nullptr, font, second, 0, KVL_COLOR_OUTPUT, nullptr);
    // The text is measured from the origin inside very wide limits, so that page edges do not
    // shorten its bounds.
    m.width = Text_Measure_Run(0, 0, -32000, -32000, 32000, 32000, text, int(std::strlen(text)), &c);
    if (c.bounds_valid) m.top = c.y_min, m.bottom = c.y_max;
    return m;
}

// Switches page output on for as long as the object lives. The old setting is read before the
// constructor body changes it and comes back on every return path, the early ones included.
struct ForceOutput {
    int saved = Get_Page_Output();
    ForceOutput() { Set_Page_Output(1); }
    ~ForceOutput() { Set_Page_Output(saved); }
};

// The stream is stored as the raster's bytes, while width and height give the size of the block.
// The caller owns the result; null means that creating or filling it failed.
KVL_RASTER* text_raster(int width, int height, const std::string& stream) {
    KVL_RASTER* r = Raster_Create(VXQ_TEXT_RASTER, width, height, int(stream.size()), 0, 0);
    if (!r) return nullptr;
    if (!Raster_Append_Bytes(stream.data(), int(stream.size()), r)) {
        Raster_Free(r);
        return nullptr;
    }
    return r;
}

bool digits_only(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// VXQ_Open derives the target and base names from this path, so setting another one while a
// document is open does not redirect that document.
void Set_VXQ_Export_Path(const char* path) { W.export_path = path ? path : ""; }
const char* VXQ_Export_Path() { return W.export_path.c_str(); }
const std::string& VXQ_Last_Error() { return W.error; }

// The star stands for digits alone: "letter_*.emf" matches letter_12.emf but not letter_old.emf.
// Upper and lower case count as equal. The result is the number of files actually deleted.
int Remove_Matching_Files(const char* pattern) {
    if (!pattern) return 0;
    const std::string p = pattern;
    const size_t slash = p.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t star = name.find('*');
    // A pattern without a star, or with more than one in the file name, deletes nothing.
    if (star == std::string::npos || name.find('*', star + 1) != std::string::npos) return 0;
    const std::string prefix = name.substr(0, star), suffix = name.substr(star + 1);
    const std::string native_folder = folder.empty() ? std::string(".") : plat_native(folder);
    DIR* d = opendir(native_folder.c_str());
    if (!d) return 0;
    std::vector<std::string> doomed;
    while (dirent* e = readdir(d)) {
        const std::string entry = plat_path_from_native(e->d_name);
        // At least one character must remain for the star. This also keeps prefix and suffix from
        // overlapping and the lengths below from wrapping around.
        if (entry.size() < prefix.size() + suffix.size() + 1) continue;
        if (plat_cp850_icompare(entry.substr(0, prefix.size()), prefix) != 0) continue;
        if (plat_cp850_icompare(entry.substr(entry.size() - suffix.size()), suffix) != 0) continue;
        if (!digits_only(entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size()))) continue;
        const std::string full = native_folder + "/" + e->d_name;
        struct stat st;
        // lstat does not follow links, so symbolic links stay, as do folders. The names are
        // collected first and deleted after the folder is closed, so it does not change under
        // readdir.
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) doomed.push_back(full);
    }
    closedir(d);
    int removed = 0;
    for (const std::string& f : doomed)
        if (unlink(f.c_str()) == 0) ++removed;
    return removed;
}

int Remove_Old_Pictures(const char* base) {
    if (!base) return 0;
    return Remove_Matching_Files((std::string(base) + "_*.wmf").c_str()) +
           Remove_Matching_Files((std::string(base) + "_*.emf").c_str());
}

int VXQ_Open(int* width, int* height, KVL_OUTPUT_DRIVER* driver) {
    // A document still open from before is abandoned here, together with its temporary files,
    // before the state is reused.
    drop_document();
    W.error.clear();
    W.write_failed = false;
    if (W.export_path.empty()) {
        W.error = "Es ist keine Vorlix-Datei angegeben.";
        return 0;
    }
    const std::string cannot = "Die Vorlix-Datei\n" + W.export_path + CP850("\nkann nicht geöffnet werden.");
    std::string native;
    struct stat st;
    // A folder of that name could never take the file's place.
    if (plat_path_to_native(W.export_path, native) != PLAT_PATH_OK ||
        (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        tell(cannot);
        return 0;
    }
    // The temporary file lies in the target's folder, so the final rename stays within one file
    // system and can replace the old file in a single step.
    std::string tmpl = native + ".XXXXXX";
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back(0);
    // mkstemp writes the chosen name over the six X's, hence the writable, null-terminated copy.
    const int fd = mkstemp(tmp.data());
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
        // When fdopen fails the descriptor is still open and the file already exists, so both must
        // be cleared away here.
        if (fd >= 0) {
            close(fd);
            unlink(tmp.data());
        }
        tell(cannot);
        return 0;
    }
    // The mask can be read only by setting it, so it is put back at once. mkstemp makes a file for
    // its owner alone; with a mask of 022 the mode becomes 0644, as for an ordinary new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    W.file = f;
    W.target_native = native;
    W.temp_native = tmp.data();
    // These are the six characters mkstemp chose. Reusing them for the pictures ties their
    // temporary names to this export.
    W.stage_suffix = W.temp_native.substr(W.temp_native.size() - 6);
    W.base = base_of(W.export_path);

    // The page: 300 dots per inch whatever the device.
    if (driver && driver->resolution_records && driver->resolution_record_count > 0) {
        // This changes the caller's driver record itself. The print size is read further down,
        // after resolution and margins have been set.
        KVL_RESOLUTION_RECORD& res = driver->resolution_records[driver->resolution_record_index];
        res.dpi_x = res.dpi_y = 300;
    }
    Set_Device_Resolution(300, 300);
    if (driver && driver->page_records) Compute_Page_Margins(&driver->page_records[driver->page_record_index], 0, 0);
    if (width) *width = KVL_PRINT_WIDTH;
    if (height) *height = KVL_PRINT_HEIGHT;
    W.pages = W.pictures = 0;
    put("<?VXQ version=\"1.0\">\n");
    return 1;
}

int VXQ_Begin_Page() {
    // The mark separates pages, so three pages get two of them and a document of one page gets
    // none.
    if (++W.pages > 1) put("<NEWPAGE>\n");
    return 1;
}

int VXQ_Put_Picture(KVL_RASTER* raster, int x, int y, int first_row, int last_row) {
    KVL_RASTER part;
    int px = x, py = y;
    Crop_Block_Raster(&part, raster, 0, x, y, first_row, last_row, &px, &py);
    // A picture with nothing left after cropping counts as done and uses up no number.
    if (part.height <= 0 || part.width <= 0) return 1;
    if (W.export_path.empty()) return 0;
    // The number is taken before the metafile exists, so a failure below leaves a gap in the
    // numbering.
    const int n = ++W.pictures;
    const std::string path = W.base + "_" + std::to_string(n) + ".emf";
    const std::string staged = path + ".~" + W.stage_suffix;
    // Pixels are divided by the device resolution: 600 pixels at 300 give a width of 2.0.
    PLAT_DC* dc = Create_Metafile_DC(staged.c_str(), KVL_METAFILE_EMF, double(part.width) / KVL_DEVICE_RES_X,
                                     double(part.height) / KVL_DEVICE_RES_Y);
    if (!dc) return 0;
    Raster_To_Metafile(dc, &part);
    PLAT_METAFILE* mf = Close_Metafile(KVL_METAFILE_EMF, dc, nullptr, nullptr);
    if (!mf) return 0;
    // The picture is listed once its metafile has been closed successfully. From here on,
    // VXQ_End_Document renames it or drop_document() deletes it.
    W.staged.emplace_back(staged, path);
    // The document names the final path, although the picture still lies under its temporary name.
    put("<GRAFIK>" + path + "<\\GRAFIK><NEWLINE>\n");
    Delete_Metafile(KVL_METAFILE_EMF, mf);
    return 1;
}

int VXQ_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first_row, int last_row, int, int, int) {
    if (!raster) return 0;
    if (raster->kind == 0) return VXQ_Put_Picture(raster, x, y, first_row, last_row);
    if (raster->kind != VXQ_TEXT_RASTER) return 0;
    // An empty text block writes nothing and still succeeds. Otherwise the chunks go out in list
    // order, and a write error shows up only when the document ends.
    if (raster->height > 0 && raster->width > 0)
        for (const KVL_STREAM_CHUNK* c = &raster->first; c; c = c->next)
            if (c->data && c->used > 0) put(reinterpret_cast<const char*>(c->data), size_t(c->used));
    return 1;
}

int VXQ_End_Document() {
    // Ending twice, or after VXQ_Abort, is no error: there is no document left to finish.
    if (!W.file && W.temp_native.empty()) return 1;
    const std::string failed =
        "Die Vorlix-Datei\n" + W.export_path + CP850("\nkonnte nicht vollständig geschrieben werden.");
    if (!close_file()) {
        drop_document();
        tell(failed);
        return 0;
    }
    // The previous export's pictures give way to this one's.
    Remove_Old_Pictures(W.base.c_str());
    std::vector<std::string> placed;
    bool ok = true;
    for (const auto& p : W.staged) {
        const std::string final_name = plat_native(p.second);
        if (rename(plat_native(p.first).c_str(), final_name.c_str()) != 0) {
            ok = false;
            break;
        }
        placed.push_back(final_name);
    }
    // The document takes its name last, when the pictures it refers to are already in place.
    if (ok) ok = rename(W.temp_native.c_str(), W.target_native.c_str()) == 0;
    if (!ok) {
        // No pictures without the file that names them.
        for (const std::string& f : placed) unlink(f.c_str());
        // Pictures not yet renamed still have their temporary names and go here, along with the
        // temporary document.
        drop_document();
        tell(failed);
        return 0;
    }
    // With both cleared, a later drop_document() finds nothing of the finished export to delete.
    W.staged.clear();
    W.temp_native.clear();
    return 1;
}

int VXQ_Abort() {
    // Only what this export made goes; an earlier file of the name stays.
    drop_document();
    return 1;
}

KVL_RASTER* VXQ_Convert_Text(const char* title) {
    if (!title) return nullptr;
    ForceOutput on;
    BITFONT* font = KVL_FONT_BIG;
    if (!font) return nullptr;
    const int old = Bitfont_Get_Spacing(font);
    // The wider spacing belongs to the font itself and would affect other users of it, so it is
    // set back before returning. The returns above happen before the change.
    Bitfont_Set_Spacing(font, old + Scale_To_Device_Y(5));
    const Measure m = measure(font, nullptr, title);
    // Both edge rows count: a top of -30 and a bottom of 9 give 40 rows.
    const int text_height = m.bottom >= m.top ? m.bottom - m.top + 1 : int(font->height);
    const int width = std::min(m.width, KVL_PAGE_WIDTH) + 50;
    const int height = Scale_To_Device_X(50) + text_height + Scale_To_Device_X(20);
    std::string text = plain_text(title);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    KVL_RASTER* r = text_raster(width, height, "<TEXT>" + font_element(font) + text + "<\\TEXT>\n");
    Bitfont_Set_Spacing(font, old);
    return r;
}

KVL_RASTER* VXQ_Render_Caption(const void* owner, const KVL_CAPTION_LINES* groups) {
    if (!groups) return nullptr;
    ForceOutput on;
    // Each row pairs a group's main font with the next smaller one as second font for measuring.
    const BITFONT* fonts[3][2] = {{KVL_FONT_BIG, KVL_FONT_NORMAL},
                                  {KVL_FONT_NORMAL, KVL_FONT_SMALL},
                                  {KVL_FONT_SMALL, KVL_FONT_TINY}};
    int widest = 0, widest_font_height = 0, total = 0, lines = 0;
    for (int g = 0; g < 3; ++g) {
        if (!fonts[g][0] || !groups->lines[g]) continue;
        for (int i = 0; i < groups->count[g]; ++i) {
            const int w = measure(fonts[g][0], fonts[g][1], groups->lines[g][i]).width;
            // The height is kept with the widest line because half of it is added to the block's
            // width later.
            if (w > widest) widest = w, widest_font_height = fonts[g][0]->height;
            total += fonts[g][0]->height;
            ++lines;
        }
    }
    if (lines == 0 || widest == 0 || total == 0) return nullptr;
    std::string stream = "<TEXT>";
    bool any = false;
    for (int g = 0; g < 3; ++g) {
        if (!fonts[g][0] || !groups->lines[g]) continue;
        for (int i = 0; i < groups->count[g]; ++i) {
            // Line breaks stand between lines, not after the last one. The font element is written
            // once, before the first line of a group.
            if (any) stream += "\n";
            if (i == 0) stream += font_element(fonts[g][0]);
            stream += plain_text(groups->lines[g][i]);
            any = true;
        }
    }
    stream += "<\\TEXT>\n";
    KVL_RASTER* r = text_raster(widest + widest_font_height / 2 + Scale_To_Device_Y(16) + 100, total, stream);
    // The lines drawn as the interpreter draws a caption, so the block shows
    // what it stands for wherever its pixels are looked at.
    if (r && KVL_DEFAULT_EXPORTER && KVL_DEFAULT_EXPORTER->caption_raster) {
        if (KVL_RASTER* drawn = KVL_DEFAULT_EXPORTER->caption_raster(owner, groups)) {
            // Pixels are copied only between rasters of equal depth. The smaller row count and
            // stride keep the copy inside both; in other cases the block keeps its own pixels and
            // its text is unaffected.
            if (drawn->depth == r->depth && drawn->origin && r->origin) {
                const int rows = std::min(drawn->height, r->height);
                const int bytes = std::min(drawn->stride, r->stride);
                for (int y = 0; y < rows; ++y)
                    std::memcpy(r->origin + (long long)y * r->stride, drawn->origin + (long long)y * drawn->stride,
                                size_t(bytes));
            }
            // The drawn raster was needed just for its pixels and is released whether or not they
            // were copied.
            Raster_Free(drawn);
        }
    }
    return r;
}

// The entries go by position, so their order must match KVL_CONTENT_EXPORTER. The null ones offer
// no function, and a caller has to test for that, as VXQ_Render_Caption does with caption_raster.
const KVL_CONTENT_EXPORTER VXQ_EXPORTER = {
    VXQ_Convert_Text, nullptr, VXQ_Render_Caption, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
