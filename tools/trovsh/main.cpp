// trovsh: the command shell as a program of its own.
#include "qveshell.h"

#include <plat/env.h>
#include <plat/text.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    plat_env_init();
    // Arguments arrive as UTF-8; the shell works in code page 850.
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(plat_utf8_to_cp850(argv[i]));
    std::vector<char*> vec;
    for (std::string& a : args) vec.push_back(a.data());
    vec.push_back(nullptr);
    return Run_Interactive_Shell(argc, vec.data()) & 0xFF;
}
