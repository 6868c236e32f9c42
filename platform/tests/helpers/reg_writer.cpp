// Child for the registry tests: sets COUNT values "<PREFIX><n>" = "<PREFIX>=<n>"
// in KEY of the user hive (TROVREGISTRY from the environment), one write per
// value. It starts writing when its standard input reaches end of file, so
// that a test can let several writers loose at the same moment.
//
//   reg_writer KEY PREFIX COUNT
//
// Exit code 0 when every write succeeded, 3 otherwise, 2 for bad arguments.
#include "plat/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: reg_writer KEY PREFIX COUNT\n");
        return 2;
    }
    char c;
    while (read(0, &c, 1) > 0) {
    }
    const int count = std::atoi(argv[3]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(argv[2]) + std::to_string(i);
        std::string value = std::string(argv[2]) + "=" + std::to_string(i);
        int r = plat_reg_set(PLAT_HIVE_USER, argv[1], name.c_str(), PLAT_REG_SZ, value.c_str(), true);
        if (r != PLAT_REG_OK) {
            std::fprintf(stderr, "reg_writer: %s: %s %s\n", name.c_str(), plat_reg_error_text(r),
                         plat_reg_last_error());
            ++failed;
        }
    }
    return failed ? 3 : 0;
}
