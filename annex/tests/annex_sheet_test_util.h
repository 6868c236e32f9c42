// What the chapter sheets' tests look at in a sheet built into a view
// area: the probe's item list and the items of one type.
#pragma once
#include "annex_sheets.h"
#include "qveviewarea.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The items of the area as annex-probe lists them.
inline std::string Sheet_Items_Text(int area, const NAD_DOCUMENT* d) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    Print_Sheet_Items(f, area, d);
    std::fclose(f);
    std::string s(buffer, size);
    free(buffer);
    return s;
}

// The area's items of that type (0: all), in their order.
inline std::vector<VIEW_AREA_ITEM*> Area_Items_Of_Type(int area, int type) {
    std::vector<VIEW_AREA_ITEM*> v;
    for (VIEW_AREA_ITEM* it = Scrollable_View_Areas[area].first; it; it = it->next)
        if (!type || it->type == type) v.push_back(it);
    return v;
}
