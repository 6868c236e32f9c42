// nachweise-probe: the verification records at work.
//
//   nachweise-probe tree FILE [--all-kinds [--daten ORDNER]]
//   nachweise-probe lgrp FILE.qxp TEXT
//   nachweise-probe payload rule|group|data FILE
//   nachweise-probe rbtree N asc|desc|random [dup]
//   nachweise-probe texts|model|def|values ...  (the program's own model,
//                                              nachweise/tool/probe_model.cpp)
//
// tree reads the action and verification groups that follow "#QXP_EINWNCHW"
// (or the file's start) with the export file's kind tables and prints them
// as an indented tree; with --all-kinds a verification group of kind 100
// carries the global factors, a verification of a kind other than 0 its
// data and a load-collective group of kind 100 a generation rule, and their
// payloads are printed too; a rule group's collectives are generated on its
// first count through nachweis.def (in ORDNER) and printed read back. lgrp reads a load-group text against the file's
// actions and writes it back; payload reads a payload text and writes it in
// the current version. rbtree inserts N keys and prints the number
// of nodes, the height and the black height.
// Output is code page 850, UTF-8 on a terminal; messages reach stderr.
#include "nachweis.h"
#include "nwdef.h"
#include "nwlkgen.h"
#include "nwmodel.h"
#include "nwpayload.h"
#include "nwtexts.h"
#include "qvecurob.h"
#include "qvefont.h"
#include "qvenumber.h"
#include "qvetext.h"
#include "treecomp.h"

#include <plat/text.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Only the tree and rbtree commands gather their text here; lgrp and payload write straight to
// stdout.
std::string out;

void flush_out()
{
    plat_write_data(stdout, out);
    out.clear();
}

// Two spaces a level, so depth 3 gives six. The depth must not be negative, because the cast would
// turn it into a huge count.
void indent(int depth)
{
    out.append(size_t(depth) * 2, ' ');
}

// Leaves the line open, without a newline, so that each caller can append its own fields and end
// it. The bytes 0xAE and 0xAF are the code page 850 guillemets around the name; a null name prints
// as an empty one.
void name_line(int depth, const char* label, const QVEName& n)
{
    indent(depth);
    plat_appendf(out, "%s 0x%x %d (ID %d) \xae%s\xaf", label, n.type, n.number, n.ID, n.name ? n.name : "");
}

// Integers come first, then a slash, then the doubles. Of the strings only the count is shown, as
// the third number of the heading.
void block(int depth, const QVEParam& p)
{
    indent(depth);
    plat_appendf(out, "Block %d %d %d:", p.n_int, p.n_double, p.n_string);
    for (int i = 0; i < p.n_int; ++i) plat_appendf(out, " %d", p.ints[i]);
    plat_appendf(out, " /");
    for (int i = 0; i < p.n_double; ++i) plat_appendf(out, " %g", p.doubles[i]);
    plat_appendf(out, "\n");
}

// The text sits in one static buffer that the next call overwrites, so use it up before calling
// again; the callers here append it at once. The cast relies on the target starting with its
// QVEName. A null target prints as number 0, and any kind but TARGET_ACTION is labelled as a load
// case.
const char* target_text(int kind, const void* target)
{
    static char text[64];
    const QVEName* n = static_cast<const QVEName*>(target);
    std::snprintf(text, sizeof text, "%s %d", kind == TARGET_ACTION ? "Einwirkung" : "Lastfall", n ? n->number : 0);
    return text;
}

// Set in main before tree runs. It picks the kind table in read_groups and decides in tree which
// definitions are loaded and how the groups are released, so it must not change while a tree is
// being printed.
bool g_all_kinds = false;

