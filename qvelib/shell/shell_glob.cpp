// Wildcard expansion of the shell: every word of a prepared line that holds
// '*' or '?' outside quotes becomes the sorted names of the files and
// folders it matches, searched in the DOS manner; the line is rebuilt from
// its words with single blanks. Also the disk query and the file removal of
// `del`.
#include "shellint.h"

#include "qveenv.h"
#include "qvedos.h"

#include <plat/path.h>
#include <plat/sysinfo.h>
#include <plat/text.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// ---------------------------------------------------------------- file services
//
// The directory search and the file removal come from the window library's
// file services; the shell reaches them only through these two calls.

const unsigned DOS_HIDDEN = 0x02, DOS_SUBDIR = 0x10;

struct FOUND {
    std::string name;   // CP850, as on disk
    unsigned attributes;
};

// Entries of the folder of `pattern` whose names match its last part, found
// by the file services' DOS search with the attribute mask 0x37 (files and
// folders alike). False when nothing could be searched.
bool dos_find_all(const std::string& pattern, std::vector<FOUND>& out)
{
    DOS_FIND_BUFFER buf{};
    if (DOSFindFirst(pattern.c_str(), 0x37, &buf) != 0) return false;
    do {
        if (std::strcmp(buf.name, ".") == 0 || std::strcmp(buf.name, "..") == 0) continue;
        out.push_back({buf.name, buf.attrib});
    } while (DOSFindNext(&buf) == 0);
    DOSFindClose(&buf);
    return true;
}

// Deletes a file, never a folder, as the file services do without force:
// a read-only file stays. 1 when deleted, else 0.
int remove_file(const std::string& syspath)
{
    return QVERemoveFile(syspath.c_str(), 0);
}

// ---------------------------------------------------------------- name list

const int LIST_SLOTS = 1024;
const int WORD_SIZE = 1024;

// Heap strings in 1,024 slots, made for one line.
struct NAME_LIST {
    std::vector<char*> names;
    int files = 0, directories = 0;
    int free() const { return LIST_SLOTS - int(names.size()); }
    NAME_LIST() = default;
    NAME_LIST(const NAME_LIST&) = delete;
    NAME_LIST& operator=(const NAME_LIST&) = delete;
    ~NAME_LIST()
    {
        for (char* n : names) std::free(n);
    }
};

int compare_entries(const void* a, const void* b)
{
    return Shell_Compare_Names(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

// Adds the names matching the pattern, sorted; the count added. `full`
// tells that matches were left out for want of slots; false when memory
// ran out (the search stopped).
int find_names(const char* pattern, NAME_LIST& list, bool* full)
{
    *full = false;
    int drive = 0;
    if (((pattern[0] | 32) >= 'a' && (pattern[0] | 32) <= 'z') && pattern[1] == ':') drive = (pattern[0] | 32) - 'a' + 1;
    unsigned cs, sb;
    unsigned long fc, tc;
    if (!Shell_Disk_Info(drive, &cs, &sb, &fc, &tc)) {
        std::fflush(stdout);
        std::fputs("dir: Can't access indicated disk\n", stderr);
        std::fflush(stderr);
    }
    std::string dir = pattern;
    size_t sep = dir.find_last_of("/\\:");
    dir = sep == std::string::npos ? std::string() : dir.substr(0, sep + 1);
    if (dir.size() > 64) dir.resize(64);

    std::vector<FOUND> found;
    dos_find_all(pattern, found);
    bool wild = std::strpbrk(pattern, "*?") != nullptr;
    size_t first = list.names.size();
    for (const FOUND& f : found) {
        if (f.attributes & DOS_HIDDEN) continue;
        if (f.name[0] == '.') continue;
        if (list.free() <= 0) {
            *full = true;
            break;
        }
        char* entry = static_cast<char*>(std::malloc(dir.size() + f.name.size() + 1));
        if (!entry) {
            std::fflush(stdout);
            std::fputs("Can't get memory for directory\n", stderr);
            break;
        }
        if (f.attributes & DOS_SUBDIR)
            ++list.directories;
        else
            ++list.files;
        char* end = Shell_Copy(entry, dir.c_str());
        Shell_Copy_Lower(end, f.name.c_str());
        list.names.push_back(entry);
        if (!wild) break;
    }
    int added = int(list.names.size() - first);
    if (added > 1) Shell_Sort(list.names.data() + first, added, sizeof(char*), compare_entries);
    return added;
}

bool is_blank_or_bar(char c)
{
    return c == ' ' || c == '|';
}
} // namespace

char* Shell_Copy_Lower(char* buffer, const char* text)
{
    while (*text) {
        char c = *text++;
        *buffer++ = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    *buffer = 0;
    return buffer;
}

char* Shell_Copy(char* buffer, const char* text)
{
    while (*text) *buffer++ = *text++;
    *buffer = 0;
    return buffer;
}

int Shell_Compare_Names(const char* a, const char* b)
{
    for (;;) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= '0' && ca <= '9' && cb >= '0' && cb <= '9') {
            // Numbers by value: skip leading zeros, then the longer run is
            // the larger, else the first differing digit decides.
            const char* sa = a;
            const char* sb = b;
            while (*sa == '0') ++sa;
            while (*sb == '0') ++sb;
            const char* ea = sa;
            const char* eb = sb;
            while (*ea >= '0' && *ea <= '9') ++ea;
            while (*eb >= '0' && *eb <= '9') ++eb;
            if (ea - sa != eb - sb) return (ea - sa) < (eb - sb) ? -1 : 1;
            for (; sa < ea; ++sa, ++sb)
                if (*sa != *sb) return *sa - *sb;
            a = ea;
            b = eb;
            continue;
        }
        if (ca != cb || !ca) return int(ca) - int(cb);
        ++a;
        ++b;
    }
}

