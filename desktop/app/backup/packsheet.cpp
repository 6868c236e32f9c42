// The package sheets (see packsheet.h). Package files are named and
// written in code page 850 like every other name of the desk; the platform
// turns that into the file system's UTF-8, so "Träger" lies on disk as
// "Träger.ppd". The mail goes through the platform's mail module: the user
// always sees the prepared mail before it leaves.
#include "packsheet.h"

#include "deskdata.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "progreg.h"

#include "plat/env.h"
#include "plat/mail.h"
#include "plat/path.h"
#include "plat/registry.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefilesel.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Carries a package between the desk and a file, in both directions. The load sheet examines a
// chosen file, through a decoded copy in the temp folder if it was uuencoded, and loads it once
// the sheet has closed. The mail sheet gathers name, way and folder first, then has the package
// written to the temp folder and either renamed and mailed from there or copied to the chosen
// folder. Both sheets share the file dialog with its remembered folder, and each keeps its own
// screen centre. The operations must be installed before the desk's table can start either sheet.
PACKAGE_SHEET_HOOKS Package_Sheet_Hooks;

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// A path as the user's system names it (a desk path such as D:\USER.1\TMP
// means nothing outside the desk).
std::string shown_path(const std::string& path) { return plat_utf8_to_cp850(plat_native(path)); }

// A name in a folder, joined with the folder's own separator: a Linux path
// (the user's desktop or documents folder) stays free of backslashes.
std::string in_folder(const std::string& folder, const std::string& name) {
    // An empty folder yields the bare name. An empty name is allowed too and gives the folder with
    // its closing separator, which the file dialog uses as its starting point.
    if (folder.empty()) return name;
    if (is_sep(folder.back())) return folder + name;
    // Only a path that begins with "/" and holds no backslash gets "/": "/home/u" and "a.ppd" give
    // "/home/u/a.ppd", while "D:\TMP" gives "D:\TMP\a.ppd".
    const bool linux_path = folder[0] == '/' && folder.find('\\') == std::string::npos;
    return folder + (linux_path ? "/" : "\\") + name;
}

// A message under its own title; with a sink (tools, tests) the lines
// alone.
void titled_message(const char* title, const std::vector<std::string>& lines) {
    if (Desk_Message_Sink) {
        Desk_Message(lines);
        return;
    }
    Init_Message();
    if (title) Set_Message_Title(title);
    for (const std::string& l : lines) Fill_Message(l.c_str());
    Draw_Message();
}

// Each sheet's centre between openings, the middle of the screen at first.
struct SheetCentre {
    bool known = false;
    int cx = 0, cy = 0;
    // Turns the centre into inclusive corners, hence the -1: with cx 512 and w 478, x1 is 273 and
    // x2 is 750. The frame check gets the addresses of the corners, so callers must go on with the
    // returned values and not with the centre.
    void corners(int w, int h, int* x1, int* y1, int* x2, int* y2) {
        if (!known) cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2, known = true;
        *x1 = cx - w / 2, *y1 = cy - h / 2, *x2 = *x1 + w - 1, *y2 = *y1 + h - 1;
        Check_Prop_Sheet_Frames(x1, y1, x2, y2);
    }
    // The inverse of corners() plus the distance the sheet was dragged. Adding the same w / 2 that
    // was subtracted there keeps the centre from drifting: 273 + 239 is 512 again.
    void moved(int x1, int y1, int w, int h, int dx, int dy) { cx = x1 + w / 2 + dx, cy = y1 + h / 2 + dy; }
};
SheetCentre g_load_centre, g_mail_centre;

// The package folder memory of both file dialogs.
struct PackageFolderMemory {
    // Tells "not asked yet" from "asked, but there is no desktop folder", so an empty answer is
    // not looked up again.
    bool used = false;
    std::string folder; // system path, without a closing separator
    std::string name;   // the last file name
};
PackageFolderMemory g_memory;

// The desktop folder is the default only until a file has been chosen; Choose_Package_Path then
// overwrites the folder. It calls this function first, so the default can't replace a remembered
// folder later. A directory that cannot be made is passed over, because the error goes into ec
// instead of being thrown.
const std::string& package_folder() {
    if (!g_memory.used) {
        g_memory.used = true;
        g_memory.folder = plat_desktop_folder();
        if (!g_memory.folder.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(plat_native(g_memory.folder), ec);
        }
    }
    return g_memory.folder;
}

