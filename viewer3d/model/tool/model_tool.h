// The commands of raumschau-model, callable without a process around them.
#pragma once

#include <string>
#include <vector>

class QVEDraw3dDocument;

// Fills an empty document with the fixed sample model.
void buildSampleDocument(QVEDraw3dDocument &document);

// The four lists as "raumschau-model sample" prints them.
void printDocumentTree(std::string &out, const QVEDraw3dDocument &document);

// Runs one command line (without the program name); the printed text goes
// to out and err, the exit code is returned.
int runModelTool(const std::vector<std::string> &args, std::string &out, std::string &err);
