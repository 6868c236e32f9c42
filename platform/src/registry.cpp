// File-backed registry: see plat/registry.h for the file form.
//
// Reading never locks: writers replace the file by rename, so a reader sees
// either the old or the new file, never a half-written one. Every call looks
// at the file again (other programs write it); a parsed copy is kept per file
// and reused while device, inode, size and both time stamps are unchanged.
//
// Writing takes an exclusive flock on "<hive>.lock" (the hive itself cannot
// carry the lock: rename gives it a new inode), re-reads the hive under the
// lock, applies the change, writes a temporary file in the same folder,
// fsyncs it, renames it over the hive and fsyncs the folder.
//
// Lines that were not changed are written back byte for byte, comments and
// blank lines included. A hive with a damaged line is never written.
#include "plat/registry.h"

#include "plat/env.h"
#include "plat/text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------
// Text helpers

thread_local std::string g_last_error;

// Replaces the message that plat_reg_last_error returns on the same thread. Success does not clear
// it, and PLAT_REG_NOT_FOUND and PLAT_REG_BAD_ARG leave an older text standing, so it belongs to
// the result at hand after PLAT_REG_IO or PLAT_REG_DAMAGED.
void set_error(std::string cp850) { g_last_error = std::move(cp850); }


// Upper case of a CP850 byte, for comparing names without regard to case
// (ASCII and the accented Latin-1 letters that have both cases in CP850).
struct FoldTable {
    unsigned char t[256];
    FoldTable() {
        for (int c = 0; c < 256; ++c) {
            t[c] = static_cast<unsigned char>(c);
            if (c >= 'a' && c <= 'z') t[c] = static_cast<unsigned char>(c - 32);
            if (c >= 0x80) {
                uint32_t u = plat_cp850_unicode[c];
                // The small Latin-1 letters lie 0x20 above their capitals; U+00F7 in that row is
                // the division sign. Byte 0x81 is ü, U+00FC; less 0x20 that is U+00DC, Ü, byte
                // 0x9A. U+00FF is left out because ß, not a capital, lies 0x20 below it.
                if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
                    int b = plat_unicode_to_cp850(u - 0x20);
                    if (b >= 0) t[c] = static_cast<unsigned char>(b);
                }
            }
        }
    }
};

const FoldTable& fold_table() {
    static const FoldTable t;
    return t;
}

// Folding works byte for byte, so length and backslash positions stay the same. plat_reg_list_keys
// relies on this: it compares folded keys and cuts the stored spelling at the same index.
std::string fold(std::string_view s) {
    const FoldTable& ft = fold_table();
    std::string r(s);
    for (char& c : r) c = static_cast<char>(ft.t[static_cast<unsigned char>(c)]);
    return r;
}

// Gives the same answer as comparing fold(a) with fold(b), without building two strings. Texts of
// different length cannot match, since folding keeps the length.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const FoldTable& ft = fold_table();
    for (size_t i = 0; i < a.size(); ++i)
        if (ft.t[static_cast<unsigned char>(a[i])] != ft.t[static_cast<unsigned char>(b[i])]) return false;
    return true;
}

