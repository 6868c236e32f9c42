// Fixed-size block pool and shared pools.
#include "cltn/blockpool.h"
#include "cltn/error.h"

#include <cstdlib>
#include <cstring>

namespace {

BlockPool* shared_pools[BLOCKPOOL_SHARED_MAX];
int shared_count = 0;

int round_size(int size)
{
    if (size <= 0)
        return 8;
    return (size + 7) & ~7;
}

void* next_of(void* block)
{
    void* n;
    std::memcpy(&n, block, sizeof n);
    return n;
}

void set_next(void* block, void* n) { std::memcpy(block, &n, sizeof n); }

// A chunk starts with its link word: the link of every chunk is also the
// address to free, whatever blocks-per-chunk the pool had when it was made.
char* new_chunk(BlockPool* pool)
{
    auto* chunk = static_cast<char*>(std::malloc(size_t(pool->chunkSize)));
    if (!chunk) {
        Error_No_Memory();
        return nullptr;
    }
    set_next(chunk, pool->chunkList);
    pool->chunkList = chunk;
    // Each block points to the one before it, the first to the old head.
    char* blocks = chunk + BLOCKPOOL_LINK;
    void* prev = pool->freeList;
    for (int i = 0; i < pool->perChunk; ++i) {
        char* b = blocks + size_t(i) * size_t(pool->blockSize);
        set_next(b, prev);
        prev = b;
    }
    pool->freeList = prev; // the last block of the chunk
    return chunk;
}

} // namespace

void BlockPool_Init(BlockPool* pool, int size, int perChunk)
{
    std::memset(pool, 0, sizeof *pool);
    pool->blockSize = round_size(size);
    pool->perChunk = perChunk > 0 ? perChunk : 1;
    pool->chunkSize = pool->blockSize * pool->perChunk + BLOCKPOOL_LINK;
}

void* BlockPool_Alloc(BlockPool* pool)
{
    if (!pool->freeList && !new_chunk(pool))
        return nullptr; // the handler returned from NOMEM
    void* block = pool->freeList;
    pool->freeList = next_of(block);
    ++pool->inUse;
    return block;
}

void BlockPool_FreeAll(BlockPool* pool)
{
    void* chunk = pool->chunkList;
    while (chunk) {
        void* older = next_of(chunk);
        std::free(chunk);
        chunk = older;
    }
    pool->chunkList = nullptr;
    pool->freeList = nullptr;
    pool->inUse = 0;
}

void BlockPool_Free(BlockPool* pool, void* block)
{
    if (!block)
        return;
    if (--pool->inUse <= 0) {
        BlockPool_FreeAll(pool);
        return;
    }
    set_next(block, pool->freeList);
    pool->freeList = block;
}

void BlockPool_Reserve(BlockPool* pool) { new_chunk(pool); }

BlockPool* Shared_Pool_Get(int size, int perChunk)
{
    int rounded = round_size(size);
    for (int i = 0; i < shared_count; ++i) {
        BlockPool* p = shared_pools[i];
        if (p->blockSize != rounded)
            continue;
        if (p->perChunk < perChunk) {
            p->perChunk = perChunk;
            p->chunkSize = p->blockSize * p->perChunk + BLOCKPOOL_LINK;
        }
        ++p->users;
        return p;
    }
    auto* p = static_cast<BlockPool*>(std::malloc(sizeof(BlockPool)));
    if (!p) {
        Error_No_Memory();
        return nullptr;
    }
    BlockPool_Init(p, size, perChunk);
    if (shared_count < BLOCKPOOL_SHARED_MAX) {
        p->users = 1;
        shared_pools[shared_count++] = p;
    }
    return p;
}

void Shared_Pool_Release(BlockPool* pool)
{
    if (!pool)
        return;
    for (int i = 0; i < shared_count; ++i) {
        if (shared_pools[i] != pool)
            continue;
        if (--pool->users > 0)
            return;
        for (int j = i + 1; j < shared_count; ++j)
            shared_pools[j - 1] = shared_pools[j];
        --shared_count;
        break;
    }
    // Unregistered (private) pools have exactly one holder.
    BlockPool_FreeAll(pool);
    std::free(pool);
}

int Shared_Pool_Count() { return shared_count; }