const KIND_FCT* group_kinds(int kind)
{
    return kind == 100 ? &TROV_NACHWEIS_GRUPPE : nullptr;
}
const KIND_FCT* verification_kinds(int kind)
{
    return kind != 0 ? &NACHWEIS_DATA_FCT_0 : nullptr;
}
// Only kind 100 is replaced here; every other kind still goes to the export file's own table.
const KIND_FCT* load_group_kinds(int kind)
{
    return kind == 100 ? &TROV_LGRP_FCT_0 : QVEExport_Nachweis_Kinds()->load_collective_group(kind);
}
// The initialiser is positional: group, verification, then load-collective group. Swapping two
// entries would still compile, since the three functions have the same signature.
const NACHWEIS_KIND_TABLE kAllKinds = {group_kinds, verification_kinds, load_group_kinds};

// A payload text as its writer gives it, each line indented.
void payload_text(int depth, const std::function<void(FILE*)>& write)
{
    // The memory stream fills in buffer and length for good only when it is closed, so both are
    // read after fclose. The buffer then belongs to this function and goes back through free, once
    // the string has copied it.
    char* buffer = nullptr;
    size_t length = 0;
    FILE* f = open_memstream(&buffer, &length);
    if (!f) return;
    write(f);
    std::fclose(f);
    std::string text(buffer, length);
    std::free(buffer);
    // Splits at newlines: "a\nb\n" gives "| a" and "| b", with no empty line after the last
    // newline. A last line without a newline is printed too, and empty lines inside the text stay
    // as bare bars.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        indent(depth);
        out += "| " + text.substr(at, end - at) + "\n";
        at = end + 1;
    }
}

// Prints one extremisation with its elements and then calls itself for the nested ones, each a
// level deeper, so the indentation shows the nesting.
void extremisation(int depth, const Extremierung* x)
{
    name_line(depth, "Extremierung", x->name);
    plat_appendf(out, " Option %d\n", x->option);
    // The parameter block is printed only when the option bit announces it, not by looking at its
    // counts.
    if (x->option & OPTION_PARAM_BLOCK) block(depth + 1, x->param);
    for (int i = 0; i < Count_Extremierung_Elemente(x); ++i) {
        const ExtremierungsElement* e = Get_Extremierung_Element(x, i);
        indent(depth + 1);
        plat_appendf(out, "%s: %g %g %g %g\n", target_text(e->target_kind, e->target), e->values[0], e->values[1], e->values[2],
            e->values[3]);
    }
    for (int i = 0; i < Count_PtrArray(&x->subs); ++i)
        extremisation(depth + 1, static_cast<const Extremierung*>(Get_PtrArray_Item(&x->subs, i)));
}

void collective(int depth, const Lastkollektiv* lc)
{
    name_line(depth, "Lastkollektiv", lc->name);
    plat_appendf(out, " Option %d\n", lc->option);
    // Which bit announces the block depends on where the collective lives: one that belongs to a
    // group uses LGRP_OPTION_PARAM_BLOCK, one directly under a verification OPTION_PARAM_BLOCK.
    // Testing the wrong bit would drop the block or print one that was not announced.
    if (lc->option & (lc->group ? LGRP_OPTION_PARAM_BLOCK : OPTION_PARAM_BLOCK)) block(depth + 1, lc->param);
    for (int i = 0; i < Count_Lastkollektiv_Elemente(lc); ++i) {
        const LastkollektivElement* e = Get_Lastkollektiv_Element(lc, i);
        indent(depth + 1);
        plat_appendf(out, "%s: Faktor %g Kombination %g\n", target_text(e->target_kind, e->target), e->factor, e->coefficient);
    }
}

