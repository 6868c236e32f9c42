// Paths: system paths (CP850, '\' or '/', drive letters) onto Linux paths
// (UTF-8, '/'), with case-insensitive lookup of names that do not exist
// exactly, lexical normalising and the confinement check for names that
// come from files and archives.
#include "plat/path.h"

#include "plat/env.h"
#include "plat/text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

bool is_sep(char c, bool backslash) { return c == '/' || (backslash && c == '\\'); }

bool is_drive_prefix(std::string_view s) {
    if (s.size() < 2 || s[1] != ':') return false;
    char c = s[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A path taken apart: the separators are gone, "." and empty components
// dropped, ".." folded. An absolute path cannot climb above its root, so a
// ".." there is simply dropped; a relative path keeps its leading "..".
struct Split {
    bool absolute = false;
    std::vector<std::string_view> parts;
};

Split split_fold(std::string_view s, bool backslash, bool rooted = false) {
    Split out;
    size_t i = 0;
    out.absolute = rooted || (!s.empty() && is_sep(s[0], backslash));
    while (i <= s.size()) {
        size_t j = i;
        while (j < s.size() && !is_sep(s[j], backslash)) ++j;
        std::string_view c = s.substr(i, j - i);
        if (c.empty() || c == ".") {
            // nothing
        } else if (c == "..") {
            if (!out.parts.empty() && out.parts.back() != "..")
                out.parts.pop_back();
            else if (!out.absolute)
                out.parts.push_back(c);
        } else {
            out.parts.push_back(c);
        }
        i = j + 1;
    }
    return out;
}

void append_component(std::string& path, std::string_view part) {
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(part);
}

std::string join_parts(std::string base, const std::vector<std::string_view>& parts, size_t from,
                       size_t to) {
    for (size_t i = from; i < to; ++i) append_component(base, parts[i]);
    return base;
}

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.empty() ? "." : p.c_str(), &st) == 0;
}

// Case folding for file names: ASCII and the Latin-1 letters (U+00C0..U+00DE
// without the multiplication sign U+00D7). Bytes that are not UTF-8 compare
// exactly, as values outside the Unicode range.
uint32_t fold(uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    return cp;
}

uint32_t next_folded(std::string_view s, size_t& i) {
    size_t at = i;
    int32_t cp = plat_utf8_decode(s, i);
    if (cp < 0) return 0x200000u + static_cast<unsigned char>(s[at]);
    return fold(uint32_t(cp));
}

