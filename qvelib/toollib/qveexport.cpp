// Export objects, their payloads, parameter links and quantity tables.
#include "qveexport.h"

#include "qxp_int.h"
#include "text_int.h"

#include "qvetext.h"

#include <cmath>
#include <cstring>

namespace {

// Given to each allocation and release below together with the line and the function name.
const char kModule[] = "qveexport";

// The leading 1 is the payload type number: Write_QVEExportObject puts it in the stream,
// Get_Payload_Callbacks maps it back to this table, and Get_QVEExportObject_Cut_Data tests for it.
// The three must agree.
const QVEEXPORT_PAYLOAD_FCT kPointOnBeam = {1, create_PointOnBeam_Data, destroy_PointOnBeam_Data,
                                            lies_PointOnBeam_Data, write_PointOnBeam_Data};

// Rotations are shown in per mille and the shear and moment axes with the
// product's subscript glyphs (bytes 0xC1 and 0xD3 of its fonts). Torsion
// and bending moments are kNm: the quantity tables are labels only.
const char kPerMille[] = "\x89";
// The numbers in the third column run from 0 to 11 here and from 12 to 23 in kTableB. Only 24, for
// kmod, stands in both tables.
const QVEEXPORT_KIND kTableA = {{{"ul", "mm", 0},
                                 {"um", "mm", 1},
                                 {"un", "mm", 2},
                                 {"vl", kPerMille, 3},
                                 {"vm", kPerMille, 4},
                                 {"vn", kPerMille, 5},
                                 {"N", "kN", 6},
                                 {"V\xC1", "kN", 7},
                                 {"V\xD3", "kN", 8},
                                 {"T", "kNm", 9},
                                 {"M\xC1", "kNm", 10},
                                 {"M\xD3", "kNm", 11},
                                 {"kmod", "-", 24}}};
const QVEEXPORT_KIND kTableB = {{{"ur", "mm", 12},
                                 {"us", "mm", 13},
                                 {"ut", "mm", 14},
                                 {"vr", kPerMille, 15},
                                 {"vs", kPerMille, 16},
                                 {"vt", kPerMille, 17},
                                 {"APr", "kN", 18},
                                 {"APs", "kN", 19},
                                 {"APt", "kN", 20},
                                 {"AMr", "kNm", 21},
                                 {"AMs", "kNm", 22},
                                 {"AMt", "kNm", 23},
                                 {"kmod", "-", 24}}};

// Gate for the Int0, Double12, Label and Comment getters. Kinds 2 and 3 pass; kinds 0 and 1 and
// the -1 of an unset key do not, so those getters answer 0 or null even when the link holds
// values.
bool has_texts(const QVEExportParamLink* link)
{
    return link && (link->key[QXP_KEY_KIND] == 2 || link->key[QXP_KEY_KIND] == 3);
}

// Releases what the object owns but leaves the object itself to the caller. The payload goes back
// through its own table, because only the table knows the payload's layout. The pointers are reset
// afterwards, so a second call finds nothing to free.
void free_object_parts(QVEExportObject* object)
{
    if (object->payload && object->payload_table && object->payload_table->destroy)
        object->payload_table->destroy(object->payload, object->payload_table);
    object->payload = nullptr;
    Destroy_QVEName(&object->name);
    Destroy_QVEParam(&object->block);
    Free_With_Source(kModule, __LINE__, __func__, object->comment);
    object->comment = nullptr;
}

} // namespace

// ---- Point-on-bar payload ---------------------------------------------------------

void* create_PointOnBeam_Data(int nonzero)
{
    // A zero argument asks for no record; lies_PointOnBeam_Data passes 1 to get one.
    if (!nonzero) return nullptr;
    auto* data = static_cast<QVEPointOnBeamData*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(QVEPointOnBeamData)));
    if (!data) return nullptr;
    // Bit 0 of the flags tells whether the block is in use. The block is cleared at once, so that
    // destroy_PointOnBeam_Data can run on a record whose reading failed halfway.
    data->flags = 0;
    Clear_QVEParam(&data->block);
    return data;
}

