// Display flags of the material chapters: which groups of rows the sheets
// and the print show. A program that lists rule strings decides position by
// position; a program without them gets the chapter's built-in choice for
// its application number.
#include "annex_sheets.h"

#include <cstring>
#include <initializer_list>

// Position i holds 1 when the group of rows i is shown, 0 when it is hidden. The arrays are shared
// and rewritten by each call of their Set function, so a reader must compute them anew after the
// application or the filter has changed.
int EC2_Display_Flags[EC2_DISPLAY_POSITIONS];
int EC3_Display_Flags[EC3_DISPLAY_POSITIONS];
int EC5_Display_Flags[EC5_DISPLAY_POSITIONS];
int EC6_Display_Flags[EC6_DISPLAY_POSITIONS];
int EC9_Display_Flags[EC9_DISPLAY_POSITIONS];

namespace {

// Writes each of the count positions, so nothing set before it survives.
void flags_from_rules(int chapter, int* flags, int count) {
    for (int i = 0; i < count; ++i) flags[i] = Is_Rule_Shown(chapter, i);
}

// Only switches positions on; what is already set stays. The positions are not checked against the
// array's size, so a new entry must lie below the chapter's count.
void set_positions(int* flags, std::initializer_list<int> positions) {
    for (int p : positions) flags[p] = 1;
}

} // namespace

void Set_EC2_Display_Flags() {
    // Works in layers: rule strings decide alone if there are some; otherwise a common base, the
    // application's additions and last the override by All_Rules_Flag.
    int* f = EC2_Display_Flags;
    std::memset(f, 0, sizeof EC2_Display_Flags);
    if (Get_Rule_Filter_Flag()) {
        flags_from_rules(2, f, EC2_DISPLAY_POSITIONS);
        // A chapter without either part would show nothing of the
        // building rules that every concrete program needs.
        if (!f[30] && !f[31]) f[30] = 1;
        // Returning here keeps the built-in choice and All_Rules_Flag from touching what the rules
        // decided.
        return;
    }
    const int number = Find_Current_Application();
    // The base for each application. A number missing from the switch shows just these three
    // positions.
    set_positions(f, {0, 2, 30});
    switch (number) {
    // Together with the base, application 58 shows 0, 2, 3, 4, 6, 10, 14, 18, 21, 24 and 30.
    case 58: set_positions(f, {3, 4, 6, 10, 14, 18, 21, 24}); break;
    case 56: set_positions(f, {1, 3, 4, 10, 14, 18, 24, 26}); break;
    // These two show positions 30 and 31 together; 114 and 115 below have 31 in place of 30.
    case 50:
    case 54:
        set_positions(f, {1, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 24, 25, 26, 27, 28,
                          29, 31});
        break;
    case 32:
        set_positions(f, {1, 3, 4, 6, 7, 10, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 29});
        break;
    case 94: set_positions(f, {1, 3, 4, 8, 18, 25, 26}); break;
    case 33:
    case 84: set_positions(f, {1, 3, 4, 10, 11, 12, 14, 17, 18, 24, 25, 27, 28}); break;
    case 220: set_positions(f, {1, 3, 4, 9, 10, 14, 17, 18, 21, 24, 25}); break;
    case 121: set_positions(f, {1, 3, 4, 10, 14, 17, 18, 21, 24}); break;
    case 242: set_positions(f, {1, 3, 4, 10, 11, 12, 14, 17, 18, 21, 24, 25}); break;
    case 103: set_positions(f, {1, 3, 4, 10, 14, 17, 18, 21, 24, 25, 26}); break;
    case 104: set_positions(f, {1, 3, 4, 10, 11, 12, 14, 17, 18, 21, 24}); break;
    case 105: set_positions(f, {1, 3, 4, 10, 11, 12, 14, 17, 18, 21, 24, 25, 26}); break;
    case 114:
        set_positions(f, {1, 3, 10, 11, 17, 18, 21, 24, 31});
        // The base has already set position 30, so it has to be taken back here.
        f[30] = 0;
        break;
    case 115:
        set_positions(f, {1, 3, 10, 11, 17, 18, 21, 24, 25, 26, 31});
        f[30] = 0;
        break;
    default: break;
    }
    if (All_Rules_Flag) {
        // The bridge programs never show the building values.
        for (int i = 0; i < EC2_DISPLAY_POSITIONS; ++i) f[i] = 1;
        // The loop has just set position 30 again, so the exception from the switch must be
        // repeated. Application 114 ends with each position but 30.
        if (number == 114 || number == 115) f[30] = 0;
    }
}

