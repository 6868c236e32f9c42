// The translated copy of a generated print list of 100,000 text and table
// lines through a table of 5,000 keys (half of them with "###" number
// marks), beside GNU grep -F -f finding the same keys in the same list.
// Both read the list from the page cache and write their result away
// (the copy into a file, grep's lines to /dev/null). At the end the time
// of both and the ratio are printed.
#include "druckhof/translate.h"

#include "kvl/graphic.h"

#include "plat/env.h"
#include "plat/process.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const int LINES = 100000, KEYS = 5000;

struct Data {
    std::string folder, list, keys_file, trn, copy, grep_out;
    Data() {
        char pattern[] = "/tmp/bench_translate.XXXXXX";
        folder = mkdtemp(pattern);
        list = folder + "/ABCDKVL1";
        keys_file = folder + "/keys.txt";
        trn = folder + "/BENCH#englisch.trn";
        copy = folder + "/ABCDKVL1_TMP";
        // A file, not /dev/null: there GNU grep stops at the first line found.
        grep_out = folder + "/grep.txt";
        std::mt19937 rng(4711);
        const char* const syllables[] = {"last", "feld", "trae", "ger", "stab", "auf", "la", "bie", "ge", "mo",
                                         "ment", "quer", "kraft", "nor", "mal", "span", "nung", "be", "mes",
                                         "sung", "kno", "ten", "stuet", "ze", "wand", "de", "cke", "bal", "ken"};
        auto word = [&] {
            std::string w;
            const int n = 2 + int(rng() % 3);
            for (int i = 0; i < n; ++i) w += syllables[rng() % (sizeof syllables / sizeof *syllables)];
            w[0] = char(w[0] - 'a' + 'A');
            return w;
        };
        std::vector<std::string> words;
        for (int i = 0; i < 800; ++i) words.push_back(word());
        // Keys: phrases of one to three words, half with a number mark.
        std::vector<std::string> keys;
        FILE* k = std::fopen(keys_file.c_str(), "w");
        FILE* t = std::fopen(trn.c_str(), "w");
        std::fputs("\xAE\xAF\n", t);
        for (int i = 0; i < KEYS; ++i) {
            std::string key = words[rng() % words.size()];
            const int n = int(rng() % 3);
            for (int j = 0; j < n; ++j) key += " " + words[rng() % words.size()];
            if (i % 2) key += " ###";
            keys.push_back(key);
            std::fprintf(k, "%s\n", key.c_str());
            std::fprintf(t, "\xAE%s\xAF \xAE%s (en)\xAF\n", key.c_str(), key.c_str());
        }
        std::fclose(k);
        std::fclose(t);
        // The list: text blocks and tables of lines of words and numbers.
        FILE* l = std::fopen(list.c_str(), "w");
        int lines = 0;
        while (lines < LINES) {
            const bool table = rng() % 2;
            const int rows = 20 + int(rng() % 30);
            std::fputs(table ? "#SHOWTABLE\n 0 0 0\n 1 0 -1 0\n Kopf\n" : "#SHOWTEXT\n", l);
            for (int r = 0; r < rows && lines < LINES; ++r, ++lines) {
                std::string line;
                const int n = 3 + int(rng() % 6);
                for (int j = 0; j < n; ++j) {
                    if (rng() % 4 == 0) line += " " + std::to_string(rng() % 1000) + "." + std::to_string(rng() % 100);
                    else if (rng() % 3 == 0) line += " " + keys[rng() % keys.size()];
                    else line += " " + words[rng() % words.size()];
                }
                // Number marks of keys stand for numbers in the list.
                for (std::size_t at; (at = line.find("###")) != std::string::npos;) line.replace(at, 3, "12.5");
                std::fprintf(l, "%s\n", line.c_str());
            }
            std::fputs("#END_OF_TEXT\n", l);
        }
        std::fclose(l);
        const char* paths[1] = {trn.c_str()};
        const int kinds[1] = {2};
        Load_Translations(paths, kinds, 1, 0);
    }
    ~Data() { std::filesystem::remove_all(folder); }
};

Data& data() {
    static Data d;
    return d;
}

void BM_translate(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        KVL_TRANSLATION_MODE = 1;
        if (!Translate_KVL_File(d.list.c_str(), d.copy.c_str())) state.SkipWithError("copy failed");
    }
}

void BM_grep(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        PLAT_SPAWN_OPTS o;
        o.output_file = d.grep_out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        // grep's exit code 0: lines were found.
        if (plat_spawn({"grep", "-F", "-f", d.keys_file, d.list}, &o, &p) != 0 || plat_proc_wait(&p) != 0)
            state.SkipWithError("grep failed");
    }
}

} // namespace

int main(int argc, char** argv) {
    plat_env_unset("TROVOBJ");
    data();
    std::printf("Schluessel: %d\n", Translation_Key_Count());
    benchmark::RegisterBenchmark("ours/translated copy", BM_translate)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grep -F -f", BM_grep)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.ns.find("ours/translated copy");
    auto b = rep.ns.find("grep -F -f");
    if (a != rep.ns.end() && b != rep.ns.end())
        std::printf("\n%-22s %10.1f ms\n%-22s %10.1f ms\nratio %.2f (target: at most 2)\n", "translated copy",
                    a->second / 1e6, "grep -F -f", b->second / 1e6, a->second / b->second);
    return 0;
}
