// The user document of the document editor Blattwerk: an ordered list of
// paragraphs and pictures, its file (USERDOC, code page 850) and the
// picture files that belong to it.
#pragma once
#include <cstdio>
#include <string>

enum { ELEMENT_PARAGRAPH = 1, ELEMENT_PICTURE = 2 };
enum { ALIGN_LEFT = 1, ALIGN_CENTRE = 2, ALIGN_RIGHT = 3 };

struct PICTURE_RECORD {
    int number = 0;
    int height_dots = 0, width_dots = 0;
    int preview_height = 0, preview_width = 0;
    int alignment = ALIGN_CENTRE;
    double height = 0, width = 0; // centimetres in the printed document
    std::string source;           // the picture file the user chose (at most 259 characters)
};

struct DOC_ELEMENT {
    int kind = 0;
    bool has_text = false;      // a paragraph with text
    std::string text;           // paragraph
    PICTURE_RECORD* picture = nullptr;
    DOC_ELEMENT* next = nullptr;
};

struct USER_DOCUMENT {
    DOC_ELEMENT* first = nullptr;
    DOC_ELEMENT* last = nullptr;
    int count = 0;
    DOC_ELEMENT* current = nullptr;
    int highest_picture = 0;
    std::string path;      // the document file
    std::string base_name; // of the picture files
};
extern USER_DOCUMENT DOCUMENT;

// Document path and base name from the program's first argument: "X.TXB"
// is the document and X the base; any other argument is the base and the
// document is "<base>.BEM".
void Set_Document_Name(const char* argument);
// Reads DOCUMENT.path (an empty document when it cannot be opened).
void Read_User_Document();
// Writes DOCUMENT.path through a temporary file renamed into place (the old
// file survives a failed write); 1 on success.
int Write_User_Document();
void Free_User_Document();

PICTURE_RECORD* Read_Picture_Element(FILE* stream);
int Write_Picture_Element(FILE* stream, const PICTURE_RECORD* record);
// "<current directory>\<base>_PIC<nnn><suffix>.bmp" as a system path.
std::string Picture_File_Name(const std::string& base, int number, const char* suffix);
void Delete_Picture_Files(const PICTURE_RECORD* record);
PICTURE_RECORD* New_Picture_Record();
void Append_Element(int kind, const char* text, PICTURE_RECORD* picture);
void Delete_Current_Element();
// 1 to the top, 2 one place up, 3 one place down, 4 to the bottom.
void Move_Current_Element(int how);
