// satzutil-probe: the tool utilities from the command line.
//   satzutil-probe extract ARCHIVE FOLDER [NAME...]   result code (0 .. 5)
//   satzutil-probe checkname NAME                      1 acceptable, 0 not
//   satzutil-probe wrap WIDTH FILE                     the lines of FILE
//                                                      broken to WIDTH pixels
//                                                      in the default raster font
//   satzutil-probe choose N                            the component chooser's
//                                                      answer ("keine Auswahl": 1)
// The result is printed and is the exit code; a wrong call ends with 2.
#include "satzutil/comment.h"
#include "satzutil/toolrt.h"
#include "satzutil/tooluse.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvesheet.h"

#include "plat/process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const k_strings[15] = {
    nullptr, "0",     "QVE - Werkzeugprobe",
    "640",   "400",   nullptr,
    nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    nullptr, "0x1",   "SatzutilProbeWindowSize",
};

// The window library as a tool program starts it.
bool start_graphics() {
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) return false;
    Init_RFont();
    Init_Prop_Sheets();
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "Aufruf: satzutil-probe extract ARCHIV ORDNER [NAME...] | checkname NAME | "
                 "wrap BREITE DATEI | choose N\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Init_Tool_Runtime();
    if (argc < 2) return usage();
    const std::string what = argv[1];
    if (what == "extract" && argc >= 4) {
        std::vector<std::string> names(argv + 4, argv + argc);
        std::string joined = plat_cmdline_join_args(names);
        int rc = Extract_With_7za(argv[2], joined.c_str(), argv[3]);
        std::printf("%d\n", rc);
        return rc;
    }
    if (what == "checkname" && argc == 3) {
        int ok = Check_File_Name(argv[2], 0);
        std::printf("%d\n", ok);
        return ok;
    }
    if (what == "wrap" && argc == 4) {
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "satzutil-probe: %s nicht lesbar\n", argv[3]);
            return 2;
        }
        std::string text((std::istreambuf_iterator<char>(in)), {});
        Init_RFont(); // widths only: no window needed
        for (const std::string& line :
             Wrap_Text_Lines_in_Font(text, std::atoi(argv[2]) + 1, 0x1000, PRINT_LIST_WRAP))
            std::printf("%s\n", line.c_str());
        return 0;
    }
    if (what == "choose" && argc == 3) {
        if (!start_graphics()) return 2;
        KVL_COMPONENT_CHOICE* c = Choose_Component(std::atoi(argv[2]));
        if (!c) {
            std::printf("keine Auswahl\n");
            return 1;
        }
        std::printf("%d %d %s|%s|%s|%s|%s|%s|%d|%s\n", c->number1, c->number2, c->text1, c->text2,
                    c->text3, c->text4, c->text5, c->text6, c->extra, c->text7);
        return 0;
    }
    return usage();
}
