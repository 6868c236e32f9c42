// Reading a print list: the keyword table and search, the stack of open
// lists, path expansion with folder variables and the font folders, the
// picture search, and the operand forms several keywords share.
#include "kvl/interp.h"
#include "kvl/graphic.h"
#include "kvl/furniture.h"
#include "kvl/paragraph.h"
#include "kvl/plot.h"
#include "kvl/prtprops.h"
#include "kvl/table.h"

#include "kvloutput/geometry.h"
#include "kvlraster/picture.h"

#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Turns a print list into a run of keywords and their operands. Open lists sit on a stack, and
// KVL_CURRENT_FILE and KVL_CURRENT_PATH mirror its top entry. The keyword search reads from that
// top list, closes it at its end and goes on in the enclosing one; the handler it finds is called
// by the run loop and takes its operands from the same stream. File names pass through one
// expansion of %NAME% variables, on which the font folder and picture searches are built.
KVL_INCLUDE_ENTRY KVL_INCLUDE_STACK[KVL_INCLUDE_MAX];
// -1 means that no list is open; otherwise the index of the top entry, 0 being the outermost list.
int KVL_INCLUDE_DEPTH = -1;
FILE* KVL_CURRENT_FILE = nullptr;
char KVL_CURRENT_PATH[KVL_PATH_MAX + 1];
// Gets the list's path and the name of the copy to write; nonzero means that the copy can be used.
int (*KVL_TRANSLATE_LIST)(const char*, const char*) = nullptr;
int KVL_TRANSLATION_ACTIVE = 0;
int KVL_VIEWER_BOOKMARK_LEVEL = 0;
int KVL_VIEWER_RUN = 0;
void (*KVL_VIEWER_CLOSE_LEVEL)() = nullptr;
void (*KVL_CLOSE_BLOCKS_ABOVE)(int) = nullptr;
char KVL_PROJECT_ID[101];
int KVL_FONT_FOLDER_STEP = 2;
int KVL_UNKNOWN_KEYWORD_LINE = 0;
FILE* KVL_CONSOLE = stdout;
char KVL_UNKNOWN_KEYWORD_TEXT[100];
char KVL_UNKNOWN_KEYWORD_FILE[KVL_PATH_MAX + 1];

// Entries must stay ordered by first letter, since the search gives up at the first greater one. A
// name that begins with another entry's name would have to stand before it. Keywords with
// Ignore_Keyword_Handler are listed so that they do not count as unknown, which would end the
// list.
const KVL_KEYWORD KVL_KEYWORD_TABLE[KVL_KEYWORD_COUNT] = {
    {"ACTIONSTRING", ACTIONSTRING_Handler}, {"BOOKMARK", BOOKMARK_Handler},    {"CLOSEBLOCK", CLOSEBLOCK_Handler},
    {"CONTENTS", CONTENTS_Handler},     {"CONVERT", CONVERT_Handler},     {"CONVERSION", Ignore_Keyword_Handler},
    {"END_OF_TEXT", Ignore_Keyword_Handler},  {"INCLUDE", INCLUDE_Handler},     {"LIBMACRO", LIBMACRO_Handler},
    {"LIBMASK", LIBMASK_Handler},      {"LOADMACRO", LOADMACRO_Handler},   {"LOADMASK", LOADMASK_Handler},
    {"LOADNODES", Load_Nodes},    {"NEWPAGE", NEWPAGE_Handler}, {"OPENBLOCK", OPENBLOCK_Handler},
    {"PROJECT", Ignore_Keyword_Handler},      {"SETFLAGS", SETFLAGS_Handler}, {"SETLAYOUT", SETLAYOUT_Handler},
    {"SETMARGINS", SETMARGINS_Handler}, {"SETPROGNAME", SETPROGNAME_Handler}, {"SETYPOS", SETYPOS_Handler},
    {"SHOWCON", SHOWCON_Handler},      {"SHOWCUT", SHOWCUT_Handler},     {"SHOWGRAFIC", SHOWGRAFIC_Handler},
    {"SHOWNET", SHOWNET_Handler},      {"SHOWPARA", SHOWPARA_Handler},    {"SHOWPOS", SHOWPOS_Handler},
    {"SETPRTPROPS", SETPRTPROPS_Handler},  {"SHOWTABLE", SHOWTABLE_Handler},   {"SHOWTEXT", SHOWTEXT_Handler},
    {"SHOWXYPLOT", SHOWXYPLOT_Handler},   {"STOREPAGENR", STOREPAGENR_Handler}, {"STRIPEGRAFIC", STRIPEGRAFIC_Handler},
    {"UNLIBMACRO", Ignore_Keyword_Handler},   {"UNLIBMASK", Ignore_Keyword_Handler},   {"UNLOADMACRO", UNLOADMACRO_Handler},
    {"UNLOADMASK", UNLOADMASK_Handler},   {"ZTVK", ZTVK_Handler},
};

