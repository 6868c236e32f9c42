// sheet_demo: a dialog edited with the sheet loop, and one mode per
// facility of the sheets.
//
//   DATA=<data folder> sheet_demo [frage | hinweis N | zeige N | sonderzeichen | poll | ablage]
//
// Without an argument: a main sheet and over it the movable sheet "Bauteil"
// with two text fields (the second scrolling), a check box and a radio group
// with labels, info texts, a link button, an escape area, help buttons,
// "bestätigen", "abbrechen", "Hilfe", the window button, and the buttons
// "Frage" (a question), "Hinweis" (a message with a symbol) and "Darunter"
// (the sheet hidden while the main sheet is edited). Every code the loop
// returns is printed; "bestätigen" or "abbrechen" end it, and all values are
// printed in one line. After "Hinweis" the remark is edited at once; a 'z'
// typed while no field is edited ends the loop with 0 (the return flag set
// by the call-sometimes function). --bei DX DY defines "Bauteil" moved by
// (DX, DY).
//   frage            a question; the answer is printed, exit code 1 for yes
//   hinweis N        a message with symbol N
//   zeige N          N shown messages, each key takes the last one back
//   sonderzeichen    the special-character sheet; its code (-1: closed)
//   poll             a sheet polled beside a moving marker; member indices
//   ablage           the sheet store: copy, pop elsewhere, push, restore,
//                    destroy; slots and positions printed
// F1 on a sheet shows the help of its help buttons (help set DEMO below
// ZEDAZUR, shown by the viewer from EXEC).
#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",               // 1 kind: standard frame
    "QVE - Blattdemo", // 2 title
    "800",             // 3 client width
    "600",             // 4 client height
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "0x1", // 13 close box on
    "SheetDemoWindowSize",
};

void say(const char* cp850_format, int a = 0, int b = 0, int c = 0) {
    plat_message(stdout, cp850_format, a, b, c);
    std::fflush(stdout);
}

void background() {
    for (int y = 0; y < NPIXEL_Y; y += 4) {
        pxFgc(0x20000000 | (70 + y / 8) << 16 | (80 + y / 10) << 8 | 60);
        pxRect(0, y, NPIXEL_X - 1, y + 3);
    }
}

// ---- the main sheet and "Bauteil" ------------------------------------------------------

char g_name[21] = "                    ";
char g_remark[61] = "                                                            ";
int g_bearing = 0;
int g_material = 1;
int g_remark_member = -1;
// Where "Bauteil" is defined (--bei DX DY moves it).
int g_dx = 0, g_dy = 0;
// Set by the call-sometimes function when the user types 'z': the loop
// then returns 0.
int g_return_flag = 0;
void call_sometimes() {
    if (hitkey() == 'z') {
        getkey();
        g_return_flag = 1;
    }
}

// A text without its trailing blanks.
std::string trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

void main_sheet() {
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, nullptr, 2, 0);
    Draw_Funny_Text_to_PS(20, 30, "Hauptblatt", 4096, 1);
    Add_Single_Button_to_PS(20, 540, 1, 30, "Weiter", nullptr);
    Activate_Prop_Sheet();
}

void on_help_button() {
    Hilfsblick("Bauteil");
}

