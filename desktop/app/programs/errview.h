// Showing a component's error file in the desk's text viewer.
#pragma once

// The active component's messages of its last run: expanded once, shown
// in the viewer (printable as a print list); its state follows (2 → 4, or
// 2 and 4 → 0 when there is nothing to show). The component is left
// inactive.
void Show_Error_File();