void actions_tree(const EinwirkungsGruppe* actions)
{
    plat_appendf(out, "Einwirkungen: %d\n", Count_EinwirkungsGruppe_Einwirkungen(actions));
    for (int a = 0; a < Count_EinwirkungsGruppe_Einwirkungen(actions); ++a) {
        const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(actions, a);
        name_line(1, "Einwirkung", action->name);
        plat_appendf(out, " Art %d\n", action->kind);
        indent(2);
        plat_appendf(out, "Flags 0x%x Typ %d Untertyp %d Code 0x%x\n", action->flags, action->type, action->subtype, action->code);
        for (int g = 0; g < Count_Einwirkung_TeilEinwirkungsGruppen(action); ++g) {
            const TeilEinwirkungsGruppe* group = Get_Einwirkung_TeilEinwirkungsGruppe(action, g);
            name_line(2, "Teilgruppe", group->name);
            plat_appendf(out, " Art %d Wert %d", group->kind, group->value);
            // A link is shown as the ID of the group it leads to, not followed, so each group is
            // printed once, under its own action.
            if (group->link) plat_appendf(out, " -> ID %d", group->link->name.ID);
            plat_appendf(out, "\n");
        }
        for (int i = 0; i < Count_Einwirkung_TeilEinwirkungen(action); ++i) {
            const TeilEinwirkung* p = Get_Einwirkung_TeilEinwirkung(action, i);
            // Imperfections and load cases share one list and are told apart by number alone:
            // above IMPERFEKTION_NUMBER_OFFSET it is an imperfection, while the offset itself
            // still counts as a load case.
            name_line(2, p->name.number > IMPERFEKTION_NUMBER_OFFSET ? "Imperfektion" : "Lastfall", p->name);
            plat_appendf(out, " Art %d Parameterart %d", p->kind, p->param_kind);
            if (p->group) plat_appendf(out, " Gruppe ID %d", p->group->name.ID);
            if (Count_PtrArray(&p->pictures)) plat_appendf(out, " Lastbilder %d", Count_PtrArray(&p->pictures));
            plat_appendf(out, "\n");
            if (p->param) block(3, *p->param);
        }
    }
}

void verifications_tree(const NachweisGruppe* group)
{
    plat_appendf(out, "Nachweise: %d Art %d\n", Count_NachweisGruppe_Nachweise(group), group->kind);
    if (group->kind) name_line(1, "Gruppe", group->name), plat_appendf(out, "\n");
    // The payload is an untyped pointer, and the table's address tells what it points to. The
    // comparison must therefore come before the cast; the same holds for the verification and
    // load-group payloads below.
    if (group->payload && group->table == &TROV_NACHWEIS_GRUPPE)
        payload_text(1, [&](FILE* f) {
            Write_TROV_NACHWEIS_GRUPPE(f, static_cast<const TROV_NACHWEIS_GRUPPE_RECORD*>(group->payload));
        });
    for (int i = 0; i < Count_NachweisGruppe_Nachweise(group); ++i) {
        const Nachweis* v = Get_NachweisGruppe_Nachweis(group, i);
        name_line(1, "Nachweis", v->name);
        plat_appendf(out, " Art %d\n", v->kind);
        if (v->payload && v->table == &NACHWEIS_DATA_FCT_0)
            payload_text(2, [&](FILE* f) { Write_Nachweis_Data(f, static_cast<const Nachweis_Data*>(v->payload)); });
        for (int x = 0; x < Count_Nachweis_Extremierungen(v); ++x) extremisation(2, Get_Nachweis_Extremierung(v, x));
        for (int k = 0; k < Count_Nachweis_Lastkollektive(v); ++k) collective(2, Get_Nachweis_Lastkollektiv(v, k));
        for (int g = 0; g < Count_Nachweis_LastkollektivGruppen(v); ++g) {
            const LastkollektivGruppe* lg = Get_Nachweis_LastkollektivGruppe(v, g);
            name_line(2, "Lastkollektivgruppe", lg->name);
            // This count may be the group's first, which is when a rule group makes its
            // collectives; the loop below then walks the finished list.
            plat_appendf(out, " Art %d: %d Lastkollektive\n", lg->kind, Count_LastkollektivGruppe_Lastkollektive(lg));
            if (lg->payload && lg->table == &TROV_LGRP_FCT_0)
                payload_text(3, [&](FILE* f) { Write_TROV_LGRP_FCT_0(f, lg->payload, &TROV_LGRP_FCT_0); });
            for (int k = 0; k < Count_LastkollektivGruppe_Lastkollektive(lg); ++k)
                collective(3, Get_LastkollektivGruppe_Lastkollektiv(lg, k));
        }
    }
}

