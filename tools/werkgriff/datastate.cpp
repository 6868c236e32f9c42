// The data state of the open component (its data categories, their size,
// deleting them) and its package, through the desk's category table and
// package writer; the work area is the current folder, so the package's
// path line names it.
#include "werkgriff.h"

#include "catwalk.h"
#include "deskdata.h"
#include "deskhist.h"
#include "qvehelp.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>

// Keeps the data categories of the open component and sends them out as a package. Data_Condition
// is the shared state: filling it reads the sizes, the data state sheet copies its check boxes
// into the chosen flags, and deleting reads those flags back. The object's masks hold one bit per
// category, so table and masks have to change together. A package is written to the temp folder
// first, moved to its target through a side file, and then either reported or handed to the mail
// program. Edit_Data_State drives all this and writes the object line when its sheet closes.
int Fill_Component_Data_State() {
    DESKTOP_OBJECT* o = WG.component;
    Fill_Data_Condition(&Data_Condition, o);
    if (!o) return 0;
    const int n = Data_Category_Count(&Data_Condition);
    // A category without any byte holds no data: its bit goes.
    for (int i = 0; i < n; ++i)
        if (Data_Condition.size[i] == 0) {
            o->changed_mask = uint16_t(o->changed_mask & ~(1u << i));
            Data_Condition.changed[i] = 0;
        }
    return n;
}

// Returns 1 only after the category table has reported a deletion. With no component or a refused
// deletion it returns 0 before the masks, the history or the table rows are touched here.
int Delete_Chosen_Component_Categories() {
    DESKTOP_OBJECT* o = WG.component;
    DATA_CONDITION* dc = &Data_Condition;
    if (!o || !Delete_Chosen_Categories(dc)) return 0;
    for (int i = 0; i < Data_Category_Count(dc); ++i) {
        if (!dc->chosen[i]) continue;
        // The name goes into the history while the row still counts as chosen; each deleted
        // category gets its own entry.
        const std::string text = std::string(dc->class_entry->categories[i].long_name) + CP850(" gelöscht");
        Write_History_Entry("AAAA", text.c_str(), 0);
        // Bit i belongs to category i: with i = 2 a mask of 7 becomes 3. The cast is there because
        // the arithmetic runs in int, while the masks have 16 bits.
        o->changed_mask = uint16_t(o->changed_mask & ~(1u << i));
        o->compressed_mask = uint16_t(o->compressed_mask & ~(1u << i));
        dc->size[i] = dc->file_count[i] = dc->changed[i] = dc->compressed[i] = 0;
        // The flag goes last, since the test at the top of the loop reads it. Callers that keep
        // their own copy of the choice must clear that too.
        dc->chosen[i] = 0;
    }
    Forget_Folder_Listings();
    return 1;
}

// Gives an empty text when no class is set or the index is outside the table, so a caller may ask
// without checking first.
std::string Category_Row_Text(int i) {
    const DATA_CONDITION* dc = &Data_Condition;
    if (!dc->class_entry || i < 0 || i >= Data_Category_Count(dc)) return {};
    char text[96];
    // The smallest int is a mark for a size that does not fit, not a number to print. Other sizes
    // are divided without rounding: 5000 bytes show as 4 KB, 1000 bytes as 0 KB.
    if (dc->size[i] == int(0x80000000u))
        std::snprintf(text, sizeof text, "%s (> 2 GB)", dc->class_entry->categories[i].long_name);
    else
        std::snprintf(text, sizeof text, "%s (%d KB)", dc->class_entry->categories[i].long_name, dc->size[i] / 1024);
    return text;
}

