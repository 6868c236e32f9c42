// raumschau-shapes DOKUMENT [--brep DATEI] [--step DATEI]
#include "shapes_tool.h"

#include <iostream>

int main(int argc, char** argv) {
    return runShapesTool(argc, argv, std::cout, std::cerr);
}
