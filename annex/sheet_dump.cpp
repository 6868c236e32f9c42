// A built sheet as text: what the probe prints and the tests compare, so
// that the place and binding of every item can be reviewed without a
// screen.
#include "annex_sheets.h"

#include "qveviewarea.h"

#include <cstdint>
#include <string>

namespace {

// An unlisted type still prints, as "Element", so no item drops out of the comparison.
const char* type_name(int type) {
    switch (type) {
    case VA_TEXT: return "Text";
    case VA_LINE: return "Linie";
    case VA_BITMAP: return "Bild";
    case VA_USER: return "Zeichnung";
    case VA_CHECK: return "Haken";
    case VA_CHOICE: return "Knopf";
    case VA_NUMBER: return "Zahl";
    case VA_RECT: return "Rechteck";
    default: return "Element";
    }
}

// The field's name with its indices, when the address lies in the document.
std::string field_name(const NAD_DOCUMENT* document, const void* address) {
    if (!document || !address) return "";
    const auto* base = reinterpret_cast<const char*>(document);
    const auto* p = static_cast<const char*>(address);
    // The range is half open: an address one past the document is outside. Items bound elsewhere,
    // such as the open flags of a sheet's bars, end here without a name.
    if (p < base || p >= base + sizeof(NAD_DOCUMENT)) return "";
    const size_t offset = size_t(p - base);
    int count = 0;
    const NAD_FIELD* fields = Get_NAD_Fields(&count);
    for (int i = 0; i < count; ++i) {
        const NAD_FIELD& f = fields[i];
        // Type 'd' counts as a double and every other type as int32_t; a field of another size
        // would get wrong ranges and indices.
        const size_t size = f.type == 'd' ? sizeof(double) : sizeof(int32_t);
        size_t n = 1;
        // A field without positive dimensions keeps n at 1 and gets no brackets.
        for (int d : f.dims)
            if (d > 0) n *= size_t(d);
        if (offset < f.offset || offset >= f.offset + n * size) continue;
        size_t index = (offset - f.offset) / size;
        std::string name = f.name;
        // Peels off the indices from the outermost dimension. With dimensions 5 and 3 and a double
        // at byte 56 of the field, index is 7 and n 15: stride 3 gives [2] and leaves 1, stride 1
        // gives [1].
        size_t stride = n;
        for (int d : f.dims) {
            if (d <= 0) break;
            stride /= size_t(d);
            name += "[" + std::to_string(index / stride) + "]";
            index %= stride;
        }
        return name;
    }
    return "";
}

} // namespace

void Print_Sheet_Items(FILE* stream, int area, const NAD_DOCUMENT* document) {
    if (!stream || area < 0 || area >= VIEW_AREA_SLOTS) return;
    for (const VIEW_AREA_ITEM* it = Scrollable_View_Areas[area].first; it; it = it->next) {
        std::string line = type_name(it->type);
        line += " " + std::to_string(it->x1) + " " + std::to_string(it->y1);
        if (it->type == VA_RECT || it->type == VA_LINE || it->type == VA_BITMAP ||
            it->type == VA_USER)
            line += " " + std::to_string(it->x2) + " " + std::to_string(it->y2);
        if (it->type == VA_CHOICE) line += " =" + std::to_string(it->value);
        // The bytes 0xAE and 0xAF are the angle quotes of the DOS code page; they make the blanks
        // of a label visible.
        if (it->text && *it->text) line += " \xae" + std::string(it->text) + "\xaf";
        const bool bound = it->type == VA_NUMBER || it->type == VA_CHECK || it->type == VA_CHOICE;
        if (bound) {
            // An item without an enable pointer counts as active.
            line += (!it->enable || *it->enable) ? " aktiv" : " inaktiv";
            const void* address =
                it->type == VA_NUMBER ? static_cast<const void*>(it->number) : it->target;
            std::string name = field_name(document, address);
            if (!name.empty()) line += " " + name;
        }
        std::fprintf(stream, "%s\n", line.c_str());
    }
}
