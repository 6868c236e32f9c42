// The run time's stream functions lent to the print-list library.
#include "streams.h"

#include <cstdio>

namespace {

// The entries go by position: first the count, then the functions in the table's own order.
const QVE_STDIO_FCT_TABLE run_time = {
    QVE_STDIO_FCT_COUNT, std::fopen,   std::fclose,  std::fread,   std::fwrite,
    std::ferror,         std::fscanf,  std::fprintf, std::fseek,   std::ftell,
    std::fsetpos,        std::fgetpos, std::fgets,   std::fgetc,   std::fputs,
    std::fputc,          std::ungetc,  std::sscanf,  std::sprintf, std::vsprintf,
};

} // namespace

// The copy is made before the body runs; taken later, it would hold this run time's functions
// instead of the host's.
KVL_Library_Streams::KVL_Library_Streams() : saved(*QVE_STDIO_FCT) {
    QVESetStdioFctPtr(&run_time);
}

KVL_Library_Streams::~KVL_Library_Streams() {
    QVESetStdioFctPtr(&saved);
}
