// The interpreter's named tables: mask library, macro library and a third
// name -> pointer table. Names are compared byte-wise and case-sensitively;
// the tables keep their own name copies and never own the records.
#pragma once

class StrMap;

int Lib_Mask_Add(const char* name, void* mask);   // first definition wins
void* Lib_Mask_Find(const char* name);
int Lib_Macro_Add(const char* name, void* macro); // replaces, freeing the old
void* Lib_Macro_Find(const char* name);
int Lib_Key_Add(const char* name, void* value);   // first value wins
void* Lib_Key_Find(const char* name);
int Lib_Key_For_Each(int (*fn)(const char* name, void* value, void* data), void* data);

// The interpreter hands its macro destructor over at start-up; answers the
// previous one. Without one, a replaced macro record is left alone.
using FreeMacroFn = void (*)(void* macro);
FreeMacroFn Lib_Set_Free_Macro(FreeMacroFn fn);

// The tables themselves (for listing them).
StrMap* Lib_Mask_Map();
StrMap* Lib_Macro_Map();
StrMap* Lib_Key_Map();

void Named_Tables_Startup();
void Named_Tables_Shutdown();