// A key path as the caller wrote it: leading and trailing backslashes are
// dropped; an empty element ("a\\b") or a control character makes it bad.
bool normalize_key(const char* key, std::string& out, bool allow_empty) {
    if (!key) return false;
    std::string_view k(key);
    while (!k.empty() && k.front() == '\\') k.remove_prefix(1);
    while (!k.empty() && k.back() == '\\') k.remove_suffix(1);
    // An empty text or nothing but backslashes means the root. The calls that list or test keys
    // accept it through allow_empty; the others, and the headers in the file, refuse it.
    if (k.empty()) {
        out.clear();
        return allow_empty;
    }
    for (size_t i = 0; i < k.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(k[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c == '\\' && i + 1 < k.size() && k[i + 1] == '\\') return false;
    }
    // "\Soft\App\" arrives here as "Soft\App". Case is left as written, because the comparisons
    // ignore it and a new section stores this spelling.
    out.assign(k);
    return true;
}

// An empty name passes, so a key can hold a value without a name.
bool valid_name(const char* name) { return name != nullptr; }

// ---------------------------------------------------------------------------
// The parsed hive

struct Entry {
    bool value = false;   // false: a comment or blank line, kept as written
    std::string name;     // CP850
    PLAT_REG_TYPE type = PLAT_REG_SZ;
    std::string data;     // CP850
    std::string raw;      // the line as the file holds it (UTF-8, no line end)
};

// A key has one section per hive, whatever the case of its letters: parse_hive merges a repeated
// header into the first section, and the calls that add a section search for the key beforehand.
struct Section {
    std::string key;        // stored spelling, CP850, normalised
    std::string raw_header; // the header line as the file holds it
    bool is_new = false;    // added since the file was read
    std::vector<Entry> entries;
    std::set<std::string> damaged; // folded names of values on damaged lines
};

// Once load_hive has handed out a hive, the cache and its readers share it as const; modify_hive
// changes a copy. The pointers from find lead into sections and become invalid when a section is
// added or erased.
struct Hive {
    bool bom = false;
    bool crlf = false;
    std::vector<std::string> preamble; // lines before the first section
    std::vector<Section> sections;
    int first_damaged_line = 0;        // 0: sound
    std::string damage_reason;         // CP850, of the first damaged line

    Section* find(std::string_view key) {
        for (auto& s : sections)
            if (same_name(s.key, key)) return &s;
        return nullptr;
    }
    const Section* find(std::string_view key) const {
        for (auto& s : sections)
            if (same_name(s.key, key)) return &s;
        return nullptr;
    }
    // A key exists when it has a section or one of its sub-keys has (the
    // parents of a key exist with it, as in the Windows registry).
    bool exists(std::string_view key) const {
        if (key.empty()) return true;
        std::string fk = fold(key);
        for (auto& s : sections) {
            std::string fs = fold(s.key);
            if (fs == fk) return true;
            // The byte after the prefix must be a backslash. With the section "Soft\App", "Soft"
            // exists, but "Sof" does not, since a letter follows it.
            if (fs.size() > fk.size() && fs.compare(0, fk.size(), fk) == 0 && fs[fk.size()] == '\\')
                return true;
        }
        return false;
    }
};

// Parses a quoted text at s[i] ('"' expected). Escapes: \\ \" \n \r \t \xHH.
bool parse_quoted(std::string_view s, size_t& i, std::string& out, const char*& why) {
    if (i >= s.size() || s[i] != '"') {
        why = CP850("Anführungszeichen erwartet");
        return false;
    }
    // On success i ends just past the closing quote, so that the caller can look for '=' or check
    // that nothing follows. On failure why holds the reason and out is not to be used.
    ++i;
    out.clear();
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape; the loop ends and the text is
        // reported as lacking its closing quote.
        if (i >= s.size()) break;
        char e = s[i++];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                return -1;
            };
            // Exactly two hex digits are needed: \x41 gives 4 * 16 + 1 = 65, the letter A, while
            // \x4 before the closing quote is refused. The line is already CP850 at this point, so
            // the result is a CP850 byte.
            int hi = i < s.size() ? hex(s[i]) : -1;
            int lo = i + 1 < s.size() ? hex(s[i + 1]) : -1;
            if (hi < 0 || lo < 0) {
                why = CP850("ungültige Escape-Folge \\x");
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: why = CP850("unbekannte Escape-Folge"); return false;
        }
    }
    why = CP850("schließendes Anführungszeichen fehlt");
    return false;
}

