// Component history: dated lines appended to <name>.HIS and the history
// document of the desk's text viewer.
#include "deskhist.h"

#include "plat/clock.h"
#include "plat/path.h"

#include <cstring>
#include <string>

// Writes a component's history as text and prepares it for viewing. Write_History_Entry adds to
// the .HIS file; Show_History gives that file's name to the viewer hook together with
// Write_History_Document, which turns the history into the viewer's document.
int64_t (*History_Clock)() = nullptr;
DESK_HISTORY_HOOKS Desk_History_Hooks{};

int Write_History_Entry(const char* base_path, const char* text, int new_file) {
    if (!base_path || !*base_path) return 0;
    // A nonzero new_file empties an existing history; otherwise the entry goes to its end.
    FILE* f = std::fopen(plat_native(std::string(base_path) + ".HIS").c_str(), new_file ? "w" : "a");
    if (!f) return 0;
    static const char* const weekdays[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    PLAT_TIME t{};
    const int64_t now = History_Clock ? History_Clock() : plat_time_now();
    // When the time cannot be converted the entry is still written, dated "Do 01.01.1970 (00:00)".
    if (!plat_local_time(now, &t)) t = PLAT_TIME{1970, 1, 1, 0, 0, 0, 4, 0};
    const int wday = t.wday >= 0 && t.wday < 7 ? t.wday : 0;
    const bool written = std::fprintf(f, "%s %02d.%02d.%04d (%02d:%02d) - %s\n", weekdays[wday], t.day,
                                      t.month, t.year, t.hour, t.minute, text ? text : "") > 0;
    const bool closed = std::fclose(f) == 0;
    return written && closed ? 1 : 0;
}

int Write_History_Document(FILE* history, const char* document_path) {
    if (!document_path) return 0;
    FILE* out = std::fopen(plat_native(document_path).c_str(), "w");
    if (!out) return 0;
    std::fputs("\n#CONTENTS\n BAUTEILGESCHICHTE\n\n"
               "#SHOWTABLE\n 0 0 0\n 1 0 -1 -1\n Tag  Datum  Uhrzeit - Aktion\n",
               out);
    // Without a history stream the document still gets its headings and closing section. The
    // rewind makes the copy start at the top wherever the caller left the stream.
    if (history) {
        std::rewind(history);
        bool line_start = true;
        for (int c; (c = std::fgetc(history)) != EOF;) {
            if (line_start) std::fputc(' ', out);
            std::fputc(c, out);
            line_start = c == '\n';
        }
    }
    std::fputs("#END_OF_TEXT\n\n#SHOWTEXT\n keine weiteren Eintragungen\n#END_OF_TEXT\n", out);
    return std::fclose(out) == 0 ? 1 : 0;
}

void Show_History() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    if (Desk_History_Hooks.view_text_document)
        Desk_History_Hooks.view_text_document((std::string(o->name) + ".HIS").c_str(), "BAUTEIL-GESCHICHTE",
                                              "_HISTORY", Write_History_Document);
    // The active object is cleared before the redraw, so the hook is given o from the local copy.
    Active_Desk_Object = nullptr;
    if (Desk_History_Hooks.redraw_object) Desk_History_Hooks.redraw_object(o);
}
