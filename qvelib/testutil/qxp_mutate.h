// Seeded mutations of export files for the robustness runs: bytes flipped,
// cut out, doubled, or replaced by the tokens the readers look for, so that
// the mutants reach deep into the grammar.
#pragma once
#include <cstdint>
#include <random>
#include <string>

inline std::string qxp_mutate(const std::string& in, std::mt19937& rng)
{
    static const char* const kTokens[] = {"#QXP_PARAM\n", "<QXP\n", "TXB2000000000\n", "TXB-1\n", "\xAE", "\xAF",
                                          "#EOC\n", "#QXP_OBJECT_EOD\n", "2147483647", "-1", "|", "\n", "0x10000001",
                                          "99999999 0 0\n", "#QXP_OBJECT_EOC\n", "1|3|1|1|0|0|0\n"};
    std::string s = in;
    int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t at = rng() % s.size();
        size_t len = 1 + rng() % 16;
        switch (rng() % 5) {
        case 0: s[at] = static_cast<char>(rng() & 0xFF); break;
        case 1: s.erase(at, len); break;
        case 2: s.insert(at, s.substr(at, len)); break;
        case 3: s.insert(at, kTokens[rng() % (sizeof kTokens / sizeof *kTokens)]); break;
        default: s.resize(at); break;
        }
    }
    return s;
}