// Opens the file at its groups: after "#QXP_EINWNCHW" when the file has
// that line, else at its start.
FILE* open_groups(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        plat_message(stderr, CP850("nachweise-probe: %s lässt sich nicht öffnen\n"), plat_utf8_to_cp850(path).c_str());
        return nullptr;
    }
    // A search that fails has already read through the file, so rewind goes back to the start and
    // also clears the end-of-file state.
    if (!Seek_Marker_Line(f, "#QXP_EINWNCHW", 0)) std::rewind(f);
    return f;
}

// Reads both groups from one stream, actions first, because the verifications are read against
// them. On true the caller owns both groups. On false both have been released and the file is
// closed, so the output pointers, left_open among them, may be used only after true. Without
// left_open the file is closed here in either case.
bool read_groups(const char* path, EinwirkungsGruppe** actions, NachweisGruppe** verifications, FILE** left_open)
{
    FILE* f = open_groups(path);
    if (!f) return false;
    *actions = Lies_EinwirkungsGruppe_With_Callbacks(f, QVEExport_Einwirkung_Kinds());
    *verifications = *actions ? Lies_NachweisGruppe_With_Callbacks(f, *actions, g_all_kinds ? &kAllKinds
                                                                                            : QVEExport_Nachweis_Kinds())
                              : nullptr;
    if (left_open)
        *left_open = f;
    else
        std::fclose(f);
    if (!*actions || !*verifications) {
        // The verifications go first, since they were read against the actions.
        Destroy_NachweisGruppe(*verifications);
        Destroy_EinwirkungsGruppe(*actions);
        plat_message(stderr, CP850("nachweise-probe: %s: Einwirkungen und Nachweise nicht lesbar\n"),
                     plat_utf8_to_cp850(path).c_str());
        if (left_open) std::fclose(f);
        return false;
    }
    return true;
}

// Loads what the generation needs, reads the groups, prints them and releases everything. Returns
// 0 once the tree is printed, and 1 when the definitions or the groups cannot be read.
int tree(const char* path)
{
    // The rule groups generate on their first count, through the
    // definitions: without them there is nothing to generate.
    // The definitions measure their panels in the raster font.
    if (g_all_kinds) Init_RFont();
    // Checked before the file is opened, so missing definitions end the command with a message and
    // not with a tree lacking its generated collectives.
    if (g_all_kinds && !Read_Nachweis_Def()) {
        const char* data = CurOb_Privat_Datapath();
        plat_message(stderr,
                     CP850("nachweise-probe: Ohne nachweis.def (im Datenpfad %s) lassen sich keine "
                           "Lastkollektive generieren; mit --daten ORDNER lässt sich der Ordner angeben.\n"),
                     data ? data : "(keiner)");
        return 1;
    }
    EinwirkungsGruppe* actions;
    NachweisGruppe* verifications;
    if (!read_groups(path, &actions, &verifications, nullptr)) return 1;
    // The generation reads the export file's groups through the texts.
    if (g_all_kinds) Set_Export_Groups(actions, verifications);
    actions_tree(actions);
    verifications_tree(verifications);
    flush_out();
    // The release follows the way the groups were held: those handed to Set_Export_Groups go
    // through Free_Export_Groups, together with the models and generation tables, while the plain
    // mode destroys its two groups directly. All text has been flushed by then, so nothing printed
    // depends on them.
    if (g_all_kinds) {
        Free_Export_Groups();
        Free_Verification_Model();
        Free_Action_Model();
        Free_Generation_Tables();
    } else {
        Destroy_NachweisGruppe(verifications);
        Destroy_EinwirkungsGruppe(actions);
    }
    return 0;
}

