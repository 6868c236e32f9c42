// Block pool and shared pools.
#include "cltn_test_util.h"
#include "cltn/blockpool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

// The NOMEM test asks for an impossible chunk and expects a null answer.
// Only AddressSanitizer's run-time asks for this (the sanitizer build).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

TEST(BlockPool, SizesRoundToPointerMultiples)
{
    struct Case {
        int size, per, block, perChunk, chunk;
    };
    for (Case c : {Case{8, 30, 8, 30, 248}, Case{0, 0, 8, 1, 16}, Case{1, 2, 8, 2, 24}, Case{9, 3, 16, 3, 56},
                   Case{16, 30, 16, 30, 488}, Case{-4, -1, 8, 1, 16}}) {
        BlockPool p;
        BlockPool_Init(&p, c.size, c.per);
        EXPECT_EQ(p.blockSize, c.block) << c.size;
        EXPECT_EQ(p.perChunk, c.perChunk) << c.per;
        EXPECT_EQ(p.chunkSize, c.chunk);
        EXPECT_EQ(p.chunkList, nullptr);
        EXPECT_EQ(p.inUse, 0);
    }
}

TEST(BlockPool, ChunksAreFilledFromTheEndAndReturnedWhenAllBlocksAreBack)
{
    BlockPool p;
    BlockPool_Init(&p, 8, 30);
    std::vector<char*> got;
    got.push_back(static_cast<char*>(BlockPool_Alloc(&p)));
    char* chunk = static_cast<char*>(p.chunkList);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(got[0], chunk + BLOCKPOOL_LINK + 29 * 8); // the chunk's last block
    for (int i = 1; i < 30; ++i)
        got.push_back(static_cast<char*>(BlockPool_Alloc(&p)));
    EXPECT_EQ(p.chunkList, chunk); // still one chunk
    EXPECT_EQ(got[29], chunk + BLOCKPOOL_LINK);
    std::set<char*> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), 30u);
    got.push_back(static_cast<char*>(BlockPool_Alloc(&p))); // the 31st: a second chunk
    EXPECT_NE(p.chunkList, chunk);
    EXPECT_EQ(p.inUse, 31);
    // Blocks are usable memory of their full size.
    for (char* b : got)
        std::memset(b, 0x5A, 8);
    for (size_t i = 0; i + 1 < got.size(); ++i)
        BlockPool_Free(&p, got[i]);
    EXPECT_NE(p.chunkList, nullptr);
    BlockPool_Free(&p, got.back());
    EXPECT_EQ(p.inUse, 0);
    EXPECT_EQ(p.chunkList, nullptr);
    EXPECT_EQ(p.freeList, nullptr);
    EXPECT_NE(BlockPool_Alloc(&p), nullptr); // a fresh chunk
    EXPECT_NE(p.chunkList, nullptr);
    BlockPool_FreeAll(&p);
    EXPECT_EQ(p.chunkList, nullptr);
}

TEST(BlockPool, ReserveAndSingleBlockChunks)
{
    BlockPool p;
    BlockPool_Init(&p, 0, 0);
    void* a = BlockPool_Alloc(&p);
    void* b = BlockPool_Alloc(&p);
    EXPECT_NE(a, b);
    EXPECT_EQ(p.freeList, nullptr); // one block per chunk: the free list stays empty
    BlockPool_Free(&p, a);
    EXPECT_EQ(p.freeList, a);
    BlockPool_Free(&p, b); // all back: chunks freed
    EXPECT_EQ(p.chunkList, nullptr);

    BlockPool r;
    BlockPool_Init(&r, 8, 4);
    BlockPool_Reserve(&r);
    EXPECT_EQ(r.inUse, 0);
    char* chunk = static_cast<char*>(r.chunkList);
    EXPECT_EQ(r.freeList, chunk + BLOCKPOOL_LINK + 3 * 8);
    EXPECT_EQ(BlockPool_Alloc(&r), chunk + BLOCKPOOL_LINK + 3 * 8);
    EXPECT_EQ(r.chunkList, chunk); // no new chunk needed
    BlockPool_FreeAll(&r);
}

TEST(BlockPool, NomemWithAReturningHandlerAnswersNull)
{
    RecordErrors rec;
    BlockPool p;
    BlockPool_Init(&p, 8, 1);
    p.chunkSize = -1; // an allocation that cannot succeed (size_t of -1)
    EXPECT_EQ(BlockPool_Alloc(&p), nullptr);
    ASSERT_EQ(RecordErrors::log().size(), 1u);
    EXPECT_EQ(RecordErrors::log()[0].code, unsigned(TOOLERR_NOMEM));
    EXPECT_EQ(p.inUse, 0);
    EXPECT_EQ(p.chunkList, nullptr);
}

TEST(SharedPools, OnePoolPerSizeAndTheLastUserFreesIt)
{
    int before = Shared_Pool_Count();
    BlockPool* a = Shared_Pool_Get(20, 10);
    BlockPool* b = Shared_Pool_Get(24, 50); // same rounded size: same pool, more per chunk
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->blockSize, 24);
    EXPECT_EQ(a->perChunk, 50);
    EXPECT_EQ(a->chunkSize, 24 * 50 + BLOCKPOOL_LINK);
    EXPECT_EQ(a->users, 2);
    BlockPool* c = Shared_Pool_Get(21, 5); // fewer per chunk: unchanged, still a user
    EXPECT_EQ(c, a);
    EXPECT_EQ(a->perChunk, 50);
    EXPECT_EQ(a->users, 3);
    EXPECT_EQ(Shared_Pool_Count(), before + 1);
    // Chunks made before and after the raise are both freed correctly.
    void* x = BlockPool_Alloc(a);
    Shared_Pool_Release(a);
    Shared_Pool_Release(a);
    EXPECT_EQ(Shared_Pool_Count(), before + 1);
    BlockPool_Free(a, x);
    Shared_Pool_Release(a);
    EXPECT_EQ(Shared_Pool_Count(), before);

    // Beyond 20 registered pools a new pool stays private.
    std::vector<BlockPool*> many;
    for (int i = 0; Shared_Pool_Count() < BLOCKPOOL_SHARED_MAX; ++i)
        many.push_back(Shared_Pool_Get(1000 + 8 * i, 1));
    BlockPool* priv = Shared_Pool_Get(4000, 1);
    EXPECT_EQ(priv->users, 0);
    EXPECT_EQ(Shared_Pool_Count(), BLOCKPOOL_SHARED_MAX);
    Shared_Pool_Release(priv);
    for (BlockPool* p : many)
        Shared_Pool_Release(p);
    EXPECT_EQ(Shared_Pool_Count(), before);
}

} // namespace
