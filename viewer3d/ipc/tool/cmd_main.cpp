// raumschau-cmd: both ends of the viewer's command buffer from the command
// line.
//   create TAG [CAPACITY]  makes block and event, prints the block's name,
//                          sends each command number read from standard
//                          input, removes both at the end of the input.
//   listen NAME            opens a buffer as the viewer does and polls it
//                          every 1000 ms: clears 1, 2, 4 and 5, clears 3
//                          and exits with 7, leaves any other value.
#include "draw3d/viewer_command.h"
#include "plat/text.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

const char kUsage[] = "Aufruf: raumschau-cmd create KENNUNG [KAPAZITAET] | listen NAME\n";

bool parseInt(const std::string &text, int &value)
{
    const char *first = text.data();
    const char *last = first + text.size();
    while (first < last && (*first == ' ' || *first == '\t'))
        ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t' || last[-1] == '\r'))
        --last;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && first != last;
}

int create(const std::string &tag, int capacity)
{
    char name[256];
    if (!Make_QVEDraw3dViewerCommandBufferName(tag.c_str(), name, sizeof name)) {
        plat_message(stderr, "raumschau-cmd: ung\x81ltige Kennung\n");
        return 1;
    }
    QVEDraw3dViewerCommandBuffer *buffer = Create_QVEDraw3dViewerCommandBuffer(name, capacity, 3);
    if (!buffer) {
        std::fflush(stdout);
        return 1;
    }
    std::printf("%s\n", name);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        int command = 0;
        if (!parseInt(line, command)) {
            std::fprintf(stderr, "raumschau-cmd: keine Befehlsnummer: %s\n", line.c_str());
            continue;
        }
        if (command == QVEDraw3dViewerCommandSaveAndExit)
            Send_QVEDraw3dViewerSaveAndExit(buffer);
        else
            _Send_QVEDraw3dViewerCommand(buffer, command);
        std::printf("%d: %s\n", command, Get_QVEDraw3dViewerCommand(buffer) == 0 ? "quittiert" : "offen");
        std::fflush(stdout);
    }
    Close_QVEDraw3dViewerCommandBuffer(buffer);
    std::free(buffer);
    return 0;
}

int listen(const std::string &name)
{
    QVEDraw3dViewerCommandBuffer *buffer = Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3);
    if (!buffer) {
        std::fflush(stdout);
        return 1;
    }
    std::printf("bereit\n");
    std::fflush(stdout);
    int left = 0; // a value left in the block, reported once
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const int command = Get_QVEDraw3dViewerCommand(buffer);
        if (command == 0 || command == left)
            continue;
        std::printf("Befehl %d\n", command);
        std::fflush(stdout);
        switch (command) {
        case QVEDraw3dViewerCommandReloadAll:
        case QVEDraw3dViewerCommandRaiseWindow:
        case QVEDraw3dViewerCommandDisplayAll:
        case QVEDraw3dViewerCommandFitViews:
            Clear_QVEDraw3dViewerCommand(buffer);
            left = 0;
            break;
        case QVEDraw3dViewerCommandSaveAndExit:
            Clear_QVEDraw3dViewerCommand(buffer);
            Close_QVEDraw3dViewerCommandBuffer(buffer);
            std::free(buffer);
            std::fflush(stdout);
            return 7;
        default:
            left = command; // neither carried out nor cleared
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "create" && (argc == 3 || argc == 4)) {
        int capacity = 0;
        if (argc == 4 && !parseInt(argv[3], capacity)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return create(argv[2], capacity);
    }
    if (verb == "listen" && argc == 3)
        return listen(argv[2]);
    std::fputs(kUsage, stderr);
    return 2;
}
