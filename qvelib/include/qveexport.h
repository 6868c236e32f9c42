// Export files of the QXP format: the results that a structural-analysis
// input module leaves for a component. Export objects are the places of
// the structure at which results are given (cuts on bars, points);
// parameter links attach result values to one object and one target (a
// load case, an action, a verification item) of the file's action and
// verification groups. Read_QVEExportFile reads a whole file, resolves and
// sorts its links; the text operations describe links for the programs'
// lists.
//
// Memory goes through the allocation wrappers of ptrarr.h. Text operations
// return the caller's buffer, the module buffer of 100 bytes when the
// caller gives none (shared by all of them), or the constant "????".
#pragma once
#include "ptrarr.h"
#include "qveparam.h"

#include <cstdint>
#include <cstdio>

// The action and verification groups belong to their own readers; this
// module holds them only by pointer.
struct EinwirkungsGruppe;
struct NachweisGruppe;

struct QVEExportObject;

// ---- Payloads of export objects -----------------------------------------------
struct QVEEXPORT_PAYLOAD_FCT {
    int32_t type;
    void* (*create)(int nonzero);
    void (*destroy)(void* payload, const QVEEXPORT_PAYLOAD_FCT* table);
    void* (*read)(FILE* stream, QVEExportObject* object);
    int (*write)(FILE* stream, const void* payload, const QVEEXPORT_PAYLOAD_FCT* table);
};

// Payload type 1: a point on a bar.
struct QVEPointOnBeamData {
    int32_t flags; // bit 0: a parameter block follows
    QVEParam block;
};

void* create_PointOnBeam_Data(int nonzero);
void destroy_PointOnBeam_Data(void* payload, const QVEEXPORT_PAYLOAD_FCT* table);
void* lies_PointOnBeam_Data(FILE* stream, QVEExportObject* object);
int write_PointOnBeam_Data(FILE* stream, const void* payload, const QVEEXPORT_PAYLOAD_FCT* table);

// ---- Export objects --------------------------------------------------------------
// Object types (low part of the name record's type).
constexpr uint32_t QVEEXPORT_END = 1;
constexpr uint32_t QVEEXPORT_HEADER = 2;
constexpr uint32_t QVEEXPORT_CUT = 3;
constexpr uint32_t QVEEXPORT_POINT = 4;
// Payload-type bit announcing the object comment.
constexpr int32_t QVEEXPORT_OBJECT_COMMENT = 0x10000000;

struct QVEExportObject {
    QVEName name;
    QVEParam block;
    const QVEEXPORT_PAYLOAD_FCT* payload_table;
    void* payload;
    char* comment;
};

// Filled by Get_QVEExportObject_Cut_Data; the text is not owned.
struct QVEExportCutData {
    int32_t ints[5];
    double doubles[8];
    const char* text;
};

int Write_QVEExportObject(FILE* stream, const QVEExportObject* object);
QVEExportObject* Read_QVEExportObject(FILE* stream);
int Free_QVEExportObject(QVEExportObject* object);
const QVEEXPORT_PAYLOAD_FCT* Get_Payload_Callbacks(int payload_type);
const char* Get_QVEExportObject_Comment(const QVEExportObject* object);
int32_t Get_QVEExportObject_Int2(const QVEExportObject* object);
int Get_QVEExportObject_Cut_Data(const QVEExportObject* object, QVEExportCutData* cut);
// Origin (3) and axes (3 x 3, row by row). Mode 1 turns the axes by the
// cut's angle, mode 2 builds them from the angle alone; transpose 1 gives
// the axes column by column.
int Get_QVEExportObject_Axes(const QVEExportObject* object, double axes[12], int mode, int transpose);

// ---- Parameter links ----------------------------------------------------------------
// Key words.
enum {
    QXP_KEY_OBJECT_ID = 0,
    QXP_KEY_OBJECT_TYPE = 1,
    QXP_KEY_TARGET_ID = 2,
    QXP_KEY_TARGET_TYPE = 3,
    QXP_KEY_ORDER_1 = 4,
    QXP_KEY_ORDER_2 = 5,
    QXP_KEY_KIND = 6,
    QXP_KEY_WORDS = 7
};

