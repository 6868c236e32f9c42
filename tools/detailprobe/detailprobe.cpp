// Detailprobe <key> <type> <slot> <part id> [-refresh]: our sample
// verification program, started by details for one position. It shows
// how a verification program meets details: it finds its position's files
// in the project folder (the current directory) as <key>_NN.<ext>, NN the
// slot as two digits, and answers through its exit code.
//
// The input file <key>_NN.INP (code page 850): a title line, then lines
// "<name> = <value> [<unit>]"; the first two are the resistance and the
// action of the verification, and the utilisation is their ratio
// (action / resistance). The window shows both values in fields and the
// utilisation beneath; "bestätigen" writes the input file and the print
// list <key>_NN.KVL ("#CONTENTS", a heading marked 0xCE "@", the values and
// the utilisation) and ends with 1; "abbrechen" or closing the frame ends
// with 0 and changes nothing. With "-refresh" it rewrites the print list
// from the input file without a window and ends with 1. A missing or
// unreadable input file ends with 0 and a line on standard error.
//
// Usable as it stands for end-to-end runs of details: its sheet lies in the
// middle of the screen; the two value fields begin at (centre - 20,
// centre - 51) and (centre - 20, centre - 17), "bestätigen" at (centre - 130,
// centre + 67) and "abbrechen" at (centre + 30, centre + 67), each about
// 95 x 20 pixels (on 1024 x 768: the second field at (492..588, 367..387),
// "bestätigen" at (382..478, 451..471)).
#include "kvl/writers.h"
#include "kvlwrite.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvestdio.h"

#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct PROBE_VALUE {
    std::string name, unit;
    double value = 0;
};

struct PROBE_INPUT {
    std::string title;
    PROBE_VALUE values[2];
    std::vector<std::string> rest; // further lines, kept as they were
};

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool read_input(const std::string& path, PROBE_INPUT* in) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += char(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    if (lines.empty()) return false;
    in->title = trim(lines[0]);
    int n = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t eq = lines[i].find('=');
        if (n < 2 && eq != std::string::npos) {
            PROBE_VALUE& v = in->values[n];
            v.name = trim(lines[i].substr(0, eq));
            const std::string rhs = trim(lines[i].substr(eq + 1));
            char* end = nullptr;
            v.value = std::strtod(rhs.c_str(), &end);
            if (end == rhs.c_str()) return false;
            v.unit = trim(end);
            ++n;
        } else {
            in->rest.push_back(lines[i]);
        }
    }
    return n == 2;
}

bool write_input(const std::string& path, const PROBE_INPUT& in) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "%s\n", in.title.c_str());
    for (const PROBE_VALUE& v : in.values)
        std::fprintf(f, "%s = %g%s%s\n", v.name.c_str(), v.value, v.unit.empty() ? "" : " ", v.unit.c_str());
    for (const std::string& l : in.rest) std::fprintf(f, "%s\n", l.c_str());
    return std::fclose(f) == 0;
}

double utilisation(const PROBE_INPUT& in) {
    return in.values[0].value != 0 ? in.values[1].value / in.values[0].value : 0;
}

std::string utilisation_text(const PROBE_INPUT& in) {
    char text[80];
    std::snprintf(text, sizeof text, "Ausnutzung = %.1f %%%s", 100 * utilisation(in),
                  utilisation(in) > 1 ? "  (nicht erf\x81llt)" : "");
    return text;
}

