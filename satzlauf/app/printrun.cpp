// The print run of the print manager: device set-up, the document on the
// current driver, the lists of the table, and the device put back.
#include "druckhof/printrun.h"
#include "druckhof/busybox.h"
#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/exportsheets.h"
#include "druckhof/job.h"
#include "druckhof/listsel.h"

#include "kvl/graphic.h"
#include "kvl/furniture.h"
#include "kvl/identity.h"
#include "kvl/interp.h"
#include "kvl/prtprops.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/printer.h"
#include "kvloutput/rtf.h"
#include "kvloutput/vxq.h"
#include "kvlraster/state.h"

#include "qvecurob.h"
#include "qvefilesel.h"

#include "plat/print.h"
#include "plat/text.h"

#include <algorithm>
#include <cstring>
#include <string>

int KVL_UNATTENDED_RUN = 0;

namespace {

struct {
    bool held = false;
    KVL_DEVICE device;
} saved;

std::string run_error;
int run_pages = 0;

// A device's font set: the template with its first face replaced by the
// device's font and every size scaled by the same factor.
struct FontSet {
    KVL_WIN_FONT_SET set;
    KVL_WIN_FONT_FACE faces[KVL_WIN_FONT_FACES];
};
FontSet text_set, table_set;

const KVL_WIN_FONT_SET* device_font_set(FontSet& out, const KVL_WIN_FONT_SET* tmpl, const KVL_WINDOWS_FONT& font) {
    out.set = *tmpl;
    if (out.set.face_count <= 0) return tmpl;
    for (int i = 0; i < out.set.face_count && i < KVL_WIN_FONT_FACES; ++i) {
        out.faces[i] = *tmpl->faces[i];
        out.set.faces[i] = &out.faces[i];
    }
    const double first = tmpl->faces[0]->height;
    if (font.name[0]) out.faces[0] = font;
    const double u = first > 0 && font.height > 0 ? font.height / first : 1.0;
    for (int i = 0; i < out.set.face_count && i < KVL_WIN_FONT_FACES; ++i) out.faces[i].height *= u;
    if (font.name[0]) out.faces[0].height = font.height;
    return &out.set;
}

float job_margins[4];

// A fixed-width text of the device record without its padding.
std::string trimmed(const char* field, size_t size) {
    std::string t(field, strnlen(field, size));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// ---- The printer driver's access to the device -----------------------------------

int port_open(PLAT_PAGE_SETUP* setup, PLAT_PRINT_CAPS* caps) {
    char paper[21];
    return Open_Printer_DC(paper, setup, caps);
}

const char* port_document_name() {
    const char* basic = CurOb_Basicname();
    if (basic && *basic) return basic;
    return KVL_JOB.basic_name[0] ? KVL_JOB.basic_name : nullptr;
}

int port_choose_target(PLAT_PAGE_SETUP* setup, std::string* why) {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d || d->kind != KVL_KIND_PDF_WRITER) return 1;
    if (KVL_UNATTENDED_RUN) {
        *why = "der PDF-Writer fragt nach seiner Zieldatei; ohne Benutzer wird nicht gefragt";
        return 0;
    }
    QVE_GET_FILE_NAME_EX request;
    const char* basic = port_document_name();
    std::string start = std::string(basic && *basic ? basic : "Satzlauf") + ".pdf";
    InitQVEGetFileNameEx(&request, 0x2000 | 0x0004 | 0x0008, "PDF-Datei speichern", start.c_str(),
                         "PDF-Dateien\0*.pdf\0\0", "pdf", nullptr, 0, 300);
    if (QVEGetFileNameWinEx(&request) != 0 || !request.file_buffer[0]) {
        *why = "keine PDF-Datei gew\x84hlt";
        return 0;
    }
    setup->file = request.file_buffer;
    return 1;
}

// Why the RTF (mode 2) or VXQ (mode 3) writer failed last ("": it did not).
std::string writer_failure(int mode) {
    if (mode == 2) return RTF_Export_Failure();
    if (mode == 3) return VXQ_Last_Error();
    return "";
}

const KVL_PRINTER_PORT printer_port = {port_open, Printer_Print_Mode, port_document_name, port_choose_target};

} // namespace

void Install_Printer_Port() { KVL_PRINTER_DEVICE = &printer_port; }

