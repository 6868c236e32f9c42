// Stands in for the print manager in the annex editor's print tests:
// installed as "Druckhof" in a test's EXEC folder. Every start keeps, under
// the folder ANNEX_RECORD_DIR with the next number n (1, 2, ...):
//   n.args   its argument count and arguments, one a line
//   n.env    the value of TROVXYZ in its environment ("-" without it)
//   n.job    the job's bytes
//   n.kvl    the print list the job names (its first line ending in .KVL)
// Like the print manager it deletes the job once it has read it, and it
// creates the spool file the job names, so the hand-off reports a print.
#include "plat/path.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ends_with_kvl(const std::string& line) {
    if (line.size() < 4) return false;
    std::string end = line.substr(line.size() - 4);
    for (char& c : end) c = char(std::toupper(static_cast<unsigned char>(c)));
    return end == ".KVL";
}

} // namespace

int main(int argc, char** argv) {
    const char* dir = std::getenv("ANNEX_RECORD_DIR");
    if (!dir || argc < 2) return 1;
    const std::string job_path = plat_native(argv[1]);
    const std::string job = slurp(job_path);
    ::unlink(job_path.c_str());
    int n = 1;
    while (std::filesystem::exists(std::string(dir) + "/" + std::to_string(n) + ".job")) ++n;
    const std::string base = std::string(dir) + "/" + std::to_string(n);
    {
        std::ofstream out(base + ".args", std::ios::binary);
        out << argc << "\n";
        for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
    }
    const char* xyz = std::getenv("TROVXYZ");
    std::ofstream(base + ".env", std::ios::binary) << (xyz ? xyz : "-") << "\n";
    std::istringstream in(job);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (const std::string& l : lines)
        if (ends_with_kvl(l)) {
            std::ofstream(base + ".kvl", std::ios::binary) << slurp(plat_native(l));
            break;
        }
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "WINSPOOL 0 0 0 0 0") {
            std::ofstream(plat_native(lines[i + 1]), std::ios::binary) << "spool\n";
            break;
        }
    // Written last: the test waits for the job record.
    std::ofstream(base + ".job", std::ios::binary) << job;
    return 0;
}
