// Object info, program lists and the batch screen.
#include "deskservices.h"

#include "start/deskstart.h"
#include "deskpointer.h"
#include "deskview.h"
#include "progreg.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvelayoutcheck.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvescreen.h"
#include "qvetext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gathers what is known about a desk object from its record and from two text files beside it,
// shows it in a box near the symbol, and writes the program class table out as text lists. The box
// code works from one InfoTexts value: box_height and box_width size it, Draw_Object_Info paints
// the same groups in the same order, so a change to one group has to be made in both places.
// Show_Object_Info wraps this with saving the screen, waiting and restoring. Install_Desk_Services
// hooks the box and the list writers into the pointer and start code.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// An empty member means that its whole group, label included, is left out of the box; the name is
// the exception and is shown even when empty.
struct InfoTexts {
    std::string name, additional, cls, history_date, history_text;
    std::vector<std::string> variant;
};

// A missing .TIT or .HIS file is no error: its texts stay empty and the box gets shorter.
InfoTexts info_texts(const DESKTOP_OBJECT* o) {
    InfoTexts t;
    t.name = Desk_Shown_Name(o->display_name);
    if (FILE* f = std::fopen(plat_native(std::string(o->name) + ".TIT").c_str(), "r")) {
        char line[35];
        // At most four lines count: the first is the additional name, even when blank, and the
        // next three are variant lines, of which blank ones are dropped.
        for (int i = 0; i < 4 && std::fgets(line, sizeof line, f); ++i) {
            const size_t n = std::strcspn(line, "\r\n");
            // A line break still in the buffer means that the line was read to its end. The test
            // has to come before the break is overwritten with 0.
            const bool whole = line[n] != 0;
            line[n] = 0;
            const std::string text = trim(line);
            if (i == 0)
                t.additional = text;
            else if (!text.empty())
                t.variant.push_back(text);
            // The rest of an over-long line is not a line of its own.
            if (!whole) {
                int c;
                while ((c = std::fgetc(f)) != EOF && c != '\n') {
                }
            }
        }
        std::fclose(f);
    }
    if (FILE* f = std::fopen(plat_native(std::string(o->name) + ".HIS").c_str(), "r")) {
        char line[100], last[100] = "";
        while (std::fgets(line, sizeof line, f)) {
            line[std::strcspn(line, "\r\n")] = 0;
            // Blank lines do not replace the kept one, so a file ending in empty lines still
            // yields its last real entry.
            if (line[0]) std::snprintf(last, sizeof last, "%s", line);
        }
        std::fclose(f);
        const std::string l = last;
        // The entry has fixed columns: 21 characters of date, three skipped, then the text. A line
        // of 30 characters gives columns 0 to 20 as the date and 24 to 29 as the text; one of 24
        // or fewer has no text.
        t.history_date = l.substr(0, std::min<size_t>(21, l.size()));
        t.history_text = l.size() > 24 ? l.substr(24) : "";
    }
    if (o->class_entry) t.cls = o->class_entry->class_name;
    return t;
}

// Pop_RFont takes the font and Push_RFont ends its use, the reverse of what the names suggest.
// Keep the two paired around the measurement, as value and label do around their drawing.
int width_in(unsigned font, const std::string& s) {
    Pop_RFont(font);
    const int w = Text_Width_in_Current_Font(s.c_str());
    Push_RFont();
    return w;
}

enum { LABEL_FONT = 4102, VALUE_FONT = 4099, ROW = 14, GROUP_GAP = 8 };

// Counts the rows that Draw_Object_Info will paint. Name alone gives 2 * 14 + 12 = 40 pixels; name
// and class give 4 * 14 + 8 + 12 = 76. In both cases the last text position is 9 pixels above the
// bottom edge.
int box_height(const InfoTexts& t) {
    int rows = 2;                        // "Name" label and value
    if (!t.additional.empty()) rows += 2;
    if (!t.variant.empty()) rows += 1 + int(t.variant.size());
    if (!t.cls.empty()) rows += 2;
    // Label, date and text: the text row is counted even when empty, because the drawing steps
    // over it as well.
    if (!t.history_date.empty()) rows += 3;
    const int groups = 1 + !t.additional.empty() + !t.variant.empty() + !t.cls.empty() + !t.history_date.empty();
    return rows * ROW + (groups - 1) * GROUP_GAP + 12;
}

