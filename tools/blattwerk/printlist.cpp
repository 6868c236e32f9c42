// The document as a print list: paragraphs as text paragraphs of the page
// width, pictures as graphic blocks over the usable width with their print
// bitmap placed by the alignment.
#include "blattwerk.h"

#include "kvl/writers.h"
#include "qvekvlprint.h"
#include "qvesheet.h"
#include "satzutil/comment.h"

#include "plat/env.h"
#include "plat/path.h"

#include <cstdio>

int Write_Paragraph_To_Print_List(FILE* file, const char* text) {
    // The comment paragraph of the print lists is exactly this paragraph:
    // the flags around it, font 0, lines of 675 pixels.
    return Write_User_Comment_Text(file, text);
}

namespace {

int write_picture(FILE* f, const PICTURE_RECORD* r) {
    double x = 0.0;
    if (r->alignment == ALIGN_CENTRE) x = (PAGE.width - r->width) * 0.5;
    else if (r->alignment == ALIGN_RIGHT) x = PAGE.width - r->width;
    const std::string p = Picture_File_Name(DOCUMENT.base_name, r->number, "p");
    return std::fprintf(f, "#SHOWGRAFIC\n0 0 0\n0 0 0\n-1\n0.0 %.3f %.3f 0.0\n27 %.3f 0.0 %s\n-1\n", PAGE.width,
                        r->height, x, p.c_str()) < 0
               ? -1
               : 0;
}

} // namespace

int Write_Print_List_File(const std::string& path) {
    FILE* f = std::fopen(plat_native(path).c_str(), "w");
    if (!f) return 0;
    KVL_Reset_Text_Writer();
    int r = 0;
    for (DOC_ELEMENT* e = DOCUMENT.first; e; e = e->next) {
        if (e->kind == ELEMENT_PARAGRAPH) {
            if (e->has_text && Write_Paragraph_To_Print_List(f, e->text.c_str())) r = -1;
        } else if (e->kind == ELEMENT_PICTURE && e->picture) {
            // An element of another kind has no content and is left out.
            if (write_picture(f, e->picture)) r = -1;
        }
    }
    if (std::fclose(f) != 0) r = -1;
    return r == 0;
}

int Write_Document_Print_List(int mode) {
    const std::string path = plat_env_str("TEMP") + "\\Blattwerk.kvl";
    if (!Write_Print_List_File(path)) {
        const char* lines[] = {"Die angegebene Datei", path.c_str(), "kann nicht erzeugt werden!"};
        Show_Titled_Message("Fehler", lines, 3);
        return 0;
    }
    Quick_KVL_Print_Ex("Blattwerk", path.c_str(), nullptr, mode == 1 ? 0x4007 : 0x1007);
    return 1;
}
