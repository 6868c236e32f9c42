// Drive descriptions. A drive letter is an entry of the platform's drive
// table; what the system calls the volume is the Linux file system that
// holds the entry's folder, found in the process's mount table. A table
// entry marked ",net" is a network drive whatever holds its folder (so a
// share mounted by other means, or a plain folder standing in for one,
// behaves as the programs expect of a network drive).
#include "qveenv.h"

#include <plat/path.h>
#include <plat/sysinfo.h>
#include <plat/text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct MountEntry {
    std::string mount_point;
    std::string fs_type;
    unsigned major = 0, minor = 0;
};

// Mount points in the mount table escape blanks, tabs, newlines and
// backslashes as three octal digits.
std::string unescape_mount(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' &&
            s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool holds(const std::string& mount_point, const std::string& path) {
    if (mount_point == "/") return true;
    return path.size() >= mount_point.size() &&
           path.compare(0, mount_point.size(), mount_point) == 0 &&
           (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// The mount that holds `path` (an absolute path without symbolic links):
// the longest mount point above it, the later of equal ones (a mount over
// another hides it).
bool find_mount(const std::string& path, MountEntry* out) {
    std::ifstream in("/proc/self/mountinfo");
    if (!in) return false;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super
        std::istringstream fields(line);
        std::string id, parent, devno, root, mount_point, word;
        if (!(fields >> id >> parent >> devno >> root >> mount_point)) continue;
        while (fields >> word && word != "-") {
        }
        std::string type;
        if (word != "-" || !(fields >> type)) continue;
        MountEntry e;
        e.mount_point = unescape_mount(mount_point);
        e.fs_type = type;
        if (std::sscanf(devno.c_str(), "%u:%u", &e.major, &e.minor) != 2) e.major = e.minor = 0;
        if (!holds(e.mount_point, path)) continue;
        if (!found || e.mount_point.size() >= out->mount_point.size()) {
            *out = e;
            found = true;
        }
    }
    return found;
}

bool is_network_fs(const std::string& t) {
    static const char* const names[] = {
        "nfs",        "nfs4",           "cifs",        "smb3",  "smbfs", "ncpfs",
        "afs",        "ceph",           "glusterfs",   "9p",    "davfs", "fuse.sshfs",
        "fuse.davfs", "fuse.glusterfs", "fuse.rclone", "lustre"};
    for (const char* n : names)
        if (t == n) return true;
    return false;
}

// Whether the block device (or the disk holding the partition) says it is
// removable.
bool is_removable(unsigned major, unsigned minor) {
    if (major == 0) return false; // no block device behind it
    char dev[64];
    std::snprintf(dev, sizeof dev, "/sys/dev/block/%u:%u", major, minor);
    for (const char* rel : {"/removable", "/../removable"}) {
        std::ifstream f(std::string(dev) + rel);
        int v = 0;
        if (f >> v) return v == 1;
    }
    return false;
}

int type_of_fs(const MountEntry& m) {
    const std::string& t = m.fs_type;
    if (is_network_fs(t)) return QVE_DRIVE_REMOTE;
    if (t == "tmpfs" || t == "ramfs") return QVE_DRIVE_RAMDISK;
    if (t == "iso9660" || t == "udf") return QVE_DRIVE_CDROM;
    if (is_removable(m.major, m.minor)) return QVE_DRIVE_REMOVABLE;
    return QVE_DRIVE_FIXED;
}

uint32_t clamp32(uint64_t v) {
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
}

// bytes per cluster × clusters, the cluster count cut so that the product
// stays within 32 bits.
uint32_t limited_bytes(uint32_t per_cluster, uint64_t clusters) {
    if (per_cluster == 0) return 0;
    uint64_t most = 0xFFFFFFFFull / per_cluster;
    return uint32_t(uint64_t(per_cluster) * std::min(clusters, most));
}

char current_drive_letter() {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    PLAT_DRIVE d;
    if (ec || !plat_drive_of_native(cwd.string(), &d)) return 0;
    return d.letter;
}

} // namespace

int QVEGetVolumeInformation(int drive, QVE_VOLUME_INFO* info, int flags) {
    if (!info) return 0;
    if (drive == 0) {
        char letter = current_drive_letter();
        drive = letter ? letter - 'A' + 1 : 0;
    }
    std::memset(info, 0, sizeof *info);
    info->drive = drive;
    if (drive < 1 || drive > 26) return 0;
    const char letter = char('A' + drive - 1);
    std::snprintf(info->root_path, sizeof info->root_path, "%c:\\", letter);

    PLAT_DRIVE d;
    std::error_code ec;
    std::string folder;
    if (!plat_drive_lookup(letter, &d) || !std::filesystem::is_directory(d.root, ec)) {
        info->type = QVE_DRIVE_NO_ROOT;
        return QVE_VOLUME_TYPE;
    }
    folder = std::filesystem::canonical(d.root, ec).string();
    MountEntry mount;
    bool mounted = !ec && find_mount(folder, &mount);
    if (d.network)
        info->type = QVE_DRIVE_REMOTE;
    else if (mounted)
        info->type = type_of_fs(mount);
    else
        info->type = QVE_DRIVE_UNKNOWN;
    if (info->type == QVE_DRIVE_UNKNOWN || !(flags & (QVE_VOLUME_NAME | QVE_VOLUME_SPACE)))
        return QVE_VOLUME_TYPE;

    // Linux shows no error boxes for a drive that does not answer; a query
    // that fails simply leaves its result bit out.
    int result = QVE_VOLUME_TYPE;
    PLAT_FS_SPACE vfs;
    if (!plat_fs_space(d.root, &vfs)) return result;

    if (flags & QVE_VOLUME_NAME) {
        std::snprintf(info->volume_name, sizeof info->volume_name, "%s", d.label.c_str());
        // The file system's own id, folded to 32 bits; when the file system
        // reports none, its device number stands in.
        uint64_t fsid = vfs.fsid;
        uint32_t serial = uint32_t(fsid) ^ uint32_t(fsid >> 32);
        if (serial == 0 && mounted) serial = (mount.major << 20) | (mount.minor & 0xFFFFF);
        info->serial_number = serial;
        std::snprintf(info->file_system, sizeof info->file_system, "%s",
                      mounted ? plat_utf8_to_cp850(mount.fs_type).c_str() : "");
        result |= QVE_VOLUME_NAME;
    }
    if (flags & QVE_VOLUME_SPACE) {
        uint64_t block = vfs.block_size;
        if (block >= 512) {
            info->bytes_per_sector = 512;
            info->sectors_per_cluster = clamp32(block / 512);
        } else {
            info->bytes_per_sector = uint32_t(block ? block : 512);
            info->sectors_per_cluster = 1;
        }
        // What the user may still write counts as free, as quotas and
        // reserved blocks would make it on the system's own drives.
        uint64_t total = vfs.blocks, avail = vfs.blocks_available;
        uint64_t used = total > avail ? total - avail : 0;
        info->free_clusters = clamp32(avail);
        info->total_clusters = clamp32(total);
        uint32_t per_cluster =
            clamp32(uint64_t(info->sectors_per_cluster) * info->bytes_per_sector);
        info->total_bytes = limited_bytes(per_cluster, total);
        info->free_bytes = limited_bytes(per_cluster, avail);
        info->used_bytes = limited_bytes(per_cluster, used);
        result |= QVE_VOLUME_SPACE;
    }
    return result;
}
