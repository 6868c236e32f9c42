// Allocation that never answers null: a failure goes through NOMEM and, when
// an installed handler returns, still ends the program (nodes, cursors and
// key copies cannot be done without).
#pragma once
#include <cstddef>

void* Cltn_Alloc(size_t bytes);
void Cltn_Free(void* p);
