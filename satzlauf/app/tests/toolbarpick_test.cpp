// The print manager's tool bar picks the button a click lands on, also
// when the click came in with the move onto the bar: the main sheet reads
// the move and hands over to the bar, and the press is the bar's first
// read of the mouse (input posted in the test's process, each event once
// the one before has been taken).
#include "sheet_events_util.h"

#include "satzutil/toolbar.h"

#include "qvemouse.h"

#include "plat/clock.h"

#include <cstring>

namespace {

using ToolbarPick = SheetInputTest;

TEST_F(ToolbarPick, APressReadWithTheMoveOntoTheBarPicksItsButton) {
    PICTURE_ROW_ITEM items[2];
    std::memcpy(items, KVL_TOOLBAR.items, sizeof items);
    for (PICTURE_ROW_ITEM& it : items) it.enabled = 1, it.sub = nullptr;
    PICTURE_ROW_LIST list = {2, 12, 0, 731, 67, "fehlt.bmp", items};
    const int x = list.x1 + items[1].offset_x + items[1].width / 2;
    const int y = list.y1 + items[1].offset_y + items[1].height / 2;
    // The pointer on the button, as the main sheet left it.
    SheetInput().move(x, y);
    while (M_XPOS != x || M_YPOS != y) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = 50;
        GetQVEMessage(QVE_MOVE | QVE_TIMEOUT, &m);
    }
    ASSERT_EQ(M_LEFT, 0);
    // Press and release wait unread when the bar takes over (a quick click
    // on a busy program); the pointer off the bar follows as the bar reads
    // on (it ends a pick that passed the click over).
    SheetInput().press(x, y).release(x, y);
    // Arrived before the bar's first read (the frame looks for input at
    // most once a millisecond).
    plat_sleep_ms(5);
    SheetInput().then().move(x, 300);
    EXPECT_EQ(Pick_From_Picture_List(&list), items[1].value);
}

} // namespace
