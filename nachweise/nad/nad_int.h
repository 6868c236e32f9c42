// Helpers shared by the modules of the national annex library.
#pragma once
#include <cstdio>
#include <string>

namespace nad {

// fscanf that answers true only when all `want` conversions succeeded.
bool scan(FILE* stream, int want, const char* format, ...) __attribute__((format(scanf, 3, 4)));
// One whole line of any length: the first size-1 bytes are kept, the rest
// dropped, the line end (LF, CR LF) removed. False at the end of the file.
bool read_line(FILE* stream, char* buffer, int size);
// The Linux path of a file under an environment variable's folder
// ("%s\NAD\%s.NAD" and the like, found without regard to case); empty when
// the variable is missing or the path does not map.
std::string env_path(const char* variable, const std::string& rest);
// Writes a file through a temporary file in the same folder that is renamed
// over the target once every write and the close succeeded. `write` gets
// the open stream and answers false on failure. 1 on success, 0 otherwise.
int write_replacing(const std::string& native, bool (*write)(FILE*, void*), void* context);

} // namespace nad