// The file-name part of a path, and that name without its ".ppd".
std::string file_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The ending is compared in lower case, so "Halle.PPD" becomes "Halle". A name that is only ".ppd"
// becomes empty, which callers have to expect.
std::string without_ppd(std::string name) {
    if (name.size() >= 4) {
        std::string ext = name.substr(name.size() - 4);
        // Without the cast, code page 850 letters above 0x7F could reach tolower as negative
        // values, which it does not accept.
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".ppd") name.resize(name.size() - 4);
    }
    return name;
}

// Copies source onto target through a file beside the target, so that an
// old target is replaced only by a complete copy. 1 copied.
int copy_replacing(const std::string& source, const std::string& target) {
    const std::string from = plat_native(source), to = plat_native(target);
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return 0;
    // The part file lies in the target's own directory, so the later rename stays within one file
    // system and swaps the file in one step. mkstemp writes the real name over the X's in place;
    // chmod, rename and unlink rely on that.
    std::string part = to + ".~XXXXXX";
    const int fd = ::mkstemp(part.data());
    if (fd < 0) {
        std::fclose(in);
        return 0;
    }
    FILE* out = ::fdopen(fd, "wb");
    bool ok = out != nullptr;
    // fdopen takes over the descriptor only when it succeeds; otherwise it has to be closed here.
    if (!out) ::close(fd);
    char block[1 << 15];
    size_t n;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0)
        if (std::fwrite(block, 1, n, out) != n) ok = false;
    // fread returns 0 at the end of the file and on an error alike, so only this test tells a
    // complete copy from a broken one.
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    // The result must be known before the rename replaces the old target.
    if (out && std::fclose(out) != 0) ok = false;
    // mkstemp creates the file for its owner alone; the finished package is to be readable by
    // others as well.
    if (ok) ::chmod(part.c_str(), 0644);
    if (!ok || std::rename(part.c_str(), to.c_str()) != 0) {
        ::unlink(part.c_str());
        return 0;
    }
    return 1;
}

int run_file_dialog(QVE_GET_FILE_NAME_EX* request) {
    if (Package_Sheet_Hooks.file_dialog) return Package_Sheet_Hooks.file_dialog(request);
    return QVEGetFileNameEx(request);
}

} // namespace

const char* Make_Package_Name(const char* text, int mode) {
    static char buffer[300];
    std::string s = text ? text : "";
    // Leaves room in the 300-byte buffer for the ending and the closing zero, so the snprintf
    // below does not cut anything.
    if (s.size() > 260) s.resize(260);
    for (char& c : s) {
        // strchr also finds the closing zero of its set, so a zero character is excluded
        // separately.
        if (std::strchr("\\/:*\"<>|?", c) && c) c = '_';
        if (mode == 2) {
            // The two tables are paired by index and must stay equally long. The loop runs on
            // after a hit; this works because no replacement value occurs among the values
            // searched for, and a new pair must keep to that or a letter would be converted twice.
            static const unsigned char pc[] = {0x8E, 0x84, 0x99, 0x94, 0x9A, 0x81, 0xE1};
            static const unsigned char latin[] = {0xC4, 0xE4, 0xD6, 0xF6, 0xDC, 0xFC, 0xDF};
            for (size_t i = 0; i < sizeof pc; ++i)
                if (static_cast<unsigned char>(c) == pc[i]) c = char(latin[i]);
        }
    }
    if (mode == 1) {
        // Either way the result is exactly 20 characters: a name of 16 or more keeps 16 and gains
        // the 4 of the ending, while one of 15 makes 19 and gets one blank. This branch skips the
        // trimming below, which would remove the padding.
        if (s.size() > 15) {
            s = s.substr(0, 16) + ".ppd";
        } else {
            s += ".ppd";
            s.resize(20, ' ');
        }
    } else {
        s = Desk_Trimmed(s.c_str());
    }
    std::snprintf(buffer, sizeof buffer, "%s", s.c_str());
    return buffer;
}

