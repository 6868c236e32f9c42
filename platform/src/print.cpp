// Printing: devices, the page set-up answer, and cairo PDF jobs handed to a
// file or to lp.
#include "plat/print.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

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

bool parse_num(const std::string& s, double lo, double hi, double* out) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

void settings_printers(std::vector<PLAT_PRINTER>& out) {
    std::string file;
    if (!plat_env_get("TROVPRINTERS", file) || file.empty()) return;
    std::ifstream in(plat_native(file));
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        if (trim(line).empty()) continue;
        auto f = split(line, '|');
        PLAT_PRINTER p;
        double dpi = 0;
        if (f.size() != 6 || f[0].empty() || !parse_num(f[1], 50, 2400, &dpi) ||
            !parse_num(f[2], 10, 2000, &p.paper_w_mm) || !parse_num(f[3], 10, 2000, &p.paper_h_mm) ||
            !parse_num(f[4], 0, 100, &p.unprintable_mm) ||
            // The queue goes to lp as one argument: never an option.
            (!f[5].empty() && (f[5][0] == '-' || f[5].find_first_of(" \t/") != std::string::npos))) {
            plat_message(stderr, CP850("Druckereinstellung %s Zeile %d unlesbar: übergangen\n"),
                         file.c_str(), no);
            continue;
        }
        p.name = f[0];
        p.dpi = int(dpi);
        p.queue = f[5];
        out.push_back(p);
    }
}

// The queues lpstat reports (none when lpstat is missing or fails).
void lpstat_printers(std::vector<PLAT_PRINTER>& out) {
    std::string prog;
    if (!plat_find_program("lpstat", prog)) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.stdout_fd = fds[1];
    PLAT_PROC p;
    int rc = plat_spawn({prog, "-e"}, &o, &p);
    close(fds[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        pollfd pf{fds[0], POLLIN, 0};
        while (poll(&pf, 1, 3000) == 1) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, size_t(n));
        }
    }
    close(fds[0]);
    if (rc != 0) return;
    int code = -1;
    if (plat_proc_wait_ms(&p, 3000, &code) != 1) {
        plat_proc_terminate(&p, 200);
        return;
    }
    if (code != 0) return;
    std::istringstream lines(text);
    std::string q;
    while (std::getline(lines, q)) {
        q = trim(q);
        // Queue names are plain words; anything else is not passed on to lp.
        if (q.empty() || q[0] == '-' || q.find_first_of(" \t/") != std::string::npos) continue;
        PLAT_PRINTER pr;
        pr.name = plat_utf8_to_cp850(q);
        pr.queue = q;
        pr.dpi = 300;
        pr.unprintable_mm = 4;
        out.push_back(pr);
    }
}

std::string temp_folder() {
    std::string t;
    if (plat_env_get("TEMP", t) && !t.empty()) return plat_native(t);
    if (plat_env_get("TMPDIR", t) && !t.empty()) return t;
    return "/tmp";
}