// The print list through the print-list writers, on the run time's streams.
bool write_list(const std::string& path, const PROBE_INPUT& in) {
    static const QVE_STDIO_FCT_TABLE run_time = {
        QVE_STDIO_FCT_COUNT, std::fopen,   std::fclose,  std::fread,   std::fwrite,
        std::ferror,         std::fscanf,  std::fprintf, std::fseek,   std::ftell,
        std::fsetpos,        std::fgetpos, std::fgets,   std::fgetc,   std::fputs,
        std::fputc,          std::ungetc,  std::sscanf,  std::sprintf, std::vsprintf,
    };
    QVESetStdioFctPtr(&run_time);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = KVL_setCONTENTS(f, "Detailprobe") == 0;
    KVL_Begin_Paragraph();
    KVL_Add_Vertical_Space(0.2);
    ok = KVL_Print_Text(f, "\xCE@ %s\n", in.title.c_str()) == 0 && ok;
    KVL_End_Text(f);
    KVL_Begin_Paragraph();
    for (const PROBE_VALUE& v : in.values)
        ok = KVL_Print_Text(f, "%s = %.2f %s\n", v.name.c_str(), v.value, v.unit.c_str()) == 0 && ok;
    ok = KVL_Print_Text(f, "%s\n", utilisation_text(in).c_str()) == 0 && ok;
    ok = KVL_End_Text(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

PX_COLOR face() { return rgb(212, 208, 200); }

void draw_utilisation(int x, int y, const PROBE_INPUT& in) {
    pxFgc(face());
    pxRect(x, y - 14, x + 300, y + 4);
    const std::string text = utilisation_text(in);
    Pop_RFont(0x1000);
    pxFgc(utilisation(in) > 1 ? rgb(200, 0, 0) : rgb(0, 0, 0));
    pxText(x, y, text.c_str(), int(text.size()));
    Push_RFont();
    pxFlsh();
}

// Closing the frame is "abbrechen": nothing written, the program ends
// with 0.
int close_frame() {
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0x8000;
}

// The sheet: 1 confirmed, 0 cancelled.
int run_sheet(PROBE_INPUT* in) {
    // A standard frame with its close box on (frame flag 0x1): a frame's
    // close box is off unless the program asks for it.
    static const char* strings[14] = {nullptr, "0",     nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0x1"};
    QVESetClientStrings(strings, 14);
    if (Init_Grafik_Mode() != 0) return 0;
    QVESetCloseFct(close_frame);
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_RFont();
    Init_Prop_Sheets();
    const std::string frame = "Detailprobe - " + in->title;
    QVESetFrameTitle(frame.c_str());
    const int cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2;
    pxFgc(face());
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    enum { OK = 1, BREAK = 2, FIELD = 3 };
    const int x1 = cx - 170, y1 = cy - 110;
    Define_Prop_Sheet(x1, y1, cx + 170, cy + 110, 1, 0, in->title.c_str(), 12, 1);
    Set_Windows_Break_Button(BREAK);
    for (int i = 0; i < 2; ++i) {
        const PROBE_VALUE& v = in->values[i];
        const int y = cy - 38 + 34 * i;
        Draw_Funny_Text_to_PS(x1 + 24, y, v.name.c_str(), 0x1000, 2);
        Add_Float_to_PS(cx - 20, y - 13, 10, "%10.2f", 1, FIELD + i, &in->values[i].value);
        Draw_Funny_Text_to_PS(cx + 105, y, v.unit.c_str(), 0x1000, 2);
    }
    const std::string confirm = plat_utf8_to_cp850("bestätigen");
    Add_Single_Button_to_PS(cx - 130, cy + 67, 1, OK, confirm.c_str(), nullptr);
    Add_Single_Button_to_PS(cx + 30, cy + 67, 1, BREAK, "abbrechen", nullptr);
    Activate_Prop_Sheet();
    draw_utilisation(x1 + 24, cy + 40, *in);
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == OK || code == BREAK || code < 0) break;
        draw_utilisation(x1 + 24, cy + 40, *in);
    }
    Undefine_Prop_Sheet();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return code == OK ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: Detailprobe Bauteilkennung Typ Platz Teil [-refresh]\n");
        return 0;
    }
    const bool refresh = argc > 5 && std::strcmp(argv[5], "-refresh") == 0;
    char stem[64];
    std::snprintf(stem, sizeof stem, "%s_%02d", argv[1], std::atoi(argv[3]));
    const std::string inp = std::string(stem) + ".INP", kvl = std::string(stem) + ".KVL";
    PROBE_INPUT in;
    if (!read_input(inp, &in)) {
        std::fprintf(stderr, "Detailprobe: %s fehlt oder ist nicht lesbar\n", inp.c_str());
        return 0;
    }
    if (!refresh && !run_sheet(&in)) return 0;
    if ((!refresh && !write_input(inp, in)) || !write_list(kvl, in)) {
        std::fprintf(stderr, "Detailprobe: %s kann nicht geschrieben werden\n", refresh ? kvl.c_str() : inp.c_str());
        return 0;
    }
    return 1;
}
