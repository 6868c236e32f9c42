// Bildraum <component key>: the 3D picture view of <key>foto.inp in the
// project folder (the current directory).
#include "program.h"

int main(int argc, char** argv) { return Bildraum_Main(argc, argv); }
