// The desktop's messages to the user: a message sheet (Init_Message,
// Fill_Message, Draw_Message), or, when a sink is installed, the sink
// alone (tools without a frame print them; tests record them).
#pragma once

#include <string>
#include <vector>

extern void (*Desk_Message_Sink)(const char* const* lines, int count);
void Desk_Message(const char* const* lines, int count);
// The same for lines held as strings.
void Desk_Message(const std::vector<std::string>& lines);
