// tiotool: B-tree index files from the command line.
//
//   tiotool FILE create KEYLEN [--type 1|7|8] [--dup]
//   tiotool FILE insert KEY VALUE [KEY VALUE ...]
//   tiotool FILE delete KEY ...
//   tiotool FILE search KEY ...
//   tiotool FILE from KEY [N]        first key not below KEY, then N-1 more
//   tiotool FILE scan [--reverse]
//   tiotool FILE dump | check | repair
//   tiotool FILE run < script        one command a line, one open file
//
// Keys are text (padded with zero bytes to the key length) or "x:" and hex
// digits. Script commands: insert KEY VALUE, delete [KEY], search KEY,
// from KEY, first, last, next, prev, getcur, putcur, flush, count,
// echo TEXT, exit [CODE] (ends without closing the file). Every script
// command answers with one line on standard output.
//
// Exit codes: 0 done, 1 a key was not there or check found faults,
// 2 an error (the index module has printed its message), 3 bad arguments.
#include "qvetreeio.h"

#include <plat/env.h>
#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage()
{
    plat_write_message(stderr, CP850("Aufruf: tiotool DATEI create LÄNGE [--type 1|7|8] [--dup]\n"
                                     "        tiotool DATEI insert SCHLÜSSEL WERT ...\n"
                                     "        tiotool DATEI delete|search SCHLÜSSEL ...\n"
                                     "        tiotool DATEI from SCHLÜSSEL [N]\n"
                                     "        tiotool DATEI scan [--reverse]\n"
                                     "        tiotool DATEI dump|check|repair\n"
                                     "        tiotool DATEI run < SKRIPT\n"));
    return 3;
}

int key_size = 0;

// Text (UTF-8 from the terminal becomes CP850) or x:HEX.
bool parse_key(const std::string& arg, std::vector<char>& key)
{
    std::string bytes;
    if (arg.rfind("x:", 0) == 0) {
        std::string hex = arg.substr(2);
        if (hex.size() % 2) return false;
        for (size_t i = 0; i < hex.size(); i += 2) {
            char* end;
            std::string two = hex.substr(i, 2);
            long v = std::strtol(two.c_str(), &end, 16);
            if (*end) return false;
            bytes += static_cast<char>(v);
        }
    } else {
        bytes = plat_is_utf8(arg) ? plat_utf8_to_cp850(arg) : arg;
    }
    if (static_cast<int>(bytes.size()) > key_size) {
        plat_message(stderr, CP850("tiotool: Schlüssel \"%s\" länger als %d Bytes\n"),
                     plat_utf8_to_cp850(arg).c_str(), key_size);
        return false;
    }
    key.assign(static_cast<size_t>(key_size), 0);
    std::memcpy(key.data(), bytes.data(), bytes.size());
    return true;
}

std::string show(const char* k)
{
    int n = key_size;
    while (n > 0 && k[n - 1] == 0) --n;
    std::string s = "\"";
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(k[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            s += b;
        }
    }
    return s + "\"";
}

bool parse_int(const std::string& s, long& v)
{
    char* end;
    errno = 0;
    v = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && !*end && errno == 0;
}

// Prints one result; returns the exit contribution (0, 1 missing, 2 error).
int report(int r, const char* what, const std::vector<char>* key = nullptr)
{
    if (r == -1) return 2;
    if (r == -2) {
        std::printf("%s%s%s: nicht gefunden\n", what, key ? " " : "", key ? show(key->data()).c_str() : "");
        return 1;
    }
    std::printf("%s%s%s = %d\n", what, key ? " " : "", key ? show(key->data()).c_str() : "", r);
    return 0;
}

int cmd_create(const char* file, int argc, char** argv)
{
    if (argc < 1) return usage();
    long len;
    if (!parse_int(argv[0], len)) return usage();
    long type = 1;
    char dup = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dup")) dup = 1;
        else if (!std::strcmp(argv[i], "--type") && i + 1 < argc && parse_int(argv[i + 1], type)) ++i;
        else return usage();
    }
    return tioCreat(file, static_cast<int32_t>(len), static_cast<int32_t>(type), dup) == 0 ? 0 : 2;
}

