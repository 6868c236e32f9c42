// The translation table: the pairs of the translation files of the program
// and language at hand in one ordered string map (the first file loaded
// wins a key), with a byte trie beside it so that a text is matched in one
// pass (the longest key at every word start), the translated copy of a
// print list through the conversion walk, and the key listing.
#include "druckhof/translate.h"

#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/languages.h"
#include "druckhof/printrun.h"

#include "cltn/tree.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/interp.h"
#include "kvloutput/textrun.h"
#include "satzutil/viewers.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvesheet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Replacement {
    int kind;
    char* text;
};

// What a match needs of a key's replacement, kept side by side for all
// keys.
struct Match {
    int length;
    int kind;
    const char* text;
};

// Keys as a byte trie over the table's values. Keys are added to a
// growing trie; before matching it is laid out once in depth-first order
// with each node's edges side by side, so that a walk along a key reads
// memory that lies together.
class KeyTrie {
public:
    void clear() {
        build_.assign(1, BuildNode{});
        keys_ = 0;
        pool_.clear();
        values_.clear();
        frozen_ = false;
    }
    void add(const unsigned char* key, int length, Replacement* value) {
        uint32_t node = 0;
        for (int i = 0; i < length; ++i) {
            auto& kids = build_[node].kids;
            auto it = std::lower_bound(kids.begin(), kids.end(), key[i],
                                       [](const std::pair<unsigned char, uint32_t>& e, unsigned char c) { return e.first < c; });
            if (it != kids.end() && it->first == key[i]) {
                node = it->second;
                continue;
            }
            const uint32_t next = uint32_t(build_.size());
            kids.insert(it, {key[i], next});
            build_.push_back(BuildNode{});
            node = next;
        }
        if (!build_[node].value) build_[node].value = value, ++keys_;
        frozen_ = false;
    }
    // The longest key at t (at most `limit` bytes): its length (0 for
    // none), its replacement and the key's record.
    int longest(const unsigned char* t, int limit, const char** text, int* text_length, const Match** value) {
        if (!frozen_) freeze();
        if (limit <= 0) return 0;
        int best = 0;
        uint32_t best_at = 0;
        uint32_t at = root_[t[0]];
        const uint32_t* pool = pool_.data();
        for (int i = 1; at; ++i) {
            const uint32_t* p = pool + at;
            const uint32_t head = p[0], skip = p[1];
            if (skip) {
                if (uint32_t(limit - i) < skip || !same_bytes(t + i, p + 2, skip)) break;
                i += int(skip);
            }
            if (head >> 9) best = i, best_at = at;
            if (i >= limit) break;
            const uint32_t c = t[i], count = head & 0x1FF;
            const uint32_t* edge = p + 2 + (skip + 3) / 4;
            at = 0;
            for (uint32_t k = 0; k < count; ++k)
                if ((edge[k] & 0xFF) == c) {
                    at = edge[k] >> 8;
                    break;
                }
        }
        if (best) {
            // The replacement follows the node's edges.
            const uint32_t* p = pool + best_at;
            const uint32_t* q = p + 2 + (p[1] + 3) / 4 + (p[0] & 0x1FF);
            *text_length = int(q[0]);
            *text = reinterpret_cast<const char*>(q + 1);
            *value = &values_[p[0] >> 9];
        }
        return best;
    }
    // Nodes of the growing trie, beyond which no key is taken (the laid-out
    // trie addresses its words with 24 bits).
    bool full() const { return build_.size() >= 2000000 || keys_ >= 100000; }

private:
    // A chain's bytes against the text, eight at a time and without a call:
    // most chains are a few bytes long, and a call cost more than they.
    static bool same_bytes(const unsigned char* a, const uint32_t* chain, uint32_t n) {
        const auto* b = reinterpret_cast<const unsigned char*>(chain);
        uint32_t k = 0;
        for (; k + 8 <= n; k += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + k, 8);
            std::memcpy(&y, b + k, 8);
            if (x != y) return false;
        }
        for (; k < n; ++k)
            if (a[k] != b[k]) return false;
        return true;
    }
    struct BuildNode {
        std::vector<std::pair<unsigned char, uint32_t>> kids;
        Replacement* value = nullptr;
    };
    // One pool of words in depth-first order. A node stands for a chain of
    // single edges without a key end: its head (number of edges, value
    // index << 9), the length and bytes of the chain after the edge that
    // leads to it, its edges (offset << 8 | byte) and, for the end of a
    // key, the replacement's length and text. A walk along a key thus
    // compares runs of bytes and reads memory that lies together. Offset 0
    // is "none".
    static uint32_t text_words(const Replacement* r) {
        return r ? 1 + uint32_t(std::strlen(r->text) + 4) / 4 : 0;
    }
    // The end of the chain starting at b, its bytes in `skip`.
    uint32_t chain_end(uint32_t b, std::string& skip) const {
        skip.clear();
        while (!build_[b].value && build_[b].kids.size() == 1) {
            skip.push_back(char(build_[b].kids[0].first));
            b = build_[b].kids[0].second;
        }
        return b;
    }
    void freeze() {
        std::vector<uint32_t> offset(build_.size(), 0), stack, preorder;
        std::string skip;
        for (auto it = build_[0].kids.rbegin(); it != build_[0].kids.rend(); ++it) stack.push_back(it->second);
        uint32_t size = 1;
        while (!stack.empty()) {
            const uint32_t b = stack.back();
            stack.pop_back();
            const uint32_t e = chain_end(b, skip);
            offset[b] = size;
            size += 2 + uint32_t(skip.size() + 3) / 4 + uint32_t(build_[e].kids.size()) + text_words(build_[e].value);
            preorder.push_back(b);
            for (auto it = build_[e].kids.rbegin(); it != build_[e].kids.rend(); ++it) stack.push_back(it->second);
        }
        pool_.assign(size, 0);
        values_.assign(1, Match{});
        for (uint32_t b : preorder) {
            const uint32_t e = chain_end(b, skip);
            const BuildNode& n = build_[e];
            uint32_t head = uint32_t(n.kids.size());
            if (n.value) {
                head |= uint32_t(values_.size()) << 9;
                values_.push_back(Match{int(std::strlen(n.value->text)), n.value->kind, n.value->text});
            }
            uint32_t* p = &pool_[offset[b]];
            p[0] = head;
            p[1] = uint32_t(skip.size());
            if (!skip.empty()) std::memcpy(p + 2, skip.data(), skip.size());
            uint32_t* edge = p + 2 + (skip.size() + 3) / 4;
            for (std::size_t k = 0; k < n.kids.size(); ++k) edge[k] = offset[n.kids[k].second] << 8 | n.kids[k].first;
            if (n.value) {
                uint32_t* q = edge + n.kids.size();
                q[0] = uint32_t(std::strlen(n.value->text));
                std::memcpy(q + 1, n.value->text, q[0] + 1);
            }
        }
        for (uint32_t& r : root_) r = 0;
        for (const auto& k : build_[0].kids) root_[k.first] = offset[k.second];
        frozen_ = true;
    }
    std::vector<BuildNode> build_{1};
    std::vector<uint32_t> pool_;
    std::vector<Match> values_;
    uint32_t root_[256] = {};
    uint32_t keys_ = 0;
    bool frozen_ = false;
};

