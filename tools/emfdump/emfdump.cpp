// emfdump DATEI [--png AUS]: what an enhanced or Windows metafile holds
// (header, mapping, records, bitmaps), after the reader's structural check;
// with --png the first bitmap is written as a PNG file (further bitmaps as
// AUS with "-2", "-3" ... before the extension).
#include "plat/metafile.h"
#include "plat/path.h"
#include "plat/png.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Covers the EMF record types named here; other types come back as "?". The caller prints the
// number beside the name, so an unnamed record can still be identified.
const char* emf_name(uint32_t t) {
    switch (t) {
    case 1: return "HEADER";
    case 9: return "SETWINDOWEXTEX";
    case 10: return "SETWINDOWORGEX";
    case 11: return "SETVIEWPORTEXTEX";
    case 14: return "EOF";
    case 17: return "SETMAPMODE";
    case 81: return "STRETCHDIBITS";
    default: return "?";
    }
}

// Kept apart from the EMF table because the two numberings are unrelated: type 0 ends a WMF, while
// an EMF ends with type 14.
const char* wmf_name(uint32_t t) {
    switch (t) {
    case 0x0000: return "EOF";
    case 0x0103: return "SETMAPMODE";
    case 0x020B: return "SETWINDOWORG";
    case 0x020C: return "SETWINDOWEXT";
    case 0x0F43: return "STRETCHDIB";
    default: return "?";
    }
}

// The description with its zeros shown as "\0".
std::string shown(const std::u16string& d) {
    std::string s;
    for (char16_t c : d) {
        if (c == 0) s += "\\0";
        else if (c < 0x80) s += char(c);
        else plat_appendf(s, "\\u%04x", unsigned(c));
    }
    return s;
}

// Index 0 keeps the name the user gave; later ones count from 2, so "out.png" with i = 1 becomes
// "out-2.png".
std::string numbered(const std::string& out, size_t i) {
    if (i == 0) return out;
    const size_t slash = out.find_last_of("/\\");
    size_t dot = out.find_last_of('.');
    // A dot before the last slash belongs to a folder, not to an extension. For "a.b/out" the dot
    // is at 1 and the slash at 3, so the number goes at the end: "a.b/out-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = out.size();
    return out.substr(0, dot) + "-" + std::to_string(i + 1) + out.substr(dot);
}

// Exit code 2 means a wrong call; 1 is kept for a file that cannot be read, has no bitmap for
// --png, or a PNG that cannot be written.
int usage() {
    plat_message(stderr, "Aufruf: emfdump DATEI [--png AUS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    const char* png = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--png")) {
            // Steps over the value here, so the loop doesn't take it for the input file. If --png
            // is repeated, the last value counts.
            if (++i >= argc) return usage();
            png = argv[i];
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            // Reached by a second file name as well as by an unknown option.
            return usage();
        }
    }
    if (!file) return usage();
    PLAT_METAFILE_INFO info;
    std::string why;
    if (plat_metafile_read_file(file, &info, &why) != 0) {
        plat_message(stderr, CP850("%s: keine gültige Metadatei: %s\n"), file, why.c_str());
        return 1;
    }
    // The report is collected in one string and written in one go, after the reader has accepted
    // the file; a refused file leaves stdout empty.
    std::string out;
    plat_appendf(out, "Datei: %s\n", file);
    if (info.kind == PLAT_METAFILE_EMF) {
        plat_appendf(out, "Art: EMF (erweiterte Metadatei), Version 0x%08X\n", info.version);
        plat_appendf(out, CP850("Größe: %u Bytes, %u Sätze, %d Objekte\n"), info.total_bytes, info.record_count,
                     info.handles);
        plat_appendf(out, "Grenzen: %d %d %d %d (Bezugspixel)\n", info.bounds[0], info.bounds[1], info.bounds[2],
                     info.bounds[3]);
        plat_appendf(out, "Rahmen: %d %d %d %d (1/100 mm)\n", info.frame[0], info.frame[1], info.frame[2],
                     info.frame[3]);
        plat_appendf(out, "Beschreibung: \"%s\"\n", shown(info.description).c_str());
        plat_appendf(out, CP850("Bezugsgerät: %d x %d Pixel, %d x %d mm, %d x %d µm\n"), info.device_px[0],
                     info.device_px[1], info.device_mm[0], info.device_mm[1], info.micrometers[0],
                     info.micrometers[1]);
    } else {
        plat_appendf(out, "Art: WMF (Windows-Metadatei, %s), Version 0x%04X\n",
                     info.wmf_type == 2 ? "Datei" : "Speicher", unsigned(info.wmf_version));
        plat_appendf(out, CP850("Größe: %u Worte, größter Satz %u Worte, %d Objekte\n"), info.wmf_size_words,
                     info.wmf_max_record_words, info.wmf_objects);
    }
    // Both kinds share this line. Map mode 8 is MM_ANISOTROPIC, where the two axes scale
    // independently. The viewport is added for EMF alone.
    plat_appendf(out, "Abbildung: %d%s, Fenster %d x %d ab %d,%d", info.map_mode,
                 info.map_mode == 8 ? " (anisotrop)" : "", info.window_ext[0], info.window_ext[1],
                 info.window_org[0], info.window_org[1]);
    if (info.kind == PLAT_METAFILE_EMF)
        plat_appendf(out, ", Darstellung %d x %d", info.viewport_ext[0], info.viewport_ext[1]);
    out += "\n";
    for (size_t i = 0; i < info.records.size(); ++i) {
        const PLAT_METAFILE_RECORD& r = info.records[i];
        // Records and bitmaps are numbered from 1 in the report. The kind selects the name table,
        // since the same number means different records in the two formats.
        plat_appendf(out, "Satz %zu: %s (0x%04X) bei %u, %u Bytes\n", i + 1,
                     info.kind == PLAT_METAFILE_EMF ? emf_name(r.type) : wmf_name(r.type), r.type, r.offset, r.size);
    }
    for (size_t i = 0; i < info.bitmaps.size(); ++i) {
        const PLAT_METAFILE_BITMAP& b = info.bitmaps[i];
        plat_appendf(out, "Bild %zu: %d x %d Pixel, %d Bit; Ziel %d,%d %d x %d; Quelle %d,%d %d x %d", i + 1,
                     b.width, b.height, b.bit_count, b.dest_x, b.dest_y, b.dest_w, b.dest_h, b.src_x, b.src_y,
                     b.src_w, b.src_h);
        if (info.kind == PLAT_METAFILE_EMF)
            plat_appendf(out, "; Grenzen %d %d %d %d", b.bounds[0], b.bounds[1], b.bounds[2], b.bounds[3]);
        out += "\n";
    }
    // Written before any PNG is attempted, so the user sees the report even when the export then
    // fails.
    plat_write_message(stdout, out);
    if (png) {
        // Asking for a PNG from a metafile without bitmaps counts as a failure, although the
        // report itself succeeded.
        if (info.bitmaps.empty()) {
            plat_message(stderr, "%s: kein Bild in der Metadatei\n", file);
            return 1;
        }
        for (size_t i = 0; i < info.bitmaps.size(); ++i) {
            const PLAT_METAFILE_BITMAP& b = info.bitmaps[i];
            const std::string name = numbered(png, i);
            if (plat_png_write(name.c_str(), b.pixels.data(), b.width, b.height, b.width) != 0) {
                plat_message(stderr, CP850("%s: PNG-Datei kann nicht geschrieben werden\n"), name.c_str());
                // The first failure ends the export; files written for earlier bitmaps stay in
                // place.
                return 1;
            }
        }
    }
    return 0;
}