// Turns a free text into a file name. Characters that file systems reserve, path separators among
// them, become underscores. Mode 1 gives a fixed field of 20 characters with the extension, other
// modes only strip the outer blanks. A null text counts as empty.
std::string Make_Package_File_Name(const char* text, int mode) {
    std::string t = text ? text : "";
    // strchr also finds the terminating zero of its list, hence the extra test on c.
    for (char& c : t)
        if (std::strchr("\"*/:<>?\\|", c) && c) c = '_';
    if (mode == 1) {
        // Both branches end at 20 characters: a long name keeps 16 and gets 4 for the extension,
        // while "Beam/1" becomes "Beam_1.ppd" and 10 blanks.
        if (t.size() > 15) {
            t.resize(16);
            t += ".ppd";
        } else {
            t += ".ppd";
            t.resize(20, ' ');
        }
        return t;
    }
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

int Write_External_Package(int compress, int uuencode) {
    if (!WG.component) return 0;
    // The desk's writer works on the active object in the current folder
    // (the work area); this program's package names the sender after the
    // version and has no project folder in its header.
    Active_Desk_Object = WG.component;
    // The string must outlive the call below, because the form holds only a pointer into it.
    // Without a work area the form gets a null pointer instead of an empty text.
    const std::string folder = WG.work_area.empty() ? std::string() : plat_path_from_native(plat_native(WG.work_area));
    const PACKAGE_FORM form{1, folder.empty() ? nullptr : folder.c_str(), 1};
    return Write_Package_In_Form(&form, compress, uuencode);
}

namespace {

// The written package under a new name, on the disk before it counts: on
// the same file system the file itself moves, elsewhere it is copied. False
// (and nothing under `to`) when that fails.
bool move_whole(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return plat_fs_copy_file(from.c_str(), to.c_str()) == 0;
    // After a successful rename the file is opened again only to push its contents to the disk. A
    // failed open, sync or close each counts as failure, and the moved file is then removed.
    const int fd = plat_fs_open(to.c_str(), PLAT_FS_READ);
    bool ok = fd >= 0 && plat_fs_sync(fd) == 0;
    if (fd >= 0 && plat_fs_close(fd) != 0) ok = false;
    if (!ok) std::remove(to.c_str());
    return ok;
}

} // namespace

// Returns 1 only when the finished package stands under the target name. Until the last rename an
// existing target keeps its old contents, so a failure on the way leaves it as it was.
int Store_External_Package(const std::string& target, int compress, int uuencode) {
    const std::string pack = plat_native(WG.temp + "\\POSTPACK.PCK");
    int done = 0;
    if (Write_External_Package(compress, uuencode)) {
        // The chosen file only gets a complete package, never half a copy.
        const std::string t = plat_native(target), part = t + ".neu";
        std::remove(part.c_str());
        if (move_whole(pack, part) && std::rename(part.c_str(), t.c_str()) == 0) done = 1;
        // After success nothing is left under this name and the call does nothing; after a failure
        // it clears the remains. The same holds for the temp package below.
        std::remove(part.c_str());
    }
    std::remove(pack.c_str());
    return done;
}

// ---- The sheets ----------------------------------------------------------------------------
#include "qvefilesel.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemenu.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/env.h"
#include "plat/mail.h"

#include <sys/stat.h>
#include <vector>

namespace {

// Centres of the two sheets, kept while the program runs so that each opens again where the user
// left it. A negative x means not placed yet.
int g_state_cx = -1, g_state_cy = -1;
int g_pack_cx = -1, g_pack_cy = -1;
// The folder of the last file picked in the file dialog; empty until then, which selects the
// desktop folder.
std::string g_last_package_folder;

void centre_once(int& cx, int& cy) {
    if (cx < 0) cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2;
}

// The user's desktop folder (made when missing); the home folder without one.
std::string desktop_folder() {
    std::string home = plat_env_str("TROVUSERHOME");
    if (home.empty()) home = plat_env_str("HOME");
    std::string d = home + "/Desktop";
    // A chain that stops at the first success: the folder exists, or it can be made, or d falls
    // back to the home folder. The comma with true only gives the assignment a truth value.
    plat_fs_is_dir(d.c_str()) || ::mkdir(d.c_str(), 0755) == 0 || (d = home, true);
    return d;
}

std::string default_package_path() {
    const std::string folder = g_last_package_folder.empty() ? desktop_folder() : g_last_package_folder;
    // Two passes: mode 1 cuts the name and adds the extension, mode 0 then takes off the blanks
    // mode 1 padded with.
    const std::string name = WG.component ? Make_Package_File_Name(Make_Package_File_Name(WG.component->display_name, 1).c_str(), 0)
                                          : std::string("Versand.ppd");
    return folder + "/" + name;
}

// The path goes in as the suggestion and comes out as the choice. On cancel or an empty result it
// returns 0 and leaves both the path and the remembered folder alone.
int ask_package_file_name(std::string& path) {
    QVE_GET_FILE_NAME_EX request;
    char chosen[300] = "";
    // The filter is a list of text and pattern pairs, each ended by a zero and the whole by a
    // second one, so it can't be handled as an ordinary C string.
    InitQVEGetFileNameEx(&request, 8204, "Paket-Dateiname", path.c_str(), "trov-Paketdateien (*.ppd)\0*.ppd\0\0",
                         "ppd", chosen, sizeof chosen, 260);
    if (QVEGetFileNameEx(&request) != 0 || !request.file[0]) return 0;
    path = request.file;
    // Either kind of slash may end the folder part; a bare file name leaves the remembered folder
    // unchanged.
    size_t sep = path.find_last_of("\\/");
    if (sep != std::string::npos) g_last_package_folder = path.substr(0, sep);
    return 1;
}

void send_package_mail(const std::string& path);

// Asks for the file name and the two packing options, and stores the package only after the sheet
// is gone. Both OK and MAIL need a file that can be opened; MAIL then passes the stored file on to
// the mail step.
void package_service_dialog() {
    enum { OK = 1, BREAK = 2, SEARCH = 3, MAIL = 4 };
    const int w = 332, h = 274;
    centre_once(g_pack_cx, g_pack_cy);
    int x1 = g_pack_cx - w / 2, y1 = g_pack_cy - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    // The frame check gets the corners by address and may shift them, so all positions below are
    // taken from x1 and y1 after it.
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Paketdienst", 24, 1);
    pxDrawTransparentDIB("Postpack.bmp", x1 + 10, y1 + 43, x1 + 327, y1 + 268, 0xC9, -1, 255, 0, 0);
    const char* lines[6] = {"Der Paketdienst packt alle", "ausgew\x84hlten Datenkategorien",
                            "und Objektdaten sowie weitere", "n\x81tzliche Informationen in eine",
                            "Datei, die dann sehr einfach per", "E-Mail versand werden kann."};
    for (int i = 0; i < 6; ++i)
        Draw_Funny_Text_to_PS(x1 + 136, y1 + 57 + 17 * i, lines[i], 2, 0);
    Draw_Funny_Text_to_PS(x1 + 10, y1 + 226, "Dateiname", 2, 0);
    Draw_Funny_Text_to_PS(x1 + 10, y1 + 257, "E-Mail jetzt versenden", 2, 0);
    static char field[261];
    std::string path = default_package_path();
    // Pads or cuts to exactly 259 characters, the length the scrolling field edits; the blanks
    // come off again before the name is used.
    std::snprintf(field, sizeof field, "%-259.259s", path.c_str());
    const int text = Add_Text_to_PS(x1 + 78, y1 + 213, 25, 1, 0, field);
    Set_Text_Button_to_ScrollMode(text, 259);
    const int search = Add_Single_Button_to_PS(x1 + 298, y1 + 213, 1, SEARCH, "...", nullptr);
    Set_Comment_to_Button_PS(search, "Datei im Dateimanager\nsuchen");
    const int mail = Add_Single_Button_to_PS(x1 + 147, y1 + 242, 1, MAIL, "E-Mail", nullptr);
    Set_Comment_to_Button_PS(mail, "E-Mail jetzt abschicken");
    static int compress = 1, uuencode = 1;
    // The boxes write through pointers to these statics, so both are set back to 1 at each
    // opening, or the last choice would carry over.
    compress = uuencode = 1;
    const int c = Add_Logical_Button_to_PS(x1 + 136, y1 + 164, 1, 0, &compress, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                           &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(c, x1 + 158, y1 + 176, "Paket komprimieren", 2, 0, BLACK_CI, BLACK_CI);
    const int u = Add_Logical_Button_to_PS(x1 + 136, y1 + 182, 1, 0, &uuencode, nullptr, nullptr,
                                           &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(u, x1 + 158, y1 + 194, "UU-Kodierung aktivieren", 2, 0, BLACK_CI, BLACK_CI);
    Add_Single_Button_to_PS(x1 + 225, y1 + 243, 1, BREAK, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 262, y1 + 244, 1, 0, nullptr, "_SAVE_DATA_PAKET");
    Add_Single_Button_to_PS(x1 + 297, y1 + 243, 1, OK, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(BREAK);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxFlsh();
    int code;
    std::string chosen;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == BREAK || code < 0) break;
        if (code == SEARCH) {
            std::string p = field;
            p = Make_Package_File_Name(p.c_str(), 0);
            if (ask_package_file_name(p)) {
                std::snprintf(field, sizeof field, "%-259.259s", p.c_str());
                Activate_Prop_Sheet();
            }
            continue;
        }
        if (code != OK && code != MAIL) continue;
        chosen = field;
        size_t a = chosen.find_first_not_of(' '), b = chosen.find_last_not_of(' ');
        chosen = a == std::string::npos ? std::string() : chosen.substr(a, b - a + 1);
        // The file must be creatable; an existing one stays as it is here.
        const std::string n = plat_native(chosen);
        // Asked before the file is opened, because append mode creates a missing file. Append mode
        // also leaves existing contents in place, and only a file made by this test is removed.
        const bool existed = plat_fs_exists(n.c_str());
        FILE* f = chosen.empty() ? nullptr : std::fopen(n.c_str(), "ab");
        if (f) {
            std::fclose(f);
            if (!existed) std::remove(n.c_str());
            break;
        }
        Werkgriff_Message(nullptr, {"Die Datei", chosen, CP850("kann nicht geöffnet werden!"),
                                    "Bitte kontrollieren Sie den Dateinamen."});
        Activate_Prop_Sheet();
    }
    // The distance the sheet was dragged is added to its centre, which places the next opening
    // there.
    g_pack_cx += dx, g_pack_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code == OK || code == MAIL) {
        if (Store_External_Package(chosen, compress, uuencode)) {
            if (code == OK) Werkgriff_Message(nullptr, {"Paketdatei erfolgreich erzeugt."});
            else send_package_mail(chosen);
        }
    }
    // Also covers the way out by the break button, where no package was stored in this call.
    std::remove(plat_native(WG.temp + "\\POSTPACK.PCK").c_str());
}

} // namespace

namespace {

// The four buttons of the data state stand side by side over the sheet's
// picture, each a symbol with its comment, as on the desk's own data-state
// sheet, whose button pictures they show: a strip of 36 x 34 faces (the
// active look above the inactive one) on the transparent light grey.
constexpr const char* STATE_BUTTONS = "DataCondButs.bmp";
enum { STATE_BUTTON_W = 36, STATE_BUTTON_H = 34, STATE_BUTTON_Y = 39 };

// Ties a sheet member to the face painted over it. dx and dy point to the caller's displacement
// variables, which must live as long as the button is drawn.
struct StateButton {
    int member = -1;
    int x = 0, y = 0; // where it was added; the sheet's moves come on top
    const int *dx = nullptr, *dy = nullptr;
    int cell = 0; // its face in the strip
    // Above zero shows the active face; zero and below show the inactive one.
    int activity = 0;
};

void draw_state_button(const StateButton& b) {
    const int x = b.x + *b.dx, y = b.y + *b.dy;
    // The cell picks the column and the activity the row: cell 3, inactive, is cut from x = 108, y
    // = 34. The right and lower edges are inclusive, hence the minus 1.
    pxDrawPartialTransparentDIB(STATE_BUTTONS, b.cell * STATE_BUTTON_W, b.activity > 0 ? 0 : STATE_BUTTON_H,
                                STATE_BUTTON_W, STATE_BUTTON_H, x, y, x + STATE_BUTTON_W - 1, y + STATE_BUTTON_H - 1,
                                201, PX_COLOR(0x80000000), 192, 192, 192);
}

// Registers the area, code and comment with the sheet but paints no face; draw_state_button has to
// follow once the sheet is shown.
StateButton add_state_button(int x, int y, int cell, int activity, int code, const char* comment, const int* dx,
                             const int* dy) {
    StateButton b;
    b.x = x, b.y = y, b.cell = cell, b.activity = activity, b.dx = dx, b.dy = dy;
    b.member = Add_HTMLStyle_Button_to_PS(x, y, x + STATE_BUTTON_W - 1, y + STATE_BUTTON_H - 1, activity, code,
                                          nullptr, nullptr);
    Set_Comment_to_Button_PS(b.member, comment);
    return b;
}

void set_state_button(StateButton& b, int activity) {
    // Without a change nothing is sent to the sheet or redrawn, so this may be called on every
    // click.
    if (b.activity == activity) return;
    b.activity = activity;
    Change_Activity_PS(b.member, activity);
    draw_state_button(b);
}

} // namespace

void Edit_Data_State() {
    if (!WG.program || WG.program->category_count <= 0) {
        Werkgriff_Message(nullptr, {"UNBEKANNTE PROBLEMKLASSE", "Es existieren keine", "Datenzustandsinformationen"});
        return;
    }
    enum { DELETE = 4, PACKAGE = 5, HELP = 6, END = 7, CHECK = 8 };
    const int n = Fill_Component_Data_State();
    // Up to four categories share the height 200, since four rows would give only 184; five give
    // 204.
    const int w = 220, h = n > 4 ? 20 * n + 104 : 200;
    centre_once(g_state_cx, g_state_cy);
    int x1 = g_state_cx - w / 2, y1 = g_state_cy - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Datenzustand", 8 + 2 * n, 1);
    Draw_Funny_Line_to_PS(0, x1 + 4, y1 + 77, x2 - 4, y1 + 77);
    int dx = 0, dy = 0;
    // The strip's faces: 3 delete, 4 parcel, 5 help, 6 end.
    StateButton buttons[4] = {
        add_state_button(x1 + 59, y1 + STATE_BUTTON_Y, 3, -1, DELETE, CP850("löschen"), &dx, &dy),
        add_state_button(x1 + 14, y1 + STATE_BUTTON_Y, 4, -1, PACKAGE, CP850("Paketdienst:\nfür E-Mail vorbereiten"), &dx, &dy),
        add_state_button(x1 + 104, y1 + STATE_BUTTON_Y, 5, 1, HELP, "Hilfe", &dx, &dy),
        add_state_button(x1 + 149, y1 + STATE_BUTTON_Y, 6, 1, END, "Ende Datenzustand", &dx, &dy)};
    StateButton &del = buttons[0], &pack = buttons[1];
    Set_Windows_Break_Button(END);
    // The sheet writes the ticks here through pointers, apart from the flags in Data_Condition.
    // The array is static, so each used entry is cleared below.
    static int chosen[DATA_CATEGORY_MAX];
    std::vector<int> boxes;
    // The sheet keeps the texts' pointers: fixed buffers.
    static char rows[DATA_CATEGORY_MAX][96];
    for (int i = 0; i < n; ++i) {
        chosen[i] = 0;
        std::snprintf(rows[i], sizeof rows[i], "%s", Category_Row_Text(i).c_str());
        // A category without bytes gets an inactive box and so cannot be ticked.
        boxes.push_back(Add_Logical_Button_to_PS(x1 + 14, y1 + 90 + 20 * i - 12, Data_Condition.size[i] ? 1 : 0, CHECK,
                                                 &chosen[i], nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                                 &CHBOX_BUTTON_LAYOUT));
        Add_Connected_Text_to_Button_of_PS(boxes.back(), x1 + 36, y1 + 90 + 20 * i, rows[i], 2, 0,
                                           BLACK_CI, BLACK_CI);
    }
    Prop_Sheet_Displacement(&dx, &dy);
    // The picture and the faces over the sheet as drawn (again after the
    // sheets drawn over it).
    auto draw_all = [&] {
        Activate_Prop_Sheet();
        pxDrawTransparentDIB("datamini.bmp", x1 + dx + 16, y1 + dy + 42, x1 + dx + 187, y1 + dy + 68, 0xC9, -1, 192,
                             192, 192);
        for (const StateButton& b : buttons) draw_state_button(b);
    };
    draw_all();
    pxFlsh();
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == END || code < 0) break;
        bool any = false;
        for (int i = 0; i < n; ++i) {
            // Copied after every event, so the deletion below works on what the sheet shows at
            // that moment.
            Data_Condition.chosen[i] = chosen[i];
            any = any || chosen[i];
        }
        if (code == CHECK) {
            set_state_button(del, any ? 1 : -1);
            set_state_button(pack, any ? 1 : -1);
        } else if (code == HELP) {
            Hilfsblick("_DATACONDITION");
        } else if (code == DELETE && any) {
            if (Delete_Chosen_Component_Categories()) {
                for (int i = 0; i < n; ++i)
                    if (chosen[i]) {
                        // The deletion cleared only the flags in Data_Condition. Left set, this
                        // tick would be copied back on the next round and choose the emptied
                        // category again.
                        chosen[i] = 0;
                        // Written into the same buffer the sheet points to; the new text appears
                        // with draw_all below.
                        std::snprintf(rows[i], sizeof rows[i], "%s (%ld Bytes)", WG.program->categories[i].long_name,
                                      0L);
                        Change_Activity_PS(boxes[size_t(i)], 0);
                    }
                set_state_button(del, -1);
                set_state_button(pack, -1);
            }
            draw_all();
        } else if (code == PACKAGE && any) {
            package_service_dialog();
            draw_all();
        }
    }
    g_state_cx += dx, g_state_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // The masks may have changed while filling or deleting, so the object line is written after
    // the loop, however the sheet was left.
    Write_Component_Object_Line();
}