// The path buffer must hold 261 bytes and name, when given, 100, since both are written up to that
// size with the closing zero. On cancel neither buffer nor the remembered folder is touched.
int Choose_Package_Path(char* path, int save, char* name) {
    const std::string folder = package_folder();
    std::string start = in_folder(folder, "");
    if (save) {
        std::string proposal;
        // A blank name counts as none given, so a padded but empty field falls back to the active
        // object.
        if (name && !Desk_Trimmed(name).empty())
            proposal = Desk_Trimmed(file_part(Desk_Trimmed(name)).c_str());
        else if (Active_Desk_Object)
            proposal = Desk_Trimmed(Active_Desk_Object->display_name);
        if (proposal.empty()) proposal = "Bauteil";
        // The ending is removed before it is added, so "Halle.PPD" is proposed as "Halle.ppd" and
        // not with two endings.
        start += without_ppd(proposal) + ".ppd";
    }
    QVE_GET_FILE_NAME_EX request;
    InitQVEGetFileNameEx(&request, save ? 0x201C : 0x1009, "Paket-Dateiname", start.c_str(),
                         "trov-Paketdateien (*.ppd)\0*.ppd\0\0", "ppd", nullptr, 0, 260);
    if (run_file_dialog(&request) != 0 || !request.file_buffer[0]) return 0;
    const std::string chosen = request.file_buffer;
    std::snprintf(path, 261, "%s", chosen.c_str());
    const size_t cut = chosen.find_last_of("\\/");
    // For a file directly under "/" the separator itself is kept, as an empty folder would mean no
    // folder at all to in_folder. "C:\a.ppd" is remembered as "C:", which in_folder turns into
    // "C:\" again.
    if (cut != std::string::npos) g_memory.folder = chosen.substr(0, cut == 0 ? 1 : cut);
    g_memory.name = file_part(chosen);
    if (name) std::snprintf(name, 100, "%s", g_memory.name.c_str());
    return 1;
}

std::string Package_Service_Address() {
    PLAT_REG_TYPE type;
    std::string value;
    if (plat_reg_get_string(PLAT_HIVE_MACHINE, PACKAGE_SENDER_KEY, "Adresse", &type, value) == PLAT_REG_OK) {
        // Only the first line of the setting counts. If nothing is left after trimming, the user's
        // own setting is asked as if the machine had none.
        value = Desk_Trimmed(value.substr(0, value.find_first_of("\r\n")).c_str());
        if (!value.empty()) return value;
    }
    return Desk_Trimmed(Read_Package_Sender().address.c_str());
}

int Mail_Package_File(const char* path) {
    const std::string file = path ? path : "";
    // The user is told of files as the user's system names them.
    const std::string shown = shown_path(file);
    char cwd[4096];
    const bool had_cwd = ::getcwd(cwd, sizeof cwd) != nullptr;
    // Returns 0 so that each failing check can show its reason and leave in one statement. The
    // checks run in order (address present, address well formed, file present), and the mail
    // program is started only after all of them.
    auto sorry = [&](const std::string& why) {
        titled_message("Sorry", {why, "", "Verschicken Sie die Datei", shown, "mit Ihrem gewohnten E-Mail-Programm."});
        return 0;
    };
    PLAT_MAIL mail;
    mail.subject = Package_Mail_Subject;
    mail.body = "\r\n\r\nBearbeiter:\r\nDurchwahl:\r\n\r\nProblembeschreibung:\r\n\r\n";
    mail.to_name = "trov";
    mail.to_address = Package_Service_Address();
    if (mail.to_address.empty())
        return sorry(Desk_Cp850("Die Adresse des Paketdienstes ist nicht eingetragen."));
    // The setting goes into a header line and the mail program's argument:
    // one plain address only.
    const std::string& a = mail.to_address;
    // front() relies on the test for an empty address above. A leading "-" could be read as an
    // option by the mail program, and the comma and blank in the set turn away a list of
    // addresses. The unsigned cast keeps letters above 0x7F from counting as control characters.
    if (a.find('@') == std::string::npos || a.front() == '-' ||
        std::any_of(a.begin(), a.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || std::strchr("<>\"(),;:\\[]", c) != nullptr;
        }))
        return sorry(Desk_Cp850("Die Adresse des Paketdienstes ist ungültig: ") + a);
    struct stat st;
    const std::string native = plat_native(file);
    // A directory or other special file of that name is refused too, not only a missing one.
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return sorry("Die Paketdatei fehlt.");
    mail.attachments.push_back(native);
    std::string where, not_taken;
    // The meaning of where depends on the result: the reason after a failure, the place of the
    // saved mail after PLAT_MAIL_SAVED. With any other result nothing is shown and the call counts
    // as a success.
    const int rc = plat_mail_show(mail, &where, &not_taken);
    // The mail program may have changed the directory; a folder gone
    // meanwhile leaves the desk where it is.
    const int back = had_cwd ? ::chdir(cwd) : 0;
    (void)back;
    if (rc == PLAT_MAIL_FAILED)
        return sorry(where.empty() ? Desk_Cp850("Das E-Mail-Programm meldet einen Fehler.")
                                   : where);
    if (rc == PLAT_MAIL_SAVED) {
        std::vector<std::string> lines;
        if (!not_taken.empty()) lines = {not_taken, ""};
        lines.push_back(Desk_Cp850("Die E-Mail mit dem Paket liegt im Postausgang:"));
        lines.push_back(plat_utf8_to_cp850(where));
        lines.push_back(Desk_Cp850("Öffnen und verschicken Sie sie mit Ihrem E-Mail-Programm."));
        titled_message("Paketdienst", lines);
    }
    return 1;
}

