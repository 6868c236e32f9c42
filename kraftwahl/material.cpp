// The material bit of a cut and its one-line material and cross-section
// text.
#include "kraftwahl.h"

#include <plat/text.h>

#include <cstdarg>

namespace {

// Turns the cut data of an exported object into one German line of material and cross-section and
// into a material bit. Describe_Cut_Material fetches the data, and Format_Cut_Material lets the
// material code choose the word, the bit and one of three cross-section writers. The writers
// append to one shared string, and the meaning of their dimension array changes with the shape
// code. The result goes through Set_Cut_Material to the cut being loaded, so Add_Cut must have run
// for that cut before.
struct Material {
    const char* word;
    int32_t bit;
};

// Each bit is a separate power of two, so one mask can hold several materials. The bits do not
// follow the codes throughout: code 8 gives 256, because 128 is taken by the codes not listed
// here.
Material material_of(int code) {
    switch (code) {
    case 1:
        return {"Holz", 1};
    case 2:
        return {"Stahl", 2};
    case 3:
        return {"Stahlbeton", 4};
    case 4:
        return {"allgemein", 8};
    case 5:
        return {CP850("allgemein-dünnwandig"), 16};
    case 6:
        return {"allgemein-dickwandig", 32};
    case 7:
        return {"Spannbeton", 64};
    case 8:
        return {"Aluminium", 256};
    default:
        return {"unbekannt", 128};
    }
}

// Indexed by the shape code 1 to 14; entry 0 also serves every code outside that range, so a new
// shape needs its name here and a wider range check in steel_part.
const char* const kShapeNames[15] = {"?????",
                                     "I-Querschnitt",
                                     "T-Querschnitt",
                                     "U-Querschnitt",
                                     "M-Querschnitt",
                                     "L-Querschnitt",
                                     "Z-Querschnitt",
                                     "Rohr",
                                     "doppeltsymm. Kasten",
                                     "Pi-Querschnitt",
                                     "einfachsymm. Kasten",
                                     "Flacheisen",
                                     "Rundstahl",
                                     "allg. I-Querschnitt",
                                     "gedrehter I-Querschnitt"};

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed buffer first and repeats the work in a string of the exact size only when
// the text does not fit, so a long cross-section name is not cut off.
void append(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[600];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // The count leaves out the terminator: 599 characters still fit into the 600 bytes, 600 do
    // not.
    if (static_cast<size_t>(n) < sizeof buffer) {
        out += buffer;
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, 0);
    // The first pass has used up the argument list, so it must be started again before the second.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    big.resize(static_cast<size_t>(n));
    out += big;
}

// Some printed sizes are sums of stored parts. For shape 2 with d[1]=30 and d[3]=12 the text gives
// d=42.0cm, and shape 3 adds d[0], d[2] and d[4] to the total depth.
void timber_part(std::string& out, int shape, const double* d, const char* name) {
    if (shape < 0)
        out += "Allgemeiner Querschnitt";
    else if (shape == 1)
        append(out, "Rechteck mit b=%.1fcm, d=%.1fcm", d[0], d[1]);
    else if (shape == 2)
        append(out, "Plattenbalken mit b=%.1fcm, d=%.1fcm, bo=%.1fcm, do=%.1f cm", d[2],
               d[1] + d[3], d[0], d[3]);
    else if (shape == 3)
        append(out, "Doppel-T mit b=%.1fcm, d=%.1f cm, bo=%.1fcm, do=%.1fcm, bu=%.1fcm, du=%.1fcm",
               d[3], d[0] + d[2] + d[4], d[1], d[0], d[5], d[4]);
    else if (shape == 4)
        append(out, "Kreis mit d = %.1f cm", d[0]);
    else if (shape == 99)
        append(out, "Benutzerdefinierter Querschnitt aus R7-DUNO: %s", name);
    else
        out += "?????";
}

// The order of the tests decides: shape 99 wins over a profile number, and a profile number above
// 0 wins over the shape, whose dimensions are then not printed.
void steel_part(std::string& out, int profile, int shape, const double* d, const char* name) {
    if (shape == 99) {
        append(out, "benutzerdefinierter Querschnitt aus R7-DUNO:  %s", name);
        return;
    }
    if (profile > 0) {
        append(out, "Profil:  %s", name);
        return;
    }
    out += kShapeNames[shape >= 0 && shape <= 14 ? shape : 0];
    out += " (typisiert) mit ";
    switch (shape) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 14:
        append(out, "h=%.1fcm, s=%.1fcm, b=%.1fcm, t=%.1fcm", d[0], d[2], d[1], d[3]);
        break;
    case 7:
        // The pipe is stored as diameter and wall but printed as radii: d[0]=20 and d[2]=1 give
        // ra=10.0cm, ri=9.0cm.
        append(out, "ra=%.1fcm, ri=%.1fcm", d[0] / 2, d[0] / 2 - d[2]);
        break;
    case 8:
        // For shapes 8, 9 and 10 the printed s is half of d[6], so d[6]=2.4 appears as s=1.2cm.
        append(out, CP850("h=%.1fcm, s=%.1fcm, b=%.1fcm, bü=%.1fcm, t=%.1fcm"), d[7], d[6] / 2,
               d[4], d[2], d[5]);
        break;
    case 9:
        append(out,
               CP850("h=%.1fcm, s=%.1fcm, bo=%.1fcm, boü=%.1fcm, to=%.1fcm, bu=%.1fcm, buü=%.1fcm, "
                     "tu=%.1fcm"),
               d[7], d[6] / 2, d[4], d[2], d[5], d[0], d[3], d[1]);
        break;
    case 10:
        append(out,
               CP850("h=%.1fcm, s=%.1fcm, bo=%.1fcm, boü=%.1fcm, to=%.1fcm, tuü=%.1fcm, tu=%.1fcm"),
               d[7], d[6] / 2, d[4], d[1], d[5], d[3], d[2]);
        break;
    case 11:
        append(out, "h=%.1fcm, b=%.1fcm", d[0], d[1]);
        break;
    case 12:
        append(out, "d=%.1fcm", d[0]);
        break;
    case 13:
        append(out, "h=%.1fcm, s=%.1fcm, bo=%.1fcm, to=%.1fcm, bu=%.2fcm, tu=%.1fcm", d[0], d[3],
               d[4], d[1], d[5], d[2]);
        break;
    default:
        out += "?????";
        break;
    }
}

