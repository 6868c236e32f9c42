// nachzugsign: the maker's tool for a patch site.
// Its messages are UTF-8 (a tool of the maker's Linux machine).
//   nachzugsign schluessel SCHLUESSELDATEI   a new key pair: the secret seed
//       into SCHLUESSELDATEI (mode 0600, never replaced), the public key
//       (64 hexadecimal digits) on standard output and into
//       SCHLUESSELDATEI.pub: the value of NachzugKey in the installations.
//   nachzugsign signieren SCHLUESSELDATEI ORDNER   signs the site ORDNER
//       (what the server serves): main/download/nachzug.lst.sig beside the
//       list, and main/download/patches/<name>.sig beside every patch the
//       list names. Run it after every change of the list or of a patch.
#include "nachzug.h"

#include "plat/net.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int usage() {
    fprintf(stderr, "Aufruf: nachzugsign schluessel SCHLUESSELDATEI\n"
                    "        nachzugsign signieren SCHLUESSELDATEI ORDNER\n");
    return 2;
}

bool read_seed(const char* path, std::string& seed) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char buf[200];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    seed.assign(buf, n);
    while (!seed.empty() && (seed.back() == '\n' || seed.back() == '\r' || seed.back() == ' ')) seed.pop_back();
    return seed.size() == 64;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !strcmp(argv[1], "schluessel")) {
        std::string seed, pub;
        if (!plat_ed25519_keygen(seed, pub)) return 1;
        int fd = open(argv[2], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            fprintf(stderr, "nachzugsign: %s kann nicht angelegt werden (%s)\n", argv[2], strerror(errno));
            return 1;
        }
        bool ok = write(fd, (seed + "\n").data(), seed.size() + 1) == (ssize_t)seed.size() + 1;
        ok = close(fd) == 0 && ok;
        FILE* f = fopen((std::string(argv[2]) + ".pub").c_str(), "wb");
        ok = f && fprintf(f, "%s\n", pub.c_str()) > 0 && ok;
        if (f) fclose(f);
        if (!ok) return 1;
        printf("%s\n", pub.c_str());
        return 0;
    }
    if (argc == 4 && !strcmp(argv[1], "signieren")) {
        std::string seed;
        if (!read_seed(argv[2], seed)) {
            fprintf(stderr, "nachzugsign: %s ist keine Schlüsseldatei\n", argv[2]);
            return 1;
        }
        std::vector<std::string> report;
        int n = Sign_Patch_Site(argv[3], seed, report);
        for (const std::string& l : report) printf("%s\n", l.c_str());
        return n < 0 ? 1 : 0;
    }
    return usage();
}
