// The picture view's frame (see viewframe.h).
#include "viewframe.h"

#include "scene.h"

#include "qveframe.h"
#include "qvereg.h"

#include <algorithm>
#include <cstdio>

void Set_Picture_View_Frame() {
    // Kind 0 with flags 0x5: a standard frame that can be sized, whose
    // screen follows the window (0x4), with its close box (0x1). No back
    // buffer size is given: the library's is as large as the largest
    // monitor, so that the picture grows with the frame.
    static const char* strings[15] = {nullptr, "0", "QVE - Bildraum", nullptr, nullptr, nullptr, nullptr, "APL-ICON",
                                      nullptr, nullptr, nullptr, nullptr, nullptr, "0x5", "BildraumSize"};
    QVESetClientStrings(strings, 15);
    // Size and show state come from the placement saved at the last end;
    // before there is one the frame opens normal in its smallest size, not
    // maximised as a standard frame would.
    char saved[128];
    int f[5];
    if (!QVEGetUserString("BildraumSize", saved, sizeof saved) ||
        std::sscanf(saved, " %d %d %d %d %i", &f[0], &f[1], &f[2], &f[3], &f[4]) != 5)
        QVESetCreateWindowPos(-100000, -100000, 550, 430, 1);
}

void Apply_Scene_Frame_Requests() {
    // Never below the smallest frame: a saved placement may be older than
    // the limits.
    int x, y, w, h;
    if (QVEGetWindowPos(&x, &y, &w, &h) == 0) {
        const bool given = SCENE_REQUEST.window_w > 0 && SCENE_REQUEST.window_h > 0;
        int nw = given ? SCENE_REQUEST.window_w : w;
        int nh = given ? SCENE_REQUEST.window_h : h;
        nw = nw < 550 ? 550 : nw > 2000 ? 2000 : nw;
        nh = nh < 430 ? 430 : nh > 1500 ? 1500 : nh;
        // The window opens inside the screen: no larger than the work area
        // (a description may ask for 600 x 900 on a 768-pixel screen) and
        // moved in where it would stand over an edge.
        int ax, ay, aw, ah;
        int nx = x, ny = y;
        if (QVEGetWorkArea(&ax, &ay, &aw, &ah) == 0 && aw > 0 && ah > 0) {
            if (nw > aw) nw = aw;
            if (nh > ah) nh = ah;
            nx = std::max(ax, std::min(x, ax + aw - nw));
            ny = std::max(ay, std::min(y, ay + ah - nh));
        }
        if (nw != w || nh != h || nx != x || ny != y) QVESetWindowPos(nx, ny, nw, nh);
    }
    if (SCENE_REQUEST.window_top) QVESetWindowTop();
}