int open_index(const char* file, int mode)
{
    int h = tioOpen(file, mode, nullptr);
    if (h >= 0) key_size = tioKeySize(h);
    return h;
}

int close_index(int h, int rc)
{
    if (tioClose(h) != 0) return 2;
    return rc;
}

// A walk that failed: a damaged index ends it with one line after the keys
// that could be read in order.
int walk_failed(const char* file, int h, long keys)
{
    if (tioGetErr() == TIO_ERR_READ)
        plat_message(stderr, CP850("tiotool: %s: Index beschädigt, nach %ld Schlüsseln abgebrochen\n"),
                     plat_utf8_to_cp850(file).c_str(), keys);
    close_index(h, 2);
    return 2;
}

int cmd_keys(const char* file, const std::string& cmd, int argc, char** argv)
{
    bool insert = cmd == "insert";
    if (argc < 1 || (insert && argc % 2)) return usage();
    int h = open_index(file, cmd == "search" ? 0 : 1);
    if (h < 0) return 2;
    int rc = 0;
    for (int i = 0; i < argc; i += insert ? 2 : 1) {
        std::vector<char> key;
        if (!parse_key(argv[i], key)) return close_index(h, 3);
        int r;
        if (insert) {
            long v;
            if (!parse_int(argv[i + 1], v)) return close_index(h, 3);
            r = tioInsert(h, key.data(), static_cast<int32_t>(v));
        } else {
            r = cmd == "delete" ? tioDelete(h, key.data()) : tioSearch(h, key.data());
        }
        int e = report(r, "", &key);
        if (e == 2) return close_index(h, 2);
        rc = std::max(rc, e);
    }
    return close_index(h, rc);
}

int cmd_from(const char* file, int argc, char** argv)
{
    if (argc < 1 || argc > 2) return usage();
    long n = 1;
    if (argc == 2 && (!parse_int(argv[1], n) || n < 1)) return usage();
    int h = open_index(file, 0);
    if (h < 0) return 2;
    std::vector<char> key, out(static_cast<size_t>(key_size) + 1);
    if (!parse_key(argv[0], key)) return close_index(h, 3);
    int r = tioSrPrtl(h, key.data(), out.data());
    for (long i = 0;; ++i) {
        if (r == -1) return walk_failed(file, h, i);
        if (r == -2) {
            std::printf("Ende\n");
            break;
        }
        std::printf("%s = %d\n", show(out.data()).c_str(), r);
        if (i + 1 >= n) break;
        r = tioNext(h, out.data());
    }
    return close_index(h, 0);
}

int cmd_scan(const char* file, int argc, char** argv)
{
    bool reverse = argc == 1 && !std::strcmp(argv[0], "--reverse");
    if (argc > 1 || (argc == 1 && !reverse)) return usage();
    int h = open_index(file, 0);
    if (h < 0) return 2;
    std::vector<char> out(static_cast<size_t>(key_size) + 1);
    long count = 0;
    for (int r = reverse ? tioLast(h, out.data()) : tioFirst(h, out.data()); r != -2;
         r = reverse ? tioPrev(h, out.data()) : tioNext(h, out.data())) {
        if (r == -1) return walk_failed(file, h, count);
        std::printf("%s = %d\n", show(out.data()).c_str(), r);
        ++count;
    }
    plat_message(stdout, CP850("%ld Schlüssel\n"), count);
    return close_index(h, 0);
}

