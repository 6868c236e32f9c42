// A stand-in for the picture-information tool in the tests: copied into a
// test's EXEC as "Bildkunde". Called as Bildkunde PICTURE ANSWER; the
// environment variable BILDKUNDE_PROBE chooses the answer: "antwort"
// writes the picture-info file of a PNG (name, pixel size, 300 dpi,
// centimetres), "nichts" writes nothing and ends with 0, anything else
// ends with 255 without a file. Every call appends its arguments to the
// file BILDKUNDE_PROBE_LOG when that is set.
#include "kvl/picinfo.h"

#include "satzutil/toolrt.h"

#include "plat/png.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    Init_Tool_Runtime();
    if (const char* log = std::getenv("BILDKUNDE_PROBE_LOG"))
        if (FILE* f = std::fopen(log, "a")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s%s", i > 1 ? "|" : "", argv[i]);
            std::fputc('\n', f);
            std::fclose(f);
        }
    const char* mode = std::getenv("BILDKUNDE_PROBE");
    if (argc < 3 || !mode) return 255;
    if (std::strcmp(mode, "nichts") == 0) return 0;
    if (std::strcmp(mode, "antwort") != 0) return 255;
    KVL_PICTURE_INFO info;
    Default_Picture_Info(&info);
    std::vector<uint32_t> px;
    if (plat_png_read(argv[1], px, &info.width, &info.height) != 0) return 255;
    std::string name = argv[1];
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
    info.width_cm = info.width / double(info.resolution) * 2.54;
    info.height_cm = info.height / double(info.resolution) * 2.54;
    FILE* f = std::fopen(argv[2], "w");
    if (!f) return 255;
    const int ok = Write_Picture_Info(f, &info);
    return std::fclose(f) == 0 && ok ? 0 : 255;
}