void destroy_PointOnBeam_Data(void* payload, const QVEEXPORT_PAYLOAD_FCT*)
{
    auto* data = static_cast<QVEPointOnBeamData*>(payload);
    if (!data) return;
    Destroy_QVEParam(&data->block);
    Free_With_Source(kModule, __LINE__, __func__, data);
}

// Reads the flags and, only when bit 0 is set, a parameter block: flags 1 or 3 are followed by
// counts and values, flags 0 or 2 by nothing. Any failure destroys the half-read record and gives
// null, so no partial payload gets out.
void* lies_PointOnBeam_Data(FILE* stream, QVEExportObject*)
{
    if (!stream) return nullptr;
    auto* data = static_cast<QVEPointOnBeamData*>(create_PointOnBeam_Data(1));
    if (!data) return nullptr;
    if (std::fscanf(stream, " %d", &data->flags) != 1 ||
        ((data->flags & 1) && !Read_QVEParam(stream, 0, 0, 0, &data->block, QVEPARAM_STREAM_COUNTS))) {
        destroy_PointOnBeam_Data(data, &kPointOnBeam);
        return nullptr;
    }
    return data;
}

// Must mirror lies_PointOnBeam_Data: the block goes out only under bit 0, since the reader expects
// one only then. The end marker is added by Write_QVEExportObject.
int write_PointOnBeam_Data(FILE* stream, const void* payload, const QVEEXPORT_PAYLOAD_FCT*)
{
    auto* data = static_cast<const QVEPointOnBeamData*>(payload);
    if (!stream || !data) return 0;
    std::fprintf(stream, "%d\n", data->flags);
    if ((data->flags & 1) && !Write_QVEParam(stream, &data->block)) return 0;
    return std::ferror(stream) ? 0 : 1;
}

const QVEEXPORT_PAYLOAD_FCT* Get_Payload_Callbacks(int payload_type)
{
    return payload_type == 1 ? &kPointOnBeam : nullptr;
}

// ---- Export objects ---------------------------------------------------------------

int Write_QVEExportObject(FILE* stream, const QVEExportObject* object)
{
    if (!stream || !object) return 0;
    std::fputc('\n', stream);
    if (!Write_QVEName(stream, &object->name)) return 0;
    int32_t payload_type = object->payload_table ? object->payload_table->type : 0;
    // Type number and comment bit share one integer, and Read_QVEExportObject masks the bit off
    // again. A new payload type number must therefore leave that bit free.
    std::fprintf(stream, "%d\n", payload_type + (object->comment ? QVEEXPORT_OBJECT_COMMENT : 0));
    if (!Write_QVEParam(stream, &object->block)) return 0;
    // The comment stands between the block and the payload. The marker line behind it is what the
    // reader seeks before it goes on to the payload.
    if (object->comment) {
        if (Write_Text_Block(stream, object->comment) < 0) return 0;
        std::fputs("#QXP_OBJECT_EOC\n", stream);
    }
    if (object->payload_table) {
        if (object->payload_table->write &&
            !object->payload_table->write(stream, object->payload, object->payload_table))
            return 0;
        // Written under the same condition as the reader's search for it. Without the marker that
        // search would run on into the objects that follow.
        if (payload_type != 0) std::fprintf(stream, "\n%s\n", "#QXP_OBJECT_EOD");
    }
    return std::ferror(stream) ? 0 : 1;
}

// The caller owns the result and releases it with Free_QVEExportObject. Null means that the name,
// the type number or the block did not read. A payload that does not read is no failure: the
// object then comes back with a null payload, as it does for a type without callbacks.
QVEExportObject* Read_QVEExportObject(FILE* stream)
{
    if (!stream) return nullptr;
    auto* object = static_cast<QVEExportObject*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(QVEExportObject)));
    if (!object) return nullptr;
    // Every owned pointer gets a defined value before the first read, because the failure path
    // below frees whatever these fields hold.
    Clear_QVEName(&object->name);
    Clear_QVEParam(&object->block);
    object->payload_table = nullptr;
    object->payload = nullptr;
    object->comment = nullptr;
    int payload_type;
    if (!Read_QVEName(stream, &object->name) || std::fscanf(stream, " %d", &payload_type) != 1 ||
        !Read_QVEParam(stream, 0, 0, 0, &object->block, QVEPARAM_STREAM_COUNTS)) {
        Free_QVEExportObject(object);
        return nullptr;
    }
    bool has_comment = payload_type & QVEEXPORT_OBJECT_COMMENT;
    // Without the bit removed, the number would match no callback table.
    payload_type &= ~QVEEXPORT_OBJECT_COMMENT;
    if (has_comment) {
        object->comment = Read_Text_Block(stream);
        Seek_Marker_Line(stream, "#QXP_OBJECT_EOC", 0);
    }
    object->payload_table = Get_Payload_Callbacks(payload_type);
    if (object->payload_table && object->payload_table->read)
        object->payload = object->payload_table->read(stream, object);
    // The end marker lets a reader pass over payloads it does not know.
    if (payload_type != 0) Seek_Marker_Line(stream, "#QXP_OBJECT_EOD", 0);
    return object;
}

