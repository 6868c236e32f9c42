// The commands of raumschau-doc and the document generator it shares with
// the tests and the benchmark.
#pragma once

#include <string>
#include <vector>

class QVEDraw3dDocument;

// Fills an empty document with a deterministic model: n top-level objects
// cycling through every object class (containers nested two deep, cut
// lists), one reference in four to a shared child-only template, shared
// appearances and arrow appearances in the tools, dimensions and point
// loads on the objects, and a selection tree over all three lists.
void generateDocument(QVEDraw3dDocument &document, int n);

// Number of references generateDocument(n) makes (objects list, nested ones
// included): what a per-reference cost is divided by.
int generatedReferenceCount(int n);

// Runs one command line (without the program name). Text goes to out and
// err; a syntax error's line is printed by the reader on standard output
// directly. Returns the exit code.
int runDocTool(const std::vector<std::string> &args, std::string &out, std::string &err);
