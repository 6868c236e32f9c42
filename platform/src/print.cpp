// Printing: devices, the page set-up answer, and cairo PDF jobs handed to a
// file or to lp.
#include "plat/print.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/png.h"
#include "plat/process.h"
#include "plat/text.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace {

// Lists the devices that can be printed on, fills the page set-up structures and turns drawing
// calls into a PDF for a file, a folder or an lp queue. Devices come from a settings file, from
// lpstat and from a fixed PDF entry. A job's cairo surface writes to a temporary file;
// plat_print_end() delivers it, plat_print_abort() drops it, and both free the job. A one-page job
// draws straight through cairo. A document paints each page on a pixel canvas between
// plat_print_page_begin() and plat_print_page_end(); it starts with one bit a pixel and changes to
// 32 at the first colour picture.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Empty fields are kept, so positions stay fixed: "a||b" gives three fields, and even an empty
// text gives one. Each field is trimmed.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(trim(cur));
    return out;
}

// The whole text must be a finite number within lo..hi. The empty text needs its own test, since
// strtod() stops at its end just as it does after a good number. *out is written only on success.
bool parse_num(const std::string& s, double lo, double hi, double* out) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool is_yes_no(const std::string& v, bool* out) {
    if (v == "ja") *out = true;
    else if (v == "nein") *out = false;
    else return false;
    return true;
}

// The optional key=value fields after the six; false for an unknown key or
// value.
bool settings_options(const std::vector<std::string>& f, PLAT_PRINTER& p) {
    // A failure can leave p half filled; settings_printers() then drops the entry.
    for (size_t i = 6; i < f.size(); ++i) {
        size_t eq = f[i].find('=');
        if (eq == std::string::npos) return false;
        std::string k = trim(f[i].substr(0, eq)), v = trim(f[i].substr(eq + 1));
        double n = 0;
        if (k == "dpiy") {
            if (!parse_num(v, 50, 2400, &n)) return false;
            p.dpi_y = int(n);
        } else if (k == "farbe") {
            if (!is_yes_no(v, &p.colour)) return false;
        } else if (k == "raster") {
            if (!is_yes_no(v, &p.raster)) return false;
        } else if (k == "standard") {
            if (!is_yes_no(v, &p.standard)) return false;
        } else if (k == "duplex") {
            if (v == "nein") p.duplex = PLAT_DUPLEX_NONE;
            else if (v == "lang") p.duplex = PLAT_DUPLEX_LONG;
            else if (v == "kurz") p.duplex = PLAT_DUPLEX_SHORT;
            else return false;
        } else if (k == "ablage") {
            if (v.empty()) return false;
            p.folder = plat_utf8_to_cp850(v);
        } else {
            return false;
        }
    }
    return true;
}

// Reads lines of the form name|dpi|width mm|height mm|unprintable mm|queue, followed by options.
// "Laser|300|210|297|4|hp|dpiy=600" is an A4 device on queue hp with 300 by 600 dpi. An unreadable
// line is reported and skipped, and the others still count.
void settings_printers(std::vector<PLAT_PRINTER>& out) {
    std::string file;
    if (!plat_env_get("TROVPRINTERS", file) || file.empty()) return;
    std::ifstream in(plat_native(file));
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        size_t hash = line.find('#');
        // A '#' starts a comment anywhere in the line, so no field can contain one.
        if (hash != std::string::npos) line.resize(hash);
        if (trim(line).empty()) continue;
        auto f = split(line, '|');
        PLAT_PRINTER p;
        double dpi = 0;
        // The order of the tests matters: the last one first sets both resolutions from field 1
        // and then reads the options, so that "dpiy" can replace the vertical one alone. An empty
        // queue is allowed and stands for a device that writes PDF files.
        if (f.size() < 6 || f[0].empty() || !parse_num(f[1], 50, 2400, &dpi) ||
            !parse_num(f[2], 10, 2000, &p.paper_w_mm) || !parse_num(f[3], 10, 2000, &p.paper_h_mm) ||
            !parse_num(f[4], 0, 100, &p.unprintable_mm) ||
            // The queue goes to lp as one argument: never an option.
            (!f[5].empty() && (f[5][0] == '-' || f[5].find_first_of(" \t/") != std::string::npos)) ||
            (p.dpi = p.dpi_y = int(dpi), !settings_options(f, p))) {
            plat_message(stderr, CP850("Druckereinstellung %s Zeile %d unlesbar: übergangen\n"),
                         file.c_str(), no);
            continue;
        }
        p.name = f[0];
        p.queue = f[5];
        out.push_back(p);
    }
}

// Runs lpstat with one option and gives its output; false when lpstat is
// missing, fails or hangs.
bool lpstat_output(const char* option, std::string& text) {
    std::string prog;
    if (!plat_find_program("lpstat", prog)) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.stdout_fd = fds[1];
    PLAT_PROC p;
    int rc = plat_spawn({prog, option}, &o, &p);
    // The parent's copy of the write end has to go before reading starts; while it is open, read()
    // would never report the end of lpstat's output.
    close(fds[1]);
    if (rc == 0) {
        char buf[4096];
        pollfd pf{fds[0], POLLIN, 0};
        // The 3 seconds count anew for each piece of output. Silence for that long, the end of the
        // output or an error ends the loop, and the exit code below decides whether the text is
        // used.
        while (poll(&pf, 1, 3000) == 1) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, size_t(n));
        }
    }
    close(fds[0]);
    if (rc != 0) return false;
    int code = -1;
    // lpstat may have closed its output and still be running, so the wait has a limit too.
    if (plat_proc_wait_ms(&p, 3000, &code) != 1) {
        plat_proc_terminate(&p, 200);
        return false;
    }
    return code == 0;
}

