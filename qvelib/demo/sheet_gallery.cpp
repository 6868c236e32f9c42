// sheet_gallery: the property sheets' members in one picture.
//
//   DATA=<data folder> sheet_gallery [--halten | --hintergrund]
//
// A background picture, a lower sheet "Unten" (its title bar drawn
// inactive) and over it the movable sheet "Galerie" with push buttons,
// the standard labels, the coloured standard pictures, check boxes, a
// radio group, a help button, link buttons, info texts, fields in their
// idle look, an escape area, the title-bar window button, relief
// decorations and two mouse-layout areas. Keys: the digits 0 to 9 cycle
// a member's activity through 0, -1 and 1; a mouse resting on a member
// shows its comment; q closes both sheets and ends. Each step is printed.
// With --halten the background stays after q until the next key; with
// --hintergrund only the background is drawn (the picture that closing
// both sheets must give back).
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/text.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                  // 1 kind: standard frame
    "QVE - Blattgalerie", // 2 title
    "800",                // 3 client width
    "600",                // 4 client height
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "0x1",                // 13 close box on
    "SheetGalleryWindowSize",
};

void say(const char* fmt, int a = 0, int b = 0) {
    std::printf(fmt, a, b);
    std::printf("\n");
    std::fflush(stdout);
}

// The background: bands of colour, a grid and a line of text.
void background(int w, int h) {
    for (int y = 0; y < h; y += 4) {
        pxFgc(0x20000000 | (40 + y / 6) << 16 | (60 + y / 8) << 8 | 90);
        pxRect(0, y, w - 1, y + 3);
    }
    pxFgc(0x20A0A0C0);
    for (int x = 0; x < w; x += 40) pxLine(x, 0, x, h - 1);
    for (int y = 0; y < h; y += 40) pxLine(0, y, w - 1, y);
    pxFgc(0x20FFFFFF);
    const char* t = "Hintergrund der Blattgalerie";
    pxText(420, 580, t, int(std::strlen(t)));
}

int g_check_on = 1, g_check_off = 0, g_check_text = 1, g_radio = 2;
double g_value = 12.75, g_grey_value = -3.5;
char g_text[] = "Textfeld  ";
char g_long[] = "ein langer Text, der weiter geht                                ";
int g_members[10];   // the members the digits cycle
int g_cycle[10];     // their place in 0, -1, 1

// The members the digits name, and their activity after each press.
void cycle(int digit) {
    static const int k_next[3] = {0, -1, 1};
    int& c = g_cycle[digit];
    int activity = k_next[c];
    c = (c + 1) % 3;
    Change_Activity_PS(g_members[digit], activity);
    plat_message(stdout, CP850("Taste %d: Mitglied %d Aktivität %d\n"), digit, g_members[digit], activity);
    std::fflush(stdout);
}

void lower_sheet() {
    Define_Prop_Sheet(20, 20, 380, 220, 1, 1, "Unten", 3, 1);
    Add_Info_to_PS(40, 80, 1, 0, "Das untere Blatt");
    Add_Single_Button_to_PS(40, 190, 1, 1, "weiter", nullptr);
    Activate_Prop_Sheet();
    say("Blatt Unten aktiviert");
}