// One row of a quantity table: double `row` of a link's values.
struct QVEEXPORT_QUANTITY {
    const char* symbol; // code page 850 and the product's font bytes
    const char* unit;
    int index; // in the list of 25 result quantities
};
struct QVEEXPORT_KIND {
    QVEEXPORT_QUANTITY rows[13];
};

struct QVEExportParamLink {
    int32_t key[QXP_KEY_WORDS];
    QVEParam values;
    QVEExportObject* object;
    void* owner;
    void* item;
    const QVEEXPORT_KIND* kind;
};

QVEExportParamLink* Create_QVEExportParamLink(void);
void Init_QVEExportParamLink(QVEExportParamLink* link);
void Preset_Link_Key(QVEExportParamLink* link);
int Free_QVEExportParamLink(QVEExportParamLink* link);
int32_t Get_Link_Key(const QVEExportParamLink* link, int i);
int Match_Link_Key(const int32_t* key, const int32_t* pattern);
int Read_Link_Key(FILE* stream, QVEExportParamLink* link);
int Read_QVEExportParamLink(FILE* stream, const int32_t* pattern, QVEExportParamLink* link);
int Match_QVEExportObject(const QVEExportObject* object, const int32_t* key);
const QVEEXPORT_KIND* Get_Kind_Descriptor(int kind);
const QVEEXPORT_KIND* Get_Link_Kind_Descriptor(const QVEExportParamLink* link);
int32_t Get_QVEExportParam_Int0(const QVEExportParamLink* link);
double Get_QVEExportParam_Double12(const QVEExportParamLink* link);
const char* Get_QVEExportParam_Label(const QVEExportParamLink* link);
const char* Get_QVEExportParam_Comment(const QVEExportParamLink* link);
// Writes the "<QXP" line, the key line and the values.
int Write_QVEExportParamLink(FILE* stream, const QVEExportParamLink* link);

// ---- The export file ------------------------------------------------------------------
// Linux paths pass the 260 bytes of the old record: the whole path is kept.
constexpr int QVEEXPORT_PATH_SIZE = 4096;

struct QVEExportFile {
    char path[QVEEXPORT_PATH_SIZE];
    QVEExportObject* header;
    EinwirkungsGruppe* actions;
    NachweisGruppe* verifications;
    PtrArray* objects;
    PtrArray* links;
    // Where the link section ended: -1 when it ran to the end of the file,
    // else the byte offset and line (from 1) at which the reading of a
    // link that did not read stopped.
    long links_end;
    int links_end_line;
    // The (ID, type) look-ups built while reading; private to the reader.
    void* lookup;
};

// Section numbers.
enum { QXP_SECTION_HEADER = 1, QXP_SECTION_GROUPS = 2, QXP_SECTION_OBJECTS = 3, QXP_SECTION_PARAM = 4 };

// Accept callback of Read_QVEExportFile: 0 drops the link.
typedef int (*QVEEXPORT_ACCEPT_FCT)(QVEExportParamLink* link, void* user);

int Read_QVEExportFile(const char* path, const int32_t* pattern, QVEExportFile* file,
                       QVEEXPORT_ACCEPT_FCT accept, void* user);
int Init_QVEExportFile(QVEExportFile* file, int create);
int Free_QVEExportFile(QVEExportFile* file);
int Read_QVEExport_Groups(FILE* stream, EinwirkungsGruppe** actions, NachweisGruppe** verifications);
void Free_QVEExport_Groups(EinwirkungsGruppe* actions, NachweisGruppe* verifications);
QVEExportObject* Read_QVEExport_Header(FILE* stream);
const char* QVEExport_Section_Name(int section);
int Seek_QVEExport_Section(FILE* stream, int section, int rewind);
QVEExportObject* Get_QVEExportFile_Object(const QVEExportFile* file, int i);
int Count_QVEExportFile_Objects(const QVEExportFile* file);
int Add_QVEExportFile_Object(QVEExportFile* file, QVEExportObject* object);
QVEExportObject* Remove_QVEExportFile_Object(QVEExportFile* file, int i);
QVEExportParamLink* Get_QVEExportFile_ParamLink(const QVEExportFile* file, int i);
int Count_QVEExportFile_ParamLinks(const QVEExportFile* file);
int Add_QVEExportFile_ParamLink(QVEExportFile* file, QVEExportParamLink* link);
QVEExportParamLink* Remove_QVEExportFile_ParamLink(QVEExportFile* file, int i);
QVEExportObject* Find_QVEExportParam_Obj(const QVEExportParamLink* link, const QVEExportFile* file);
int Find_QVEExportParam_Loadcomb(const QVEExportParamLink* link, const QVEExportFile* file, void** owner,
                                 void** item);
