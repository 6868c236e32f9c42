// The command line of the benchmarks that read a generated document
// (--objects N, --dir FOLDER; the rest goes to Google Benchmark) and the
// private folder the document is written into.
#pragma once
#include "draw3d/document.h"
#include "draw3d/json.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

struct DocBenchSetup {
    int objects = 50000;
    std::string folder; // made here; the caller removes it
};

// False (with a line on stderr) when no folder could be made.
inline bool doc_bench_setup(int argc, char** argv, const char* tag, DocBenchSetup& s) {
    std::string dir = std::filesystem::temp_directory_path().string();
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--objects") && i + 1 < argc)
            s.objects = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
            dir = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    int rargc = static_cast<int>(rest.size());
    benchmark::Initialize(&rargc, rest.data());
    s.folder = dir + "/" + tag + "-XXXXXX";
    if (!mkdtemp(s.folder.data())) {
        std::fprintf(stderr, "no temporary folder in %s\n", dir.c_str());
        return false;
    }
    return true;
}

// Writes the document `fill(doc, s.objects)` makes as JSON into the private
// folder; answers the file's path.
template <class Fill>
std::string write_bench_document(const DocBenchSetup& s, Fill fill) {
    std::string file = s.folder + "/document.json";
    QVEDraw3dDocument doc;
    fill(doc, s.objects);
    std::ofstream out(file, std::ios::binary);
    doc.writeTo(out, QVEDraw3dJsonWriteOptions());
    return file;
}