// Queue names are plain words; anything else is not passed on to lp.
bool plain_queue(const std::string& q) {
    return !q.empty() && q[0] != '-' && q.find_first_of(" \t/") == std::string::npos;
}

// The queues lpstat reports (none when lpstat is missing or fails).
void lpstat_printers(std::vector<PLAT_PRINTER>& out) {
    std::string text;
    if (!lpstat_output("-e", text)) return;
    std::istringstream lines(text);
    std::string q;
    while (std::getline(lines, q)) {
        q = trim(q);
        if (!plain_queue(q)) continue;
        // The listing gives names only; paper size, resolution and the other properties stay at
        // the defaults of PLAT_PRINTER.
        PLAT_PRINTER pr;
        pr.name = plat_utf8_to_cp850(q);
        pr.queue = q;
        pr.unprintable_mm = 4;
        out.push_back(pr);
    }
}

PLAT_PRINTER pdf_writer() {
    PLAT_PRINTER pdf;
    pdf.name = "PDF writer";
    return pdf;
}

// TEMP goes through plat_native() first, while TMPDIR is taken as a native path already. A
// variable that is set but empty counts as missing.
std::string temp_folder() {
    std::string t;
    if (plat_env_get("TEMP", t) && !t.empty()) return plat_native(t);
    if (plat_env_get("TMPDIR", t) && !t.empty()) return t;
    return "/tmp";
}

