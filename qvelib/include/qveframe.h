// The frame window as the pixel layer needs it: bringing the window layer up
// on the first call that needs it, and the handles of the frame.
#pragma once

struct PLAT_WINDOW;
struct PLAT_DC;

// Brings the window layer up when it is not yet (frame, palette, back
// buffer, graphics mode 8), then handles pending window messages. Always 1;
// ends the process with exit code 2 when the frame cannot be made.
int DispatchPXMessage();
// The frame (null before the start), its window context and the back
// buffer's context.
PLAT_WINDOW* QVEFrameHandle();
PLAT_DC* QVEScreenHandle();
PLAT_DC* QVEBufferHandle();
