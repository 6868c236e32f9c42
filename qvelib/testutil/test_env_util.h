// Which variables of the machine's own environment a test keeps from the
// programs it starts.
#pragma once
#include <string>

// The system's own variables (TROV...) would point a started program at the
// machine's registry, display or scripted input; the layout check's report
// file is the one that goes along, so that the sheets of every program a
// test starts are checked when the check runs.
inline bool Trov_Own_Variable(const std::string& name) {
    return name.rfind("TROV", 0) == 0 && name != "TROVLAYOUTCHECK";
}
