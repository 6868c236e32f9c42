/*
 * Turns a compiled help file into a folder of plain files and finds the page to show in it. An
 * argument is first split into file, page and anchor; chm_unpack then has 7za list and extract the
 * archive into a cache folder, and the page functions search that folder, so unpacking has to come
 * first. The found path finally becomes a file URL. Runs share state through the cache on disk: an
 * entry counts as complete once it holds the marker file ".vollstaendig". Archive names are
 * checked before extraction, and page names again when they are resolved.
 */
#include "chm.h"

#include <plat/clock.h>
#include <plat/fs.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/text.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// An unreadable file gives an empty string, which the listing parser reports as failure and the
// topic reader as no topic.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// File names are converted before they join the CP850 literals, so that a message has one encoding
// throughout.
std::string cp850(const std::string& utf8) {
    return plat_utf8_to_cp850(utf8);
}

// Runs a program by argv with stdin from /dev/null (7za must never wait for
// a password) and its output into `out_file`; its exit code, -1 when it
// could not start.
int run(const std::vector<std::string>& argv, const std::string& out_file) {
    int null_fd = plat_fs_open("/dev/null", PLAT_FS_READ);
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.stdin_fd = null_fd;
    o.output_file = out_file.c_str();
    PLAT_PROC proc;
    int rc = plat_spawn(argv, &o, &proc);
    // Closed on both paths, whether or not the program started.
    if (null_fd >= 0) plat_fs_close(null_fd);
    if (rc != 0) return -1;
    return plat_proc_wait(&proc);
}

// A fresh folder of our own beside the cache entries.
bool make_work_folder(const std::string& base, std::string& out) {
    std::error_code ec;
    for (int i = 0; i < 100; ++i) {
        std::string name = base + "/.neu-" + std::to_string(plat_clock_ms()) + "-" + std::to_string(plat_rand15());
        // create_directory returns false for a name that already exists, so true proves the folder
        // was made by this call. A collision just leads to another name, up to 100 times. Lying
        // under the cache folder also lets the result be moved into place by a plain rename.
        if (fs::create_directory(name, ec)) {
            fs::permissions(name, fs::perms::owner_all, ec);
            out = name;
            return true;
        }
    }
    return false;
}

// Everything that was unpacked is a plain file or folder inside `folder`.
bool tree_safe(const std::string& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // symlink_status looks at the link itself; status would follow it and report the target as
        // a plain file.
        fs::file_status st = it->symlink_status(ec);
        if (ec) return false;
        if (!fs::is_regular_file(st) && !fs::is_directory(st)) return false;
    }
    // An error also ends the loop, so it must be told apart from a finished walk here. A folder
    // that doesn't exist gives false too.
    return !ec;
}

bool is_page_name(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto ends = [&](const char* s) {
        std::string e = s;
        // The name must be longer than the extension: "A.HTM" is a page, ".htm" alone is not.
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    return ends(".htm") || ends(".html");
}

// The real file inside the folder; false when the name would leave it or
// lead through a link.
bool inside_file(const std::string& folder, const std::string& name, std::string& out) {
    std::string joined;
    if (plat_path_join_inside(folder, name, joined) != PLAT_PATH_OK) return false;
    std::string real;
    // Links in help files may differ in case from the names on disk, so the name is looked up
    // without regard to case.
    if (!plat_path_find_nocase(joined, real)) return false;
    std::error_code ec;
    // Both paths are resolved through links before they are compared, since a comparison of the
    // names alone would miss a link leading out.
    fs::path canon_folder = fs::canonical(folder, ec);
    if (ec) return false;
    fs::path canon = fs::canonical(real, ec);
    if (ec || !fs::is_regular_file(canon, ec)) return false;
    // The slash is needed for the prefix test: without it, folder "/c/a" would also accept
    // "/c/ab/x.htm".
    std::string f = canon_folder.string() + "/";
    if (canon.string().compare(0, f.size(), f) != 0) return false;
    out = canon.string();
    return true;
}

} // namespace