// The entries of `dir` that equal `name` without regard to case, in byte
// order, so that the answer does not depend on the order of the directory.
std::vector<std::string> scan_nocase(const std::string& dir, std::string_view name) {
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return found;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (plat_name_equal_nocase(n, name)) found.emplace_back(n);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

// Continues `cur` with parts[i..]: a part that exists as written is taken;
// otherwise the entry that matches it without regard to case. Where no entry
// matches, that part and the rest stay as written and `all_found` becomes
// false. When several spellings of a folder exist, the first one under which
// the rest is found wins. `missing` says that parts[i] is known not to exist
// as written.
std::string resolve_rest(std::string cur, const std::vector<std::string_view>& parts, size_t i,
                         bool missing, bool& all_found) {
    const size_t n = parts.size();
    for (; i < n; ++i, missing = false) {
        if (!missing) {
            std::string exact = cur;
            append_component(exact, parts[i]);
            if (exists(exact)) {
                cur = std::move(exact);
                continue;
            }
        }
        std::vector<std::string> matches;
        if (parts[i] != "..") matches = scan_nocase(cur, parts[i]);
        if (matches.empty()) {
            all_found = false;
            for (size_t j = i; j < n; ++j) append_component(cur, parts[j]);
            return cur;
        }
        if (matches.size() > 1 && i + 1 < n) {
            std::string first;
            for (const std::string& m : matches) {
                std::string next = cur;
                append_component(next, m);
                bool found = true;
                std::string r = resolve_rest(std::move(next), parts, i + 1, false, found);
                if (found) {
                    all_found = true;
                    return r;
                }
                if (first.empty()) first = std::move(r);
            }
            all_found = false;
            return first;
        }
        append_component(cur, matches.front());
    }
    all_found = true;
    return cur;
}

// `base` (taken as it is) followed by `parts`, looked up as above.
std::string resolve(const std::string& base, const std::vector<std::string_view>& parts,
                    bool& all_found) {
    all_found = true;
    const size_t n = parts.size();
    std::string full = join_parts(base, parts, 0, n);
    if (exists(full)) return full;
    if (n == 0) {
        all_found = false;
        return full;
    }
    // Longest prefix that exists as written: usually only the last one or
    // two components differ in case, so search from the end.
    size_t k = n - 1;
    std::string cur;
    for (;; --k) {
        cur = join_parts(base, parts, 0, k);
        if (k == 0 || exists(cur)) break;
    }
    return resolve_rest(std::move(cur), parts, k, true, all_found);
}

// The drive table, parsed once per value of TROVDRIVES.
struct DriveTable {
    std::string source;
    bool valid = false;
    std::vector<PLAT_DRIVE> drives;
};

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

std::string clean_root(std::string_view root) {
    Split sp = split_fold(root, false);
    std::string out = sp.absolute ? "/" : "";
    for (auto p : sp.parts) append_component(out, p);
    if (out.empty()) out = ".";
    return out;
}

std::vector<PLAT_DRIVE> parse_drives(std::string_view value) {
    std::vector<PLAT_DRIVE> out;
    size_t i = 0;
    while (i <= value.size()) {
        size_t j = value.find(';', i);
        if (j == std::string_view::npos) j = value.size();
        std::string entry = trim(value.substr(i, j - i));
        i = j + 1;
        // "L:=folder[,net][,label=NAME]"
        if (entry.size() < 4 || !is_drive_prefix(entry) || entry[2] != '=') continue;
        PLAT_DRIVE d{};
        d.letter = upper_ascii(entry[0]);
        d.network = false;
        std::string_view rest = std::string_view(entry).substr(3);
        size_t comma = rest.find(',');
        std::string root = trim(rest.substr(0, comma));
        if (root.empty()) continue;
        d.root = clean_root(plat_cp850_to_utf8(root));
        while (comma != std::string_view::npos) {
            size_t next = rest.find(',', comma + 1);
            std::string opt = trim(rest.substr(comma + 1, next == std::string_view::npos
                                                               ? std::string_view::npos
                                                               : next - comma - 1));
            if (opt == "net")
                d.network = true;
            else if (opt.rfind("label=", 0) == 0)
                d.label = opt.substr(6);
            comma = next;
        }
        // A later entry for the same letter replaces the earlier one.
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const PLAT_DRIVE& o) { return o.letter == d.letter; });
        if (same != out.end())
            *same = std::move(d);
        else
            out.push_back(std::move(d));
    }
    return out;
}

// Runs `use` on the current drive table, under the lock of the cache.
template <class F> auto with_drives(F use) {
    static std::mutex lock;
    static DriveTable cache;
    std::string value;
    if (!plat_env_get("TROVDRIVES", value) || trim(value).empty()) value = "C:=/";
    std::lock_guard<std::mutex> g(lock);
    if (!cache.valid || cache.source != value) {
        cache.drives = parse_drives(value);
        cache.source = std::move(value);
        cache.valid = true;
    }
    return use(static_cast<const std::vector<PLAT_DRIVE>&>(cache.drives));
}

} // namespace

bool plat_name_equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && a == b) return true;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (next_folded(a, i) != next_folded(b, j)) return false;
    return i == a.size() && j == b.size();
}

bool plat_drive_lookup(char letter, PLAT_DRIVE* out) {
    char up = upper_ascii(letter);
    return with_drives([&](const std::vector<PLAT_DRIVE>& drives) {
        for (const PLAT_DRIVE& d : drives) {
            if (d.letter == up) {
                if (out) *out = d;
                return true;
            }
        }
        return false;
    });
}

bool plat_drive_of_native(std::string_view native, PLAT_DRIVE* out) {
    Split sp = split_fold(native, false);
    if (!sp.absolute) return false;
    std::string path = "/";
    for (auto p : sp.parts) append_component(path, p);
    return with_drives([&](const std::vector<PLAT_DRIVE>& drives) {
        const PLAT_DRIVE* best = nullptr;
        for (const PLAT_DRIVE& d : drives) {
            bool holds;
            if (d.root == "/")
                holds = true;
            else
                holds = path.size() >= d.root.size() &&
                        path.compare(0, d.root.size(), d.root) == 0 &&
                        (path.size() == d.root.size() || path[d.root.size()] == '/');
            if (holds && (!best || d.root.size() > best->root.size())) best = &d;
        }
        if (!best) return false;
        if (out) *out = *best;
        return true;
    });
}