int Free_QVEExportObject(QVEExportObject* object)
{
    if (!object) return 0;
    free_object_parts(object);
    Free_With_Source(kModule, __LINE__, __func__, object);
    return 1;
}

// The text stays the object's property and is null when there is none.
const char* Get_QVEExportObject_Comment(const QVEExportObject* object)
{
    return object ? object->comment : nullptr;
}

// Integer 2 of the block is handed out for cuts and points only. A result of 0 can also mean
// another object type or a block with fewer than three integers.
int32_t Get_QVEExportObject_Int2(const QVEExportObject* object)
{
    if (!object || (object->name.type != QVEEXPORT_CUT && object->name.type != QVEEXPORT_POINT)) return 0;
    return Get_QVEParam_Int(&object->block, 2);
}

// A result of 1 does not promise data. An object with a payload gives 1 and a zeroed record with
// null text when it is no cut, has another payload type or has flag bit 0 clear. Once data is
// filled in, the text is not null; it points into the payload's block or at a constant, so it must
// not be freed or outlive the object.
int Get_QVEExportObject_Cut_Data(const QVEExportObject* object, QVEExportCutData* cut)
{
    if (!cut) return 0;
    std::memset(cut, 0, sizeof *cut);
    cut->text = nullptr;
    if (!object || !object->payload) return 0;
    // Only the point-on-bar payload carries cut data.
    if (object->name.type != QVEEXPORT_CUT || !object->payload_table || object->payload_table->type != 1)
        return 1;
    auto* data = static_cast<const QVEPointOnBeamData*>(object->payload);
    if (!(data->flags & 1)) return 1;
    // The getters give 0 for an index the block does not hold, so a short block needs no check
    // here.
    for (int i = 0; i < 5; ++i) cut->ints[i] = Get_QVEParam_Int(&data->block, i);
    for (int i = 0; i < 8; ++i) cut->doubles[i] = Get_QVEParam_Double(&data->block, i);
    const char* text = Get_QVEParam_String(&data->block, 0);
    cut->text = text ? text : "";
    return 1;
}

