// cltn-probe: shows the collection library at work.
//
//   cltn-probe classes              the class registry (dumpClassDescList)
//   cltn-probe strmap FILE [--macro]
//                                   "key=value" lines into a StrTranslation
//                                   (or the macro library); lists refused or
//                                   replaced keys, then the entries in byte order
//   cltn-probe hash N               N keys into a HashBase: every growth, then
//                                   removal of all and the state bytes
//   cltn-probe stream               a HashBase of 1..12 in text and object form,
//                                   read back and compared
//   cltn-probe parr OPS             steps on a PArrBase ("addfirst 1; addlast 2;
//                                   insert 1 9; remove 0; move 1 4; sort"): after
//                                   each the capacity, start, slots and a cursor
//   cltn-probe graph [--object]     one HashBase written three times and a null
//                                   twice with a store context current; the
//                                   stream, then read back in a load context
//   cltn-probe refs FILE            the reference forms of a text file read in a
//                                   load context: each result or the failure
#include "cltn/cltn.h"
#include "cltn/context.h"
#include "cltn/error.h"
#include "cltn/hash.h"
#include "cltn/namedlib.h"
#include "cltn/objstream.h"
#include "cltn/parr.h"
#include "cltn/tree.h"

#include <plat/path.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns 2 so that callers can pass it straight on as the exit status.
int usage()
{
    std::fprintf(stderr,
                 "usage: cltn-probe classes | strmap FILE [--macro] | hash N | stream | parr OPS |\n"
                 "                  graph [--object] | refs FILE\n");
    return 2;
}

// The whole file, or the standard READ error (which ends the program).
std::string read_file(const char* name)
{
    std::ifstream in(plat_native(name), std::ios::binary);
    std::string all;
    char buf[4096];
    // The last block is usually short: read then sets eofbit and failbit, but gcount is still
    // positive and the bytes are kept. A file of 5000 bytes gives 4096 and then 904, and the next
    // test of the stream ends the loop.
    while (in && (in.read(buf, sizeof buf), in.gcount() > 0))
        all.append(buf, size_t(in.gcount()));
    // Failbit is normal at the end of the file, so only a failed open or a real read error counts.
    if (!in.is_open() || in.bad()) {
        Raise_Error(TOOLERR_READ, 2, name);
        // Reached if the error call returns; no caller has to deal with a missing file.
        std::exit(3);
    }
    return all;
}

// The values come from strdup, so free is their counterpart.
void free_value(void* macro) { std::free(macro); }

int print_entry(const char* key, void* value, void* data)
{
    *static_cast<std::ostream*>(data) << key << '=' << static_cast<const char*>(value) << '\n';
    return 1;
}

// Loads the lines into a local table or the macro library. They treat a repeated key differently:
// the table refuses it and keeps the first value, while the library is reported as replacing the
// old one.
int cmd_strmap(const char* file, bool macro)
{
    std::string text = read_file(file);
    StrTranslation table;
    // Set before the first addition, so that the library has the matching function when it gives
    // up a value.
    if (macro)
        Lib_Set_Free_Macro(free_value);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The file is read in binary, so lines ending in CR LF still carry their CR here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // The first '=' divides the line: "a=b=c" gives the key "a" and the value "b=c", and "a="
        // an empty value.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::cout << "line " << number << ": no '='\n";
            continue;
        }
        std::string key = line.substr(0, eq);
        // A heap copy, because line is overwritten by the next getline while the map keeps the
        // pointer.
        char* value = strdup(line.c_str() + eq + 1);
        if (macro) {
            // Asked before the addition, since afterwards the earlier entry can no longer be told
            // from the new one.
            if (Lib_Macro_Find(key.c_str()))
                std::cout << "replaced: " << key << '\n';
            // A value that was not taken still belongs to the probe; the table branch below does
            // the same.
            if (!Lib_Macro_Add(key.c_str(), value))
                std::free(value);
        } else if (!StrTranslation_Add(&table, key.c_str(), value)) {
            std::cout << "refused: " << key << '\n';
            std::free(value);
        }
    }
    StrMap* map = macro ? Lib_Macro_Map() : &table;
    std::cout << "entries: " << map->Count() << '\n';
    StrTranslation_For_Each(map, print_entry, &std::cout);
    // The values belong to the probe.
    StrTranslation_For_Each(
        map, [](const char*, void* value, void*) -> int { std::free(value); return 1; }, nullptr);
    map->RemoveAll();
    return 0;
}

// Carries a small number in a pointer that is never followed. Callers count from 1, because 0
// would be a null element.
void* as_elem(long i) { return reinterpret_cast<void*>(uintptr_t(i)); }

