// The export-side records of actions and verifications that a structural
// analysis hands over with a component, with their readers, walks and
// look-ups, and the kinds of payload they carry.
//
// Actions: one action group (EinwirkungsGruppe) holds the actions
// (Einwirkung); an action holds its partial actions (TeilEinwirkung: load
// cases, or the imperfections of an imperfection action), groups of partial
// actions and, per partial action, load pictures (Lastbild).
// Verifications: one verification group (NachweisGruppe) holds the
// verifications (Nachweis); each has extremisations (Extremierung, which
// may nest), load collectives (Lastkollektiv) and load-collective groups
// (LastkollektivGruppe). Elements of extremisations and load collectives
// point into the action group, which therefore outlives the verifications.
//
// Every record begins with a QVEName. Lists are PtrArrays owning their
// items. What a record carries beyond the common fields is a kind payload,
// read, written and freed through a KIND_FCT table that a kind look-up
// hands out for a kind number; the caller of a read chooses the look-up.
//
// Readers (Lies_*) free what they built and answer null on failure;
// Destroy_* accept null. Texts are read with scanf-style conversions that
// skip white space.
#pragma once
#include "ptrarr.h"
#include "qveparam.h"

#include <cstdint>
#include <cstdio>

struct EinwirkungsGruppe;
struct Einwirkung;
struct TeilEinwirkungsGruppe;
struct TeilEinwirkung;
struct Lastbild;
struct NachweisGruppe;
struct Nachweis;
struct Extremierung;
struct ExtremierungsElement;
struct Lastkollektiv;
struct LastkollektivElement;
struct LastkollektivGruppe;

// Imperfections are partial actions of an imperfection action: their
// numbers and IDs are the imperfection's plus these offsets.
constexpr int32_t IMPERFEKTION_NUMBER_OFFSET = 50000;
constexpr int32_t IMPERFEKTION_ID_OFFSET = 50000;

// Type-word bits.
constexpr uint32_t NACHWEIS_HAS_GROUPS = 0x10000000; // load-collective groups in the text
constexpr uint32_t NAME_HAS_OPTION = 0x80000;        // an option word follows the name
constexpr uint32_t EXTREMIERUNG_OF_GROUP = 0x40000;  // the extremisation of a load-collective group
constexpr uint32_t LASTKOLLEKTIV_FLAG_1 = 0x100000;  // flag word 0x100 of the load-group text
constexpr uint32_t LASTKOLLEKTIV_FLAG_2 = 0x200000;  // flag word 0x200
// Option word of extremisations and load collectives: bit 1 and bit 2.
constexpr int32_t OPTION_PARAM_BLOCK = 0x2; // a parameter block follows
constexpr int32_t OPTION_SUB_EXTREMA = 0x4; // sub-extremisations follow
// Option word of a load collective in the load-group text: bit 0.
constexpr int32_t LGRP_OPTION_PARAM_BLOCK = 0x1;
// Sub-extremisations nest at most this deep; deeper is a failed read.
constexpr int EXTREMIERUNG_MAX_DEPTH = 64;
// Action flags.
constexpr int32_t EINWIRKUNG_HAS_GROUPS = 0x1;   // partial-action groups and links in the text
constexpr int32_t EINWIRKUNG_IMPERFECTION = 0x2; // the partial actions are imperfections
// Element target kinds.
constexpr int32_t TARGET_ACTION = 1;
constexpr int32_t TARGET_LOAD_CASE = 2;

// ---- Kinds ---------------------------------------------------------------------
// Ten slots. The write slot's subject is the owner record for the plain
// load-group kind and the payload for the others; count and get take the
// load-collective group and answer only for a payload whose id is the
// table's.
struct KIND_FCT {
    int32_t id;
    void* (*create)(void* owner);
    void (*destroy)(void* payload, const KIND_FCT* table);
    void* (*read)(FILE* stream, void* owner, EinwirkungsGruppe* actions);
    int (*write)(FILE* stream, const void* subject, const KIND_FCT* table);
    void (*reserved_1)(void);
    int (*count)(const void* owner, const KIND_FCT* table);
    Lastkollektiv* (*get)(const void* owner, int index, const KIND_FCT* table);
    uint32_t (*type_query)(void);
    const void* reserved_2;
};

typedef const KIND_FCT* (*KIND_LOOKUP_FCT)(int kind);

