// details <component key>: the detail verifications of one component.
#include "screen.h"

int main(int argc, char** argv) { return Details_Main(argc, argv); }
