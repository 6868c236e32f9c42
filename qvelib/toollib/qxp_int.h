// Shared by the export-object and export-file modules of the library.
#pragma once
#include "qveexport.h"

// Read_QVEExportParamLink that tells a clean end from a broken link: 1 for
// a link, 0 when no further link line follows, -1 when a link does not
// read (*stop_at: the byte offset where the reading stopped).
int Read_QVEExportParamLink_At(FILE* stream, const int32_t* pattern, QVEExportParamLink* link, long* stop_at);
