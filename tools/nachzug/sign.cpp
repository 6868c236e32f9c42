// Signatures of the patch site: the list's detached signature and each
// patch's signature over its signed text and its bytes; the check of a
// fetched list, and the signing of a whole site (the maker's side).
#include "nachzug.h"

#include "plat/net.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool read_file(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    out.clear();
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fd);
    return n == 0;
}

// A new file next to the old one, renamed over it once whole.
bool write_file(const std::string& path, const std::string& data) {
    const std::string tmp = path + ".neu";
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, data.data(), data.size()) == (ssize_t)data.size();
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

} // namespace

std::string Patch_List_Body(const std::string& stored) {
    // The stored list begins with the response header when it came from a
    // server; the signature covers what the server holds.
    if (stored.compare(0, 5, "HTTP/") != 0) return stored;
    size_t end = stored.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : stored.substr(end + 4);
}

bool Check_Patch_List_Signature(const std::string& list_file, const std::string& signature,
                                const std::string& public_key, std::string& body) {
    body.clear();
    std::string stored;
    if (!read_file(list_file, stored)) return false;
    std::string b = Patch_List_Body(stored);
    // The body is checked from memory, and that same text is evaluated.
    int fd = memfd_create("nachzug-lst", MFD_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write(fd, b.data(), b.size()) == (ssize_t)b.size() &&
              plat_ed25519_verify_fd(fd, signature, public_key);
    close(fd);
    if (ok) body = b;
    return ok;
}

int Sign_Patch_Site(const std::string& site, const std::string& seed, std::vector<std::string>& report) {
    const std::string download = site + "/main/download";
    std::string list, sig;
    if (!read_file(download + "/nachzug.lst", list)) {
        report.push_back("Die Patch-Liste " + download + "/nachzug.lst fehlt.");
        return -1;
    }
    std::vector<PATCH_LIST_ENTRY> entries;
    if (!Read_Patch_List_Text(list, entries)) {
        report.push_back("Die Patch-Liste hat kein \"NACHZUG-VERSION: 1\".");
        return -1;
    }
    if (!plat_ed25519_sign(list, seed, sig) || !write_file(download + "/nachzug.lst.sig", sig)) {
        report.push_back("Die Patch-Liste kann nicht signiert werden (Schlüssel?).");
        return -1;
    }
    report.push_back("signiert: nachzug.lst");
    int signed_patches = 0;
    for (const PATCH_LIST_ENTRY& e : entries) {
        const std::string name = Patch_File_Name(e);
        if (name.empty() || !Patch_Name_Safe(name)) continue;
        const std::string file = download + "/patches/" + name;
        std::string bytes;
        if (!read_file(file, bytes)) {
            report.push_back("fehlt: patches/" + name);
            continue;
        }
        PATCH_ENTRY p;
        p.file = name;
        Bind_Patch_Entry(p, e);
        if (!plat_ed25519_sign(Patch_Signed_Text(p) + bytes, seed, sig) || !write_file(file + ".sig", sig)) {
            report.push_back("nicht signiert: patches/" + name);
            return -1;
        }
        report.push_back("signiert: patches/" + name);
        signed_patches++;
    }
    return signed_patches;
}
