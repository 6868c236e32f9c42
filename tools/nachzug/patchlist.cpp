// The patch list: its words, the comparison with the installation, the
// patch file names and their display texts, and the patches' web pages.
#include "nachzug.h"
#include "plat/text.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// lstat does not follow links, so a symbolic link to a folder does not count as a folder.
bool is_dir(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "%d.%d"
bool parse_version(const std::string& w, int& major, int& minor) {
    // The extra %c catches trailing characters: "2.10" converts 2 values and is taken, "2.10a"
    // converts 3 and is refused.
    char tail;
    return sscanf(w.c_str(), "%d.%d%c", &major, &minor, &tail) == 2;
}

bool parse_three(const std::string& w, int* v) {
    char tail;
    return sscanf(w.c_str(), "%d.%d.%d%c", &v[0], &v[1], &v[2], &tail) == 3;
}

int letter_value(char c) { return Build_Value(0, c); }

} // namespace

// Words before the marker are skipped, so a response header in front of the list does no harm.
// False comes only from a missing marker or another version; a malformed entry ends the reading,
// but the entries before it stay and the result is still true.
bool Read_Patch_List_Text(const std::string& text, std::vector<PATCH_LIST_ENTRY>& entries) {
    entries.clear();
    std::istringstream in(text);
    std::string w;
    bool found = false;
    while (in >> w) {
        if (w == "NACHZUG-VERSION:") {
            found = true;
            break;
        }
    }
    if (!found) return false;
    std::string version;
    if (!(in >> version) || version != "1") return false;
    std::string rest;
    std::getline(in, rest); // the rest of the version's line
    std::vector<std::string> words;
    while (in >> w) words.push_back(w);
    size_t i = 0;
    auto next = [&](std::string& out) {
        if (i >= words.size()) return false;
        out = words[i++];
        return true;
    };
    while (entries.size() < 150 && i < words.size()) {
        std::string first = words[i];
        if (first == "NACHZUG-READY") break;
        // A word of one character stands for an empty entry, which keeps its place in the vector
        // but is passed over by the comparison and yields no patch name. A "{" right after the
        // first entry ends the list instead.
        if (first.size() == 1) {
            if (first == "{" && entries.size() == 1) break;
            i++;
            PATCH_LIST_ENTRY e;
            e.empty = true;
            entries.push_back(e);
            continue;
        }
        PATCH_LIST_ENTRY e;
        std::string name, folder, newest, three, oldest;
        size_t start = i;
        // An entry needs five words: name, folder, newest build, a three-part number and the
        // oldest patchable build. An incomplete group at the end is dropped.
        if (!next(name) || !next(folder) || !next(newest) || !next(three) || !next(oldest)) {
            i = start;
            break;
        }
        e.name = name.substr(0, 31);
        e.folder = folder;
        bool ok = parse_three(three, e.unused);
        if (name == "QVE") {
            e.system = true;
            ok = ok && parse_version(newest, e.build, e.minor) && parse_version(oldest, e.old_build, e.old_minor);
        } else {
            ok = ok && sscanf(newest.c_str(), "%d/%d-", &e.month, &e.year) == 2;
            int m, y;
            // With newest "3/2001-12b" and oldest "10a" the entry gets month 3, year 2001, build
            // 12b and old build 10a. m and y only take the values that the sscanf above has
            // already stored.
            ok = ok && Parse_Release_Build(newest, m, y, e.build, e.letter) && Parse_Build(oldest, e.old_build, e.old_letter);
        }
        if (!ok) break;
        // The block in braces is optional. Alternatives beyond the ninth are read but not kept, so
        // that the reading still reaches the closing brace.
        if (i < words.size() && words[i] == "{") {
            i++;
            bool closed = false;
            while (i < words.size()) {
                std::string a = words[i++];
                if (a == "}") {
                    closed = true;
                    break;
                }
                if (a == "/") {
                    e.no_predecessor = 1;
                    continue;
                }
                if (e.alternatives.size() < 9) e.alternatives.push_back(a.substr(0, 8));
            }
            // Without a closing brace the block has used up all the words; the entry itself is
            // kept.
            if (!closed) {
                entries.push_back(e);
                break;
            }
        }
        entries.push_back(e);
    }
    return true;
}