struct Stats {
    int count[256];
    int shortest[256], longest[256];
    int all_shortest, all_longest;
};

StrTranslation* g_table = nullptr;
KeyTrie g_trie;
Stats g_stats;
int g_keys = 0;
int g_open = 0xAE, g_close = 0xAF;
char g_program[261] = "";
bool g_section_matches = true;
char g_files[3][261];
int g_file_count = 0;
bool g_loaded = false, g_active = false;
int g_saved_language = 0;

inline bool ascii_letter(unsigned char c) { return unsigned((c | 0x20) - 'a') < 26u; }

// A message of several lines ('\n'); on the console when nobody watches.
void tell(const std::string& text) { Druckhof_Message_Text(text.c_str()); }

void reset_stats() {
    for (int i = 0; i < 256; ++i) g_stats.count[i] = 0, g_stats.shortest[i] = 255, g_stats.longest[i] = 0;
    g_stats.all_shortest = 255;
    g_stats.all_longest = 0;
}

// The statistics of an empty table from the start.
const bool g_stats_ready = (reset_stats(), true);

int free_value(const char*, void* value, void*) {
    auto* r = static_cast<Replacement*>(value);
    std::free(r->text);
    delete r;
    return 1;
}

void free_table() {
    if (g_table) {
        StrTranslation_For_Each(g_table, free_value, nullptr);
        delete g_table;
        g_table = nullptr;
    }
    g_trie.clear();
    g_keys = 0;
}