// ---- The load sheet -------------------------------------------------------------------

namespace {

enum { LOAD_W = 478, LOAD_H = 484 };
enum { LOAD_OK = 1, LOAD_CANCEL = 2, LOAD_CHOOSE = 3, LOAD_NAME = 4, LOAD_AREA = 10 };

void cannot_open(const std::string& name) {
    Desk_Message({"Die Datei", name, Desk_Cp850("kann nicht geöffnet werden!"),
                  "Bitte kontrollieren Sie den Dateinamen."});
}

bool readable(const std::string& name) {
    FILE* f = name.empty() ? nullptr : std::fopen(plat_native(name).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

} // namespace

void Load_Package_Sheet() {
    // The sheet edits this buffer in place, so it must outlive the edit loop. Being static it
    // would keep the last name, hence the blanking at each opening.
    static char field[261];
    Desk_Set_Padded(field, 260, "");
    int x1, y1, x2, y2;
    g_load_centre.corners(LOAD_W, LOAD_H, &x1, &y1, &x2, &y2);
    const int w = x2 - x1 + 1;
    // The value returned here is handed back to pxBuff once the sheet is drawn; the two calls
    // belong together, as in the mail sheet.
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Paketdienst", 15, 1);
    Draw_Funny_Text_to_PS(x1 + 13, y1 + 57, "Dateiname des Paketes", 4096, 2);
    const int name_field = Add_Text_to_PS(x1 + 14, y1 + 64, 51, 1, LOAD_NAME, field);
    Set_Text_Button_to_ScrollMode(name_field, 260);
    const int choose = Add_HTMLStyle_Button_to_PS(x1 + 442, y1 + 64, x1 + 468, y1 + 88, 1, LOAD_CHOOSE, nullptr,
                                                  nullptr);
    Set_Comment_to_Button_PS(choose, "Paketdatei suchen");
    Draw_Funny_Text_to_PS(x1 + 13, y1 + 108, "Informationen (Absender, Lieferumfang)", 4096, 2);
    const int ax1 = x1 + 14, ay1 = y1 + 116, ax2 = x1 + w - 8, ay2 = y1 + 437;
    // The same rectangle is registered twice: the escape area makes the edit loop return LOAD_AREA
    // on a click, and the view area then takes over the scrolling.
    Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, LOAD_AREA);
    const int area = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 1, 1);
    Add_Single_Button_to_PS(x1 + 11, y1 + 456, 1, LOAD_CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 215, y1 + 457, 1, 0, nullptr, "_LOAD_DATA_PAKET");
    // Starts inactive; only examine() switches it on, and off again when a later file is no valid
    // package.
    const int ok = Add_Single_Button_to_PS(x1 + w - 35, y1 + 456, -1, LOAD_OK, nullptr, &SYMBOLIC_OK_RASTER);
    Draw_Funny_Text_to_PS(x1 + 357, y1 + 470, "Bauteil laden", 4096, 2);
    Set_Windows_Break_Button(LOAD_CANCEL);
    Read_Package_Header(area, "");
    Activate_Prop_Sheet();
    // The browse button has no picture of its own. The picture is painted over it and has to be
    // repainted whenever the button may have been redrawn.
    auto browse_picture = [&] {
        pxDrawTransparentDIB("expl_but.bmp", x1 + 445, y1 + 66, x1 + 465, y1 + 86, 0, PX_COLOR(0x80000000), 255, 0,
                             0);
    };
    browse_picture();
    msStCu(x1 + 19, y1 + 264);
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    // The addresses are handed over before the edit loop, but dx and dy are read only after the
    // sheet has closed, so both must stay in scope until then.
    Prop_Sheet_Displacement(&dx, &dy);

