// The parts of the start-up and of the end sequence of details that draw
// nothing: the window program wraps them in its screens.
#include "details.h"
#include "positionwork.h"

#include <plat/path.h>

#include <cstdio>
#include <string>

int Details_Ending = 0;

int Details_Begin(const char* key) {
    Set_Component_Key(key);
    Details_Ending = 0;
    if (Scan_Verification_Types() == 0) return 0;
    Load_Positions();
    Default_Settings();
    Read_Settings();
    Init_Child_Slots();
    Write_History_Line("Bearbeitung begonnen.");
    Delete_Multiprog_Levels();
    Read_Sort_Criteria();
    return 1;
}

int Details_End() {
    // A close request while the sequence runs must not start it again.
    if (Details_Ending) return 0;
    Details_Ending = 1;
    Copy_Component_Symbol();
    Write_Joined_Print_List();
    Write_Multiprog_Levels();
    Compact_Positions_Library();
    char line[80];
    std::snprintf(line, sizeof line, "Bearbeitung beendet. Bilanz: %d Positionen", Count_Positions());
    Write_History_Line(line);
    Write_Settings();
    Write_Sort_Criteria();
    Remove_Safety_Copy();
    return 1;
}
