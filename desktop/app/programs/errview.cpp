// The messages of a component's last run, shown in the text viewer.
#include "errview.h"

#include "deskmsg.h"
#include "deskobj.h"
#include "errfile.h"
#include "textview.h"

#include "plat/path.h"
#include "qvesheet.h"

#include <cstdio>
#include <cstring>
#include <string>

// Opens the active component's .ERF file in the text viewer, or reports that the last run left no
// messages. An empty file counts as no messages and is deleted. The component's state then follows
// the outcome, and the active object is cleared.
void Show_Error_File() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    const std::string path = std::string(o->name) + ".ERF";
    bool shown = false;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) {
        const char* lines[] = {"Bzgl. des zuletzt gestarteten", "Rechenlaufes liegen keine",
                               "Fehlermeldungen oder Warnungen vor."};
        Desk_Message(lines, 3);
    } else {
        char first[200] = "";
        // A file of length zero fails this first read; otherwise the line read also tells whether
        // the file still needs expanding.
        const bool empty = !std::fgets(first, sizeof first, f);
        std::fclose(f);
        if (empty) {
            std::remove(plat_native(path).c_str());
        } else {
            // An expansion that failed leaves the file as it was: shown raw.
            if (std::strncmp(first, "#RD", 3) != 0) Expand_Error_File();
            Text_Viewer_Error_List = 1;
            View_Text_Document(path.c_str(), "FEHLERMELDUNGEN+WARNUNGEN", "_ERRMESSAGES", Convert_Error_File);
            Text_Viewer_Error_List = 0;
            if (o->state == 2) o->state = 4;
            shown = true;
        }
    }
    // Only 2 and 4 are reset; a state such as 6 stays.
    if (!shown && (o->state == 2 || o->state == 4)) o->state = 0;
    Active_Desk_Object = nullptr;
}
