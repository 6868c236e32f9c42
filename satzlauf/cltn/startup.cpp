// Start-up and exit of the collection library in one fixed order.
#include "cltn/cltn.h"
#include "cltn/context.h"
#include "cltn/objid.h"
#include "cltn/parr.h"
#include "cltn/error.h"
#include "cltn/hash.h"
#include "cltn/namedlib.h"
#include "cltn/thing.h"
#include "cltn/tree.h"
#include "alloc.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool started = false;
bool exit_registered = false;

} // namespace

void* Cltn_Alloc(size_t bytes)
{
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) {
        Error_No_Memory();
        std::fflush(stderr);
        std::exit(3);
    }
    return p;
}

void Cltn_Free(void* p) { std::free(p); }

bool Cltn_Started() { return started; }

void Cltn_Startup()
{
    if (started)
        return;
    started = true;
    Tool_Error_Use();         // the error facility itself
    Class_Registry_Startup(); // descriptors and the two index tables
    PArrBase_Desc.prototype = new PArrBase;
    TreeBase_Desc.prototype = new TreeBase;
    HashBase_Desc.prototype = new HashBase;
    ObjIDThingHash_Desc.prototype = new ObjIDThingHash;
    ThingObjIDHash_Desc.prototype = new ThingObjIDHash;
    ObjIDRefHash_Desc.prototype = new ObjIDRefHash;
    RefObjIDHash_Desc.prototype = new RefObjIDHash;
    Contexts_Startup(); // the element functions of the id-table stacks
    StrMap_Pool_Startup();
    Named_Tables_Startup();
    if (!exit_registered) {
        exit_registered = true;
        std::atexit(Cltn_Shutdown);
    }
}

void Cltn_Shutdown()
{
    if (!started)
        return;
    Named_Tables_Shutdown(); // the tables before the pool they draw from
    StrMap_Pool_Shutdown();
    for (ClassDescriptor* d : {&PArrBase_Desc, &TreeBase_Desc, &HashBase_Desc, &ObjIDThingHash_Desc,
                               &ThingObjIDHash_Desc, &ObjIDRefHash_Desc, &RefObjIDHash_Desc}) {
        delete d->prototype;
        d->prototype = nullptr;
    }
    Class_Registry_Shutdown();
    Tool_Error_Unuse();
    started = false;
}
