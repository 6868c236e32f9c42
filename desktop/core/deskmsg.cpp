/*
 * Hands the lines of a message to the sink if one is set, and otherwise fills and draws a message
 * itself; the vector form takes the same path.
 */
#include "deskmsg.h"

#include "qvesheet.h"

void (*Desk_Message_Sink)(const char* const* lines, int count) = nullptr;

void Desk_Message(const char* const* lines, int count) {
    if (Desk_Message_Sink) {
        Desk_Message_Sink(lines, count);
        return;
    }
    Init_Message();
    for (int i = 0; i < count; ++i)
        Fill_Message(lines[i]);
    Draw_Message();
}

void Desk_Message(const std::vector<std::string>& lines) {
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    Desk_Message(p.data(), int(p.size()));
}