// Counterpart of parse_quoted, which reads each escape written here back to the same byte. Line
// ends have to be escaped because parse_hive splits the file at '\n' before it looks at quotes.
// Bytes from 0x80 up pass through and become UTF-8 in value_line.
void append_quoted(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char b[8];
                // The leading zero matters, as the parser wants two digits: byte 0x01 becomes
                // \x01, which is four characters and the terminator in b.
                std::snprintf(b, sizeof b, "\\x%02X", c);
                out += b;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Expects an empty h and fills it in one pass. A line that is understood leaves the loop body by a
// continue; whatever reaches the end of the body is treated as damaged, reported and skipped. A
// new kind of line therefore needs its own continue.
void parse_hive(const std::string& text, const std::string& file_cp850, Hive& h) {
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        h.bom = true;
        pos = 3;
    }
    // Points into h.sections. Adding a section may move them all, so cur is set again straight
    // after the one place that appends.
    Section* cur = nullptr;
    bool in_bad_section = false; // after a damaged header: lines belong to no key
    // Lines of a key that appears a second time join the first, ahead of the
    // blank lines that end it; -1 while filling a key seen for the first time.
    long merge_at = -1;
    auto add = [&](Entry&& e) {
        if (merge_at < 0) {
            cur->entries.push_back(std::move(e));
        } else {
            cur->entries.insert(cur->entries.begin() + merge_at, std::move(e));
            ++merge_at;
        }
    };
    // Folded value names per section, so that a repeated name is found
    // without searching every line of a large key.
    std::vector<std::unordered_set<std::string>> names;
    int lineno = 0;
    bool first = true;
    while (pos < text.size()) {
        // A last line without a line end still counts as a line, and a '\n' at the very end does
        // not start another: "a\nb" and "a\nb\n" both give two lines.
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string raw = text.substr(pos, end - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        ++lineno;
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
            // The first line decides for the whole file: raw loses its '\r' wherever there is one,
            // and serialize gives each line the same ending.
            if (first) h.crlf = true;
        }
        first = false;

        const char* why = nullptr;
        std::string bad_name; // name of a value on a damaged line, when readable
        bool have_bad_name = false;
        std::string line;
        if (!plat_is_utf8(raw)) {
            why = CP850("kein gültiges UTF-8");
        } else {
            // The syntax is checked on the CP850 text, while raw keeps the UTF-8 bytes, so that an
            // untouched line can be written back without a conversion.
            line = plat_utf8_to_cp850(raw);
        }
        std::string_view t = trim(line);
        if (!why) {
            if (t.empty() || t.front() == ';' || t.front() == '#') {
                Entry e;
                e.raw = raw;
                // Comments below a damaged header are dropped from the parsed copy. The file does
                // not lose them, because modify_hive refuses to write a hive with a damaged line.
                if (in_bad_section) continue;
                if (!cur) {
                    h.preamble.push_back(raw);
                } else if (merge_at < 0 || !t.empty()) {
                    // Comments under a repeated header are taken over, its blank lines are not:
                    // they would end up in the middle of the merged section.
                    add(std::move(e));
                }
                continue;
            }
            if (t.front() == '[') {
                std::string key;
                std::string inner;
                if (t.back() != ']' || t.size() < 2) {
                    why = CP850("Schlüssel ohne schließende Klammer");
                } else {
                    // "[Soft\App]" has 10 characters, so substr(1, 8) yields Soft\App. "[]" yields
                    // an empty key, which normalize_key refuses here.
                    inner.assign(t.substr(1, t.size() - 2));
                    if (!normalize_key(inner.c_str(), key, false))
                        why = CP850("ungültiger Schlüsselname");
                }
                if (!why) {
                    in_bad_section = false;
                    cur = h.find(key);
                    merge_at = -1;
                    if (cur) {
                        // With two values and two blank lines, the size is 4 and merge_at walks
                        // back to 2. The next line goes in at 2 and the one after at 3, so they
                        // keep their order and the blank lines stay last.
                        merge_at = long(cur->entries.size());
                        while (merge_at > 0 && !cur->entries[merge_at - 1].value &&
                               trim(cur->entries[merge_at - 1].raw).empty())
                            --merge_at;
                    } else {
                        h.sections.push_back(Section{});
                        names.emplace_back();
                        cur = &h.sections.back();
                        cur->key = key;
                        cur->raw_header = raw;
                    }
                    continue;
                }
                // Values below a damaged header cannot be placed under any key.
                in_bad_section = true;
                cur = nullptr;
            } else if (t.front() == '"') {
                size_t i = 0;
                std::string name, data;
                PLAT_REG_TYPE type = PLAT_REG_SZ;
                if (parse_quoted(t, i, name, why)) {
                    // Noted before the rest of the line is checked: if that turns out damaged, the
                    // name goes into the damaged set of the section.
                    bad_name = name;
                    have_bad_name = true;
                    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
                    if (i >= t.size() || t[i] != '=') {
                        why = CP850("'=' nach dem Wertnamen fehlt");
                    } else {
                        ++i;
                        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
                        // The mark stands outside the quotes, which tells it from the data:
                        // "P"="expand:x" is a plain text, "P"=expand:"x" has the type
                        // PLAT_REG_EXPAND_SZ.
                        if (t.substr(i, 7) == "expand:") {
                            type = PLAT_REG_EXPAND_SZ;
                            i += 7;
                        }
                        if (parse_quoted(t, i, data, why)) {
                            if (i != t.size()) why = CP850("Text nach dem Wert");
                        }
                    }
                }
                if (!why) {
                    if (in_bad_section) continue; // reported with its header
                    if (!cur) {
                        why = CP850("Wert vor dem ersten Schlüssel");
                    } else {
                        Entry* old = nullptr;
                        // names runs parallel to h.sections, both growing by one element together,
                        // so the distance of cur from the first section is its index. insert tells
                        // whether the name is new; a repeated name alone costs the search through
                        // the entries.
                        auto& seen = names[size_t(cur - h.sections.data())];
                        if (!seen.insert(fold(name)).second)
                            for (auto& e : cur->entries)
                                if (e.value && same_name(e.name, name)) old = &e;
                        if (old) {
                            // A repeated name: the later line counts.
                            old->type = type;
                            // The entry keeps its first place in the section but takes over the
                            // later line. raw has to follow, or the next write would bring the
                            // earlier value back.
                            old->data = std::move(data);
                            old->raw = raw;
                        } else {
                            Entry e;
                            e.value = true;
                            e.name = std::move(name);
                            e.type = type;
                            e.data = std::move(data);
                            e.raw = raw;
                            add(std::move(e));
                        }
                        continue;
                    }
                }
            } else {
                why = CP850("unverständliche Zeile");
            }
        }
        // A damaged line.
        if (!h.first_damaged_line) {
            // The first damage is kept because modify_hive quotes it when it refuses to write.
            // Later ones are reported on stderr below and not stored.
            h.first_damaged_line = lineno;
            h.damage_reason = why;
        }
        // Hides the name in this section even if a sound line for it stands before or after, since
        // find_value looks at damaged first.
        if (have_bad_name && cur && !in_bad_section) cur->damaged.insert(fold(bad_name));
        char num[32];
        std::snprintf(num, sizeof num, "%d", lineno);
        plat_write_message(stderr, std::string(CP850("Registry-Datei ")) + file_cp850 + CP850(", Zeile ") + num + ": " +
                     why + CP850(" (Zeile übergangen)") + "\n");
    }
}

// The line of a value as the file holds it (UTF-8).
std::string value_line(const std::string& name, PLAT_REG_TYPE type, const std::string& data) {
    // Quoting works on the CP850 bytes and the finished line is converted afterwards. Name P, type
    // PLAT_REG_EXPAND_SZ and data %HOME%\bin give "P"=expand:"%HOME%\\bin".
    std::string l;
    append_quoted(l, name);
    l += '=';
    if (type == PLAT_REG_EXPAND_SZ) l += "expand:";
    append_quoted(l, data);
    return plat_cp850_to_utf8(l);
}