int cmd_hash(const char* arg)
{
    char* end = nullptr;
    long n = std::strtol(arg, &end, 10);
    // A rest such as the "x" in "12x" is refused, and so are numbers outside 0 to 10000000.
    if (!end || *end || n < 0 || n > 10000000)
        return usage();
    HashBase table;
    // Growth is noticed by comparing the table's size after each addition with the last size seen.
    int32_t last_size = table.size;
    std::cout << "start: count=" << table.count << " capacity=" << table.capacity
              << " size=" << table.size << '\n';
    for (long i = 1; i <= n; ++i) {
        table.Add(as_elem(i));
        if (table.size != last_size) {
            last_size = table.size;
            std::cout << "grown at " << i << ": count=" << table.count << " capacity=" << table.capacity
                      << " size=" << table.size << '\n';
        }
    }
    std::cout << "added: count=" << table.count << " capacity=" << table.capacity << " size=" << table.size
              << '\n';
    long missing = 0;
    for (long i = 1; i <= n; ++i)
        if (!table.Remove(as_elem(i)))
            ++missing;
    // Looks at every slot's state after all removals: "(all)" means that no slot was left in a
    // state other than HASH_EMPTY.
    int32_t empty = 0;
    for (int32_t i = 0; i < table.size; ++i)
        if (table.states[i] == HASH_EMPTY)
            ++empty;
    std::cout << "removed: count=" << table.count << " missing=" << missing << " size=" << table.size
              << " states E=" << empty << (empty == table.size ? " (all)" : " (not all)") << '\n';
    return 0;
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast to unsigned char matters: a negative char such as 0xE4 would widen to FFFFFFE4
        // and not fit the buffer.
        std::snprintf(buf, sizeof buf, "%02X", unsigned(static_cast<unsigned char>(bytes[i])));
        out += buf;
        // Sixteen bytes to a row, and a line end after the last byte too: 20 bytes make rows of 16
        // and 4.
        out += (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ';
    }
    return out;
}

// Equal counts, and each element of a found in b. Slot order is not compared, so two tables laid
// out differently still count as equal.
bool same_elements(HashBase& a, HashBase* b)
{
    if (!b || a.Count() != b->Count())
        return false;
    CursorGuard g(a);
    while (void* e = g.Next())
        if (!b->Find(e))
            return false;
    return true;
}

int cmd_stream()
{
    HashBase table;
    for (long i = 1; i <= 12; ++i)
        table.Add(as_elem(i));

    std::ostringstream text;
    Write_Thing_Text(text, &table);
    std::stringbuf object;
    Write_Thing_Object(object, &table);
    std::cout << "text form (" << text.str().size() << " bytes):\n" << text.str();
    std::cout << "object form (" << object.str().size() << " bytes):\n" << hex(object.str());

    std::istringstream text_in(text.str());
    HashBase* from_text = Read_HashBase_Text(text_in);
    std::stringbuf object_in(object.str());
    HashBase* from_object = Read_HashBase_Object(object_in);

    std::cout << "text read back: " << (same_elements(table, from_text) ? "equal" : "DIFFERENT") << '\n';
    std::cout << "object read back: " << (same_elements(table, from_object) ? "equal" : "DIFFERENT");
    if (from_object) {
        // Writing the copy again is a stricter test than same_elements, because the bytes have to
        // match as well.
        std::stringbuf again;
        Write_Thing_Object(again, from_object);
        std::cout << (again.str() == object.str() ? ", same bytes" : ", other bytes");
    }
    std::cout << '\n';
    delete from_text;
    delete from_object;
    return from_text && from_object ? 0 : 1;
}


// ---- parr ----

void print_array(PArrBase& a, CursorGuard& cursor)
{
    // Prints the raw slots in storage order, so that wrapping and the free places are visible, not
    // just the sequence.
    std::cout << " capacity=" << a.capacity << " start=" << a.start << " size=" << a.size
              << " cursor=" << a.CursorIndex(cursor.cursor);
    if (void* on = cursor.Current())
        std::cout << " (on " << uintptr_t(on) << ')';
    std::cout << " slots=";
    for (int32_t s = 0; s < a.capacity; ++s) {
        // Turns a slot into an array index; the store is circular and index 0 sits at start. With
        // capacity 8, start 6 and size 3, slots 6, 7 and 0 are indexes 0, 1 and 2, and slot 1
        // gives 3, beyond the size, so a dot.
        int32_t i = s >= a.start ? s - a.start : s + a.capacity - a.start;
        if (s)
            std::cout << ' ';
        if (i < a.size)
            std::cout << uintptr_t(a.store[s]);
        else
            std::cout << '.';
    }
    std::cout << '\n';
}

