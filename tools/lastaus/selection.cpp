// The component to export from (the chooser Teilwahl) and the forces
// selection (Kraftwahl), whose result becomes a block of the export.
#include "lastaus.h"

#include "kraftwahl.h"
#include "satzutil/tooluse.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cstdio>
#include <string>
#include <unistd.h>

EXPORT_COMPONENT COMPONENT;

namespace {

const char* const EXTRACTED = "AAAA.EX2";

std::string temp_folder() { return plat_env_str("TEMP"); }

bool readable(const std::string& system_path) {
    FILE* f = std::fopen(plat_native(system_path).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The export file of the component (system path); an external one's is
// extracted from its archive into TEMP first. Empty when there is none.
std::string export_file(bool* extracted) {
    *extracted = false;
    if (!COMPONENT.external) return COMPONENT.path + ".EX2";
    const std::string temp = temp_folder();
    if (temp.empty()) return std::string();
    // The member's name is fixed; the archiver gets it as one argument.
    if (Extract_With_7za(COMPONENT.archive.c_str(), EXTRACTED, temp.c_str()) != 0) return std::string();
    *extracted = true;
    return temp + "\\" + EXTRACTED;
}

int bits_set(int flags) {
    int n = 0;
    for (int i = 0; i < 6; ++i) n += (flags >> i) & 1;
    return n;
}

} // namespace

int Choose_Export_Component() {
    const KVL_COMPONENT_CHOICE* c = Choose_Component(3);
    if (!c) return COMPONENT.usable ? 1 : 0;
    COMPONENT = EXPORT_COMPONENT{};
    COMPONENT.chosen = true;
    COMPONENT.name = c->text1;
    COMPONENT.type = c->text2;
    COMPONENT.path = c->text4;
    COMPONENT.folder = c->text5;
    COMPONENT.desk = c->text6;
    COMPONENT.external = c->extra != 0;
    if (COMPONENT.external) COMPONENT.archive = c->text7;
    bool extracted = false;
    const std::string file = export_file(&extracted);
    COMPONENT.usable = !file.empty() && readable(file);
    return COMPONENT.usable ? 1 : 0;
}

void Add_Export_Block(const SELECTION_RESULT& result, int flags, int kind) {
    EXPORT_BLOCK b;
    b.component = COMPONENT.name;
    b.folder = COMPONENT.folder;
    b.desk = COMPONENT.desk;
    b.type = COMPONENT.type;
    b.flags = flags;
    b.kind = kind;
    const int taken = std::min(bits_set(flags), std::min(int(result.values), 7));
    std::vector<float> values(size_t(result.values > 0 ? result.values : 1));
    for (int i = 0; i < result.rows; ++i) {
        EXPORT_ROW r;
        if (Result_Row_Values(&result, i, values.data()))
            for (int k = 0; k < taken; ++k) r.values[k] = values[size_t(k)];
        for (int t = 0; t < 2; ++t)
            if (const char* s = Result_Row_Text(&result, i, t)) r.row_text[t] = s;
        for (int t = 0; t < 5; ++t)
            if (const char* s = Result_Row_Text(&result, i, 2 + t)) r.info[t] = s;
        b.rows.push_back(std::move(r));
    }
    WIZARD.blocks.push_back(std::move(b));
}

int Select_Internal_Forces() {
    if (!COMPONENT.usable || (WIZARD.flags & 63) == 0) return 0;
    const std::string temp = temp_folder();
    if (temp.empty()) return 0;
    bool extracted = false;
    const std::string file = export_file(&extracted);
    if (file.empty()) return 0;
    // A result left from an earlier run would come back as a new block
    // when this selection is cancelled.
    const std::string result_file = plat_native(temp + "\\Kraftwahl.res");
    unlink(result_file.c_str());
    const int ran = Run_Tool_And_Wait(
        "QVE - Schnittgr\x94\xE1" "enauswahl",
        {"Das QVE-Werkzeug zur Auswahl von Schnittgr\x94\xE1" "en-",
         "s\x84tzen ist bereits aktiv. Bitte schlie\xE1" "en Sie", "das Fenster und versuchen es erneut."},
        "Kraftwahl.exe",
        {file, "-1", std::to_string(WIZARD.flags & 63), std::to_string(WIZARD.kind), "255"},
        "Bitte w\x84hlen Sie Schnittgr\x94\xE1" "en aus", 115);
    if (extracted) unlink(plat_native(file).c_str());
    if (!ran) return 0;
    SELECTION_RESULT result{};
    const int rows = Read_Selection_Result_File(result_file.c_str(), &result);
    if (rows > 0) Add_Export_Block(result, WIZARD.flags & 63, WIZARD.kind);
    Free_Selection_Result(&result);
    return rows > 0 ? 1 : 0;
}