// ---- The translation file ------------------------------------------------------------

// The next character that is no blank and no comment line.
int next_token(FILE* f) {
    for (;;) {
        int c = std::getc(f);
        while (c != EOF && std::isspace(c)) c = std::getc(f);
        if (c != '#') return c;
        while (c != EOF && c != '\n') c = std::getc(f);
    }
}

// After the opening delimiter: the string up to the closing one (254
// characters kept). False when the file ends inside it.
bool read_string(FILE* f, std::string& out) {
    out.clear();
    for (;;) {
        int c = std::getc(f);
        if (c == EOF) return false;
        if (c == g_close) return true;
        if (out.size() < 254) out.push_back(char(c));
    }
}

// A word after blanks.
std::string read_word(FILE* f) {
    std::string w;
    int c = std::getc(f);
    while (c != EOF && std::isspace(c)) c = std::getc(f);
    while (c != EOF && !std::isspace(c)) w.push_back(char(c)), c = std::getc(f);
    if (c != EOF) std::ungetc(c, f);
    return w;
}

void add_pair(const std::string& key, const std::string& text, int kind, int report) {
    if (!g_table) g_table = new StrTranslation();
    // Beyond the table's size limit further keys are not taken.
    if (g_trie.full()) return;
    if (StrTranslation_Find(g_table, key.c_str())) {
        if (report) {
            std::string shown = key.size() > 43 ? key.substr(0, 40) + "..." : key;
            char buf[600];
            std::snprintf(buf, sizeof buf, "%s:\nSchluessel\n%c%s%c\nbereits vorhanden !!!", g_program, g_open,
                          shown.c_str(), g_close);
            tell(buf);
        }
        return;
    }
    auto* r = new Replacement{kind, static_cast<char*>(std::malloc(text.size() + 1))};
    std::memcpy(r->text, text.c_str(), text.size() + 1);
    if (!StrTranslation_Add(g_table, key.c_str(), r)) {
        free_value(nullptr, r, nullptr);
        return;
    }
    const int length = int(key.size()) > 255 ? 255 : int(key.size());
    const unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (!key.empty()) {
        g_trie.add(reinterpret_cast<const unsigned char*>(key.data()), int(key.size()), r);
        ++g_stats.count[first];
        if (length < g_stats.shortest[first]) g_stats.shortest[first] = length;
        if (length > g_stats.longest[first]) g_stats.longest[first] = length;
    }
    if (length < g_stats.all_shortest) g_stats.all_shortest = length;
    if (length > g_stats.all_longest) g_stats.all_longest = length;
    ++g_keys;
}

bool same_files(const char* const* paths, int count) {
    if (!g_loaded || count != g_file_count) return false;
    for (int i = 0; i < count && i < 3; ++i)
        if (std::strcmp(paths && paths[i] ? paths[i] : "", g_files[i]) != 0) return false;
    return count <= 3;
}