// Compares by prefix: what follows the table name in the line is ignored, so "#NEWPAGE" and
// "#NEWPAGE 1" find the same entry.
const KVL_KEYWORD* Match_Keyword(const char* line) {
    if (!line || line[0] != '#') return nullptr;
    const char* name = line + 1;
    unsigned char first = static_cast<unsigned char>(name[0]);
    for (const KVL_KEYWORD& k : KVL_KEYWORD_TABLE) {
        unsigned char kf = static_cast<unsigned char>(k.name[0]);
        if (kf > first) return nullptr;
        if (kf == first && std::strncmp(name, k.name, std::strlen(k.name)) == 0) return &k;
    }
    return nullptr;
}

// Reads at most size - 1 characters and keeps the line end, so its absence shows a cut line or a
// last line without one. The rest of a cut line comes with the next call.
char* Read_KVL_Line(char* buffer, int size) {
    if (!buffer || size < 2 || !KVL_CURRENT_FILE) return nullptr;
    FILE* f = KVL_CURRENT_FILE;
    int n = 0, c = EOF;
    // The stream locked once for the line, not once for every character.
    flockfile(f);
    while (n < size - 1 && (c = getc_unlocked(f)) != EOF) {
        if (c == '\r') {
            // CR LF becomes one line feed. A CR before anything else is kept and does not end the
            // line, so the character read ahead has to go back.
            int next = getc_unlocked(f);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, f);
        }
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    funlockfile(f);
    buffer[n] = 0;
    if (n == 0) return nullptr;
    return buffer;
}

// Drops the first character whatever it is: "#Total" gives "Total". An empty line succeeds with
// empty text; 0 means that nothing could be read.
int Read_Text_Operand_Line(char* text, int size) {
    char line[300];
    if (!text || size < 1) return 0;
    text[0] = 0;
    if (!Read_KVL_Line(line, sizeof line)) return 0;
    int n = int(std::strlen(line));
    // Only a real line end is dropped: a cut or last line keeps its text.
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    const char* t = n > 0 ? line + 1 : line;
    std::snprintf(text, size_t(size), "%s", t);
    return 1;
}

int Skip_Line(FILE* file) {
    if (!file) return EOF;
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n') {
    }
    return c;
}