// cairo's stream callback; closure is the job's FILE. A short write puts the surface into an error
// state that plat_print_end() finds in its status.
cairo_status_t write_fd(void* closure, const unsigned char* data, unsigned int len) {
    FILE* f = static_cast<FILE*>(closure);
    return std::fwrite(data, 1, len, f) == len ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The document's name as a file name: path separators and characters that
// file names of other systems refuse become "_"; an empty name "Druck".
std::string document_file_name(const std::string& docname) {
    // " ../Bericht: Mai. " becomes "_Bericht_ Mai": first the slash and the colon turn into "_",
    // then blanks and dots go from the end and from the front. The result can therefore be neither
    // ".." nor a hidden file. A zero byte is replaced too, since strchr() also finds the
    // terminator.
    std::string n;
    for (char c : docname) n += std::strchr("/\\:*?\"<>|", c) || (unsigned char)c < 32 ? '_' : c;
    while (!n.empty() && (n.back() == ' ' || n.back() == '.')) n.pop_back();
    size_t lead = n.find_first_not_of(" .");
    n = lead == std::string::npos ? std::string() : n.substr(lead);
    return n.empty() ? "Druck" : n;
}

// Copies the PDF into the folder under the document's name, never over an
// existing file (O_EXCL): "NAME.pdf", else "NAME-2.pdf", "NAME-3.pdf" ...
bool place_in_folder(const std::string& pdf, const std::string& folder, const std::string& docname,
                     std::string* placed) {
    std::string dir;
    if (plat_path_to_native(folder, dir) != 0) return false;
    std::string base = plat_cp850_to_utf8(document_file_name(docname));
    // Only EEXIST leads to the next number; another error, such as a missing folder, would be the
    // same for every name. After 9999 taken names the function gives up.
    for (int n = 1; n < 10000; ++n) {
        std::string target = dir + "/" + base + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
        int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (out < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        FILE* in = std::fopen(pdf.c_str(), "rb");
        bool ok = in != nullptr;
        char buf[65536];
        size_t got;
        while (ok && (got = std::fread(buf, 1, sizeof buf, in)) > 0)
            ok = write(out, buf, got) == ssize_t(got);
        if (in) ok = ok && !std::ferror(in), std::fclose(in);
        // close() comes first in the expression so that it runs even after a failed copy. Its
        // result counts, because some file systems report a write error only there; a partial
        // target is removed.
        ok = close(out) == 0 && ok;
        if (!ok) {
            std::remove(target.c_str());
            return false;
        }
        *placed = target;
        return true;
    }
    return false;
}

} // namespace

// The PDF entry is added last, so the list is never empty; open_job() relies on that for its
// front(). Devices of the settings file precede those of lpstat.
std::vector<PLAT_PRINTER> plat_printers() {
    std::vector<PLAT_PRINTER> out;
    settings_printers(out);
    lpstat_printers(out);
    out.push_back(pdf_writer());
    return out;
}

// The order of choice is the entry marked "standard", the first entry of the settings file, the
// default queue of lpstat, and the PDF writer. lpstat is not run at all when the file names a
// device.
PLAT_PRINTER plat_default_printer() {
    std::vector<PLAT_PRINTER> file;
    settings_printers(file);
    for (const PLAT_PRINTER& p : file)
        if (p.standard) return p;
    if (!file.empty()) return file.front();
    // "system default destination: NAME"
    std::string text;
    // Without a default, lpstat's message has no colon; the empty name then fails plain_queue()
    // and the PDF writer is used.
    if (lpstat_output("-d", text)) {
        size_t colon = text.find(':');
        std::string q = colon == std::string::npos ? std::string() : trim(text.substr(colon + 1));
        PLAT_PRINTER p;
        if (plain_queue(q) && plat_printer_find(plat_utf8_to_cp850(q), &p)) return p;
    }
    return pdf_writer();
}

// Turns millimetres into device pixels, rounding down. A4 upright at 300 dpi with a 4 mm border
// gives phys_w = 210 / 25.4 * 300 = 2480 and offset_x = 47, so printable_w = 2480 - 94 = 2386.
// Landscape swaps the paper sides but not the two resolutions. A border wider than half the paper
// makes the printable size negative, which plat_print_page_begin() has to catch.
void plat_printer_caps(const PLAT_PRINTER& dev, bool landscape, PLAT_PRINT_CAPS* caps) {
    PLAT_PRINT_CAPS& c = *caps;
    double w_mm = landscape ? dev.paper_h_mm : dev.paper_w_mm;
    double h_mm = landscape ? dev.paper_w_mm : dev.paper_h_mm;
    c.dpi_x = dev.dpi;
    c.dpi_y = dev.dpi_y;
    c.phys_w = int(w_mm / 25.4 * c.dpi_x);
    c.phys_h = int(h_mm / 25.4 * c.dpi_y);
    c.offset_x = int(dev.unprintable_mm / 25.4 * c.dpi_x);
    c.offset_y = int(dev.unprintable_mm / 25.4 * c.dpi_y);
    c.printable_w = c.phys_w - 2 * c.offset_x;
    c.printable_h = c.phys_h - 2 * c.offset_y;
    c.raster = dev.raster;
    c.stretch = true;
    c.colour = dev.colour;
    c.duplex = dev.duplex;
}

// Low byte first and signed, whatever the machine's byte order: 2C 01 reads as 300, FF FF as -1.
// An offset whose two bytes do not fit into size gives 0, which looks the same as a stored 0.
int plat_block_short(const unsigned char* block, int size, int offset) {
    if (!block || offset < 0 || offset + 2 > size) return 0;
    return int16_t(uint16_t(block[offset] | block[offset + 1] << 8));
}

// Keeps the low 16 bits of value; an offset outside the block is ignored without notice.
void plat_block_set_short(unsigned char* block, int size, int offset, int value) {
    if (!block || offset < 0 || offset + 2 > size) return;
    block[offset] = uint8_t(value & 0xFF);
    block[offset + 1] = uint8_t((value >> 8) & 0xFF);
}

namespace {
// Copies at most room - 1 bytes and writes no terminator: the caller must have zeroed the block,
// so that the last byte of the room ends the text.
void put_text(unsigned char* at, int room, const std::string& text) {
    size_t n = std::min(text.size(), size_t(room - 1));
    std::memcpy(at, text.data(), n);
}
} // namespace

void plat_devmode_make(const PLAT_PRINTER& dev, bool landscape, unsigned char out[PLAT_DEVMODE_HEAD]) {
    std::memset(out, 0, PLAT_DEVMODE_HEAD);
    const int n = PLAT_DEVMODE_HEAD;
    put_text(out, 32, dev.name);
    plat_block_set_short(out, n, 32, 0x0401); // the layout's version
    plat_block_set_short(out, n, PLAT_DM_SIZE, PLAT_DEVMODE_HEAD);
    plat_block_set_short(out, n, PLAT_DM_DRIVER_EXTRA, 0);
    // Half a millimetre of tolerance, so that 210.2 by 296.9 still counts as 210 by 297. Other
    // sizes get code 0 and are described by length and width alone.
    auto near = [](double a, double b) { return std::fabs(a - b) < 0.5; };
    int paper = near(dev.paper_w_mm, 210) && near(dev.paper_h_mm, 297)   ? 9
                : near(dev.paper_w_mm, 297) && near(dev.paper_h_mm, 420) ? 8
                                                                         : 0;
    // Which fields the block sets: orientation, paper size, length, width,
    // copies, print quality, colour, duplex, y resolution.
    uint32_t fields = 0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x400 | 0x800 | 0x1000 | 0x2000;
    // Stored low byte first: the sum is 0x3D0F, so the bytes are 0F 3D 00 00.
    for (int i = 0; i < 4; ++i) out[PLAT_DM_FIELDS + i] = uint8_t(fields >> (8 * i));
    plat_block_set_short(out, n, PLAT_DM_ORIENTATION, landscape ? 2 : 1);
    plat_block_set_short(out, n, PLAT_DM_PAPER_SIZE, paper);
    // Tenths of a millimetre, 297 mm as 2970. Length and width stay those of the upright paper in
    // landscape too; only the orientation field tells the difference.
    plat_block_set_short(out, n, PLAT_DM_PAPER_LENGTH, int(std::lround(dev.paper_h_mm * 10)));
    plat_block_set_short(out, n, PLAT_DM_PAPER_WIDTH, int(std::lround(dev.paper_w_mm * 10)));
    plat_block_set_short(out, n, PLAT_DM_COPIES, 1);
    plat_block_set_short(out, n, PLAT_DM_PRINT_QUALITY, dev.dpi);
    plat_block_set_short(out, n, PLAT_DM_COLOR, dev.colour ? 2 : 1);
    plat_block_set_short(out, n, PLAT_DM_DUPLEX, dev.duplex + 1);
    plat_block_set_short(out, n, PLAT_DM_Y_RESOLUTION, dev.dpi_y);
}

void plat_devnames_make(const char* driver, const char* device, const char* port,
                        unsigned char out[PLAT_DEVNAMES_SIZE]) {
    std::memset(out, 0, PLAT_DEVNAMES_SIZE);
    const int n = PLAT_DEVNAMES_SIZE;
    // The first three shorts are the offsets of the texts behind them: 8, 108 and 208, with room
    // for 99 characters and a zero each. They must agree with the put_text() calls below.
    plat_block_set_short(out, n, 0, 8);
    plat_block_set_short(out, n, 2, 108);
    plat_block_set_short(out, n, 4, 208);
    put_text(out + 8, 100, driver ? driver : "");
    put_text(out + 108, 100, device ? device : "");
    put_text(out + 208, 100, port ? port : "");
}

// Compares names without regard to case and takes the first match. *out is left alone when nothing
// is found.
bool plat_printer_find(const std::string& name, PLAT_PRINTER* out) {
    auto find_in = [&](const std::vector<PLAT_PRINTER>& list) {
        for (const PLAT_PRINTER& p : list)
            if (plat_cp850_icompare(p.name, name) == 0) {
                *out = p;
                return true;
            }
        return false;
    };
    // The settings file's devices come first: lpstat is asked only for a
    // name the file does not have.
    std::vector<PLAT_PRINTER> file;
    settings_printers(file);
    return find_in(file) || find_in(plat_printers());
}

#ifdef TROV_HAVE_X11
// pagesetup_x11.cpp: the set-up window drawn by us; *shown false when no
// window could be shown (then the answer comes from the setting).
int plat_x11_page_setup(PLAT_WINDOW* owner, PLAT_PAGE_SETUP* ps, bool* shown);
#endif

// Returns 1 when *ps holds a set-up to use and 0 when the user cancelled. Without a window the
// answer comes from TROVANSWER, for example "Drucker=Laser;Format=Quer;Raender=10 10 15 15". A
// missing answer counts as cancelled.
int plat_page_setup(PLAT_WINDOW* owner, PLAT_PAGE_SETUP* ps, int flags) {
    if (flags & PLAT_PS_RETURN_DEFAULT) {
        ps->printer = plat_default_printer().name;
        ps->landscape = false;
        return 1;
    }
#ifdef TROV_HAVE_X11
    if (plat_display_backend() == PLAT_BACKEND_X11) {
        bool shown = false;
        int r = plat_x11_page_setup(owner, ps, &shown);
        if (shown) return r;
    }
#else
    (void)owner;
#endif
    std::string a;
    plat_env_get("TROVANSWER", a);
    a = trim(a);
    plat_message(stderr, "Seite einrichten: %s\n", a.empty() ? "(keine Antwort)" : a.c_str());
    if (a.empty() || plat_cp850_icompare(a, "Abbrechen") == 0 || plat_cp850_icompare(a, "Cancel") == 0)
        return 0;
    // Works on a copy that starts from the caller's values, so keys the answer leaves out keep
    // them. Unknown keys and parts without "=" are passed over, and the device name is looked up
    // only when a job is opened.
    PLAT_PAGE_SETUP r = *ps;
    for (const std::string& f : split(a, ';')) {
        size_t eq = f.find('=');
        if (eq == std::string::npos) continue;
        std::string k = trim(f.substr(0, eq)), v = trim(f.substr(eq + 1));
        if (k == "Drucker") {
            r.printer = plat_utf8_to_cp850(v);
        } else if (k == "Format") {
            // Any value other than "Quer" means upright.
            r.landscape = plat_cp850_icompare(v, "Quer") == 0;
        } else if (k == "Datei") {
            r.file = plat_utf8_to_cp850(v);
        } else if (k == "Raender") {
            std::istringstream in(v);
            double m[4];
            // All four margins or none: with fewer than four numbers the old ones stay.
            if (in >> m[0] >> m[1] >> m[2] >> m[3])
                for (int i = 0; i < 4; ++i) r.margin[i] = m[i];
        }
    }
    *ps = r;
    return 1;
}

// One print job from opening to plat_print_end() or plat_print_abort(), either of which deletes
// it. The job owns the temporary file, the surface and the context. The canvas fields matter only
// when `doc` is set, and only one of `mono` and `rgb` holds the page at a time, as `colour` tells.
struct PLAT_PRINT_JOB {
    PLAT_PRINTER dev;
    PLAT_PAGE_SETUP ps;
    PLAT_PRINT_CAPS caps{};
    std::string pdf;  // where the PDF is being written
    FILE* f = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // Documents of many pages.
    bool doc = false;
    std::string docname;   // CP850
    std::string folder;    // the "ablage" target (empty: file or queue)
    bool page_open = false;
    int pages = 0;
    bool colour = false;   // the canvas holds 32 bits
    int cw = 0, ch = 0;    // canvas size (the printable area)
    std::vector<unsigned char> mono; // 1 = black, (cw + 7) / 8 a row
    std::vector<uint32_t> rgb;       // 0x00RRGGBB
};

namespace {
// A job on the device; `sheet` (when given) is the page in device pixels,
// all of it printable.
PLAT_PRINT_JOB* open_job_on(const PLAT_PRINTER& dev, const PLAT_PAGE_SETUP* ps, const char* docname,
                            std::string* why, bool doc, const PLAT_PRINT_CAPS* sheet = nullptr);

PLAT_PRINT_JOB* open_job(const PLAT_PAGE_SETUP* ps, const char* docname, std::string* why, bool doc) {
    PLAT_PRINTER dev;
    std::vector<PLAT_PRINTER> all = plat_printers();
    if (ps->printer.empty()) {
        // An empty device name takes the first of the list, which exists because plat_printers()
        // ends with the PDF writer.
        dev = all.front();
    } else if (!plat_printer_find(ps->printer, &dev)) {
        if (why) *why = "Drucker \"" + ps->printer + "\" nicht gefunden";
        return nullptr;
    }
    return open_job_on(dev, ps, docname, why, doc);
}

PLAT_PRINT_JOB* open_job_on(const PLAT_PRINTER& dev, const PLAT_PAGE_SETUP* ps, const char* docname,
                            std::string* why, bool doc, const PLAT_PRINT_CAPS* sheet) {
    // The folder serves only documents of a device without a queue, and only when no file was
    // named; a named file goes first. A one-page job on such a device still needs a file name and
    // is refused without one.
    bool to_folder = doc && dev.queue.empty() && ps->file.empty() && !dev.folder.empty();
    if (dev.queue.empty() && ps->file.empty() && !to_folder) {
        if (why) *why = "Keine Zieldatei f\x81r den PDF-Druck angegeben";
        return nullptr;
    }
    auto* job = new PLAT_PRINT_JOB;
    job->dev = dev;
    job->ps = *ps;
    job->doc = doc;
    job->docname = docname ? docname : "";
    if (to_folder) job->folder = dev.folder;
    double w_mm = ps->landscape ? dev.paper_h_mm : dev.paper_w_mm;
    double h_mm = ps->landscape ? dev.paper_w_mm : dev.paper_h_mm;
    PLAT_PRINT_CAPS& c = job->caps;
    plat_printer_caps(dev, ps->landscape, &c);
    // Replaces the pixel sizes only; the PDF page keeps the size that follows from the paper in
    // millimetres.
    if (sheet) c = *sheet;
    // The PDF is written in TEMP first; a file device renames it at the end.
    std::string tmpl = temp_folder() + "/trovdruck-XXXXXX.pdf";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    // The 4 is the length of ".pdf", which mkstemps() leaves alone while it fills in the X
    // characters before it. It needs a writable buffer, hence the vector with its own zero at the
    // end.
    int fd = mkstemps(name.data(), 4);
    if (fd < 0 || !(job->f = fdopen(fd, "wb"))) {
        if (fd >= 0) close(fd);
        if (why) *why = "Druckdatei in " + plat_utf8_to_cp850(temp_folder()) + " nicht anlegbar";
        delete job;
        return nullptr;
    }
    job->pdf = name.data();
    // PDF units are points, 72 to the inch: a width of 210 mm becomes 595.3.
    job->surface = cairo_pdf_surface_create_for_stream(write_fd, job->f, w_mm / 25.4 * 72, h_mm / 25.4 * 72);
    cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE,
                                   plat_cp850_to_utf8(docname ? docname : "").c_str());
    job->cr = cairo_create(job->surface);
    // Device pixels as units; the origin at the printable area.
    cairo_scale(job->cr, 72.0 / c.dpi_x, 72.0 / c.dpi_y);
    cairo_translate(job->cr, c.offset_x, c.offset_y);
    if (cairo_status(job->cr) != CAIRO_STATUS_SUCCESS) {
        // Context and surface go before the file, since cairo may still write through write_fd()
        // while the surface is being finished.
        cairo_destroy(job->cr);
        cairo_surface_destroy(job->surface);
        std::fclose(job->f);
        std::remove(job->pdf.c_str());
        delete job;
        if (why) *why = "PDF-Seite nicht anlegbar";
        return nullptr;
    }
    return job;
}
} // namespace

