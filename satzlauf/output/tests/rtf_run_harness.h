// Print lists run in the process with the RTF driver current, as a print
// run drives them (page records and geometry, the run page, the
// interpreter's run, the end of the document through the driver), on an
// A4 page at 300 dpi with the generated fonts and without header and
// footer. Needs the interpreter (kvl) and the print manager's devices
// (druckhof_app) in the program that includes it.
#pragma once
#include "druckhof/devices.h"

#include "kvl/interp.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/rtf.h"
#include "kvlraster/state.h"

#include "plat/env.h"

#include <algorithm>
#include <string>
#include <vector>

struct RTF_LIST_RUN {
    KVL_RTF_SETTINGS settings = KVL_RTF_DEFAULTS;
    std::string data;   // DATA of the generated installation data
    std::string error;  // the writer's failure, "" after a success

    static RTF_LIST_RUN*& current() {
        static RTF_LIST_RUN* run = nullptr;
        return run;
    }
    static const KVL_RTF_SETTINGS* source() { return current() ? &current()->settings : nullptr; }

    // Runs the lists into the RTF file `path`; true when the document was
    // written.
    bool run(const std::vector<std::string>& lists, const std::string& path) {
        current() = this;
        if (!data.empty()) plat_env_set("DATA", data.c_str());
        KVL_RTF_SETTINGS_SOURCE = source;
        Set_RTF_Export_Path(path.c_str());
        KVL_DEVICE_PAGE& page = KVL_DEVICE_PAGE_SETTINGS;
        page.left = 20, page.right = 15, page.top = 15, page.bottom = 15;
        page.paper_width = 210, page.paper_height = 297;
        page.printer_resolution = 300;
        KVL_COLOR_OUTPUT = 2;
        KVL_FONT_CLASS = 3;
        KVL_MONO_SIZE_DEFAULT = 1;
        KVL_DRIVER_FLAGS = 0;
        Select_RTF_Driver();
        int width = 0, height = 0;
        bool ok = Driver_Set_Page_Records(&width, &height) != 0;
        if (ok) {
            Setup_Page_Geometry(&width, &height);
            KVL_STANDARD_LINE_WIDTH_X = std::max(1, int(6 * KVL_SCALE_X));
            KVL_STANDARD_LINE_WIDTH_Y = std::max(1, int(6 * KVL_SCALE_Y));
            Load_Bit_Fonts();
            KVL_PAGE_WIDTH = width;
            KVL_PAGE_HEIGHT = height;
            KVL_HEADER_HEIGHT = KVL_BODY_TOP = 0;
            KVL_BOTTOM_LIMIT = height;
            KVL_PAGE_NUMBER = KVL_SHEET_NUMBER = 1;
            Begin_KVL_Run();
            for (const std::string& list : lists)
                if (!Run_KVL_List(list.c_str())) break;
            End_KVL_Run();
            Free_Bit_Fonts();
        }
        KVL_CURRENT_DRIVER = nullptr;
        error = RTF_Export_Failure();
        KVL_RTF_SETTINGS_SOURCE = nullptr;
        current() = nullptr;
        return ok && error.empty();
    }
};
