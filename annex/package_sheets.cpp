// The sheets of the package service: export of the current document, the
// import with the package's header shown, and the file dialog for
// packages.
#include "annex.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefilesel.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs the two modal sheets of the package service and the file dialog they share. The export
// sheet collects file name, folder and way of sending, and calls Export_Package after it has
// closed with OK. The load sheet takes a typed or chosen path through Uudecode_Package and
// Show_Package_Info, whose result enables the OK button and, kept in NAD_Package_Shown, decides
// whether Import_Package_File runs. Text fields are bound to character buffers that padded() fills
// with blanks, so file names go through Trim_Text before use. Sheet centres and the dialog's last
// path outlive the single call.
struct Place {
    bool known = false;
    int cx = 0, cy = 0;
    // Turns the stored centre into inclusive corners: centre x 400 and width 320 give x0 = 240 and
    // x1 = 559. The first call puts the centre in the middle of the screen.
    void corners(int w, int h, int* x0, int* y0, int* x1, int* y1) {
        if (!known) {
            cx = NPIXEL_X / 2;
            cy = NPIXEL_Y / 2;
            known = true;
        }
        *x0 = cx - w / 2;
        *y0 = cy - h / 2;
        *x1 = *x0 + w - 1;
        *y1 = *y0 + h - 1;
        // The check gets pointers and may move the corners; the stored centre is not changed by
        // that.
        Check_Prop_Sheet_Frames(x0, y0, x1, y1);
    }
};
Place g_export_place, g_import_place;

std::string g_default_path;
std::string g_last_path;
bool g_dialog_used = false;

// Returns exactly n characters: longer text is cut, shorter text filled with blanks. "C:\" padded
// to 200 is 3 characters and 197 blanks, so the receiving buffer needs n + 1 bytes.
std::string padded(const std::string& text, size_t n) {
    std::string s = text.substr(0, n);
    s.resize(n, ' ');
    return s;
}

} // namespace

// Asks for a package path and returns 1 if one was chosen. Otherwise it returns 0 and leaves
// result and name as they were. result must hold 260 bytes; name may be null, or else must hold
// 100 bytes, because it is both the suggestion and an output.
int Choose_Package_File(char* result, int save, char* name) {
    // The first call suggests a file on the desktop. Later calls with a name put it into the
    // folder of the last chosen file: "D:\a\x.ppd" and "y.ppd" give "D:\a\y.ppd". Without a name,
    // or before a file was ever chosen, the previous suggestion stays.
    if (!g_dialog_used) {
        const std::string desktop = plat_desktop_folder();
        g_default_path = desktop + "/" + (name && *name ? Trim_Text(name) : "Versand.ppd");
        g_dialog_used = true;
    } else if (name && *name && !g_last_path.empty()) {
        size_t slash = g_last_path.find_last_of("/\\");
        g_default_path =
            (slash == std::string::npos ? std::string() : g_last_path.substr(0, slash + 1)) +
            Trim_Text(name);
    }
    QVE_GET_FILE_NAME_EX request;
    char buffer[260] = {};
    InitQVEGetFileNameEx(&request, save ? 8204 : 4105, "Paket-Dateiname", g_default_path.c_str(),
                         "trov-Paketdateien (*.ppd)\0*.ppd\0\0", "ppd", buffer, sizeof buffer, 259);
    if (QVEGetFileNameEx(&request) != 0) return 0;
    // The precision of 259 leaves the last of the 260 bytes for the terminator.
    std::snprintf(result, 260, "%.259s", request.file_buffer);
    g_default_path = g_last_path = result;
    // file_offset is the index of the file name within the path: 5 for "C:\a\b.ppd", which yields
    // "b.ppd". With an offset of 0 or below the whole buffer is taken.
    if (name) {
        // The chosen file's name goes back into the caller's name field.
        std::string chosen =
            request.file_buffer + (request.file_offset > 0 ? request.file_offset : 0);
        std::snprintf(name, 100, "%s", chosen.c_str());
    }
    return 1;
}