// Sets state to 0 (nothing to do), 1 (the patch fits), 2 (installed build older than the oldest
// patchable), 3 (an older release) or 4 (only an alternative folder exists). With an error set,
// installed and state stay 0. Only state 1 leads to a patch later.
void Compare_Entries(std::vector<PATCH_LIST_ENTRY>& entries, const std::string& trovwin) {
    for (auto& e : entries) {
        e.installed = e.state = e.error = 0;
        if (e.empty) continue;
        if (e.system) {
            std::ifstream in(trovwin + "/DATA/VERSION");
            std::string line;
            if (!in || !std::getline(in, line)) {
                e.error = 1;
                continue;
            }
            if (sscanf(line.c_str(), "QVE - Version: %d.%d", &e.inst_build, &e.inst_minor) != 2) {
                e.error = 4;
                continue;
            }
            e.installed = 1;
            // Major and minor are compared as whole numbers, so 2.10 is above 2.9. For a patch
            // from 2.5 to 2.10, an installed 2.7 gives state 1, 2.4 gives state 2 and 2.10 leaves
            // state 0.
            bool below = e.inst_build < e.build || (e.inst_build == e.build && e.inst_minor < e.minor);
            bool patchable = e.inst_build > e.old_build || (e.inst_build == e.old_build && e.inst_minor >= e.old_minor);
            if (below) e.state = patchable ? 1 : 2;
            continue;
        }
        std::string folder = trovwin + "/EXEC/" + e.folder;
        // A folder word with a slash, or "..", is treated as a missing folder, so that the list
        // cannot lead out of EXEC. The alternatives get the same check.
        if (e.folder.find('/') != std::string::npos || e.folder == ".." || !is_dir(folder)) {
            for (const auto& a : e.alternatives) {
                if (a.find('/') == std::string::npos && a != ".." && is_dir(trovwin + "/EXEC/" + a)) {
                    e.installed = 1;
                    e.state = 4;
                    break;
                }
            }
            continue;
        }
        std::vector<std::string> texts;
        // Exactly three texts are required, which also makes the access to texts[1] below valid.
        if (Read_Prog_Id(folder + "/PROG.ID", texts) != 3) {
            e.error = 1;
            continue;
        }
        if (texts[1].compare(0, e.name.size(), e.name) != 0) {
            e.error = 3;
            continue;
        }
        // Drops the name and the one character after it: for the name "ABC", the text "ABC
        // 3/2001-12b" leaves "3/2001-12b".
        std::string behind = texts[1].size() > e.name.size() + 1 ? texts[1].substr(e.name.size() + 1) : "";
        int number;
        char letter;
        int m, y, b;
        char l, tail;
        // Three values are enough, because the build letter may be missing: "3/2001-12" passes,
        // "3/2001" gives error 4.
        if (sscanf(behind.c_str(), "%d/%d-%d%c", &m, &y, &b, &l) < 4 && sscanf(behind.c_str(), "%d/%d-%d%c", &m, &y, &b, &tail) < 3) {
            e.error = 4;
            continue;
        }
        Parse_Release_Build(behind, e.inst_month, e.inst_year, number, letter);
        e.inst_build = number;
        e.inst_letter = letter;
        e.installed = 1;
        if (e.inst_month == e.month && e.inst_year == e.year) {
            // Builds compare as number * 100 + letter. For a patch from 12a (1201) to 14a (1401),
            // an installed 12b (1202) gives state 1, 11c (1103) gives state 2 and 14a gives state
            // 0.
            int inst = Build_Value(number, letter);
            if (inst >= Build_Value(e.build, e.letter)) e.state = 0;
            else e.state = inst >= Build_Value(e.old_build, e.old_letter) ? 1 : 2;
        } else {
            // A patch works only within one release: an older release gets state 3, a newer one
            // needs nothing.
            bool older = e.inst_year < e.year || (e.inst_year == e.year && e.inst_month < e.month);
            e.state = older ? 3 : 0;
        }
    }
}