    // typed is the name as the user gave it at the last examination, examined the file that will
    // really be loaded. They differ when the package was decoded into the temp folder, so a
    // changed name has to be detected by comparing with typed.
    std::string typed, examined;
    int loadable = 0;
    // Examines the named file (decoded first when it travelled uuencoded).
    auto examine = [&] {
        typed = Desk_Trimmed(field);
        examined = Uudecode_Package_File(typed.c_str()) ? Desk_Temp_Path("POSTPACK.PCK") : typed;
        Read_Package_Header(area, examined.c_str());
        // Package_Valid is taken right after the header was read, so it belongs to this file. The
        // sheet keeps its own copy for the OK button.
        loadable = Package_Valid ? 1 : 0;
        Change_Activity_PS(ok, loadable ? 1 : -1);
        browse_picture();
        pxFlsh();
    };
    int load = 0;
    for (;;) {
        int code = Edit_Prop_Sheet();
        // A chosen file is put into the field and then handled as if its name had been typed, by
        // changing the code and falling into the next test. Cancelling the dialog leaves field and
        // examination as they were.
        if (code == LOAD_CHOOSE) {
            char chosen[261];
            if (!Choose_Package_Path(chosen, 0, nullptr)) {
                browse_picture();
                continue;
            }
            Desk_Set_Padded(field, 260, chosen);
            Change_Activity_PS(name_field, 1);
            code = LOAD_NAME;
        }
        if (code == LOAD_NAME) {
            examine();
        } else if (code == LOAD_AREA) {
            Edit_Scrollable_View_Area(area);
        } else if (code == LOAD_OK) {
            const std::string name = Desk_Trimmed(field);
            // Tested again even for a file already examined, since it may have gone in the
            // meantime. The sheet stays open so that the name can be corrected.
            if (!readable(name)) {
                cannot_open(name);
                continue;
            }
            // A name changed after its examination is examined first.
            if (name != typed) examine();
            // The examination just made may have found no valid package; the sheet then stays open
            // with OK inactive.
            if (!loadable) continue;
            load = 1;
            break;
        } else if (code == LOAD_CANCEL || code < 0) {
            break;
        }
    }
    Delete_Scrollable_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The place is kept after a cancel as well, and LOAD_W and LOAD_H must be the sizes given to
    // corners().
    g_load_centre.moved(x1, y1, LOAD_W, LOAD_H, dx, dy);
    DESKTOP_OBJECT* created = nullptr;
    // Loading waits until the sheet is off the screen, as placing the component lets the user drag
    // an outline over the desk. Nothing is drawn or indexed unless an object was really created.
    if (!load || !Load_Package(examined.c_str(), 1, &created) || !created) return;
    // The folder's index follows its objects at once.
    Write_Desktop_Index(1);
    Draw_Desk_Object(created);
    pxFlsh();
}

// ---- The mail sheet ---------------------------------------------------------------------

namespace {

enum { MAIL_W = 320, MAIL_H = 260 };
enum { MAIL_HOW = 1, MAIL_OK = 2, MAIL_CANCEL = 3, MAIL_WHERE = 4, MAIL_FOLDER = 5 };

// The folder a stored package goes to.
std::string chosen_folder(int where, const char* folder_field) {
    std::string folder = where == 1   ? plat_desktop_folder()
                         : where == 2 ? plat_documents_folder()
                                      : Desk_Trimmed(folder_field);
    if (where != 3 && !folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(plat_native(folder), ec);
    }
    return folder;
}

// Copies rather than moves, so the package is still in the temp folder when the message names that
// place. With an empty folder nothing is copied and the message shows the bare file name.
void store_package(const std::string& package, const std::string& folder, const std::string& file) {
    const std::string target = in_folder(folder, file);
    if (folder.empty() || !copy_replacing(package, target))
        Desk_Message({"Die Paketdatei kann nicht gespeichert werden:", shown_path(target),
                      Desk_Cp850("Sie bleibt im TEMP-Ordner als"), shown_path(package)});
}

void mail_package(const std::string& package, const std::string& file) {
    // The package is renamed within the temp folder, so that the attachment carries the user's
    // file name. If both paths are the same file, the rename is skipped.
    const std::string target = Desk_Temp_Path(file.c_str());
    // A package of the same name mailed before is replaced.
    if (plat_native(target) != plat_native(package) &&
        std::rename(plat_native(package).c_str(), plat_native(target).c_str()) != 0) {
        Desk_Message({Desk_Cp850("Die Paketdatei kann nicht umbenannt werden:"), shown_path(target),
                      Desk_Cp850("Sie bleibt im TEMP-Ordner als"), shown_path(package),
                      "Es wurde keine E-Mail erzeugt."});
        return;
    }
    Mail_Package_File(target.c_str());
}

} // namespace

