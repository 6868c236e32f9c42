// The file sheet of the exports: one layout of 446 x 272 pixels for the
// text, RTF and Vorlix files, filled from the export's record.
#include "druckhof/exportfilesheet.h"

#include "druckhof/convert.h"

#include "qvefilesel.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"

#include "plat/path.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A small folder: the button that opens the file selection.
unsigned char FOLDER_BITS[] = {
    0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x41, 0x00, 0x80, 0xFC, 0x80, 0x02, 0xFF, 0xFE, 0x80, 0x02,
    0x80, 0x02, 0x80, 0x02, 0x80, 0x02, 0x80, 0x02, 0x80, 0x02, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00,
};
RASTER_PICTURE FOLDER_PICTURE = {16, 16, 2, FOLDER_BITS};

// The field shows the name padded with blanks over its whole length.
void fill_field(char* field, const std::string& name) {
    std::snprintf(field, KVL_EXPORT_NAME_SIZE, "%-260s", name.c_str());
    field[KVL_EXPORT_NAME_SIZE - 1] = 0;
}

} // namespace

std::string Export_Trimmed(const char* s) {
    std::string t = s ? s : "";
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

std::string Export_Full_Path(const std::string& name) {
    if (name.empty() || plat_path_is_absolute(name)) return name;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return name;
    return plat_path_from_native(std::string(cwd) + "/" + plat_native(name));
}

void Keep_Export_File_Name(KVL_EXPORT_FILE_STATE& state, const char* name) {
    std::snprintf(state.name, sizeof state.name, "%s", name ? name : "");
    state.name_known = true;
}

void Forget_Export_File_State(KVL_EXPORT_FILE_STATE& state) {
    state.name[0] = 0;
    state.name_known = false;
    state.place = KVL_SHEET_PLACE{};
}

void Show_Export_Sheet(int cancel_x, int help_x, int ok_x, int y, int update, int* dx, int* dy) {
    Add_Single_Button_to_PS(cancel_x, y, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(help_x, y, 1, 0, nullptr, "KVL");
    const int ok = Add_Single_Button_to_PS(ok_x, y, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(ok, 0, 0);
    Prop_Sheet_Displacement(dx, dy);
}

int Run_Export_File_Sheet(const KVL_EXPORT_FILE_SHEET& sheet, KVL_EXPORT_FILE_STATE& state) {
    char stored[KVL_EXPORT_NAME_SIZE] = "";
    const bool has_stored = QVEGetUserString(sheet.user_string, stored, sizeof stored) && stored[0];
    if (!state.name_known) Keep_Export_File_Name(state, has_stored ? stored : sheet.default_name);
    // Nobody to answer the sheet: the export decides what the stored name
    // (only one the user chose before) is good for.
    if (!Druckhof_Watched()) return sheet.unattended(has_stored ? stored : nullptr);

    char field[KVL_EXPORT_NAME_SIZE];
    fill_field(field, Export_Trimmed(state.name));
    int check = sheet.check_start ? (sheet.check_start() ? 1 : 0) : 1;

    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    Place_Small_Sheet(&state.place, 446, 272, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, sheet.title, 7, 1);
    // The picture stays inside the sheet's frame.
    pxDrawPartialTransparentDIB(sheet.picture, 0, 0, 438, 200, x1 + 4, y1 + 36, x1 + 441, y1 + 235,
                                201, PX_COLOR(0x80000000u), 192, 192, 192);
    const int browse = Add_Single_Button_to_PS(x1 + 18, y1 + 194, 1, 1, nullptr, &FOLDER_PICTURE);
    Reset_Sheet_Button(browse, 0, "Exportdatei mit dem\nDatei-Browser suchen");
    const int text = Add_Text_to_PS(x1 + 44, y1 + 195, 46, 1, 4, field);
    Set_Text_Button_to_ScrollMode(text, KVL_EXPORT_NAME_SIZE - 1);
    // The label in the sheets' raster font needs the width from the field's
    // left edge on.
    const int box = Add_Logical_Button_to_PS(x1 + 44, y1 + 175, 1, 5, &check, nullptr, nullptr,
                                             &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box, x1 + 66, y1 + 187, sheet.check_text, 0, 0, BLACK_CI,
                                       PS_Sheet_Color(6));
    int dx = 0, dy = 0;
    Show_Export_Sheet(x1 + 19, x1 + 216, x1 + 413, y1 + 243, update, &dx, &dy);

    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        // None of the sheet's members answers below 0; should one, it ends
        // the sheet as cancel does rather than asking again for ever.
        if (code == 2 || code == 3 || code < 0) break;
        if (code != 1) continue;
        const std::string start = Export_Full_Path(Export_Trimmed(field));
        QVE_GET_FILE_NAME_EX request;
        InitQVEGetFileNameEx(&request, sheet.browse_flags, sheet.browse_title, start.c_str(),
                             sheet.browse_filter, sheet.browse_extension, nullptr, 0,
                             sheet.browse_size);
        if (QVEGetFileNameEx(&request) == 0 && request.file_buffer[0]) {
            fill_field(field, Export_Full_Path(request.file_buffer));
            Change_Activity_PS(text, 1); // drawn anew with the chosen name
        }
        pxFlsh();
    }
    state.place.cx += dx, state.place.cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code == 2 || sheet.cancel_keeps_name)
        Keep_Export_File_Name(state, Export_Trimmed(field).c_str());
    if (code != 2) return 0;
    // The export may keep another form of the name while it runs.
    const std::string name = state.name;
    return sheet.confirm(name.c_str(), check);
}
