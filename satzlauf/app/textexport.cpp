// The chosen print lists as one text file: the sheet that asks for the
// file, and the export that reads each list keyword by keyword and writes
// its titles, plain texts and tables.
#include "druckhof/textexport.h"

#include "druckhof/convert.h"
#include "druckhof/exportfilesheet.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"

#include "kvl/graphic.h"
#include "kvl/interp.h"

#include "qvemenu.h"
#include "qvenumber.h"
#include "qvereg.h"
#include "qvetext.h"

#include "plat/path.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { LINE = 300 };

const char* const PICTURE = "KVL\\KVL-Textexport.bmp";
const char* const USER_STRING = "KVLTextExportFile";

// A line without escape sequences, in code page 1252; its break stays.
std::string clean(const char* line) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(line); *p;) {
        if (*p != 0xCE) {
            out += char(QVE_CP850_TO_CP1252[*p++]);
            continue;
        }
        ++p;
        if (*p == '{') {
            while (*p && *p != '}' && *p != '\n') ++p;
            if (*p == '}') ++p;
        } else if (*p && *p != '\n') {
            ++p;
        }
    }
    return out;
}

bool starts(const char* line, const char* keyword) {
    return std::strncmp(line, keyword, std::strlen(keyword)) == 0;
}

void tell(std::initializer_list<const char*> lines) {
    std::vector<const char*> v(lines);
    Druckhof_Message(v.data(), int(v.size()));
}

// The name of a list without its folders.
std::string base_name(const char* path) {
    const char* b = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') b = p + 1;
    return b;
}

bool plain_text_list(const char* path) {
    const std::string name = base_name(path);
    return name.size() >= 8 && plat_name_equal_nocase(name.substr(4, 4), "_TXT");
}

struct Export {
    FILE* out = nullptr;
    FILE* f = nullptr;
    // The lists of the include-file stack as they are named (the stack may
    // hold their translated copies).
    std::vector<std::string> files;
    char line[LINE];

    bool read() { return f && std::fgets(line, sizeof line, f) != nullptr; }
    void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); }
    // Writes a line cleaned; its length with the break (a CR before it
    // does not count).
    size_t put_clean(const char* s) {
        const std::string c = clean(s);
        put(c);
        const size_t n = c.size();
        return n >= 2 && c[n - 2] == '\r' && c[n - 1] == '\n' ? n - 1 : n;
    }
    void underline(size_t w, char c, const char* after) {
        if (w == 0) return;
        put(" " + std::string(w > 2 ? w - 2 : 0, c) + after);
    }
    void skip_rest() {
        while (std::strchr(line, '\n') == nullptr && read()) {
        }
    }
    // The rest of the current line (after counts read with fscanf).
    std::string rest_of_line() {
        std::string rest;
        while (read()) {
            rest += line;
            if (std::strchr(line, '\n')) break;
        }
        return rest;
    }

    void contents() {
        if (!read()) return;
        put("\n\n\n");
        underline(put_clean(line), '=', "\n");
    }

    void table() {
        int n[3] = {0, 0, 0};
        if (std::fscanf(f, "%d%d%d", &n[0], &n[1], &n[2]) != 3) std::clearerr(f);
        rest_of_line();
        put("\n\n");
        size_t w = 0;
        for (int i = 0, all = n[0] + n[1] + n[2]; i < all && read(); ++i) w = std::max(w, put_clean(line));
        underline(w, '=', "\n\n");
        int h1 = 0, h2 = 0, r = 0, fourth = 0;
        if (std::fscanf(f, "%d%d%d%d", &h1, &h2, &r, &fourth) != 4) std::clearerr(f);
        const std::string rest = rest_of_line();
        int p = 0;
        if (std::sscanf(rest.c_str(), "%d", &p) == 1 && p > 0) {
            float x;
            for (int i = 0; i < p && std::fscanf(f, "%f", &x) == 1; ++i) {
            }
            std::clearerr(f);
            rest_of_line();
        }
        w = 0;
        for (int i = 0; i < h1 + h2 && read(); ++i) w = std::max(w, put_clean(line));
        underline(w, '-', "\n");
        for (int i = 0; r != 0 && (r < 0 || i < r) && read(); ++i) {
            if (starts(line, "#END_OF_TEXT")) break;
            put_clean(line);
        }
    }

    void showtext() {
        while (read() && !starts(line, "#END_OF_TEXT")) put_clean(line);
    }

    // The file that held the directive is rewritten and read again; without
    // a rewrite reading goes on after the marker line. False when the
    // rewritten file cannot be opened again.
    bool convert() {
        if (!read()) return true;
        const char marker = line[0];
        skip_rest();
        const std::string path = files.back();
        if (!Substitute_KVL_Markers(marker, path.c_str())) return true;
        Close_KVL_File();
        f = Open_KVL_File(path.c_str(), "r");
        return f != nullptr;
    }

    void include() {
        if (!read()) return;
        std::string name = line;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        char path[KVL_PATH_MAX + 1];
        if (!Locate_KVL_File(name.c_str(), path, sizeof path)) return;
        if (FILE* g = Open_KVL_File(path, "r")) {
            f = g;
            files.push_back(path);
        }
    }

    void plain_text() {
        put("\n\n");
        while (read()) put_clean(line);
    }

    // One list; false when it cannot be opened.
    bool list(const char* path) {
        Close_KVL_File_Stack();
        files.clear();
        f = Open_KVL_File(path, "r");
        if (!f) return false;
        files.push_back(path);
        if (plain_text_list(path)) {
            plain_text();
        } else {
            while (f) {
                if (!read()) {
                    // The end of an included file goes back to its includer.
                    files.pop_back();
                    f = files.empty() ? nullptr : Close_KVL_File();
                    continue;
                }
                if (starts(line, "#CONVERT")) {
                    if (!convert()) break;
                } else if (starts(line, "#INCLUDE")) {
                    include();
                } else if (starts(line, "#CONTENTS")) {
                    contents();
                } else if (starts(line, "#SHOWTABLE")) {
                    table();
                } else if (starts(line, "#SHOWTEXT")) {
                    showtext();
                }
            }
        }
        Close_KVL_File_Stack();
        f = nullptr;
        return true;
    }
};

} // namespace

