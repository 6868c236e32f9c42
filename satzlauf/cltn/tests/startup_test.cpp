// Start-up and exit of the library in their fixed order.
#include "cltn_test_util.h"
#include "cltn/blockpool.h"
#include "cltn/hash.h"
#include "cltn/namedlib.h"
#include "cltn/objid.h"
#include "cltn/parr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// Runs in a child so that the other tests keep their started library.
[[noreturn]] void shutdown_and_start_again()
{
    Cltn_Startup();
    int mask = 1;
    Lib_Mask_Add("M", &mask);
    BlockPool* pool = StrMap_Entry_Pool();
    bool ok = pool->inUse == 1 && pool->chunkList != nullptr;
    Cltn_Shutdown();
    // Tables went first and gave their entries back, then the pool, the
    // prototypes, the registry and the error facility.
    ok = ok && !Cltn_Started() && pool->inUse == 0 && pool->chunkList == nullptr;
    ok = ok && ClassDescList == nullptr && TreeBase_Desc.prototype == nullptr && HashBase_Desc.prototype == nullptr;
    ok = ok && PArrBase_Desc.prototype == nullptr && RefObjIDHash_Desc.prototype == nullptr;
    ok = ok && Tool_Error_Users() == 0 && Find_Error_Message(TOOLERR_KINDOF).facility == nullptr;
    // Any entry point starts the library again, empty.
    ok = ok && Lib_Mask_Find("M") == nullptr && Cltn_Started();
    ok = ok && Class_By_Number(17) == &TreeBase_Desc && TreeBase_Desc.prototype != nullptr;
    std::ostringstream dump;
    dumpClassDescList(dump);
    ok = ok && dump.str().rfind("dumpClassDescList: size=14\n", 0) == 0;
    ok = ok && Tool_Error_Users() == 2;
    std::exit(ok ? 0 : 1);
}

TEST(StartupDeath, ShutdownUndoesStartupInReverseOrderAndStartupRepeats)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(shutdown_and_start_again(), ::testing::ExitedWithCode(0), "");
}

} // namespace
