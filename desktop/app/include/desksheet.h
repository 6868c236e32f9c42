// What the desktop's small sheets share.
#pragma once

// Runs the current property sheet until a member ends it: a pressed key
// ends the edit, Escape as `cancel_code`, every other key is dropped.
int Edit_Desk_Sheet(int cancel_code);
