// A stand-in for the outside program Messenger in the messenger tests,
// started under its name (the tests link it into a temporary EXEC): it
// appends one line to $TEMP/messenger.txt with its arguments, each ended by
// a tab, written in one piece so that stand-ins started together do not mix
// their lines, and ends. It touches no CHAT file: removing markers and
// messages is the real program's business.
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* temp = std::getenv("TEMP");
    const std::string log = std::string(temp && *temp ? temp : "/tmp") + "/messenger.txt";
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += std::string(argv[i]) + '\t';
    line += '\n';
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 3;
    const bool ok = write(fd, line.data(), line.size()) == ssize_t(line.size());
    close(fd);
    return ok ? 0 : 4;
}
