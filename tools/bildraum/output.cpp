// The output menu "Ausgabe" of the picture view: printing, the clipboard,
// a bitmap file, and the black-and-white picture in the print list
// "Details, Ansichten" (converted, shown as a test list, then taken or not).
#include "program.h"

#include "printpic.h"
#include "scene.h"
#include "view.h"

#include "plat/text.h"
#include "qveclip.h"
#include "qveenv.h"
#include "qvefilesel.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvekvlprint.h"
#include "qvemenu.h"
#include "qveprint.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetabel.h"
#include "qvetoolbusy.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Brings the picture on screen to the printer, the clipboard, a bitmap file or the component's
// print list. Show_Output_Menu takes one choice and acts on the rectangle held in VIEW. The print
// list path goes from a settings sheet through a screen copy, two nconvert runs and Read_Bitmap to
// a test list, and the block is appended only after a yes. The variables here outlive the sheets,
// so headings, brightness, contrast and sheet positions carry over to the next opening. Temporary
// files are named from COMPONENT_KEY in the current folder, and the second nconvert run writes
// over the first run's input.
PICTURE_HEADINGS g_headings;
double g_brightness = 0, g_contrast = 0;
// Start value for the file dialog; Ask_Bitmap_File_Name replaces it with the last name chosen, cut
// to 259 characters.
char g_last_bitmap[260] = "C:\\";
// Centre of the print list sheet in pixels; a negative x means it was not opened yet and is
// centred on the screen.
int g_list_cx = -1, g_list_cy = -1;
// Holds the code of the chosen radio button: 1 deletes the existing list first, 2 adds to it.
int g_list_choice = 2;

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

std::string key_file(const char* suffix) { return std::string(COMPONENT_KEY) + suffix; }

// Waits for the converter to end, because the next step needs its output file. Without EXEC
// nothing is started and the result is -1.
int run_nconvert(const std::vector<std::string>& args) {
    const char* exec = QVEGetEnv("EXEC");
    if (!exec) return -1;
    std::vector<std::string> all = {std::string(exec) + "\\nconvert.exe"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, so `all` must not grow or change from here
    // until the spawn returns. The closing null pointer ends the argument list.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    return QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv.data());
}

// Takes the lines as Read_Bitmap fills them: the first becomes the title, the rest the text. An
// empty list draws nothing.
void message(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    Init_Message();
    Set_Message_Title(lines[0].c_str());
    for (size_t i = 1; i < lines.size(); ++i) Fill_Message(lines[i].c_str());
    Draw_Message();
}

// The word of a step under the progress line, the previous one erased.
void step_word(const char* word, int slot, double fraction) {
    const int x = NPIXEL_X / 2 - 103, y = NPIXEL_Y / 2 + 5;
    pxFgc(MENUE_CI);
    pxRect(x, y - RFONT_HEIGHT, x + 206, y + 3);
    pxFgc(BLACK_CI);
    pxText(x, y, word, static_cast<int>(std::strlen(word)));
    // A negative slot means that no bar was opened; the word is still shown then.
    if (slot >= 0) Set_Progress_Bar(slot, fraction);
    pxFlsh();
}

} // namespace

// Writes the test list, shows it, asks, and appends the block on yes; 1
// when the picture was taken. The test list goes either way.
int Write_Picture_Print_List(double a, const PICTURE_RASTER& raster) {
    // Lives only while the viewer shows it, and has a name of its own, so the real list stays
    // untouched until the user agrees.
    const std::string test = key_file("TEST.KVL");
    if (!Write_Test_List(test.c_str(), g_headings, a, raster)) return 0;
    const char* names[1] = {test.c_str()};
    Quick_KVL_Files_View(COMPONENT_KEY, names, 1);
    std::remove(test.c_str());
    Init_Message();
    Fill_Message("Soll die soeben eingesehene Grafik in die Druck-");
    Fill_Message("liste 'Details, Ansichten' aufgenommen werden?");
    if (!Answer_is_Yes(1)) return 0;
    return Append_To_Print_List(key_file("_DTL.KVL").c_str(), g_headings, a, raster);
}

