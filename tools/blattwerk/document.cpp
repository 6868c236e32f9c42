// The user document: elements in memory, the USERDOC file and the names
// of the picture files.
#include "document.h"

#include "qvetext.h"

#include "plat/path.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

USER_DOCUMENT DOCUMENT;

namespace {

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void free_element(DOC_ELEMENT* e) {
    delete e->picture;
    delete e;
}

// The element before e (null for the first).
DOC_ELEMENT* before(DOC_ELEMENT* e) {
    DOC_ELEMENT* p = nullptr;
    for (DOC_ELEMENT* i = DOCUMENT.first; i && i != e; i = i->next) p = i;
    return p;
}

void unlink_element(DOC_ELEMENT* e) {
    DOC_ELEMENT* p = before(e);
    (p ? p->next : DOCUMENT.first) = e->next;
    if (DOCUMENT.last == e) DOCUMENT.last = p;
    e->next = nullptr;
}

void insert_after(DOC_ELEMENT* p, DOC_ELEMENT* e) {
    if (!p) {
        e->next = DOCUMENT.first;
        DOCUMENT.first = e;
    } else {
        e->next = p->next;
        p->next = e;
    }
    if (!e->next) DOCUMENT.last = e;
}

// A line beginning with "USERDOC": the stream stands behind its version.
bool find_userdoc(FILE* f) {
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "USERDOC", 7) == 0) return true;
        // The rest of an overlong line is no new line.
        while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, f)) {
        }
    }
    return false;
}

void add_paragraph(char* text) {
    Append_Element(ELEMENT_PARAGRAPH, text, nullptr);
    if (!text) DOCUMENT.last->has_text = false;
    std::free(text);
}

} // namespace

void Set_Document_Name(const char* argument) {
    const std::string a = argument ? argument : "";
    if (ends_with(a, ".TXB")) {
        DOCUMENT.path = a;
        DOCUMENT.base_name = a.substr(0, a.size() - 4);
    } else {
        DOCUMENT.base_name = a;
        DOCUMENT.path = a + ".BEM";
    }
}

PICTURE_RECORD* New_Picture_Record() {
    PICTURE_RECORD* r = new PICTURE_RECORD;
    r->number = ++DOCUMENT.highest_picture;
    return r;
}

PICTURE_RECORD* Read_Picture_Element(FILE* stream) {
    PICTURE_RECORD* r = new PICTURE_RECORD;
    if (std::fscanf(stream, " %d %d %d %d %d %d %lf %lf", &r->number, &r->height_dots, &r->width_dots,
                    &r->preview_height, &r->preview_width, &r->alignment, &r->height, &r->width) != 8) {
        delete r;
        return nullptr;
    }
    char path[260] = "";
    Read_Quoted_String(stream, path, sizeof path, 0xAE, 0xAF);
    r->source = path;
    if (r->number > DOCUMENT.highest_picture) DOCUMENT.highest_picture = r->number;
    return r;
}

int Write_Picture_Element(FILE* stream, const PICTURE_RECORD* r) {
    if (!stream || !r) return 0;
    std::fprintf(stream, " %d %d %d %d %d %d %.3f %.3f\n", r->number, r->height_dots, r->width_dots,
                 r->preview_height, r->preview_width, r->alignment, r->height, r->width);
    std::fprintf(stream, " \xAE%s\xAF\n", r->source.c_str());
    return std::ferror(stream) ? 0 : 1;
}

void Append_Element(int kind, const char* text, PICTURE_RECORD* picture) {
    DOC_ELEMENT* e = new DOC_ELEMENT;
    e->kind = kind;
    if (kind == ELEMENT_PARAGRAPH) {
        e->has_text = text != nullptr;
        if (text) e->text = text;
    } else {
        e->picture = picture;
    }
    insert_after(DOCUMENT.last, e);
    ++DOCUMENT.count;
    DOCUMENT.current = e;
}

