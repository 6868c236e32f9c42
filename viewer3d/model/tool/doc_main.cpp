/*
 * Passes the arguments after the program name to runDocTool, then writes the collected texts to
 * stdout and stderr and returns its code.
 */
#include "doc_tool.h"

#include <cstdio>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int rc = runDocTool(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return rc;
}
