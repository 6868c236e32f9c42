// Archives with an entry that no extraction may write, in each archive
// format the system unpacks, for the tests of everything that unpacks them.
#pragma once
#include "plat/process.h"
#include "trov_test_7z.h"
#include "trov_test_dir.h"
#include "trov_test_tar.h"
#include "trov_test_zip.h"

#include <filesystem>
#include <string>

// An archive in each format the system unpacks (zip with Unix modes, 7z,
// tar) with a good file and one entry of a kind no extraction may write: a
// symbolic link to a file outside, a hard link, a device, a FIFO. "" when
// the format cannot hold the kind.
inline std::string trov_special_archive(const std::string& dir, const std::string& format, const std::string& kind,
                            const std::string& outside) {
    const std::string archive = dir + "/spezial-" + format + "-" + kind;
    if (format == "zip") {
        // The kind lies in the Unix mode of the entry's external attributes;
        // zip holds no hard links.
        const uint32_t mode = kind == "symlink" ? 0120777 : kind == "fifo" ? 010644 : kind == "device" ? 020644 : 0;
        if (!mode) return "";
        trov_write_file(archive, trov_zip_bytes({{"AAAA.QVE", "gut\n"}, {"AAAA.ERF", kind == "symlink" ? outside : "", mode}}));
        return archive;
    }
    if (format == "tar") {
        const char type = kind == "symlink" ? '2' : kind == "hardlink" ? '1' : kind == "fifo" ? '6' : '3';
        trov_write_file(archive, trov_tar_bytes({{"AAAA.QVE", "gut\n", '0', "", 0644}, {"AAAA.ERF", "", type, kind.find("link") != std::string::npos ? outside : "", 0644}}));
        return archive;
    }
    // 7z: a link packed as a link; a FIFO and a device as a plain entry whose
    // mode is then set to theirs (7z holds no hard links).
    if (kind == "hardlink") return "";
    const std::string src = dir + "/src-7z-" + kind;
    std::filesystem::create_directories(src);
    trov_write_file(src + "/AAAA.QVE", "gut\n");
    if (kind == "symlink") {
        std::filesystem::create_symlink(outside, src + "/AAAA.ERF");
    } else {
        trov_write_file(src + "/AAAA.ERF", "x");
        std::filesystem::permissions(src + "/AAAA.ERF", std::filesystem::perms(0604));
    }
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.cwd = src.c_str();
    o.output_file = "/dev/null";
    PLAT_PROC p;
    if (plat_spawn({"7za", "a", "-t7z", "-mhc=off", "-snl", "-bd", archive + ".7z", "AAAA.QVE", "AAAA.ERF"}, &o, &p) != 0 ||
        plat_proc_wait(&p) != 0)
        return "";
    std::string bytes = trov_read_file(archive + ".7z");
    if (kind != "symlink") bytes = trov_7z_with_mode(bytes, kind == "fifo" ? 010604 : 020604);
    if (bytes.empty()) return "";
    trov_write_file(archive, bytes);
    return archive;
}