int lgrp(const char* qxp, const char* text_path)
{
    EinwirkungsGruppe* actions;
    NachweisGruppe* verifications;
    if (!read_groups(qxp, &actions, &verifications, nullptr)) return 1;
    // Starts as failure; only a payload that was read and also written back turns it into 0, and
    // every path still reaches the release at the end.
    int code = 1;
    FILE* f = std::fopen(text_path, "rb");
    if (!f) {
        plat_message(stderr, CP850("nachweise-probe: %s lässt sich nicht öffnen\n"), plat_utf8_to_cp850(text_path).c_str());
    } else {
        // The group lives on the stack with all other fields zeroed, and carries just what is
        // needed to write it: a number, the kind table and the payload. Only the payload is
        // destroyed, and that happens while the actions it was read against still exist.
        LastkollektivGruppe group{};
        group.name.number = 1;
        group.table = &CALC_LGRP_FCT_0;
        group.payload = Read_CALC_LGRP(f, &group, actions);
        std::fclose(f);
        if (group.payload && Write_LastkollektivGruppe(stdout, &group)) code = 0;
        DESTROY_CALC_LGRP_FCT_0(static_cast<CALC_LGRP*>(group.payload));
    }
    Destroy_NachweisGruppe(verifications);
    Destroy_EinwirkungsGruppe(actions);
    return code;
}

// Expects "rule", "group" or "data", which main has checked; any other word would be read as data.
// Each branch reads, writes to stdout and releases its record, whether or not the write succeeded.
int payload(const std::string& what, const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        plat_message(stderr, CP850("nachweise-probe: %s lässt sich nicht öffnen\n"), plat_utf8_to_cp850(path).c_str());
        return 1;
    }
    int ok = 0;
    if (what == "rule") {
        void* rule = TROV_LGRP_FCT_0_lies(f, nullptr, nullptr);
        ok = rule && Write_TROV_LGRP_FCT_0(stdout, rule, &TROV_LGRP_FCT_0);
        DESTROY_TROV_LGRP_FCT_0(static_cast<TROV_LGRP*>(rule));
    } else if (what == "group") {
        void* group = TROV_NACHWEIS_GRUPPE_lies(f, nullptr, nullptr);
        ok = group && Write_TROV_NACHWEIS_GRUPPE(stdout, static_cast<TROV_NACHWEIS_GRUPPE_RECORD*>(group));
        TROV_NACHWEIS_GRUPPE_destroy(group, &TROV_NACHWEIS_GRUPPE);
    } else {
        Nachweis_Data* data = Create_Nachweis_Data(0, 10, 10, nullptr);
        // A text that ends early keeps what was read, as a verification does.
        if (data) Read_Nachweis_Data(f, data);
        ok = data && Write_Nachweis_Data(stdout, data);
        Destroy_Nachweis_Data(data);
    }
    std::fclose(f);
    // Pushes out the written text first, so that on a shared terminal it stands before the error
    // message.
    std::fflush(stdout);
    if (!ok)
        plat_message(stderr, CP850("nachweise-probe: %s: Nutzdaten nicht lesbar\n"), plat_utf8_to_cp850(path).c_str());
    return ok ? 0 : 1;
}

