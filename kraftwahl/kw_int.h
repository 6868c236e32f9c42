// Records of the tree made outside the loading builders (formula rows).
#pragma once
#include "kraftwahl.h"

SELECT_GROUP* KW_New_Group(SELECT_CUT* cut, const char* name);
SELECT_SUBGROUP* KW_New_Subgroup(SELECT_GROUP* group, const char* name);
FORCE_ROW* KW_New_Row(SELECT_SUBGROUP* sub, int32_t kind, const char* name, const char* label);