// Returns 1 when the mail program showed the message, 2 when the message was saved for the user to
// send, and 0 when neither worked.
int Send_Package_Mail(const std::string& path) {
    PLAT_MAIL mail;
    mail.subject = (WG.program ? std::string(WG.program->folder) : std::string()) + "-Bauteil";
    // The note begins with the sender's organisation (empty when the
    // package service knows none); the mailbox is the package service's.
    const PACKAGE_SENDER sender = Read_Package_Sender();
    mail.body = sender.org + "\r\n\r\nBearbeiter:\r\nDurchwahl:\r\n\r\nProblembeschreibung:\r\n\r\n";
    mail.to_name = "trov";
    mail.to_address =
        sender.address.empty() ? plat_env_str("TROVSUPPORTMAIL", "support@trov-gmbh.de") : sender.address;
    mail.attachments.push_back(plat_native(path));
    std::string where;
    // The second argument brings back a text: in the saved case the place of the message,
    // otherwise what the last message shows first.
    const int rc = plat_mail_show(mail, &where);
    if (rc == PLAT_MAIL_SHOWN) return 1;
    if (rc == PLAT_MAIL_SAVED) {
        Werkgriff_Message(nullptr, {"Die Nachricht mit dem Paket liegt im Postausgang:", where,
                                    "Verschicken Sie sie mit Ihrem gewohnten E-Mail-Programm."});
        return 2;
    }
    Werkgriff_Message("Sorry", {where, "", "Verschicken Sie die Datei", path, "mit Ihrem gewohnten E-Mail-Programm."});
    return 0;
}

namespace {

// Lets the package sheet, which stands earlier in the file, reach the public function; the result
// is dropped, as that function tells the user itself.
void send_package_mail(const std::string& path) { Send_Package_Mail(path); }

} // namespace
