// The national annex editor's core: the list of national annex documents it
// keeps in memory (the two shipped ones and the user's numbered ones), the
// operations of its toolbar on them, the drawing of the list, the dispatch
// from a chapter tab to its parameter sheet, and the package service that
// exports a document into a "QVE-PostPack V1" package and imports one.
//
// Texts are code page 850. Paths are system paths (a backslash or a slash
// between folders) and go to the platform unchanged.
#pragma once
#include "nad.h"

#include <cstdio>

// ---- Messages ------------------------------------------------------------------------
// Every message and question of the editor goes through these. Null (the
// program): message sheets of the window library; the probe prints them.
typedef void (*ANNEX_MESSAGE_FCT)(const char* title, const char* const* lines, int count);
typedef int (*ANNEX_QUESTION_FCT)(const char* question);
extern ANNEX_MESSAGE_FCT Annex_Message_Fct;
extern ANNEX_QUESTION_FCT Annex_Question_Fct;
void Annex_Message(const char* title, const char* const* lines, int count);
int Annex_Question(const char* question);

// ---- Documents --------------------------------------------------------------------
struct ANNEX_DOCUMENT {
    NAD_DOCUMENT nad;
    ANNEX_DOCUMENT* prev;
    ANNEX_DOCUMENT* next;
};

struct ANNEX_DOCUMENT_LIST {
    ANNEX_DOCUMENT* first;
    ANNEX_DOCUMENT* last;
    ANNEX_DOCUMENT* current;
};
extern ANNEX_DOCUMENT_LIST Annex_Document_List;

// argv[1] of the program, at most 43 characters; empty without argument.
constexpr int START_NAME_LENGTH = 43;
extern char Start_Document_Name[START_NAME_LENGTH + 1];
void Set_Start_Document_Name(const char* name);

// National codes of the shipped documents and of a new document.
constexpr int NAD_CODE_STANDARD = 19;
constexpr int NAD_CODE_GERMANY = 18;
constexpr int NAD_CODE_NEW = 16;

ANNEX_DOCUMENT* Allocate_Document();
ANNEX_DOCUMENT* New_Default_Document();
void Delete_Document(ANNEX_DOCUMENT* document);
// Loads the list once per run (later calls do nothing); 1 when loaded.
int Load_All_Documents();
// Frees every document; the next Load_All_Documents loads anew.
void Free_All_Documents();
// Writes every user document (BRAX-NADs.def once, then NADS\1.NAD, ...,
// then deletes the file after the last). 1 when everything was written;
// 0 after the message "Fehler" that names the file that failed.
int Save_All_User_Documents();
void Make_Document_Names_Unique();
int Split_Name_Counter(char* name);
ANNEX_DOCUMENT* Copy_Current_Document();
// 1 when the current document may be changed; otherwise the message that
// the shipped document cannot be `verb` ("geändert", "gelöscht") and 0.
int Check_Document_Changeable(const char* verb);
// Gives the current document a new name (trimmed) and national code.
void Apply_Document_Name(const char* name, int code);
int Edit_Document_Name_Sheet();
int Delete_Current_Document();
ANNEX_DOCUMENT* Document_At(int index);

// ---- Main screen areas ----------------------------------------------------------------
void Fill_Document_List_Area(int area);
// The document a click on a row of the list made current, or null; a
// double click on a row sets *double_click.
ANNEX_DOCUMENT* Take_Document_List_Click(int* double_click);

// A chapter's sheet fills the content area for the section of the current
// document; editable is 0 for the shipped documents.
typedef void (*CHAPTER_SHEET_FCT)(int area, NAD_DOCUMENT* document, int editable);
// One entry per chapter EC0..EC9; null: the chapter has no sheet (yet) and
// its area stays empty.
extern CHAPTER_SHEET_FCT Chapter_Sheet_Table[10];
void Show_Chapter_Sheet(int area, int chapter);

// ---- Package service ---------------------------------------------------------------------
// Where the package-service settings live (values "Adresse", "Kennung",
// "Organisation").
constexpr const char* PACKAGE_SERVICE_KEY = "SOFTWARE\\trov-GmbH\\Paketdienst";

// One data line of uuencoding lives in qveuucode.h (trovtools).
int Write_NAD_Package_Header(const char* name, const char* path);
int Write_NAD_Package_Body(FILE* stream);
int Uuencode_Package();
// Decodes into %TEMP%\<target_name> (another program's own package name).
int Uudecode_Package(const char* path, const char* target_name = "NADPACK.PCK");
// The values of a package's key part as Show_Package_Info reads them.
struct NAD_PACKAGE_INFO {
    int opened;  // the file could be opened
    int package; // first line "QVE-PostPack V1"
    int has_srv, has_dat, has_id, has_org, has_dsk, has_cls, has_typ, has_cln;
    char srv[256], dat[256], id[256], org[256], dsk[256], cls[256], typ[256], cln[256];
    int cvr_count;
    char cvr[16][256];
};
int Read_NAD_Package_Info(const char* path, NAD_PACKAGE_INFO* info);
// Fills the area; 1 when a NAD package is shown (the import may go on).
// source: the file the user named (shown as the package's file), when the
// shown file is its decoded copy.
int Show_Package_Info(int area, const char* path, const char* source = nullptr);
extern int NAD_Package_Shown;
// 1 when a document was added (it is current).
int Import_Package_File(const char* path);
int Import_NAD_Package_Body(FILE* stream);
char* Make_Package_File_Name(const char* text, int mode);
// 1 and the path in result (260 bytes) when the user chose a file.
int Choose_Package_File(char* result, int save, char* name);
// Export of the current document as the sheet's confirmation does it:
// send 1 (mail) or 2 (file), place 1 desktop, 2 own files, 3 folder. 1 when
// the package left; 0 after the message that says why not.
int Export_Package(const char* document_name, const char* file_name, int send, int place,
                   const char* folder);
void Run_Package_Export_Sheet(const char* name);
void Run_Package_Load_Sheet();
void Send_Package_Mail(const char* path);
// The module's texts of the last package: the mail subject and note.
const char* Package_Mail_Subject();
// Another program's subject and note for the next Send_Package_Mail.
void Set_Package_Mail_Texts(const char* subject, const char* note);
