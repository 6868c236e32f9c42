// The file and font dialogs' side in every program: the helpers' arguments,
// their answer files, and the rules of what a dialog may answer.
#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Links a program to separate helper programs for its file and font dialogs. One side creates an
// answer file, builds the helper's argument vector and later reads the answer; the other parses
// those arguments and writes the answer. Builder and parser must therefore agree on option names,
// and writer and reader on the order of lines. The readers return 1 for a choice, 0 for a cancel
// and -1 for an unusable answer. The headless functions take the answer from TROVANSWER instead
// and return 1 or 0.
bool helper_path(const char* helper, std::string& path) {
    if (plat_find_program(helper, path)) return true;
    // Beside the running program (the build tree, an installation's bin).
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    std::filesystem::path p = self.parent_path() / helper;
    // Unlike the first lookup, this one has to test for itself that the file exists and may be
    // executed, so that no argv is built around a missing helper.
    if (::access(p.c_str(), X_OK) != 0) return false;
    path = p.string();
    return true;
}

// Accepts a string that strtoull consumes to its end without overflow. A leading minus is refused
// up front because strtoull would wrap "-1" to a huge positive value instead of failing.
bool whole_number(const std::string& v, unsigned long long& n) {
    if (v.empty() || v[0] == '-') return false;
    char* end = nullptr;
    // strtoull reports overflow through errno and leaves it alone on success, so an old value must
    // be cleared first.
    errno = 0;
    n = std::strtoull(v.c_str(), &end, 10);
    return end && !*end && errno == 0;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // A string of nothing but blanks has no first character to keep; without this return the
    // substr below would start at npos and throw.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

} // namespace

// Tries the wanted folder first and then /tmp, and returns "" when neither takes a file. mkstemp
// creates the file empty, so a helper that ends without writing leaves something the answer
// readers report as -1, not as a cancel.
std::string plat_dialog_answer_file(const std::string& folder) {
    for (const std::string& base : {folder.empty() ? std::string("/tmp") : plat_native(folder), std::string("/tmp")}) {
        std::string tmpl = base + "/#FDLGXXXXXX";
        // mkstemp replaces the six X in place, which is why it gets the string's own buffer;
        // afterwards tmpl holds the real name.
        int fd = mkstemp(tmpl.data());
        if (fd < 0) continue;
        ::close(fd);
        // The name goes back in the program's own path form; the functions that write and read the
        // answer turn it into a native path again with plat_native.
        return plat_path_from_native(tmpl);
    }
    return std::string();
}

// Mirror of plat_file_dialog_parse. Empty texts and a zero owner are left out, since the parser
// starts from a default PLAT_FILE_DIALOG and keeps its values for options it does not see. False
// means the helper was not found, and argv is then untouched.
bool plat_file_dialog_argv(const PLAT_FILE_DIALOG& d, const std::string& answer_file,
                           std::vector<std::string>& argv) {
    std::string path;
    if (!helper_path("trovdateiwahl", path)) return false;
    argv = {path, "--answer", answer_file, "--flags", std::to_string(d.flags), "--index",
            std::to_string(d.filter_index)};
    if (!d.title.empty()) argv.insert(argv.end(), {"--title", d.title});
    if (!d.folder.empty()) argv.insert(argv.end(), {"--folder", d.folder});
    if (!d.file.empty()) argv.insert(argv.end(), {"--file", d.file});
    if (!d.default_ext.empty()) argv.insert(argv.end(), {"--ext", d.default_ext});
    if (d.owner) argv.insert(argv.end(), {"--owner", std::to_string(d.owner)});
    // A filter is one option with two values, so a dialog with two filters adds six arguments.
    // Their order is kept, which matters because filter_index refers to them by position.
    for (const auto& f : d.filters) argv.insert(argv.end(), {"--filter", f.first, f.second});
    return true;
}

// Takes the arguments without the program name. Unknown options, missing values and malformed
// numbers end the parse with false, and d may then be partly filled.
bool plat_file_dialog_parse(const std::vector<std::string>& args, PLAT_FILE_DIALOG& d, std::string& answer_file) {
    d = PLAT_FILE_DIALOG{};
    answer_file.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& o = args[i];
        // Steps the loop's own index, so the value is consumed and not read as the next option. A
        // title such as "--file" is therefore still taken as a title.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (o == "--answer") {
            if (!value(answer_file)) return false;
        } else if (o == "--flags" || o == "--index" || o == "--owner") {
            unsigned long long n = 0;
            if (!value(v) || !whole_number(v, n)) return false;
            if (o == "--flags") d.flags = unsigned(n);
            else if (o == "--index") d.filter_index = int(n);
            else d.owner = uint64_t(n);
        } else if (o == "--title") {
            if (!value(d.title)) return false;
        } else if (o == "--folder") {
            if (!value(d.folder)) return false;
        } else if (o == "--file") {
            if (!value(d.file)) return false;
        } else if (o == "--ext") {
            if (!value(d.default_ext)) return false;
        } else if (o == "--filter") {
            // Both values must be there: with "--filter" at index 2, indexes 3 and 4 are needed,
            // so five arguments pass and four fail.
            if (i + 2 >= args.size()) return false;
            d.filters.emplace_back(args[i + 1], args[i + 2]);
            i += 2;
        } else {
            return false;
        }
    }
    // Without an answer file the helper could not report anything, so such a call counts as
    // malformed.
    return !answer_file.empty();
}

