// The picture-info file and the question to the picture-information tool.
#include "kvl/picinfo.h"
#include "put.h"

#include "qvedos.h"
#include "qveproc.h"
#include "qvestdio.h"
#include "qvetext.h"
#include "satzutil/toolrt.h"

#include "plat/env.h"
#include "plat/path.h"

#include <cstring>
#include <string>
#include <unistd.h>

// The tag has to stay one word of at most 39 characters, because Read_Picture_Info takes it with
// %39s and compares the whole word.
const char* const KVL_PICTURE_INFO_TAG = "KVL_GRAPHIC_Picture_Info";

void Default_Picture_Info(KVL_PICTURE_INFO* record) {
    if (!record) return;
    *record = KVL_PICTURE_INFO{};
    std::strcpy(record->name, "???");
    record->resolution = 300;
}

// Returns 1 on success and 0 on failure, the reverse of Kvl_Put. A null record writes the default
// values.
int Write_Picture_Info(FILE* file, const KVL_PICTURE_INFO* record) {
    if (!file) return 0;
    KVL_PICTURE_INFO r;
    if (record)
        r = *record;
    else
        Default_Picture_Info(&r);
    // The caller's name may fill its array without an end mark; only the local copy is cut.
    r.name[sizeof r.name - 1] = 0;
    if (Kvl_Put(file, "%s\n", KVL_PICTURE_INFO_TAG)) return 0;
    if (Write_Delimited_Field(file, r.name, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) || Kvl_Put(file, "\n"))
        return 0;
    if (Kvl_Put(file, "%d %d\n", r.width, r.height) || Kvl_Put(file, "%d\n", r.resolution))
        return 0;
    return Kvl_Put(file, "%.4f %.4f\n", r.width_cm, r.height_cm) ? 0 : 1;
}

// The record starts from the defaults and is filled line by line, so after a failure the fields
// read before it keep their new values and the rest stay default.
int Read_Picture_Info(FILE* file, KVL_PICTURE_INFO* record) {
    if (!record) return 0;
    Default_Picture_Info(record);
    if (!file) return 0;
    char tag[40];
    if (QVE_STDIO_FCT->fscanf(file, " %39s", tag) != 1 ||
        std::strcmp(tag, KVL_PICTURE_INFO_TAG) != 0)
        return 0;
    char name[sizeof record->name];
    if (Read_Delimited_Field(file, name, sizeof name, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) <= 0) return 0;
    std::memcpy(record->name, name, sizeof name);
    int w = 0, h = 0, res = 0;
    if (QVE_STDIO_FCT->fscanf(file, " %d%d", &w, &h) != 2) return 0;
    record->width = w, record->height = h;
    if (QVE_STDIO_FCT->fscanf(file, " %d", &res) != 1) return 0;
    record->resolution = res;
    double wc = 0, hc = 0;
    if (QVE_STDIO_FCT->fscanf(file, " %lf%lf", &wc, &hc) != 2) return 0;
    record->width_cm = wc, record->height_cm = hc;
    return 1;
}

int Get_Picture_Info(const char* picture_path, KVL_PICTURE_INFO* record) {
    if (record) Default_Picture_Info(record);
    if (!picture_path || !record) return 0;
    std::string exec = plat_env_str("EXEC");
    // Only the first folder of a list is used: "C:\a;D:\b" becomes "C:\a".
    if (const size_t semicolon = exec.find(';'); semicolon != std::string::npos)
        exec.resize(semicolon);
    if (exec.empty()) return 0;
    // The answer file exists already, made exclusively (mode 0600) in the
    // process's private temporary folder: the tool writes into it, and no
    // other process can put a file of that name in between.
    char answer[TOOL_PREFIX_MAX + 1];
    if (!Make_Temp_File_Name(answer)) return 0;
    std::string tool = plat_native(exec) + "/Bildkunde";
    std::string picture = picture_path;
    char* argv[] = {tool.data(), picture.data(), answer, nullptr};
    // The tool's exit value is not looked at. The answer alone decides: without the tag and all
    // the numbers Read_Picture_Info returns 0.
    QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv);
    int ok = 0;
    if (FILE* f = std::fopen(answer, "r")) {
        ok = Read_Picture_Info(f, record);
        std::fclose(f);
    }
    // The temporary file is removed on success and on failure alike.
    unlink(answer);
    return ok;
}