// The script interpreter: one open file, its cursor kept between lines.
int cmd_run(const char* file)
{
    int h = open_index(file, 1);
    if (h < 0) return 2;
    TIO_CURSOR saved{};
    bool have_saved = false;
    std::string line;
    int rc = 0;
    std::vector<char> out(static_cast<size_t>(key_size) + 1);
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string cmd, a, b;
        in >> cmd;
        if (cmd.empty() || cmd[0] == '#') continue;
        in >> a >> b;
        std::vector<char> key;
        int r = 0, e = 0;
        if (cmd == "insert" || cmd == "search" || cmd == "from" || (cmd == "delete" && !a.empty())) {
            if (!parse_key(a, key)) {
                plat_message(stdout, CP850("%s: falscher Schlüssel\n"), plat_utf8_to_cp850(cmd).c_str());
                rc = 3;
                std::fflush(stdout);
                continue;
            }
        }
        if (cmd == "insert") {
            long v;
            if (!parse_int(b, v)) {
                std::printf("insert: falscher Wert\n");
                rc = 3;
            } else {
                e = report(tioInsert(h, key.data(), static_cast<int32_t>(v)), "insert", &key);
            }
        } else if (cmd == "delete") {
            e = report(tioDelete(h, a.empty() ? nullptr : key.data()), "delete", a.empty() ? nullptr : &key);
        } else if (cmd == "search") {
            e = report(tioSearch(h, key.data()), "search", &key);
        } else if (cmd == "from" || cmd == "first" || cmd == "last" || cmd == "next" || cmd == "prev") {
            r = cmd == "from"    ? tioSrPrtl(h, key.data(), out.data())
                : cmd == "first" ? tioFirst(h, out.data())
                : cmd == "last"  ? tioLast(h, out.data())
                : cmd == "next"  ? tioNext(h, out.data())
                                 : tioPrev(h, out.data());
            if (r >= 0) std::printf("%s %s = %d\n", cmd.c_str(), show(out.data()).c_str(), r);
            else if (r == -2) std::printf("%s: Ende\n", cmd.c_str());
            e = r == -1 ? 2 : 0;
        } else if (cmd == "getcur") {
            e = tioGetCur(h, &saved) == 0 ? 0 : 2;
            have_saved = e == 0;
            if (e == 0) std::printf("getcur %s, Tiefe %d\n", show(saved.key).c_str(), saved.depth);
        } else if (cmd == "putcur") {
            e = have_saved && tioPutCur(h, &saved) == 0 ? 0 : 2;
            if (e == 0) std::printf("putcur %s\n", show(saved.key).c_str());
        } else if (cmd == "flush") {
            e = tioFlush(h) == 0 ? 0 : 2;
            if (e == 0) std::printf("flush\n");
        } else if (cmd == "count") {
            std::printf("count = %d\n", tioNumKeys(h));
        } else if (cmd == "echo") {
            std::printf("%s\n", line.size() > 5 ? line.c_str() + 5 : ""); // the script's own text, as it came
        } else if (cmd == "exit") {
            long code = 0;
            parse_int(a, code);
            std::fflush(stdout);
            std::exit(static_cast<int>(code)); // open files are flushed at process end
        } else {
            plat_message(stdout, "%s: unbekannter Befehl\n", plat_utf8_to_cp850(cmd).c_str());
            rc = 3;
        }
        if (e == 2) std::printf("%s: Fehler %d\n", cmd.c_str(), tioGetErr());
        rc = std::max(rc, e);
        std::fflush(stdout);
    }
    return close_index(h, rc);
}

} // namespace

int main(int argc, char** argv)
{
    plat_env_init();
    if (argc < 3) return usage();
    const char* file = argv[1];
    std::string cmd = argv[2];
    int rest = argc - 3;
    char** args = argv + 3;
    if (cmd == "create") return cmd_create(file, rest, args);
    if (cmd == "insert" || cmd == "delete" || cmd == "search") return cmd_keys(file, cmd, rest, args);
    if (cmd == "from") return cmd_from(file, rest, args);
    if (cmd == "scan") return cmd_scan(file, rest, args);
    if (cmd == "run" && rest == 0) return cmd_run(file);
    if (rest != 0 || (cmd != "dump" && cmd != "check" && cmd != "repair")) return usage();
    // The index module writes its reports in CP850; they leave as UTF-8.
    FILE* out = plat_message_stream(stdout);
    if (!out) return 2;
    int rc;
    if (cmd == "dump") {
        rc = tioDumpFile(file, out) == 0 ? 0 : 2;
    } else if (cmd == "check") {
        int r = tioCheckFile(file, nullptr, out, nullptr);
        rc = r == 0 ? 0 : r == 1 ? 1 : 2;
    } else {
        rc = tioRepairFile(file, nullptr, out) == 0 ? 0 : 2;
    }
    std::fclose(out);
    return rc;
}
