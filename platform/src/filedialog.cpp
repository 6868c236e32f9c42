// The file dialogs' side in every program: the helper's arguments, its
// answer file, and the rules of what a dialog may answer.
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

const char* const kHelper = "trovdateiwahl";

bool helper_path(std::string& path) {
    if (plat_find_program(kHelper, path)) return true;
    // Beside the running program (the build tree, an installation's bin).
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    std::filesystem::path p = self.parent_path() / kHelper;
    if (::access(p.c_str(), X_OK) != 0) return false;
    path = p.string();
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

} // namespace

bool plat_file_dialog_argv(const PLAT_FILE_DIALOG& d, const std::string& answer_file,
                           std::vector<std::string>& argv) {
    std::string path;
    if (!helper_path(path)) return false;
    argv = {path, "--answer", answer_file, "--flags", std::to_string(d.flags), "--index",
            std::to_string(d.filter_index)};
    if (!d.title.empty()) argv.insert(argv.end(), {"--title", d.title});
    if (!d.folder.empty()) argv.insert(argv.end(), {"--folder", d.folder});
    if (!d.file.empty()) argv.insert(argv.end(), {"--file", d.file});
    if (!d.default_ext.empty()) argv.insert(argv.end(), {"--ext", d.default_ext});
    if (d.owner) argv.insert(argv.end(), {"--owner", std::to_string(d.owner)});
    for (const auto& f : d.filters) argv.insert(argv.end(), {"--filter", f.first, f.second});
    return true;
}

bool plat_file_dialog_parse(const std::vector<std::string>& args, PLAT_FILE_DIALOG& d, std::string& answer_file) {
    d = PLAT_FILE_DIALOG{};
    answer_file.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& o = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (o == "--answer") {
            if (!value(answer_file)) return false;
        } else if (o == "--flags" || o == "--index" || o == "--owner") {
            if (!value(v)) return false;
            char* end = nullptr;
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            if (!end || *end || v.empty()) return false;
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
            if (i + 2 >= args.size()) return false;
            d.filters.emplace_back(args[i + 1], args[i + 2]);
            i += 2;
        } else {
            return false;
        }
    }
    return !answer_file.empty();
}

bool plat_file_dialog_write_answer(const std::string& answer_file, const char* path) {
    std::ofstream out(plat_native(answer_file), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (path) out << "OK\n" << path << "\n";
    else out << "CANCEL\n";
    return bool(out.flush());
}

int plat_file_dialog_answer(const std::string& answer_file, std::string& path) {
    std::ifstream in(plat_native(answer_file), std::ios::binary);
    std::string word;
    if (!in || !std::getline(in, word)) return -1;
    if (word == "CANCEL") return 0;
    if (word != "OK" || !std::getline(in, path)) return -1;
    return 1;
}

std::string plat_file_dialog_refusal(const PLAT_FILE_DIALOG& d, const std::string& path) {
    std::string native;
    if (plat_path_to_native(path, native) != PLAT_PATH_OK) return "Der Pfad ist ung\x81ltig.";
    std::error_code ec;
    std::filesystem::path p(native);
    const bool exists = std::filesystem::exists(p, ec);
    if (exists && std::filesystem::is_directory(p, ec)) return "Der Pfad ist ein Ordner.";
    std::filesystem::path folder = p.parent_path();
    if ((d.flags & (PLAT_FD_PATH_MUST_EXIST | PLAT_FD_FILE_MUST_EXIST)) && !folder.empty() &&
        !std::filesystem::is_directory(folder, ec))
        return "Der Ordner existiert nicht.";
    if ((d.flags & PLAT_FD_FILE_MUST_EXIST) && !exists) return "Die Datei existiert nicht.";
    if ((d.flags & PLAT_FD_NO_READONLY_RETURN) && exists && ::access(native.c_str(), W_OK) != 0)
        return "Die Datei ist schreibgesch\x81tzt.";
    return "";
}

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