// ---- The copy callbacks ------------------------------------------------------------------

int put_translated(FILE* out, const char* text, KVL_CONVERTER* c, bool templates) {
    if (!*text || !Converter_Translates(c)) return std::fputs(text, out) >= 0;
    char buf[500];
    if (templates && Converter_Uses_Templates(c)) {
        if (!Translate_Numbered_Text(text, buf, sizeof buf)) return std::fputs(text, out) >= 0;
    } else {
        Translate_Text(text, buf, sizeof buf, nullptr, nullptr, 0, nullptr);
    }
    return std::fputs(buf, out) >= 0;
}

int copy_text(FILE* out, const char* text, KVL_CONVERTER* c) { return put_translated(out, text, c, true); }
int copy_block_line(FILE* out, const char* text, KVL_CONVERTER* c) { return put_translated(out, text, c, false); }

int copy_program_switch(FILE*, const char* text, KVL_CONVERTER*) {
    std::string name = text;
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    std::size_t a = 0;
    while (a < name.size() && std::isspace(static_cast<unsigned char>(name[a]))) ++a;
    name = name.substr(a, 100);
    const int mode = KVL_TRANSLATION_MODE;
    KVL_TRANSLATION_MODE = g_saved_language;
    const int active = KVL_TRANSLATION_ACTIVE;
    Start_Program_Translation(name.empty() ? nullptr : name.c_str(), g_saved_language);
    KVL_TRANSLATION_ACTIVE = active;
    KVL_TRANSLATION_MODE = mode;
    return 1;
}

int hook_translate(const char* input, const char* output) { return Translate_KVL_File(input, output); }

} // namespace

void Set_Translation_Program(const char* program_string) {
    std::snprintf(g_program, sizeof g_program, "%s", program_string ? program_string : "");
}
const char* Translation_Program() { return g_program; }

int Read_Conversion_File(const char* path, int kind, int report) {
    if (!path) return 0;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return 0;
    g_section_matches = true;
    if (!g_table) g_table = new StrTranslation();
    int open = next_token(f);
    int close = open == EOF ? EOF : next_token(f);
    if (open != EOF && close != EOF) {
        g_open = open, g_close = close;
        std::string key, text;
        for (;;) {
            int c = next_token(f);
            if (c == g_open) {
                if (!read_string(f, key)) break;
                if (next_token(f) != g_open || !read_string(f, text)) break;
                if (g_section_matches) add_pair(key, text, kind, report);
            } else if (c == '!') {
                if (read_word(f) != "PROG") break;
                g_section_matches = read_word(f) == g_program;
            } else {
                break;
            }
        }
    }
    std::fclose(f);
    return 1;
}

int Load_Translations(const char* const* paths, const int* kinds, int count, int report) {
    if (count < 0) count = 0;
    if (same_files(paths, count)) return 1;
    free_table();
    reset_stats();
    g_file_count = 0;
    for (int i = 0; i < count; ++i) {
        const char* p = paths ? paths[i] : nullptr;
        if (i < 3) std::snprintf(g_files[i], sizeof g_files[i], "%s", p ? p : "");
        if (p && *p) Read_Conversion_File(p, kinds ? kinds[i] : 0, report);
    }
    g_file_count = count;
    g_loaded = true;
    g_active = g_keys > 0 || Get_Program_Record_Count() > 1;
    if (report && g_keys > 0) Show_Translation_Keys();
    return 1;
}

namespace {
struct ListingState {
    FILE* out;
    int first;
};
int list_key(const char* key, void* value, void* data) {
    auto* s = static_cast<ListingState*>(data);
    auto* r = static_cast<Replacement*>(value);
    const unsigned char first = static_cast<unsigned char>(key[0]);
    if (int(first) != s->first) {
        s->first = first;
        std::fprintf(s->out, " %c: %d Schluessel (%d...%d Zeichen)\n", first, g_stats.count[first],
                     g_stats.shortest[first], g_stats.longest[first]);
    }
    std::fprintf(s->out, "   %c%s%c [%d] ---> %c%s%c\n", g_open, key, g_close, r->kind, g_open, r->text, g_close);
    return 1;
}
} // namespace