std::string serialize(const Hive& h) {
    const char* eol = h.crlf ? "\r\n" : "\n";
    std::string out;
    if (h.bom) out += "\xEF\xBB\xBF";
    // These two keep a new key from getting a blank line at the very start of the file or a second
    // one after a section that already ends blank.
    bool any = false, last_blank = false;
    auto put = [&](const std::string& l) {
        out += l;
        out += eol;
        any = true;
        last_blank = trim(l).empty();
    };
    for (auto& l : h.preamble) put(l);
    for (auto& s : h.sections) {
        // A new key is parted from the one before by a blank line.
        if (s.is_new && any && !last_blank) put("");
        put(s.raw_header);
        for (auto& e : s.entries) put(e.raw);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Files, cache, lock

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    struct timespec mtim {};
    struct timespec ctim {};
    bool operator==(const FileId& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtim.tv_sec == o.mtim.tv_sec &&
               mtim.tv_nsec == o.mtim.tv_nsec && ctim.tv_sec == o.ctim.tv_sec &&
               ctim.tv_nsec == o.ctim.tv_nsec;
    }
};

FileId file_id(const struct stat& st) {
    FileId id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtim = st.st_mtim;
    id.ctim = st.st_ctim;
    return id;
}

// A caller holding the hive pointer goes on reading its own version even after another thread has
// put a newer one into the cache.
struct CacheEntry {
    FileId id;
    std::shared_ptr<const Hive> hive;
};
// The cache outlives every static destructor: the window library saves its
// placement from an exit handler, which may run after this file's statics
// would have been destroyed.
std::mutex& g_cache_mutex = *new std::mutex;
// Guarded by g_cache_mutex and keyed by the path as it was opened. Reads use the path from
// hive_path, writes the resolved one, so a hive behind a symbolic link can have an entry under
// both.
std::map<std::string, CacheEntry>& g_cache = *new std::map<std::string, CacheEntry>;

// 64 * 2^20 = 67108864 bytes. load_hive checks it before reading and again while reading, since
// the file may grow in between.
constexpr off_t kMaxHiveSize = 64L << 20;

std::string errno_text(int e) { return plat_utf8_to_cp850(std::strerror(e)); }

// The hive at `path`: a missing file is an empty hive. Damaged lines are
// reported when the file is parsed (once per version of the file).
int load_hive(const std::string& path, std::shared_ptr<const Hive>& out) {
    std::string shown = plat_utf8_to_cp850(path);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // Reading before anything was stored thus succeeds and finds no keys, and the first
            // write starts from this empty hive. ENOTDIR counts as missing too: part of the path
            // is not a folder, so the file cannot be there. Nothing is cached, as there is no
            // FileId to compare.
            out = std::make_shared<Hive>();
            return PLAT_REG_OK;
        }
        set_error(std::string(CP850("Registry-Datei ")) + shown + CP850(" kann nicht gelesen werden: ") +
                  errno_text(errno));
        return PLAT_REG_IO;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxHiveSize) {
        ::close(fd);
        set_error(std::string(CP850("Registry-Datei ")) + shown + CP850(" ist keine lesbare Datei"));
        return PLAT_REG_IO;
    }
    // Taken before the content is read. If the file is altered in place meanwhile, the copy is
    // stored under the earlier identity, and the changed size or stamps make the next call parse
    // again.
    FileId id = file_id(st);
    {
        std::lock_guard<std::mutex> g(g_cache_mutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.id == id) {
            out = it->second.hive;
            ::close(fd);
            return PLAT_REG_OK;
        }
    }
    std::string text;
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (true) {
        // The buffer starts at the size from fstat, so a complete read comes here once more, gets
        // 4096 bytes of room and then reads 0, which marks the end. An empty file gets its first
        // buffer the same way.
        if (got == text.size()) text.resize(text.size() + 4096);
        ssize_t r = ::read(fd, &text[got], text.size() - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Saved at once, because close may overwrite errno.
            int e = errno;
            ::close(fd);
            set_error(std::string(CP850("Registry-Datei ")) + shown + CP850(" kann nicht gelesen werden: ") +
                      errno_text(e));
            return PLAT_REG_IO;
        }
        if (r == 0) break;
        got += size_t(r);
        if (got > size_t(kMaxHiveSize)) {
            ::close(fd);
            set_error(std::string(CP850("Registry-Datei ")) + shown + CP850(" ist zu groß"));
            return PLAT_REG_IO;
        }
    }
    ::close(fd);
    // Cuts off the part of the buffer that was not filled; its zero bytes would otherwise be
    // parsed as part of the file.
    text.resize(got);
    auto h = std::make_shared<Hive>();
    parse_hive(text, shown, *h);
    {
        // Parsing runs outside the mutex, so a large hive does not hold up other threads. Two
        // threads may parse the same version; each returns its own copy and the later one stays in
        // the cache.
        std::lock_guard<std::mutex> g(g_cache_mutex);
        g_cache[path] = CacheEntry{id, h};
    }
    out = h;
    return PLAT_REG_OK;
}