// A null path stands for a cancelled dialog. The word on the first line lets the reader tell a
// cancel from a helper that wrote nothing.
bool plat_file_dialog_write_answer(const std::string& answer_file, const char* path) {
    std::ofstream out(plat_native(answer_file), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (path) out << "OK\n" << path << "\n";
    else out << "CANCEL\n";
    // Flushing here brings a write error, such as a full disk, into the result; the destructor
    // would swallow it.
    return bool(out.flush());
}

// A missing or empty file, an unknown first word, or "OK" without a second line gives -1. A path
// is expected in the caller's string only when the result is 1.
int plat_file_dialog_answer(const std::string& answer_file, std::string& path) {
    std::ifstream in(plat_native(answer_file), std::ios::binary);
    std::string word;
    if (!in || !std::getline(in, word)) return -1;
    if (word == "CANCEL") return 0;
    if (word != "OK" || !std::getline(in, path)) return -1;
    return 1;
}

// Returns the reason a path may not be answered, or "" when it is acceptable. Tests run from
// general to specific, so the first message names the outermost obstacle: for /a/b.txt with a
// missing /a and PLAT_FD_FILE_MUST_EXIST it is the folder, not the file. The messages are CP850
// bytes, where \x81 is the u umlaut.
std::string plat_file_dialog_refusal(const PLAT_FILE_DIALOG& d, const std::string& path) {
    std::string native;
    if (plat_path_to_native(path, native) != PLAT_PATH_OK) return "Der Pfad ist ung\x81ltig.";
    std::error_code ec;
    std::filesystem::path p(native);
    const bool exists = std::filesystem::exists(p, ec);
    if (exists && std::filesystem::is_directory(p, ec)) return "Der Pfad ist ein Ordner.";
    std::filesystem::path folder = p.parent_path();
    // Requiring the file implies requiring its folder. A bare file name has an empty parent and
    // skips this test, because the current folder is meant.
    if ((d.flags & (PLAT_FD_PATH_MUST_EXIST | PLAT_FD_FILE_MUST_EXIST)) && !folder.empty() &&
        !std::filesystem::is_directory(folder, ec))
        return "Der Ordner existiert nicht.";
    if ((d.flags & PLAT_FD_FILE_MUST_EXIST) && !exists) return "Die Datei existiert nicht.";
    // A file that does not exist yet passes, as there is nothing write-protected about it.
    if ((d.flags & PLAT_FD_NO_READONLY_RETURN) && exists && ::access(native.c_str(), W_OK) != 0)
        return "Die Datei ist schreibgesch\x81tzt.";
    return "";
}

// Answers the dialog from the environment under the same rules as plat_file_dialog_refusal. Unset,
// blank, "Abbrechen" and refused answers all give 0, like a cancel; a refusal is also reported on
// stderr. The caller's path changes only on success.
int plat_file_dialog_headless(const PLAT_FILE_DIALOG& d, std::string& path) {
    std::string answer;
    if (!plat_env_get("TROVANSWER", answer)) return 0;
    answer = trim(answer);
    if (answer.empty() || answer == "Abbrechen") return 0;
    std::string why = plat_file_dialog_refusal(d, answer);
    if (!why.empty()) {
        plat_write_message(stderr, d.title + ": " + answer + ": " + why + "\n");
        return 0;
    }
    path = answer;
    return 1;
}

// ---- Font dialog ------------------------------------------------------------------------

bool plat_font_dialog_argv(const PLAT_FONT_CHOICE& initial, const std::string& title, uint64_t owner,
                           const std::string& answer_file, std::vector<std::string>& argv) {
    std::string path;
    if (!helper_path("trovschriftwahl", path)) return false;
    argv = {path,         "--answer", answer_file, "--face", initial.face, "--size", std::to_string(initial.point_tenths),
            "--weight",   std::to_string(initial.weight)};
    // These two are switches without a value, and the parser resets both to the defaults first, so
    // they are passed only when set.
    if (initial.italic) argv.push_back("--italic");
    if (initial.fixed_pitch) argv.push_back("--fixed");
    if (!title.empty()) argv.insert(argv.end(), {"--title", title});
    if (owner) argv.insert(argv.end(), {"--owner", std::to_string(owner)});
    return true;
}

bool plat_font_dialog_parse(const std::vector<std::string>& args, PLAT_FONT_CHOICE& initial, std::string& title,
                            uint64_t& owner, std::string& answer_file) {
    // All outputs are reset first, so a second parse into the same variables cannot keep values
    // from the first.
    initial = PLAT_FONT_CHOICE{};
    title.clear();
    owner = 0;
    answer_file.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& o = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        unsigned long long n = 0;
        if (o == "--answer") {
            if (!value(answer_file)) return false;
        } else if (o == "--face") {
            if (!value(initial.face)) return false;
        } else if (o == "--title") {
            if (!value(title)) return false;
        } else if (o == "--size" || o == "--weight" || o == "--owner") {
            if (!value(v) || !whole_number(v, n)) return false;
            // The owner is taken before the range test, because a window id may well exceed
            // 100000. Size and weight are bounded before they are narrowed to int.
            if (o == "--owner") owner = uint64_t(n);
            else if (n > 100000) return false;
            else if (o == "--size") initial.point_tenths = int(n);
            else initial.weight = int(n);
        } else if (o == "--italic") {
            initial.italic = true;
        } else if (o == "--fixed") {
            initial.fixed_pitch = true;
        } else {
            return false;
        }
    }
    return !answer_file.empty();
}