void Set_EC3_Display_Flags() {
    // Unlike chapter 2 there is no common base: an application missing from the switch shows
    // nothing here unless rules or All_Rules_Flag say otherwise.
    int* f = EC3_Display_Flags;
    std::memset(f, 0, sizeof EC3_Display_Flags);
    if (Get_Rule_Filter_Flag()) {
        flags_from_rules(3, f, EC3_DISPLAY_POSITIONS);
        return;
    }
    switch (Find_Current_Application()) {
    case 150: set_positions(f, {0, 1, 2, 3}); break;
    case 151: set_positions(f, {0, 1, 4, 5}); break;
    case 152:
    case 153: set_positions(f, {0, 1, 2}); break;
    case 154: set_positions(f, {0, 1, 2, 6}); break;
    case 242:
    case 34: set_positions(f, {0, 4}); break;
    default: break;
    }
    if (All_Rules_Flag)
        for (int i = 0; i < EC3_DISPLAY_POSITIONS; ++i) f[i] = 1;
}

void Set_EC5_Display_Flags() {
    int* f = EC5_Display_Flags;
    // This chapter works the other way round: everything starts as shown and the cases below take
    // positions away. An unlisted application therefore sees the whole chapter.
    for (int i = 0; i < EC5_DISPLAY_POSITIONS; ++i) f[i] = 1;
    if (Get_Rule_Filter_Flag()) {
        flags_from_rules(5, f, EC5_DISPLAY_POSITIONS);
        return;
    }
    const int number = Find_Current_Application();
    // All positions are still 1 at this point, so leaving before the switch is what shows
    // everything.
    if (All_Rules_Flag) return;
    switch (number) {
    case 242:
    case 220:
        // 242 loses position 7, while 220 loses 7 and 8.
        f[7] = 0;
        if (number == 220) f[8] = 0;
        break;
    case 73:
    case 74:
    case 75:
    case 76:
        // Applications 73 to 76 keep position 7 alone, the very one that 242 and 220 hide.
        for (int i = 0; i < EC5_DISPLAY_POSITIONS; ++i) f[i] = i == 7 ? 1 : 0;
        break;
    default: break;
    }
}

void Set_EC6_Display_Flags() {
    int* f = EC6_Display_Flags;
    std::memset(f, 0, sizeof EC6_Display_Flags);
    if (Get_Rule_Filter_Flag()) {
        flags_from_rules(6, f, EC6_DISPLAY_POSITIONS);
        return;
    }
    const int number = Find_Current_Application();
    // Without rules, position 0 is shown for each application and position 1 for 100 and 94 only.
    f[0] = 1;
    f[1] = number == 100 || number == 94 ? 1 : 0;
}

void Set_EC9_Display_Flags() {
    int* f = EC9_Display_Flags;
    std::memset(f, 0, sizeof EC9_Display_Flags);
    if (Get_Rule_Filter_Flag()) {
        flags_from_rules(9, f, EC9_DISPLAY_POSITIONS);
        return;
    }
    Find_Current_Application();
    // Without rules the chapter is shown whole, whatever the application.
    for (int i = 0; i < EC9_DISPLAY_POSITIONS; ++i) f[i] = 1;
}

// Recomputes the chapter's flags on each call and returns the shared array, not a copy; the next
// call for the same chapter overwrites it. Chapters without flags, such as 0 or 4, give null and a
// count of 0, so callers must test the pointer. count itself may be null.
const int* Compute_Display_Flags(int chapter, int* count) {
    int n = 0;
    const int* flags = nullptr;
    switch (chapter) {
    case 2: Set_EC2_Display_Flags(); flags = EC2_Display_Flags; n = EC2_DISPLAY_POSITIONS; break;
    case 3: Set_EC3_Display_Flags(); flags = EC3_Display_Flags; n = EC3_DISPLAY_POSITIONS; break;
    case 5: Set_EC5_Display_Flags(); flags = EC5_Display_Flags; n = EC5_DISPLAY_POSITIONS; break;
    case 6: Set_EC6_Display_Flags(); flags = EC6_Display_Flags; n = EC6_DISPLAY_POSITIONS; break;
    case 9: Set_EC9_Display_Flags(); flags = EC9_Display_Flags; n = EC9_DISPLAY_POSITIONS; break;
    default: break;
    }
    if (count) *count = n;
    return flags;
}