void gallery_sheet() {
    Define_Prop_Sheet(40, 40, 770, 585, 1, 1, "Galerie", 48, 1);
    int m;
    // push buttons and the standard labels
    g_members[1] = Add_Single_Button_to_PS(60, 80, 1, 1, "Knopf", nullptr);
    Set_Comment_to_Button_PS(g_members[1], "Ein Knopf\nmit Kommentar");
    Add_Single_Button_to_PS(130, 80, 1, 2, "Start", nullptr);
    Add_Single_Button_to_PS(200, 80, 1, 3, "Ende", nullptr);
    g_members[0] = Add_Single_Button_to_PS(600, 545, 1, 4, CP850("bestätigen"), nullptr);
    Add_Single_Button_to_PS(410, 545, 1, 99, "abbrechen", nullptr);
    Add_Single_Button_to_PS(530, 545, 1, 5, "Hilfe", nullptr);
    // the coloured standard pictures and the plain YES picture
    RASTER_PICTURE* pictures[] = {&SYMBOLIC_OK_RASTER,     &SYMBOLIC_PARTOK_RASTER,
                                  &SYMBOLIC_BREAK_RASTER,  &SYMBOLIC_HELP_RASTER,
                                  &SYMBOLIC_MORE_RASTER,   &SYMBOLIC_COPY_RASTER,
                                  &SYMBOLIC_REMOVE_RASTER, &SYMBOLIC_PRINT_RASTER,
                                  &SYMBOLIC_YES_RASTER};
    int x = 60;
    for (int i = 0; i < 9; ++i) {
        m = Add_Single_Button_to_PS(x, 120, 1, 10 + i, nullptr, pictures[i]);
        if (i == 0) g_members[8] = m;
        x += pictures[i]->width + 12;
    }
    // check boxes with connected and funny labels, a labelled check box
    g_members[2] = Add_Logical_Button_to_PS(60, 165, 1, 20, &g_check_on, nullptr, nullptr,
                                            &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(g_members[2], 82, 177, "eingeschaltet", 0, 1, BLACK_CI,
                                       PS_Sheet_Color(6));
    m = Add_Logical_Button_to_PS(60, 190, 1, 21, &g_check_off, nullptr, nullptr,
                                 &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Funny_Text_to_Button_of_PS(m, 82, 202, "ausgeschaltet", 0, 1);
    Add_Logical_Button_to_PS(60, 215, 1, 22, &g_check_text, "Schalter an", "Schalter aus", nullptr,
                             nullptr);
    // a radio group
    const char* radio_labels[3] = {"eins", "zwei", "drei"};
    for (int i = 0; i < 3; ++i) {
        m = Add_Alternativ_Button_to_PS(260, 165 + 25 * i, 1, 30 + i, 1, i + 1, nullptr,
                                        &RADIO_BUTTON_LAYOUT, &g_radio);
        Add_Connected_Text_to_Button_of_PS(m, 282, 176 + 25 * i, radio_labels[i], 0, 0, BLACK_CI,
                                           PS_Sheet_Color(6));
        if (i == 0) g_members[3] = m;
    }
    g_members[9] = Add_Help_to_PS(380, 165, 1, 40, nullptr, "GALERIE");
    Add_Help_to_PS(420, 165, 1, 41, "Hilfe", "GALERIE");
    // link buttons and info texts
    g_members[6] = Add_HTMLStyle_Button_to_PS(380, 210, 440, 230, 1, 50, &SYMBOLIC_YES_RASTER,
                                              &SYMBOLIC_YES_RASTER);
    Add_HTMLStyle_Button_to_PS(460, 210, 520, 230, -1, 51, &SYMBOLIC_YES_RASTER,
                               &SYMBOLIC_YES_RASTER);
    g_members[7] = Add_Info_to_PS(60, 270, 1, 0, "Ein Infotext");
    Add_Info_to_PS(60, 290, 1, 0, "Noch ein Infotext");
    // fields in their idle look
    g_members[4] = Add_Float_to_PS(260, 258, 8, "%8.2f", 1, 60, &g_value);
    Add_Float_to_PS(400, 258, 8, "%8.2f", -1, 61, &g_grey_value);
    g_members[5] = Add_Text_to_PS(260, 288, 10, 1, 62, g_text);
    m = Add_Text_to_PS(440, 288, 12, 1, 63, g_long);
    Set_Text_Button_to_ScrollMode(m, 60);
    // an escape area over the decoration box
    Add_Escape_Area_to_PS(560, 80, 740, 140, 1, 70);
    Activate_Prop_Sheet();
    say("Blatt Galerie aktiviert");
}

// Decorations are drawn once, after activation.
void decorations() {
    for (int s = 0; s <= 6; ++s) Draw_Funny_Area_to_PS(s, 60 + 45 * s, 330, 95 + 45 * s, 360, s % 2);
    Draw_Funny_Area_to_PS(-int(Nearest_Color_Index(200, 40, 40)), 375, 330, 410, 360, 1);
    for (int s = 0; s <= 4; ++s) Draw_Funny_Line_to_PS(s, 60, 380 + 8 * s, 400, 380 + 8 * s);
    Draw_Funny_Line_to_PS(3, 430, 330, 430, 420);
    Draw_Funny_Text_to_PS(60, 450, "Schrift 0 erhaben", 0, 0);
    Draw_Funny_Text_to_PS(60, 470, "Schrift 2 vertieft", 2, 1);
    Draw_Funny_Text_to_PS(60, 495, "Schrift 4096 schwarz", 4096, 2);
    Draw_Aligned_Funny_Text_to_PS(740, 450, CP850("rechtsbündig"), 0, 1, 0x40 | 4);
    Draw_Funny_Area_to_PS(4, 560, 80, 740, 140, 1);
    Draw_Funny_Text_to_PS(575, 115, "Fluchtbereich", 0, 2);
    // two mouse-layout areas, one framed
    Draw_Funny_Area_to_PS(5, 470, 330, 600, 420, 0);
    Draw_Funny_Area_to_PS(6, 620, 330, 740, 420, 0);
    Create_SpecMouseLayout_Area_PS(470, 330, 600, 420, 2, 1);
    Create_SpecMouseLayout_Area_PS(620, 330, 740, 420, 3, 0);
    say("Verzierungen gezeichnet");
}

// The member with a comment under a resting mouse, or -1.
int member_under_mouse(int count) {
    for (int i = count - 1; i >= 0; --i)
        if (Show_Comment_of_Button_PS(i)) return i;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    bool hold = argc == 2 && std::strcmp(argv[1], "--halten") == 0;
    bool background_only = argc == 2 && std::strcmp(argv[1], "--hintergrund") == 0;
    if (argc > 2 || (argc == 2 && !hold && !background_only)) {
        std::fprintf(stderr, "Aufruf: sheet_gallery [--halten | --hintergrund]\n");
        return 2;
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "sheet_gallery: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    background(NPIXEL_X, NPIXEL_Y);
    if (background_only) {
        pxFlsh();
        Exit_Grafik_Mode();
        return 0;
    }
    lower_sheet();
    gallery_sheet();
    decorations();
    pxFlsh();

    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    bool moved = false;
    for (;;) {
        rec.timeout = 500;
        unsigned flags = QVE_KEY_REMOVE | QVE_MOVE | (moved ? unsigned(QVE_TIMEOUT) : 0u);
        unsigned r = GetQVEMessage(flags, &rec);
        if (r & QVE_LOOP_ENDED) break;
        if (r & QVE_MOVE) {
            moved = true;
            continue;
        }
        if (r & QVE_TIMEOUT) {
            moved = false;
            int i = member_under_mouse(48);
            if (i >= 0) say("Kommentar Mitglied %d", i);
            continue;
        }
        if (rec.key >= '0' && rec.key <= '9') cycle(rec.key - '0');
        if (rec.key == 'q') {
            Undefine_Prop_Sheet();
            Undefine_Prop_Sheet();
            pxFlsh();
            say("Ende");
            if (hold) GetQVEMessage(QVE_KEY_REMOVE, &rec);
            break;
        }
        pxFlsh();
    }
    pxFlsh();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