// Numbers of a step; false when one is missing, unreadable or left over.
bool step_numbers(std::istringstream& words, std::vector<long>& out, size_t n)
{
    // The limits keep every number well inside int, to which the caller narrows it.
    for (size_t k = 0; k < n; ++k) {
        long v = 0;
        if (!(words >> v) || v < -1000000 || v > 1000000)
            return false;
        out.push_back(v);
    }
    std::string extra;
    return !(words >> extra);
}

int cmd_parr(const std::string& ops)
{
    PArrBase a;
    // One cursor lives through all steps, so the output shows how each operation moves it.
    CursorGuard cursor(a);
    std::cout << "start:";
    print_array(a, cursor);
    std::istringstream steps(ops);
    std::string step;
    while (std::getline(steps, step, ';')) {
        std::istringstream words(step);
        std::string op;
        // Skips empty steps, as after a trailing semicolon.
        if (!(words >> op))
            continue;
        struct Op {
            const char* name;
            size_t args;
        };
        // The argument counts guard the code below: n[0] and n[1] are used only by operations
        // listed here with that many numbers.
        static const Op known[] = {{"addfirst", 1}, {"addlast", 1}, {"insert", 2}, {"remove", 1},
                                   {"removefirst", 0}, {"removelast", 0}, {"move", 2}, {"swap", 2},
                                   {"sort", 0}, {"seek", 1}, {"resize", 1}, {"clear", 0}};
        const Op* found = nullptr;
        for (const Op& k : known)
            if (op == k.name)
                found = &k;
        std::vector<long> n;
        if (!found || !step_numbers(words, n, found->args)) {
            std::fprintf(stderr, "cltn-probe: unknown step \"%s\"\n", step.c_str());
            // Stops at the first bad step; the steps before it have already run and been printed.
            return 2;
        }
        // Operations without a result, sort and clear, leave this true; for the others a null or
        // false answer prints "refused".
        bool ok = true;
        if (op == "addfirst")
            ok = a.AddFirst(as_elem(n[0]));
        else if (op == "addlast")
            ok = a.AddLast(as_elem(n[0]));
        else if (op == "insert")
            ok = a.InsertAt(int(n[0]), as_elem(n[1]));
        else if (op == "remove")
            ok = a.RemoveAt(int(n[0]));
        else if (op == "removefirst")
            ok = a.RemoveFirst();
        else if (op == "removelast")
            ok = a.RemoveLast();
        else if (op == "move")
            ok = a.Move(int(n[0]), int(n[1]));
        else if (op == "swap")
            ok = a.Swap(int(n[0]), int(n[1]));
        else if (op == "sort")
            a.Sort();
        else if (op == "seek")
            ok = a.CursorSeek(cursor.cursor, int(n[0]));
        else if (op == "resize")
            ok = a.Resize(int(n[0]));
        else
            a.RemoveAll();
        // Strips the blanks after a semicolon. A word was read from this step, so a character
        // other than a blank exists and the position is valid.
        std::cout << step.substr(step.find_first_not_of(' ')) << ':' << (ok ? "" : " refused");
        print_array(a, cursor);
    }
    return 0;
}

// ---- graph and refs ----

// Names the objects read: the same object gets the same letter.
class ObjectNames {
public:
    // An object gets its letter when first seen, 'A' and then 'B', and keeps it, so a letter
    // repeated in the output means the same object. After 26 objects the letters start again.
    // Collections also show their count.
    std::string describe(Thing* t)
    {
        if (!t)
            return "null";
        auto it = names_.find(t);
        if (it == names_.end()) {
            it = names_.emplace(t, std::string(1, char('A' + names_.size() % 26))).first;
            order_.push_back(t);
        }
        std::string text = t->ClassDesc()->name + std::string(" ") + it->second;
        if (Thing* c = t->CastTo(&CltnBase_Desc))
            text += ", " + std::to_string(static_cast<CltnBase*>(c)->Count()) + " elements";
        return text;
    }
    const std::vector<Thing*>& objects() const { return order_; }
    const std::string& name(Thing* t) { return names_[t]; }
    ~ObjectNames()
    {
        // Deletes each object once, however many references led to it, because order_ gets an
        // entry only at the first sight. The reading code must not delete them itself.
        for (Thing* t : order_)
            delete t;
    }

private:
    std::map<Thing*, std::string> names_;
    std::vector<Thing*> order_;
};

