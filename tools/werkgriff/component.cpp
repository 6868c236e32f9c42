// The unpacked component in the work area: its record, titles, the
// current-object file that component programs read, and what they report
// back through the run information.
#include "werkgriff.h"

#include "deskhist.h"
#include "deskindex.h"
#include "runinfo.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::string whole_file(const std::string& syspath) {
    std::ifstream in(plat_native(syspath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// One line of at most `max` characters, the line end cut; false at the end.
bool read_cut_line(FILE* f, std::string& line, int max) {
    char buf[512];
    if (!std::fgets(buf, std::min<int>(max + 1, sizeof buf), f)) return false;
    size_t n = std::strlen(buf);
    bool ended = n > 0 && buf[n - 1] == '\n';
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r'))
        buf[--n] = 0;
    line.assign(buf, n);
    if (!ended) { // the rest of a longer line is passed over
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

} // namespace

DESKTOP_OBJECT* New_Component_Object(const char* base) {
    DESKTOP_OBJECT* o = New_Desk_Object(base);
    if (!o) return nullptr;
    std::snprintf(o->name, sizeof o->name, "%s", base);
    o->x = o->y = 50;
    o->width = o->height = 64;
    o->kind = DESK_KIND_COMPONENT;
    o->class_entry = WG.program;
    Active_Desk_Object = o;
    WG.component = o;
    return o;
}

void Read_Component_Titles() {
    WG.additional.clear();
    for (std::string& v : WG.variant)
        v.clear();
    FILE* f = std::fopen(plat_native("AAAA.TIT").c_str(), "rb");
    if (!f) return;
    std::string line;
    for (int i = 0; i < 4 && read_cut_line(f, line, 132); ++i) {
        std::string t = trimmed(line).substr(0, 32);
        if (i == 0) WG.additional = t;
        else WG.variant[i - 1] = t;
    }
    std::fclose(f);
}

std::string Program_Version_Text() {
    if (!WG.program || !WG.program->folder[0] || WG.exec.empty()) return {};
    FILE* f = std::fopen(plat_native(WG.exec + "\\" + WG.program->folder + "\\VERSION").c_str(), "rb");
    if (!f) return {};
    std::string line;
    read_cut_line(f, line, 132);
    std::fclose(f);
    return line;
}

int Open_Component_Data() {
    const std::string text = whole_file("AAAA.QVE");
    DESK_INDEX_LINE line{};
    size_t pos = 0;
    if (text.empty() || !Parse_Index_Line(text.data(), text.size(), &pos, &line)) {
        // A component needs its record: an empty one of class 0 lets the
        // user still save, release or inspect what the archive held.
        std::printf("AAAA.QVE fehlt oder ist unlesbar: Bauteil ohne Programmklasse\n");
        std::fflush(stdout);
        line = DESK_INDEX_LINE{};
        line.kind = DESK_KIND_COMPONENT;
        line.x = line.y = 50;
    }
    DESKTOP_OBJECT* o = New_Component_Object("AAAA");
    if (!o) return 0;
    Apply_Index_Line(line, o);
    std::snprintf(o->display_name, sizeof o->display_name, "%s", line.has_display ? line.display_name : "");
    Read_Component_Titles();

    // The current-object file: its first line (the filer) stays.
    if (!WG.trovobj.empty()) {
        std::string first;
        if (FILE* f = std::fopen(plat_native(WG.trovobj).c_str(), "rb")) {
            read_cut_line(f, first, 40);
            std::fclose(f);
        }
        if (FILE* f = std::fopen(plat_native(WG.trovobj).c_str(), "wb")) {
            std::fprintf(f, "%s\n%s\n%s\n%s\n%d\n%ld\n%s\n%s\n", first.c_str(), o->display_name,
                         WG.additional.c_str(), WG.program ? WG.program->program_name : "", int(o->sub),
                         long(o->id), Program_Version_Text().c_str(), "AAAA");
            std::fclose(f);
        }
    }
    if (const char* name = QVEGetEnv("NAME")) {
        std::string text = "Am Schreibtisch " + trimmed(name) + CP850(" geöffnet");
        Write_History_Entry("AAAA", text.c_str(), 0);
    }
    return 1;
}

void Reload_Component_State() {
    if (!WG.component) return;
    Active_Desk_Object = WG.component;
    Read_Run_Info(); // makes the record anew with the symbol read again
    WG.component = Active_Desk_Object;
}
