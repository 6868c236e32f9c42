// detailsinfo: what details sees of an installation and a component, on
// the console: the verification types after overlays and replacements, the
// positions of a component, and a new position as the new-position dialog
// makes it.
#include "details.h"

#include "qveenv.h"

#include <plat/clock.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The texts are code page 850: a terminal gets them as UTF-8, a file or a
// pipe as they are (see plat_write_data).
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass measures the text, the second fills a string of that size, so a
// long path is not cut. The first pass uses up the argument list, hence the copy taken before it.
void say(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    // The extra byte is the closing zero, which lands on the string's own terminator. An empty or
    // failed measurement skips this pass and leaves the text empty.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    plat_write_data(stdout, text);
}

int usage() {
    say("usage: detailsinfo types [EXEC]\n"
                "       detailsinfo list KEY\n"
                "       detailsinfo add KEY NUMBER NAME GROUP TYPE\n");
    return 2;
}

// Counts the steps up to the node without a parent, so a top-level node has depth 0. The listing
// indents by two blanks for each step: depth 2 gives 4 blanks.
int depth_of(const VERIFICATION_TYPE_NODE* n) {
    int d = 0;
    for (; n->parent; n = n->parent) ++d;
    return d;
}

bool scan() {
    if (Scan_Verification_Types() == 0) {
        say("Sorry ...: Keine freigegebenen Nachweistypen gefunden!\n");
        return false;
    }
    return true;
}

int show_types() {
    if (!scan()) return 1;
    say("programs %d\n", Program_Directory_Count);
    for (int i = 0; i < Program_Directory_Count; ++i) {
        const PROGRAM_DIRECTORY& e = Program_Directories[i];
        say("program %s title=\"%s\" path=\"%s\" group=%d overlay=%d applications=", e.name, e.title, e.path,
                    e.program_group, e.overlay_level);
        // The comma goes in front of every number but the first, so 3, 7 and 9 come out as
        // "3,7,9".
        for (int k = 0; k < e.application_count; ++k) say(k ? ",%d" : "%d", e.applications[k]);
        say("\n");
    }
    say("own group %d\n", Own_Program_Group);
    say("replacements %d\n", Type_Replacement_Count);
    for (int i = 0; i < Type_Replacement_Count; ++i) {
        const TYPE_REPLACEMENT& r = Type_Replacements[i];
        say("replace (%d,%d) by (%d,%d)\n", r.old_group, r.old_type, r.new_group, r.new_type);
    }
    // The walk is depth-first, so a group's line comes directly before the lines of its children.
    for (VERIFICATION_TYPE_NODE* n = Next_Type_Node(nullptr); n; n = Next_Type_Node(n)) {
        say("%*s%s %d \"%s\" path=\"%s\"\n", 2 * depth_of(n), "", n->type_number ? "type" : "group",
                    n->type_number, n->key, Type_Display_Path(n));
        say("%*s  title=\"%s\" subtitle=\"%s\" program_name=%s program_title=\"%s\" group=%d application=%d "
                    "refresh=%d\n",
                    2 * depth_of(n), "", n->title, n->subtitle, n->program_name, n->program_title, n->program_group,
                    n->application_number, n->refresh);
        say("%*s  data=\"%s\" icon=\"%s\" program=\"%s\" template=\"%s\"\n", 2 * depth_of(n), "",
                    n->data_directory, n->icon, n->program, n->input_template);
    }
    return 0;
}

void print_position(const DETAIL_POSITION* p) {
    // A position can be without a type node; the question marks then stand for its path, while the
    // stored pair is still printed.
    say("part %d serial %d pair (%d,%d) number \"%s\" name \"%s\" created %lld \"%s\" changed %lld \"%s\" "
                "type \"%s\"\n",
                p->part_id, p->serial, p->program_group, p->type_number, p->number, p->name,
                static_cast<long long>(p->created), p->created_text, static_cast<long long>(p->changed),
                p->changed_text, p->type ? Type_Display_Path(p->type) : "?????");
}

// The key is set first because the library's file name is built from it.
int list_positions(const char* key) {
    Set_Component_Key(key);
    if (!QVEPathExist(Component_File("#LIB"))) {
        say("%s: keine Positionsbibliothek\n", Component_File("#LIB"));
        return 1;
    }
    // The count is not checked here, unlike in scan(): without any types the positions are still
    // listed.
    Scan_Verification_Types();
    Read_Positions_Library();
    for (DETAIL_POSITION* p = Position_Head; p; p = p->next) print_position(p);
    say("%d Positionen\n", Count_Positions());
    return 0;
}

// Relies on main having checked for seven arguments: key, number, name, group and type are argv[2]
// to argv[6].
int add_position(char** argv) {
    Set_Component_Key(argv[2]);
    if (!scan()) return 1;
    VERIFICATION_TYPE_NODE* type = Find_Verification_Type(std::atoi(argv[5]), std::atoi(argv[6]));
    // Groups carry type number 0 and are refused. Text that is no number also ends here, since
    // atoi turns it into 0.
    if (!type || type->type_number <= 0) {
        say("Nachweistyp (%s,%s) nicht gefunden\n", argv[5], argv[6]);
        return 1;
    }
    Read_Positions_Library();
    DETAIL_POSITION* p = Create_Position(type, argv[3], argv[4], plat_time_now());
    // The type was checked above, so a blank number is the refusal left to report.
    if (!p) {
        say("Geben Sie bitte eine erkennbare Positionsnummer ein.\n");
        return 1;
    }
    print_position(p);
    return 0;
}

} // namespace

// Exit codes: 0 for success, 1 when a command fails, 2 for a wrong call. A wrong call returns
// before anything is loaded, so it skips the freeing below.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    int r;
    if (std::strcmp(argv[1], "types") == 0 && argc <= 3) {
        // Must come before the scan, which looks for the program directories under EXEC.
        if (argc == 3) QVESetEnv("EXEC", argv[2], 1);
        r = show_types();
    } else if (std::strcmp(argv[1], "list") == 0 && argc == 3) {
        r = list_positions(argv[2]);
    } else if (std::strcmp(argv[1], "add") == 0 && argc == 7) {
        r = add_position(argv);
    } else {
        return usage();
    }
    // Positions go first because they point into the type tree.
    Free_Positions();
    Free_Verification_Types();
    return r;
}