int cmd_graph(bool object_form)
{
    HashBase table;
    for (long i = 1; i <= 3; ++i)
        table.Add(as_elem(i));
    std::ostringstream text;
    std::stringbuf bytes;
    {
        ThingStoreContext store;
        // The context is a local object, so the previous one is put back before the block ends and
        // destroys it; otherwise the current context would point to a dead object. The load side
        // does the same.
        ThingStoreContext* outer = Set_Thing_Store_Context(&store);
        // Three references to one table and two nulls; the reading loop below relies on there
        // being five.
        for (Thing* t : {static_cast<Thing*>(&table), static_cast<Thing*>(&table), static_cast<Thing*>(&table),
                         static_cast<Thing*>(nullptr), static_cast<Thing*>(nullptr)}) {
            if (object_form)
                Write_Thing_Object_Ref(bytes, t);
            else
                Write_Thing_Text_Ref(text, t);
        }
        Set_Thing_Store_Context(outer);
    }
    std::string stored = object_form ? bytes.str() : text.str();
    std::cout << (object_form ? "object form (" : "text form (") << stored.size() << " bytes):\n"
              << (object_form ? hex(stored) : stored);

    // Declared outside the block with the load context, so the objects are deleted only after that
    // context is gone.
    ObjectNames names;
    std::vector<Thing*> results;
    std::istringstream text_in(stored);
    std::stringbuf bytes_in(stored);
    {
        ThingLoadContext load;
        ThingLoadContext* outer = Set_Thing_Load_Context(&load);
        for (int k = 0; k < 5; ++k)
            results.push_back(object_form ? Read_Thing_Object_Ref(bytes_in) : Read_Thing_Text_Ref(text_in));
        Set_Thing_Load_Context(outer);
    }
    for (size_t k = 0; k < results.size(); ++k)
        std::cout << "read " << k + 1 << ": " << names.describe(results[k]) << '\n';
    // One line per distinct object with the numbers of the reads that gave it. When the three
    // references come back as one object, that line is "object A: 1 2 3".
    for (Thing* t : names.objects()) {
        std::cout << "object " << names.name(t) << ":";
        for (size_t k = 0; k < results.size(); ++k)
            if (results[k] == t)
                std::cout << ' ' << k + 1;
        std::cout << '\n';
    }
    // The object form is read from a bare streambuf without state bits, so its result is kept in
    // Obj_Stream_Ok. For text, good() is false at the end of input as well, not only after a
    // failure.
    bool good = object_form ? Obj_Stream_Ok() : text_in.good();
    std::cout << (good ? "stream good\n" : "stream failed\n");
    return good ? 0 : 1;
}

int cmd_refs(const char* file)
{
    std::istringstream in(read_file(file));
    ObjectNames names;
    ThingLoadContext load;
    ThingLoadContext* outer = Set_Thing_Load_Context(&load);
    int k = 0;
    bool failed = false;
    // White space is skipped before the end is tested, so a final newline does not cause one more
    // read. The failure flag is tested first, as a failed stream that has not reached its end
    // would keep the loop going.
    while (!failed && !(in >> std::ws).eof()) {
        Thing* t = Read_Thing_Text_Ref(in);
        failed = in.fail();
        // The failing read is still listed with its result, and "end" appears only if the whole
        // file could be read.
        std::cout << ++k << ": " << names.describe(t) << (failed ? " (stream failed)\n" : "\n");
    }
    Set_Thing_Load_Context(outer);
    if (!failed)
        std::cout << "end\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before any command, since all of them use the library.
    Cltn_Startup();
    if (argc < 2)
        return usage();
    std::string cmd = argv[1];
    // Each command checks the exact number of arguments, so a surplus or misspelt one falls
    // through to the usage text.
    if (cmd == "classes" && argc == 2) {
        dumpClassDescList();
        return 0;
    }
    // The fourth argument can only be "--macro" at this point, so the count alone tells cmd_strmap
    // which map to use; "graph" passes on its flag in the same way.
    if (cmd == "strmap" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--macro") == 0)))
        return cmd_strmap(argv[2], argc == 4);
    if (cmd == "hash" && argc == 3)
        return cmd_hash(argv[2]);
    if (cmd == "stream" && argc == 2)
        return cmd_stream();
    if (cmd == "parr" && argc == 3)
        return cmd_parr(argv[2]);
    if (cmd == "graph" && (argc == 2 || (argc == 3 && std::strcmp(argv[2], "--object") == 0)))
        return cmd_graph(argc == 3);
    if (cmd == "refs" && argc == 3)
        return cmd_refs(argv[2]);
    return usage();
}
