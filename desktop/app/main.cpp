// qvedesk: the desktop. Its course (start-up, main sheet, dispatch, end)
// is in deskmain.
#include "deskmain.h"

int main() { Run_Desktop(); }
