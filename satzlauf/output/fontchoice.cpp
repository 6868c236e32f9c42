// The font dialog for a face of a Windows font set. The face stores its
// height in pixels at 300 dots per inch, in whole points; the dialog works in
// points, so the screen's resolution drops out on the way there and back.
#include "kvloutput/fontchoice.h"

#include "qveenv.h"
#include "qveproc.h"

#include "plat/dialog.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int Choose_Windows_Font(KVL_WIN_FONT_FACE* face) {
    if (!face) return 0;
    PLAT_FONT_CHOICE initial;
    initial.face = face->name[0] ? std::string(face->name, strnlen(face->name, sizeof face->name)) : "Arial";
    // Pixels at 300 dpi to tenths of a point; the dialog has no screen pixels
    // to round to, so 33.333 pixels open it at 8 points, not 7.9.
    initial.point_tenths = int(std::fabs(face->height) * 720.0 / 300.0 + 0.5);
    initial.weight = int(face->weight);
    initial.italic = face->italic != 0;
    initial.fixed_pitch = (face->pitch & 1) != 0;

    const char* temp = QVEGetEnv("TEMP");
    std::string answer = plat_dialog_answer_file(temp ? temp : "");
    std::vector<std::string> argv;
    if (answer.empty() || !plat_font_dialog_argv(initial, "Schriftart", 0, answer, argv)) {
        if (!answer.empty()) plat_fs_delete_file(plat_native(answer).c_str());
        plat_write_message(stderr, "Die Schriftauswahl ist nicht installiert.\n");
        return 0;
    }
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int code = QVESpawnv(QVE_SPAWN_WAIT, args[0], args.data());
    PLAT_FONT_CHOICE chosen;
    int got = code == QVE_SPAWN_FAILED ? -1 : plat_font_dialog_answer(answer, chosen);
    plat_fs_delete_file(plat_native(answer).c_str());
    if (got != 1) return 0;

    std::snprintf(face->name, sizeof face->name, "%s", chosen.face.c_str());
    face->italic = chosen.italic ? 1 : 0;
    face->width = 0; // the dialog offers no width: the font's own
    face->pitch = chosen.fixed_pitch ? 1 : 2;
    face->weight = chosen.weight;
    face->height = std::trunc(chosen.point_tenths * 0.1 + 0.2) * 300.0 / 72.0;
    return 1;
}
