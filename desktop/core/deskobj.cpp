#include "deskobj.h"

DESKTOP_OBJECT* Active_Desk_Object = nullptr;
