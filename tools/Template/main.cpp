// Template: the template chooser for a new component.
//   Template PROGRAMMKLASSE KLASSENNAME PROGRAMMNAME
// Shows the templates of the class stored in %DRAM%\Templates\<class>; OK
// writes the chosen package's full path to %TEMP%\Template.<class> and
// ends with 1; "abbrechen", or a class without templates, ends with 0 and
// writes nothing.
#include "chooser.h"
#include "templateindex.h"

#include "plat/text.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvesheet.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void open_graphics(const char* class_name) {
    Init_Grafik_Mode();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_RFont();
    Init_Prop_Sheets();
    const std::string title = std::string("Vorlagen - ") + class_name;
    QVESetFrameTitle(title.c_str());
    pxFgc(Nearest_RGB_Color(212, 208, 200));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
}

void close_graphics() {
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        plat_message(stderr, "Aufruf: Template PROGRAMMKLASSE [KLASSENNAME PROGRAMMNAME]\n");
        return 0;
    }
    const int class_no = std::atoi(argv[1]);
    const char* class_name = argc > 2 ? argv[2] : "unbekannt";
    const std::vector<TEMPLATE_ENTRY> entries = Read_Template_Index(class_no);
    open_graphics(class_name);
    if (entries.empty()) {
        static const std::string none = plat_utf8_to_cp850("Für diese Problemklasse sind keine Vorlagen gespeichert.");
        Init_Message();
        Set_Message_Title("Vorlagen");
        Fill_Message(none.c_str());
        Draw_Message();
        close_graphics();
        return 0;
    }
    const int chosen = Choose_Template(entries, class_no, class_name);
    close_graphics();
    if (chosen < 0) return 0;
    if (!Write_Template_Result(class_no, entries[size_t(chosen)].package)) {
        plat_message(stderr, "Die Ergebnisdatei Template.%d kann nicht geschrieben werden.\n", class_no);
        return 0;
    }
    return 1;
}