// Starts a job of a single page: pictures are drawn on it directly, and plat_print_end() sends the
// page out. The functions that work on a page canvas refuse such a job.
PLAT_PRINT_JOB* plat_print_begin(const PLAT_PAGE_SETUP* ps, const char* docname, std::string* why) {
    return open_job(ps, docname, why, false);
}

void plat_print_caps(PLAT_PRINT_JOB* job, PLAT_PRINT_CAPS* caps) { *caps = job->caps; }

// Draws pw by ph pixels of 0x00RRGGBB into the rectangle x, y, w, h, given in device pixels from
// the corner of the printable area. stride counts pixels, not bytes, so cairo gets four times as
// much. A picture of 100 by 50 in a rectangle of 400 by 100 is scaled by 4 and 2.
int plat_print_picture(PLAT_PRINT_JOB* job, int x, int y, int w, int h, const uint32_t* px, int pw,
                       int ph, int stride) {
    if (!job || !px || w <= 0 || h <= 0 || pw <= 0 || ph <= 0 || stride < pw) return -1;
    cairo_surface_t* img = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(px)), CAIRO_FORMAT_RGB24, pw, ph, stride * 4);
    cairo_t* cr = job->cr;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The clip is set in device pixels, before the scaling, and keeps the stretched picture within
    // its rectangle.
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, double(w) / pw, double(h) / ph);
    cairo_set_source_surface(cr, img, 0, 0);
    // Repeats pixels instead of blending them, so that enlarged text and lines keep hard edges.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    // The PDF keeps its own copy of the picture: the caller's pixels may change.
    cairo_surface_flush(job->surface);
    cairo_surface_finish(img);
    cairo_surface_destroy(img);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? 0 : -1;
}

