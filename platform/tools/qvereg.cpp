// qvereg: reads and sets values of the file-backed registry, for installation
// scripts, the demo and tests.
//
//   qvereg [--machine] get KEY NAME
//   qvereg [--machine] set KEY NAME VALUE [--expand]
//   qvereg [--machine] list KEY
//   qvereg [--machine] delete KEY [NAME]
//   qvereg [--machine] mkkey KEY
//
// Arguments come in UTF-8 and are handed on in code page 850. Output to a
// terminal is UTF-8; to a file or pipe it stays code page 850, as every file
// of the system. Exit code 0 ok, 1 key or value not found, 2 usage or error.
#include "plat/env.h"
#include "plat/registry.h"
#include "plat/text.h"

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Messages are UTF-8 wherever they go; values on stdout are data and keep
// code page 850 in a file or pipe (UTF-8 only for a terminal).
void put(int fd, const std::string& cp850) {
    if (fd == 2) {
        plat_write_message(stderr, cp850);
        std::fflush(stderr);
        return;
    }
    std::string out = isatty(fd) ? plat_cp850_to_utf8(cp850) : cp850;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

const char* usage_text() {
    return CP850("Aufruf: qvereg [--machine] get KEY NAME\n"
                 "        qvereg [--machine] set KEY NAME WERT [--expand]\n"
                 "        qvereg [--machine] list KEY\n"
                 "        qvereg [--machine] delete KEY [NAME]\n"
                 "        qvereg [--machine] mkkey KEY\n"
                 "\n"
                 "  get     gibt den Wert NAME des Schlüssels KEY aus\n"
                 "  set     setzt den Wert (legt den Schlüssel an); --expand: erweiterbare\n"
                 "          Zeichenkette mit %VARIABLE%-Verweisen\n"
                 "  list    zeigt die Werte und Unterschlüssel des Schlüssels\n"
                 "  delete  löscht den Wert NAME oder ohne NAME den Schlüssel mit allen\n"
                 "          Unterschlüsseln\n"
                 "  mkkey   legt den Schlüssel an\n"
                 "  --machine  die Maschinen-Registry statt der des Benutzers\n"
                 "\n"
                 "Ende-Code: 0 in Ordnung, 1 nicht gefunden, 2 Aufruf- oder Dateifehler.\n");
}

int usage_error(const std::string& why) {
    put(2, std::string("qvereg: ") + why + "\n" + usage_text());
    return 2;
}

// Exit code and message for a registry result.
int report(int r, const std::string& what) {
    if (r == PLAT_REG_OK) return 0;
    if (r == PLAT_REG_NOT_FOUND) {
        put(2, std::string("qvereg: ") + what + CP850(" nicht gefunden\n"));
        return 1;
    }
    // A damaged hive has been reported by the registry itself, line and all.
    if (r == PLAT_REG_DAMAGED) return 2;
    std::string detail = plat_reg_last_error();
    put(2, std::string("qvereg: ") + plat_reg_error_text(r) + (detail.empty() ? "" : ": " + detail) + "\n");
    return 2;
}

std::string key_text(const std::string& key) { return std::string(CP850("Schlüssel ")) + key; }

std::string value_text(const std::string& key, const std::string& name) {
    return std::string(CP850("Wert \"")) + name + CP850("\" im Schlüssel ") + key;
}

const char* type_name(PLAT_REG_TYPE t) { return t == PLAT_REG_EXPAND_SZ ? "REG_EXPAND_SZ" : "REG_SZ"; }

} // namespace

int main(int argc, char** argv) {
    plat_env_init();
    PLAT_HIVE hive = PLAT_HIVE_USER;
    bool expand = false;
    std::vector<std::string> args; // CP850
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--machine") {
            hive = PLAT_HIVE_MACHINE;
        } else if (options && a == "--expand") {
            expand = true;
        } else if (options && (a == "-h" || a == "--help")) {
            put(1, usage_text());
            return 0;
        } else if (options && a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return usage_error(std::string(CP850("unbekannte Option ")) + plat_utf8_to_cp850(a));
        } else {
            args.push_back(plat_utf8_to_cp850(a));
        }
    }
    if (args.empty()) return usage_error(CP850("Befehl fehlt"));
    const std::string cmd = args[0];
    const size_t n = args.size() - 1;
    if (expand && cmd != "set") return usage_error(CP850("--expand gilt nur für set"));

    if (cmd == "get") {
        if (n != 2) return usage_error(CP850("get braucht KEY und NAME"));
        std::string value;
        int r = plat_reg_get_string(hive, args[1].c_str(), args[2].c_str(), nullptr, value);
        if (r == PLAT_REG_OK) put(1, value + "\n");
        return report(r, value_text(args[1], args[2]));
    }
    if (cmd == "set") {
        if (n != 3) return usage_error(CP850("set braucht KEY, NAME und WERT"));
        int r = plat_reg_set(hive, args[1].c_str(), args[2].c_str(), expand ? PLAT_REG_EXPAND_SZ : PLAT_REG_SZ,
                             args[3].c_str(), true);
        return report(r, key_text(args[1]));
    }
    if (cmd == "list") {
        if (n != 1) return usage_error(CP850("list braucht KEY"));
        std::vector<PLAT_REG_VALUE> values;
        int r = plat_reg_list_values(hive, args[1].c_str(), values);
        if (r != PLAT_REG_OK) return report(r, key_text(args[1]));
        std::vector<std::string> keys;
        r = plat_reg_list_keys(hive, args[1].c_str(), keys);
        if (r != PLAT_REG_OK) return report(r, key_text(args[1]));
        std::string out;
        for (auto& v : values)
            out += (v.name.empty() ? std::string("(Standard)") : v.name) + "\t" + type_name(v.type) + "\t" +
                   v.data + "\n";
        for (auto& k : keys) out += k + "\\\n";
        put(1, out);
        return 0;
    }
    if (cmd == "delete") {
        if (n == 1) return report(plat_reg_delete_key(hive, args[1].c_str()), key_text(args[1]));
        if (n == 2)
            return report(plat_reg_delete_value(hive, args[1].c_str(), args[2].c_str()),
                          value_text(args[1], args[2]));
        return usage_error(CP850("delete braucht KEY und wahlweise NAME"));
    }
    if (cmd == "mkkey") {
        if (n != 1) return usage_error(CP850("mkkey braucht KEY"));
        return report(plat_reg_create_key(hive, args[1].c_str()), key_text(args[1]));
    }
    return usage_error(std::string(CP850("unbekannter Befehl ")) + cmd);
}