// Look-ups of the verification side: verification groups, verifications,
// load-collective groups.
struct NACHWEIS_KIND_TABLE {
    KIND_LOOKUP_FCT group;
    KIND_LOOKUP_FCT verification;
    KIND_LOOKUP_FCT load_collective_group;
};
// Look-ups of the action side.
struct EINWIRKUNG_KIND_TABLE {
    KIND_LOOKUP_FCT action;
    KIND_LOOKUP_FCT partial_group;
    KIND_LOOKUP_FCT partial;
    KIND_LOOKUP_FCT picture;
};

// The look-ups that answer null for every kind (the initial ones).
const NACHWEIS_KIND_TABLE* Empty_Nachweis_Kind_Table(void);
const EINWIRKUNG_KIND_TABLE* Empty_Einwirkung_Kind_Table(void);
const NACHWEIS_KIND_TABLE* Get_Nachweis_Kind_Table(void);
const EINWIRKUNG_KIND_TABLE* Get_Einwirkung_Kind_Table(void);

// ---- Action records ------------------------------------------------------------
struct EinwirkungsGruppe {
    PtrArray actions;     // Einwirkung
    Einwirkung* further;  // owned; empty after reading
};

struct Einwirkung {
    QVEName name;
    int32_t flags;
    int32_t type;
    int32_t subtype;
    int32_t code; // low four bits the code, bit 24 the derive flag
    PtrArray partials; // TeilEinwirkung
    int32_t kind;
    const KIND_FCT* table;
    void* payload;
    PtrArray groups; // TeilEinwirkungsGruppe
};

struct TeilEinwirkungsGruppe {
    QVEName name; // type word 30 or 1000: the group's class
    int32_t kind;
    int32_t value;
    Einwirkung* owner;
    TeilEinwirkungsGruppe* link; // another group of the same action, or null
    const KIND_FCT* table;
    void* payload;
};

struct TeilEinwirkung {
    QVEName name;
    Einwirkung* owner;
    TeilEinwirkungsGruppe* group; // null when none
    Einwirkung* action;           // owned; empty after reading
    PtrArray pictures;            // Lastbild
    int32_t kind;
    const KIND_FCT* table;
    void* payload;
    int32_t param_kind; // 0, 1 or 2
    QVEParam* param;    // owned; only for parameter kind 2
};

struct Lastbild {
    TeilEinwirkung* owner;
    int32_t kind;
    const KIND_FCT* table;
    void* payload;
};

EinwirkungsGruppe* Lies_EinwirkungsGruppe_With_Callbacks(FILE* stream, const EINWIRKUNG_KIND_TABLE* table);
EinwirkungsGruppe* Lies_EinwirkungsGruppe(FILE* stream);
Einwirkung* Lies_Einwirkung(FILE* stream);
TeilEinwirkungsGruppe* _Lies_TeilEinwirkungsGruppe(FILE* stream, Einwirkung* action, int32_t* link);
TeilEinwirkung* Lies_TeilEinwirkung(FILE* stream, Einwirkung* action);
int _Lies_TeilEinwirkung_Param(FILE* stream, int param_kind, int32_t* kind_out, QVEParam** block_out);
Lastbild* Lies_Lastbild(FILE* stream, TeilEinwirkung* partial);

void Destroy_EinwirkungsGruppe(EinwirkungsGruppe* group);
void Destroy_Einwirkung(Einwirkung* action);
void Destroy_TeilEinwirkungsGruppe(TeilEinwirkungsGruppe* group);
void Destroy_TeilEinwirkung(TeilEinwirkung* partial);
void Destroy_Lastbild(Lastbild* picture);

Einwirkung* Find_Einwirkung_by_Number(const EinwirkungsGruppe* group, int32_t number);
TeilEinwirkung* Find_TeilEinwirkung_by_Number(const Einwirkung* action, int32_t number);
// Through the actions in order: the first partial action with the number
// (load cases and imperfections alike).
TeilEinwirkung* Find_Lastfall_by_Number(const EinwirkungsGruppe* group, int32_t number);
TeilEinwirkungsGruppe* Find_TeilEinwirkungsGruppe_by_ID(const Einwirkung* action, int32_t ID);
// Over lists of records that begin with a QVEName.
void* Find_by_ID(const PtrArray* list, int32_t ID);
void* Find_by_Number(const PtrArray* list, int32_t number);
int Index_in_PtrArray(const PtrArray* list, const void* item);