// Finishes the PDF, delivers it and frees the job whatever the result; the pointer must not be
// used afterwards. The target is the folder, else the file, else the lp queue. When the delivery
// fails, the temporary file stays and *pdf names it.
int plat_print_end(PLAT_PRINT_JOB* job, std::string* why, std::string* pdf) {
    if (!job) return -1;
    // A page still open is completed first; otherwise its canvas would be missing from the PDF.
    if (job->doc && job->page_open) plat_print_page_end(job);
    if (!job->doc) cairo_show_page(job->cr);
    // Status is read in three places because errors appear late: the context before it is
    // destroyed, the surface after finishing has written the end of the PDF, and fclose() when the
    // last buffer reaches the disk.
    cairo_status_t st = cairo_status(job->cr);
    cairo_destroy(job->cr);
    cairo_surface_finish(job->surface);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(job->surface);
    cairo_surface_destroy(job->surface);
    bool ok = std::fclose(job->f) == 0 && st == CAIRO_STATUS_SUCCESS;
    std::string file = job->pdf;
    int rc = 0;
    if (!ok) {
        if (why) *why = "PDF nicht vollst\x84ndig geschrieben";
        rc = -1;
    } else if (!job->folder.empty()) {
        std::string placed;
        if (!place_in_folder(file, job->folder, job->docname, &placed)) {
            if (why) *why = "PDF-Datei in der Ablage " + job->folder + " nicht schreibbar";
            rc = -1;
        } else {
            std::remove(file.c_str());
            file = placed;
        }
    } else if (job->dev.queue.empty()) {
        std::string target;
        // rename() replaces a file of that name, unlike the folder case above, which picks a free
        // one. It cannot cross file systems, so a copy is the second attempt.
        if (plat_path_to_native(job->ps.file, target) != 0 ||
            (std::rename(file.c_str(), target.c_str()) != 0 &&
             plat_fs_copy_file(file.c_str(), target.c_str()) != 0)) {
            if (why) *why = "PDF-Datei " + job->ps.file + " nicht schreibbar";
            rc = -1;
        } else {
            std::remove(file.c_str()); // left over after a copy across file systems
            file = target;
        }
    } else {
        std::string lp;
        int code = -1;
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        PLAT_PROC p;
        if (!plat_find_program("lp", lp) ||
            plat_spawn({lp, "-d", job->dev.queue, file}, &o, &p) != 0) {
            if (why) *why = "Druckprogramm lp nicht gefunden";
            rc = -1;
        } else if ((code = plat_proc_wait(&p)) != 0) {
            if (why) *why = "lp meldet Fehler " + std::to_string(code) + " f\x81r Warteschlange " + job->dev.queue;
            rc = -1;
        } else {
            std::remove(file.c_str()); // lp has its own copy
            file.clear();
        }
    }
    // The final path for a file or a folder, and empty once lp has taken the job.
    if (pdf) *pdf = plat_utf8_to_cp850(file);
    delete job;
    return rc;
}

