// The installed applications and the Eurocode chapters they use: every
// program folder under EXEC may declare in its definition files APP%04d.DEF
// which chapters of a national annex document it uses ("#NADS") and per
// chapter which rules. The scan runs once per run, as the first step of
// every current-NAD accessor, and looks up the current component's
// application; the editor's display filter starts from that.
#include "nad.h"

#include "qvecurob.h"
#include "qvedos.h"
#include "qveenv.h"
#include "qvetext.h"

#include "nad_int.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

APPLICATION_ENTRY Application_Table[MAX_APPLICATIONS];
int Application_Count = 0;

int Current_Application_Number = -1;
int Current_Application_Index = 0;
int Application_Filter_On = 0;
int Chapter_Mask = ALL_NAD_CHAPTERS;
int All_Rules_Flag = 1;

namespace {

bool g_scanned = false;

// The longest text taken from a definition file; longer texts are cut.
constexpr size_t TEXT_LIMIT = 255;

char* dup_text(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void free_entry(APPLICATION_ENTRY* e) {
    std::free(e->name);
    std::free(e->service);
    for (char*& r : e->rules) {
        std::free(r);
        r = nullptr;
    }
    *e = APPLICATION_ENTRY{};
}

// The next whitespace-separated token, whatever its length; false at the
// end of the file.
bool read_token(FILE* f, std::string& token) {
    token.clear();
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    while (c != EOF && !std::isspace(c)) {
        token += char(c);
        c = std::fgetc(f);
    }
    return !token.empty();
}

// The text between the delimiter bytes that follow next in the stream
// (anything before the opening byte is passed over); false when none comes.
bool read_delimited(FILE* f, std::string& text) {
    text.clear();
    int c, last = '\n';
    // The next key ends the search.
    while ((c = std::fgetc(f)) != EOF && c != QVE_TEXT_OPEN) {
        if (c == '#' && last == '\n') return false;
        last = c;
    }
    if (c == EOF) return false;
    while ((c = std::fgetc(f)) != EOF && c != QVE_TEXT_CLOSE)
        if (text.size() < TEXT_LIMIT) text += char(c);
    return c != EOF;
}

// The text of a key whose value stands between delimiters behind it.
bool keyed_text(FILE* f, const char* key, std::string& text) {
    if (!Find_Keyword_Line(key, f, nullptr)) return false;
    return read_delimited(f, text);
}

// One definition file into *row; false when it adds no row.
bool read_definition_file(FILE* f, const char* folder, int number, APPLICATION_ENTRY* row) {
    int n = 0;
    const int unset = -0x7fffffff;
    int found = unset;
    if (!Find_Keyword_Line("#NADS", f, &found)) return false;
    // The number may also stand on the following line.
    if (found == unset && std::fscanf(f, " %d", &n) != 1) return false;
    if (found != unset) n = found;
    if (n == 0) return false;
    *row = APPLICATION_ENTRY{};
    if (n < 0) {
        // Ten tokens, one per chapter EC0..EC9; a file that ends before
        // them is broken and adds nothing.
        std::string tokens[10];
        for (std::string& t : tokens)
            if (!read_token(f, t)) return false;
        for (int k = 0; k < 10; ++k) {
            const std::string& t = tokens[k];
            if (t == "1" || t.size() >= 2) {
                row->chapter_mask |= 1 << k;
                row->rules[k] = dup_text(t);
            }
        }
        row->per_rule = 1;
    } else {
        row->chapter_mask = n;
        row->per_rule = 0;
    }
    std::string name = folder, service = "Bauteil", text;
    if (keyed_text(f, "#NAME", text)) name = text;
    if (keyed_text(f, "#SERVICE", text)) service = text;
    if (keyed_text(f, "#GROUP", text)) service = text;
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    row->name = dup_text(name);
    row->service = dup_text(service);
    row->number = number;
    return true;
}

} // namespace

int Read_Application_Definition(const char* folder) {
    const char* exec = QVEGetEnv("EXEC");
    if (!folder || !exec) return 0;
    std::string pattern = std::string(exec) + "\\" + folder + "\\APP*.DEF";
    DOS_FIND_BUFFER find{};
    int added = 0;
    for (int r = DOSFindFirstFile(pattern.c_str(), &find); r == 0; r = DOSFindNext(&find)) {
        if (Application_Count >= MAX_APPLICATIONS) break;
        if (!find.name || std::strlen(find.name) < 4) continue;
        int number = 0;
        if (std::sscanf(find.name + 3, "%4d", &number) != 1 || number <= 0) continue;
        std::string path = nad::env_path("EXEC", std::string("\\") + folder + "\\" + find.name);
        FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
        if (!f) continue;
        APPLICATION_ENTRY row{};
        if (read_definition_file(f, folder, number, &row)) {
            Application_Table[Application_Count++] = row;
            ++added;
        } else {
            free_entry(&row);
        }
        std::fclose(f);
    }
    DOSFindClose(&find);
    return added;
}

int Find_Current_Application() {
    if (Current_Application_Number >= 0) return Current_Application_Number;
    int number = CurOb_Application_Number();
    if (number != 0)
        for (int i = 0; i < Application_Count; ++i)
            if (Application_Table[i].number == number) {
                Chapter_Mask = Application_Table[i].chapter_mask;
                Current_Application_Index = i;
                Application_Filter_On = 1;
                Current_Application_Number = number;
                All_Rules_Flag = 0;
                return number;
            }
    Chapter_Mask = ALL_NAD_CHAPTERS;
    All_Rules_Flag = 1;
    Current_Application_Index = 0;
    Application_Filter_On = 0;
    Current_Application_Number = 0;
    return 0;
}

void Scan_Applications() {
    if (g_scanned) return;
    const char* exec = QVEGetEnv("EXEC");
    if (!exec) return;
    std::string pattern = std::string(exec) + "\\*.*";
    DOS_FIND_BUFFER find{};
    int r = DOSFindFirstDirectory(pattern.c_str(), &find);
    if (r != 0) {
        DOSFindClose(&find);
        return;
    }
    // The names live inside the search: copy them before reading files.
    for (; r == 0; r = DOSFindNext(&find)) {
        if (!find.name) continue;
        std::string folder = find.name;
        Read_Application_Definition(folder.c_str());
    }
    DOSFindClose(&find);
    Current_Application_Number = -1;
    Find_Current_Application();
    g_scanned = true;
}

void Reset_Applications() {
    for (int i = 0; i < Application_Count; ++i)
        free_entry(&Application_Table[i]);
    Application_Count = 0;
    g_scanned = false;
    Current_Application_Number = -1;
    Current_Application_Index = 0;
    Application_Filter_On = 0;
    Chapter_Mask = ALL_NAD_CHAPTERS;
    All_Rules_Flag = 1;
}

// ---- The display filter ------------------------------------------------------------

int Get_Rule_Filter_Flag() {
    if (!Application_Filter_On) return 1;
    if (Current_Application_Index < 0 || Current_Application_Index >= Application_Count) return 0;
    return Application_Table[Current_Application_Index].per_rule;
}

int Is_Rule_Shown(int chapter, int position) {
    if (!Application_Filter_On || chapter < 0 || chapter > 9) return 1;
    if (Current_Application_Index < 0 || Current_Application_Index >= Application_Count) return 1;
    const char* rules = Application_Table[Current_Application_Index].rules[chapter];
    if (!rules) return 1;
    if (position < 0 || size_t(position) >= std::strlen(rules)) return 0;
    return rules[position] == '0' ? 0 : 1;
}
