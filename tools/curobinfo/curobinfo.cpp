// curobinfo: shows the current-object context as a program sees it.
//
//   curobinfo [--set-id N] [--update]
//
// Prints every CurOb_* value ("(fehlt)" for a missing one), then each
// multi-program level with its program, program string and title, and the
// values after going back to level 0. --set-id changes the object id in
// memory; --update writes the record back to the current-object file.
// Output is code page 850, UTF-8 on a terminal.
#include "qvecurob.h"

#include <plat/env.h>
#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string out;

void line(const char* label, const char* value)
{
    out += label;
    out += ": ";
    out += value ? "\"" + std::string(value) + "\"" : std::string("(fehlt)");
    out += "\n";
}

void number(const char* label, long value)
{
    out += label;
    out += ": " + std::to_string(value) + "\n";
}

void record()
{
    line("Filername", CurOb_Filername());
    line("Basicname", CurOb_Basicname());
    line("Suffixname", CurOb_Suffixname());
    line("Programname", CurOb_Programname());
    number("Application_Number", CurOb_Application_Number());
    number("Object_Id", CurOb_Object_Id());
    line("Versionstring", CurOb_Versionstring());
    line("Identification", CurOb_Identification());
    line("Programpath", CurOb_Programpath());
    line("Programstring", CurOb_Programstring());
    line("Privat_Datapath", CurOb_Privat_Datapath());
    line("Privat_Fontpath", CurOb_Privat_Fontpath());
    line("Rootpath", CurOb_Rootpath());
}

void flush_out()
{
    plat_write_data(stdout, out);
    out.clear();
}

} // namespace

int main(int argc, char** argv)
{
    plat_env_init();
    bool update = false;
    bool set_id = false;
    long id = 0;
    for (int i = 1; i < argc; ++i) {
        char* end;
        if (!std::strcmp(argv[i], "--update")) {
            update = true;
        } else if (!std::strcmp(argv[i], "--set-id") && i + 1 < argc) {
            id = std::strtol(argv[++i], &end, 10);
            if (*end) return 3;
            set_id = true;
        } else {
            std::fprintf(stderr, "Aufruf: curobinfo [--set-id N] [--update]\n");
            return 3;
        }
    }
    if (set_id) Set_CurOb_Object_Id(static_cast<int32_t>(id));
    record();
    int levels = CurOb_MultiProg_Level();
    number("MultiProg_Level", levels);
    for (int level = 1; level <= levels; ++level) {
        Set_CurOb_MultiProg(level);
        out += "Ebene " + std::to_string(level) + ":\n";
        number("  Application_Number", CurOb_Application_Number());
        line("  Programname", CurOb_Programname());
        line("  Programstring", CurOb_Programstring());
        line("  Programpath", CurOb_Programpath());
        line("  Privat_Datapath", CurOb_Privat_Datapath());
        line("  Versionstring", CurOb_Versionstring());
        line("  Titel", CurOb_MultiProg_Title());
    }
    if (levels > 0) {
        Set_CurOb_MultiProg(0);
        out += "Ebene 0:\n";
        line("  Programname", CurOb_Programname());
        line("  Versionstring", CurOb_Versionstring());
        line("  Titel", CurOb_MultiProg_Title());
    }
    int rc = 0;
    if (update) {
        // Back to level 0 re-read the file: the id set above applies again.
        if (set_id) Set_CurOb_Object_Id(static_cast<int32_t>(id));
        int r = Update_CurOb_File();
        number("Update_CurOb_File", r);
        rc = r == 0 ? 0 : 1;
    }
    flush_out();
    return rc;
}