void Free_User_Document() {
    for (DOC_ELEMENT* e = DOCUMENT.first; e;) {
        DOC_ELEMENT* n = e->next;
        free_element(e);
        e = n;
    }
    DOCUMENT.first = DOCUMENT.last = DOCUMENT.current = nullptr;
    DOCUMENT.count = 0;
    DOCUMENT.highest_picture = 0;
}

void Read_User_Document() {
    Free_User_Document();
    FILE* f = std::fopen(plat_native(DOCUMENT.path).c_str(), "rb");
    if (!f) return;
    if (!find_userdoc(f)) {
        // A plain text block: one paragraph.
        std::rewind(f);
        add_paragraph(Read_Text_Block(f));
        DOCUMENT.current = nullptr;
        std::fclose(f);
        return;
    }
    int count = 0;
    if (std::fscanf(f, "%d", &count) == 1) {
        for (int i = 0; i < count; ++i) {
            int kind = 0;
            if (std::fscanf(f, " %d", &kind) != 1) break;
            if (kind == ELEMENT_PARAGRAPH) {
                add_paragraph(Read_Text_Block(f));
            } else if (kind == ELEMENT_PICTURE) {
                PICTURE_RECORD* r = Read_Picture_Element(f);
                if (!r) break; // a broken record ends the list
                Append_Element(ELEMENT_PICTURE, nullptr, r);
            } else {
                // Unknown kinds stay, without content, and are written back.
                Append_Element(kind, nullptr, nullptr);
            }
        }
    }
    DOCUMENT.current = nullptr;
    std::fclose(f);
}

int Write_User_Document() {
    const std::string native = plat_native(DOCUMENT.path);
    const std::string temp = native + ".neu";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 0;
    std::fprintf(f, "USERDOC 1\n%d\n", DOCUMENT.count);
    for (const DOC_ELEMENT* e = DOCUMENT.first; e; e = e->next) {
        std::fprintf(f, "%d\n", e->kind);
        if (e->kind == ELEMENT_PARAGRAPH) {
            Write_Text_Block(f, e->has_text ? e->text.c_str() : "");
        } else if (e->kind == ELEMENT_PICTURE && e->picture) {
            Write_Picture_Element(f, e->picture);
        }
    }
    const bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), native.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}

std::string Picture_File_Name(const std::string& base, int number, const char* suffix) {
    char cwd[4096];
    std::string dir = getcwd(cwd, sizeof cwd) ? plat_path_from_native(cwd) : std::string(".");
    std::string b = base;
    if (b.compare(0, 2, ".\\") == 0) b.erase(0, 1); // no second backslash
    else b = "\\" + b;
    char tail[32];
    std::snprintf(tail, sizeof tail, "_PIC%03d%s.bmp", number, suffix);
    return dir + b + tail;
}

void Delete_Picture_Files(const PICTURE_RECORD* r) {
    if (!r) return;
    for (const char* s : {"o", "p", "v"}) {
        const std::string path = plat_native(Picture_File_Name(DOCUMENT.base_name, r->number, s));
        if (access(path.c_str(), F_OK) == 0) unlink(path.c_str());
    }
}

void Delete_Current_Element() {
    DOC_ELEMENT* e = DOCUMENT.current;
    if (!e) return;
    if (e->kind == ELEMENT_PICTURE) Delete_Picture_Files(e->picture);
    unlink_element(e);
    free_element(e);
    --DOCUMENT.count;
    DOCUMENT.current = nullptr;
}

void Move_Current_Element(int how) {
    DOC_ELEMENT* e = DOCUMENT.current;
    if (!e) return;
    DOC_ELEMENT* p = before(e);
    switch (how) {
    case 1: // to the top
        if (!p) return;
        unlink_element(e);
        insert_after(nullptr, e);
        break;
    case 2: // one place up
        if (!p) return;
        unlink_element(e);
        insert_after(before(p), e);
        break;
    case 3: { // one place down
        DOC_ELEMENT* n = e->next;
        if (!n) return;
        unlink_element(e);
        insert_after(n, e);
        break;
    }
    case 4: // to the bottom
        if (!e->next) return;
        unlink_element(e);
        insert_after(DOCUMENT.last, e);
        break;
    default:
        break;
    }
}
