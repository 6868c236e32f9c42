// Inside the library only: back to the state at load time (tests start
// each case from there).
#pragma once

void curob_reset(void);
