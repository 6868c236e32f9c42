// The calculator's engine without its sheet, for the tests.
#pragma once
#include <string>

// Starts from CALC_MEM as the sheet does, presses the buttons of the typed
// keys (the sheet's key codes; 3 is CLR) and returns the display text and
// the value the calculator would leave.
std::string Calculator_Run_Keys(const std::string& keys, double* value);
