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
#include "cltn/cltn.h"
#include "cltn/error.h"
#include "cltn/hash.h"
#include "cltn/namedlib.h"
#include "cltn/objstream.h"
#include "cltn/tree.h"

#include <plat/path.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: cltn-probe classes | strmap FILE [--macro] | hash N | stream\n");
    return 2;
}

// The whole file, or the standard READ error (which ends the program).
std::string read_file(const char* name)
{
    std::ifstream in(plat_native(name), std::ios::binary);
    std::string all;
    char buf[4096];
    while (in && (in.read(buf, sizeof buf), in.gcount() > 0))
        all.append(buf, size_t(in.gcount()));
    if (!in.is_open() || in.bad()) {
        Raise_Error(TOOLERR_READ, 2, name);
        std::exit(3);
    }
    return all;
}

void free_value(void* macro) { std::free(macro); }

int print_entry(const char* key, void* value, void* data)
{
    *static_cast<std::ostream*>(data) << key << '=' << static_cast<const char*>(value) << '\n';
    return 1;
}

int cmd_strmap(const char* file, bool macro)
{
    std::string text = read_file(file);
    StrTranslation table;
    if (macro)
        Lib_Set_Free_Macro(free_value);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::cout << "line " << number << ": no '='\n";
            continue;
        }
        std::string key = line.substr(0, eq);
        char* value = strdup(line.c_str() + eq + 1);
        if (macro) {
            if (Lib_Macro_Find(key.c_str()))
                std::cout << "replaced: " << key << '\n';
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

void* as_elem(long i) { return reinterpret_cast<void*>(uintptr_t(i)); }

int cmd_hash(const char* arg)
{
    char* end = nullptr;
    long n = std::strtol(arg, &end, 10);
    if (!end || *end || n < 0 || n > 10000000)
        return usage();
    HashBase table;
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
        std::snprintf(buf, sizeof buf, "%02X", unsigned(static_cast<unsigned char>(bytes[i])));
        out += buf;
        out += (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ';
    }
    return out;
}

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
        std::stringbuf again;
        Write_Thing_Object(again, from_object);
        std::cout << (again.str() == object.str() ? ", same bytes" : ", other bytes");
    }
    std::cout << '\n';
    delete from_text;
    delete from_object;
    return from_text && from_object ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Cltn_Startup();
    if (argc < 2)
        return usage();
    std::string cmd = argv[1];
    if (cmd == "classes" && argc == 2) {
        dumpClassDescList();
        return 0;
    }
    if (cmd == "strmap" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--macro") == 0)))
        return cmd_strmap(argv[2], argc == 4);
    if (cmd == "hash" && argc == 3)
        return cmd_hash(argv[2]);
    if (cmd == "stream" && argc == 2)
        return cmd_stream();
    return usage();
}
