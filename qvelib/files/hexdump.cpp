// Hex dump lines for the library's diagnostic reports.
#include "qvehexdump.h"

#include <cctype>

// Prints the bytes sixteen to a line as address, offset, hex in groups of four and text, with a
// dot for each unprintable byte.
void Dump_Hex_Lines(FILE* stream, const void* bytes, int length)
{
    if (!stream || !bytes || length <= 0) return;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (int line = 0; line < length; line += 16) {
        std::fprintf(stream, "%p+%04x  ", static_cast<const void*>(p + line), line);
        for (int i = 0; i < 16; ++i) {
            // With a length of 20 the second line has four bytes and twelve blank pairs, which
            // keep the text column aligned.
            if (line + i < length)
                std::fprintf(stream, "%02x", p[line + i]);
            else
                std::fputs("  ", stream);
            if (i % 4 == 3) std::fputc(' ', stream);
        }
        std::fputc(' ', stream);
        for (int i = 0; i < 16 && line + i < length; ++i)
            std::fputc(std::isprint(p[line + i]) ? p[line + i] : '.', stream);
        std::fputc('\n', stream);
    }
}
