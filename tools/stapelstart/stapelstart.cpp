// The forms the desktop writes into JOBS.SH: "REM" comments, "echo TEXT >
// FILE" and ">> FILE" (the text written as it stands), "set NAME=VALUE",
// "CD PATH", "del FILE", and a program with the component's name as its
// last word. Names typed by users stand in these lines unquoted, so none of
// them is ever interpreted beyond its form.
#include "stapelstart.h"

#include "plat/path.h"
#include "plat/process.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Upper and lower case are equal, and the word has to end at a blank or at the end of the line, so
// a program called "settings" is not taken for "set".
bool starts_with_word(const std::string& line, const char* word) {
    const size_t n = std::strlen(word);
    if (line.size() < n || strncasecmp(line.c_str(), word, n) != 0) return false;
    return line.size() == n || line[n] == ' ';
}

void echo(const std::string& rest, FILE* log) {
    // Searching from the right lets the text itself contain such signs. The blanks belong to the
    // sign, so a ">" without them stays text.
    const size_t append = rest.rfind(" >> "), write = rest.rfind(" > ");
    const bool has_append = append != std::string::npos, has_write = write != std::string::npos;
    if (!has_append && !has_write) {
        std::printf("%s\n", rest.c_str());
        return;
    }
    // The later sign wins: "a > b >> f" appends "a > b" to f, while "c >> d > f" writes "c >> d"
    // to a new f.
    const bool appending = has_append && (!has_write || append > write);
    const size_t at = appending ? append : write;
    const std::string text = rest.substr(0, at);
    const std::string target = rest.substr(at + (appending ? 4 : 3));
    FILE* f = std::fopen(plat_native(target).c_str(), appending ? "ab" : "wb");
    if (!f || std::fprintf(f, "%s\n", text.c_str()) < 0 || std::fclose(f) != 0) {
        if (f) std::fclose(f);
        std::fprintf(log, "Fehler beim Schreiben von %s\n", target.c_str());
    }
}

// Starts the program directly with an argument list, so shell characters in the line have no
// effect. The split is at the last blank, because the program's folder may contain blanks itself:
// "/Q V E/EXEC/stabwerk ABCD" gives the program and the one argument ABCD.
void run(const std::string& command, FILE* log) {
    std::vector<std::string> argv;
    const size_t blank = command.rfind(' ');
    if (blank == std::string::npos) {
        argv.push_back(plat_native(command));
    } else {
        argv.push_back(plat_native(command.substr(0, blank)));
        argv.push_back(command.substr(blank + 1));
    }
    PLAT_PROC proc;
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    // A name without a folder is refused before the start, so "true ABCD" is reported and not
    // looked up along the search path.
    if (argv[0].find('/') == std::string::npos || plat_spawn(argv, &opts, &proc) != 0) {
        std::fprintf(log, "Fehler beim Programmaufruf: %s\n", command.c_str());
        std::fflush(log);
        return;
    }
    // Waiting keeps the jobs in order: a following "del" may remove a file the program reads. The
    // program's exit status is not looked at.
    plat_proc_wait(&proc);
    plat_proc_release(&proc);
}

} // namespace

// Works on the process itself: "set" and "CD" change its environment and folder, and these stay in
// force for the lines and programs that follow. A failing line is at most reported, so the list
// goes on.
void Stapelstart_Line(const char* text, FILE* log) {
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || starts_with_word(line, "REM")) return;
    if (starts_with_word(line, "echo")) {
        echo(line.size() > 5 ? line.substr(5) : "", log);
    } else if (starts_with_word(line, "set")) {
        const std::string rest = line.substr(4);
        const size_t eq = rest.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(log, "Fehlerhafte Zeile: %s\n", line.c_str());
            return;
        }
        // The split is at the first "=", so the value may contain more of them: "X=a=b c" sets X
        // to "a=b c". An existing variable is overwritten.
        setenv(rest.substr(0, eq).c_str(), rest.substr(eq + 1).c_str(), 1);
    } else if (starts_with_word(line, "CD")) {
        const std::string path = line.substr(3);
        if (chdir(plat_native(path).c_str()) != 0)
            std::fprintf(log, "Verzeichnis %s nicht gefunden\n", path.c_str());
    } else if (starts_with_word(line, "del")) {
        // The result is ignored, so a file that is already gone gives no message.
        std::remove(plat_native(line.substr(4)).c_str());
    } else {
        run(line, log);
    }
}

int Stapelstart(const char* list_path, FILE* log) {
    FILE* f = list_path ? std::fopen(plat_native(list_path).c_str(), "rb") : nullptr;
    if (!f) {
        std::fprintf(log, "Die Auftragsliste %s kann nicht gelesen werden.\n", list_path ? list_path : "");
        return 1;
    }
    std::string line;
    // c is an int so that a byte 0xFF in the list is not taken for the end of the file.
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        Stapelstart_Line(line.c_str(), log);
        line.clear();
    }
    // Runs a last line that has no line end.
    if (!line.empty()) Stapelstart_Line(line.c_str(), log);
    std::fclose(f);
    return 0;
}
