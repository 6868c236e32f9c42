// kvlwrite-demo LIST.KVL [--picture-info FILE] [--devmode BLOCK FILE]
//
// Writes one print list through every print-list writer: running text in
// two paragraphs with tab stops and keep flags, a graphic block with a
// picture record that embeds a small PNG (written beside the list as
// LIST.png), and a printer-property change between a push and a pop: the
// page numbers start again at 5 and the sheet numbers carry the prefix
// "S." until the pop brings the device's own settings back.
// --picture-info writes the picture-info file of the embedded PNG;
// --devmode writes the DEVMODE block in the binary file BLOCK as text
// (and checks that it reads back byte for byte).
// Exit status 0, 1 when a file cannot be written or read, 2 for a wrong call.
#include "kvl/picinfo.h"
#include "kvl/printprops.h"
#include "kvl/writers.h"

#include "satzutil/toolrt.h"

#include "plat/png.h"
#include "plat/text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tab of print-list texts: the escape byte and "t".
#define TAB                                                                                        \
    "\xCE"                                                                                         \
    "t"

int usage() {
    std::fputs("Aufruf: kvlwrite-demo LISTE.KVL [--picture-info DATEI] [--devmode BLOCK DATEI]\n",
               stderr);
    return 2;
}

// A small picture: a frame with a diagonal cross, 24 x 12 pixels.
bool write_picture(const std::string& path) {
    const int w = 24, h = 12;
    std::vector<uint32_t> px(size_t(w) * h, 0xFFFFFFFFu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || x / 2 == y || (w - 1 - x) / 2 == y)
                px[size_t(y) * w + x] = 0x000000u;
    return plat_png_write(path.c_str(), px.data(), w, h, w) == 0;
}

int write_list(FILE* f, const std::string& picture) {
    int failed = 0;
    // First paragraph: two tab stops, kept together on one page.
    const double stops[2] = {3.0, 7.5};
    KVL_Begin_Paragraph();
    KVL_Set_Tab_Stops(2, nullptr, stops, 2);
    KVL_Set_Para_Flags(0x80);
    failed |= KVL_Print_Text(f, "%s" TAB "%s" TAB "%s\n", CP850("Träger"), "Feld 1", "Feld 2");
    failed |= KVL_Print_Text(f, "%s" TAB "%.2f" TAB "%.2f", "Moment [kNm]", 125.5, 98.25);
    // Second paragraph after some space: indented, kept with the next
    // block, its own tab stop.
    KVL_Begin_Paragraph();
    KVL_Add_Vertical_Space(0.5);
    KVL_Set_Left_Indent(1.0);
    KVL_Set_Para_Flags(0x100);
    const double stop = 6.0;
    KVL_Set_Tab_Stops(2, nullptr, &stop, 1);
    failed |= KVL_Print_Text(f, "%s" TAB "%s\n", CP850("Nachweis erfüllt"), "ja");
    failed |= KVL_Print_Text(f, "%s" TAB "%s", "Ausnutzung", "0,87");
    failed |= KVL_End_Text(f);

    // A graphic block of 10 x 5 cm with the embedded picture.
    KVL_GRAPHIC_HEADER_RECORD header;
    Default_Graphic_Header_Record(&header);
    header.size_code = -1;
    failed |= Write_Graphic_Block_Header(f, &header);
    KVL_WRITE_PICTURE_OPTIONS options;
    Default_Picture_Options(&options);
    options.flags = KVL_PICTURE_EMBED | 0x08; // size in centimetres
    options.width = 3;
    options.height = 1.5;
    failed |= Write_Picture_Record(f, 3, 1.5, picture.c_str(), &options);
    failed |= Write_Graphic_Block_End(f);

    // The printer properties: saved, changed for the next page, restored.
    failed |= Write_Push_Printer_Props(f);
    KVL_PRINTER_PROPS change;
    Init_Printer_Props(&change, KVL_PROPS_SET_NUMBERS | KVL_PROPS_DERIVE_BASE);
    Set_Printer_Prop_Int(&change, 18, 5);
    Set_Printer_Prop_Int(&change, 15, 1);
    Set_Printer_Prop_Text(&change, 1, "S.");
    failed |= Write_SETPRTPROPS(f, &change);
    failed |= KVL_Print_Text(f, "%s", CP850("Seite nach der Änderung der Druckereigenschaften"));
    failed |= KVL_End_Text(f);
    failed |= Write_Pop_Printer_Props(f);
    failed |= KVL_Print_Text(f, "%s", CP850("Seite nach dem Zurücksetzen"));
    failed |= KVL_End_Text(f);
    return failed ? 1 : 0;
}

