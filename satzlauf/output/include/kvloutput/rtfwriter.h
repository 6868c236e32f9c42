// What the RTF writer shares with the RTF content exporter: the document's
// output (line ends as a text-mode file writes them), its state and the
// export fonts the font table numbered.
#pragma once
#include "kvloutput/rtf.h"
#include "kvloutput/winfont.h"

#include <cstdio>
#include <string>

struct RTF_OUT {
    FILE* file = nullptr;
    std::string temporary; // the file the document grows in
    std::string buffer;
    bool error = false;
    // Writes the bytes; each "\n" becomes CR LF.
    void put(const void* data, int length);
    void flush();
};

// The open document's output, null outside one.
RTF_OUT* RTF_Output();
// Bytes as hexadecimal lines into the document.
void RTF_Write_Hex(const unsigned char* bytes, int count);
// The writer's table nesting (0 outside tables).
int RTF_Nesting();
// A page break waits for the next frame and page breaks are on.
bool RTF_Page_Break_Due();
// The export font of bit-font slot i as the font table read it.
const KVL_EXPORT_FONT* RTF_Export_Font(int slot);