int box_width(const InfoTexts& t) {
    int w = 100;
    for (const std::string* s : {&t.name, &t.additional, &t.cls}) w = std::max(w, width_in(VALUE_FONT, *s));
    for (const std::string& s : t.variant) w = std::max(w, width_in(VALUE_FONT, s));
    // The history is measured in the label font, but drawn as a value: the
    // wider of the two keeps it inside the box.
    for (const std::string* s : {&t.history_date, &t.history_text})
        w = std::max({w, width_in(LABEL_FONT, *s), width_in(VALUE_FONT, *s) + 1});
    // Eight pixels of margin on each side; the drawing starts its texts at x1 + 8.
    return w + 16;
}

// The grey copy one pixel to the right is a shadow, so it has to be painted before the black text.
void value(int x, int y, const std::string& s) {
    Pop_RFont(VALUE_FONT);
    pxFgc(Nearest_RGB_Color(200, 200, 200));
    pxText(x + 1, y, s.c_str(), int(s.size()));
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    pxText(x, y, s.c_str(), int(s.size()));
    Push_RFont();
}

void label(int x, int y, const char* s) {
    Pop_RFont(LABEL_FONT);
    pxFgc(Nearest_RGB_Color(96, 160, 192));
    pxText(x, y, s, int(std::strlen(s)));
    Push_RFont();
}

// Set by the first Write_Program_Lists that gets as far as the program start; it is not reset
// here, so later calls only rewrite the lists.
bool news_started = false;

std::string temp_file(const char* name) {
    const char* temp = QVEGetEnv("TEMP");
    return plat_native(std::string(temp ? temp : "") + "\\" + name);
}

} // namespace

void Object_Info_Box(DESKTOP_OBJECT* o, int* x1, int* y1, int* x2, int* y2) {
    const InfoTexts t = info_texts(o);
    const int w = box_width(t), h = box_height(t);
    // Object coordinates are relative to the scrolled desk; the box needs screen coordinates.
    const int ox = DESKV.left + o->x - DESKV.scroll_x, oy = DESKV.top + o->y - DESKV.scroll_y;
    int x = ox + o->width + 10;
    // A box that would come too near the right screen edge goes to the left of the symbol, with
    // the same gap of 10 pixels.
    if (x + w - 1 > NPIXEL_X - 19) x = ox - 10 - w;
    // The top edge is never above 20: an object at 100 puts it at 50, one at 69 puts it at 20. If
    // the bottom would then be too low, the box is moved up to end at NPIXEL_Y - 20.
    int y = oy >= 70 ? oy - 50 : 20;
    if (y + h - 1 > NPIXEL_Y - 19) y = NPIXEL_Y - 20 - h + 1;
    *x1 = x, *y1 = y, *x2 = x + w - 1, *y2 = y + h - 1;
}

void Draw_Object_Info(DESKTOP_OBJECT* o) {
    const InfoTexts t = info_texts(o);
    int x1, y1, x2, y2;
    Object_Info_Box(o, &x1, &y1, &x2, &y2);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    // The box lies over the screen while the pointer rests, not on the
    // desk under it: its texts belong to the box.
    struct Over {
        Over(int a, int b, int c, int d) { PS_Layout_Popup_Begin(a, b, c, d); }
        ~Over() { PS_Layout_Popup_End(); }
    } over(x1, y1, x2, y2);
    pxFgc(Nearest_RGB_Color(255, 251, 240));
    pxRect(x1, y1, x2, y2);
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    pxLine(x1, y1, x2, y1);
    pxLine(x2, y1, x2, y2);
    pxLine(x2, y2, x1, y2);
    pxLine(x1, y2, x1, y1);
    const int x = x1 + 8;
    int y = y1 + 6 + 10;
    label(x, y, "Name");
    value(x, y += ROW, t.name);
    if (!t.additional.empty()) {
        label(x, y += ROW + GROUP_GAP, "Zusatzbezeichnung");
        value(x, y += ROW, t.additional);
    }
    if (!t.variant.empty()) {
        label(x, y += ROW + GROUP_GAP, "Variantenbeschreibung");
        for (const std::string& v : t.variant) value(x, y += ROW, v);
    }
    if (!t.cls.empty()) {
        label(x, y += ROW + GROUP_GAP, "Problemklasse");
        value(x, y += ROW, t.cls);
    }
    if (!t.history_date.empty()) {
        label(x, y += ROW + GROUP_GAP, "letzte Aktion");
        value(x, y += ROW, t.history_date);
        value(x, y += ROW, t.history_text);
    }
}

