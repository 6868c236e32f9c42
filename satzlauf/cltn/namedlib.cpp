// The interpreter's mask, macro and key tables.
#include "cltn/namedlib.h"
#include "cltn/cltn.h"
#include "cltn/tree.h"

namespace {

// Keeps three name tables, for masks, macros and keys, which Named_Tables_Startup makes together
// and Named_Tables_Shutdown deletes together. The other functions reach a table through table(),
// which starts the library when it is not yet running, and then work through the StrTranslation
// calls. A macro entered under a used name replaces the old one, which goes to free_macro when
// that is set.
StrMap* mask_lib = nullptr;
StrMap* macro_lib = nullptr;
StrMap* key_lib = nullptr;
FreeMacroFn free_macro = nullptr;

// Takes the pointer by reference so that it is read after Cltn_Startup has run; a copy made by the
// caller would still hold the null from before.
StrMap* table(StrMap*& t)
{
    if (!Cltn_Started())
        Cltn_Startup();
    return t;
}

} // namespace

void Named_Tables_Startup()
{
    mask_lib = new StrMap;
    macro_lib = new StrMap;
    key_lib = new StrMap;
}

void Named_Tables_Shutdown()
{
    delete key_lib;
    delete macro_lib;
    delete mask_lib;
    key_lib = macro_lib = mask_lib = nullptr;
}

StrMap* Lib_Mask_Map() { return table(mask_lib); }
StrMap* Lib_Macro_Map() { return table(macro_lib); }
StrMap* Lib_Key_Map() { return table(key_lib); }

FreeMacroFn Lib_Set_Free_Macro(FreeMacroFn fn)
{
    FreeMacroFn old = free_macro;
    free_macro = fn;
    return old;
}

int Lib_Mask_Add(const char* name, void* mask)
{
    if (!name || !mask)
        return 0;
    return StrTranslation_Add(table(mask_lib), name, mask);
}

void* Lib_Mask_Find(const char* name) { return name ? StrTranslation_Find(table(mask_lib), name) : nullptr; }

int Lib_Macro_Add(const char* name, void* macro)
{
    if (!name || !macro)
        return 0;
    StrMap* lib = table(macro_lib);
    // StrTranslation_Add refuses a key that is present, so the old entry has to go first. Null
    // means the name was new.
    void* old = StrTranslation_Remove(lib, name);
    // The same record entered again under its name stays alive.
    if (old && old != macro && free_macro)
        free_macro(old);
    return StrTranslation_Add(lib, name, macro);
}

void* Lib_Macro_Find(const char* name) { return name ? StrTranslation_Find(table(macro_lib), name) : nullptr; }

int Lib_Key_Add(const char* name, void* value)
{
    if (!name || !value)
        return 0;
    return StrTranslation_Add(table(key_lib), name, value);
}

void* Lib_Key_Find(const char* name) { return name ? StrTranslation_Find(table(key_lib), name) : nullptr; }

int Lib_Key_For_Each(int (*fn)(const char* name, void* value, void* data), void* data)
{
    return StrTranslation_For_Each(table(key_lib), fn, data);
}