// ---- Documents of many pages ---------------------------------------------------

namespace {

// Bits of a byte in reverse order: cairo's 1-bit surfaces hold the first
// pixel in the lowest bit on little-endian machines.
struct Reverse {
    unsigned char t[256];
    // Fills the table once at program start: bit b of i moves to bit 7 - b, so 0x50 becomes 0x0A
    // and 0x01 becomes 0x80.
    Reverse() {
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= 0x80 >> b;
            t[i] = static_cast<unsigned char>(r);
        }
    }
};
const Reverse reverse;

bool little_endian() {
    const uint16_t one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

int mono_stride(const PLAT_PRINT_JOB* j) { return (j->cw + 7) / 8; }

// Moves what has been drawn so far to the 32-bit canvas, ink as black and the rest as white. There
// is no way back within a page; plat_print_page_begin() starts again with one bit. Calling it on a
// colour page does nothing.
void to_colour(PLAT_PRINT_JOB* j) {
    if (j->colour) return;
    j->rgb.assign(size_t(j->cw) * j->ch, 0xFFFFFF);
    const int stride = mono_stride(j);
    for (int y = 0; y < j->ch; ++y) {
        const unsigned char* row = &j->mono[size_t(y) * stride];
        uint32_t* out = &j->rgb[size_t(y) * j->cw];
        for (int x = 0; x < j->cw; ++x)
            if (row[x >> 3] & (0x80 >> (x & 7))) out[x] = 0;
    }
    j->mono.clear();
    j->mono.shrink_to_fit();
    j->colour = true;
}

// n bits of src (high bit first) into dst at bit x, both colours; the
// caller has cut the run to the row.
void copy_bits(unsigned char* dst, int x, const unsigned char* src, int n) {
    // Each source byte is split over two target bytes when x is not a multiple of 8. For x = 3, n
    // = 6 and source B4 the shift is 3 and the mask FC: the first target byte takes 16 in its low
    // five bits, the next takes 80 in its top bit. Bits outside the run keep their value.
    const int shift = x & 7;
    unsigned char* d = dst + (x >> 3);
    const int bytes = (n + 7) >> 3;
    for (int i = 0; i < bytes; ++i) {
        int valid = std::min(8, n - 8 * i);
        unsigned char mask = static_cast<unsigned char>(0xFF << (8 - valid));
        unsigned char b = src[i] & mask;
        d[i] = static_cast<unsigned char>((d[i] & ~(mask >> shift)) | (b >> shift));
        if (shift) {
            unsigned char m2 = static_cast<unsigned char>(mask << (8 - shift));
            // m2 is 0 when the run ends within d[i]. Skipping the write then matters, because d[i
            // + 1] may lie behind the last row of the canvas.
            if (m2) d[i + 1] = static_cast<unsigned char>((d[i + 1] & ~m2) | (b << (8 - shift)));
        }
    }
}

// One source row of w pixels stretched by fx into out (high bit first),
// with ink as bit 1.
void stretch_row(const unsigned char* src, int w, int invert, int fx, std::vector<unsigned char>& out) {
    // Three pixels 1 0 1 with fx = 2 become the six bits 110011, stored as CC. Since `out` starts
    // as zeros, only ink has to be written and paper just moves the position on.
    const int n = w * fx;
    out.assign(size_t((n + 7) / 8 + 1), 0);
    // Whole bytes are copied and inverted here, so bits beyond w can come out set; callers read no
    // more than the first n.
    if (fx == 1) {
        std::memcpy(out.data(), src, size_t((w + 7) / 8));
        if (invert)
            for (auto& b : out) b = static_cast<unsigned char>(~b);
        return;
    }
    int at = 0;
    for (int i = 0; i < w; ++i) {
        bool ink = ((src[i >> 3] >> (7 - (i & 7))) & 1) != invert;
        if (ink)
            for (int k = 0; k < fx; ++k, ++at) out[size_t(at >> 3)] |= static_cast<unsigned char>(0x80 >> (at & 7));
        else
            at += fx;
    }
}

// The condition for touching the canvas: outside an open page its vectors are empty.
bool page_ready(const PLAT_PRINT_JOB* j) { return j && j->doc && j->page_open; }

// The PNG of the whole sheet for the page just ended, when asked for.
void write_page_png(const PLAT_PRINT_JOB* j) {
    std::string pattern;
    if (!plat_env_get("TROVPRINTPNG", pattern) || pattern.empty()) return;
    char name[1024];
    std::snprintf(name, sizeof name, pattern.c_str(), j->pages);
    const PLAT_PRINT_CAPS& c = j->caps;
    std::vector<uint32_t> sheet(size_t(c.phys_w) * c.phys_h, 0xFFFFFF);
    // The canvas covers the printable area only, so it is set in by the offsets on a white sheet.
    // The bounds also hold for a canvas that was raised to one pixel because nothing was
    // printable.
    for (int y = 0; y < j->ch && y + c.offset_y < c.phys_h; ++y)
        for (int x = 0; x < j->cw && x + c.offset_x < c.phys_w; ++x) {
            uint32_t v = j->colour ? j->rgb[size_t(y) * j->cw + x]
                                   : ((j->mono[size_t(y) * mono_stride(j) + (x >> 3)] & (0x80 >> (x & 7))) ? 0u
                                                                                                   : 0xFFFFFFu);
            sheet[size_t(y + c.offset_y) * c.phys_w + x + c.offset_x] = v;
        }
    plat_png_write(name, sheet.data(), c.phys_w, c.phys_h, c.phys_w);
}

} // namespace