// Writes five lines after "OK": face, size in tenths of a point, weight, italic and fixed pitch.
// plat_font_dialog_answer reads them by position, so a change of order must be made in both.
bool plat_font_dialog_write_answer(const std::string& answer_file, const PLAT_FONT_CHOICE* chosen) {
    std::ofstream out(plat_native(answer_file), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (chosen)
        out << "OK\n"
            << chosen->face << "\n"
            << chosen->point_tenths << "\n"
            << chosen->weight << "\n"
            << (chosen->italic ? 1 : 0) << "\n"
            << (chosen->fixed_pitch ? 1 : 0) << "\n";
    else
        out << "CANCEL\n";
    return bool(out.flush());
}

int plat_font_dialog_answer(const std::string& answer_file, PLAT_FONT_CHOICE& font) {
    std::ifstream in(plat_native(answer_file), std::ios::binary);
    std::string word;
    if (!in || !std::getline(in, word)) return -1;
    if (word == "CANCEL") return 0;
    if (word != "OK") return -1;
    // Collected in a local and copied out at the end, so the caller's font stays as it was on a
    // cancel or a damaged answer.
    PLAT_FONT_CHOICE f;
    std::string size, weight, italic, fixed;
    unsigned long long n = 0;
    if (!std::getline(in, f.face) || !std::getline(in, size) || !std::getline(in, weight) ||
        !std::getline(in, italic) || !std::getline(in, fixed))
        return -1;
    if (!whole_number(size, n) || n > 100000) return -1;
    f.point_tenths = int(n);
    if (!whole_number(weight, n) || n > 1000) return -1;
    f.weight = int(n);
    f.italic = italic == "1";
    f.fixed_pitch = fixed == "1";
    font = f;
    return 1;
}

// Reads TROVANSWER as "face;size[;option...]". For "Courier;10,5;fett" the result is face Courier,
// 105 tenths of a point and weight 700. Anything malformed is reported and handled as a cancel,
// with chosen left untouched.
int plat_font_dialog_headless(const PLAT_FONT_CHOICE& initial, PLAT_FONT_CHOICE& chosen) {
    std::string answer;
    if (!plat_env_get("TROVANSWER", answer)) return 0;
    answer = trim(answer);
    if (answer.empty() || answer == "Abbrechen") return 0;
    std::vector<std::string> parts;
    // Keeps empty parts, so a trailing semicolon matters: "Arial;12;" yields a third, empty part,
    // which the option loop refuses as unknown.
    for (size_t start = 0;;) {
        size_t semi = answer.find(';', start);
        parts.push_back(trim(answer.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    auto refuse = [&](const std::string& why) {
        plat_write_message(stderr, "Schriftart: " + answer + ": " + why + "\n");
        return 0;
    };
    // The literal is split after \xE1 because a hex escape takes in as many hex digits as follow,
    // and the e would become part of it.
    if (parts.size() < 2 || parts[0].empty()) return refuse("Schriftname und Gr\x94\xE1" "e fehlen.");
    PLAT_FONT_CHOICE f = initial;
    f.face = parts[0];
    f.weight = 400;
    // Style is not inherited from the initial font: what the answer leaves out becomes weight 400,
    // upright and not fixed.
    f.italic = f.fixed_pitch = false;
    std::string size = parts[1];
    for (char& c : size)
        if (c == ',') c = '.';
    char* end = nullptr;
    double points = std::strtod(size.c_str(), &end);
    // Written as a negated range so that "nan", which strtod accepts, is refused too: both
    // comparisons are false for it.
    if (size.empty() || !end || *end || !(points > 0 && points <= 1000))
        return refuse("Die Gr\x94\xE1" "e ist ung\x81ltig.");
    // Adding a half rounds to the nearest tenth: 10.26 points give 103.1 before the cut and 103
    // after it.
    f.point_tenths = int(points * 10 + 0.5);
    for (size_t i = 2; i < parts.size(); ++i) {
        unsigned long long n = 0;
        if (parts[i] == "fett") f.weight = 700;
        else if (parts[i] == "kursiv") f.italic = true;
        else if (parts[i] == "fest") f.fixed_pitch = true;
        else if (whole_number(parts[i], n) && n >= 100 && n <= 900) f.weight = int(n);
        else return refuse("Unbekannte Angabe " + parts[i] + ".");
    }
    chosen = f;
    return 1;
}
