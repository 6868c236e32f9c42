// nachzug_demo_patches OUTDIR: the demo's patch set, made in the build and
// never installed. OUTDIR/key.seed (kept from an earlier run, mode 0600)
// signs; OUTDIR/key.pub is what the demo installation trusts; OUTDIR/www is
// the folder a patch server serves: the list, a program patch for TRAEGER
// (3/2024-1a to 1b) and a system patch (7.2 to 7.3), the site signed as
// nachzugsign signs one (the list's signature beside it, each patch's
// beside the patch). The patch names are the ones the installer derives
// from the list.
#include "nachzug.h"

#include "plat/net.h"
#include "plat/process.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const LIST = "R7-TRAEGER TRAEGER 3/2024-1b 1.0.0 1a\n"
                         "QVE QVE 7.3 1.0.0 7.2\n";

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// The patch `name`: its options, the identification file (program patches)
// and the files below TROV-WIN, packed in `work`.
bool make_patch(const fs::path& work, const fs::path& patches, const std::string& name, const std::string& options,
                const std::string& prog_id, const std::vector<std::pair<std::string, std::string>>& files) {
    fs::remove_all(work);
    fs::create_directories(work / "TROV-WIN");
    bool ok = write_text(work / "options.def", options);
    std::vector<std::string> argv = {"7za", "a", "-bd", (patches / name).string(), "options.def"};
    if (!prog_id.empty()) {
        ok = ok && Write_Prog_Id((work / "PROG.ID").string(), {prog_id});
        argv.push_back("PROG.ID");
    }
    for (const auto& [path, text] : files) {
        fs::create_directories((work / "TROV-WIN" / path).parent_path());
        ok = ok && write_text(work / "TROV-WIN" / path, text);
    }
    argv.push_back("TROV-WIN");
    if (!ok) return false;
    fs::remove(patches / name);
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    const std::string cwd = work.string();
    o.cwd = cwd.c_str();
    o.output_file = "/dev/null";
    PLAT_PROC p;
    if (plat_spawn(argv, &o, &p) != 0 || plat_proc_wait(&p) != 0) {
        std::fprintf(stderr, "nachzug_demo_patches: 7za packt %s nicht\n", name.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: nachzug_demo_patches AUSGABEORDNER\n");
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    // The key pair of an earlier run stays, so that a demo made then still
    // trusts the patches; both are made anew when either is missing.
    std::string seed = read_text(out / "key.seed"), pub = read_text(out / "key.pub");
    if (seed.empty() || pub.empty()) {
        if (!plat_ed25519_keygen(seed, pub)) return 1;
        fs::remove(out / "key.seed");
        if (!write_text(out / "key.seed", seed) || !write_text(out / "key.pub", pub)) return 1;
        ::chmod((out / "key.seed").c_str(), 0600);
    }

    const fs::path download = out / "www" / "main" / "download";
    const fs::path patches = download / "patches";
    fs::create_directories(patches);
    const std::string list = std::string("NACHZUG-VERSION: 1\n") + LIST + "NACHZUG-READY\n";
    std::vector<PATCH_LIST_ENTRY> entries;
    if (!Read_Patch_List_Text(list, entries) || entries.size() != 2) return 1;
    for (PATCH_LIST_ENTRY& e : entries) e.installed = 1, e.state = 1;
    const std::vector<std::string> names = Patch_File_Names(entries);
    if (names.size() != 2) return 1;
    const fs::path work = out / "bau";
    bool ok = make_patch(work, patches, names[0], "HOME=TRAEGER\nVNEW=1b\n", "R7-TRAEGER:3/2024",
                         {{"EXEC/TRAEGER/LIESMICH.TXT", "TRAEGER 3/2024-1b: nachgezogen.\n"}}) &&
              make_patch(work, patches, names[1], "NQVE=7.3 Systempatch\nVQVE=7.2\n", "",
                         {{"DATA/LIESMICH.TXT", "QVE 7.3: nachgezogen.\n"}});
    fs::remove_all(work);
    ok = ok && write_text(download / "nachzug.lst", list);
    if (!ok) return 1;
    std::vector<std::string> report;
    if (Sign_Patch_Site((out / "www").string(), seed, report) != 2) {
        for (const std::string& l : report) std::fprintf(stderr, "nachzug_demo_patches: %s\n", l.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", names[0].c_str(), names[1].c_str());
    return 0;
}
