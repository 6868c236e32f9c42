// raumschau-shapes: builds the shapes of a document as the object tree
// shows them and prints one line per row, for checks without a display.
#pragma once
#include <iosfwd>

// Runs the tool on argv; writes the report to out and failures to err.
// Exit codes: 0 done, 1 document or output file not usable, 2 wrong call.
int runShapesTool(int argc, char** argv, std::ostream& out, std::ostream& err);