cairo_status_t write_fd(void* closure, const unsigned char* data, unsigned int len) {
    FILE* f = static_cast<FILE*>(closure);
    return std::fwrite(data, 1, len, f) == len ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

std::vector<PLAT_PRINTER> plat_printers() {
    std::vector<PLAT_PRINTER> out;
    settings_printers(out);
    lpstat_printers(out);
    PLAT_PRINTER pdf;
    pdf.name = "PDF writer";
    pdf.dpi = 300;
    out.push_back(pdf);
    return out;
}

bool plat_printer_find(const std::string& name, PLAT_PRINTER* out) {
    for (const PLAT_PRINTER& p : plat_printers())
        if (plat_cp850_icompare(p.name, name) == 0) {
            *out = p;
            return true;
        }
    return false;
}

#ifdef TROV_HAVE_X11
// pagesetup_x11.cpp: the set-up window drawn by us; *shown false when no
// window could be shown (then the answer comes from the setting).
int plat_x11_page_setup(PLAT_WINDOW* owner, PLAT_PAGE_SETUP* ps, bool* shown);
#endif

int plat_page_setup(PLAT_WINDOW* owner, PLAT_PAGE_SETUP* ps) {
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
    PLAT_PAGE_SETUP r = *ps;
    for (const std::string& f : split(a, ';')) {
        size_t eq = f.find('=');
        if (eq == std::string::npos) continue;
        std::string k = trim(f.substr(0, eq)), v = trim(f.substr(eq + 1));
        if (k == "Drucker") {
            r.printer = plat_utf8_to_cp850(v);
        } else if (k == "Format") {
            r.landscape = plat_cp850_icompare(v, "Quer") == 0;
        } else if (k == "Datei") {
            r.file = plat_utf8_to_cp850(v);
        } else if (k == "Raender") {
            std::istringstream in(v);
            double m[4];
            if (in >> m[0] >> m[1] >> m[2] >> m[3])
                for (int i = 0; i < 4; ++i) r.margin[i] = m[i];
        }
    }
    *ps = r;
    return 1;
}

struct PLAT_PRINT_JOB {
    PLAT_PRINTER dev;
    PLAT_PAGE_SETUP ps;
    PLAT_PRINT_CAPS caps{};
    std::string pdf;  // where the PDF is being written
    FILE* f = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

PLAT_PRINT_JOB* plat_print_begin(const PLAT_PAGE_SETUP* ps, const char* docname, std::string* why) {
    PLAT_PRINTER dev;
    std::vector<PLAT_PRINTER> all = plat_printers();
    if (ps->printer.empty()) {
        dev = all.front();
    } else if (!plat_printer_find(ps->printer, &dev)) {
        if (why) *why = "Drucker \"" + ps->printer + "\" nicht gefunden";
        return nullptr;
    }
    if (dev.queue.empty() && ps->file.empty()) {
        if (why) *why = "Keine Zieldatei f\x81r den PDF-Druck angegeben";
        return nullptr;
    }
    auto* job = new PLAT_PRINT_JOB;
    job->dev = dev;
    job->ps = *ps;
    double w_mm = ps->landscape ? dev.paper_h_mm : dev.paper_w_mm;
    double h_mm = ps->landscape ? dev.paper_w_mm : dev.paper_h_mm;
    PLAT_PRINT_CAPS& c = job->caps;
    c.dpi_x = c.dpi_y = dev.dpi;
    c.phys_w = int(w_mm / 25.4 * dev.dpi);
    c.phys_h = int(h_mm / 25.4 * dev.dpi);
    c.offset_x = c.offset_y = int(dev.unprintable_mm / 25.4 * dev.dpi);
    c.printable_w = c.phys_w - 2 * c.offset_x;
    c.printable_h = c.phys_h - 2 * c.offset_y;
    // The PDF is written in TEMP first; a file device renames it at the end.
    std::string tmpl = temp_folder() + "/trovdruck-XXXXXX.pdf";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = mkstemps(name.data(), 4);
    if (fd < 0 || !(job->f = fdopen(fd, "wb"))) {
        if (fd >= 0) close(fd);
        if (why) *why = "Druckdatei in " + plat_utf8_to_cp850(temp_folder()) + " nicht anlegbar";
        delete job;
        return nullptr;
    }
    job->pdf = name.data();
    job->surface = cairo_pdf_surface_create_for_stream(write_fd, job->f, w_mm / 25.4 * 72, h_mm / 25.4 * 72);
    cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE,
                                   plat_cp850_to_utf8(docname ? docname : "").c_str());
    job->cr = cairo_create(job->surface);
    // Device pixels as units; the origin at the printable area.
    cairo_scale(job->cr, 72.0 / dev.dpi, 72.0 / dev.dpi);
    cairo_translate(job->cr, c.offset_x, c.offset_y);
    if (cairo_status(job->cr) != CAIRO_STATUS_SUCCESS) {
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

void plat_print_caps(PLAT_PRINT_JOB* job, PLAT_PRINT_CAPS* caps) { *caps = job->caps; }

int plat_print_picture(PLAT_PRINT_JOB* job, int x, int y, int w, int h, const uint32_t* px, int pw,
                       int ph, int stride) {
    if (!job || !px || w <= 0 || h <= 0 || pw <= 0 || ph <= 0 || stride < pw) return -1;
    cairo_surface_t* img = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(px)), CAIRO_FORMAT_RGB24, pw, ph, stride * 4);
    cairo_t* cr = job->cr;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, double(w) / pw, double(h) / ph);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    // The PDF keeps its own copy of the picture: the caller's pixels may change.
    cairo_surface_flush(job->surface);
    cairo_surface_finish(img);
    cairo_surface_destroy(img);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? 0 : -1;
}

int plat_print_end(PLAT_PRINT_JOB* job, std::string* why, std::string* pdf) {
    if (!job) return -1;
    cairo_show_page(job->cr);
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
    } else if (job->dev.queue.empty()) {
        std::string target;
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
    if (pdf) *pdf = plat_utf8_to_cp850(file);
    delete job;
    return rc;
}