PLAT_PRINT_JOB* plat_print_doc_start(const PLAT_PAGE_SETUP* ps, const char* docname, std::string* why) {
    return open_job(ps, docname, why, true);
}

// Starts a white page, one bit a pixel. Pages do not nest: a second call before
// plat_print_page_end() fails and leaves the open page untouched.
int plat_print_page_begin(PLAT_PRINT_JOB* j) {
    if (!j || !j->doc || j->page_open) return -1;
    // At least one pixel each way: paper 150 mm wide with a border of 100 mm at 300 dpi has a
    // printable_w of 1771 - 2362 = -591, which would be no size for a vector.
    j->cw = std::max(1, j->caps.printable_w);
    j->ch = std::max(1, j->caps.printable_h);
    j->colour = false;
    j->rgb.clear();
    j->mono.assign(size_t(mono_stride(j)) * j->ch, 0);
    j->page_open = true;
    return 0;
}

int plat_print_put_mono(PLAT_PRINT_JOB* j, int x, int y, const unsigned char* bits, int stride, int w, int h,
                        int invert, int fx, int fy) {
    if (!page_ready(j) || !bits || w <= 0 || h <= 0 || fx < 1 || fy < 1) return -1;
    // stretch_row() compares this with a single bit, so another non-zero value must become 1.
    invert = invert ? 1 : 0;
    std::vector<unsigned char> row;
    // The picture covers what lies under it, paper as well as ink. For x = -3, n = 10 and a canvas
    // 100 wide, `from` is 3 and `to` is 10: three pixels fall off on the left and the rest land on
    // 0 to 6.
    const int n = w * fx;
    // The part of the stretched row inside the canvas.
    const int from = std::max(0, -x), to = std::min(n, j->cw - x);
    for (int r = 0; r < h; ++r) {
        // The offset is signed, so a negative stride works for pictures stored bottom up, with
        // bits pointing at the top row.
        stretch_row(bits + std::ptrdiff_t(r) * stride, w, invert, fx, row);
        for (int k = 0; k < fy; ++k) {
            const int cy = y + r * fy + k;
            // from >= to means the picture lies wholly to the left or right of the canvas.
            if (cy < 0 || cy >= j->ch || from >= to) continue;
            if (j->colour) {
                uint32_t* out = &j->rgb[size_t(cy) * j->cw];
                for (int i = from; i < to; ++i)
                    out[x + i] = (row[size_t(i >> 3)] & (0x80 >> (i & 7))) ? 0u : 0xFFFFFFu;
            } else if (from == 0) {
                // The quick way by bytes needs a run that starts at bit 0 of the row, which is the
                // case when nothing is cut off on the left. Otherwise the loop below goes pixel by
                // pixel.
                copy_bits(&j->mono[size_t(cy) * mono_stride(j)], x, row.data(), to);
            } else {
                unsigned char* out = &j->mono[size_t(cy) * mono_stride(j)];
                for (int i = from; i < to; ++i) {
                    const int px = x + i;
                    const unsigned char bit = static_cast<unsigned char>(0x80 >> (px & 7));
                    if (row[size_t(i >> 3)] & (0x80 >> (i & 7))) out[px >> 3] |= bit;
                    else out[px >> 3] &= static_cast<unsigned char>(~bit);
                }
            }
        }
    }
    return 0;
}

int plat_print_put_colour(PLAT_PRINT_JOB* j, int x, int y, const unsigned char* px, int stride, int w, int h,
                          int bpp, int fx, int fy) {
    if (!page_ready(j) || !px || w <= 0 || h <= 0 || fx < 1 || fy < 1 || (bpp != 3 && bpp != 4)) return -1;
    // The whole page turns to 32 bits here, even if the picture then falls outside the canvas.
    to_colour(j);
    for (int r = 0; r < h; ++r) {
        const unsigned char* src = px + std::ptrdiff_t(r) * stride;
        for (int k = 0; k < fy; ++k) {
            const int cy = y + r * fy + k;
            if (cy < 0 || cy >= j->ch) continue;
            uint32_t* out = &j->rgb[size_t(cy) * j->cw];
            for (int i = 0; i < w; ++i) {
                const unsigned char* p = src + size_t(i) * bpp;
                // Pixels come as blue, green, red; a fourth byte is skipped, not used as alpha.
                const uint32_t v = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                for (int q = 0; q < fx; ++q) {
                    // Clipping is done for each target pixel, so a source pixel enlarged across
                    // the edge is drawn in part.
                    const int cx = x + i * fx + q;
                    if (cx >= 0 && cx < j->cw) out[cx] = v;
                }
            }
        }
    }
    return 0;
}