Einwirkung* Get_EinwirkungsGruppe_Einwirkung(const EinwirkungsGruppe* group, int i);
int Count_EinwirkungsGruppe_Einwirkungen(const EinwirkungsGruppe* group);
Einwirkung* Remove_EinwirkungsGruppe_Einwirkung(EinwirkungsGruppe* group, int i);
int Append_EinwirkungsGruppe_Einwirkung(EinwirkungsGruppe* group, Einwirkung* action);
TeilEinwirkung* Get_Einwirkung_TeilEinwirkung(const Einwirkung* action, int i);
int Count_Einwirkung_TeilEinwirkungen(const Einwirkung* action);
TeilEinwirkung* Remove_Einwirkung_TeilEinwirkung(Einwirkung* action, int i);
int Append_Einwirkung_TeilEinwirkung(Einwirkung* action, TeilEinwirkung* partial);
TeilEinwirkungsGruppe* Get_Einwirkung_TeilEinwirkungsGruppe(const Einwirkung* action, int i);
int Count_Einwirkung_TeilEinwirkungsGruppen(const Einwirkung* action);
int Append_Einwirkung_TeilEinwirkungsGruppe(Einwirkung* action, TeilEinwirkungsGruppe* group);
int Append_TeilEinwirkung_Lastbild(TeilEinwirkung* partial, Lastbild* picture);

// Walks: the callback gets the record, a pointer to the running index and
// the user data; 0 ends the walk, -1 removes and frees the record just
// visited and the walk goes on. The last callback result, 0 for nothing.
typedef int (*EINWIRKUNG_WALK_FCT)(Einwirkung* action, int* index, void* user);
typedef int (*TEILEINWIRKUNG_WALK_FCT)(TeilEinwirkung* partial, int* index, void* user);
int ForEach_Einwirkung(EinwirkungsGruppe* group, EINWIRKUNG_WALK_FCT callback, void* user);
// The index handed on is the action's.
int ForEach_TeilEinwirkung(EinwirkungsGruppe* group, TEILEINWIRKUNG_WALK_FCT callback, void* user);

// ---- Verification records ------------------------------------------------------
struct ExtremierungsElement {
    int32_t target_kind; // TARGET_ACTION: Einwirkung, TARGET_LOAD_CASE: TeilEinwirkung
    void* target;
    double values[4];
    Extremierung* owner;
};

struct Extremierung {
    QVEName name;
    QVEParam param; // 10 integers, 10 doubles
    PtrArray elements; // ExtremierungsElement
    Nachweis* owner;   // null for sub-extremisations and a group's extremisation
    PtrArray subs;     // Extremierung
    Extremierung* parent;
    int32_t option;
};

struct LastkollektivElement {
    int32_t target_kind;
    void* target;
    double factor;      // partial factor
    double coefficient; // combination coefficient
    Lastkollektiv* owner;
};

struct Lastkollektiv {
    QVEName name;
    QVEParam param;
    PtrArray elements; // LastkollektivElement
    Nachweis* owner;
    LastkollektivGruppe* group; // the group whose payload made it, or null
    int32_t option;
};

struct LastkollektivGruppe {
    QVEName name;
    Nachweis* owner;
    int32_t kind;
    const KIND_FCT* table;
    void* payload;
    Extremierung* extremisation; // owned
};

struct Nachweis {
    QVEName name;
    PtrArray extremisations; // Extremierung
    PtrArray collectives;    // Lastkollektiv
    PtrArray groups;         // LastkollektivGruppe
    int32_t kind;
    const KIND_FCT* table;
    void* payload;
};

struct NachweisGruppe {
    QVEName name;
    PtrArray verifications; // Nachweis
    int32_t kind;
    const KIND_FCT* table;
    void* payload;
};

NachweisGruppe* Lies_NachweisGruppe_With_Callbacks(FILE* stream, EinwirkungsGruppe* actions,
                                                   const NACHWEIS_KIND_TABLE* table);
NachweisGruppe* Lies_NachweisGruppe(FILE* stream, EinwirkungsGruppe* actions);
Nachweis* Lies_Nachweis(FILE* stream, EinwirkungsGruppe* actions);
Extremierung* Lies_Extremierung(FILE* stream, EinwirkungsGruppe* actions);
Lastkollektiv* Lies_Lastkollektiv(FILE* stream, EinwirkungsGruppe* actions);
LastkollektivGruppe* Lies_LastkollektivGruppe(FILE* stream, EinwirkungsGruppe* actions);

Extremierung* Create_Extremierung(uint32_t type, int32_t number, int32_t ID, const char* name);
Lastkollektiv* Create_Lastkollektiv(uint32_t type, int32_t number, int32_t ID, const char* name);
ExtremierungsElement* Create_ExtremierungsElement(Extremierung* owner, int target_kind, void* target,
                                                  const double values[4]);