void bauteil_sheet() {
    const int x = 150 + g_dx, y = 80 + g_dy;
    Define_Prop_Sheet(x, y, x + 500, y + 400, 1, 1, "Bauteil", 30, 1);
    Add_Info_to_PS(x + 20, y + 50, 1, 0, "Bezeichnung");
    Add_Text_to_PS(x + 130, y + 44, 20, 1, 0, g_name);
    Add_Info_to_PS(x + 20, y + 85, 1, 0, "Bemerkung");
    int remark = Add_Text_to_PS(x + 130, y + 79, 20, 1, 0, g_remark);
    Set_Text_Button_to_ScrollMode(remark, 60);
    g_remark_member = remark;
    int box = Add_Logical_Button_to_PS(x + 20, y + 125, 1, 0, &g_bearing, nullptr, nullptr,
                                       &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box, x + 42, y + 136, "tragend", 0, 0, BLACK_CI, BLACK_CI);
    const char* materials[3] = {"Beton", "Stahl", "Holz"};
    for (int i = 0; i < 3; ++i) {
        int r = Add_Alternativ_Button_to_PS(x + 20 + 100 * i, y + 165, 1, 0, 1, i + 1, nullptr,
                                            &RADIO_BUTTON_LAYOUT, &g_material);
        Add_Connected_Text_to_Button_of_PS(r, x + 42 + 100 * i, y + 176, materials[i], 0, 0,
                                           BLACK_CI, BLACK_CI);
    }
    Add_Info_to_PS(x + 20, y + 205, 1, 0, "Werkstoff nach Norm");
    Add_HTMLStyle_Button_to_PS(x + 300, y + 200, x + 330, y + 215, 1, 20, &SYMBOLIC_YES_RASTER,
                               &SYMBOLIC_YES_RASTER);
    // The escape area: a marked field below the radio group.
    Draw_Funny_Area_to_PS(1, x + 350, y + 125, x + 480, y + 185, 1);
    Add_Escape_Area_to_PS(x + 350, y + 125, x + 480, y + 185, 1, 21);
    Add_Help_to_PS(x + 440, y + 44, 1, 0, nullptr, "Bauteil");
    Add_Help_to_PS(x + 440, y + 79, 1, 0, nullptr, "Werkstoff");
    Add_Single_Button_to_PS(x + 20, y + 250, 1, 10, "Frage", nullptr);
    Add_Single_Button_to_PS(x + 120, y + 250, 1, 11, "Hinweis", nullptr);
    Add_Single_Button_to_PS(x + 240, y + 250, 1, 12, "Darunter", nullptr);
    Add_Single_Button_to_PS(x + 20, y + 360, 1, 1, CP850("bestätigen"), nullptr);
    Add_Single_Button_to_PS(x + 180, y + 360, 1, 2, "abbrechen", nullptr);
    int help = Add_Single_Button_to_PS(x + 340, y + 360, 1, 0, "Hilfe", nullptr);
    Add_FireFunction_to_Single_Button_PS(help, on_help_button);
    Set_Prop_Sheet_ReturnFlag(&g_return_flag);
    Set_CallSometimesFunc_to_PS(call_sometimes);
    Activate_Prop_Sheet();
}

void question() {
    Init_Message();
    Fill_Message("Soll das Bauteil");
    Fill_Message("gespeichert werden?");
    say("Antwort %d\n", Answer_is_Yes(1));
}

void note(int symbol) {
    Init_Message();
    Fill_Message(CP850("Die Stütze ist schlank."));
    Fill_Message(CP850("Bitte die Knicklänge prüfen."));
    Set_Message_Symbol(symbol, 0, 0, 0);
    Draw_Message();
    say("Hinweis geschlossen\n");
}

void sheet_below() {
    Hide_Prop_Sheet();
    pxFlsh();
    Increment_Prop_Sheet_Stack(-1);
    say("Hauptblatt Code %d\n", Edit_Prop_Sheet());
    Increment_Prop_Sheet_Stack(1);
    Show_Prop_Sheet();
}

int dialog() {
    main_sheet();
    bauteil_sheet();
    pxFlsh();
    for (;;) {
        int code = Edit_Prop_Sheet();
        say("Code %d\n", code);
        if (code == 1 || code == 2) break;
        g_return_flag = 0;
        if (code == 10) {
            question();
        } else if (code == 11) {
            note(2);
            // After the message the remark is edited at once.
            Set_Forced_Next_Event_to_Prop_Sheet(g_remark_member);
        } else if (code == 12) {
            sheet_below();
        }
        pxFlsh();
    }
    Undefine_Prop_Sheet();
    Undefine_Prop_Sheet();
    pxFlsh();
    std::string line = "Bezeichnung=\"" + trimmed(g_name) + "\" Bemerkung=\"" + trimmed(g_remark) +
                       "\" tragend=%d Werkstoff=%d\n";
    say(line.c_str(), g_bearing, g_material);
    return 0;
}

// ---- the other modes ----------------------------------------------------------------

void wait_key(QVE_MESSAGE* rec) {
    unsigned r = GetQVEMessage(QVE_KEY_REMOVE, rec);
    if (r & QVE_LOOP_ENDED) std::exit(0);
}

int shown(int n) {
    static char lines[10][40];
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (int i = 0; i < n; ++i) {
        Init_Message();
        std::snprintf(lines[i % 10], sizeof lines[0], "Meldung %d", i + 1);
        Fill_Message(lines[i % 10]);
        Set_Message_Position(40 + 50 * i, 40 + 40 * i);
        Show_Message();
    }
    pxFlsh();
    say("%d gezeigt\n", n);
    for (int i = n; i > 0; --i) {
        wait_key(&rec);
        Quit_Message();
        pxFlsh();
        say(CP850("zurück %d\n"), i);
    }
    wait_key(&rec);
    return 0;
}

