// Help keys of the demo help set and their pages.
// number 0: page = target + ".htm#" + key; 0x40000: the target is the page.
#define QVE_DEMO_INDEX 0x40000 index.htm
#define Framedemo 0 framedemo
#define Tr_ger_St_tze 0 traeger
#define Tasten 0x40000 tasten.htm#Tasten
#define @COPY_AND_SAVE_PSLIB 0x40000 bibliothek.htm#Sichern
#define @LIB_ORGANIZER 0x40000 bibliothek.htm#Verwaltung
#define @LIB_ENTITY_RENAME 0x40000 bibliothek.htm#Umbenennen
#define USER_COMMENT 0 anmerkung
#define DETAILS 0 details