// Runs the whole conversion under one message box. The temporary files change roles: tmp1 is the
// screen copy, tmp2 the resized picture, then tmp1 again the dithered result that is read back.
void Convert_View_To_Print_Picture(double brightness, double contrast) {
    const std::string tmp1 = key_file("tmp1.bmp"), tmp2 = key_file("tmp2.bmp");
    // The copy comes before the message box is drawn, otherwise the box could end up in the
    // picture.
    QVECopyBitmapToFile(tmp1.c_str(), VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
    Init_Message();
    Fill_Message("- Grafik-Konvertierung - bitte warten -");
    // The blank lines make the box tall enough for the step word and the progress bar, which are
    // drawn into it by pixel position.
    Fill_Message(" ");
    Fill_Message(" ");
    Fill_Message(" ");
    Show_Message();
    Pop_RFont(4096);
    const int slot = Open_Progress_Bar(NPIXEL_X / 2 - 103, NPIXEL_Y / 2 + 15, 200, 0);
    pxFgc(BLACK_CI);
    pxLine(NPIXEL_X / 2 - 103, NPIXEL_Y / 2 - 10, NPIXEL_X / 2 + 100, NPIXEL_Y / 2 - 10);
    // Undoes the message, the font change and the bar, and is called on both ways out. On the
    // normal way the temporary files are gone already, and removing them again does nothing.
    auto finish = [&] {
        Quit_Message();
        Push_RFont();
        if (slot >= 0) Close_Progress_Bar(slot);
        std::remove(tmp1.c_str());
        std::remove(tmp2.c_str());
        pxFlsh();
    };
    step_word("Resizing ...", slot, 0.2);
    // Checked once here, since run_nconvert could start neither step without EXEC.
    if (!QVEGetEnv("EXEC")) {
        finish();
        return;
    }
    // Height over width. The bounds are inclusive, hence the + 1: a view from 0 to 799 and 0 to
    // 599 gives 600 / 800 = 0.75.
    const double a = double(VIEW.pic_bottom - VIEW.pic_top + 1) / double(VIEW.pic_right - VIEW.pic_left + 1);
    // The results of the two runs are not looked at. If dithering fails, tmp1 is still the screen
    // copy, and Read_Bitmap refuses it unless it has one bit per pixel.
    run_nconvert(Resize_Arguments(COMPONENT_KEY, a, brightness, contrast));
    step_word("Dithering ...", slot, 0.4);
    run_nconvert(Dither_Arguments(COMPONENT_KEY));
    step_word("Compressing ...", slot, 0.6);
    PICTURE_RASTER raster;
    std::vector<std::string> msg;
    if (!Read_Bitmap(tmp1.c_str(), raster, &msg)) message(msg);
    std::remove(tmp1.c_str());
    std::remove(tmp2.c_str());
    step_word("Viewing ...", slot, 0.8);
    // Leaves the step word readable before the viewer opens; the later pause does the same for the
    // outcome.
    QVESleep(1000);
    const int taken = Write_Picture_Print_List(a, raster);
    step_word(taken ? CP850("Übernahme") : "Abbruch", slot, 1.0);
    QVESleep(1500);
    finish();
}

namespace {

// Centre of the headings sheet, handled like that of the print list sheet: negative until the
// first opening.
int g_headings_cx = -1, g_headings_cy = -1;

// "Über- und Unterschriften": six one-column tables of 48 characters; on
// confirm each table's lines that are not blank become its group.
void edit_headings() {
    if (g_headings_cx < 0) g_headings_cx = NPIXEL_X / 2, g_headings_cy = NPIXEL_Y / 2;
    const int W = 508, H = 325;
    const int x = g_headings_cx - W / 2, y = g_headings_cy - H / 2;
    Define_Prop_Sheet(x, y, x + W - 1, y + H - 1, 1, 2, CP850("Über- und Unterschriften"), 40, 1);
    int columns[6], tables[6];
    const char* sizes[3] = {CP850("groß"), "normal", "klein"};
    for (int g = 0; g < 6; ++g) {
        // Tables stand 38 pixels apart, with 12 more before the subheadings: group 2 is at y +
        // 122, group 3 at y + 172. The labels below repeat this sum and must change with it.
        const int ty = y + 46 + g * 38 + (g >= 3 ? 12 : 0);
        const int table = tables[g] = Add_Tabel_to_PS(0, 2, 20);
        Add_Count_Column_to_Tabel(x + 88, ty, 2, table);
        columns[g] = Add_Text_Column_to_Tabel(x + 94, ty, 1, table, 48);
        // Filled from the stored groups, so a confirm without edits gives the same lines back.
        for (const std::string& line : g_headings.group[g]) Fill_Text_Column_of_Tabel(columns[g], line.c_str());
    }
    Add_Single_Button_to_PS(x + 10, y + H - 36, 1, 2, "abbrechen", nullptr);
    Add_Help_to_PS(x + W / 2 - 30, y + H - 36, 1, 0, "Hilfe", "Bildraum");
    Add_Single_Button_to_PS(x + W - 100, y + H - 36, 1, 1, CP850("bestätigen"), nullptr);
    Set_Windows_Break_Button(2);
    Activate_Prop_Sheet();
    // The sheet gets the addresses of these two, so they must live until Undefine_Prop_Sheet.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy); // grow while the user moves the sheet
    Draw_Funny_Text_to_PS(x + 10, y + 42, CP850("Überschriften"), 0x10000 | 4096, 0);
    Draw_Funny_Text_to_PS(x + 10, y + 42 + 3 * 38 + 12, "Unterschriften", 0x10000 | 4096, 0);
    for (int g = 0; g < 6; ++g)
        Draw_Funny_Text_to_PS(x + 20, y + 60 + g * 38 + (g >= 3 ? 12 : 0), sizes[g % 3], g % 3 == 0 ? 0x10000 | 4096 : 4096, 0);
    pxFlsh();
    int code = 0;
    // Only confirm (1) and cancel (2) leave the loop; other codes go back to editing.
    do {
        code = Edit_Prop_Sheet();
    } while (code != 1 && code != 2);
    // The tables are read before the sheet is undefined. After a cancel g_headings keeps its
    // former lines.
    if (code == 1) {
        for (int g = 0; g < 6; ++g) {
            std::vector<std::string> table;
            // A line without text comes back as a null pointer and is skipped, as a std::string
            // cannot be built from one.
            for (int line = 0, n = Inquire_Tabel_Length(tables[g]); line < n; ++line)
                if (const char* t = Get_Text_Column_of_Tabel(columns[g], line)) table.push_back(t);
            g_headings.group[g] = Heading_Lines(table);
        }
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    // Moved by the user, it opens there again.
    g_headings_cx += dx;
    g_headings_cy += dy;
}

// Gathers the settings, clears the old list if wanted and starts the conversion. Only the confirm
// button gets past the sheet.
void save_picture_to_print_list() {
    if (g_list_cx < 0) g_list_cx = NPIXEL_X / 2, g_list_cy = NPIXEL_Y / 2;
    const int W = 383, H = 309;
    const int x = g_list_cx - W / 2, y = g_list_cy - H / 2;
    const bool list_exists = exists(key_file("_DTL.KVL"));
    // Without a list, numbered picture files of this component are leftovers and are cleared
    // before the sheet opens, even if the user then cancels.
    if (!list_exists) Delete_Print_List_Pictures(COMPONENT_KEY);
    Define_Prop_Sheet(x, y, x + W - 1, y + H - 1, 1, 1, "Bild in Druckliste speichern", 20, 1);
    Draw_Funny_Text_to_PS(x + 15, y + 45, "Druckliste: Details, Ansichten", 0x10000 | 4096, 0);
    const int act = list_exists ? 1 : -1;
    const int r1 = Add_Alternativ_Button_to_PS(x + 15, y + 60, act, 0, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &g_list_choice);
    Add_Connected_Text_to_Button_of_PS(r1, x + 37, y + 71, CP850("bestehende Druckliste voher löschen"), 0, 0, BLACK_CI,
                                       BLACK_CI);
    const int r2 = Add_Alternativ_Button_to_PS(x + 15, y + 84, act, 0, 1, 2, nullptr, &RADIO_BUTTON_LAYOUT, &g_list_choice);
    Add_Connected_Text_to_Button_of_PS(r2, x + 37, y + 95, CP850("zur bestehenden Druckliste hinzufügen"), 0, 0,
                                       BLACK_CI, BLACK_CI);
    // Under the choices, in line with their texts: beside them it lay over
    // the first one's text and past the sheet's right edge.
    const int headings = Add_Single_Button_to_PS(x + 37, y + 108, 1, 3, CP850("Über- und Unterschriften"), nullptr);
    Set_Comment_to_Button_PS(headings, "eingeben, bearbeiten");
    Draw_Funny_Text_to_PS(x + 15, y + 150, "Helligkeit", 4096, 0);
    const int bf = Add_Float_to_PS(x + 300, y + 140, 4, "%4.0f", 1, 0, &g_brightness);
    // Slider and number field work on the same variable, and the slider is given the field's
    // handle. Both settings run from -100 to 100.
    Add_Slide_Control_to_PS(x + 100, y + 140, 1, 0, 1, x + 290, y + 151, -100, 100, &g_brightness, bf);
    pxDrawDIB("scala200.bmp", x + 100, y + 155, x + 290, y + 165, 0, static_cast<PX_COLOR>(0x80000000u));
    Draw_Funny_Text_to_PS(x + 350, y + 150, "%", 4096, 0);
    Draw_Funny_Text_to_PS(x + 15, y + 200, "Kontrast", 4096, 0);
    const int cf = Add_Float_to_PS(x + 300, y + 190, 4, "%4.0f", 1, 0, &g_contrast);
    Add_Slide_Control_to_PS(x + 100, y + 190, 1, 0, 1, x + 290, y + 201, -100, 100, &g_contrast, cf);
    pxDrawDIB("scala200.bmp", x + 100, y + 205, x + 290, y + 215, 0, static_cast<PX_COLOR>(0x80000000u));
    Draw_Funny_Text_to_PS(x + 350, y + 200, "%", 4096, 0);
    Add_Single_Button_to_PS(x + 10, y + H - 40, 1, 2, "abbrechen", nullptr);
    Add_Help_to_PS(x + W / 2 - 30, y + H - 40, 1, 0, "Hilfe", "Bildraum");
    Add_Single_Button_to_PS(x + W - 100, y + H - 40, 1, 1, CP850("bestätigen"), nullptr);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy); // grow while the user moves the sheet
    pxFlsh();
    int code = 0;
    do {
        code = Edit_Prop_Sheet();
        // The headings sheet opens on top of this one and stores its result itself, so confirmed
        // headings stay even if this sheet is cancelled afterwards.
        if (code == 3) edit_headings();
    } while (code != 1 && code != 2);
    Undefine_Prop_Sheet();
    pxFlsh();
    // Moved by the user, it opens there again.
    g_list_cx += dx;
    g_list_cy += dy;
    if (code != 1) return;
    // The remembered choice counts only if a list was there. After the deletion
    // Append_To_Print_List finds no file and starts a new one with its head.
    if (list_exists && g_list_choice == 1) Delete_Print_List_Pictures(COMPONENT_KEY);
    // Zero means that the numbers 1 to 999 are all taken; then nothing is converted.
    if (Free_Picture_Name(COMPONENT_KEY) == 0) return;
    Convert_View_To_Print_Picture(g_brightness, g_contrast);
}

} // namespace

// The file dialog "Dateiname" from the last name; the name with ".bmp".
std::string Ask_Bitmap_File_Name(const char* filter_text, int check) {
    QVE_GET_FILE_NAME_EX r;
    // The filter is a text and a pattern, each ended by a zero, with one more zero at the end. It
    // is built as a std::string because that keeps zeros inside the text.
    std::string filter = std::string(filter_text) + '\0' + "*.bmp" + '\0' + '\0';
    InitQVEGetFileNameEx(&r, 0x2000 | 0x0004, "Dateiname", g_last_bitmap, filter.c_str(), "bmp", nullptr, 0, 260);
    if (QVEGetFileNameEx(&r) != 0) return "";
    std::string name = r.file_buffer;
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash: "C:\a.b\plan" becomes
    // "C:\a.b\plan.bmp", while "plan.png" becomes "plan.bmp".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    name += ".bmp";
    // Remembered before the check below, so the dialog starts from this name next time even if the
    // file could not be opened.
    std::snprintf(g_last_bitmap, sizeof g_last_bitmap, "%s", name.c_str());
    // For callers that want to read the file: it must open, otherwise the user gets a message and
    // the result is empty.
    if (check) {
        FILE* f = std::fopen(name.c_str(), "rb");
        if (!f) {
            Init_Message();
            Fill_Message("Die Datei");
            Fill_Message(name.c_str());
            Fill_Message(CP850("kann nicht geöffnet  werden !?!"));
            Draw_Message();
            return "";
        }
        std::fclose(f);
    }
    return name;
}

void Show_Output_Menu() {
    const int x0 = NPIXEL_X - 192, y0 = 301, x1 = NPIXEL_X - 48, y1 = 372;
    Define_Prop_Sheet(x0, y0, x1, y1, 0, 0, nullptr, 6, 1);
    // A click outside or a keyboard break yields 99, which no case below handles, so the menu just
    // closes.
    Set_ClickOutsideEvent_to_PS(99);
    Set_KeyboardBreakEvent_to_PS(99);
    pxDrawDIB("bildraum_out.bmp", x0 + 2, y0 + 2, x1 - 2, y1 - 2, 0, static_cast<PX_COLOR>(0x80000000u));
    struct ITEM {
        int code, dx, dy;
        const char* label;
        const char* comment;
    };
    // Two columns in the 145 pixels: a labelled button is eight pixels a
    // character and 17 more wide, "Drucker" 73.
    const ITEM items[] = {{1, 4, 8, "Drucker", "auf Drucker ausgeben"},
                          {4, 80, 8, "Liste", "in Druckliste aufnehmen"},
                          {2, 4, 38, "Ablage", "in Ablage kopieren"},
                          {3, 80, 38, "Datei", "in Datei speichern"}};
    for (const ITEM& it : items) {
        const int m = Add_Single_Button_to_PS(x0 + it.dx, y0 + it.dy, 1, it.code, it.label, nullptr);
        Set_Comment_to_Button_PS(m, it.comment);
    }
    Activate_Prop_Sheet();
    pxFlsh();
    const int index = Edit_Prop_Sheet();
    const int code = index;
    // The menu is taken down and the screen flushed before the view is copied, so the menu cannot
    // appear in the output.
    Undefine_Prop_Sheet();
    pxFlsh();
    switch (code) {
    case 1:
        QVECopyBitmapToPrinter(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
        break;
    case 2:
        QVECopyBitmapToClipboard(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
        break;
    case 3: {
        // No check here, since the file is about to be written and need not exist. An empty name
        // means that the dialog gave none.
        const std::string name = Ask_Bitmap_File_Name("Bitmapdatei (*.bmp)", 0);
        if (!name.empty()) QVECopyBitmapToFile(name.c_str(), VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
        break;
    }
    case 4:
        save_picture_to_print_list();
        break;
    default:
        break;
    }
}