void Show_Object_Info(DESKTOP_OBJECT* o) {
    if (!o) return;
    int x1, y1, x2, y2;
    Object_Info_Box(o, &x1, &y1, &x2, &y2);
    // Has to come before the drawing, since the restore at the end brings back exactly this
    // rectangle.
    Save_Screen_Rectangle(x1, y1, x2, y2);
    Draw_Object_Info(o);
    pxFlsh();
    const int x0 = M_XPOS, y0 = M_YPOS;
    for (;;) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        // The timeout wakes the loop although no event arrives, which gives the process_ended
        // question below its turn.
        m.timeout = 200;
        const unsigned r = GetQVEMessage(0x4001402A, &m);
        if ((r & QVE_LOOP_ENDED) || M_LEFT || M_RIGHT || M_MIDDLE || M_SCROLL || hitkey() >= 0) break;
        if (std::abs(M_XPOS - x0) > 5 || std::abs(M_YPOS - y0) > 5) break;
        // A box left standing while the pointer rests would hold back the
        // poll: a program's end would not reach its component.
        if ((r & QVE_TIMEOUT) && Desk_Pointer_Hooks.process_ended && Desk_Pointer_Hooks.process_ended()) break;
    }
    Restore_Screen_Rectangle(x1, y1, x2, y2);
    pxFlsh();
}

void Write_Organizer_List() {
    FILE* f = std::fopen(temp_file("organizer.lst").c_str(), "wb");
    if (!f) return;
    for (int i = 0; i < Program_Class_Count; ++i) {
        const PROGRAM_CLASS& c = Program_Class_Table[i];
        // Classes with group 0 write 0 and "-" in the group fields, so each entry keeps its four
        // numbers and six text lines.
        const bool service = c.group != 0;
        std::fprintf(f, "\n%d %d %d %d\n", c.class_no, service ? c.group : 0, c.display_group,
                     service ? int(c.group_number2) : 0);
        for (const char* s : {c.class_name, c.folder, c.program_name, c.default_name, service ? c.group_name : "-",
                              service ? c.group_description : "-"})
            std::fprintf(f, "   \xae%s\xaf\n", s);
    }
    std::fclose(f);
}

void Write_Program_Lists() {
    if (FILE* f = std::fopen(temp_file("apps.lst").c_str(), "wb")) {
        // Numbers up to 2 are left out of both lists. Classes 1, 5 and 12 give "   5  12   0",
        // where the closing 0 marks the end.
        for (int i = 0; i < Program_Class_Count; ++i)
            if (Program_Class_Table[i].class_no > 2) std::fprintf(f, "%4d", Program_Class_Table[i].class_no);
        std::fprintf(f, "%4d", 0);
        std::fclose(f);
    } else {
        return;
    }
    if (FILE* f = std::fopen(temp_file("progs.lst").c_str(), "wb")) {
        for (int i = 0; i < Program_Class_Count; ++i)
            if (Program_Class_Table[i].class_no > 2)
                std::fprintf(f, "%d %s\n", Program_Class_Table[i].class_no, Program_Class_Table[i].folder);
        std::fprintf(f, "0 Ende");
        std::fclose(f);
    } else {
        return;
    }
    // Reached only when both lists could be written and closed; after a failed open the flag stays
    // false and a later call can still start the program.
    if (news_started) return;
    news_started = true;
    const char* exec = QVEGetEnv("EXEC");
    std::string program = std::string(exec ? exec : "") + "\\news.exe";
    char* argv[] = {program.data(), nullptr};
    QVESpawnv(QVE_SPAWN_FORGET, argv[0], argv);
}

void Draw_Batch_Screen() {
    const int W = NPIXEL_X, H = NPIXEL_Y;
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), white = Nearest_RGB_Color(255, 255, 255);
    pxView(0, 0, W - 1, H - 1);
    auto band = [&](int y0, int y1, PX_COLOR c) {
        pxFgc(c);
        pxRect(0, y0, W - 1, y1);
    };
    band(100, 100, black);
    band(101, 101, white);
    band(102, 105, black);
    band(H - 105, H - 105, black);
    band(H - 104, H - 104, white);
    band(H - 103, H - 100, black);
    // Each upright strip is 10 pixels wide and repeats every 34. It is painted over the horizontal
    // bands, and the holes over both, so the order matters.
    for (int x = 13; x < W; x += 34) {
        pxFgc(black);
        pxRect(x, 0, x + 1, H - 1);
        pxRect(x + 4, 0, x + 9, H - 1);
        pxFgc(white);
        pxRect(x + 2, 0, x + 3, H - 1);
        // The sprocket holes at both edges, each with its highlight.
        for (int top : {98, H - 107}) {
            pxFgc(black);
            pxRect(x - 2, top, x + 11, top + 9);
            pxFgc(white);
            pxLine(x - 1, top + 1, x + 10, top + 1);
        }
    }
}

void Install_Desk_Services() {
    Desk_Pointer_Hooks.show_object_info = Show_Object_Info;
    Desk_Start_Operations.write_organizer_list = Write_Organizer_List;
    Desk_Start_Operations.write_program_lists = Write_Program_Lists;
}
