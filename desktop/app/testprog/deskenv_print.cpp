// A program the desktop starts in the desk start-up tests: prints the desk
// environment it inherited, one "NAME=[value]" line each ("-" for a
// variable that is not set).
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main() {
    for (const char* name : {"NAME", "HOME", "DRAM", "TEMP", "ROOT", "WORK", "NODE", "HARD", "DRAW"}) {
        const char* v = std::getenv(name);
        if (v) std::printf("%s=[%s]\n", name, v);
        else std::printf("%s=-\n", name);
    }
    return 0;
}
