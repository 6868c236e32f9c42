// The print-list library reads the interpreter's lists through its client
// I/O table. The lists are this run time's streams, so while the library
// reads one the table holds this run time's functions; whatever the host
// program had registered comes back afterwards.
#pragma once
#include "qvestdio.h"

class KVL_Library_Streams {
  public:
    KVL_Library_Streams();
    ~KVL_Library_Streams();
    KVL_Library_Streams(const KVL_Library_Streams&) = delete;
    KVL_Library_Streams& operator=(const KVL_Library_Streams&) = delete;

  private:
    QVE_STDIO_FCT_TABLE saved;
};