// Compares instead of subtracting, because the difference of two ints can overflow and flip the
// order.
int compare_ints(const void* a, const void* b)
{
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Counts the nodes on the longest way down, so an empty subtree gives 0 and a single node 1. The
// end of a branch is the tree's nil node, not a null pointer.
int height(const RB_TREE* t, const RB_NODE* x)
{
    return x == t->nil ? 0 : 1 + std::max(height(t, x->left), height(t, x->right));
}

// Returns -1 for an unknown order, which main answers with the usage text, 1 when no tree could be
// created, and 0 otherwise.
int rbtree(int n, const std::string& order, bool dup)
{
    std::vector<int> keys(size_t(std::max(n, 0)));
    // With dup each key comes twice: n = 5 gives 0 0 1 1 2, the last key staying single when n is
    // odd.
    for (int i = 0; i < n; ++i) keys[i] = dup ? i / 2 : i;
    // The keys are already ascending, so "asc" needs no step and is only told apart from unknown
    // words. The random order uses the fixed seed 1, which makes runs repeatable.
    if (order == "desc")
        std::reverse(keys.begin(), keys.end());
    else if (order == "random")
        std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
    else if (order != "asc")
        return -1;
    RB_TREE* t = RBTreeCreate(compare_ints, nullptr, nullptr, 0);
    if (!t) return 1;
    int refused = 0;
    // The tree is given the addresses of the vector's elements, hence the loop by reference; the
    // vector must neither grow nor go away before RBTreeDestroy.
    for (int& k : keys) {
        int d = 0;
        // Counts an insertion as refused only when it returned nothing and also set the flag; a
        // failure without the flag is not counted.
        if (!RBTreeInsert(t, &k, nullptr, &d) && d) ++refused;
    }
    int black = 0;
    // Follows the left edge from the real root, which hangs to the left of the t->root node, and
    // counts the black nodes without nil. One path is enough, since every path of a red-black tree
    // holds equally many.
    for (const RB_NODE* x = t->root->left; x != t->nil; x = x->left) black += x->red ? 0 : 1;
    plat_appendf(out, CP850("n_nodes %d\nHöhe %d\nSchwarzhöhe %d\nabgewiesen %d\n"), t->n_nodes, height(t, t->root->left), black,
        refused);
    flush_out();
    RBTreeDestroy(t);
    return 0;
}

// Returns the exit code 3, so that callers can return the call itself.
int usage()
{
    plat_message(stderr, "Aufruf: nachweise-probe tree DATEI [--all-kinds] | lgrp DATEI.qxp TEXT | payload "
                         "rule|group|data DATEI | tree DATEI --all-kinds [--daten ORDNER] | generate DATEI.qxp [NACHWEIS REGEL] "
                         "[--daten ORDNER] | blocks DATEI.qxp [--daten ORDNER] | rbtree N asc|desc|random [dup] | texts DATEI.qxp [--daten ORDNER] | "
                         "model DATEI.qxp|TEXT [--update] [--daten ORDNER] [--fenster] | def|values [--daten ORDNER] | "
                         "factors [--nad NAME] | situation DATEI.qxp NACHWEIS [--lastfall] [--daten ORDNER]\n");
    return 3;
}

} // namespace

// The commands on the program's model (texts, model, def, values); -1 when
// the arguments are none of them.
int Nachweise_Probe_Model(const std::vector<std::string>& args);

int main(int argc, char** argv)
{
    // Messages of the readers go to the message box: on stderr when headless.
    SetPrintMessageMode(1);
    std::vector<std::string> args(argv + 1, argv + argc);
    // tree --all-kinds generates through nachweis.def in the data folder.
    if (!args.empty() && args[0] == "tree")
        for (size_t i = 1; i + 1 < args.size(); ++i)
            if (args[i] == "--daten") {
                // The option and its folder are taken out of the list, because the commands below
                // are recognised by their argument count: "tree F --all-kinds --daten D" shrinks
                // from five entries to three. A "--daten" without a folder stays in the list.
                Set_CurOb_Privat_Datapath(plat_utf8_to_cp850(args[i + 1]).c_str());
                args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
                break;
            }
    // The model commands get the first look; a negative result means the arguments are not theirs
    // and the checks below go on.
    int model_code = Nachweise_Probe_Model(args);
    if (model_code >= 0) return model_code;
    if (args.size() == 3 && args[0] == "tree" && args[2] == "--all-kinds") g_all_kinds = true;
    if ((args.size() == 2 || g_all_kinds) && args[0] == "tree") return tree(args[1].c_str());
    if (args.size() == 3 && args[0] == "payload" && (args[1] == "rule" || args[1] == "group" || args[1] == "data"))
        return payload(args[1], args[2].c_str());
    if (args.size() == 3 && args[0] == "lgrp") return lgrp(args[1].c_str(), args[2].c_str());
    if ((args.size() == 3 || (args.size() == 4 && args[3] == "dup")) && args[0] == "rbtree") {
        char* end;
        long n = std::strtol(args[1].c_str(), &end, 10);
        // Rejects trailing characters, as in "12x", and checks the range while the value is still
        // a long. The upper limit fits an int, so the cast below loses nothing; a number too large
        // for long is clamped by strtol and fails here too.
        if (*end || n < 0 || n > 100000000) return usage();
        int code = rbtree(static_cast<int>(n), args[2], args.size() == 4);
        return code < 0 ? usage() : code;
    }
    return usage();
}