int Write_Translation_Keys(FILE* out) {
    if (!out || !g_table || g_keys == 0) return 0;
    std::fputs("#SHOWTABLE\n0 0 0\n0 0 -1 -1\n", out);
    std::fprintf(out, " %d Schluessel gefunden:\n\n", g_keys);
    ListingState s{out, -1};
    StrTranslation_For_Each(g_table, list_key, &s);
    std::fputs("#END_OF_TEXT\n", out);
    return std::ferror(out) ? 0 : 1;
}

void Show_Translation_Keys() {
    if (!g_table || g_keys == 0) return;
    const char* name = "KVLTRL.TMP";
    // A file of that name left behind (or planted) is replaced, never followed.
    ::unlink(name);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(name);
        return;
    }
    const int ok = Write_Translation_Keys(f);
    if (std::fclose(f) == 0 && ok) Show_Table_File(name, g_program);
    ::unlink(name);
}

void End_Translation() {
    free_table();
    reset_stats();
    g_loaded = g_active = false;
    g_file_count = 0;
}

int Translation_Key_Count() { return g_keys; }
int Translation_Is_Active() { return g_active ? 1 : 0; }
int Translation_Is_Loaded() { return g_loaded ? 1 : 0; }
void Translation_Key_Stats(unsigned char first, int* count, int* shortest, int* longest) {
    const bool any = g_stats.count[first] > 0;
    if (count) *count = g_stats.count[first];
    if (shortest) *shortest = any ? g_stats.shortest[first] : -1;
    if (longest) *longest = any ? g_stats.longest[first] : -1;
}
void Translation_Length_Range(int* shortest, int* longest) {
    if (shortest) *shortest = g_keys ? g_stats.all_shortest : -1;
    if (longest) *longest = g_keys ? g_stats.all_longest : -1;
}

int Translate_Text(const char* text, char* buffer, int size, KVL_TRANSLATION_MATCH* matches, int* kinds,
                   int capacity, int* match_count) {
    if (match_count) *match_count = 0;
    if (!text || !buffer || size <= 0) return 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const int len = int(std::strlen(text));
    int out = 0, found = 0;
    auto put = [&](const char* p, int k) {
        int room = size - 1 - out;
        if (k > room) k = room;
        if (k > 0) std::memcpy(buffer + out, p, std::size_t(k)), out += k;
    };
    if (!g_table || g_keys == 0) {
        put(text, len);
        buffer[out] = 0;
        return 1;
    }
    // The text between matches is copied in one piece when the next match
    // (or the end) is reached.
    int pos = 0, copied = 0;
    while (pos < len) {
        const unsigned char c = t[pos];
        const int remaining = len - pos;
        if (g_stats.count[c] > 0 && remaining >= g_stats.shortest[c]) {
            const int limit = remaining < g_stats.longest[c] ? remaining : g_stats.longest[c];
            const Match* r = nullptr;
            const char* replacement = nullptr;
            int replacement_length = 0;
            const int n = g_trie.longest(t + pos, limit, &replacement, &replacement_length, &r);
            if (n > 0 && n >= g_stats.shortest[c]) {
                put(text + copied, pos - copied);
                const int dst = out;
                put(replacement, replacement_length);
                if (matches && found < capacity) matches[found] = {pos, pos + n, dst, out};
                if (kinds && found < capacity) kinds[found] = r->kind;
                ++found;
                pos += n;
                copied = pos;
                continue;
            }
        }
        int step = 1;
        if (c == KVL_TEXT_ESCAPE) {
            step = remaining >= 2 ? 2 : 1;
        } else if (ascii_letter(c)) {
            while (step < remaining && ascii_letter(t[pos + step])) ++step;
        }
        pos += step;
    }
    put(text + copied, len - copied);
    buffer[out] = 0;
    if (match_count) *match_count = capacity < found ? capacity : found;
    return 1;
}

