// StrMap entries, their pool and the StrTranslation operations.
#include "cltn/blockpool.h"
#include "cltn/cltn.h"
#include "cltn/objstream.h"
#include "cltn/tree.h"
#include "alloc.h"

#include <cstring>

namespace {

BlockPool entry_pool;

uint32_t entry_hash(const void* key)
{
    auto v = reinterpret_cast<uintptr_t>(key);
    return uint32_t(v) ^ uint32_t(uint64_t(v) >> 32);
}

StrMapEntry* as_entry(void* e) { return static_cast<StrMapEntry*>(e); }

const void* entry_keyof(void* e) { return as_entry(e)->key; }
void* entry_copyonadd(void* e) { return e; }

// Key copies of up to 62 bytes come from pools of 16, 32, 48 and 64 byte
// blocks, longer ones from the heap: a map of many short keys then costs a
// system allocation per chunk of keys, not one per key. The byte before a
// copy tells where it came from (its pool's number + 1; 0: the heap).
constexpr size_t KEY_STEP = 16;
constexpr int KEY_POOLS = 4;

BlockPool* key_pool(int n)
{
    static BlockPool* pools = [] {
        static BlockPool p[KEY_POOLS];
        for (int i = 0; i < KEY_POOLS; ++i)
            BlockPool_Init(&p[i], int(KEY_STEP) * (i + 1), 64);
        return p;
    }();
    return &pools[n];
}

char* copy_key(const char* key)
{
    size_t n = std::strlen(key) + 1;
    char* block = nullptr;
    if (n + 1 <= KEY_STEP * KEY_POOLS) {
        int pool = int(n / KEY_STEP); // n + 1 bytes fit the blocks of pool number n / 16
        block = static_cast<char*>(BlockPool_Alloc(key_pool(pool)));
        if (block)
            block[0] = char(pool + 1);
    }
    if (!block) {
        block = static_cast<char*>(Cltn_Alloc(n + 1));
        block[0] = 0;
    }
    std::memcpy(block + 1, key, n);
    return block + 1;
}

void free_key(char* key)
{
    char* block = key - 1;
    if (block[0])
        BlockPool_Free(key_pool(block[0] - 1), block);
    else
        Cltn_Free(block);
}

StrMapEntry* new_entry(const char* key, void* value)
{
    auto* e = static_cast<StrMapEntry*>(BlockPool_Alloc(StrMap_Entry_Pool()));
    if (!e)
        return nullptr;
    e->key = copy_key(key);
    e->value = value;
    return e;
}

void* entry_copyoncopy(void* e)
{
    if (!e)
        return nullptr;
    return new_entry(as_entry(e)->key, as_entry(e)->value);
}

void entry_dispose(void* e)
{
    free_key(as_entry(e)->key);
    BlockPool_Free(&entry_pool, e);
}

int entry_compare(void* e, const void* key) { return std::strcmp(as_entry(e)->key, static_cast<const char*>(key)); }
int entry_isequal(void* e, const void* key) { return std::strcmp(as_entry(e)->key, static_cast<const char*>(key)) == 0; }

const ElemFuncs strmap_table = {
    entry_hash, entry_keyof, nullptr, entry_copyonadd, entry_copyoncopy, entry_dispose,
    entry_compare, entry_isequal, nullptr, nullptr, Plain_Read_Text, Plain_Read_Object,
    Plain_Write_Text, Plain_Write_Object,
};

} // namespace

const ElemFuncs* StrMap_Elem_Funcs = &strmap_table;

BlockPool* StrMap_Entry_Pool()
{
    if (!Cltn_Started())
        Cltn_Startup();
    return &entry_pool;
}

void StrMap_Pool_Startup() { BlockPool_Init(&entry_pool, int(sizeof(StrMapEntry)), 30); }

void StrMap_Pool_Shutdown()
{
    // Maps that outlive the library's own tables still hold blocks; their
    // chunks go with the last block given back.
    if (entry_pool.inUse == 0)
        BlockPool_FreeAll(&entry_pool);
}

StrMap::StrMap() : TreeBase(StrMap_Elem_Funcs) {}

namespace {

// An entry's order against a key as entry_compare answers it (the sign of
// strcmp, bytes unsigned), compared in the walk's own loop without a call
// per node: most nodes on the way differ from the key in the first bytes.
struct KeyOrder {
    const unsigned char* key;
    int operator()(void* elem) const
    {
        const auto* e = reinterpret_cast<const unsigned char*>(as_entry(elem)->key);
        const unsigned char* q = key;
        while (*e && *e == *q)
            ++e, ++q;
        return int(*e) - int(*q);
    }
};

} // namespace

// A map emptied by reading a stored form orders its elements as plain
// pointers from then on: both go the generic way then.

void* StrMap::Add(void* elem)
{
    if (elemFuncs != StrMap_Elem_Funcs)
        return TreeBase::Add(elem);
    if (!elem)
        return nullptr;
    if (count <= 0)
        return addFirst(elem);
    forgetRemembered();
    Place at = placeBy(KeyOrder{reinterpret_cast<const unsigned char*>(as_entry(elem)->key)});
    return at.parent ? linkAt(elem, at) : nullptr;
}

TreeNode* StrMap::FindNode(const void* key)
{
    if (elemFuncs != StrMap_Elem_Funcs)
        return TreeBase::FindNode(key);
    return findNodeBy(KeyOrder{static_cast<const unsigned char*>(key)});
}

int StrTranslation_Add(StrMap* map, const char* key, void* value)
{
    if (!map || !key)
        return 0;
    StrMapEntry* e = new_entry(key, value);
    if (!e)
        return 0;
    if (map->Add(e))
        return 1;
    entry_dispose(e);
    return 0;
}

void* StrTranslation_Find(StrMap* map, const char* key)
{
    if (!map || !key)
        return nullptr;
    auto* e = static_cast<StrMapEntry*>(map->Find(key));
    return e ? e->value : nullptr;
}

void* StrTranslation_Remove(StrMap* map, const char* key)
{
    if (!map || !key)
        return nullptr;
    TreeNode* n = map->FindNode(key);
    if (!n)
        return nullptr;
    void* value = as_entry(n->elem)->value;
    map->RemoveNode(n);
    return value;
}

namespace {

struct ForEach {
    StrTranslationFn fn;
    void* data;
};

} // namespace

int StrTranslation_For_Each(StrMap* map, StrTranslationFn fn, void* data)
{
    if (!map || !fn)
        return 1;
    ForEach fe{fn, data};
    return map->Apply(
               [](void* e, void* d) -> int {
                   auto* f = static_cast<ForEach*>(d);
                   return f->fn(as_entry(e)->key, as_entry(e)->value, f->data) & 0xFF;
               },
               &fe)
               ? 1
               : 0;
}