void Shell_Sort(void* array, int count, int size, int (*compare)(const void*, const void*))
{
    if (count < 2) return;
    // Gaps 1, 4, 13, 40, ...; elements (plain data) move through a buffer.
    int gap = 1;
    while (gap * 3 + 1 < count) gap = gap * 3 + 1;
    char* base = static_cast<char*>(array);
    std::vector<char> tmp(static_cast<size_t>(size));
    for (; gap > 0; gap /= 3) {
        for (int i = gap; i < count; ++i) {
            std::memcpy(tmp.data(), base + size_t(i) * size_t(size), size_t(size));
            int j = i;
            while (j >= gap && compare(base + size_t(j - gap) * size_t(size), tmp.data()) > 0) {
                std::memcpy(base + size_t(j) * size_t(size), base + size_t(j - gap) * size_t(size), size_t(size));
                j -= gap;
            }
            std::memcpy(base + size_t(j) * size_t(size), tmp.data(), size_t(size));
        }
    }
}

int Shell_Disk_Info(int drive, unsigned* cluster_sectors, unsigned* sector_bytes, unsigned long* free_clusters,
                    unsigned long* total_clusters)
{
    PLAT_DRIVE d;
    char letter = drive == 0 ? Shell_Current_Drive() : char('A' + drive - 1);
    if (!letter || !plat_drive_lookup(letter, &d)) return 0;
    PLAT_FS_SPACE fs;
    if (!plat_fs_space(d.root, &fs)) return 0;
    uint64_t block = fs.block_size;
    if (sector_bytes) *sector_bytes = 512;
    if (cluster_sectors) *cluster_sectors = unsigned(block >= 512 ? block / 512 : 1);
    if (free_clusters) *free_clusters = (unsigned long)fs.blocks_available;
    if (total_clusters) *total_clusters = (unsigned long)fs.blocks;
    return 1;
}

int Shell_Remove_File(const char* syspath)
{
    return remove_file(syspath ? syspath : "");
}

int Shell_Expand_Wildcards(char* line, int room)
{
    NAME_LIST list;
    bool truncated = false;
    bool command_start = true;
    bool no_expand = false;
    char* p = line;
    std::string word;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        // One word: up to a blank or '|' outside quotes; a '|' alone.
        word.clear();
        int stars = 0;
        if (*p == '|') {
            word = "|";
            ++p;
        } else {
            char quote = 0;
            while (*p) {
                unsigned char c = static_cast<unsigned char>(*p);
                if (quote) {
                    if (Shell_Esc && c == Shell_Esc && (p[1] == '"' || p[1] == '\'')) {
                        word += *p++;
                    } else if (c == static_cast<unsigned char>(quote)) {
                        quote = 0;
                    }
                    word += *p++;
                    continue;
                }
                if (Shell_Esc && c == Shell_Esc) {
                    word += *p++;
                    if (*p) word += *p++;
                    continue;
                }
                if (is_blank_or_bar(*p)) break;
                if (c == '"' || c == '\'') quote = char(c);
                if (c == '*' || c == '?') ++stars;
                word += *p++;
            }
        }
        if (int(word.size()) >= WORD_SIZE) {
            Shell_Message("Command-line argument too long, truncating.\n");
            word.resize(WORD_SIZE - 1);
        }
        if (truncated) continue;
        if (command_start) no_expand = word == "ls" || word == "case";
        command_start = word == "|" || word == ";";
        if (command_start) no_expand = false;

        if (list.free() <= 0) {
            truncated = true;
            continue;
        }
        bool full = false;
        if (stars && !no_expand) {
            // The parentheses of a word list ("foreach f (*.txt)") are no
            // part of the pattern: they go around the names found.
            size_t open = 0;
            while (open < word.size() && word[open] == '(') ++open;
            size_t close = 0;
            if (word.find('(', open) == std::string::npos)
                while (close < word.size() - open && word[word.size() - 1 - close] == ')') ++close;
            std::string pattern = word.substr(open, word.size() - open - close);
            size_t before = list.names.size();
            if (!pattern.empty() && find_names(pattern.c_str(), list, &full) > 0) {
                if (open) {
                    std::string first = std::string(open, '(') + list.names[before];
                    char* c = Shell_Strdup(first.c_str());
                    if (c) std::free(list.names[before]), list.names[before] = c;
                }
                if (close) {
                    std::string last = list.names.back() + std::string(close, ')');
                    char* c = Shell_Strdup(last.c_str());
                    if (c) std::free(list.names.back()), list.names.back() = c;
                }
                if (full || (list.free() <= 0 && *p)) truncated = true;
                continue;
            }
        }
        char* copy = Shell_Strdup(word.c_str());
        if (!copy) {
            Shell_Message("insufficient memory to expand wildcard!\n");
            return room;
        }
        list.names.push_back(copy);
    }
    if (truncated) Shell_Message("command line trunctated\n");

    // Rebuild within the room the earlier steps left.
    size_t capacity = room > 0 ? std::strlen(line) + size_t(room) : 0;
    std::string built;
    bool cut = false;
    for (const char* n : list.names) {
        size_t need = built.size() + (built.empty() ? 0 : 1) + std::strlen(n);
        if (need >= capacity) {
            cut = true;
            break;
        }
        if (!built.empty()) built += ' ';
        built += n;
    }
    if (cut && !truncated && capacity > 0) Shell_Message("command line trunctated\n");
    std::memcpy(line, built.c_str(), built.size() + 1);
    return SHELL_LINE_SIZE - int(built.size());
}