LastkollektivElement* Create_LastkollektivElement(Lastkollektiv* owner, int target_kind, void* target,
                                                  double factor, double coefficient);

void Destroy_NachweisGruppe(NachweisGruppe* group);
void Destroy_Nachweis(Nachweis* verification);
void Destroy_Extremierung(Extremierung* extremisation);
void Destroy_Lastkollektiv(Lastkollektiv* collective);
void Destroy_LastkollektivGruppe(LastkollektivGruppe* group);
void Free_ExtremierungsElement(ExtremierungsElement* element);
void Free_LastkollektivElement(LastkollektivElement* element);

Nachweis* Get_NachweisGruppe_Nachweis(const NachweisGruppe* group, int i);
int Count_NachweisGruppe_Nachweise(const NachweisGruppe* group);
int Index_of_Nachweis(const NachweisGruppe* group, const Nachweis* verification);
Nachweis* Remove_NachweisGruppe_Nachweis(NachweisGruppe* group, int i);
int Append_NachweisGruppe_Nachweis(NachweisGruppe* group, Nachweis* verification);
Extremierung* Get_Nachweis_Extremierung(const Nachweis* verification, int i);
int Count_Nachweis_Extremierungen(const Nachweis* verification);
int Append_Nachweis_Extremierung(Nachweis* verification, Extremierung* extremisation);
Lastkollektiv* Get_Nachweis_Lastkollektiv(const Nachweis* verification, int i);
int Count_Nachweis_Lastkollektive(const Nachweis* verification);
int Append_Nachweis_Lastkollektiv(Nachweis* verification, Lastkollektiv* collective);
LastkollektivGruppe* Get_Nachweis_LastkollektivGruppe(const Nachweis* verification, int i);
int Count_Nachweis_LastkollektivGruppen(const Nachweis* verification);
int Index_of_LastkollektivGruppe(const Nachweis* verification, const LastkollektivGruppe* group);
int Append_Nachweis_LastkollektivGruppe(Nachweis* verification, LastkollektivGruppe* group);
Lastkollektiv* Get_LastkollektivGruppe_Lastkollektiv(const LastkollektivGruppe* group, int i);
int Count_LastkollektivGruppe_Lastkollektive(const LastkollektivGruppe* group);
LastkollektivElement* Get_Lastkollektiv_Element(const Lastkollektiv* collective, int i);
int Count_Lastkollektiv_Elemente(const Lastkollektiv* collective);
int Add_Lastkollektiv_Element(Lastkollektiv* collective, int target_kind, void* target, double factor,
                              double coefficient);
ExtremierungsElement* Get_Extremierung_Element(const Extremierung* extremisation, int i);
int Count_Extremierung_Elemente(const Extremierung* extremisation);
int Add_Extremierung_Element(Extremierung* extremisation, int target_kind, void* target, const double values[4]);

typedef int (*NACHWEIS_WALK_FCT)(Nachweis* verification, int* index, void* user);
int ForEach_Nachweis(NachweisGruppe* group, NACHWEIS_WALK_FCT callback, void* user);

// ---- The plain load-collective group kind (id 0) -------------------------------
// Its payload: ready load collectives read from the load-group text.
struct CALC_LGRP {
    int32_t id; // 0
    PtrArray collectives; // Lastkollektiv
};

extern const KIND_FCT CALC_LGRP_FCT_0;

CALC_LGRP* CREATE_CALC_LGRP_FCT_0(int capacity);
void CALC_LGRP_FCT_0_destroy(void* payload, const KIND_FCT* table);
void DESTROY_CALC_LGRP_FCT_0(CALC_LGRP* payload);
// Reads the load-group text; null after its message on failure.
CALC_LGRP* Read_CALC_LGRP(FILE* stream, LastkollektivGruppe* group, EinwirkungsGruppe* actions);
// The group's load collectives (through its count and get slots) as
// load-group text; 0 when one is missing or the stream reports an error.
int Write_LastkollektivGruppe(FILE* stream, const LastkollektivGruppe* group);

// ---- The export file's readers ---------------------------------------------------
// The tables the export file reads with: no action or verification kinds,
// every load-collective group with the plain kind (a copy of its table
// whose write slot is Write_LastkollektivGruppe).
const EINWIRKUNG_KIND_TABLE* QVEExport_Einwirkung_Kinds(void);
const NACHWEIS_KIND_TABLE* QVEExport_Nachweis_Kinds(void);
