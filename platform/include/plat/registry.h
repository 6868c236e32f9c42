// A file-backed registry in place of the Windows one. Two hives: the user
// hive ($XDG_CONFIG_HOME/trov-GmbH/registry.ini, or user.ini in the folder
// named by TROVREGISTRY) and the machine hive (machine.ini in the
// TROVREGISTRY folder, else /etc/trov-GmbH/registry.ini). Keys are
// sections named by their path ("SOFTWARE\trov-GmbH\INST", matched without
// regard to case); values are strings or expandable strings. Every write is
// locked (flock on a lock file beside the hive) and atomic (temporary file +
// rename), so concurrent programs lose nothing. Names and values are CP850
// at this interface; the file itself is UTF-8.
//
// File form:
//   [SOFTWARE\trov-GmbH\INST]
//   "TROVTOP"="/opt/trov"
//   "Pfad"=expand:"%TEMP%\\x"
// Inside quotes \\ \" \n \r \t and \xHH escape (\xHH is a CP850 byte).
// Blank lines and lines starting with ';' or '#' are kept as written; so is
// every line that a write does not change. A key exists when it has a
// section or a sub-key has one (the parents of a key exist with it). The
// value named "" is the key's default value.
//
// A damaged line is reported on stderr with file and line (once per version
// of the file a process reads); its value counts as missing (all values of a
// key whose header line is damaged), and the file is never rewritten while
// damaged (writes return PLAT_REG_DAMAGED and say so on stderr).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum PLAT_HIVE { PLAT_HIVE_USER = 1, PLAT_HIVE_MACHINE = 2 };
enum PLAT_REG_TYPE { PLAT_REG_NONE = 0, PLAT_REG_SZ = 1, PLAT_REG_EXPAND_SZ = 2 };

enum PLAT_REG_RESULT {
    PLAT_REG_OK = 0,
    PLAT_REG_NOT_FOUND = -1,  // key or value missing
    PLAT_REG_MORE_DATA = -2,  // the value (with its terminator) does not fit the buffer
    PLAT_REG_IO = -3,         // hive cannot be read or written
    PLAT_REG_DAMAGED = -4,    // hive has damaged lines: not rewritten
    PLAT_REG_BAD_ARG = -5,
};

// The file of a hive (Linux path, UTF-8). Its folder is created on the first
// write; the lock file "<file>.lock" lives beside it.
std::string plat_reg_hive_file(PLAT_HIVE hive);
// Details of the last failure in this thread (file name and system error,
// German, CP850); "" when none.
const char* plat_reg_last_error();

bool plat_reg_key_exists(PLAT_HIVE hive, const char* key);
// Creates the key (and nothing else). Existing key: PLAT_REG_OK.
int plat_reg_create_key(PLAT_HIVE hive, const char* key);
// Deletes the key with its values and its sub-keys.
int plat_reg_delete_key(PLAT_HIVE hive, const char* key);

// Reads a value into buf (size bytes, terminator included). On success the
// type is stored in *type (may be null) and *len (may be null) receives the
// length without terminator. Too small a buffer: PLAT_REG_MORE_DATA, *len
// holds the needed length, buf is left empty. A null buf asks for type and
// length only (PLAT_REG_OK). The stored text is returned, never expanded.
int plat_reg_get(PLAT_HIVE hive, const char* key, const char* name, PLAT_REG_TYPE* type,
                 char* buf, size_t size, size_t* len = nullptr);
int plat_reg_get_string(PLAT_HIVE hive, const char* key, const char* name, PLAT_REG_TYPE* type,
                        std::string& value);
// Writes a value; the key must exist (PLAT_REG_NOT_FOUND otherwise) unless
// create_key is set.
int plat_reg_set(PLAT_HIVE hive, const char* key, const char* name, PLAT_REG_TYPE type,
                 const char* value, bool create_key = false);
int plat_reg_delete_value(PLAT_HIVE hive, const char* key, const char* name);

struct PLAT_REG_VALUE {
    std::string name;
    PLAT_REG_TYPE type;
    std::string data;
};
// Values of a key in file order; PLAT_REG_NOT_FOUND for a missing key.
int plat_reg_list_values(PLAT_HIVE hive, const char* key, std::vector<PLAT_REG_VALUE>& out);
// Direct sub-keys of a key ("" for the top), by their last path element.
int plat_reg_list_keys(PLAT_HIVE hive, const char* key, std::vector<std::string>& out);

// Windows-style expansion of %NAME% references from the environment (names
// without regard to case; an unknown reference stays as written, "%%" too).
// Writes at most size bytes including the terminator; returns the length the
// full result needs including its terminator (like ExpandEnvironmentStrings),
// or 0 for a bad argument. A result larger than size leaves out empty.
size_t plat_expand_env(const char* in, char* out, size_t size);

// The message of a result code, German, CP850.
const char* plat_reg_error_text(int code);
