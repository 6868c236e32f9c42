// The picture view's frame: the window library's settings for it and the
// frame requests of the scene file's header.
#pragma once

// Registers the frame's client strings (a standard frame titled
// "QVE - Bildraum" whose screen follows the window, with its close box,
// its placement saved as "BildraumSize"); without a saved placement the
// frame is to open normal in its smallest size, 550 x 430. Call before the
// window layer starts.
void Set_Picture_View_Frame();

// After the first read of the scene: "InitialWinSize" sets the frame's
// client size at its place (else the size it has), held to 550 x 430 ..
// 2000 x 1500; the window library hands a changed size to the registered
// size function. "SetWindowTop" keeps the frame above the other windows.
void Apply_Scene_Frame_Requests();
