// The command line of the forces selection.
#include "kraftwahl.h"

#include "ptrarr.h"

#include <plat/text.h>

#include <cstring>

namespace {

const char kModule[] = "kw_cmdline";

// Text after the leading number is ignored, so "12abc" gives 12. On null or unreadable text the
// value stays as it was.
bool read_int(const char* text, int32_t* value) {
    int v;
    if (!text || std::sscanf(text, "%d", &v) != 1) return false;
    *value = v;
    return true;
}

} // namespace

// Walks every slot, not just named_count, so a table left half filled by a failed parse is
// released too. Nulling each pointer keeps a second call from freeing a name twice.
void Free_Kraftwahl_Command_Line(KW_COMMAND_LINE* line) {
    if (!line) return;
    for (char*& name : line->names) {
        Free_With_Source(kModule, __LINE__, __func__, name);
        name = nullptr;
    }
    line->named_count = 0;
}

// Returns 1 on success and 0 on failure; only an overlong path or too many names fill why. The
// memset drops old name pointers without freeing them, so a line still holding names must be freed
// first.
int Parse_Kraftwahl_Command_Line(int argc, const char* const* argv, KW_COMMAND_LINE* line,
                                 std::string* why) {
    if (why) why->clear();
    if (!line) return 0;
    std::memset(line, 0, sizeof *line);
    if (argc < 6 || !argv) return 0;
    size_t len = std::strlen(argv[1]);
    if (len >= sizeof line->export_path) {
        if (why) *why = CP850("Kraftwahl: der Pfad der Exportdatei ist zu lang");
        return 0;
    }
    std::memcpy(line->export_path, argv[1], len + 1);
    int32_t options = 0;
    if (!read_int(argv[2], &line->maximum) || !read_int(argv[3], &options) ||
        !read_int(argv[4], &line->object_kind) || !read_int(argv[5], &line->material_mask))
        return 0;
    int32_t count = 0;
    if (argc > 6 && !read_int(argv[6], &count)) return 0;
    if (count > KW_MAX_NAMED) {
        // The table holds ten names; more would overrun it.
        if (why) {
            char text[120];
            std::snprintf(
                text, sizeof text,
                CP850("Kraftwahl: %d benannte Schnitte angefordert, höchstens %d möglich"), count,
                KW_MAX_NAMED);
            *why = text;
        }
        return 0;
    }
    if (count > 0) {
        line->named_count = count;
        for (int i = 0; i < count; ++i) {
            // Names counted but not supplied become "leer": count 3 with argc 9 takes argv[7] and
            // argv[8], then one "leer".
            const char* name = 7 + i < argc ? argv[7 + i] : "leer";
            line->names[i] = Strdup_With_Source(kModule, __LINE__, __func__, name);
            if (!line->names[i]) {
                Free_Kraftwahl_Command_Line(line);
                return 0;
            }
        }
    }
    // Options 0x6005, for example, set remove_duplicates and interactive and leave 5 in mask.
    line->no_load_cases = (options & 0x1000) ? 1 : 0;
    line->no_summaries = (options & 0x8000) ? 1 : 0;
    line->remove_duplicates = (options & 0x2000) ? 1 : 0;
    line->interactive = (options & 0x4000) ? 1 : 0;
    line->mask = options & 0xFF;
    if (line->named_count > 0) {
        // Named requests override the mask and object kind read above.
        line->mask = 63;
        line->object_kind = 0;
    }
    return 1;
}
