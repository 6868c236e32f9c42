// Shared by the rule library's tests: a private data path with a small
// nachweis.def (and optionally nachweis.val), texts as temporary streams,
// and the model emptied between tests.
#pragma once
#include "nwdef.h"
#include "nwlists.h"
#include "nwmodel.h"
#include "nwtexts.h"
#include "ptrarr.h"
#include "nwval.h"
#include "qvecurob.h"
#include "trov_test_dir.h"

#include <plat/env.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Code page 850 delimiters of the texts.
#define NW_O "\xae"
#define NW_C "\xaf"

// One kind (7) with buttons, list entries and distinct defaults (values 5,
// 7, 8, 9, 10 = 55, 77, 88, 99, 100), and kind 33 without buttons.
inline const char* Nw_Test_Def() {
    return NW_O NW_C
        "\n"
        "7 0 1 0 55 0 77 88 99 100 2\n" NW_O "Testnachweis" NW_C " " NW_O "zwei" NW_C " " NW_O
        "drei" NW_C "\n"
        "0 0 0\n"
        "1 L 3 (0 9) 40 " NW_O "Wert eins" NW_C "\n"
        "2 A 4 1 2 # 40 " NW_O "Wert zwei" NW_C "\n"
        "3 T 5 0 100 " NW_O "Hinweis" NW_C "\n"
        "-1\n"
        "1 12 0 " NW_O "Liste" NW_C "\n"
        "1.25\n"
        "33 0 1 0 -1 0 1 -1 1 -1 1\n" NW_O "Ermuedung" NW_C " " NW_O NW_C " " NW_O NW_C
        "\n0 0 0\n-1\n0\n1.0\n"
        "#COLORS\n0 0 0 0\n1 255 0 0\n-1 0 0 0\n#STRUCTURE\n*7(0 1 1 1 1) *33(0 0 0 0 0)\n#\n";
}

// The model, the definitions and the tables as at start, with a private
// data path in the test's folder holding the given files.
inline void Nw_Fresh(const TempDir& t, const std::string& def = Nw_Test_Def(),
                     const std::string* val = nullptr) {
    Free_Verification_Model();
    Free_Action_Model();
    Free_Export_Groups();
    Free_Nachweis_Def();
    Reset_Nachweis_Val();
    Reset_Nachweis_Globals();
    Init_Einwirkung_Items(0);
    Init_Ordner_Items(0);
    Init_Lastfall_Items(0);
    Init_Imperfektion_Items(0);
    if (!def.empty()) trov_write_file(t / "nachweis.def", def);
    if (val) trov_write_file(t / "nachweis.val", *val);
    Set_CurOb_Privat_Datapath((t / "").c_str());
}

// A text as a stream (closed by the caller).
inline FILE* Nw_Stream(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

inline std::string Nw_Slurp(FILE* f) {
    std::rewind(f);
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += char(c);
    return s;
}

// Trailing blanks of a fixed-size name removed.
inline std::string Nw_Name(const char* name) {
    std::string s(name);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Environment variables set for a scope; the old values come back.
class NwScopedEnv {
  public:
    NwScopedEnv() = default;
    NwScopedEnv(const NwScopedEnv&) = delete;
    NwScopedEnv& operator=(const NwScopedEnv&) = delete;
    void set(const char* name, const std::string& value) {
        std::string old;
        bool had = plat_env_get(name, old);
        saved_.push_back({name, {had, old}});
        plat_env_set(name, value.c_str());
    }
    ~NwScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            plat_env_set(it->first, it->second.first ? it->second.second.c_str() : nullptr);
    }

  private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

// NAME=value in an environment list, in place of any value it had.
inline void Nw_Set_Env(std::vector<std::string>& env, const std::string& name,
                       const std::string& value) {
    for (auto it = env.begin(); it != env.end();)
        it = it->rfind(name + "=", 0) == 0 ? env.erase(it) : it + 1;
    env.push_back(name + "=" + value);
}
