// The table and text viewers. A text is shown by writing it as a table block
// of plain lines into a temporary print list and reading that back, so that
// the viewers share the table dialog's search, scrolling and font switch.
#include "satzutil/viewers.h"
#include "satzutil/toolrt.h"

#include "kvlsearch.h"
#include "kvltable.h"
#include "qvegraf.h"
#include "qvenumber.h"

#include <cstring>

namespace {

KVL_TABLE_AREA g_area;
bool g_area_set = false;

const char* const k_head = "#SHOWTABLE\n0 0 0\n0 0 -1 -1\n";
const char* const k_end = "#END_OF_TEXT\n";

// Shows the first table of an open stream; 1 when there was one.
int show_stream(FILE* f, const char* title) {
    if (findKVLTableBlock(f) < 0) return 0;
    KVL_TABLE* table = readKVLTableFromFILE(f);
    if (!table) return 0;
    KVLTablePropSheet(title, nullptr, table, Viewer_Table_Area());
    deleteKVLTable(table);
    return 1;
}

// Writes the block with `body` and shows it from a temporary file.
template <class Body>
int show_as_table(const char* title, Body body) {
    FILE* f = Open_Temp_File("w+b");
    if (!f) return 0;
    int ok = body(f) && std::fflush(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0 && show_stream(f, title);
    Close_Temp_File(f);
    return ok;
}

} // namespace

KVL_TABLE_AREA* Viewer_Table_Area() {
    if (!g_area_set) {
        g_area = KVL_TABLE_AREA{};
        g_area.options = 768; // small font, no row numbers
        g_area.x1 = 20;
        g_area.y1 = 20;
        g_area.x2 = NPIXEL_X - 21;
        g_area.y2 = NPIXEL_Y - 21;
        g_area.centre_x = (NPIXEL_X - 1) / 2;
        g_area.centre_y = (NPIXEL_Y - 1) / 2;
        g_area.button_base = 1;
        g_area_set = true;
    }
    return &g_area;
}

int Write_Text_Table_Block(FILE* out, FILE* in) {
    if (!out || !in) return 0;
    if (std::fputs(k_head, out) < 0) return 0;
    // Pieces of at most 199 characters: normally whole lines; a longer line
    // goes on in the next piece.
    char piece[200];
    while (std::fgets(piece, sizeof piece, in)) {
        size_t n = std::strlen(piece);
        if (n && piece[n - 1] == '\n') piece[--n] = 0;
        if (n && piece[n - 1] == '\r') piece[--n] = 0;
        if (std::fprintf(out, " %s\n", piece) < 0) return 0;
    }
    if (std::ferror(in)) return 0;
    return std::fputs(k_end, out) >= 0;
}

int Write_Text_Table_Block(FILE* out, const char* text) {
    if (!out) return 0;
    if (std::fputs(k_head, out) < 0) return 0;
    for (const char* p = text; p && *p;) {
        const char* nl = std::strchr(p, '\n');
        size_t n = nl ? size_t(nl - p) : std::strlen(p);
        if (std::fputc(' ', out) == EOF || std::fwrite(p, 1, n, out) != n || std::fputc('\n', out) == EOF)
            return 0;
        p += n + (nl ? 1 : 0);
    }
    return std::fputs(k_end, out) >= 0;
}

void Show_Table_File(const char* path, const char* title) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    int shown = f ? show_stream(f, title) : 0;
    if (f) std::fclose(f);
    if (!shown) PrintMessage("Fehler beim Anzeigen der Tabelle \"%s\"", title ? title : "");
}

void Show_Text_File(const char* path, const char* title) {
    FILE* in = path ? std::fopen(path, "rb") : nullptr;
    int shown = in ? show_as_table(title, [in](FILE* f) { return Write_Text_Table_Block(f, in); }) : 0;
    if (in) std::fclose(in);
    if (!shown) PrintMessage("Fehler beim Anzeigen der Datei %s", path ? path : "");
}

void Show_Text(const char* text, const char* title) {
    if (!show_as_table(title, [text](FILE* f) { return Write_Text_Table_Block(f, text); }))
        PrintMessage("Fehler beim Anzeigen des Textes \"%s\"", title ? title : "");
}
