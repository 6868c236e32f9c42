// xqvemake: the exchange files of a desk made without a desk, as the
// desktop makes them (for the demo installation, in the build).
//   xqvemake xqve ORDNER NAME ARCHIV [--symbol DATEI] [--owner NAME]
//            [--class PROGRAMMORDNER PROGRAMMNAME NUMMER]
//       the component NAME (its files NAME* in ORDNER) as an external
//       component's archive; --symbol adds DATEI as its NAME.MSK, --owner
//       and --class fill AAAA.info (texts in UTF-8).
//   xqvemake zip ORDNER NAME ZIP
//       the project folder NAME of ORDNER (NAME.QVE and NAME/...) as a
//       project-folder zip file.
// Paths are Linux paths. The result is 0, or 1 after a German message on
// standard error.
#include "backup/folderzip.h"
#include "programs/xobject.h"

#include "plat/text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int usage() {
    std::fprintf(stderr, "Aufruf: xqvemake xqve ORDNER NAME ARCHIV [--symbol DATEI] [--owner NAME]\n"
                         "                     [--class PROGRAMMORDNER PROGRAMMNAME NUMMER]\n"
                         "        xqvemake zip ORDNER NAME ZIP\n");
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "xqvemake: %s\n", what.c_str());
    return 1;
}

bool is_name(const char* s) {
    if (std::strlen(s) != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (s[i] < 'A' || s[i] > 'Z') return false;
    return true;
}

// The component's files, and the symbol when given, staged in a private
// folder; the archive made from there.
int make_xqve(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string folder = argv[2], name = argv[3], archive = argv[4];
    if (!is_name(name.c_str())) return fail("NAME muss aus vier Grossbuchstaben bestehen: " + name);
    std::string symbol, owner, prog_folder, prog_name;
    int class_number = 0;
    bool with_class = false;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--symbol" && i + 1 < argc) {
            symbol = argv[++i];
        } else if (a == "--owner" && i + 1 < argc) {
            owner = plat_utf8_to_cp850(argv[++i]);
        } else if (a == "--class" && i + 3 < argc) {
            prog_folder = plat_utf8_to_cp850(argv[++i]);
            prog_name = plat_utf8_to_cp850(argv[++i]);
            class_number = std::atoi(argv[++i]);
            with_class = true;
        } else {
            return usage();
        }
    }
    std::string stage = (fs::temp_directory_path() / "xqvemake.XXXXXX").string();
    if (!mkdtemp(stage.data())) return fail("kein temporaerer Ordner");
    std::error_code ec;
    int copied = 0;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        if (n.compare(0, name.size(), name) != 0 || !e.is_regular_file()) continue;
        fs::copy_file(e.path(), fs::path(stage) / n, ec);
        if (ec) break;
        ++copied;
    }
    if (!ec && !symbol.empty()) fs::copy_file(symbol, fs::path(stage) / (name + ".MSK"), ec);
    if (ec || copied == 0) {
        fs::remove_all(stage);
        return fail("Die Dateien des Bauteils " + name + " in " + folder + " koennen nicht gelesen werden.");
    }
    EXTERNAL_ARCHIVE_INFO info{};
    info.owner = owner.c_str();
    if (with_class) {
        info.program_folder = prog_folder.c_str();
        info.program_name = prog_name.c_str();
        info.class_number = class_number;
    }
    const std::string work = stage + "/WORK";
    const std::string log = stage + "/7zprot.txt";
    // The desktop never packs over an archive: the new one is made beside
    // the old one and replaces it once complete.
    const std::string fresh = archive + ".neu";
    fs::remove(fresh, ec);
    int rc = Make_External_Archive(stage.c_str(), name.c_str(), fresh.c_str(), work.c_str(), &info, log.c_str(), 0);
    if (rc == XARCHIVE_OK && std::rename(fresh.c_str(), archive.c_str()) != 0) rc = XARCHIVE_PACK;
    fs::remove(fresh, ec);
    std::string said;
    if (rc != XARCHIVE_OK) {
        FILE* f = std::fopen(log.c_str(), "rb");
        char block[512];
        size_t n;
        while (f && (n = std::fread(block, 1, sizeof block, f)) > 0) said.append(block, n);
        if (f) std::fclose(f);
    }
    fs::remove_all(stage);
    if (rc != XARCHIVE_OK) return fail("Das externe Bauteilarchiv " + archive + " konnte nicht erstellt werden.\n" + said);
    return 0;
}

int make_zip(int argc, char** argv) {
    if (argc != 5) return usage();
    if (!is_name(argv[3])) return fail(std::string("NAME muss aus vier Grossbuchstaben bestehen: ") + argv[3]);
    const int rc = Pack_Folder_Zip(argv[2], argv[3], argv[4], nullptr);
    if (rc != FOLDER_ZIP_OK) return fail(std::string("Die Zip-Datei ") + argv[4] + " konnte nicht erstellt werden.");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "xqve") == 0) return make_xqve(argc, argv);
    if (std::strcmp(argv[1], "zip") == 0) return make_zip(argc, argv);
    return usage();
}