// Fills 12 doubles: the origin in 0 to 2, then three axes of three components each. The preset,
// origin zero and unit axes, is stored first, so it remains for a null object (result 0) and for
// types other than cut and point (result 1).
int Get_QVEExportObject_Axes(const QVEExportObject* object, double axes[12], int mode, int transpose)
{
    if (!axes) return 0;
    static const double kPreset[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(axes, kPreset, sizeof kPreset);
    if (!object) return 0;
    const QVEParam* b = &object->block;
    if (object->name.type == QVEEXPORT_CUT) {
        // A cut's block keeps the origin in doubles 1 to 3, the axes in 4 to 12 and a turning
        // angle in radians in 13. Double 0 is not part of the axes.
        for (int i = 0; i < 3; ++i) axes[i] = Get_QVEParam_Double(b, 1 + i);
        double angle = Get_QVEParam_Double(b, 13);
        bool turned = std::fabs(angle) > 1e-10;
        double c = std::cos(angle), s = std::sin(angle);
        // Mode 2 ignores the stored axes and turns the unit axes instead. Mode 1 turns the stored
        // ones, and the other modes return them unturned.
        if (mode != 2) {
            for (int i = 0; i < 9; ++i) axes[3 + i] = Get_QVEParam_Double(b, 4 + i);
            if (mode == 1 && turned)
                for (int r = 0; r < 3; ++r) {
                    double* row = axes + 3 + 3 * r;
                    // Both old values are saved first, since row[1] is overwritten before row[2]
                    // is computed. With a quarter turn (c = 0, s = 1) the row 0, 1, 0 becomes 0,
                    // 0, 1.
                    double y = row[1], z = row[2];
                    row[1] = y * c - z * s;
                    row[2] = z * c + y * s;
                }
        } else if (turned) {
            // The same result as mode 1 gives for unit axes: 0, 1, 0 turns into 0, c, s and 0, 0,
            // 1 into 0, -s, c. The first axis stays 1, 0, 0 from the preset.
            double second[3] = {0, c, s}, third[3] = {0, -s, c};
            std::memcpy(axes + 6, second, sizeof second);
            std::memcpy(axes + 9, third, sizeof third);
        }
    } else if (object->name.type == QVEEXPORT_POINT) {
        for (int i = 0; i < 12; ++i) axes[i] = Get_QVEParam_Double(b, i);
    }
    // Swaps rows and columns of the axes only; the origin is untouched. Starting c at r + 1 swaps
    // each pair once: cells 4 and 6, 5 and 9, 8 and 10. A full double loop would swap them back.
    if (transpose == 1)
        for (int r = 0; r < 3; ++r)
            for (int c = r + 1; c < 3; ++c) {
                double t = axes[3 + 3 * r + c];
                axes[3 + 3 * r + c] = axes[3 + 3 * c + r];
                axes[3 + 3 * c + r] = t;
            }
    return 1;
}

// ---- Parameter links ---------------------------------------------------------------

QVEExportParamLink* Create_QVEExportParamLink(void)
{
    auto* link = static_cast<QVEExportParamLink*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(QVEExportParamLink)));
    if (link) Init_QVEExportParamLink(link);
    return link;
}

// For raw or emptied memory: the pointers are overwritten and the values cleared without a
// release, so a link that holds values must be destroyed first.
void Init_QVEExportParamLink(QVEExportParamLink* link)
{
    if (!link) return;
    link->object = nullptr;
    link->owner = nullptr;
    link->item = nullptr;
    link->kind = nullptr;
    Preset_Link_Key(link);
}

// A key full of -1 used as a pattern matches every link, see Match_Link_Key. The values are
// forgotten, not freed.
void Preset_Link_Key(QVEExportParamLink* link)
{
    if (!link) return;
    for (int i = 0; i < QXP_KEY_WORDS; ++i) link->key[i] = -1;
    Clear_QVEParam(&link->values);
}

// Only the values belong to the link. Object, owner, item and kind are borrowed from the file, its
// group records and the static tables.
int Free_QVEExportParamLink(QVEExportParamLink* link)
{
    if (!link) return 0;
    Destroy_QVEParam(&link->values);
    Free_With_Source(kModule, __LINE__, __func__, link);
    return 1;
}

// An index outside the key gives 0, whereas a word that was never set gives -1.
int32_t Get_Link_Key(const QVEExportParamLink* link, int i)
{
    if (!link || i < 0 || i >= QXP_KEY_WORDS) return 0;
    return link->key[i];
}

// A -1 in the pattern accepts any value; a -1 in the key is met only by such a wildcard. A pattern
// of -1, 5 and otherwise -1 takes each key whose second word is 5. A null pattern matches
// everything, even a null key.
int Match_Link_Key(const int32_t* key, const int32_t* pattern)
{
    if (!pattern) return 1;
    if (!key) return 0;
    for (int i = 0; i < QXP_KEY_WORDS; ++i)
        if (pattern[i] != -1 && pattern[i] != key[i]) return 0;
    return 1;
}