// Returns 0 or an errno value. Parents come first by recursion: for /a/b/c with just /a present,
// the call for /a/b finds /a and creates b, then c follows. Folders that exist keep their mode.
int make_dirs(const std::string& dir, mode_t mode) {
    if (dir.empty()) return 0;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        int r = make_dirs(dir.substr(0, slash), mode);
        if (r) return r;
    }
    // EEXIST is no failure, since another process may have created the folder after the stat
    // above.
    if (mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return errno;
    return 0;
}

// "/a/x.ini" gives "/a", "/x.ini" gives "/" and a bare "x.ini" gives ".", so the result can be
// opened as a folder in each case.
std::string dir_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file that a write replaces: a hive that is a symbolic link is written
// where the link points, so that the link stays.
std::string write_target(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. rename would put the new file in
    // place of the link, hence the real path is needed.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (real) {
            std::string r(real);
            free(real);
            return r;
        }
    }
    return path;
}

// write may take fewer bytes than offered, so the loop moves on by what was taken. After false,
// errno is still that of the failed write, and replace_file reports it.
bool write_all(int fd, const std::string& s) {
    const char* p = s.data();
    size_t n = s.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Holds the writer lock until the end of its scope; ok() must be asked first, as the constructor
// reports failure that way. Each object opens the file anew and flock belongs to that opening, so
// threads of one process exclude each other too, and a change that starts another change on the
// same hive would wait for itself. The lock file is left in place: were it removed, two writers
// could lock different inodes under one name.
class HiveLock {
public:
    explicit HiveLock(const std::string& path, mode_t mode) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (fd_ < 0) {
            err_ = errno;
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            err_ = errno;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool ok() const { return fd_ >= 0; }
    int error() const { return err_; }

private:
    int fd_ = -1;
    int err_ = 0;
};

// Writes the text as the new hive: temporary file + fsync + rename + fsync
// of the folder.
int replace_file(const std::string& path, const std::string& text, mode_t mode) {
    std::string shown = plat_utf8_to_cp850(path);
    std::string dir = dir_of(path);
    // Beside the hive the temporary file is in the same folder, which rename needs because it
    // cannot move a file to another file system. mkostemp replaces the six X in place, hence the
    // writable copy in name.
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        set_error(std::string(CP850("Registry-Datei ")) + shown + CP850(" kann nicht geschrieben werden: ") +
                  errno_text(errno));
        return PLAT_REG_IO;
    }
    struct stat st;
    // An existing hive passes its permission bits on to the new file; mode serves for the first
    // write. They must be set explicitly because mkostemp creates the file for its owner alone,
    // and fchmod is not reduced by the umask.
    mode_t m = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode;
    // The content has to reach the disk before rename gives it the name of the hive, or a crash
    // could leave an empty or partial hive. The chain stops at the first failure, and errno is
    // saved before close can change it.
    bool ok = fchmod(fd, m) == 0 && write_all(fd, text) && fsync(fd) == 0;
    int e = errno;
    // Some file systems report a failed write at close, so this counts as well. An earlier error
    // keeps its own code.
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(name.data(), path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        // The old hive still stands under its name here, so removing the temporary file restores
        // the former state.
        unlink(name.data());
        set_error(std::string(CP850("Registry-Datei ")) + shown + CP850(" kann nicht geschrieben werden: ") +
                  errno_text(e));
        return PLAT_REG_IO;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new hive is already in place, so a folder that cannot be opened or synced does not turn
    // the result into a failure.
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return PLAT_REG_OK;
}

std::string hive_path(PLAT_HIVE hive) {
    std::string dir;
    // One variable moves both hives: with /tmp/reg/ they are /tmp/reg/machine.ini and
    // /tmp/reg/user.ini. When it is unset or empty, the machine hive has a fixed path and the user
    // hive follows the configuration folder.
    if (plat_env_get("TROVREGISTRY", dir) && !dir.empty()) {
        dir = plat_cp850_to_utf8(dir);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir + (hive == PLAT_HIVE_MACHINE ? "/machine.ini" : "/user.ini");
    }
    if (hive == PLAT_HIVE_MACHINE) return "/etc/trov-GmbH/registry.ini";
    std::string cfg;
    // Only an absolute path is accepted; a relative one would depend on the current folder, so
    // .config in the home folder is used instead.
    if (plat_env_get("XDG_CONFIG_HOME", cfg) && !cfg.empty() && cfg[0] == '/') {
        cfg = plat_cp850_to_utf8(cfg);
    } else {
        cfg = plat_cp850_to_utf8(plat_user_home()) + "/.config";
    }
    while (cfg.size() > 1 && cfg.back() == '/') cfg.pop_back();
    return cfg + "/trov-GmbH/registry.ini";
}

bool valid_hive(PLAT_HIVE hive) { return hive == PLAT_HIVE_USER || hive == PLAT_HIVE_MACHINE; }

int read_hive(PLAT_HIVE hive, std::shared_ptr<const Hive>& out) {
    if (!valid_hive(hive)) return PLAT_REG_BAD_ARG;
    return load_hive(hive_path(hive), out);
}

// Runs `change` on the hive under the lock and writes the result when the
// change reports one. `change` returns a PLAT_REG_RESULT and sets `changed`.
template <class F> int modify_hive(PLAT_HIVE hive, F change) {
    if (!valid_hive(hive)) return PLAT_REG_BAD_ARG;
    // Resolved once for the lock, the temporary file and the rename, so that writers coming
    // through different links meet at the same lock.
    const std::string path = write_target(hive_path(hive));
    const std::string shown = plat_utf8_to_cp850(path);
    const bool user = hive == PLAT_HIVE_USER;
    // Has to come before the lock, whose file lies in the same folder. Folders and files of the
    // user hive are created for the owner alone, those of the machine hive are readable by others.
    if (int e = make_dirs(dir_of(path), user ? 0700 : 0755)) {
        set_error(std::string(CP850("Registry-Ordner für ")) + shown + CP850(" kann nicht angelegt werden: ") +
                  errno_text(e));
        return PLAT_REG_IO;
    }
    HiveLock lock(path, user ? 0600 : 0644);
    if (!lock.ok()) {
        set_error(std::string(CP850("Registry-Datei ")) + shown + CP850(" kann nicht gesperrt werden: ") +
                  errno_text(lock.error()));
        return PLAT_REG_IO;
    }
    std::shared_ptr<const Hive> cur;
    // Read after the lock is held: a version read earlier could lack the change of another writer,
    // and writing it back would undo that change. The cache may still answer, because load_hive
    // compares the identity of the file first.
    int r = load_hive(path, cur);
    if (r != PLAT_REG_OK) return r;
    if (cur->first_damaged_line) {
        char num[32];
        std::snprintf(num, sizeof num, "%d", cur->first_damaged_line);
        std::string msg = std::string(CP850("Registry-Datei ")) + shown + CP850(", Zeile ") + num + ": " +
                          cur->damage_reason + CP850("; die Datei ist beschädigt und wird nicht geschrieben");
        set_error(msg);
        plat_write_message(stderr, msg + "\n");
        return PLAT_REG_DAMAGED;
    }
    // The hive in cur is shared with the cache and its readers, so the change works on a copy. If
    // it fails or reports no change, the copy is dropped, and file and cache stay as they are.
    auto next = std::make_shared<Hive>(*cur);
    bool changed = false;
    r = change(*next, changed);
    if (r != PLAT_REG_OK || !changed) return r;
    r = replace_file(path, serialize(*next), user ? 0600 : 0644);
    if (r != PLAT_REG_OK) return r;
    // What we wrote is the parsed copy of the new file.
    for (auto& s : next->sections) s.is_new = false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        std::lock_guard<std::mutex> g(g_cache_mutex);
        g_cache[path] = CacheEntry{file_id(st), next};
    }
    return PLAT_REG_OK;
}

Section new_section(const std::string& key) {
    Section s;
    s.key = key;
    s.raw_header = plat_cp850_to_utf8("[" + key + "]");
    s.is_new = true;
    return s;
}

const Entry* find_value(const Section& s, std::string_view name) {
    // A damaged line hides its value altogether. Falling back on a sound line of the same name
    // could return an outdated value as if it were current. plat_reg_list_values follows the same
    // rule.
    if (s.damaged.count(fold(name))) return nullptr;
    for (auto& e : s.entries)
        if (e.value && same_name(e.name, name)) return &e;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Interface

std::string plat_reg_hive_file(PLAT_HIVE hive) { return valid_hive(hive) ? hive_path(hive) : std::string(); }

// The pointer leads into the message of the calling thread and holds until the next set_error
// there; copy the text to keep it longer.
const char* plat_reg_last_error() { return g_last_error.c_str(); }

// A bad key and an unreadable hive also give false, so false alone does not prove that the key is
// absent. The root exists whenever the hive can be read.
bool plat_reg_key_exists(PLAT_HIVE hive, const char* key) {
    std::string k;
    if (!normalize_key(key, k, true)) return false;
    std::shared_ptr<const Hive> h;
    if (read_hive(hive, h) != PLAT_REG_OK) return false;
    return h->exists(k);
}

int plat_reg_create_key(PLAT_HIVE hive, const char* key) {
    std::string k;
    if (!normalize_key(key, k, false)) return PLAT_REG_BAD_ARG;
    // Nothing to do for a key that exists: no lock, no write.
    std::shared_ptr<const Hive> h;
    // A damaged hive goes on to modify_hive even if the key exists, so that the caller learns of
    // PLAT_REG_DAMAGED.
    if (read_hive(hive, h) == PLAT_REG_OK && !h->first_damaged_line && h->exists(k)) return PLAT_REG_OK;
    return modify_hive(hive, [&](Hive& hv, bool& changed) {
        // Asked again under the lock, since another writer may have created the key in the
        // meantime. Creating A\B\C adds a single section; A and A\B exist through it.
        if (hv.exists(k)) return int(PLAT_REG_OK);
        hv.sections.push_back(new_section(k));
        changed = true;
        return int(PLAT_REG_OK);
    });
}

int plat_reg_delete_key(PLAT_HIVE hive, const char* key) {
    std::string k;
    if (!normalize_key(key, k, false)) return PLAT_REG_BAD_ARG;
    return modify_hive(hive, [&](Hive& hv, bool& changed) {
        std::string fk = fold(k);
        size_t before = hv.sections.size();
        // Deleting A\B takes A\B\C along but leaves A\BC, where no backslash follows the prefix. A
        // parent without a section of its own disappears with its last sub-key.
        std::erase_if(hv.sections, [&](const Section& s) {
            std::string fs = fold(s.key);
            return fs == fk ||
                   (fs.size() > fk.size() && fs.compare(0, fk.size(), fk) == 0 && fs[fk.size()] == '\\');
        });
        if (hv.sections.size() == before) return int(PLAT_REG_NOT_FOUND);
        changed = true;
        return int(PLAT_REG_OK);
    });
}

int plat_reg_get(PLAT_HIVE hive, const char* key, const char* name, PLAT_REG_TYPE* type, char* buf,
                 size_t size, size_t* len) {
    // Done before any check, so that buf holds an empty string on each failing return.
    if (buf && size > 0) buf[0] = 0;
    std::string k;
    if (!normalize_key(key, k, false) || !valid_name(name)) return PLAT_REG_BAD_ARG;
    std::shared_ptr<const Hive> h;
    int r = read_hive(hive, h);
    if (r != PLAT_REG_OK) return r;
    const Section* s = h->find(k);
    const Entry* e = s ? find_value(*s, name) : nullptr;
    if (!e) return PLAT_REG_NOT_FOUND;
    if (type) *type = e->type;
    // Set before the room is checked and without the terminator: for 5 bytes of data *len is 5 and
    // buf needs 6. With size 5 the caller gets PLAT_REG_MORE_DATA, an empty buf and the length to
    // allocate for.
    if (len) *len = e->data.size();
    if (!buf) return PLAT_REG_OK; // a question for the size only
    if (e->data.size() + 1 > size) return PLAT_REG_MORE_DATA;
    std::memcpy(buf, e->data.c_str(), e->data.size() + 1);
    return PLAT_REG_OK;
}

int plat_reg_get_string(PLAT_HIVE hive, const char* key, const char* name, PLAT_REG_TYPE* type,
                        std::string& value) {
    // Whatever the caller had in value is gone even when the call fails.
    value.clear();
    std::string k;
    if (!normalize_key(key, k, false) || !valid_name(name)) return PLAT_REG_BAD_ARG;
    std::shared_ptr<const Hive> h;
    int r = read_hive(hive, h);
    if (r != PLAT_REG_OK) return r;
    const Section* s = h->find(k);
    const Entry* e = s ? find_value(*s, name) : nullptr;
    if (!e) return PLAT_REG_NOT_FOUND;
    if (type) *type = e->type;
    value = e->data;
    return PLAT_REG_OK;
}

int plat_reg_set(PLAT_HIVE hive, const char* key, const char* name, PLAT_REG_TYPE type, const char* value,
                 bool create_key) {
    std::string k;
    if (!normalize_key(key, k, false) || !valid_name(name) || !value ||
        (type != PLAT_REG_SZ && type != PLAT_REG_EXPAND_SZ))
        return PLAT_REG_BAD_ARG;
    std::string n(name), v(value);
    return modify_hive(hive, [&](Hive& hv, bool& changed) {
        Section* s = hv.find(k);
        if (!s) {
            // A key that exists through its sub-keys alone has no section yet; it gets one here
            // even without create_key.
            if (!create_key && !hv.exists(k)) return int(PLAT_REG_NOT_FOUND);
            hv.sections.push_back(new_section(k));
            s = &hv.sections.back();
        }
        for (auto& e : s->entries) {
            if (e.value && same_name(e.name, n)) {
                // Setting what is already stored leaves changed false, so the file is not
                // rewritten.
                if (e.type == type && e.data == v) return int(PLAT_REG_OK);
                e.type = type;
                e.data = v;
                // Uses e.name and not n: a name given in other case finds the value, but the
                // spelling in the file stays.
                e.raw = value_line(e.name, type, v);
                changed = true;
                return int(PLAT_REG_OK);
            }
        }
        // A new value goes after the last value or comment of its key, ahead of
        // the blank lines that part it from the next key.
        size_t at = s->entries.size();
        while (at > 0 && !s->entries[at - 1].value && trim(s->entries[at - 1].raw).empty()) --at;
        Entry e;
        e.value = true;
        e.name = n;
        e.type = type;
        e.data = v;
        e.raw = value_line(n, type, v);
        // With a value, a comment and one blank line, at goes from 3 to 2, and the new line lands
        // between the comment and the blank one.
        s->entries.insert(s->entries.begin() + long(at), std::move(e));
        changed = true;
        return int(PLAT_REG_OK);
    });
}

int plat_reg_delete_value(PLAT_HIVE hive, const char* key, const char* name) {
    std::string k;
    if (!normalize_key(key, k, false) || !valid_name(name)) return PLAT_REG_BAD_ARG;
    std::string n(name);
    return modify_hive(hive, [&](Hive& hv, bool& changed) {
        Section* s = hv.find(k);
        // A key that exists through its sub-keys alone has no section and so no values.
        if (!s) return int(PLAT_REG_NOT_FOUND);
        // The first match is enough, because parse_hive and plat_reg_set keep a name unique within
        // its section. The section stays even when its last value goes.
        for (size_t i = 0; i < s->entries.size(); ++i) {
            if (s->entries[i].value && same_name(s->entries[i].name, n)) {
                s->entries.erase(s->entries.begin() + long(i));
                changed = true;
                return int(PLAT_REG_OK);
            }
        }
        return int(PLAT_REG_NOT_FOUND);
    });
}

int plat_reg_list_values(PLAT_HIVE hive, const char* key, std::vector<PLAT_REG_VALUE>& out) {
    out.clear();
    std::string k;
    if (!normalize_key(key, k, true)) return PLAT_REG_BAD_ARG;
    std::shared_ptr<const Hive> h;
    int r = read_hive(hive, h);
    if (r != PLAT_REG_OK) return r;
    if (!h->exists(k)) return PLAT_REG_NOT_FOUND;
    const Section* s = k.empty() ? nullptr : h->find(k);
    // The root, and a key that exists through its sub-keys alone, succeed with an empty list.
    if (!s) return PLAT_REG_OK;
    for (auto& e : s->entries)
        if (e.value && !s->damaged.count(fold(e.name))) out.push_back(PLAT_REG_VALUE{e.name, e.type, e.data});
    return PLAT_REG_OK;
}

int plat_reg_list_keys(PLAT_HIVE hive, const char* key, std::vector<std::string>& out) {
    out.clear();
    std::string k;
    if (!normalize_key(key, k, true)) return PLAT_REG_BAD_ARG;
    std::shared_ptr<const Hive> h;
    int r = read_hive(hive, h);
    if (r != PLAT_REG_OK) return r;
    if (!h->exists(k)) return PLAT_REG_NOT_FOUND;
    std::string fk = fold(k);
    std::set<std::string> seen;
    for (auto& s : h->sections) {
        std::string fs = fold(s.key);
        size_t start;
        if (fk.empty()) {
            start = 0;
        } else {
            if (!(fs.size() > fk.size() && fs.compare(0, fk.size(), fk) == 0 && fs[fk.size()] == '\\'))
                continue;
            // For the key Soft, start is 4 + 1 = 5. In Soft\App\View the next backslash is at 8,
            // so the child is the 3 characters from 5 on: App.
            start = fk.size() + 1;
        }
        size_t end = s.key.find('\\', start);
        std::string child = s.key.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Several sections can share a child: Soft\App and Soft\app\View give App once, in the
        // spelling met first. The list follows the order of the file.
        if (seen.insert(fold(child)).second) out.push_back(child);
    }
    return PLAT_REG_OK;
}

// Returns the bytes needed with the terminator, whether or not they fitted, so a call with size 0
// asks for the size. 0 means bad arguments, as even an empty result needs 1.
size_t plat_expand_env(const char* in, char* out, size_t size) {
    if (!in || (!out && size > 0)) return 0;
    std::string res;
    const char* p = in;
    while (*p) {
        if (*p != '%') {
            res += *p++;
            continue;
        }
        const char* close = std::strchr(p + 1, '%');
        if (!close) {
            res += p; // a lone '%' and the rest stay as written
            break;
        }
        std::string_view name(p + 1, size_t(close - p - 1));
        std::string val;
        // An unknown name and a bare %% stay as written, both signs included. The search goes on
        // behind the closing sign, and inserted text is not expanded again: with HOME set to /h,
        // %HOME%/%% becomes /h/%%.
        if (!name.empty() && plat_env_get(name, val)) {
            res += val;
        } else {
            res.append(p, size_t(close - p + 1));
        }
        p = close + 1;
    }
    size_t need = res.size() + 1;
    // The result is copied whole or not at all: 5 characters need 6 bytes, so with size 5 out
    // becomes an empty string and 6 is returned.
    if (need <= size) {
        std::memcpy(out, res.c_str(), need);
    } else if (size > 0) {
        out[0] = 0;
    }
    return need;
}

// A general text for each result code; for PLAT_REG_IO and PLAT_REG_DAMAGED, plat_reg_last_error
// names the file and the cause.
const char* plat_reg_error_text(int code) {
    switch (code) {
    case PLAT_REG_OK: return CP850("kein Fehler");
    case PLAT_REG_NOT_FOUND: return CP850("Schlüssel oder Wert nicht gefunden");
    case PLAT_REG_MORE_DATA: return CP850("Der Wert ist länger als der Puffer");
    case PLAT_REG_IO: return CP850("Registry-Datei kann nicht gelesen oder geschrieben werden");
    case PLAT_REG_DAMAGED: return CP850("Registry-Datei ist beschädigt und wird nicht geschrieben");
    case PLAT_REG_BAD_ARG: return CP850("Ungültiger Schlüssel, Name oder Wert");
    default: return CP850("Unbekannter Registry-Fehler");
    }
}
