// The name sheet: display name, additional text and the three variant
// lines of the open component, kept in AAAA.TIT and the object line.
#include "werkgriff.h"

#include "deskhist.h"
#include "runinfo.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Edits the component's name and its four describing lines. Edit_Component_Name loads them into
// blank-padded fields and runs the sheet; on confirmation Apply_Component_Name strips the padding,
// notes a changed name in the history, writes AAAA.TIT and refreshes WG and the object line. The
// order of the lines in the file is fixed: additional text first, then the three variants.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Cut or padded with blanks to exactly n characters.
void padded(char* field, const std::string& text, size_t n) {
    std::string t = text.substr(0, n);
    t.resize(n, ' ');
    // Copies the terminating zero as well, so the field needs n + 1 bytes.
    std::memcpy(field, t.c_str(), n + 1);
}

int g_cx = -1, g_cy = -1;

} // namespace

int Write_Component_Object_Line() {
    if (!WG.component) return 0;
    return Write_Object_Description(WG.component);
}

// The result tells only whether AAAA.TIT was written; the name, the WG texts and the object line
// are updated even when that fails. Null texts count as empty.
int Apply_Component_Name(const char* name, const char* additional, const char* v1, const char* v2,
                         const char* v3) {
    DESKTOP_OBJECT* o = WG.component;
    if (!o) return 0;
    std::string new_name = name ? name : "";
    while (!new_name.empty() && new_name.back() == ' ')
        new_name.pop_back();
    new_name = new_name.substr(0, 32);
    if (new_name != o->display_name) {
        // Built before the copy below, while the old name is still there. An unchanged name leaves
        // no history entry.
        const std::string text = "Name '" + std::string(o->display_name) + "' in '" + new_name + CP850("' geändert");
        Write_History_Entry("AAAA", text.c_str(), 0);
        std::snprintf(o->display_name, sizeof o->display_name, "%s", new_name.c_str());
    }
    const char* lines[4] = {additional, v1, v2, v3};
    int ok = 0;
    if (FILE* f = std::fopen(plat_native("AAAA.TIT").c_str(), "wb")) {
        // An empty text still gets its line, otherwise the later ones would move up and be read
        // back into the wrong fields.
        for (const char* l : lines)
            std::fprintf(f, "%s\n", l ? l : "");
        // Buffered text may reach the disk only at closing, so the result of fclose decides.
        ok = std::fclose(f) == 0;
    }
    WG.additional = trimmed(additional ? additional : "");
    for (int i = 0; i < 3; ++i)
        WG.variant[i] = trimmed(lines[i + 1] ? lines[i + 1] : "");
    Write_Component_Object_Line();
    return ok;
}

void Edit_Component_Name() {
    DESKTOP_OBJECT* o = WG.component;
    if (!o) return;
    enum { CANCEL = 1, CONFIRM = 2, EXPLORE = 3 };
    char display[34], add[33], l2[33], l3[33], l4[33];
    padded(display, o->display_name, 33);
    char* fields[4] = {add, l2, l3, l4};
    // Blanked first, so a missing or short file leaves empty fields.
    for (char* f : fields)
        padded(f, "", 32);
    if (FILE* f = std::fopen(plat_native("AAAA.TIT").c_str(), "rb")) {
        char line[100];
        for (char* field : fields) {
            if (!std::fgets(line, sizeof line, f)) break;
            line[std::strcspn(line, "\r\n")] = 0;
            padded(field, line, 32);
        }
        std::fclose(f);
    }
    // Room for 32 characters and the margins: with 6 pixels per character it is 240.
    int w = 32 * (RFONT_WIDTH + RFONT_SPACE) + 48;
    if (w < 200) w = 220;
    const int h = 252;
    if (g_cx < 0) g_cx = NPIXEL_X / 2, g_cy = NPIXEL_Y / 2;
    int x1 = g_cx - w / 2, y1 = g_cy - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Name und Bezeichnung", 16, 1);
    char caption[120];
    const char* dot = std::strchr(WG.home.c_str(), '.');
    std::snprintf(caption, sizeof caption, "Bauteilkennung:   %s   ID=%ld.%s", "AAAA", long(o->id), dot ? dot + 1 : "");
    Draw_Funny_Text_to_PS(x1 + 15, y1 + 48, caption, 2, 0);
    Draw_Funny_Text_to_PS(x1 + 15, y1 + 36, "Name:", 2, 0);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 130, "Variantenbeschreibung:", 2, 0);
    const int name_field = Add_Text_to_PS(x1 + 15, y1 + 57, 25, 1, 0, display);
    Set_Text_Button_to_ScrollMode(name_field, 32);
    Add_Text_to_PS(x1 + 15, y1 + 85, 32, 1, 0, add);
    Add_Text_to_PS(x1 + 15, y1 + 138, 32, 1, 0, l2);
    Add_Text_to_PS(x1 + 15, y1 + 158, 32, 1, 0, l3);
    Add_Text_to_PS(x1 + 15, y1 + 178, 32, 1, 0, l4);
    Add_HTMLStyle_Button_to_PS(x1 + 93, y1 + 38, x1 + 122, y1 + 52, 1, EXPLORE, nullptr, nullptr);
    Add_Single_Button_to_PS(x1 + 15, y2 - 30, 1, CANCEL, "abbrechen", nullptr);
    Add_Help_to_PS(x1 + w / 2 - 20, y2 - 30, 1, 0, "Hilfe", "_OBJEKTNAME");
    static const char* const confirm = CP850("bestätigen");
    Add_Single_Button_to_PS(x2 - 98, y2 - 30, 1, CONFIRM, confirm, nullptr);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxFlsh();
    Quick_Mark_Next_WinTextBuffer();
    Quick_Edit_Prop_Sheet(name_field);
    int code;
    // Other codes keep the sheet open; a negative one ends it like a cancel.
    do
        code = Edit_Prop_Sheet();
    while (code != CANCEL && code != CONFIRM && code != EXPLORE && code >= 0);
    g_cx += dx, g_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // Opening the folder also closes the sheet, and what was typed is dropped; only CONFIRM
    // applies the fields.
    if (code == EXPLORE && !WG.work_area.empty()) QVEExecuteStandardApplication(WG.work_area.c_str());
    if (code == CONFIRM) Apply_Component_Name(display, add, l2, l3, l4);
}
