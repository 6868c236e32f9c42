// The editor's print of a national annex document: the chapter choice, the
// print list %TEMP%\NADS.KVL with a contents entry and the tables of every
// chosen chapter, and its hand-off to the print manager. The chapters'
// table writers read the current NAD (Select_NAD) and the display filter,
// never the document being edited, and write code page 850 print-list text.
#pragma once
#include "nad.h"

#include <plat/text.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Print-list literals ------------------------------------------------------------
// Print texts mix German letters (UTF-8 in the sources) with the print
// font's symbol bytes written as octal escapes ("\316" the in-line escape,
// "\300" gamma, "\270" psi ...). The letters go through the one code page
// 850 table of the platform; a byte that does not begin a proper UTF-8
// letter is a symbol byte and stays as it stands. A letter without a code
// page 850 byte does not compile.
namespace annex_print_detail {
template <std::size_t N> consteval auto to_print_text(const plat_detail::Utf8Lit<N>& L) {
    plat_detail::Cp850Buf<N> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < N;) {
        const unsigned char c = static_cast<unsigned char>(L.s[i]);
        int len = 1;
        uint32_t cp = c;
        if (c >= 0xC2 && c <= 0xF4) {
            len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (int k = 1; k < len; ++k) {
                const unsigned char d = i + k + 1 < N ? static_cast<unsigned char>(L.s[i + k]) : 0;
                if ((d & 0xC0) != 0x80) {
                    len = 1;
                    break;
                }
                cp = (cp << 6) | (d & 0x3F);
            }
        }
        if (len == 1) {
            out.s[o++] = static_cast<char>(c);
            ++i;
            continue;
        }
        const int b = plat_detail::cp850_of(cp);
        if (b < 0) throw "letter without a code page 850 byte";
        out.s[o++] = static_cast<char>(b);
        i += len;
    }
    out.s[o] = 0;
    return out;
}
template <plat_detail::Utf8Lit L> inline constexpr auto print_text_v = to_print_text(L);
} // namespace annex_print_detail

template <plat_detail::Utf8Lit L> constexpr const char* operator""_kvl() {
    return annex_print_detail::print_text_v<L>.s;
}

// ---- Chapters ---------------------------------------------------------------------------
struct ANNEX_CHAPTER {
    int mask_bit;
    int tab_member; // the main screen's register member, -1 without tab
    char code[5];
    char title[66];
};
extern ANNEX_CHAPTER Annex_Chapters[10];

// ---- Table writers ------------------------------------------------------------------------
// Each writes the chapter of the current NAD; nothing for a null stream.
void Print_EC0_Factor_Tables(FILE* stream);
void Print_EC1_Tables(FILE* stream);
int Print_EC2_Parameters(FILE* stream);
int Print_EC2_1_1_Table(FILE* stream);
int Print_EC2_1_2_Table(FILE* stream);
int Print_EC2_2_Table(FILE* stream);
int Print_EC3_Parameters(FILE* stream);
int Print_EC3_1_1_Table(FILE* stream);
int Print_EC3_1_8_Table(FILE* stream);
int Print_EC3_1_5_Table(FILE* stream);
int Print_EC3_1_9_Table(FILE* stream);
int Print_EC3_6_Table(FILE* stream);
int Print_EC5_Parameters(FILE* stream);
int Print_EC6_Parameters(FILE* stream);
int Print_EC9_Parameters(FILE* stream);

// The body of one wind table of kind 0..9 (kind 6: part 1 or 2), from the
// column line to "#END_OF_TEXT".
void Print_EC1_Wind_Table_Body(FILE* stream, const EC1_TABLE* table, int kind, int part);

// The common pieces of the material chapters' prints.
void Print_Chapter_Title_Table(FILE* stream);
// The part title with the standard's long name (with ", NA <name>" when
// with_nad), then the y step back.
void Print_Part_Title_Table(FILE* stream, unsigned int standard_code, int with_nad);
void Print_Value_Table_Head(FILE* stream);

// ---- The print ------------------------------------------------------------------------------
// The chosen chapters of the run (non-zero = chosen), set up on the first
// print from Chapter_Mask.
extern int Print_Chosen_Chapters[10];
extern int Print_Chosen_Set_Up;
// Rebuilds the enabled chapters from Chapter_Mask and drops every chosen
// chapter that is not enabled (setting all of the mask up on the first
// call of the run).
void Prepare_Print_Chapters(int enabled[10]);
// The list as the print writes it: per chosen chapter in the order EC0,
// EC1, EC2, EC3, EC5, EC6, EC9 the contents entry and its tables.
void Write_NAD_Print_List(FILE* stream, const int chosen[10]);
// The sheet "Drucklistenauswahl": 1 when confirmed with "ok", else 0.
int Choose_Print_Chapters(const int enabled[10], int chosen[10]);
// The toolbar's print: the hand-off's result, or 0 when the user cancelled,
// the document is not saved yet or the list cannot be written.
int Print_NAD_Document();