int Write_Text_Export(const char* path, int open_in_editor) {
    const std::string name = Export_Full_Path(Export_Trimmed(path));
    FILE* out = name.empty() ? nullptr : std::fopen(plat_native(name).c_str(), "wb");
    if (!out) {
        tell({"Die Datei", name.c_str(), CP850("kann nicht geöffnet werden!")});
        return 0;
    }
    QVESetUserString(USER_STRING, name.c_str());
    if (!Init_Device_Output(0)) {
        // Nothing is exported: the empty file does not stay behind.
        std::fclose(out);
        std::remove(plat_native(name).c_str());
        tell({CP850("Das Ausgabegerät kann nicht vorbereitet werden:"), "die Datei", name.c_str(),
              "wurde nicht erzeugt."});
        return 0;
    }
    Start_Translation(nullptr);
    Export e;
    e.out = out;
    for (const char* list = First_Print_List(); list; list = Next_Print_List())
        if (!e.list(list)) break;
    End_Translation_If_Active();
    e.put("\n\n\n");
    End_Device_Output();
    const bool written = !std::ferror(out);
    if (std::fclose(out) != 0 || !written) {
        tell({"Die Datei", name.c_str(), CP850("konnte nicht vollständig geschrieben werden!")});
        return 0;
    }
    if (!open_in_editor) tell({"Die Datei", name.c_str(), "wurde erzeugt."});
    else if (!QVEExecuteStandardApplication(name.c_str()))
        tell({"Die Datei", name.c_str(), CP850("wurde erzeugt, lässt sich aber mit keinem Editor öffnen.")});
    return 1;
}

namespace {

// Nobody to answer the sheet: only a name the user chose before is written
// to, and no editor is started.
int text_unattended(const char* stored) {
    if (!stored) {
        tell({"Ohne Benutzer wird die Textdatei nur unter dem gespeicherten Namen",
              "(KVLTextExportFile) erzeugt; es ist keiner gespeichert."});
        return 0;
    }
    return Write_Text_Export(stored, 0);
}

const KVL_EXPORT_FILE_SHEET TEXT_SHEET = {
    CP850("Export der ausgewählten Drucklisten in eine Textdatei"),
    PICTURE,
    "Standard Editor nach Fertigstellung aufrufen",
    nullptr, // the editor is on at first
    "Drucklisten-Exportdateiname",
    "Text-Dateien (*.txt)\0*.txt\0\0",
    "txt",
    0x2000 | 0x0008,
    300,
    USER_STRING,
    "C:\\Drucklisten.txt",
    true, // the name as edited stays for the next opening
    Write_Text_Export,
    text_unattended,
};

KVL_EXPORT_FILE_STATE g_sheet = {};

} // namespace

void Forget_Text_Export_Sheet() { Forget_Export_File_State(g_sheet); }

int Run_Text_Export() { return Run_Export_File_Sheet(TEXT_SHEET, g_sheet); }