void Take_Job_Identity() {
    KVL_IDENTITY& id = KVL_JOB_IDENTITY;
    id = KVL_IDENTITY{};
    id.present = KVL_JOB.project_lines == 1;
    Set_Identity_Text(id.filer_name, sizeof id.filer_name, KVL_JOB.filer_name);
    Set_Identity_Text(id.basic_name, sizeof id.basic_name, KVL_JOB.basic_name);
    Set_Identity_Text(id.suffix_name, sizeof id.suffix_name, KVL_JOB.suffix_name);
    Set_Identity_Text(id.program_name, sizeof id.program_name, KVL_JOB.program_name);
    Set_Identity_Text(id.program_string, sizeof id.program_string, KVL_JOB.program_string);
    Set_Identity_Text(id.identification, sizeof id.identification, KVL_JOB.identification);
    Set_Identity_Text(id.section_texts[0], sizeof id.section_texts[0], KVL_JOB.title_1);
    Set_Identity_Text(id.section_texts[1], sizeof id.section_texts[1], KVL_JOB.title_2);
    id.section_numbers[0] = KVL_JOB.header_numbers[0];
    id.section_numbers[1] = KVL_JOB.header_numbers[1];
    Set_Identity_Text(KVL_PROGRAM_FOLDER, sizeof KVL_PROGRAM_FOLDER, KVL_JOB.program_folder);
}

int Init_Device_Output(int mode) {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    double w = 0, h = 0;
    if (!d || !Current_Device_Page_Size(&w, &h) || w <= 0 || h <= 0) return 0;
    const KVL_DEVICE_SETTINGS& s = d->settings;
    KVL_SHEET_NUMBER = s.sheet_numbers_on ? int(s.first_sheet_number + 0.1) : 1;
    KVL_PAGE_NUMBER = s.page_numbers_on ? int(s.first_page_number + 0.1) : 1;
    // The device's page range and selection, and the printer's duplex.
    KVL_DEVICE_RANGE = KVL_RANGE_SETTINGS{};
    KVL_DEVICE_RANGE.range = s.print_range == 2 ? KVL_RANGE_SELECTED : KVL_RANGE_ALL;
    std::snprintf(KVL_DEVICE_RANGE.page_list, sizeof KVL_DEVICE_RANGE.page_list, "%s", s.page_ranges);
    KVL_DEVICE_RANGE.selection = s.print_selection;
    KVL_DEVICE_RANGE.duplex_mode = Printer_Duplex_Mode(d);
    Parse_Page_Range(KVL_PAGE_NUMBER, 0);
    // The device's text settings become the run's.
    KVL_FONT_CLASS = std::min(7, 2 * s.font_kind + s.font_style);
    // Each list starts from the device's graphics setting, not only the first.
    KVL_GRAPHICS_DEFAULT = KVL_GRAPHICS_SWITCH = s.graphics_on ? 1 : 0;
    KVL_TEXTS_SWITCH = s.texts_on ? 1 : 0;
    // Tables: 0 sets none; else the table fonts, 1 normal, 2 compact.
    KVL_MONO_SIZE_DEFAULT = s.tables_on ? (s.table_style == 2 ? 2 : 1) : 0;
    // The print language (0: the lists' own), its name for the language folders.
    KVL_TRANSLATION_MODE = std::max(0, int(s.language_index));
    KVL_PRINT_LANGUAGE = KVL_TRANSLATION_MODE ? trimmed(s.language_name, sizeof s.language_name) : "";
    KVL_GRAPHIC_FACTOR = s.graphics_factor > 0 ? float(s.graphics_factor) : 1.0f;
    KVL_TEXT_FONT_SET = device_font_set(text_set, Text_Win_Font_Set_Template(), s.text_font);
    KVL_TABLE_FONT_SET = device_font_set(table_set, Table_Win_Font_Set_Template(), s.table_font);
    // The page the drivers lay out.
    KVL_DEVICE_PAGE& page = KVL_DEVICE_PAGE_SETTINGS;
    page.left = float(s.margin_left), page.right = float(s.margin_right);
    page.top = float(s.margin_top), page.bottom = float(s.margin_bottom);
    page.paper_width = float(w), page.paper_height = float(h);
    page.printer_resolution = Printer_Resolution();
    int raster = 2;
    Printer_Colour_Support(d, &raster);
    page.raster_class = raster;
    KVL_JOB_MARGINS = nullptr;
    if (KVL_JOB.options & 0x1000) {
        std::copy(KVL_JOB.margins, KVL_JOB.margins + 4, job_margins);
        KVL_JOB_MARGINS = job_margins;
    }
    KVL_DRIVER_FLAGS = 0;
    KVL_COLOR_OUTPUT = 2;
    KVL_VIEWER_FILE_MODE = mode == 1;
    int limits = 1;
    if (Current_Device_Colour_Limits(&limits) && limits == 0 && s.colour == 1) KVL_COLOR_OUTPUT = 1;
    if (!saved.held) {
        saved.device = *d;
        Save_Header_Texts();
        saved.held = true;
    }
    return 1;
}

