// Start-up and exit of the collection library.
//
// One explicit step in a fixed order: error facility, class registry (with
// its two index tables), prototypes, the element functions of the id-table
// stacks, the string-map entry pool, the three named tables. Exit undoes it in reverse (the tables before the pool).
// Every entry point that needs the library's global state calls
// Cltn_Startup() itself, so nothing depends on the order in which static
// objects of different files are initialised; the first start-up arranges
// Cltn_Shutdown() for program exit.
#pragma once

void Cltn_Startup();
void Cltn_Shutdown();
bool Cltn_Started();