int write_picture_info(const char* path, const std::string& picture) {
    KVL_PICTURE_INFO info;
    Default_Picture_Info(&info);
    const size_t slash = picture.find_last_of('/');
    std::snprintf(info.name, sizeof info.name, "%s",
                  picture.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    std::vector<uint32_t> px;
    if (plat_png_read(picture.c_str(), px, &info.width, &info.height) != 0) return 1;
    info.width_cm = info.width / double(info.resolution) * 2.54;
    info.height_cm = info.height / double(info.resolution) * 2.54;
    FILE* f = std::fopen(path, "w");
    if (!f) return 1;
    int ok = Write_Picture_Info(f, &info);
    if (std::fclose(f) != 0) ok = 0;
    return ok ? 0 : 1;
}

int write_devmode(const char* block_path, const char* path) {
    FILE* in = std::fopen(block_path, "rb");
    if (!in) return 1;
    std::vector<unsigned char> block;
    int c;
    while ((c = std::fgetc(in)) != EOF)
        block.push_back(static_cast<unsigned char>(c));
    std::fclose(in);
    if (block.size() < 40 ||
        block.size() != size_t(Devmode_Size(block.data()) + Devmode_Driver_Extra(block.data()))) {
        std::fputs("kvlwrite-demo: der Block passt nicht zu dmSize und dmDriverExtra\n", stderr);
        return 1;
    }
    FILE* f = std::fopen(path, "w");
    if (!f) return 1;
    int ok = Write_DEVMODE(f, block.data());
    if (std::fclose(f) != 0) ok = 0;
    if (!ok || !(f = std::fopen(path, "r"))) return 1;
    unsigned char* back = Read_DEVMODE(f);
    std::fclose(f);
    const bool same = back && std::memcmp(back, block.data(), block.size()) == 0;
    Free_If_Set(back);
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Init_Tool_Runtime();
    const char* list = nullptr;
    const char* info = nullptr;
    const char* devmode_block = nullptr;
    const char* devmode_out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--picture-info") == 0 && i + 1 < argc)
            info = argv[++i];
        else if (std::strcmp(argv[i], "--devmode") == 0 && i + 2 < argc)
            devmode_block = argv[++i], devmode_out = argv[++i];
        else if (!list && argv[i][0] != '-')
            list = argv[i];
        else
            return usage();
    }
    if (!list) return usage();
    std::string picture = list;
    const size_t dot = picture.find_last_of('.');
    if (dot != std::string::npos && picture.find('/', dot) == std::string::npos)
        picture.resize(dot);
    picture += ".png";
    if (!write_picture(picture)) {
        std::fprintf(stderr, "kvlwrite-demo: %s nicht schreibbar\n", picture.c_str());
        return 1;
    }
    FILE* f = std::fopen(list, "wb");
    if (!f) {
        std::fprintf(stderr, "kvlwrite-demo: %s nicht schreibbar\n", list);
        return 1;
    }
    int result = write_list(f, picture);
    if (std::fclose(f) != 0) result = 1;
    if (info && write_picture_info(info, picture)) result = 1;
    if (devmode_block && write_devmode(devmode_block, devmode_out)) result = 1;
    return result;
}
