// Classifications of the bridge action codes 101 to 127 that the folders
// of load cases carry (a folder's key above 100).
#pragma once

// 2 for the earthquake code 119, 1 for the special-load code 120, else 0.
int Situation_of_Action_Code(int action_code);
// 1 for 110, 111, 115, 118, 119, 120 and 121: a folder with such a code
// makes its load cases alternatives.
int Is_Alternative_Action_Code(int action_code);
