// The batch starter's work: the lines of a batch list, each taken in one
// of its fixed forms and never handed to a shell.
#pragma once
#include <cstdio>

// Runs the list; messages (a program that cannot start) go to `log`.
// 0 when the list was read, 1 when it cannot be opened.
int Stapelstart(const char* list_path, FILE* log);
// One line (without its line end).
void Stapelstart_Line(const char* line, FILE* log);