void Send_Input_Data_Mail() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_COMPONENT) return;
    const PROGRAM_CLASS* cls = o->class_entry ? o->class_entry : Find_Program_Class(o->sub);
    if (!cls || cls->category_count <= 0) return;
    char name[100], folder[201];
    Desk_Set_Padded(name, 99, Make_Package_Name(Desk_Trimmed(o->display_name).c_str(), 1));
    Desk_Set_Padded(folder, 200, "C:\\");
    // The radio buttons write their choice straight into these two variables through their
    // addresses. The values 1 and 1 match the fields below starting inactive: mailing directly
    // needs no target.
    int how = 1, where = 1;
    int x1, y1, x2, y2;
    g_mail_centre.corners(MAIL_W, MAIL_H, &x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Eingabedaten per E-Mail versenden", 22, 1);
    Add_Alternativ_Button_to_PS(x1 + 20, y1 + 48, 1, MAIL_HOW, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &how);
    Draw_Funny_Text_to_PS(x1 + 39, y1 + 58, "direkt versenden", 4096, 2);
    Add_Alternativ_Button_to_PS(x1 + 20, y1 + 68, 1, MAIL_HOW, 1, 2, nullptr, &RADIO_BUTTON_LAYOUT, &how);
    Draw_Funny_Text_to_PS(x1 + 39, y1 + 78, "nur Paketdatei erzeugen", 4096, 2);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 108, "Paketdateiname", 4096, 2);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 142, "speichern unter", 4096, 2);
    const int name_field = Add_Text_to_PS(x1 + 125, y1 + 95, 20, -1, 0, name);
    Set_Text_Button_to_ScrollMode(name_field, 99);
    const int w1 = Add_Alternativ_Button_to_PS(x1 + 20, y1 + 152, -1, MAIL_WHERE, 2, 1, nullptr, &RADIO_BUTTON_LAYOUT,
                                               &where);
    Draw_Funny_Text_to_PS(x1 + 41, y1 + 162, "Windows-Desktop", 4096, 2);
    const int w2 = Add_Alternativ_Button_to_PS(x1 + 20, y1 + 172, -1, MAIL_WHERE, 2, 2, nullptr, &RADIO_BUTTON_LAYOUT,
                                               &where);
    Draw_Funny_Text_to_PS(x1 + 41, y1 + 182, "Eigene Dateien", 4096, 2);
    const int w3 = Add_Alternativ_Button_to_PS(x1 + 20, y1 + 194, -1, MAIL_WHERE, 2, 3, nullptr, &RADIO_BUTTON_LAYOUT,
                                               &where);
    Draw_Funny_Text_to_PS(x1 + 41, y1 + 202, std::string(26, ' ').c_str(), 4096, 2);
    const int folder_field = Add_Text_to_PS(x1 + 40, y1 + 192, 28, -1, 0, folder);
    Set_Text_Button_to_ScrollMode(folder_field, 200);
    const int browse =
        Add_HTMLStyle_Button_to_PS(x1 + 283, y1 + 191, x1 + 309, y1 + 215, -1, MAIL_FOLDER, nullptr, nullptr);
    const int cancel = Add_Single_Button_to_PS(x1 + 21, y1 + 231, 1, MAIL_CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x1 + 273, y1 + 231, 1, MAIL_OK, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Help_to_PS(x1 + 147, y1 + 231, 1, 0, nullptr, "ShortCut_SendMail");
    Set_Windows_Break_Button(MAIL_CANCEL);
    Activate_Prop_Sheet();
    auto pictures = [&] {
        pxDrawTransparentDIB("ppd-logo.bmp", x1 + 165, y1 + 124, x1 + 300, y1 + 184, 201, PX_COLOR(0x80000000), 255,
                             0, 0);
        pxDrawTransparentDIB("expl_but.bmp", x1 + 286, y1 + 193, x1 + 306, y1 + 213, 201, PX_COLOR(0x80000000), 255,
                             0, 0);
    };
    pictures();
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // Name and target choice are active only when just a file is wanted (how 2); folder field and
    // browse button also need where 3. With how 2 and where 1, the name can be edited but the
    // folder cannot.
    auto activities = [&] {
        const int file = how == 2 ? 1 : -1;
        for (int m : {name_field, w1, w2, w3}) Change_Activity_PS(m, file);
        const int own = how == 2 && where == 3 ? 1 : -1;
        Change_Activity_PS(folder_field, own);
        Change_Activity_PS(browse, own);
        pictures();
        pxFlsh();
    };
    int confirmed = 0;
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == MAIL_HOW || code == MAIL_WHERE) {
            activities();
        } else if (code == MAIL_FOLDER) {
            char chosen[261], chosen_name[100];
            // The field is padded with blanks to 99 characters, so it is trimmed before it serves
            // as the proposal.
            std::snprintf(chosen_name, sizeof chosen_name, "%s", Desk_Trimmed(name).c_str());
            if (Choose_Package_Path(chosen, 1, chosen_name)) {
                Desk_Set_Padded(name, 99, chosen_name);
                // The choice is split over both fields: "D:\Pakete\Halle.ppd" gives the name
                // "Halle.ppd" and the folder "D:\Pakete\". The closing separator stays, and
                // in_folder does not add a second one.
                const std::string path = chosen;
                const size_t cut = path.find_last_of("\\/");
                Desk_Set_Padded(folder, 200,
                                cut == std::string::npos ? std::string() : path.substr(0, cut + 1));
                Change_Activity_PS(name_field, 1);
                Change_Activity_PS(folder_field, 1);
            }
            pictures();
            pxFlsh();
        } else if (code == MAIL_OK) {
            confirmed = 1;
            break;
        } else if (code == MAIL_CANCEL || code < 0) {
            break;
        }
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    g_mail_centre.moved(x1, y1, MAIL_W, MAIL_H, dx, dy);
    if (!confirmed) return;

    // No path returns between here and the reset to 0 at the end, so the cursor comes back after a
    // failure too. An early return added in between would have to reset it.
    setMouseCursor(6);
    Scan_Package_Categories();
    if (Write_Package(1, 1)) {
        // The desk's own file calls take the code page 850 name.
        std::string file = Make_Package_Name(Desk_Trimmed(name).c_str(), 0);
        // A blank field falls back to the component's name. If that is blank as well, only ".ppd"
        // remains, and the next test turns it into "Bauteil.ppd"; a typed ".ppd" ends up the same
        // way.
        if (file.empty())
            file =
                without_ppd(Make_Package_Name(Desk_Trimmed(o->display_name).c_str(), 0)) + ".ppd";
        if (file == ".ppd") file = "Bauteil.ppd";
        const std::string package = Desk_Temp_Path("POSTPACK.PCK");
        // Here the ways part: mailing uses up the temp file by renaming it, storing leaves it in
        // place.
        if (how == 1)
            mail_package(package, file);
        else
            store_package(package, chosen_folder(where, folder), file);
    }
    setMouseCursor(0);
}