// Puts the canvas on the PDF page in one piece and ends that page. Canvas pixels match the units
// of the context, so no scaling is needed. The image surface only points at the job's or the local
// vector, which is why those may not change until it is finished.
int plat_print_page_end(PLAT_PRINT_JOB* j) {
    if (!page_ready(j)) return -1;
    cairo_t* cr = j->cr;
    cairo_surface_t* img = nullptr;
    std::vector<unsigned char> a1;
    if (j->colour) {
        img = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(j->rgb.data()),
                                                  CAIRO_FORMAT_RGB24, j->cw, j->ch, j->cw * 4);
        cairo_save(cr);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        // Black through a 1-bit mask: the PDF gets a stencil mask.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, j->cw);
        const int ms = mono_stride(j);
        a1.assign(size_t(stride) * j->ch, 0);
        const bool le = little_endian();
        bool any = false;
        for (int y = 0; y < j->ch; ++y) {
            const unsigned char* in = &j->mono[size_t(y) * ms];
            unsigned char* out = &a1[size_t(y) * stride];
            for (int i = 0; i < ms; ++i) {
                out[i] = le ? reverse.t[in[i]] : in[i];
                any = any || in[i];
            }
        }
        // A page without ink gets no mask, but cairo_show_page() still makes it a blank page of
        // the PDF.
        if (any) {
            img = cairo_image_surface_create_for_data(a1.data(), CAIRO_FORMAT_A1, j->cw, j->ch, stride);
            cairo_save(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_pattern_t* mask = cairo_pattern_create_for_surface(img);
            cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
            cairo_restore(cr);
        }
    }
    cairo_show_page(cr);
    // Completes pending drawing while the picture's pixels are still there; after that the image
    // can be let go.
    cairo_surface_flush(j->surface);
    if (img) {
        cairo_surface_finish(img);
        cairo_surface_destroy(img);
    }
    j->page_open = false;
    // Counted before the PNG is written, so that the first page has number 1 in its name. The
    // canvas is cleared only after that, because write_page_png() reads it.
    ++j->pages;
    write_page_png(j);
    j->mono.clear();
    j->rgb.clear();
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? 0 : -1;
}

int plat_print_page_count(const PLAT_PRINT_JOB* j) { return j ? j->pages : 0; }

// Drops the job without delivering anything, an open page included. The surface is finished while
// the file is open, since cairo writes the rest of the PDF at that moment; only then can the file
// be closed and removed.
void plat_print_abort(PLAT_PRINT_JOB* j) {
    if (!j) return;
    cairo_destroy(j->cr);
    cairo_surface_finish(j->surface);
    cairo_surface_destroy(j->surface);
    std::fclose(j->f);
    std::remove(j->pdf.c_str());
    delete j;
}

// ---- Documents of page pictures ------------------------------------------------

PLAT_PRINT_JOB* plat_pdf_doc_start(const char* file, const char* docname, int dpi_x, int dpi_y, int width,
                                   int height, std::string* why) {
    if (!file || !*file || dpi_x <= 0 || dpi_y <= 0 || width <= 0 || height <= 0) {
        if (why) *why = "PDF-Seite nicht anlegbar";
        return nullptr;
    }
    // Starts from the PDF writer with a paper size worked out from the pixels: 2480 pixels at 300
    // dpi are 209.97 mm, which gives a page 595.2 points wide. The finished document goes to
    // `file` through plat_print_end().
    PLAT_PRINTER dev = pdf_writer();
    dev.dpi = dpi_x;
    dev.dpi_y = dpi_y;
    dev.paper_w_mm = width * 25.4 / dpi_x;
    dev.paper_h_mm = height * 25.4 / dpi_y;
    // The sheet exactly as given: no millimetres rounded back to pixels.
    PLAT_PRINT_CAPS sheet{};
    // The offsets stay 0, so the canvas is the whole sheet.
    sheet.dpi_x = dpi_x, sheet.dpi_y = dpi_y;
    sheet.phys_w = sheet.printable_w = width;
    sheet.phys_h = sheet.printable_h = height;
    sheet.raster = sheet.stretch = sheet.colour = true;
    PLAT_PAGE_SETUP ps;
    ps.printer = dev.name;
    ps.file = file;
    return open_job_on(dev, &ps, docname, why, true, &sheet);
}

// Adds a bookmark that leads to the given page, counted from 1, and returns its id to be used as
// parent of deeper entries. Parent 0 is the top level. A result of 0 means failure; an error of
// the surface stays with it, so plat_print_end() will fail as well.
int plat_print_outline(PLAT_PRINT_JOB* job, int parent, const char* text, int page, bool open) {
    if (!job || !job->surface || page < 1 || parent < 0) return 0;
    const std::string destination = "page=" + std::to_string(page);
    const int id = cairo_pdf_surface_add_outline(job->surface, parent, plat_cp850_to_utf8(text ? text : "").c_str(),
                                                 destination.c_str(),
                                                 open ? CAIRO_PDF_OUTLINE_FLAG_OPEN : cairo_pdf_outline_flags_t(0));
    return cairo_surface_status(job->surface) == CAIRO_STATUS_SUCCESS ? id : 0;
}
