// One print run: the interpreter's start-up, the reset of each list, the
// keyword loop over a list, and the end of the run.
#include "kvl/interp.h"
#include "kvl/graphic.h"
#include "kvl/stroke.h"
#include "kvl/furniture.h"
#include "kvl/paragraph.h"
#include "kvl/prtprops.h"

#include "cltn/namedlib.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/picture.h"
#include "kvlraster/state.h"

#include <cstring>
#include <string>

int (*KVL_CHECK_ABORT)(const char*) = nullptr;
int KVL_TEXTS_SWITCH = 1;
int KVL_STANDARD_LINE_WIDTH_X = 0, KVL_STANDARD_LINE_WIDTH_Y = 0;

namespace {

const char* header_field(int n) { return KVL_HEADER_FIELD_TEXT ? KVL_HEADER_FIELD_TEXT(n) : nullptr; }
void store_page(int n) { Store_Page_Number(n); }
const KVL_TEXT_RUN_HOOKS run_hooks = {header_field, Get_Stored_Page_Number, store_page};

// "_TXT" as the 5th to 8th characters of the file name: a plain text.
bool plain_text_list(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return std::strlen(name) >= 8 && std::strncmp(name + 4, "_TXT", 4) == 0;
}

} // namespace

int Check_Busy_Abort(const char* text) { return KVL_CHECK_ABORT ? KVL_CHECK_ABORT(text) : 0; }

void Init_KVL_Interpreter() {
    KVL_DEFAULT_EXPORTER = &KVL_INTERPRETER_EXPORTER;
    KVL_PARA_LINES = KVL_PARA_LINE_HOOKS;
    KVL_TEXT_HOOKS = &run_hooks;
    Set_Picture_Finder(Find_Picture_File);
    Lib_Set_Free_Macro(Free_Macro);
    KVL_LINE_WIDTH_SCALER = Scale_Line_Width;
    KVL_BLOCK_MARGIN_X = KVL_STANDARD_LINE_WIDTH_X > 0 ? KVL_STANDARD_LINE_WIDTH_X : Scale_To_Device_Y(6);
    KVL_BLOCK_MARGIN_Y = KVL_STANDARD_LINE_WIDTH_Y > 0 ? KVL_STANDARD_LINE_WIDTH_Y : Scale_To_Device_X(6);
}

void Reset_KVL_State() {
    Unpack_Text_Flags(0);
    Reset_Side_By_Side_Row();
    KVL_LAYOUT_WORD = 0;
    Apply_Layout_Mono_Option(0);
    KVL_PENDING_HEADING_TEXT[0] = 0;
    if (KVL_PENDING_HEADING) {
        KVL_PENDING_HEADING->protection = KVL_UNPROTECTED;
        Raster_Free(KVL_PENDING_HEADING);
        KVL_PENDING_HEADING = nullptr;
    }
    KVL_GRAPHICS_SWITCH = KVL_GRAPHICS_DEFAULT;
    Reset_Structure_State();
    Reset_Printer_Props_State();
    Set_Resolution_Folders(KVL_DEVICE_RES_X, nullptr);
    Update_Font_Folder_Step();
}

void Begin_KVL_Run() {
    Init_KVL_Interpreter();
    // The stroke-font list is read again on first use in this run.
    Free_Stroke_Fonts();
    Clear_Stored_Page_Numbers();
    Reset_Margins();
    Reset_Page_State();
    Update_Page_Output();
}

int Run_KVL_List(const char* path) {
    KVL_MARGIN_STACK_COUNT = 0;
    KVL_UNKNOWN_KEYWORD_LINE = 0;
    Close_All_KVL_Files();
    if (!Open_KVL_File(path, "rb")) return 0;
    Reset_KVL_State();
    Clear_Stored_Page_Numbers();
    if (plain_text_list(path)) {
        KVL_PENDING_HEADING_TEXT[0] = 0;
        SHOWTEXT_Handler();
    } else {
        while (const KVL_KEYWORD* k = Find_Next_Keyword()) {
            k->handler();
            if (Check_Busy_Abort(nullptr)) break;
        }
    }
    Close_KVL_File();
    Close_KVL_File_Stack();
    return 1;
}

void End_KVL_Run() {
    End_Translation_If_Active();
    if (KVL_PLACED_BLOCKS) Output_Page();
    Close_Macro_File_Cache();
    // A list names its libraries itself; what it read ends with it.
    Free_Mask_And_Macro_Libraries();
    Driver_End_Document();
}