// Fills the view area from the package header and returns 1 just for a package whose srv field is
// "Annexpultor", otherwise 0. path is the file that is read, source the name shown to the user;
// they differ when the package was decoded into a temporary file first.
int Show_Package_Info(int area, const char* path, const char* source) {
    static PX_COLOR olive = 0, red = 0;
    static bool coloured = false;
    if (!coloured) {
        olive = Nearest_RGB_Color(140, 140, 0);
        red = Nearest_RGB_Color(255, 0, 0);
        coloured = true;
    }
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    // Cleared before the file is read, so that no branch below can leave the flag standing from
    // the package shown before.
    NAD_Package_Shown = 0;
    Clear_View_Area(area);
    auto background = [&] {
        // The parcel is drawn on magenta, the key colour of the package pictures.
        Add_Bitmap_to_View_Area(area, "ppd-Background.bmp", 110, 40, 314, 260,
                                Nearest_RGB_Color(255, 0, 255));
        Fix_Last_Bitmap_of_View_Area(area);
    };
    auto text = [&](int x, int y, const std::string& t, int font, PX_COLOR colour) {
        Add_Text_to_View_Area(area, x, y, t.c_str(), font, colour, 0);
    };
    NAD_PACKAGE_INFO info;
    Read_NAD_Package_Info(path, &info);
    const std::string shown_path = Trim_Text(source ? source : path ? path : "");
    // The order of the tests matters: a file that did not open gets just the picture, an opened
    // one that is no package gets a message, and the header fields are looked at after that, each
    // text field behind its has_ flag.
    if (!info.opened) {
        background();
    } else if (!info.package) {
        text(15, 25, "Die Datei ist keine QVE-Paketdienst-Datei", 4096, black);
    } else if (info.has_srv && std::strcmp(info.srv, "Annexpultor") == 0) {
        NAD_Package_Shown = 1;
        // Writes label and value on one line and moves y on, so absent fields leave no gap. With
        // org and dsk alone, the rows stand at 60 and 75 and the file at 90; y is then 105, the
        // next heading 115 and its first row 140.
        auto row = [&](int& y, const char* label, const char* value, bool bold, int step) {
            text(15, y, label, 4096, olive);
            text(115, y, value, bold ? 0x11000 : 4096, black);
            y += step;
        };
        text(15, 25, "Absender", 0x11000, black);
        Add_Line_to_View_Area(area, 15, 31, 400, 31, red);
        Add_Line_to_View_Area(area, 15, 32, 400, 32, red);
        // Read from the package as it stands: nothing here is checked.
        text(15, 45,
             "Angaben aus dem Paket, nicht gepr\x81"
             "ft",
             4096, olive);
        int y = 60;
        if (info.has_org) row(y, "Absender:", info.org, true, 15);
        if (info.has_id) row(y, "Identifikation:", info.id, false, 15);
        if (info.has_dsk) row(y, "Schreibtisch:", info.dsk, false, 15);
        row(y, "Datei:", shown_path.c_str(), false, 15);
        const int heading = y + 10;
        text(15, heading, "Paket", 0x11000, black);
        Add_Line_to_View_Area(area, 15, heading + 6, 400, heading + 6, red);
        Add_Line_to_View_Area(area, 15, heading + 7, 400, heading + 7, red);
        y = heading + 25;
        if (info.has_dat) row(y, "gepackt am:", info.dat, false, 15);
        if (info.has_typ) row(y, "Inhalt:", info.typ, true, 15);
        if (info.has_cln) row(y, "Bezeichnung:", info.cln, false, 20);
        if (info.has_cls) row(y, "Programm:", info.cls, true, 15);
        // The label stands beside the first version alone; further ones line up below it. With a
        // count of 0 neither label nor value appears.
        for (int i = 0; i < info.cvr_count; ++i) {
            if (i == 0) text(15, y, "Version:", 4096, olive);
            text(115, y, info.cvr[i], 4096, black);
            y += 15;
        }
    } else {
        background();
        char line[300];
        text(15, 25, "Die QVE-Paketdienst-Datei enth\x84lt Daten", 4096, black);
        if (info.has_cls)
            std::snprintf(line, sizeof line, "zum Programm %s.", info.cls);
        else
            std::snprintf(line, sizeof line, "zu einem nicht genannten Programm.");
        text(15, 40, line, 4096, black);
        // A package that names another module sends the user there; one without a module name is
        // referred to QVE itself.
        if (info.has_srv) {
            text(15, 60, "Bitte versuchen Sie die Daten", 4096, black);
            std::snprintf(line, sizeof line, "im Modul %s einzuladen.", info.srv);
            text(15, 75, line, 4096, black);
        } else {
            text(15, 60, "Bitte versuchen Sie die Bauteildaten", 4096, black);
            text(15, 75, "direkt unter QVE einzuladen.", 4096, black);
        }
    }
    Update_View_Area(area);
    return NAD_Package_Shown;
}