// Splits "h.chm::/a/b.htm#top" into file "h.chm", page "a/b.htm" and anchor "top". Without "::"
// the whole argument is the file, including any '#'.
CHM_REQUEST chm_parse_argument(const std::string& arg) {
    CHM_REQUEST r;
    size_t cc = arg.find("::");
    r.file = arg.substr(0, cc);
    if (cc == std::string::npos) return r;
    std::string rest = arg.substr(cc + 2);
    size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        r.anchor = rest.substr(hash + 1);
        rest.resize(hash);
    }
    // The page is later joined to the unpack folder, so leading slashes go. A page of slashes
    // alone becomes empty.
    size_t start = rest.find_first_not_of("/\\");
    r.page = start == std::string::npos ? "" : rest.substr(start);
    return r;
}

// Reads the "key = value" blocks of 7za's technical listing. Returns false when no entry was
// found.
bool chm_parse_listing(const std::string& listing, std::vector<CHM_ENTRY>& entries) {
    entries.clear();
    std::istringstream in(listing);
    std::string line;
    bool body = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!body) {
            // The lines before this rule describe the archive itself, with a Path of its own that
            // must not become an entry.
            body = line == "----------";
            continue;
        }
        // Splits at the first " = ", so a path that contains the same characters stays whole in
        // the value.
        size_t eq = line.find(" = ");
        std::string key = eq == std::string::npos ? line : line.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : line.substr(eq + 3);
        if (key == "Path") {
            // Path opens a new block; the keys that follow belong to this entry until the next
            // Path.
            entries.push_back({});
            entries.back().path = value;
            continue;
        }
        if (entries.empty()) continue;
        CHM_ENTRY& e = entries.back();
        if (key == "Folder") {
            e.folder = value == "+";
        } else if (key == "Attributes") {
            // "D", "A", ... then the Unix mode as ls shows it: "lrwxrwxrwx"
            std::istringstream words(value);
            std::string w;
            while (words >> w) {
                // The word must consist of attribute letters alone, so "DA" marks a folder.
                if (w[0] == 'D' && w.find_first_not_of("DRHSA_") == std::string::npos) e.folder = true;
                if (w.size() == 10 && w[0] == 'l') e.link = true;
            }
        } else if ((key == "Symbolic Link" || key == "Hard Link" || key == "Link") && !value.empty()) {
            e.link = true;
        }
    }
    return !entries.empty();
}