// Null ends the loop over the list: past the last page, after a read error, when the outermost
// list is used up, or at an unknown keyword. Only the last case sets KVL_UNKNOWN_KEYWORD_LINE.
const KVL_KEYWORD* Find_Next_Keyword() {
    char piece[100];
    for (;;) {
        if (KVL_PAGE_NUMBER > KVL_LAST_PAGE) return nullptr;
        if (!KVL_CURRENT_FILE) return nullptr;
        // Taken before the read, because the line number is counted from the start of the file up
        // to this offset.
        long start = std::ftell(KVL_CURRENT_FILE);
        if (!Read_KVL_Line(piece, sizeof piece)) {
            // A read error must not pass for the end of an included list, or the search would go
            // on in the enclosing one.
            if (std::ferror(KVL_CURRENT_FILE)) return nullptr;
            if (!Close_KVL_File()) return nullptr;
            continue;
        }
        if (piece[0] != '#') continue;
        if (const KVL_KEYWORD* k = Match_Keyword(piece)) return k;
        std::fprintf(KVL_CONSOLE, "unknown Keyword: %s\n", piece);
        std::fflush(KVL_CONSOLE);
        // The line number for the caller's message: the line ends before it.
        FILE* f = KVL_CURRENT_FILE;
        std::rewind(f);
        int line = 1;
        for (long i = 0; i < start; ++i)
            if (std::getc(f) == '\n') ++line;
        KVL_UNKNOWN_KEYWORD_LINE = line;
        std::memcpy(KVL_UNKNOWN_KEYWORD_FILE, KVL_CURRENT_PATH, sizeof KVL_UNKNOWN_KEYWORD_FILE);
        std::snprintf(KVL_UNKNOWN_KEYWORD_TEXT, sizeof KVL_UNKNOWN_KEYWORD_TEXT, "%s", piece);
        size_t n = std::strlen(KVL_UNKNOWN_KEYWORD_TEXT);
        if (n && KVL_UNKNOWN_KEYWORD_TEXT[n - 1] == '\n') KVL_UNKNOWN_KEYWORD_TEXT[n - 1] = 0;
        return nullptr;
    }
}

namespace {

// Has to follow each change of the stack. The path is copied at full array length, so the entry's
// path field must not be shorter than KVL_CURRENT_PATH.
void make_current() {
    if (KVL_INCLUDE_DEPTH < 0) {
        KVL_CURRENT_FILE = nullptr;
        KVL_CURRENT_PATH[0] = 0;
        return;
    }
    KVL_CURRENT_FILE = KVL_INCLUDE_STACK[KVL_INCLUDE_DEPTH].file;
    std::memcpy(KVL_CURRENT_PATH, KVL_INCLUDE_STACK[KVL_INCLUDE_DEPTH].path, sizeof KVL_CURRENT_PATH);
}

// Does not check for room; Open_KVL_File refuses a full stack before calling it. The stored
// bookmark level is the one that closing this list returns to.
void push(FILE* f, int temporary, const char* path) {
    if (KVL_INCLUDE_DEPTH < 0) KVL_UNKNOWN_KEYWORD_LINE = 0; // a new list
    KVL_INCLUDE_ENTRY& e = KVL_INCLUDE_STACK[++KVL_INCLUDE_DEPTH];
    e.file = f;
    e.temporary = temporary;
    std::snprintf(e.path, sizeof e.path, "%s", path);
    e.bookmark_level = KVL_VIEWER_BOOKMARK_LEVEL;
}

// The translated copy beside the list: "<name>_<ext>_XXXXXX.TMP", made
// exclusively so that no file already there is touched. Native path.
bool make_copy_name(const std::string& native, std::string& copy) {
    std::string::size_type slash = native.rfind('/');
    std::string::size_type dot = native.rfind('.');
    std::string stem = native;
    // "list.kvl" becomes "list_kvl_XXXXXX.TMP"; a dot in a folder name, as in "a.b/list", is left
    // alone.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem[dot] = '_';
    copy = stem + "_XXXXXX.TMP";
    // The 4 is the length of ".TMP", which mkstemps keeps behind the six X it replaces. The empty
    // file stays on disk to hold the name for the translator.
    int fd = mkstemps(copy.data(), 4);
    if (fd < 0) return false;
    close(fd);
    return true;
}

} // namespace