// Shape 2 is called Unterzug unless d[2] exceeds d[0]: a web of 30 under a plate of 120 gives
// Unterzug.
void concrete_part(std::string& out, int shape, const double* d, const char* name) {
    if (shape < 0)
        out += "Allgemeiner Querschnitt";
    else if (shape == 1)
        append(out, "Rechteck mit b=%.1fcm, h=%.1fcm", d[0], d[1]);
    else if (shape == 2)
        append(out,
               "Plattenbalken (%szug) mit bSteg=%.1fcm, hgesamt=%.1fcm, bPlatte=%.1fcm, hPlatte= "
               "%.1fcm",
               d[2] > d[0] ? CP850("Über") : "Unter", d[2], d[1], d[0], d[3]);
    else if (shape == 3)
        append(out,
               CP850("Doppel-T mit bSteg=%.1fcm, hgesamt=%.1fcm, bPlatte=%.1fcm, hPlatte=%.1fcm, "
                     "bFuß=%.1fcm, "
                     "hFuß=%.1fcm"),
               d[3], d[0] + d[2] + d[4], d[1], d[0], d[5], d[4]);
    else if (shape == 4) {
        // d[1] is the inner radius; zero or less means a full circle.
        if (d[1] <= 0)
            append(out, "Kreis mit r=%.1fcm", d[0]);
        else
            append(out, CP850("Kreisring mit raußen=%.1fcm, rinnen=%.1fcm"), d[0], d[1]);
    } else if (shape == 5)
        out += "Polygonaler Querschnitt";
    else if (shape == 99)
        append(out, "Benutzerdefinierter Querschnitt aus R7-DUNO:  %s", name);
    else
        out += "?????";
}

} // namespace

// Null data is read as all zeros, which gives code 0, the word unbekannt, bit 128 and nothing
// after "Querschnitt: ".
int32_t Format_Cut_Material(const QVEExportCutData* data, std::string* text) {
    QVEExportCutData zero{};
    if (!data) data = &zero;
    int code = data->ints[0], profile = data->ints[1], shape = data->ints[2];
    const char* name = data->text && *data->text ? data->text : "?????";
    Material material = material_of(code);
    std::string out = "Material: ";
    out += material.word;
    out += ",  Querschnitt: ";
    // Codes share writers: 6 uses the timber texts, 5 and 8 the steel texts. Codes 4, 7 and
    // unknown ones leave the cross-section part empty.
    switch (code) {
    case 1:
    case 6:
        timber_part(out, shape, data->doubles, name);
        break;
    case 2:
    case 5:
    case 8:
        steel_part(out, profile, shape, data->doubles, name);
        break;
    case 3:
        concrete_part(out, shape, data->doubles, name);
        break;
    default:
        break;
    }
    // The text may be null for a caller that wants only the bit.
    if (text) *text = out;
    return material.bit;
}

void Describe_Cut_Material(const QVEExportParamLink* link) {
    const QVEExportObject* object = link ? link->object : nullptr;
    // Points and objects without payload are left alone; their cut keeps material bit 0 and a null
    // description from its zeroed record.
    if (!object || !object->payload || object->name.type != QVEEXPORT_CUT) return;
    QVEExportCutData data;
    Get_QVEExportObject_Cut_Data(object, &data);
    std::string text;
    int32_t bit = Format_Cut_Material(&data, &text);
    Set_Cut_Material(bit, text.c_str());
}
