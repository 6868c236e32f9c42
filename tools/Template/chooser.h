// The chooser's sheet: the class's templates by name, the chosen one's
// description and symbol beside the list.
#pragma once
#include "templateindex.h"

// Runs the sheet on the entries (at least one); the index of the entry
// confirmed with OK, -1 when cancelled. The graphics mode is open.
int Choose_Template(const std::vector<TEMPLATE_ENTRY>& entries, int class_no, const char* class_name);
