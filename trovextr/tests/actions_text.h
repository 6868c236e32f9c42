// The action group most record tests read against.
#pragma once
#include "stream_util.h"

#include <string>

// Two actions: action 1 with load cases 1 and 2, the imperfection action 2
// with imperfection 3 (partial action 50003).
inline const std::string kActions = "2\n"
                                    "0x2 1 " + G("A") + " 101 0\n0 2 1 0 0\n2\n"
                                    "0x1 1 " + G("LF 1") + " 111 0\n0 0\n0\n"
                                    "0x1 2 " + G("LF 2") + " 112 0\n0 0\n0\n"
                                    "0x2 2 " + G("Imp") + " 102 0\n0 2 1 2 0\n1\n"
                                    "0x1 50003 " + G("S") + " 50103 0\n0 0\n0\n";
