// qxpdump: shows what a QXP export file holds, as the tool programs read it.
//
//   qxpdump [--pattern K0|K1|...] [--objects] FILE.qxp
//
// Prints the header, the export objects in their order with their default
// texts, then every kept link in its order: object, owner and item texts,
// kind and the values with the symbols and units of the link's quantity
// table. --pattern reads only links whose key matches (up to seven words,
// -1 or a missing word matches any); --objects stops after the objects.
// Output is code page 850, UTF-8 on a terminal. A file that does not read
// gives one line on stderr and exit code 1.
#include "qveexport.h"

#include <plat/text.h>

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string out;

void flush_out()
{
    plat_write_data(stdout, out);
    out.clear();
}

// A text of several lines, each line indented under its label.
void multi_line(const char* label, const char* text)
{
    if (!text) return;
    out += std::string("    ") + label + ": ";
    for (const char* p = text; *p; ++p) {
        out += *p;
        if (*p == '\n' && p[1]) out += std::string(std::strlen(label) + 6, ' ');
    }
    out += "\n";
}

void header(const QVEExportObject* h)
{
    plat_appendf(out, "Kopf %d (ID %d): %s\n", h->name.number, h->name.ID, h->name.name ? h->name.name : "");
    plat_appendf(out, "    Werte: %d %d %d\n", Get_QVEParam_Int(&h->block, 0), Get_QVEParam_Int(&h->block, 1),
        Get_QVEParam_Int(&h->block, 2));
    for (int i = 0; i < 6; ++i) {
        const char* s = Get_QVEParam_String(&h->block, i);
        if (s && *s) plat_appendf(out, "    Text %d: %s\n", i + 1, s);
    }
}

void object(QVEExportObject* o)
{
    QVEExportParamLink link;
    Init_QVEExportParamLink(&link);
    link.key[QXP_KEY_OBJECT_ID] = o->name.ID;
    link.key[QXP_KEY_OBJECT_TYPE] = static_cast<int32_t>(o->name.type);
    link.object = o;
    char text[100];
    plat_appendf(out, "  %s (ID %d)\n", Get_QVEExportObject_Default_Text(&link, text, sizeof text), o->name.ID);
    if (o->name.name && *o->name.name) plat_appendf(out, "    Name: %s\n", o->name.name);
    multi_line(CP850("Namenskommentar"), o->name.comment);
    multi_line("Kommentar", o->comment);
    QVEExportCutData cut;
    if (o->name.type == QVEEXPORT_CUT && Get_QVEExportObject_Cut_Data(o, &cut) && cut.text)
        plat_appendf(out, "    Stabpunkt: %d %d %d %d %d / %.3f %.3f / %s\n", cut.ints[0], cut.ints[1], cut.ints[2], cut.ints[3],
            cut.ints[4], cut.doubles[0], cut.doubles[1], cut.text);
}

void link(const QVEExportParamLink* l)
{
    char object_text[100], owner_text[100], item_text[100];
    plat_appendf(out, "  %s | %s | %s | Art %d\n", Get_QVEExportParam_Object_Text(l, object_text, sizeof object_text, 0),
        Get_QVEExportParam_Owner_Text(l, owner_text, sizeof owner_text, 0),
        Get_QVEExportParam_Item_Text(l, item_text, sizeof item_text, 0), l->key[QXP_KEY_KIND]);
    if (const char* label = Get_QVEExportParam_Label(l)) {
        plat_appendf(out, "    Bezeichnung: %s (%d, %.3f)\n", label, Get_QVEExportParam_Int0(l), Get_QVEExportParam_Double12(l));
    }
    std::string values = "   ";
    for (int row = 0; row < 13; ++row) {
        const QVEEXPORT_QUANTITY& q = l->kind->rows[row];
        char cell[64];
        std::snprintf(cell, sizeof cell, " %s = %.3f %s", q.symbol, Get_QVEParam_Double(&l->values, row), q.unit);
        values += cell;
        if (row == 5 || row == 11 || row == 12) {
            out += values + "\n";
            values = "   ";
        }
    }
}

// "12|3|-1": up to seven key words, the missing ones -1.
bool parse_pattern(const char* text, int32_t pattern[7])
{
    for (int i = 0; i < 7; ++i) pattern[i] = -1;
    const char* p = text;
    for (int i = 0; i < 7; ++i) {
        char* end;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p || errno || v < INT_MIN || v > INT_MAX) return false;
        pattern[i] = static_cast<int32_t>(v);
        if (!*end) return true;
        if (*end != '|') return false;
        p = end + 1;
    }
    return false;
}

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    bool objects_only = false;
    int32_t pattern[7];
    bool with_pattern = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--objects")) {
            objects_only = true;
        } else if (!std::strcmp(argv[i], "--pattern") && i + 1 < argc) {
            if (!parse_pattern(argv[++i], pattern)) {
                plat_message(stderr, "qxpdump: Muster \"%s\" %s\n", plat_utf8_to_cp850(argv[i]).c_str(),
                             CP850("ist kein Schlüssel (z.B. 12|3|-1|1)"));
                return 3;
            }
            with_pattern = true;
        } else if (argv[i][0] != '-' && !path) {
            path = argv[i];
        } else {
            plat_message(stderr, "Aufruf: qxpdump [--pattern K0|K1|...] [--objects] DATEI.qxp\n");
            return 3;
        }
    }
    if (!path) {
        plat_message(stderr, "Aufruf: qxpdump [--pattern K0|K1|...] [--objects] DATEI.qxp\n");
        return 3;
    }
    std::string native = plat_utf8_to_cp850(path);
    if (!Get_QVEExport_Group_Readers())
        plat_message(stderr, "qxpdump: %s\n", CP850("Einwirkungen und Nachweise werden übergangen (kein Leser)"));
    QVEExportFile file;
    Init_QVEExportFile(&file, 0);
    if (!Read_QVEExportFile(path, with_pattern ? pattern : nullptr, &file, nullptr, nullptr)) {
        std::fflush(stdout);
        plat_message(stderr, CP850("qxpdump: %s ist keine lesbare QXP-Datei\n"), native.c_str());
        return 1;
    }
    plat_appendf(out, "Datei: %s\n", base_name(native.c_str()));
    header(file.header);
    plat_appendf(out, "Objekte: %d\n", Count_QVEExportFile_Objects(&file));
    for (int i = 0; i < Count_QVEExportFile_Objects(&file); ++i) object(Get_QVEExportFile_Object(&file, i));
    if (!objects_only) {
        plat_appendf(out, CP850("Verknüpfungen: %d\n"), Count_QVEExportFile_ParamLinks(&file));
        for (int i = 0; i < Count_QVEExportFile_ParamLinks(&file); ++i) link(Get_QVEExportFile_ParamLink(&file, i));
    }
    flush_out();
    if (file.links_end >= 0)
        plat_message(stderr, CP850("qxpdump: %s, Zeile %d: Verknüpfung nicht lesbar, der Rest der Datei ist übergangen\n"),
                     native.c_str(), file.links_end_line);
    Free_QVEExportFile(&file);
    return 0;
}
