// deskpics DATADIR: draws the desktop's pictures as uncompressed bitmaps
// into DATADIR; deskpics --vergleich DIR: 0 when DIR holds them as drawn.
#include "deskpics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// The vector is built on the first call, so the static initialisers of the drawing files can
// register in whatever order they run.
std::vector<Desk_Picture_Entry>& table() {
    static std::vector<Desk_Picture_Entry> t;
    return t;
}
} // namespace

int Register_Desk_Picture(const char* name, Desk_Picture_Drawer draw) {
    // Only the pointer to the name is stored, so the string must outlive the table, as a literal
    // does.
    table().push_back({name, draw});
    return 0;
}

const std::vector<Desk_Picture_Entry>& Desk_Pictures() {
    // Sorts the shared table in place on each call, which makes the order independent of the
    // registration order.
    std::sort(table().begin(), table().end(),
              [](const Desk_Picture_Entry& a, const Desk_Picture_Entry& b) { return std::strcmp(a.name, b.name) < 0; });
    return table();
}

int main(int argc, char** argv) {
    const bool compare = argc == 3 && std::strcmp(argv[1], "--vergleich") == 0;
    if (!(argc == 2 || compare)) {
        std::fprintf(stderr, "Aufruf: deskpics DATENORDNER | --vergleich ORDNER\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    // The result is ignored because the directory may already exist; if it can't be created, the
    // writes below report it.
    if (!compare) mkdir(dir.c_str(), 0755);
    int bad = 0;
    for (const Desk_Picture_Entry& e : Desk_Pictures()) {
        const std::string path = dir + "/" + e.name;
        const std::vector<uint8_t> bytes = e.draw();
        if (compare ? picgen::read_file(path) != bytes : !picgen::write_file(path, bytes)) {
            std::fprintf(stderr, compare ? "deskpics: %s ist nicht das gezeichnete Bild\n"
                                         : "deskpics: %s nicht beschreibbar\n",
                         path.c_str());
            // The loop goes on after a failure, so one run names every bad picture before
            // returning 1.
            ++bad;
        }
    }
    return bad ? 1 : 0;
}
