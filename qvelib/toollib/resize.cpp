// The size function of the tool programs whose main sheet fills the frame.
#include "qvetoolutil.h"

#include "qvegraf.h"
#include "qvesheet.h"

int Rebuild_Flag = 0;

int Sheet_Resize_Callback(int width, int height) {
    // Always non-zero: the open sheet returns at its next look at the flag.
    static int always = 1;
    NPIXEL_X = width;
    NPIXEL_Y = height;
    Rebuild_Flag = 1;
    Set_Prop_Sheet_ReturnFlag(&always);
    return 0;
}
