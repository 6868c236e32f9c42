// Fixed-size block pool and the registry of shared pools.
//
// Blocks and chunk links hold pointers, so block sizes are multiples of 8
// (at least 8). A chunk is one allocation: a link word to the next older
// chunk, then the blocks. A free block's first word links the free list.
#pragma once

struct BlockPool {
    int inUse;       // blocks handed out and not given back
    int users;       // references through the shared registry
    void* chunkList; // newest chunk (its link word); null when none
    void* freeList;  // first free block; null when none
    int blockSize;   // bytes per block
    int perChunk;    // blocks per chunk, at least 1
    int chunkSize;   // blockSize * perChunk + link word
};

enum { BLOCKPOOL_LINK = 8, BLOCKPOOL_SHARED_MAX = 20 };

void BlockPool_Init(BlockPool* pool, int size, int perChunk);
// A block; null only when the chunk allocation failed and the error handler
// returned from NOMEM.
void* BlockPool_Alloc(BlockPool* pool);
// Gives a block back; when none is left in use every chunk is freed.
void BlockPool_Free(BlockPool* pool, void* block);
void BlockPool_FreeAll(BlockPool* pool);
void BlockPool_Reserve(BlockPool* pool);

// The registered pool of that (rounded) block size, else a new one
// (registered while fewer than 20 are). Every answer counts one user.
BlockPool* Shared_Pool_Get(int size, int perChunk);
// Gives one user back; the last one frees the pool and its registry entry.
void Shared_Pool_Release(BlockPool* pool);
int Shared_Pool_Count();
