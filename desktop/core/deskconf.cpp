// The desk's display settings DESKCONF.BAT and its colours WINCOLS.DEF.
//
// DESKCONF.BAT is a list of SET lines whose variables every program the
// desktop starts inherits. Only the desk's own display variables are taken
// from it: a line setting PATH or LD_PRELOAD there would change every
// program started afterwards.
#include "deskconf.h"

#include "deskmsg.h"
#include "deskstate.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Keeps the desk's display settings in the environment and its colours in Desk_Colours.
// Read_Desk_Config puts accepted SET lines into the environment and then derives
// Desk_Mark_Switches from it; Write_Desk_Config goes the other way and writes the present
// environment values out. The name table serves both directions, as the list of accepted names and
// as the order of writing, and its loops stop at the closing nullptr. Desk_Colours_File handles
// the colours separately and also sets DESK.background. Both files lie in the folder that
// dram_file works out.
const char* const DESK_CONFIG_NAMES[] = {
    "MENUE.FONT", "MENUE.COLOR", "MENUE.SPACE",     "INFO.LOCK",        "INFO.SAVE",
    "INFO.RESULT", "INFO.MEM",   "SCREENSAVE.FUNC", "SCREENSAVE.DELAY", "BUTTON.CI",
    "MENUE.CI",    "SHADOW.CI",  "SUNNY.CI",        "DARK.CI",          "MOUSE.CKEY",
    "MOUSE.DCDT",  "MENUE.CLKT", "BATCH.OPEN",      "ANIMATION",        nullptr};

DESK_MARK_SWITCHES Desk_Mark_Switches = {1, 1, 1, 1};
void (*Desk_Config_Reload_Animation)() = nullptr;
void (*Desk_Config_Write_Settings)(FILE*) = nullptr;

namespace {

// Adds a palette index to the base 0x10000000, so palette(171) is 0x100000AB.
constexpr PX_COLOR palette(int i) { return 0x10000000 + i; }

// DESK.dram goes before the DRAM variable, and a separator is added when the folder does not end
// in one. With neither set the bare name is returned, which is relative to the current folder.
std::string dram_file(const char* name) {
    std::string dram = DESK.dram;
    if (dram.empty()) {
        const char* d = QVEGetEnv("DRAM");
        dram = d ? d : "";
    }
    if (!dram.empty() && dram.back() != '\\' && dram.back() != '/') dram += '\\';
    return dram + name;
}

// Compares without regard to case but returns the table's own spelling, so "menue.font" in the
// file sets the variable MENUE.FONT that Write_Desk_Config later looks up.
const char* known_name(const std::string& name) {
    for (int i = 0; DESK_CONFIG_NAMES[i]; ++i)
        if (strcasecmp(DESK_CONFIG_NAMES[i], name.c_str()) == 0) return DESK_CONFIG_NAMES[i];
    return nullptr;
}

// The switch's value ("%d"); 1 when unset or no number.
int switch_value(const char* name) {
    const char* v = QVEGetEnv(name);
    if (!v) return 1;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v, &end, 10);
    // No digits at all (end still at v) or a number beyond long counts as unset. Digits followed
    // by other text are accepted: "2x" gives 2.
    if (end == v || errno == ERANGE) return 1;
    return static_cast<int>(n);
}

// Settings that are lost unseen are worse than a message.
void write_failed(const std::string& path) {
    const char* lines[] = {"Die Datei", path.c_str(), "kann nicht geschrieben werden.",
                           "Die Einstellungen gelten nur bis zum Ende dieser Sitzung."};
    Desk_Message(lines, 4);
}

} // namespace

// The pointer refers to one static string that the next call rebuilds, so the callers here copy it
// at once.
const char* Desk_Config_File() {
    static std::string path;
    path = dram_file("DESKCONF.BAT");
    return path.c_str();
}