std::string plat_path_normalize(std::string_view path) {
    if (path.empty()) return std::string();
    std::string out;
    std::string_view rest = path;
    bool drive = is_drive_prefix(path);
    if (drive) {
        out.assign(path.substr(0, 2));
        rest = path.substr(2);
    }
    Split sp = split_fold(rest, true);
    if (sp.absolute) out += '/';
    for (size_t i = 0; i < sp.parts.size(); ++i) {
        if (i) out += '/';
        out.append(sp.parts[i]);
    }
    if (out.empty()) out = ".";
    return out;
}

bool plat_path_is_absolute(std::string_view syspath) {
    return is_drive_prefix(syspath) || (!syspath.empty() && is_sep(syspath[0], true));
}

int plat_path_to_native(std::string_view syspath, std::string& native, std::string* why) {
    if (syspath.empty()) {
        if (why) *why = CP850("Leerer Pfadname");
        return PLAT_PATH_EMPTY;
    }
    std::string base;
    std::string_view rest = syspath;
    bool rooted = false;
    if (is_drive_prefix(syspath)) {
        PLAT_DRIVE d;
        if (!plat_drive_lookup(syspath[0], &d)) {
            if (why) {
                *why = CP850("Unbekanntes Laufwerk ");
                *why += upper_ascii(syspath[0]);
                *why += ':';
            }
            return PLAT_PATH_BAD_DRIVE;
        }
        base = d.root;
        rest = syspath.substr(2);
        // "C:NAME" has no current folder per drive here: it names the same
        // as "C:\NAME", and ".." never climbs above the drive's root.
        rooted = true;
    } else if (is_sep(syspath[0], true)) {
        base = "/";
    }
    // CP850 to UTF-8 leaves the ASCII bytes ('\', '/', '.') where they are.
    std::string utf8 = plat_cp850_to_utf8(rest);
    Split sp = split_fold(utf8, true, rooted);
    if (sp.parts.empty() && base.empty()) {
        native = ".";
        return PLAT_PATH_OK;
    }
    bool found;
    native = resolve(base, sp.parts, found);
    return PLAT_PATH_OK;
}

std::string plat_native(std::string_view syspath) {
    std::string out;
    if (plat_path_to_native(syspath, out) == PLAT_PATH_OK) return out;
    out = plat_cp850_to_utf8(syspath);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string plat_path_from_native(std::string_view native) { return plat_utf8_to_cp850(native); }

bool plat_path_inside(std::string_view folder, std::string_view name) {
    (void)folder; // the check is lexical: only the name can leave
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (is_sep(name[0], true) || is_drive_prefix(name)) return false;
    // Depth below the folder after each component; a name that climbs out
    // and comes back ("a/../../dir/x") is refused as well.
    int depth = 0;
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = i;
        while (j < name.size() && !is_sep(name[j], true)) ++j;
        std::string_view c = name.substr(i, j - i);
        if (c == "..") {
            if (--depth < 0) return false;
        } else if (!c.empty() && c != ".") {
            ++depth;
        }
        i = j + 1;
    }
    return depth > 0;
}

int plat_path_join_inside(std::string_view folder, std::string_view name, std::string& out) {
    if (!plat_path_inside(folder, name)) return PLAT_PATH_OUTSIDE;
    std::string result = folder.empty() ? std::string() : plat_path_normalize(folder);
    Split sp = split_fold(name, true);
    for (auto p : sp.parts) append_component(result, p);
    out = std::move(result);
    return PLAT_PATH_OK;
}

bool plat_path_find_nocase(std::string_view native, std::string& out) {
    if (native.empty()) return false;
    Split sp = split_fold(native, false);
    std::string base = sp.absolute ? "/" : "";
    bool found;
    out = resolve(base, sp.parts, found);
    if (out.empty()) out = ".";
    return found;
}
