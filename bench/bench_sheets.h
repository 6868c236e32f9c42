// The headless display of 1024 x 768 with fonts, mouse limits and property
// sheets ready, as a program has them before its first sheet; once per run.
#pragma once
#include "plat/env.h"
#include "qvefont.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

// font_directory: where the screen fonts lie (null: the built-in ones).
inline void bench_start_sheets(const char* font_directory = nullptr) {
    static bool started = false;
    if (started) return;
    started = true;
    plat_env_set("TROVMONITORS", "1024x768+0+0");
    pxGmd(8);
    pxBuff(-1);
    if (font_directory) pxSetFontDirectory(font_directory);
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, 1023, 767);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, 1023, 767);
}
