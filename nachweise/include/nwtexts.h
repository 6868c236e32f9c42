// The action text "EINWIRK-2003" and the verification text
// "NACHWEISE-2003" (also read in their 2001 forms): the writers take the
// action and verification groups of the export file last read, the readers
// fill the program's model (nwmodel.h).
#pragma once
#include <cstdio>

struct EinwirkungsGruppe;
struct NachweisGruppe;
struct TeilEinwirkung;
struct NACHWEIS_KIND_TABLE;
struct EINWIRKUNG_KIND_TABLE;

// The look-ups with which the library reads an export file's groups: the
// global factors, the verification data and the generation rules.
const NACHWEIS_KIND_TABLE* Rule_Nachweis_Kinds(void);
const EINWIRKUNG_KIND_TABLE* Rule_Einwirkung_Kinds(void);

// The groups of the export file last read. Reading sets them (the previous
// ones are freed), freeing clears them.
int Read_Export_Groups(FILE* stream);
void Set_Export_Groups(EinwirkungsGruppe* actions, NachweisGruppe* verifications);
void Free_Export_Groups(void);
EinwirkungsGruppe* Export_Actions(void);
NachweisGruppe* Export_Verifications(void);

// 1 when the stream reports no error; 0 without groups or after an error.
int Write_Einwirk_2003(FILE* stream);
int Write_Nachweise_2003(FILE* stream);
// 1 when a text was found and read (a broken record keeps what was read).
int Read_Einwirk_2003(FILE* stream);
int Read_Nachweise_2003(FILE* stream);

int Next_Imperfection_ID(int n);
int Imperfection_Number(const TeilEinwirkung* partial);
int Imperfection_ID(const TeilEinwirkung* partial);
int Is_Imperfection(const TeilEinwirkung* partial);
