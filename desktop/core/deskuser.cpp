// The identity file USER.id of a desk folder.
#include "deskuser.h"

#include "plat/path.h"
#include "qvetext.h"

#include <cstdio>
#include <string>

int Read_User_Id(const char* folder, char* name, char* first, char* last, char* remark) {
    for (char* out : {name, first, last, remark})
        if (out) *out = 0;
    std::string path = std::string(folder ? folder : "") + "\\USER.id";
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return 0;
    char buf[DESK_USER_TEXT];
    // A text that is missing leaves its output and those after it empty.
    auto take = [&](char* out) {
        if (Read_Marked_Text(f, buf) < 0) return false;
        if (out) std::snprintf(out, DESK_USER_TEXT, "%s", buf);
        return true;
    };
    if (Find_Section_Line("#NAME", f, nullptr)) take(name);
    if (Find_Section_Line("#OWNER", f, nullptr) && take(first) && take(last)) take(remark);
    std::fclose(f);
    return 1;
}