// Falls back to the list itself when no copy name can be made, the translator reports failure or
// the copy does not open. If that fails too, the result is null and the enclosing list stays
// current.
FILE* Open_KVL_File(const char* path, const char* mode) {
    if (!path || KVL_INCLUDE_DEPTH >= KVL_INCLUDE_MAX - 1) return nullptr;
    if (!mode) mode = "r";
    std::string native = plat_native(path);
    FILE* f = nullptr;
    if (KVL_TRANSLATION_ACTIVE && KVL_TRANSLATE_LIST) {
        std::string copy;
        if (make_copy_name(native, copy)) {
            if (KVL_TRANSLATE_LIST(path, copy.c_str()) && (f = std::fopen(copy.c_str(), mode))) {
                // Marked temporary under the copy's path, so that closing deletes the copy and not
                // the list it came from.
                push(f, 1, copy.c_str());
                make_current();
                return f;
            }
            // Reserving the name created a file, which has to go when the copy is not used.
            std::remove(copy.c_str());
        }
    }
    f = std::fopen(native.c_str(), mode);
    if (f) push(f, 0, path);
    make_current();
    return f;
}

// Undoes one opening and returns the enclosing list, or null when none is left. The entry's path
// and bookmark level are needed before it is cleared. The block hook runs last, with the lowered
// depth and the enclosing list already current.
FILE* Close_KVL_File() {
    if (KVL_INCLUDE_DEPTH < 0) return nullptr;
    KVL_INCLUDE_ENTRY& e = KVL_INCLUDE_STACK[KVL_INCLUDE_DEPTH];
    if (e.file) std::fclose(e.file);
    if (e.temporary) std::remove(e.path);
    // Closes the levels this list left open: entered at 1 and now at 3, the hook is called twice.
    // Outside a viewer run only the counter goes back.
    while (KVL_VIEWER_BOOKMARK_LEVEL > e.bookmark_level) {
        --KVL_VIEWER_BOOKMARK_LEVEL;
        if (KVL_VIEWER_RUN && KVL_VIEWER_CLOSE_LEVEL) KVL_VIEWER_CLOSE_LEVEL();
    }
    e = KVL_INCLUDE_ENTRY{};
    --KVL_INCLUDE_DEPTH;
    make_current();
    if (KVL_CLOSE_BLOCKS_ABOVE) KVL_CLOSE_BLOCKS_ABOVE(KVL_INCLUDE_DEPTH);
    return KVL_CURRENT_FILE;
}

void Close_All_KVL_Files() {
    while (KVL_INCLUDE_DEPTH >= 0) Close_KVL_File();
}

void Close_KVL_File_Stack() { Close_All_KVL_Files(); }

// Step 1 makes the searches try font folder alternatives 0 to 4 in turn, step 2 only 0, 2 and 4.
// It has to be updated after the folders change.
void Update_Font_Folder_Step() {
    KVL_FONT_FOLDER_STEP = KVL_FOLDERS.program_res != KVL_FOLDERS.base ? 1 : 2;
}

// Expands the first word of name: with project id "K7", "%PROJ%/a.kvl" gives "K7/a.kvl". An
// unclosed '%', an empty or overlong variable name, an empty value or a result too long for out
// returns 0 and leaves out empty. A null name succeeds with an empty path.
int Expand_KVL_Path(const char* name, char* out, int size, int alternative, int* more) {
    if (more) *more = 0;
    if (!out || size < 1) return 0;
    out[0] = 0;
    if (!name) return 1;
    while (*name && std::isspace(static_cast<unsigned char>(*name))) ++name;
    std::string result;
    bool font_used = false;
    const char* p = name;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        const char* start = ++p;
        while (*p && *p != '%' && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p != '%') return 0;
        std::string var(start, size_t(p - start));
        ++p;
        if (var.empty() || var.size() > 100) return 0;
        std::string value;
        if (var == "FONT") {
            value = Font_Folder_Alternative(alternative);
            font_used = true;
        } else if (var == "DFNT") {
            value = KVL_FOLDERS.base;
        } else if (var == "PROJ") {
            value = KVL_PROJECT_ID;
        } else {
            value = plat_env_str(var);
        }
        if (value.empty()) return 0;
        result += value;
    }
    if (result.size() > size_t(size - 1)) return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    // Tells the caller that another alternative can give another path; without %FONT% a second try
    // would repeat the first.
    if (more && font_used && alternative < 5) *more = 1;
    return 1;
}