// A marker that wanders beside the polled sheet.
void marker(int step, bool draw) {
    int x = 560 + (step % 40) * 5, y = 300;
    pxFgc(draw ? 0x200000FF : 0x20404040);
    pxRect(x, y, x + 8, y + 8);
}

int poll() {
    static int flag = 0;
    Define_Prop_Sheet(40, 60, 500, 360, 1, 0, "Abfrage", 6, 1);
    int box = Add_Logical_Button_to_PS(60, 120, 1, 0, &flag, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                       &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box, 82, 131, "Schalter", 0, 0, BLACK_CI, BLACK_CI);
    int end = Add_Single_Button_to_PS(60, 300, 1, 1, "Ende", nullptr);
    Add_Single_Button_to_PS(160, 300, -1, 2, "grau", nullptr);
    Activate_Prop_Sheet();
    pxFgc(0x20404040);
    pxRect(550, 290, 790, 320);
    pxFlsh();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (int step = 0;; ++step) {
        marker(step - 1, false);
        marker(step, true);
        pxFlsh();
        int used = Quick_Check_Prop_Sheet();
        if (used >= 0) say("Mitglied %d Schalter %d\n", used, flag);
        if (used == end) break;
        // The program's own wait: a press it sees is left for the poll.
        rec.timeout = 50;
        if (GetQVEMessage(QVE_TIMEOUT | QVE_LEFT_DOWN, &rec) & QVE_LOOP_ENDED) break;
        if (M_LEFT) UnGet_Mouse_Event();
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    return 0;
}

int store() {
    Define_Prop_Sheet(100, 100, 400, 300, 1, 0, "Fenster", 2, 1);
    int b = Add_Single_Button_to_PS(120, 250, 1, 1, "OK", nullptr);
    Activate_Prop_Sheet();
    int slot = Copy_Prop_Sheet();
    say("Ablageplatz %d Ebene %d\n", slot, Inquire_Prop_Sheet_Stack());
    Pop_Prop_Sheet(slot, 110, 110);
    int dx = 0, dy = 0;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    say("geholt Ebene %d Verschiebung %d %d\n", Inquire_Prop_Sheet_Stack(), dx, dy);
    say(CP850("Rückgabe-Code %d\n"), Get_Prop_Sheet_ReturnCode(b));
    Push_Prop_Sheet(slot);
    Pop_Prop_Sheet(slot, 150, 160);
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    say("wieder geholt Verschiebung %d %d\n", dx, dy);
    say(CP850("zurückgestellt %d\n"), Restore_Prop_Sheet(slot));
    Destroy_Prop_Sheet(slot);
    say(CP850("zerstört Ebene %d\n"), Inquire_Prop_Sheet_Stack());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--bei") == 0) {
        g_dx = std::atoi(argv[2]), g_dy = std::atoi(argv[3]);
        argc = 1;
    }
    std::string mode = argc > 1 ? argv[1] : "";
    int n = argc > 2 ? std::atoi(argv[2]) : 0;
    bool ok = (argc == 1) ||
              (argc == 2 && (mode == "frage" || mode == "sonderzeichen" || mode == "poll" ||
                             mode == "ablage")) ||
              (argc == 3 && (mode == "hinweis" || mode == "zeige"));
    if (!ok) {
        std::fprintf(stderr, "Aufruf: sheet_demo [frage | hinweis N | zeige N | sonderzeichen | "
                             "poll | ablage]\n");
        return 2;
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "sheet_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    // The shadow of a sheet at the edge stays on the screen.
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 10, NPIXEL_Y - 10);
    const char* data = QVEGetEnv("DATA");
    Init_Hilfsblick(data ? data : ".", "DEMO.HLP");
    background();
    pxFlsh();
    int code = 0;
    if (mode.empty()) {
        code = dialog();
    } else if (mode == "frage") {
        Init_Message();
        Fill_Message("Weiter rechnen?");
        int yes = Answer_is_Yes(1);
        say("Antwort %d\n", yes);
        code = yes;
    } else if (mode == "hinweis") {
        note(n);
    } else if (mode == "zeige") {
        code = shown(n);
    } else if (mode == "sonderzeichen") {
        say("Zeichen %d\n", Get_UserSelected_SpecialCharacter());
    } else if (mode == "poll") {
        code = poll();
    } else {
        code = store();
    }
    pxFlsh();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return code;
}
