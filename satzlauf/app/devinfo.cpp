// The answer to a device-information query: three counted groups of
// integers, numbers and texts about one device of the list.
#include "druckhof/devices.h"

#include "kvloutput/geometry.h"
#include "satzutil/lines.h"

#include "qveenv.h"

#include "plat/path.h"
#include "plat/print.h"
#include "plat/text.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Only "#PRN<four digits>.IFO" directly in TEMP may receive an answer: the
// job names the path, and any other file would be overwritten.
bool answer_path_allowed(const char* path) {
    // Works on the native form of both paths, so that differences in notation do not matter, and
    // demands that the folder part equals TEMP exactly; a file in a subfolder of TEMP is refused.
    // A missing or empty path or TEMP also refuses.
    const char* temp = QVEGetEnv("TEMP");
    if (!path || !*path || !temp || !*temp) return false;
    std::string native = plat_native(path), folder = plat_native(temp);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    size_t slash = native.rfind('/');
    if (slash == std::string::npos || native.substr(0, slash) != folder) return false;
    std::string name = native.substr(slash + 1);
    // Twelve characters are four for the prefix, four digits and four for the extension.
    // "#PRN0042.ifo" passes, since the extension is compared without regard to case, while
    // "#PRN42.IFO" fails by its length.
    if (name.size() != 12 || name.compare(0, 4, "#PRN") != 0 || plat_cp850_icompare(name.substr(8), ".IFO") != 0)
        return false;
    for (int i = 4; i < 8; ++i)
        if (!std::isdigit((unsigned char)name[size_t(i)])) return false;
    return true;
}

FILE* create_answer(const char* path) {
    // Never through a link planted in TEMP.
    int fd = ::open(plat_native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "w");
    // A successful fdopen hands the descriptor over to the stream; if it fails, the descriptor
    // still has to be closed here.
    if (!f) ::close(fd);
    return f;
}

// Counts from 0 in list order and gives -1 for a record that is not linked.
int position_of(const KVL_DEVICE* device) {
    int i = 0;
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next, ++i)
        if (d == device) return i;
    return -1;
}

} // namespace

int Raster_Resolution(int dpi) { return Resolution_Class(dpi); }

int Sheet_Paper_Code(double height, double width) {
    // Sizes are floating values, so they match within 0.005 mm: 297.004 still counts as 297, but
    // 297.01 leads to code 4, the free format.
    auto is = [](double v, double want) { return std::fabs(v - want) < 0.005; };
    if (is(height, 297) && is(width, 210)) return 0;
    if (is(height, 210) && is(width, 297)) return 1;
    if (is(height, 420) && is(width, 297)) return 2;
    if (is(height, 297) && is(width, 420)) return 3;
    return 4;
}

int Write_Device_Info(int query, const char* answer_path) {
    if (!answer_path_allowed(answer_path)) {
        plat_message(KVL_APP_CONSOLE ? KVL_APP_CONSOLE : stderr,
                     "Druckhof: Antwortdatei \"%s\" liegt nicht als #PRNnnnn.IFO in TEMP: keine Antwort\n",
                     answer_path ? answer_path : "");
        return 0;
    }
    FILE* f = create_answer(answer_path);
    if (!f) return 0;
    // The low 16 bits hold the question, the high 16 its argument: 0x00020001 asks question 1 with
    // argument 2, the third device of the list.
    const int question = query & 0xFFFF, argument = (query >> 16) & 0xFFFF;
    KVL_DEVICE* d = nullptr;
    int position = -1;
    if (question == 1) {
        position = 0;
        // An argument beyond the end of the list leaves d null and so leads to the answer for an
        // unknown device.
        for (d = KVL_DEVICES.first; d && position < argument; d = d->next) ++position;
    } else if (question == 2) {
        d = KVL_STANDARD_PRINTER;
    } else if (question == 3) {
        d = KVL_STANDARD_VIEWER;
    } else if (question == 4) {
        d = Find_Device_By_Id(argument);
    }
    if (question != 1 && d) position = position_of(d);
    if (question == 0 || !d) {
        // Each group starts with its count, so two integers are followed by empty groups for
        // numbers and texts. The first integer is the status: 0 for a plain count query, 3 if no
        // device was found.
        std::fprintf(f, "2\n%d\n%d\n0\n0\n", question == 0 ? 0 : 3, KVL_DEVICES.count);
    } else {
        int limits = 0;
        Device_Colour_Limits(d, &limits);
        int paper = Is_Printer_Kind(d->kind) ? Sheet_Paper_Code(d->height, d->width)
                                             : (d->paper_format > 3 ? 4 : d->paper_format);
        int rx = 300, ry = 300, raster_x = 300, raster_y = 300;
        PLAT_PRINT_CAPS c;
        // The order of the tests matters: the printer pointer before its fields, and c only after
        // Printer_Caps has filled it. Otherwise the 300 dpi set above stay.
        if (Is_Printer_Kind(d->kind) && d->printer && d->printer->valid && Printer_Caps(d->printer, &c) &&
            c.raster) {
            rx = c.dpi_x < 1 ? 300 : c.dpi_x;
            ry = c.dpi_y < 1 ? 300 : c.dpi_y;
            raster_x = Raster_Resolution(rx);
            raster_y = Raster_Resolution(ry);
        }
        int kind = d->kind >= 0 && d->kind <= 5 ? d->kind : -1;
        // The leading 13 must equal the number of values that follow it, beginning with status 0.
        std::fprintf(f, "13\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n", 0, KVL_DEVICES.count, position,
                     kind, d->standard, (limits & 1) ? 0 : 1, paper, rx, ry, raster_x, raster_y, d->id, d->symbol);
        const KVL_DEVICE_SETTINGS& s = d->settings;
        std::fprintf(f, "6\n%f\n%f\n%f\n%f\n%f\n%f\n", d->height, d->width, s.margin_top, s.margin_left,
                     s.margin_bottom, s.margin_right);
        const char* printer =
            Is_Printer_Kind(d->kind) && d->printer && d->printer->valid ? d->printer->device_name : "";
        // The printer line is written even if it is empty, because the count promises two texts.
        std::fprintf(f, "2\n%s\n%s\n", Device_Name(d), printer);
    }
    // Written means written: the close decides.
    return std::fclose(f) == 0 ? 1 : 0;
}