// Runs the export sheet until OK or cancel. An empty or null name gives a file name made from
// "NAD-Beispiel", but name itself goes on to Export_Package unchanged.
void Run_Package_Export_Sheet(const char* name) {
    const char* trimmed = Trim_Text(name ? name : "");
    char file_name[100];
    std::snprintf(file_name, sizeof file_name, "%s",
                  Make_Package_File_Name(*trimmed ? trimmed : "NAD-Beispiel", 1));
    // Holds 200 characters and the terminator, matching the scroll length of 200 set for the
    // folder field.
    char folder[201];
    std::snprintf(folder, sizeof folder, "%s", padded("C:\\", 200).c_str());
    // The sheet writes the choices through these pointers: send becomes 1 or 2, place 1 to 3. The
    // variables must therefore live until the sheet is undefined.
    int send = 1, place = 1;
    int x0, y0, x1, y1;
    g_export_place.corners(320, 260, &x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, "EC-Anwendungsdokument in Paketdatei exportieren", 20,
                      1);
    Add_Alternativ_Button_to_PS(x0 + 20, y0 + 48, 1, 1, 1, 1, "direkt per E-Mail versenden",
                                nullptr, &send);
    Add_Alternativ_Button_to_PS(x0 + 20, y0 + 68, 1, 1, 1, 2, "nur Paketdatei erzeugen", nullptr,
                                &send);
    Draw_Funny_Text_to_PS(x0 + 20, y0 + 108, "Paketdateiname", 4096, 2);
    Draw_Funny_Text_to_PS(x0 + 20, y0 + 142, "speichern unter", 4096, 2);
    const int name_field = Add_Text_to_PS(x0 + 125, y0 + 95, 20, 0, 0, file_name);
    Set_Text_Button_to_ScrollMode(name_field, 99);
    // The three places start inactive because send starts at 1; activity() switches them on when
    // "nur Paketdatei erzeugen" is chosen.
    const int p1 = Add_Alternativ_Button_to_PS(x0 + 20, y0 + 152, 0, 4, 2, 1, "Windows-Desktop",
                                               nullptr, &place);
    const int p2 = Add_Alternativ_Button_to_PS(x0 + 20, y0 + 172, 0, 4, 2, 2, "Eigene Dateien",
                                               nullptr, &place);
    // The label is blank because the folder field is laid out right beside this button.
    const int p3 = Add_Alternativ_Button_to_PS(x0 + 20, y0 + 194, 0, 4, 2, 3, " ", nullptr, &place);
    const int folder_field = Add_Text_to_PS(x0 + 40, y0 + 192, 28, 0, 0, folder);
    Set_Text_Button_to_ScrollMode(folder_field, 200);
    // The browse button is its picture: a click on it returns 5.
    const int browse = Add_Escape_Area_to_PS(x0 + 283, y0 + 191, x0 + 303, y0 + 211, 0, 5);
    const int cancel =
        Add_Single_Button_to_PS(x0 + 21, y0 + 231, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x0 + 147, y0 + 231, 1, 0, nullptr, "ShortCut_SendMail");
    Add_Single_Button_to_PS(x0 + 273, y0 + 231, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxDrawTransparentDIB("ppd-logo.bmp", x0 + 165, y0 + 124, x0 + 300, y0 + 184, 0, -1, 255, 0, 0);
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // Brings the controls into line with the choices. With send 2 and place 1 the name and the
    // places are active, but folder and browse button are not; these need place 3 as well.
    auto activity = [&] {
        const int file = send == 2 ? 1 : 0;
        Change_Activity_PS(name_field, file);
        Change_Activity_PS(p1, file);
        Change_Activity_PS(p2, file);
        Change_Activity_PS(p3, file);
        const int own = send == 2 && place == 3 ? 1 : 0;
        Change_Activity_PS(folder_field, own);
        Change_Activity_PS(browse, own);
        // The browse picture shows while its place can be chosen.
        if (own)
            pxDrawTransparentDIB("expl_but.bmp", x0 + 284, y0 + 192, x0 + 302, y0 + 210, 0, -1, 255,
                                 0, 0);
    };
    int confirmed = 0;
    for (;;) {
        pxFlsh();
        // 1 and 4 report a changed choice, 5 the browse button, 2 confirms, 3 or a negative value
        // cancels. Other codes just go round the loop again.
        const int r = Edit_Prop_Sheet();
        if (r == 1 || r == 4) {
            activity();
        } else if (r == 5) {
            char chosen[260];
            char chosen_name[100];
            // The dialog works on a trimmed copy, since it writes a bare name back that must be
            // padded again before it goes into the field's buffer.
            std::snprintf(chosen_name, sizeof chosen_name, "%s", Trim_Text(file_name));
            if (Choose_Package_File(chosen, 1, chosen_name)) {
                std::snprintf(file_name, sizeof file_name, "%s", padded(chosen_name, 99).c_str());
                std::string dir = chosen;
                size_t slash = dir.find_last_of("/\\");
                // The folder keeps its trailing separator: "C:\a\b.ppd" leaves "C:\a\". A path
                // without a separator leaves the field blank.
                dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
                std::snprintf(folder, sizeof folder, "%s", padded(dir, 200).c_str());
                Change_Activity_PS(name_field, 1);
                Change_Activity_PS(folder_field, 1);
            }
        } else if (r == 2) {
            confirmed = 1;
            break;
        } else if (r == 3 || r < 0) {
            break;
        }
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    // The displacement is added after a cancel too, so the next sheet is placed by the moved
    // centre.
    g_export_place.cx += dx;
    g_export_place.cy += dy;
    if (!confirmed) return;
    setMouseCursor(6);
    // The file name is trimmed here, while folder is handed over with its filling blanks.
    Export_Package(name, Trim_Text(file_name), send, place, folder);
    setMouseCursor(0);
}

// Runs the load sheet. The import itself waits until view area and sheet have been taken down.
void Run_Package_Load_Sheet() {
    static char field[260];
    // The buffer is static, so it is blanked at each start; otherwise the path of the previous run
    // would still be in it.
    std::snprintf(field, sizeof field, "%s", padded("", 259).c_str());
    int x0, y0, x1, y1;
    g_import_place.corners(470, 430, &x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, "Paketdienst", 15, 1);
    Draw_Funny_Text_to_PS(x0 + 360, y1 - 13, "Paket laden", 4096, 2);
    Draw_Funny_Text_to_PS(x0 + 13, y0 + 57, "Dateiname des Paketes", 4096, 2);
    Draw_Funny_Text_to_PS(x0 + 13, y0 + 108, "Informationen (Absender, Lieferumfang)", 4096, 2);
    const int name_field = Add_Text_to_PS(x0 + 14, y0 + 64, 50, 1, 4, field);
    Set_Text_Button_to_ScrollMode(name_field, 259);
    // The browse button is its picture, without frame or pressed state.
    Add_Escape_Area_to_PS(x1 - 30, y0 + 64, x1 - 10, y0 + 84, 1, 3);
    const int area = Create_View_Area(x0 + 14, y0 + 116, x1 - 13, y1 - 40, 1, 1);
    Add_Single_Button_to_PS(x0 + 11, y1 - 27, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x0 + 221, y1 - 27, 1, 0, nullptr, "_LOAD_DATA_PAKET");
    // Starts inactive and is switched by the result of Show_Package_Info, so a foreign or
    // unreadable file cannot be confirmed with it.
    const int ok = Add_Single_Button_to_PS(x1 - 33, y1 - 27, 0, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxDrawTransparentDIB("expl_but.bmp", x1 - 29, y0 + 65, x1 - 11, y0 + 83, 0, -1, 255, 0, 0);
    msStCu(x0 + 19, y0 + 264);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    std::string shown;
    Show_Package_Info(area, field);
    int confirmed = 0;
    for (;;) {
        pxFlsh();
        int r = Edit_Prop_Sheet();
        if (r == 3) {
            char chosen[260];
            // A cancelled dialog leaves the field and the displayed package untouched.
            if (!Choose_Package_File(chosen, 0, nullptr)) continue;
            std::snprintf(field, sizeof field, "%s", padded(chosen, 259).c_str());
            Change_Activity_PS(name_field, 1);
            // A chosen file goes on through the same step as a typed path.
            r = 4;
        }
        if (r == 4) {
            // Paths stay in the system's code page up to the platform.
            const std::string typed = Trim_Text(field);
            // If decoding succeeds, shown names the decoded file in the TEMP folder, which is read
            // now and imported later. The user still sees the typed path.
            shown = Uudecode_Package(typed.c_str())
                        ? std::string(QVEGetEnv("TEMP")) + "\\NADPACK.PCK"
                        : typed;
            Change_Activity_PS(ok, Show_Package_Info(area, shown.c_str(), typed.c_str()));
        } else if (r == 1) {
            std::string native;
            // OK tests that the path in the field can be opened. A failed conversion counts like a
            // failed open: a message appears and the sheet stays up.
            FILE* f = plat_path_to_native(Trim_Text(field), native) == PLAT_PATH_OK
                          ? std::fopen(native.c_str(), "rb")
                          : nullptr;
            if (f) {
                std::fclose(f);
                confirmed = 1;
                break;
            }
            // The string must outlive the array below, which holds a pointer into it.
            const std::string typed = Trim_Text(field);
            const char* lines[] = {"Die Datei", typed.c_str(),
                                   "kann nicht ge\x94"
                                   "ffnet werden!",
                                   "Bitte kontrollieren Sie den Dateinamen."};
            Annex_Message(nullptr, lines, 4);
        } else if (r == 2 || r < 0) {
            break;
        } else if (r >= 0) {
            if (Handle_View_Area_Events(area)) Update_View_Area(area);
        }
    }
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    g_import_place.cx += dx;
    g_import_place.cy += dy;
    // Needs both the confirmed open and a package accepted by the last display. It imports shown,
    // not the field's text, so that a decoded package is used in its decoded form.
    if (confirmed && NAD_Package_Shown) Import_Package_File(shown.c_str());
}