int Translate_Numbered_Text(const char* text, char* buffer, int size) {
    if (!text || !buffer || size <= 0) return 0;
    int starts[50], ends[50];
    const int n = Find_Numbers(text, starts, ends, 50);
    char templ[500];
    if (Make_Number_Template(text, starts, ends, n, templ, sizeof templ) < 0) return 0;
    char translated[500];
    Translate_Text(templ, translated, sizeof translated, nullptr, nullptr, 0, nullptr);
    std::string result;
    result.reserve(std::strlen(translated) + std::strlen(text));
    const char* rest = translated;
    for (int i = 0; i < n; ++i) {
        int length = 0, s = starts[i], e = ends[i];
        const int at = Find_Number_Placeholder(rest, &length, text, &s, &e);
        if (at < 0) break;
        result.append(rest, std::size_t(at));
        if (e > s) result.append(text + s, std::size_t(e - s));
        rest += at + length;
    }
    result += rest;
    if (int(result.size()) > size - 1) return 0;
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return 1;
}

int Translate_KVL_File(const char* input, const char* output) {
    if (!g_loaded || !g_active || !input || !output) return 0;
    FILE* out = std::fopen(plat_native(output).c_str(), "wb");
    if (!out) {
        tell(std::string("Konvertierungsdatei ") + output + "\nkann nicht erzeugt werden !!!");
        return 0;
    }
    // The copy is written in large pieces, not a call to the system for
    // every few lines.
    std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
    Select_Program_Languages(nullptr);
    const int language = KVL_TRANSLATION_MODE;
    g_saved_language = language;
    KVL_TRANSLATION_MODE = 0;
    // The interpreter's own files must be opened as they are while the
    // copy walks the list.
    const int active = KVL_TRANSLATION_ACTIVE;
    KVL_TRANSLATION_ACTIVE = 0;
    KVL_CONVERTER conv{};
    conv.out = out;
    conv.copy_structure = 1;
    conv.follow_includes = 0;
    conv.on_single_text = copy_text;
    conv.on_showtext_line = copy_block_line;
    conv.on_table_head_line = copy_text;
    conv.on_table_body_line = copy_text;
    conv.on_text_line = copy_text;
    conv.on_graphic_text = copy_text;
    conv.on_program_name = copy_program_switch;
    int ok = Convert_KVLFile(input, &conv);
    if (std::fclose(out) != 0) ok = 0;
    if (!ok) {
        std::printf("Fehler beim Konvertieren der KVL-Datei %s !!!\n", input);
        std::fflush(stdout);
        std::remove(plat_native(output).c_str());
    }
    KVL_TRANSLATION_MODE = language;
    // A program switch inside the list may have loaded other files.
    KVL_TRANSLATION_ACTIVE = active && g_active ? 1 : 0;
    return ok ? 1 : 0;
}

void Start_Program_Translation(const char* program, int language) {
    if (language <= 0) return;
    Select_Program_Languages(program);
    const char* paths[2] = {Get_Language_Entry_Value(language), Get_Language_Entry_Text(language)};
    const int kinds[2] = {1, 2};
    Load_Translations(paths, kinds, 2, 0);
    KVL_TRANSLATE_LIST = hook_translate;
    KVL_TRANSLATION_ACTIVE = g_active ? 1 : 0;
}

void End_Program_Translation() {
    End_Translation();
    KVL_TRANSLATION_ACTIVE = 0;
}

void Install_Translation_Hooks() {
    KVL_START_TRANSLATION = Start_Program_Translation;
    KVL_END_TRANSLATION = End_Program_Translation;
    KVL_TRANSLATE_LIST = hook_translate;
    KVL_LANGUAGE_NAME = Get_Language_Name;
}