void Reset_Package_Sheets() {
    g_memory = PackageFolderMemory{};
    g_load_centre = SheetCentre{};
    g_mail_centre = SheetCentre{};
}

namespace {

// The desk's placing of a loaded component: the user drags its outline
// from the middle of the desk.
int drag_loaded_object(DESKTOP_OBJECT* o, int* x, int* y) {
    int sx = NPIXEL_X / 2, sy = NPIXEL_Y / 2;
    msStCu(sx, sy);
    // The drag changes sx and sy to the drop point on the screen. The desk position follows by
    // adding the scroll offset and taking off the desk's edge: 300 on the screen with scroll 200
    // and left edge 10 is 490 on the desk.
    Drag_Object_Outline(o->width, o->height, &sx, &sy);
    *x = sx + DESKV.scroll_x - DESKV.left;
    *y = sy + DESKV.scroll_y - DESKV.top;
    return 1;
}

} // namespace

void Install_Package_Operations() {
    // Only the placing respects an earlier setting; the two table entries below are overwritten
    // each time.
    if (!Package_Load_Hooks.place) Package_Load_Hooks.place = drag_loaded_object;
    Desk_Operations[OP_SEND_INPUT_DATA_MAIL].run = Send_Input_Data_Mail;
    Desk_Operations[OP_LOAD_PACKAGE_SHEET].run = Load_Package_Sheet;
}