namespace {
bool exists(const char* path) { return *path && plat_fs_exists(plat_native(path).c_str()); }
} // namespace

// Without %FONT% there is one candidate, and out keeps its expanded path even when the file is
// missing. With it, the first alternative that has the file wins, and out is emptied when none
// has.
int Find_KVL_File(const char* name, char* out, int size) {
    for (int alt = 0; alt <= 4; alt += KVL_FONT_FOLDER_STEP) {
        int more = 0;
        if (!Expand_KVL_Path(name, out, size, alt, &more)) return 0;
        if (exists(out)) return 1;
        if (!more) return 0;
    }
    if (out && size > 0) out[0] = 0;
    return 0;
}

int Locate_KVL_File(const char* name, char* out, int size) { return Find_KVL_File(name, out, size); }

// Expands with alternative 0 only and does not check that the file exists.
int Scan_KVL_File_Name(const char* text, char* out, int size) {
    char word[101];
    if (!text || std::sscanf(text, " %100s", word) != 1) return 0;
    int more;
    return Expand_KVL_Path(word, out, size, 0, &more);
}

namespace {
bool equal_nocase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here, so they are equal only if both have.
    return *a == *b;
}

// The expansion with its extension replaced.
std::string with_extension(const char* path, const char* ext) {
    std::string s = path;
    std::string::size_type sep = s.find_last_of("\\/:");
    std::string::size_type dot = s.rfind('.');
    // "a.b/pic.bmp" loses ".bmp", while "a.b/pic" has no extension to lose and just gets the new
    // one.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) s.erase(dot);
    return s + ext;
}
} // namespace

// Extensions are the outer loop and font folders the inner one, so an earlier extension in a late
// folder beats a later extension in the first. index receives the position in the extension list,
// or -1 when nothing is found or no list is given.
int Find_Picture_File(const char* name, char* out, int size, const char* const* extensions,
                      int count, int* index) {
    if (index) *index = -1;
    if (!out || size < 1 || !name) return 0;
    out[0] = 0;
    if (!extensions || count <= 0) return Find_KVL_File(name, out, size);
    for (int i = 0; i < count; ++i) {
        const char* ext = extensions[i];
        if (!ext || !*ext) continue;
        if (equal_nocase(ext, ".ocm") &&
            std::strncmp(name, KVL_INLINE_OCM, std::strlen(KVL_INLINE_OCM)) == 0) {
            // The inline picture's entry keeps its place in the list, so
            // that the caller draws it as the run-coded form it is.
            std::snprintf(out, size_t(size), "%s", KVL_INLINE_OCM);
            if (index) *index = i;
            return 1;
        }
        for (int alt = 0; alt <= 4; alt += KVL_FONT_FOLDER_STEP) {
            char expanded[KVL_PATH_MAX + 1];
            int more = 0;
            // A failed expansion ends the whole search, not just the try with this extension.
            if (!Expand_KVL_Path(name, expanded, sizeof expanded, alt, &more)) {
                out[0] = 0;
                return 0;
            }
            std::string candidate = with_extension(expanded, ext);
            if (candidate.size() < size_t(size) && exists(candidate.c_str())) {
                std::memcpy(out, candidate.c_str(), candidate.size() + 1);
                if (index) *index = i;
                return 1;
            }
            if (!more) break;
        }
    }
    out[0] = 0;
    return 0;
}

int Read_Picture_File_Name(char* out, int size, const char* const* extensions, int count,
                           int* index) {
    char word[101];
    if (index) *index = -1;
    if (!KVL_CURRENT_FILE || std::fscanf(KVL_CURRENT_FILE, " %100s", word) != 1) return 0;
    return Find_Picture_File(word, out, size, extensions, count, index);
}

// ---- Shared operand forms ------------------------------------------------------

