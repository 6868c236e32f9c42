#include "deskview.h"

DESK_VIEW DESKV = [] {
    DESK_VIEW v{};
    v.scroll_area = -1;
    return v;
}();
