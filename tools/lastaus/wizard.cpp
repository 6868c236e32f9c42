// The export wizard: a small fixed frame whose one view area shows the page
// of the current phase (component, force components, selection, output)
// or the page of additional texts; a click on an item acts on the action
// value it stored and the page is built again.
#include "lastaus.h"

#include "qvefilesel.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include "plat/env.h"
#include "plat/path.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>

namespace {

// Outer size of the frame, also passed as both minimum and maximum, so the fixed coordinates of
// the pages stay valid.
constexpr int W = 380, H = 360;
constexpr int FONT = 0x1000, BOLD = 0x11000;
// The code Edit_Prop_Sheet returns for an event in the view area. It is unrelated to action 11,
// "abbrechen", although the numbers agree.
constexpr int ESCAPE_CODE = 11;

// The view area the page functions draw into; -1 outside Run_Export_Wizard.
int g_area = -1;
// Buttons and hot rectangles store their action here. The event loop clears it before each event
// and passes it to Act_On.
int g_action = 0;
// Constant switches whose addresses tell a control whether it is active; changing either would
// affect each control that uses it.
int g_on = 1, g_off = 0;
// Check boxes need an int each, so the bits of WIZARD.flags are unpacked here by page_kinds and
// packed again by the event loop.
int g_flag[6] = {};
// Edit buffer of the file-name field: 259 characters padded with blanks, then the terminating
// zero. WIZARD.file_name holds the trimmed name.
char g_file[260] = {};

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

void text(int x, int y, const char* s, PX_COLOR colour, int font = FONT) {
    Add_Text_to_View_Area(g_area, x, y, s, font, colour, 0);
}

// The buttons of the strip "Lastaus.bmp": a row of four cells (disabled,
// normal, hover, pressed) on the transparent grey, at these rows.
constexpr const char* STRIP = "Lastaus.bmp";
// Vertical pixel offsets into the strip. The small rows are 24 high, the two big ones 102: 192 +
// 102 = 294.
constexpr int ROW_BACK = 0, ROW_CANCEL = 24, ROW_HELP = 48, ROW_NEXT = 72, ROW_FINISH = 96, ROW_EDIT = 120,
              ROW_SEARCH = 144, ROW_COMPONENT = 192, ROW_FORCES = 294;

// A small button of the strip with its label beside it (grey while
// inactive); the label answers a click as the button does.
void button(int x, int y, int row, const char* label, int action, bool active) {
    Add_Bitmap_Button_to_View_Area(g_area, x, y, 24, 24, STRIP, row, rgb(192, 192, 192), 0, nullptr, action,
                                   &g_action, active ? &g_on : &g_off);
    text(x + 28, y + 17, label, active ? rgb(0, 0, 0) : rgb(150, 150, 150));
    // The hot rectangle exists only while the button is active, since it has no switch of its own;
    // otherwise the grey label would still trigger the action. It starts just past the 24-pixel
    // button and ends two pixels after the text.
    if (active)
        Add_Hot_Rect_to_View_Area(g_area, x + 25, y, x + 30 + Text_Extent_Width(label, int(std::strlen(label))),
                                  y + 24, action, &g_action);
}

// The big start button of phases 1 and 3, its words above it.
void big_button(int row, const char* words, int action) {
    const int width = Text_Extent_Width(words, int(std::strlen(words)));
    // 301 is the middle of the button below (250 + 102 / 2), so words 100 pixels wide start at x =
    // 251.
    text(301 - width / 2, 34, words, rgb(0, 0, 0));
    Add_Bitmap_Button_to_View_Area(g_area, 250, 40, 102, 102, STRIP, row, rgb(192, 192, 192), 0, nullptr, action,
                                   &g_action, &g_on);
}

void band(const char* phase, const char* title) {
    Add_Rect_to_View_Area(g_area, 0, 0, W - 5, 18, rgb(66, 113, 159));
    text(6, 13, phase, rgb(255, 255, 255), BOLD);
    text(80, 13, title, rgb(255, 255, 255), BOLD);
}

// Gates "weiter" in phases 1 to 3, so the later phases cannot be reached that way without a
// component that offers forces.
bool component_ok() { return COMPONENT.chosen && COMPONENT.usable; }

// "zurück", "abbrechen", "Hilfe" and "weiter" (phase 4: "fertigstellen").
void bottom_row() {
    const int y = H - 40;
    // The literal is split because "c" is a hex digit and would be read as part of the escape
    // \x81. The same holds for the other split strings here, such as those before "e" or "b".
    button(8, y, ROW_BACK, "zur\x81" "ck", 2, WIZARD.phase > 1);
    button(96, y, ROW_CANCEL, "abbrechen", 11, true);
    button(188, y, ROW_HELP, "Hilfe", 12, true);
    if (WIZARD.phase == 4)
        button(256, y, ROW_FINISH, "fertigstellen", 6, WIZARD.total_rows() > 0);
    else
        button(256, y, ROW_NEXT, "weiter", 3, component_ok());
}

void page_component() {
    const PX_COLOR black = rgb(0, 0, 0), grey = rgb(100, 100, 100), red = rgb(200, 0, 0);
    band("PHASE 1:", "Bauteil ausw\x84hlen");
    text(14, 44, "Willkommen beim", black, BOLD);
    text(14, 58, "Schnittgr\x94\xE1" "enexportprogramm", black, BOLD);
    text(14, 72, "von trov", black, BOLD);
    text(14, 98, "Zun\x84" "chst muss ein Bauteil", grey);
    text(14, 112, "ausgew\x84hlt werden, aus dem", grey);
    text(14, 126, "Schnittgr\x94\xE1" "en importiert werden", grey);
    text(14, 140, "sollen.", grey);
    text(14, 166, "Klicken Sie auf den Start-Button, um das Bauteil auszuw\x84hlen.", black);
    text(14, 180, "Klicken Sie auf Hilfe, um weitere Informationen zu erhalten.", black);
    text(14, 210, "aktuell ausgew\x84hlt:", grey);
    text(14, 226, "in Ordner:", grey);
    // An unusable component is still named, in red and with the reason, so the user sees why
    // "weiter" stays inactive.
    if (COMPONENT.chosen) {
        const PX_COLOR ink = COMPONENT.usable ? black : red;
        text(130, 210, COMPONENT.name.c_str(), ink, BOLD);
        text(130, 226, COMPONENT.folder.c_str(), ink);
        if (!COMPONENT.usable) text(14, 250, "das Bauteil bietet keine Schnittgr\x94\xE1" "en zur Auswahl an!", red);
    }
    big_button(ROW_COMPONENT, "Bauteil ausw\x84hlen", 1);
    bottom_row();
}

const char* const KIND_NAMES[3] = {"Schnittgr\x94\xE1" "en (\xD1\xC1\xD3)", "Schnittgr\x94\xE1" "en (lmn)",
                                   "Knotenlagerkr\x84" "fte (rst)"};
// The first index is WIZARD.kind, the second the bit number in WIZARD.flags; DESCRIPTIONS follows
// the same order. Slot [1][1] is a placeholder that page_kinds replaces with "Vm".
const char* const COMPONENT_NAMES[3][6] = {{"N", "V\xC1", "V\xD3", "T", "M\xC1", "M\xD3"},
                                           {"N", "N" /*unused*/, "Vn", "T", "Mm", "Mn"},
                                           {"APr", "APs", "APt", "AMr", "AMs", "AMt"}};
const char* const DESCRIPTIONS[3][6] = {
    {"Normalkraft", "Querkraft in \xC1-Richtung", "Querkraft in \xD3-Richtung", "Torsionsmoment",
     "Moment um die \xC1-Achse", "Moment um die \xD3-Achse"},
    {"Normalkraft", "Querkraft in m-Richtung", "Querkraft in n-Richtung", "Torsionsmoment", "Moment um die m-Achse",
     "Moment um die n-Achse"},
    {"Reaktionskraft in r-Richtung", "Reaktionskraft in s-Richtung", "Reaktionskraft in t-Richtung", "",
     "Reaktionsmoment um die s-Achse", "Reaktionsmoment um die t-Achse"}};

// Selector entries live at file scope so that they still exist when events are handled, after the
// page function has returned.
SELECTOR_ENTRY g_kinds[3];
SELECTOR_ENTRY g_outputs[3];

void page_kinds() {
    const PX_COLOR black = rgb(0, 0, 0), grey = rgb(100, 100, 100);
    band("PHASE 2:", "Schnittgr\x94\xE1" "entypen ausw\x84hlen");
    text(14, 40, "W\x84hlen Sie hier aus, welche Schnittgr\x94\xE1" "entypen", black);
    text(14, 54, "exportiert werden sollen. Klicken Sie danach auf", black);
    text(14, 68, "[weiter].", black);
    text(14, 96, "Auswahl:", black, BOLD);
    for (int i = 0; i < 3; ++i) g_kinds[i] = {black, KIND_NAMES[i]};
    Add_Selector_to_View_Area(g_area, 90, 84, g_kinds, FONT, 26, 3, &WIZARD.kind, &g_on);
    // Keeps the table index in range; WIZARD.kind itself is left as it is.
    const int kind = std::clamp(WIZARD.kind, 0, 2);
    // Static, so the labels outlast the page function. Names are padded to 34 characters, which
    // fit with the terminating zero into 40.
    static char labels[6][40];
    for (int i = 0; i < 6; ++i) {
        const char* name = kind == 1 && i == 1 ? "Vm" : COMPONENT_NAMES[kind][i];
        std::snprintf(labels[i], sizeof labels[i], "%-34s", name);
        // Flags 33, for example, tick boxes 0 and 5. The boxes change g_flag, not WIZARD.flags;
        // the loop in Run_Export_Wizard carries the result back.
        g_flag[i] = (WIZARD.flags >> i) & 1;
        const int y = 124 + 24 * i;
        Add_Check_Item_to_View_Area(g_area, 20, y, labels[i], BOLD, black, &g_flag[i], &g_on);
        text(90, y, DESCRIPTIONS[kind][i], grey);
    }
    bottom_row();
}

// Nothing here demands a selection: "weiter" depends on the component alone, so phase 4 can be
// entered with no rows.
void page_selection() {
    const PX_COLOR black = rgb(0, 0, 0);
    band("PHASE 3:", "Schnitte und Schnittgr\x94\xE1" "en ausw\x84hlen");
    text(14, 44, "Starten Sie nun das Programm", black);
    text(14, 58, "zur Schnittgr\x94\xE1" "enauswahl.", black);
    text(14, 72, "Klicken Sie hierzu auf", black);
    text(14, 86, "den Start-Button.", black);
    big_button(ROW_FORCES, "Schnittgr\x94\xE1" "en ausw\x84hlen", 4);
    bottom_row();
}

void page_output() {
    const PX_COLOR black = rgb(0, 0, 0), grey = rgb(100, 100, 100), light = rgb(150, 150, 150);
    band("PHASE 4:", "Exportart festlegen");
    char line[120];
    const int rows = WIZARD.total_rows(), blocks = int(WIZARD.blocks.size());
    // The count covers the rows of all blocks together; the number of blocks is mentioned once
    // there is more than one.
    if (rows > 0) {
        if (blocks == 1)
            std::snprintf(line, sizeof line, "%d Schnittgr\x94\xE1" "ens\x84tze zum Export bereit", rows);
        else
            std::snprintf(line, sizeof line, "%d Schnittgr\x94\xE1" "ens\x84tze in %d Bl\x94" "cken zum Export bereit",
                          rows, blocks);
        text(14, 38, line, black, BOLD);
    }
    text(14, 66, "Ausgabeformat", black, BOLD);
    g_outputs[0] = {black, "auf Drucker ausgeben"};
    g_outputs[1] = {black, "in Textdatei schreiben"};
    g_outputs[2] = {black, "in XML-Datei schreiben"};
    // The selector changes WIZARD.output directly. As the page is rebuilt after a handled event,
    // the hint and the file-name controls follow the new choice at once.
    Add_Selector_to_View_Area(g_area, 120, 54, g_outputs, FONT, 24, 3, &WIZARD.output, &g_on);
    if (WIZARD.output == OUTPUT_TEXT) text(14, 86, "um die Schnittgr\x94\xE1" "en in einem Texteditor zu bearbeiten", grey);
    if (WIZARD.output == OUTPUT_XML) text(14, 86, "um die Schnittgr\x94\xE1" "en mit Microsoft Excel zu \x94" "ffnen", grey);
    button(14, 96, ROW_EDIT, "Zusatzbezeichnungen bearbeiten", 99, true);
    for (int i = 0; i < 7; ++i) {
        const bool on = WIZARD.additional[i] != 0;
        std::snprintf(line, sizeof line, "%s %s", on ? "mit" : "ohne", ADDITIONAL_TEXT_NAMES[i]);
        text(20, 134 + 12 * i, line, on ? black : light);
    }
    // Printing needs no file, so the name and the start box are left out; a name entered earlier
    // remains in g_file.
    if (WIZARD.output != OUTPUT_PRINT_LIST) {
        text(14, 230, "Dateiname", black);
        text(14 + Text_Extent_Width("Dateiname", 9), 230, "  (vollst\x84ndiger Pfad)", grey);
        // Typing changes g_file only. take_file_field has to run before the name is used or the
        // page is left.
        Add_Text_Field_to_View_Area(g_area, 14, 250, g_file, FONT, black, &g_on);
        // Applies to the field added last, so no other text field may come between these two
        // calls.
        Set_Last_Text_Field_Length(g_area, 32);
        button(300, 236, ROW_SEARCH, "suchen", 5, true);
        Add_Check_Item_to_View_Area(g_area, 24, 282, "Zielprogramm nach Fertigstellung starten", FONT, black,
                                    &WIZARD.start_target, &g_on);
    }
    bottom_row();
}

// Has no bottom row: "übernehmen" is the way back to phase 4. The boxes write straight into
// WIZARD, so a change counts from the click on.
void page_additional() {
    const PX_COLOR black = rgb(0, 0, 0), green = rgb(0, 120, 0);
    band("", "Zusatzbezeichnungen");
    text(14, 40, "zus\x84tzliche Informationen", black, BOLD);
    text(14, 62, "in Zwischenzeilen", black);
    for (int i = 0; i < 5; ++i)
        Add_Check_Item_to_View_Area(g_area, 24, 84 + 20 * i, ADDITIONAL_TEXT_NAMES[i], FONT, black,
                                    &WIZARD.additional[i], &g_on);
    text(14, 196, "in Zusatzspalten", black);
    // Entries 5 and 6 become extra columns instead of intermediate lines, hence the second loop; i
    // - 5 restarts the line spacing at y = 218.
    for (int i = 5; i < 7; ++i)
        Add_Check_Item_to_View_Area(g_area, 24, 218 + 20 * (i - 5), ADDITIONAL_TEXT_NAMES[i], FONT, black,
                                    &WIZARD.additional[i], &g_on);
    Add_Check_Item_to_View_Area(g_area, 24, 274, "Angaben permanent speichern", FONT, green,
                                &WIZARD.store_permanently, &g_on);
    button(256, H - 40, ROW_FINISH, "\x81" "bernehmen", 98, true);
}

// The user's desktop folder (made when missing), as a system path.
std::string desktop_folder() {
    const std::string dir = plat_native(plat_desktop_folder());
    std::error_code ec;
    // The overload with an error code does not throw; if the folder cannot be made, its path is
    // returned all the same.
    std::filesystem::create_directories(dir, ec);
    return plat_path_from_native(dir);
}

// Fills the field from the stored name, replacing whatever was typed. "a.txt" becomes 5 characters
// and 254 blanks; a name longer than 259 is cut.
void sync_file_field() {
    std::string s = WIZARD.file_name;
    s.resize(259, ' ');
    std::memcpy(g_file, s.data(), 259);
    g_file[259] = 0;
}

void take_file_field() {
    std::string s(g_file);
    // Only the padding at the end is removed: leading blanks stay, and a field of blanks gives an
    // empty name.
    const size_t end = s.find_last_not_of(' ');
    WIZARD.file_name = end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

} // namespace

void Ask_Export_File_Name() {
    if (WIZARD.last_folder.empty()) WIZARD.last_folder = desktop_folder();
    // Each filter is a pair of description and pattern, both ended by a zero; the literal's own
    // final zero closes the list.
    const char* filter = WIZARD.output == OUTPUT_XML    ? "XML-Datei (*.xml)\0*.xml\0"
                         : WIZARD.output == OUTPUT_TEXT ? "Textdokument (*.txt)\0*.txt\0"
                                                        : "alle Dateien (*.*)\0*.*\0";
    QVE_GET_FILE_NAME_EX request;
    InitQVEGetFileNameEx(&request, 0x200C, "Dateiname", WIZARD.last_folder.c_str(), filter, nullptr, nullptr, 0,
                         260);
    // Any result other than 0 leaves the name and the folder untouched.
    if (QVEGetFileNameEx(&request) != 0) return;
    WIZARD.file_name = request.file_buffer;
    const std::string chosen = request.file_buffer;
    // Either separator is accepted: /tmp/a.txt makes /tmp the starting folder of the next dialog.
    // A name without a folder keeps the old one.
    const size_t sep = chosen.find_last_of("\\/");
    if (sep != std::string::npos) WIZARD.last_folder = chosen.substr(0, sep);
    // Without this the field would keep the old name, and the next take_file_field would put it
    // back over the chosen one.
    sync_file_field();
}

// Pages are never patched: the area is emptied and filled anew from WIZARD, so a changed state
// shows up without further drawing code. A phase outside 1 to 4, in practice 99, gives the
// additional texts.
void Build_Wizard_Page() {
    Clear_View_Area(g_area);
    switch (WIZARD.phase) {
    case 1: page_component(); break;
    case 2: page_kinds(); break;
    case 3: page_selection(); break;
    case 4: page_output(); break;
    default: page_additional(); break;
    }
    Update_View_Area(g_area);
    pxFlsh();
}

// 1 when the wizard ends.
int Act_On(int action) {
    switch (action) {
    case 1:
        // Phase 2 follows only on success; otherwise the present page is simply built again.
        if (Choose_Export_Component()) WIZARD.phase = 2;
        break;
    case 2:
        WIZARD.phase = std::max(1, WIZARD.phase - 1);
        break;
    case 3:
        WIZARD.phase = std::min(4, WIZARD.phase + 1);
        break;
    case 4:
        // Success leads straight to the output page, so "weiter" is not needed; on failure the
        // phase is unchanged.
        if (Select_Internal_Forces()) WIZARD.phase = 4;
        break;
    case 5:
        Ask_Export_File_Name();
        break;
    case 6:
        take_file_field();
        // A result of 0 keeps the wizard open on phase 4, where the user can change the name or
        // format and try again.
        if (Finish_Export()) return 1;
        break;
    case 11:
        return 1;
    case 12:
        Hilfsblick("LASTEXPORT_EXTERN");
        break;
    case 98:
        WIZARD.phase = 4;
        break;
    case 99:
        take_file_field();
        // 99 lies outside the 1 to 4 sequence, so Build_Wizard_Page takes its default branch;
        // action 98 leads back.
        WIZARD.phase = 99;
        break;
    // Action 0 arrives when a control changed a value without naming an action; the caller's
    // rebuild is then enough.
    default:
        break;
    }
    return 0;
}

// Sets up the frame, the sheet and the view area, then loops: wait, let the view area handle the
// event, save the fields, act, rebuild. It returns 0 whether the export was finished or cancelled.
int Run_Export_Wizard() {
    QVESetMinMaxSize(W, H, W, H);
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Set_Prop_Sheet_Screen_Base(2, 2, 370, 350);
    // Acts on the next sheet defined, so it must precede Define_Prop_Sheet.
    Set_NoFrameFlag_to_Next_PropSheet();
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, "", 100, -2);
    // The escape area covers the same rectangle as the view area below, so that mouse events there
    // leave Edit_Prop_Sheet with ESCAPE_CODE.
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(2, 2, 377, 357, 1, ESCAPE_CODE), 1);
    g_area = Create_View_Area(2, 2, 377, 357, 0, 0);
    Set_View_Area_Backcolour(g_area, GetQVEColor(-1));
    Set_View_Area_Frameflag(g_area, 0);
    Activate_Prop_Sheet();
    // Must come before the first page: g_file starts out empty, and taking it over would erase a
    // name already in WIZARD.
    sync_file_field();
    Build_Wizard_Page();
    int done = 0;
    while (!done) {
        const int code = Edit_Prop_Sheet();
        // A negative code ends the wizard without exporting.
        if (code < 0) break;
        if (code != ESCAPE_CODE) continue;
        // Clears the previous action, so that an event which hits no button does not repeat it.
        g_action = 0;
        if (!Handle_View_Area_Events(g_area)) continue;
        int flags = 0;
        for (int i = 0; i < 6; ++i) flags |= g_flag[i] ? 1 << i : 0;
        // g_flag mirrors the flags only once page_kinds has filled it. In phase 1 it can still be
        // all zero, and storing it there would wipe the selection.
        if (WIZARD.phase == 2) WIZARD.flags = flags;
        // Runs before Act_On, which may leave the phase, so a typed name survives "zurück" and a
        // return to this page.
        if (WIZARD.phase == 4) take_file_field();
        done = Act_On(g_action);
        if (!done) Build_Wizard_Page();
    }
    Remove_View_Area(g_area);
    Undefine_Prop_Sheet();
    g_area = -1;
    return 0;
}