int Read_Caption_Lines(const char* keyword, KVL_CAPTION_LINES* caption, char** store) {
    // Size of the one block that holds the texts of the three groups. It is never moved, so the
    // line pointers into it stay valid; the caller gives both back through Free_Caption_Lines.
    enum { STORE = 2200 };
    *caption = KVL_CAPTION_LINES{};
    *store = nullptr;
    int counts[3];
    if (!KVL_CURRENT_FILE ||
        std::fscanf(KVL_CURRENT_FILE, " %d%d%d", &counts[0], &counts[1], &counts[2]) != 3) {
        std::fprintf(KVL_CONSOLE, " *** Format-Error in Keyword %s\n", keyword ? keyword : "");
        return 0;
    }
    // The texts start on the next line, so the rest of the count line must be skipped first.
    Skip_Line(KVL_CURRENT_FILE);
    char* text = static_cast<char*>(std::calloc(STORE, 1));
    if (!text) return 0;
    int used = 0;
    bool too_long = false;
    for (int g = 0; g < 3; ++g) {
        int capacity = 0;
        // A count of 2 reads two lines, 0 none, and a negative one reads up to END_OF_TEXT. The
        // end of the file closes a group early without an error.
        for (int i = 0; counts[g] < 0 || i < counts[g]; ++i) {
            char line[300];
            if (!Read_Text_Operand_Line(line, sizeof line)) break;
            if (counts[g] < 0 && std::strncmp(line, "END_OF_TEXT", 11) == 0) break;
            int n = int(std::strlen(line)) + 1;
            // n includes the terminator, so 40 characters take 41 bytes. After an overflow reading
            // goes on, which moves the stream past the remaining operand lines before the call
            // fails.
            if (used + n > STORE) {
                too_long = true;
                continue;
            }
            if (caption->count[g] == capacity) {
                capacity += 50;
                char** grown = static_cast<char**>(
                    std::realloc(caption->lines[g], sizeof(char*) * size_t(capacity)));
                if (!grown) {
                    too_long = true;
                    continue;
                }
                caption->lines[g] = grown;
            }
            std::memcpy(text + used, line, size_t(n));
            caption->lines[g][caption->count[g]++] = text + used;
            used += n;
        }
    }
    if (too_long) {
        Free_Caption_Lines(caption, text);
        return 0;
    }
    *store = text;
    return 1;
}

void Free_Caption_Lines(KVL_CAPTION_LINES* caption, char* store) {
    for (int g = 0; g < 3; ++g) {
        std::free(caption->lines[g]);
        caption->lines[g] = nullptr;
        caption->count[g] = 0;
    }
    std::free(store);
}

// Each flag bit announces one more number, in the order 1, 2, 4, and the parts are added. Flags 5
// with 12 and 0.5 at reference 200 give 12 + 100 = 112. On failure value is untouched, but the
// numbers read are gone from the stream.
int Read_Length_Operand(double reference, double* value) {
    int flags;
    double v, sum = 0;
    if (!KVL_CURRENT_FILE || std::fscanf(KVL_CURRENT_FILE, " %i", &flags) != 1) return 0;
    if (flags & 0x1) {
        if (std::fscanf(KVL_CURRENT_FILE, " %lf", &v) != 1) return 0;
        sum += v;
    }
    if (flags & 0x2) {
        if (std::fscanf(KVL_CURRENT_FILE, " %lf", &v) != 1) return 0;
        // Centimetres at a resolution in dots per inch: 2 at 300 gives 6000 / 25.4, about 236.2.
        // The cut to an integer comes before the division, so the result can have a fraction.
        sum += int(KVL_DEVICE_RES_Y * 10.0 * v) / 25.4;
    }
    if (flags & 0x4) {
        if (std::fscanf(KVL_CURRENT_FILE, " %lf", &v) != 1) return 0;
        sum += v * reference;
    }
    if (value) *value = sum;
    return 1;
}