int Compare_QVEExportObjects(const void* a, const void* b);
int Compare_QVEExportParamLinks(const void* a, const void* b);

// Target types (key word 3) and their rows.
struct QVEEXPORT_TARGET_TYPE {
    const char* category;
    const char* sub_name;
    int owner_flags; // 1 no number part, 2 no name part, 4 bracket part
    int item_flags;
    int klass;
    int rank;
};
const QVEEXPORT_TARGET_TYPE* Get_Target_Type_Entry(int type);

const char* Get_QVEExportParam_Owner_Text(const QVEExportParamLink* link, char* buffer, int size, int flags);
const char* Get_QVEExportParam_Item_Text(const QVEExportParamLink* link, char* buffer, int size, int flags);
const char* Get_QVEExportParam_Object_Text(const QVEExportParamLink* link, char* buffer, int size, int flags);
const char* Get_QVEExportObject_Default_Text(const QVEExportParamLink* link, char* buffer, int size);
const char* Compose_Target_Text(const char* name, const char* bracket, const QVEName* record,
                                const QVEName* number_record, char* buffer, int size, int flags);

// ---- The readers of the action and verification groups ---------------------------------
// The export file reads and walks its groups through these functions of the
// verification readers. Until a program's readers are connected the table
// is null: the group section is then passed over, the groups stay null,
// and links to their records are not found.
enum QVEEXPORT_RECORD_KIND {
    QXP_RECORD_ACTION = 1,           // Einwirkung
    QXP_RECORD_PARTIAL_ACTION,       // TeilEinwirkung
    QXP_RECORD_VERIFICATION_GROUP,   // NachweisGruppe
    QXP_RECORD_VERIFICATION,         // Nachweis
    QXP_RECORD_EXTREMISATION,        // Extremierung
    QXP_RECORD_LOAD_COLLECTIVE,      // Lastkollektiv
    QXP_RECORD_LOAD_COLLECTIVE_GROUP // LastkollektivGruppe
};

struct QVEEXPORT_GROUP_READERS {
    // The groups in their text forms, read with the export file's kind tables.
    EinwirkungsGruppe* (*read_actions)(FILE* stream);
    NachweisGruppe* (*read_verifications)(FILE* stream, EinwirkungsGruppe* actions);
    void (*destroy_actions)(EinwirkungsGruppe* actions);
    void (*destroy_verifications)(NachweisGruppe* verifications);
    // The first record of target type 1..8 or 10 with that ID, in the order
    // of the groups, with its owner; 1 when found.
    int (*find_target)(EinwirkungsGruppe* actions, NachweisGruppe* verifications, int type, int32_t ID,
                       void** owner, void** item);
    // The name record of a record of that kind.
    const QVEName* (*name_of)(int kind, const void* record);
    // The load-collective group that generated a load collective (null for
    // one listed directly), and the extremisation an extremisation is
    // nested in (null at the top).
    void* (*generating_group)(const void* load_collective);
    void* (*outer_extremisation)(const void* extremisation);
};

// The record kinds of a target type's item and owner (types 0 and above 10
// as the verification group).
int QVEExport_Item_Kind(int type);
int QVEExport_Owner_Kind(int type);

// The verification library's readers (the library `nachweise`).
extern const QVEEXPORT_GROUP_READERS QVEExport_Standard_Group_Readers;

const QVEEXPORT_GROUP_READERS* Get_QVEExport_Group_Readers(void);
void Set_QVEExport_Group_Readers(const QVEEXPORT_GROUP_READERS* readers);
