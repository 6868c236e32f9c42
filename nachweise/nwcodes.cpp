// The two classifications of bridge action codes that the model and the
// selection lists need.
#include "nwcodes.h"

int Situation_of_Action_Code(int action_code) {
    if (action_code == 119) return 2;
    if (action_code == 120) return 1;
    return 0;
}

int Is_Alternative_Action_Code(int action_code) {
    switch (action_code) {
    case 110:
    case 111:
    case 115:
    case 118:
    case 119:
    case 120:
    case 121:
        return 1;
    default:
        return 0;
    }
}