int Read_Link_Key(FILE* stream, QVEExportParamLink* link)
{
    if (!stream || !link) return 0;
    // The same link is read into again while others are passed over, so words of the previous key
    // must not survive a shorter line.
    for (int i = 0; i < QXP_KEY_WORDS; ++i) link->key[i] = -1;
    for (int i = 0; i < QXP_KEY_WORDS; ++i) {
        int value;
        if (!Scan_Int(stream, &value)) return 0;
        int next = std::fgetc(stream);
        link->key[i] = value;
        // A line may end early: 7|2 sets the first two words and leaves the others at -1.
        if (next == '\n') return 1;
        if (next != '|') return 0;
        // A further separator after the last word announces words this reader has no place for.
        // They are skipped, and the key still counts as read.
        if (i == QXP_KEY_WORDS - 1) {
            Skip_Rest_of_Line(stream);
            return 1;
        }
    }
    return 0;
}

// Reads one key after another into the same link until one fits the pattern, then reads the
// values. A broken key ends the search even if it would not have matched, since the two breaks
// share the exit with -1.
int Read_QVEExportParamLink_At(FILE* stream, const int32_t* pattern, QVEExportParamLink* link, long* stop_at)
{
    if (!stream || !link) return 0;
    for (;;) {
        if (!Seek_Marker_Line(stream, "<QXP", 0)) return 0;
        if (!Read_Link_Key(stream, link)) break;
        // The values of a link passed over are skipped by the marker search.
        if (Match_Link_Key(link->key, pattern)) {
            // Read_QVEParam clears its block without freeing it, so older values have to go first.
            Destroy_QVEParam(&link->values);
            if (Read_QVEParam(stream, 0, 0, 0, &link->values, QVEPARAM_STREAM_COUNTS)) return 1;
            break;
        }
    }
    if (stop_at) *stop_at = std::ftell(stream);
    return -1;
}

// Folds the broken link into the plain 0, for callers that need not tell it from the end.
int Read_QVEExportParamLink(FILE* stream, const int32_t* pattern, QVEExportParamLink* link)
{
    return Read_QVEExportParamLink_At(stream, pattern, link, nullptr) > 0 ? 1 : 0;
}

int Write_QVEExportParamLink(FILE* stream, const QVEExportParamLink* link)
{
    if (!stream || !link) return 0;
    std::fputs("<QXP\n", stream);
    // All words are written, also those at -1, because a word is known by its position alone.
    for (int i = 0; i < QXP_KEY_WORDS; ++i)
        std::fprintf(stream, "%d%c", link->key[i], i + 1 < QXP_KEY_WORDS ? '|' : '\n');
    if (!Write_QVEParam(stream, &link->values)) return 0;
    return std::ferror(stream) ? 0 : 1;
}

int Match_QVEExportObject(const QVEExportObject* object, const int32_t* key)
{
    if (!object || !key) return 0;
    return object->name.ID == key[QXP_KEY_OBJECT_ID] &&
                   static_cast<int32_t>(object->name.type) == key[QXP_KEY_OBJECT_TYPE]
               ? 1
               : 0;
}

// Kinds 0 and 2 share a table, as do 1 and 3. Any other kind gives null, and Read_QVEExportFile
// drops a link without a table.
const QVEEXPORT_KIND* Get_Kind_Descriptor(int kind)
{
    if (kind == 0 || kind == 2) return &kTableA;
    if (kind == 1 || kind == 3) return &kTableB;
    return nullptr;
}

const QVEEXPORT_KIND* Get_Link_Kind_Descriptor(const QVEExportParamLink* link)
{
    return link ? Get_Kind_Descriptor(link->key[QXP_KEY_KIND]) : nullptr;
}

int32_t Get_QVEExportParam_Int0(const QVEExportParamLink* link)
{
    return has_texts(link) ? Get_QVEParam_Int(&link->values, 0) : 0;
}

double Get_QVEExportParam_Double12(const QVEExportParamLink* link)
{
    return has_texts(link) ? Get_QVEParam_Double(&link->values, 12) : 0.0;
}

const char* Get_QVEExportParam_Label(const QVEExportParamLink* link)
{
    return has_texts(link) ? Get_QVEParam_String(&link->values, 0) : nullptr;
}

const char* Get_QVEExportParam_Comment(const QVEExportParamLink* link)
{
    // A negative first order word means that the link has no comment, whatever string 1 holds.
    if (!has_texts(link) || link->key[QXP_KEY_ORDER_1] < 0) return nullptr;
    return Get_QVEParam_String(&link->values, 1);
}