// Judges a listed name by its text alone, before anything exists on disk. Refuses links, empty
// names, embedded zeros, absolute paths, drive prefixes such as "C:" and any ".." segment.
bool chm_entry_safe(const CHM_ENTRY& e) {
    const std::string& p = e.path;
    if (e.link || p.empty()) return false;
    if (p.find('\0') != std::string::npos) return false;
    if (p[0] == '/' || p[0] == '\\') return false;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') return false;
    size_t start = 0;
    while (start <= p.size()) {
        // Both slashes separate segments. In "a\..\b" the second segment runs from 2 to 4 and is
        // "..", so the name is refused; "a/..b" passes, because its last segment has three
        // characters.
        size_t end = p.find_first_of("/\\", start);
        if (end == std::string::npos) end = p.size();
        if (p.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return plat_path_inside("/x", p);
}

// On success `folder` names a complete cache entry; on failure `why` holds the message for the
// user, and `folder` may already be set to the intended name.
bool chm_unpack(const std::string& archive_in, const std::string& cache_base, std::string& folder, std::string& why) {
    std::error_code ec;
    fs::path archive = fs::absolute(archive_in, ec);
    fs::file_status st = fs::status(archive, ec);
    if (ec || !fs::is_regular_file(st)) {
        why = CP850("Hilfedatei \"") + cp850(archive_in) + CP850("\" nicht gefunden.");
        return false;
    }
    uintmax_t size = fs::file_size(archive, ec);
    auto mtime = fs::last_write_time(archive, ec);
    long long stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::file_clock::to_sys(mtime).time_since_epoch())
                         .count();
    std::string name = archive.filename().string();
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // Size and modification time in seconds are part of the name, so a changed help file gets a
    // new entry: "h.chm" with 1200 bytes and stamp 5000 becomes "h.chm-1200-5000".
    folder = cache_base + "/" + name + "-" + std::to_string(size) + "-" + std::to_string(stamp);

    // A complete entry of an earlier run is taken as it is.
    if (fs::exists(folder + "/.vollstaendig", ec)) return true;

    fs::create_directories(cache_base, ec);
    std::string work;
    if (!make_work_folder(cache_base, work)) {
        why = CP850("Zwischenablage im Ordner \"") + cp850(cache_base) + CP850("\" kann nicht angelegt werden.");
        return false;
    }
    // Removes the work folder on every return from here on. After a successful rename the contents
    // have moved out, and what goes is the 7za output and any replaced entry. The error code keeps
    // the destructor from throwing.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } cleanup{work};

    std::string seven;
    if (!plat_find_program("7za", seven)) {
        why = CP850("7za nicht gefunden (Paket p7zip-full): die Hilfe kann nicht entpackt werden.");
        return false;
    }
    // First the listing: every name is checked before anything is written.
    std::string list_file = work + "/liste.txt";
    // "--" ends the options, so what follows is taken as a file name.
    if (run({seven, "l", "-slt", "--", archive.string()}, list_file) != 0) {
        why = CP850("Hilfedatei \"") + cp850(archive.string()) + CP850("\" kann nicht gelesen werden.");
        return false;
    }
    std::vector<CHM_ENTRY> entries;
    if (!chm_parse_listing(slurp(list_file), entries)) {
        why = CP850("Hilfedatei \"") + cp850(archive.string()) + CP850("\" ist leer oder beschädigt.");
        return false;
    }
    for (const CHM_ENTRY& e : entries) {
        // One refused entry rejects the whole archive, not just that file.
        if (!chm_entry_safe(e)) {
            why = CP850("Hilfedatei \"") + cp850(archive.string()) + CP850("\" enthält den unzulässigen Eintrag \"") +
                  cp850(e.path) + CP850("\"; nichts entpackt.");
            return false;
        }
    }
    std::string out = work + "/inhalt";
    // -y answers questions that would otherwise wait for input. The tree is checked again
    // afterwards, because the listing only told what 7za announced, not what it wrote.
    if (run({seven, "x", "-y", "-bd", "-o" + out, "--", archive.string()}, work + "/entpacken.txt") != 0 ||
        !tree_safe(out)) {
        why = CP850("Hilfedatei \"") + cp850(archive.string()) + CP850("\" kann nicht entpackt werden.");
        return false;
    }
    fs::create_directories(out, ec);
    // The marker is set while the folder still has its work name, so it appears in the cache
    // together with the contents. Setting it after the rename would let another run see a full
    // folder as incomplete.
    if (!std::ofstream(out + "/.vollstaendig")) {
        why = CP850("Ordner \"") + cp850(out) + CP850("\" ist nicht beschreibbar.");
        return false;
    }
    // Must not replace an existing entry, since another run may already be showing pages from it.
    int rc = plat_fs_rename_noreplace(out.c_str(), folder.c_str());
    if (rc == -EEXIST || rc == -ENOTEMPTY) {
        // Another hh got there first; a half entry left by a crash is replaced.
        if (fs::exists(folder + "/.vollstaendig", ec)) return true;
        // The incomplete entry is moved into the work folder, where the cleanup deletes it, and
        // the rename is tried once more.
        std::string old = work + "/alt";
        if (plat_fs_rename_noreplace(folder.c_str(), old.c_str()) == 0)
            rc = plat_fs_rename_noreplace(out.c_str(), folder.c_str());
    }
    // A failed rename is still a success if a complete entry now stands there, put in place by
    // another run.
    if (rc != 0 && !fs::exists(folder + "/.vollstaendig", ec)) {
        why = CP850("Ordner \"") + cp850(folder) + CP850("\" kann nicht angelegt werden.");
        return false;
    }
    return true;
}

// `out` receives the resolved path of a regular file within the folder; case in `page` doesn't
// matter.
bool chm_find_page(const std::string& folder, const std::string& page, std::string& out) {
    return inside_file(folder, page, out);
}

// Reads the default topic from the contents of #SYSTEM; an empty string means there is none.
std::string chm_default_topic(const std::string& sys) {
    // A version word, then records: code (16 bit), length (16 bit), data.
    size_t pos = 4;
    while (pos + 4 <= sys.size()) {
        // Low byte first: the bytes 02 00 give code 2. The casts keep bytes from 0x80 up from
        // turning negative.
        unsigned code = static_cast<unsigned char>(sys[pos]) | static_cast<unsigned char>(sys[pos + 1]) << 8;
        size_t len = static_cast<unsigned char>(sys[pos + 2]) | static_cast<unsigned char>(sys[pos + 3]) << 8;
        pos += 4;
        // A record that claims more data than is left ends the search.
        if (pos + len > sys.size()) break;
        if (code == 2) {
            std::string topic = sys.substr(pos, len);
            // The text is cut at its terminating zero: ten bytes "index.htm\0" give nine
            // characters.
            size_t nul = topic.find('\0');
            if (nul != std::string::npos) topic.resize(nul);
            return topic;
        }
        pos += len;
    }
    return std::string();
}

// Tries the topic named in #SYSTEM, then the usual index names, then the first page found. Each
// candidate goes through inside_file, so a topic that is missing or leads outside just falls to
// the next try.
bool chm_start_page(const std::string& folder, std::string& out) {
    std::string sys;
    if (plat_path_find_nocase(folder + "/#SYSTEM", sys)) {
        std::string topic = chm_default_topic(slurp(sys));
        // The topic may carry an anchor, which is no part of the file name.
        size_t hash = topic.find('#');
        if (hash != std::string::npos) topic.resize(hash);
        size_t start = topic.find_first_not_of("/\\");
        if (start != std::string::npos && inside_file(folder, topic.substr(start), out)) return true;
    }
    for (const char* name : {"index.htm", "index.html"})
        if (inside_file(folder, name, out)) return true;
    std::vector<std::string> pages;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && is_page_name(it->path().filename().string()))
            pages.push_back(fs::relative(it->path(), folder, ec).string());
    }
    // Pages of the top folder before those of sub-folders, each by name.
    std::sort(pages.begin(), pages.end(), [](const std::string& a, const std::string& b) {
        // The number of slashes is the depth: "z.htm" with 0 comes before "a/b.htm" with 1. The
        // fixed order makes the choice independent of how the directory lists its files.
        size_t da = std::count(a.begin(), a.end(), '/'), db = std::count(b.begin(), b.end(), '/');
        return da != db ? da < db : a < b;
    });
    for (const std::string& p : pages)
        if (inside_file(folder, p, out)) return true;
    return false;
}

std::string chm_file_url(const std::string& path, const std::string& anchor) {
    static const char hex[] = "0123456789ABCDEF";
    auto encode = [&](const std::string& s, bool keep_slash) {
        std::string r;
        // Works on unsigned bytes, as a negative char would index outside the hex table. In UTF-8
        // a character beyond ASCII becomes several escapes, U+00E4 for instance "%C3%A4".
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keep_slash && c == '/')) {
                r += char(c);
            } else {
                r += '%';
                r += hex[c >> 4];
                r += hex[c & 15];
            }
        }
        return r;
    };
    std::string url = "file://" + encode(path, true);
    // In the anchor a slash is escaped too; in the path it has to stay as separator.
    if (!anchor.empty()) url += "#" + encode(anchor, false);
    return url;
}