// Returns 1 for a valid list without entries as well; 0 means that the text is not a usable list.
int Compare_Patch_List_Text(const std::string& text, const std::string& trovwin,
                            std::vector<PATCH_LIST_ENTRY>& entries) {
    plat_message(stdout, "3. Versionsinformationen vergleichen\n");
    if (!Read_Patch_List_Text(text, entries)) return 0;
    if (!entries.empty()) {
        plat_message(stdout, "4. Installationszustand \x81" "berpr\x81" "fen\n");
        Compare_Entries(entries, trovwin);
    }
    return 1;
}

int Compare_Patch_List(const std::string& list_file, const std::string& trovwin,
                       std::vector<PATCH_LIST_ENTRY>& entries) {
    std::ifstream in(list_file, std::ios::binary);
    if (!in) {
        plat_message(stdout, "3. Versionsinformationen vergleichen\n");
        return 0;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Compare_Patch_List_Text(ss.str(), trovwin, entries);
}

// Add_Patch_Entry takes these names apart again, so the two must change together. ABC 3/2001 from
// 10a to 12b becomes "ABC-3_2001-10a-12b.exe"; the underscore replaces the slash, which a file
// name cannot hold.
std::string Patch_File_Name(const PATCH_LIST_ENTRY& e) {
    if (e.empty) return "";
    char buf[128];
    if (!e.system) {
        // A missing letter is 0, and %c would write it as the end of the string and cut the name
        // off there. A blank takes its place and is removed below.
        snprintf(buf, sizeof buf, "%s-%d_%d-%d%c-%d%c.exe", e.name.c_str(), e.month, e.year, e.old_build,
                 e.old_letter ? e.old_letter : ' ', e.build, e.letter ? e.letter : ' ');
        // A missing letter leaves nothing in the name.
        std::string t;
        for (const char* c = buf; *c; ++c)
            if (*c != ' ') t += *c;
        return t;
    }
    // Below major 3 the name carries one major number: 2.5 to 2.7 gives "QVE-2-5-7.exe". From 3 on
    // it has both, with minors of at least two digits: 3.05 to 3.12 gives "QVE-3-05-3-12.exe".
    if (e.build < 3) snprintf(buf, sizeof buf, "QVE-%d-%d-%d.exe", e.build, e.old_minor, e.minor);
    else snprintf(buf, sizeof buf, "QVE-%d-%02d-%d-%02d.exe", e.old_build, e.old_minor, e.build, e.minor);
    return buf;
}

std::vector<std::string> Patch_File_Names(const std::vector<PATCH_LIST_ENTRY>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        if (e.installed && e.state == 1) names.push_back(Patch_File_Name(e));
    (void)letter_value;
    return names;
}

// Copies the list's own values rather than those parsed from the file name. Patch_Signed_Text
// prints them, so a change in how from_value or to_value is computed makes existing signatures
// fail.
void Bind_Patch_Entry(PATCH_ENTRY& p, const PATCH_LIST_ENTRY& e) {
    p.bound = true;
    p.system = e.system;
    p.program = e.name;
    char buf[32];
    if (e.system) {
        p.month = p.year = 0;
        snprintf(buf, sizeof buf, "%d.%d", e.old_build, e.old_minor);
        p.from_value = System_Version_Value(atof(buf));
        snprintf(buf, sizeof buf, "%d.%d", e.build, e.minor);
        p.to_value = System_Version_Value(atof(buf));
    } else {
        p.month = e.month;
        p.year = e.year;
        p.from_value = Build_Value(e.old_build, e.old_letter);
        p.to_value = Build_Value(e.build, e.letter);
    }
}

// The signature covers this text byte for byte, so wording, order and line ends are fixed. For an
// entry from 10a to 12b of 3/2001 the last lines read "VERSION 3/2001", "VON 1001" and "NACH
// 1202", then an empty line that ends the text.
std::string Patch_Signed_Text(const PATCH_ENTRY& p) {
    char buf[64];
    std::string t = "NACHZUG-PATCH 1\nDATEI " + p.file + "\nPROGRAMM " + p.program + "\n";
    snprintf(buf, sizeof buf, "VERSION %d/%d\nVON %d\nNACH %d\n\n", p.month, p.year, p.from_value, p.to_value);
    return t + buf;
}

bool Patch_Name_Safe(const std::string& name) {
    if (name.empty() || name.size() > 65 || name == "." || name == "..") return false;
    for (char c : name)
        if (!(isalnum((unsigned char)c) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

// Product, version, from and to are read out of the file name; bound stays false until
// Bind_Patch_Entry runs on the new entry.
bool Add_Patch_Entry(const std::string& name, std::vector<PATCH_ENTRY>& patches) {
    if (!Patch_Name_Safe(name)) {
        plat_message(stdout, "Patch-Name verworfen: %s\n", name.c_str());
        return false;
    }
    PATCH_ENTRY p;
    p.file = name;
    auto upto = [](const std::string& s, size_t from, char end) {
        size_t k = s.find(end, from);
        return s.substr(from, k == std::string::npos ? std::string::npos : k - from);
    };
    if (name.rfind("QVE", 0) == 0) {
        p.product = "QVE";
        std::vector<std::string> parts;
        std::string stem = upto(name, 0, '.');
        size_t k = 0;
        while (k != std::string::npos) {
            size_t d = stem.find('-', k);
            parts.push_back(stem.substr(k, d == std::string::npos ? std::string::npos : d - k));
            k = d == std::string::npos ? d : d + 1;
        }
        // The number of parts tells the two QVE forms apart: five parts "QVE-3-05-3-12" give 3.05
        // -> 3.12, while four parts "QVE-2-5-7" share the major and give 2.5 -> 2.7.
        if (parts.size() >= 5) {
            p.from = parts[1] + "." + parts[2];
            p.to = parts[3] + "." + parts[4];
        } else if (parts.size() == 4) {
            p.from = parts[1] + "." + parts[2];
            p.to = parts[1] + "." + parts[3];
        }
    } else {
        // The search for the next hyphen starts behind "R7-", otherwise the product would end at
        // "R7". "R7-ABC-3_2001-10a-12b.exe" gives product R7-ABC, version (3/2001), from 10a, to
        // 12b.
        size_t base = name.rfind("R7-", 0) == 0 ? 3 : 0;
        std::string prog = upto(name, base, '-');
        for (auto& c : prog) c = (char)toupper((unsigned char)c);
        p.product = (base ? "R7-" : "") + prog;
        size_t k = base + prog.size() + 1;
        // substr throws when its start lies beyond the end, so each part is read only while k is
        // within the name. A short name leaves the remaining fields empty.
        if (k <= name.size()) {
            std::string rel = upto(name, k, '-');
            for (auto& c : rel)
                if (c == '_') c = '/';
            p.version = "(" + rel + ")";
            k += rel.size() + 1;
            if (k <= name.size()) {
                p.from = upto(name, k, '-');
                k += p.from.size() + 1;
                if (k <= name.size()) p.to = upto(name, k, '.');
            }
        }
    }
    if (p.product.size() > 21) p.product.resize(21);
    plat_message(stdout, "(%s) %s : %s : %s -> %s\n", p.file.c_str(), p.product.c_str(), p.version.c_str(), p.from.c_str(),
           p.to.c_str());
    patches.push_back(p);
    return true;
}

void Make_Patch_Names(const std::vector<PATCH_LIST_ENTRY>& entries, std::vector<PATCH_ENTRY>& patches) {
    for (const auto& e : entries) {
        if (!e.installed || e.state != 1) continue;
        // Add_Patch_Entry appends only when it returns true, so back() is the entry just made for
        // e; a refused name must not reach the binding.
        if (Add_Patch_Entry(Patch_File_Name(e), patches)) Bind_Patch_Entry(patches.back(), e);
    }
    plat_message(stdout, "\n %d Patches gefunden\n\n", (int)patches.size());
}

// Undoes the display form of the version: product R7-ABC with "(3/2001)" leads to
// "/main/download/patches/R7-ABC-3_2001.htm". All QVE patches share one page.
std::string Patch_Page_Path(const PATCH_ENTRY* p) {
    if (!p) return "/main/download/patches.html";
    if (p->product == "QVE") return "/main/download/patches/QVE-Patches.htm";
    std::string v;
    for (char c : p->version) {
        if (c == '(' || c == ')') continue;
        v += c == '/' ? '_' : c;
    }
    return "/main/download/patches/" + p->product + "-" + v + ".htm";
}