int End_Device_Output() {
    if (!saved.held) return 0;
    if (KVL_DEVICE* d = KVL_CURRENT_DEVICE) {
        KVL_DEVICE* next = d->next;
        KVL_DEVICE* previous = d->previous;
        KVL_PRINTER_SETTINGS* printer = d->printer;
        *d = saved.device;
        d->next = next, d->previous = previous, d->printer = printer;
    }
    saved.held = false;
    return Restore_Header_Texts();
}

void Prepare_Run_Page(int width, int height) {
    int row_bytes = ((width + 15) / 8) & ~1;
    if (row_bytes > 4000) width = 32000;
    KVL_STANDARD_LINE_WIDTH_X = std::max(1, int(6 * KVL_SCALE_X));
    KVL_STANDARD_LINE_WIDTH_Y = std::max(1, int(6 * KVL_SCALE_Y));
    Load_Bit_Fonts();
    KVL_PAGE_WIDTH = width;
    KVL_PAGE_HEIGHT = height;
    KVL_HEADER_HEIGHT = 0;
    KVL_BODY_TOP = 0;
    KVL_BOTTOM_LIMIT = height;
    // The page header and footer of the device, built once for the run; the
    // page body lies between them.
    KVL_RUN_DEVICE = KVL_CURRENT_DEVICE;
    KVL_LOGO_NUMBER = Current_Logo_Number;
    KVL_GET_COMPANY_LOGO = Get_Company_Logo, KVL_COMPANY_LOGO_INDEX = Get_Company_Logo_Index;
    KVL_JOB_HEADER_FLAGS = KVL_JOB.options & 0x3;
    Prepare_Page_Furniture();
}

int Print_Lists(int mode) {
    run_error.clear();
    run_pages = 0;
    int width = 0, height = 0;
    if (!Init_Device_Output(mode)) {
        run_error = "das Ger\x84t hat kein brauchbares Papierformat";
        End_Device_Output();
        return 0;
    }
    // The file writers take the device's settings and speak through the
    // print manager's messages.
    if (mode == 2) KVL_RTF_SETTINGS_SOURCE = Current_RTF_Settings;
    if (mode == 3) VXQ_Message_Sink = Druckhof_Message_Text;
    if (!Driver_Set_Page_Records(&width, &height)) {
        // The writers have told the user why their file could not be made.
        const std::string writer = writer_failure(mode);
        run_error = KVL_CURRENT_DRIVER == &KVL_PRINTER_DRIVER && !Printer_Last_Error().empty()
                        ? Printer_Last_Error()
                        : !writer.empty() ? writer
                                          : std::string("der Treiber l\x84sst sich nicht \x94" "ffnen");
        KVL_CURRENT_DRIVER = nullptr;
        End_Device_Output();
        return 0;
    }
    Setup_Page_Geometry(&width, &height);
    Show_Busy_Box("sende Drucklisten zum Drucker", 1, 1);
    Attach_Busy_Box_To_Interpreter();
    Prepare_Run_Page(width, height);
    KVL_OUTPUT_DRIVER* driver = KVL_CURRENT_DRIVER;
    Begin_KVL_Run();
    Start_Translation(nullptr);
    for (const char* list = First_Print_List(); list; list = Next_Print_List()) {
        // A list that does not open ends the loop; the document still ends.
        if (!Run_KVL_List(list)) {
            run_error = std::string("Druckliste ") + list + " l\x84sst sich nicht \x94" "ffnen";
            break;
        }
    }
    // The end of the run ends the document through the driver.
    End_KVL_Run();
    Check_Busy_Box(nullptr);
    Free_Page_Furniture();
    KVL_RUN_DEVICE = nullptr;
    Free_Bit_Fonts();
    int ended = 1;
    if (driver == &KVL_PRINTER_DRIVER) {
        run_pages = Printer_Page_Count();
        ended = Printer_Last_Error().empty();
        if (!ended) run_error = Printer_Last_Error();
    } else if (mode == 2 || mode == 3) {
        // A file that could not be completed is no export; the earlier file
        // of that name stays.
        run_error = writer_failure(mode);
        ended = run_error.empty();
        if (!ended && mode == 2) Druckhof_Message_Text(run_error.c_str());
    }
    KVL_CURRENT_DRIVER = nullptr;
    Close_Busy_Box();
    End_Device_Output();
    return ended;
}

const char* Print_Run_Error() { return run_error.c_str(); }
int Print_Run_Pages() { return run_pages; }
