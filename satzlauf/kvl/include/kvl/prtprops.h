// SETPRTPROPS: a print list changes the printer properties of its device
// while it runs (header and footer, page numbering, logo, identity texts),
// and saves and restores whole property sets on a stack of ten.
#pragma once
#include "kvl/printprops.h"

struct KVL_DEVICE;
struct KVL_COMPANY_LOGO;

enum { KVL_PROPS_STACK_MAX = 10 };
// The sets of the running list; dropped by Reset_KVL_State.
struct KVL_PROPS_STATE {
    int have_base;
    KVL_PRINTER_PROPS base, current;
    KVL_PRINTER_PROPS stack[KVL_PROPS_STACK_MAX];
    int depth; // may run above 10 or below 0 after unbalanced use
};
extern KVL_PROPS_STATE KVL_PRINTER_PROPS_STATE;
void Reset_Printer_Props_State();

// The company logos of the print manager (null: logos are left as they are).
extern KVL_COMPANY_LOGO* (*KVL_GET_COMPANY_LOGO)(int index);
extern int (*KVL_COMPANY_LOGO_INDEX)(const KVL_COMPANY_LOGO* logo);

void SETPRTPROPS_Handler();
// Applies a set to the device and the interpreter: the page ends first
// when it holds blocks, the furniture is rebuilt and the page numbering
// follows the set's flags.
void Apply_Printer_Props(const KVL_PRINTER_PROPS* set, KVL_DEVICE* device);
void Fill_Printer_Props_From_Device(const KVL_DEVICE* device, KVL_PRINTER_PROPS* set);