// A file that cannot be opened changes nothing: the environment and Desk_Mark_Switches keep their
// values, and the animation hook is not called.
void Read_Desk_Config() {
    const std::string path = Desk_Config_File();
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) {
        std::printf("Can't open %s\n", path.c_str());
        std::fflush(stdout);
        return;
    }
    std::string line;
    // c outlives each pass, so a last line without a newline is still handled before the EOF ends
    // the loop.
    for (int c = 0; c != EOF;) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 4 || strncasecmp(line.c_str(), "SET ", 4) != 0) continue;
        size_t eq = line.find('=', 4);
        if (eq == std::string::npos) continue;
        // For "SET MENUE.FONT=3" eq is 14, the name is the 10 characters from 4, and the value
        // starts at 15. Later '=' signs belong to the value.
        std::string name = line.substr(4, eq - 4);
        const char* known = known_name(name);
        if (!known) {
            plat_message(stdout, "%s: SET %s nicht zul\x84ssig, \x81" "bergangen\n", path.c_str(), name.c_str());
            std::fflush(stdout);
            continue;
        }
        QVESetEnv(known, line.c_str() + eq + 1, 1);
    }
    std::fclose(f);
    // Runs after the last line has been set, so the hook and the switches below see the complete
    // new environment.
    if (Desk_Config_Reload_Animation) Desk_Config_Reload_Animation();
    Desk_Mark_Switches.save = switch_value("INFO.SAVE");
    Desk_Mark_Switches.lock = switch_value("INFO.LOCK");
    Desk_Mark_Switches.result = switch_value("INFO.RESULT");
    Desk_Mark_Switches.mem = switch_value("INFO.MEM");
}

// The fifth colour is the desk background; it is the one entry in which the defaults (243) and the
// preset (235) differ.
const PX_COLOR DESK_COLOUR_DEFAULTS[5] = {palette(171), palette(239), palette(191), palette(191), palette(243)};
const PX_COLOR DESK_COLOUR_PRESET[5] = {palette(171), palette(239), palette(191), palette(191), palette(235)};
PX_COLOR Desk_Colours[5] = {palette(171), palette(239), palette(191), palette(191), palette(243)};

int Write_Desk_Config() {
    const std::string path = Desk_Config_File();
    FILE* f = std::fopen(plat_native(path).c_str(), "wb");
    if (!f) {
        write_failed(path);
        return 0;
    }
    // The first 18 names; ANIMATION is the settings' own line.
    for (int i = 0; DESK_CONFIG_NAMES[i]; ++i) {
        if (std::strcmp(DESK_CONFIG_NAMES[i], "ANIMATION") == 0) continue;
        const char* v = QVEGetEnv(DESK_CONFIG_NAMES[i]);
        // Unset variables are written as empty values, and longer ones are cut to 32 characters.
        std::fprintf(f, "SET %s=%.32s\n", DESK_CONFIG_NAMES[i], v ? v : "");
    }
    if (Desk_Config_Write_Settings) Desk_Config_Write_Settings(f);
    const bool ok = !std::ferror(f);
    // Buffered data may first fail to reach the disk in fclose, so both the stream's error flag
    // and the close decide the result.
    if (std::fclose(f) != 0 || !ok) {
        write_failed(path);
        return 0;
    }
    return 1;
}

int Desk_Colours_File(int read) {
    const std::string path = dram_file("WINCOLS.DEF");
    if (read) {
        FILE* f = std::fopen(plat_native(path).c_str(), "rb");
        if (!f) {
            std::memcpy(Desk_Colours, DESK_COLOUR_DEFAULTS, sizeof Desk_Colours);
        } else {
            for (PX_COLOR& c : Desk_Colours) {
                int v;
                // At the first entry that is no number, this and the remaining colours keep the
                // values they had before the call.
                if (std::fscanf(f, "%d", &v) != 1) break;
                c = v;
            }
            std::fclose(f);
        }
        DESK.background = Desk_Colours[4];
        return 1;
    }
    FILE* f = std::fopen(plat_native(path).c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        std::fprintf(f, "%d %d %d %d %d\n", Desk_Colours[0], Desk_Colours[1], Desk_Colours[2], Desk_Colours[3],
                     Desk_Colours[4]);
        ok = !std::ferror(f);
        // fclose stands first in the condition so that the file is closed even after a failed
        // write.
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) write_failed(path);
    return ok;
}
