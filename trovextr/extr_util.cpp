// Reading helpers of the record modules.
#include "extr_int.h"

#include <cstdlib>

namespace extr {

bool scan_int(FILE* stream, int32_t* value)
{
    int v;
    // On a failed conversion *value keeps its old content, since only a converted number is copied
    // out of v.
    if (!stream || std::fscanf(stream, " %d", &v) != 1) return false;
    *value = v;
    return true;
}

bool scan_double(FILE* stream, double* value)
{
    return stream && std::fscanf(stream, " %lf", value) == 1;
}

bool rest_of_line(FILE* stream, std::string& text, size_t keep)
{
    text.clear();
    int c = std::fgetc(stream);
    // Only a stream already at its end gives false; an empty line gives true with an empty text.
    if (c == EOF) return false;
    // Characters beyond keep are still consumed, so the next read starts on the following line.
    for (; c != EOF && c != '\n'; c = std::fgetc(stream))
        if (text.size() < keep) text += static_cast<char>(c);
    return true;
}

int ints_of(const std::string& text, int32_t* values, int n)
{
    const char* p = text.c_str();
    int got = 0;
    while (got < n) {
        char* end;
        long v = std::strtol(p, &end, 10);
        // No digits at p leave end where it was: "3 4 x 5" stops at the x and gives 2.
        if (end == p) break;
        values[got++] = static_cast<int32_t>(v);
        p = end;
    }
    return got;
}

int append(PtrArray* list, void* item)
{
    if (!list || !item) return 0;
    if (list->count >= list->capacity) {
        // Capacity grows 0, 8, 16, 32; doubling in 64 bits lets the INT32_MAX check see an
        // overflow.
        int64_t want = list->capacity < 8 ? 8 : int64_t(list->capacity) * 2;
        if (want > INT32_MAX || !ResizePtrArray(list, static_cast<int>(want))) return 0;
    }
    return Append_to_PtrArray(list, item);
}

void skip_line(FILE* stream)
{
    int c;
    while ((c = std::fgetc(stream)) != EOF && c != '\n') {
    }
}

} // namespace extr
