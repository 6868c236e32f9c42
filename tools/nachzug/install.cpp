// Installing one patch: the download folder, the signature, unpacking with
// the listing check, the checks against the installation and against the
// patch's signed entry, and the copy into the program tree as one
// transaction with its journal (journal.h): every replaced or deleted file
// is kept as a copy beside it, new files are written beside their target
// and renamed over it (a running program's mapped library keeps its old
// inode), and any failure, or a cut-off found at the next start, puts
// everything back.
#include "nachzug.h"
#include "plat/text.h"

#include "journal.h"

#include "plat/archive.h"
#include "plat/net.h"
#include "plat/path.h"
#include "plat/process.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

namespace {

bool lstat_is(const std::string& p, mode_t type) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}
bool is_dir_nolink(const std::string& p) { return lstat_is(p, S_IFDIR); }
bool is_file_nolink(const std::string& p) { return lstat_is(p, S_IFREG); }
bool exists_nolink(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool read_whole(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    out.clear();
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(fd);
    return n == 0;
}

// Byte total of the regular files of a program folder except PROG.ID.
long long folder_total(const std::string& folder) {
    long long total = 0;
    for (const auto& n : folder_names(folder)) {
        if (strcasecmp(n.c_str(), "PROG.ID") == 0) continue;
        // The transaction's own backups and new files are not the program's.
        if (n.find(".~nachzug-") != std::string::npos) continue;
        struct stat st;
        if (lstat((folder + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += st.st_size;
    }
    return total;
}

std::string stamp_line() {
    static const char* days[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    char buf[80];
    snprintf(buf, sizeof buf, "aktualisiert am %s %d.%d.%d (%2d.%02d Uhr)", days[t.tm_wday], t.tm_mday,
             t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
    return buf;
}

bool ends_with_folder(const std::string& path, const std::string& tail) {
    return path.size() >= tail.size() && strcasecmp(path.c_str() + path.size() - tail.size(), tail.c_str()) == 0;
}

// The deletions a FILELIST.DEF asks for, confined to their roots.
bool apply_file_list(Nachzug_Transaction& j, const std::string& source, const std::string& dest, const std::string& trovwin,
                     const std::string& program) {
    std::string list = source + "/FILELIST.DEF";
    if (!is_file_nolink(list)) return true;
    std::string exec = trovwin + "/EXEC";
    bool in_exec = ends_with_folder(source, "/EXEC") && ends_with_folder(dest, "/EXEC");
    bool in_prog = !program.empty() && ends_with_folder(source, "/EXEC/" + program) &&
                   ends_with_folder(dest, "/EXEC/" + program);
    if (!in_exec && !in_prog) return true;
    std::string text;
    if (!read_whole(list, text)) return true;
    size_t pos = 0;
    for (;;) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break; // a last line without line end is ignored
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string root, rest;
        if (line.rfind("<DATA>", 0) == 0) root = trovwin + "/DATA", rest = line.substr(6);
        else if (line.rfind("<EXEC>", 0) == 0) root = exec, rest = line.substr(6);
        else if (line.rfind("<PROG>", 0) == 0) root = in_prog ? exec + "/" + program : exec, rest = line.substr(6);
        else continue;
        // The rest is appended to the root, so it begins with a separator.
        if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
        std::string target;
        if (!plat_path_inside(root, rest) || plat_path_join_inside(root, rest, target) != 0) {
            plat_message(stdout, "FILELIST.DEF: Pfad au\xE1" "erhalb der Installation verworfen: %s\n", line.c_str());
            continue;
        }
        // No folder on the way may be a link.
        std::string walk = root;
        bool linked = false;
        std::string relative = target.substr(root.size());
        size_t k = 1;
        while ((k = relative.find('/', k)) != std::string::npos) {
            if (lstat_is(root + relative.substr(0, k), S_IFLNK)) linked = true;
            k++;
        }
        if (linked) continue;
        if (is_dir_nolink(target)) continue;
        j.delete_file(target);
    }
    return true;
}

// Plans the copy of the patch's tree onto the installation.
bool copy_tree(Nachzug_Transaction& j, const std::string& dest, const std::string& source, const std::string& trovwin,
               const std::string& program) {
    if (!apply_file_list(j, source, dest, trovwin, program)) return false;
    if (exists_nolink(dest) && !is_dir_nolink(dest)) return false;
    j.make_folder(dest);
    std::vector<std::string> folders;
    for (const auto& n : folder_names(source)) {
        std::string s = source + "/" + n;
        struct stat st;
        if (lstat(s.c_str(), &st) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            folders.push_back(n);
            continue;
        }
        if (!S_ISREG(st.st_mode)) return false; // links never come from a patch
        if (strcasecmp(n.c_str(), "FILELIST.DEF") == 0) continue;
        if (is_dir_nolink(dest + "/" + n)) {
            plat_message(stdout, "Fehler beim Kopieren nach: %s\n", (dest + "/" + n).c_str());
            return false;
        }
        j.replace_file(dest + "/" + n, s, "", (st.st_mode & 0755) | S_IWUSR);
    }
    for (const auto& n : folders)
        if (!copy_tree(j, dest + "/" + n, source + "/" + n, trovwin, program)) return false;
    return true;
}

long long file_size(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : 0;
}

// The byte total of a program folder once the planned changes are made.
long long planned_total(const Nachzug_Transaction& j, const std::string& folder) {
    long long total = folder_total(folder);
    for (const NACHZUG_CHANGE& c : j.changes()) {
        size_t k = c.target.find_last_of('/');
        if (c.target.compare(0, k, folder) != 0 || k != folder.size()) continue;
        if (strcasecmp(c.target.c_str() + k + 1, "PROG.ID") == 0) continue;
        if (c.kind == 'R' || c.kind == 'D') total -= file_size(c.target);
        if (c.kind == 'R' || c.kind == 'N')
            total += c.source.empty() ? (long long)c.content.size() : file_size(c.source);
    }
    return total;
}

// The content a file of the installation will have: the patch's copy when
// one is planned, else the installed one.
std::string planned_content(const Nachzug_Transaction& j, const std::string& target) {
    std::string text;
    for (const NACHZUG_CHANGE& c : j.changes())
        if ((c.kind == 'R' || c.kind == 'N') && c.target == target) {
            if (c.source.empty()) return c.content;
            read_whole(c.source, text);
            return text;
        }
    read_whole(target, text);
    return text;
}


} // namespace

const char* Patch_Error_Text(int code) {
    switch (code) {
    case 1: return "Das Pack-Verzeichnis kann nicht gel\x94scht werden";
    case 2: return "Die Patch-Datei kann nicht entpackt werden";
    case 3: return "Die Patch-Datei kann nicht geladen werden";
    case 4: return "Die Patch-Datei ist nicht g\x81ltig signiert";
    case 20: return "Der Patch passt nicht zu seiner Patch-Liste";
    case 21: return "Der Patch ist \x84lter als die installierte Version";
    case 11: return "Die Patch-Datei ist unvollst\x84ndig";
    case 12: return "Das aktuelle QVE-System ist zu alt";
    case 13: return "Das aktuelle QVE-System ist zu neu";
    case 14: return "Die aktuelle QVE-Version ist unbekannt";
    case 15: return "Die aktuelle Installation ist korrupt";
    case 16: return "Die aktuelle Installation ist inkompatibel";
    case 17: return "Die installierte Programmversion ist zu alt";
    case 18: return "Es ist bereits eine j\x81ngere Version installiert";
    case 19: return "Einige Dateien konnten nicht kopiert werden";
    default: return nullptr;
    }
}

int System_Version_Value(double v) { return (int)((v + 0.0001) * 1000); }

bool Read_Patch_Options(const std::string& pack, PATCH_OPTIONS& o) {
    o = PATCH_OPTIONS();
    std::ifstream in(pack + "/options.def");
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t k = 0;
        while (k < line.size() && isalpha((unsigned char)line[k])) k++;
        std::string key = line.substr(0, k);
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '=')) k++;
        std::string value = line.substr(k);
        for (auto& c : key) c = (char)toupper((unsigned char)c);
        int number;
        char letter;
        if (key == "HOME") {
            size_t e = value.find_first_of(" \t");
            o.home = value.substr(0, e);
        } else if (key == "VQVE") {
            o.vqve = System_Version_Value(atof(value.c_str()));
        } else if (key == "NQVE") {
            o.nqve = System_Version_Value(atof(value.c_str()));
            o.nqve_text = value.substr(0, value.find_first_of(" \t")).substr(0, 9);
        } else if (key == "VMIN" || key == "VMAX" || key == "VNEW") {
            if (!Parse_Build(value, number, letter)) continue;
            int v = Build_Value(number, letter);
            if (key == "VMIN") o.vmin = v;
            else if (key == "VMAX") o.vmax = v;
            else o.vnew = v, o.vnew_number = number, o.vnew_letter = letter;
        }
    }
    return true;
}

int Read_System_Prog_Id(const std::string& trovwin) {
    std::vector<std::string> texts;
    if (Read_Prog_Id(trovwin + "/EXEC/PROG.ID", texts) != 1) return 0;
    char* end = nullptr;
    double v = strtod(texts[0].c_str(), &end);
    if (end == texts[0].c_str() || !std::isfinite(v) || v <= 0) return 0;
    return System_Version_Value(v);
}

std::string Prepare_Download_Folder(const std::string& trovtop) {
    std::string d = trovtop + "/Download";
    if (!exists_nolink(d)) {
        if (mkdir(d.c_str(), 0700) != 0) return "";
    }
    struct stat st;
    if (lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
    return d;
}

bool Check_Patch_Signature(int fd, const std::string& sig, const std::string& key, const std::string& signed_text) {
    return plat_ed25519_verify_fd(fd, sig, key, signed_text);
}

void Clear_Pack_Folder(const std::string& download) {
    std::string p = download + "/pack";
    if (exists_nolink(p)) Remove_Tree(p);
}

bool Remove_Tree(const std::string& folder) {
    if (!is_dir_nolink(folder)) return unlink(folder.c_str()) == 0;
    bool ok = true;
    for (const auto& n : folder_names(folder)) {
        std::string p = folder + "/" + n;
        if (is_dir_nolink(p)) ok = Remove_Tree(p) && ok;
        else if (unlink(p.c_str()) != 0) ok = false;
    }
    return rmdir(folder.c_str()) == 0 && ok;
}

int Unpack_Patch(const std::string& download, const std::string& file, const std::string& exec) {
    std::string pack = download + "/pack";
    if (exists_nolink(pack)) return 1;
    std::string archive = download + "/" + file;
    std::string log = download + "/prot.txt";
    // The installation's own 7za lists, checks and extracts: what was
    // checked is what runs. Every entry is checked first (no link, device
    // or FIFO, no name that leaves the folder), the folder is made new and
    // walked again afterwards, and removed on any failure.
    const std::string sevenzip = exec + "/7za";
    return plat_archive_extract_tree(archive, pack, log.c_str(), sevenzip) == PLAT_ARCHIVE_OK ? 0 : 2;
}

namespace {

// Check_Installed_Program: the installed build, or -1 (error 15).
// The installed version names the program, not its folder: the list's
// comparison reads it the same way, so a HOME other than the name still
// finds the program.
int check_installed_program(const std::string& trovwin, const std::string& home, const std::string& name,
                            std::vector<std::string>& texts, int& month, int& year) {
    std::string folder = trovwin + "/EXEC/" + home;
    if (Read_Prog_Id(folder + "/PROG.ID", texts) != 3) return -1;
    if (texts[1].compare(0, name.size(), name) != 0 || texts[1].size() <= name.size() + 1) return -1;
    int number;
    char letter;
    if (!Parse_Release_Build(texts[1].substr(name.size() + 1), month, year, number, letter)) return -1;
    if (Read_System_Prog_Id(trovwin) == 0) return -1;
    char* end = nullptr;
    long long total = strtoll(texts[2].c_str(), &end, 10);
    if (end == texts[2].c_str() || total != folder_total(folder)) return -1;
    return Build_Value(number, letter);
}

bool home_ok(const std::string& home, const std::string& trovwin) {
    if (home.empty() || home == "." || home == ".." || home.find('/') != std::string::npos ||
        home.find('\\') != std::string::npos)
        return false;
    return is_dir_nolink(trovwin + "/EXEC/" + home);
}

} // namespace

int Install_Unpacked_Patch(const INSTALL_CONTEXT& ctx, const std::string& pack, const PATCH_ENTRY* bound) {
    if (!is_dir_nolink(pack)) return 11;
    PATCH_OPTIONS o;
    if (!Read_Patch_Options(pack, o)) return 11;
    const std::string& trovwin = ctx.trovwin;
    int installed_system = 0;
    std::string home, name;
    std::vector<std::string> inst_texts;
    int month = 0, year = 0;
    // What the patch brings must be what its signed entry says: the
    // signature binds the entry, the entry binds the content.
    if (bound && bound->system != (o.nqve > 0)) return 20;
    if (o.nqve > 0) {
        if (bound && o.nqve != bound->to_value) return 20;
        installed_system = Read_System_Prog_Id(trovwin);
        if (installed_system == 0) return 14;
        if (installed_system < o.vqve) return 12;
        if (o.nqve < installed_system) return 13;
    } else {
        std::vector<std::string> ptexts;
        if (Read_Prog_Id(pack + "/PROG.ID", ptexts) < 1) return 11;
        size_t colon = ptexts[0].find(':');
        if (colon == std::string::npos) return 11;
        name = ptexts[0].substr(0, colon);
        int pm = 0, py = 0;
        if (sscanf(ptexts[0].c_str() + colon + 1, "%d/%d", &pm, &py) != 2) return 11;
        if (bound && (name != bound->program || pm != bound->month || py != bound->year ||
                      (o.vnew > 0 && o.vnew != bound->to_value)))
            return 20;
        home = o.home.empty() ? name : o.home;
        if (!home_ok(home, trovwin)) return 15;
        int build = check_installed_program(trovwin, home, name, inst_texts, month, year);
        if (build < 0) return 15;
        if (month != pm || year != py) return 16;
        installed_system = Read_System_Prog_Id(trovwin);
        if (o.vqve > 0 && installed_system < o.vqve) return 12;
        if (o.vmin > 0 && build < o.vmin) return 17;
        // A patch never brings an older build than the installed one,
        // whatever its highest accepted build (VMAX) says or leaves open.
        const int target = bound ? bound->to_value : o.vnew;
        if (target > 0 && target < build) {
            plat_message(stdout, "Patch abgewiesen: er bringt %d%c, installiert ist %d%c (\x84lter als die installierte Version)\n",
                   target / 100, target % 100 ? 'a' + target % 100 - 1 : ' ', build / 100,
                   build % 100 ? 'a' + build % 100 - 1 : ' ');
            return 21;
        }
        if (o.vmax > 0 && build > o.vmax) return 18;
    }
    std::string source = pack + "/TROV-WIN";
    Nachzug_Transaction j(ctx.trovtop, trovwin, bound ? bound->file : std::string("pack"));
    if (is_dir_nolink(source) && !copy_tree(j, trovwin, source, trovwin, home)) return 19;
    // The version files belong to the same transaction.
    if (o.nqve > 0) {
        j.replace_file(trovwin + "/EXEC/PROG.ID", "", Encode_Prog_Id({o.nqve_text}), 0644);
        j.replace_file(trovwin + "/DATA/VERSION", "", "QVE - Version: " + o.nqve_text + "\n" + stamp_line() + "\n",
                       0644);
    } else {
        std::string folder = trovwin + "/EXEC/" + home;
        std::string version = planned_content(j, folder + "/VERSION");
        std::string line = stamp_line();
        if (o.vnew > 0) {
            char buf[32];
            snprintf(buf, sizeof buf, " nach <%d%c>", o.vnew_number, o.vnew_letter ? o.vnew_letter : ' ');
            line += buf;
        }
        j.replace_file(folder + "/VERSION", "", version + line + "\n", 0644);
        std::string second = inst_texts[1];
        if (o.vnew > 0) {
            char buf[96];
            snprintf(buf, sizeof buf, ":%d/%d-%d", month, year, o.vnew_number);
            second = name + buf;
            if (o.vnew_letter) second += o.vnew_letter;
        }
        char total[32];
        snprintf(total, sizeof total, "%lld", planned_total(j, folder));
        j.replace_file(folder + "/PROG.ID", "", Encode_Prog_Id({inst_texts[0], second, total}), 0644);
    }
    return j.run() ? 0 : 19;
}

int Install_Patch(const INSTALL_CONTEXT& ctx, const NACHZUG_SERVER& server, const std::string& download,
                  PATCH_ENTRY& p, PATCH_STAGE_FCT stage, HTTP_PROGRESS_FCT progress, void* user,
                  bool delete_download) {
    auto set_stage = [&](int s) {
        p.stage = s;
        if (stage) stage(user, p);
    };
    auto finish = [&](int error) {
        p.error = error;
        set_stage(5);
        return error;
    };
    std::string file = download + "/" + p.file;
    std::string sig_file = file + ".sig";
    auto drop = [&]() {
        if (delete_download) {
            unlink(file.c_str());
            unlink(sig_file.c_str());
        }
    };
    if (!Patch_Name_Safe(p.file)) return finish(3);
    set_stage(1);
    std::string path = "/main/download/patches/" + p.file;
    int fd = -1;
    if (!Http_Get_File(server, path, file, "FTP", progress, user, &fd)) {
        drop();
        return finish(3);
    }
    // The signature lies beside the patch; the stored file's descriptor
    // (not its name) is what is checked, together with what the signed
    // list says the patch is: another validly signed patch served under
    // this name does not pass.
    std::string sig;
    bool signed_ok = p.bound && Http_Get_File(server, path + ".sig", sig_file, "FTP", nullptr, nullptr) &&
                     read_whole(sig_file, sig) && Check_Patch_Signature(fd, sig, ctx.public_key, Patch_Signed_Text(p));
    close(fd);
    if (!signed_ok) {
        plat_message(stdout, "Signatur ung\x81ltig oder fehlt: %s\n", p.file.c_str());
        drop();
        return finish(4);
    }
    set_stage(2);
    Clear_Pack_Folder(download);
    int r = Unpack_Patch(download, p.file, ctx.exec);
    if (r != 0) {
        Clear_Pack_Folder(download);
        drop();
        return finish(r);
    }
    set_stage(3);
    r = Install_Unpacked_Patch(ctx, download + "/pack", &p);
    if (r != 0) {
        Clear_Pack_Folder(download);
        drop();
        return finish(r);
    }
    set_stage(4);
    Clear_Pack_Folder(download);
    drop();
    return finish(0);
}
