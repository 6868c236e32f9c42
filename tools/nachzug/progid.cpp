// The scrambled version file PROG.ID. The plain form (a length header and
// zero-ended texts) is cut into groups of three bytes; each group becomes
// two 8-byte values: a data value (bytes rotated left by 3, as a 24-bit
// number v, stored as v / 4 + 1000.125) and a check value (bytes rotated
// left by 5 and masked with 0xA5, stored as -3 w - 7.5). Both values are
// exact in a double, so reading inverts them without loss; the file holds
// the data series and then the check series.
#include "nachzug.h"
#include "plat/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// This is the value of a group whose v is 0. The .125 shifts the stored quarters off the plain
// quarter grid, and binary fractions hold it exactly.
constexpr double kDataBase = 1000.125;
// The largest 24-bit v, 0xFFFFFF, lands here. Decode_Prog_Id uses both ends as its bounds before
// it converts back to an integer.
constexpr double kDataMax = kDataBase + 16777215.0 / 4.0;

unsigned char rotl(unsigned char b, int n) { return (unsigned char)((b << n) | (b >> (8 - n))); }
unsigned char rotr(unsigned char b, int n) { return (unsigned char)((b >> n) | (b << (8 - n))); }

// For the bytes "ABC" the rotation gives 0A 12 1A, so v is 659994 and the result is 165998.625.
double data_value(const unsigned char* g) {
    unsigned v = (unsigned)rotl(g[0], 3) << 16 | (unsigned)rotl(g[1], 3) << 8 | rotl(g[2], 3);
    return v / 4.0 + kDataBase;
}

// For "ABC" the rotated and masked bytes are 8D ED CD, so w is 9301453 and the result is
// -27904366.5.
double check_value(const unsigned char* g) {
    unsigned w = (unsigned)(rotl(g[0], 5) ^ 0xA5) << 16 | (unsigned)(rotl(g[1], 5) ^ 0xA5) << 8 |
                 (rotl(g[2], 5) ^ 0xA5);
    return -3.0 * w - 7.5;
}

} // namespace

bool Is_Finite_Value(double v) { return std::isfinite(v); }

std::string Encode_Prog_Id(const std::vector<std::string>& texts) {
    std::string body;
    for (const auto& t : texts) {
        body += t;
        body += '\0';
    }
    std::string plain;
    char head[16];
    // The length counts the header itself, so the threshold is on the sum. A body of 996 bytes
    // still fits as "999"; one of 997 gets the long form "!001004".
    if (body.size() + 3 <= 999) {
        snprintf(head, sizeof head, "%03zu", body.size() + 3);
    } else {
        snprintf(head, sizeof head, "!%06zu", body.size() + 7);
    }
    plain = head + body;
    while (plain.size() % 3) plain += '\0';
    // Padding has made the size a multiple of three. {"AB", "C"} gives a body of 5 bytes, the
    // header "008", 8 bytes padded to 9, and so 3 groups or 48 bytes of output.
    size_t groups = plain.size() / 3;
    std::string out(groups * 16, '\0');
    for (size_t i = 0; i < groups; i++) {
        double d = data_value((const unsigned char*)plain.data() + 3 * i);
        double c = check_value((const unsigned char*)plain.data() + 3 * i);
        memcpy(&out[8 * i], &d, 8);
        memcpy(&out[8 * (groups + i)], &c, 8);
    }
    return out;
}

// Returns the number of texts, or 0 for refused input. Texts are stored only after all checks have
// passed, so a refusal leaves the vector empty.
int Decode_Prog_Id(const std::string& bytes, std::vector<std::string>& texts) {
    texts.clear();
    if (bytes.empty() || bytes.size() % 16) return 0;
    size_t values = bytes.size() / 8;
    // The size is a multiple of 16, so this admits 2 to 2500 groups. It also guarantees at least 6
    // plain bytes for the header tests below.
    if (values > 5000 || values <= 3) return 0;
    size_t groups = values / 2;
    std::string plain(groups * 3, '\0');
    for (size_t i = 0; i < groups; i++) {
        double d, c;
        memcpy(&d, &bytes[8 * i], 8);
        memcpy(&c, &bytes[8 * (groups + i)], 8);
        // NaN would slip through the range comparisons below, because each comparison with it is
        // false.
        if (!Is_Finite_Value(d) || !Is_Finite_Value(c)) return 0;
        // The range must hold before the cast to unsigned, which is undefined for a double out of
        // range.
        if (d < kDataBase || d > kDataMax) return 0;
        double v4 = (d - kDataBase) * 4.0;
        // A fraction here means the value is not one that data_value can produce.
        if (v4 != std::floor(v4)) return 0;
        unsigned v = (unsigned)v4;
        unsigned char g[3] = {rotr((unsigned char)(v >> 16), 3), rotr((unsigned char)(v >> 8), 3),
                              rotr((unsigned char)v, 3)};
        // The check value is recomputed from the recovered bytes. Exact comparison works because a
        // 24-bit w times 3 plus 7.5 has no rounding in a double.
        if (check_value(g) != c) return 0;
        memcpy(&plain[3 * i], g, 3);
    }
    size_t head = 3, total = 0;
    auto digits = [&](size_t from, size_t n) -> bool {
        // A plain text of 6 bytes starting with '!' is too short for the long header and stops
        // here.
        if (plain.size() < from + n) return false;
        for (size_t k = 0; k < n; k++) {
            char ch = plain[from + k];
            if (ch < '0' || ch > '9') return false;
            total = total * 10 + (size_t)(ch - '0');
        }
        return true;
    };
    if (plain[0] == '!') {
        head = 7;
        if (!digits(1, 6)) return 0;
    } else if (!digits(0, 3)) {
        return 0;
    }
    // A total equal to the header would mean no texts. The padding may be 0 to 2 bytes, as
    // Encode_Prog_Id adds it: total 8 in 9 plain bytes passes, total 6 in 9 does not.
    if (total <= head || total > plain.size() || plain.size() - total >= 3) return 0;
    for (size_t k = total; k < plain.size(); k++)
        if (plain[k] != '\0') return 0;
    // Without a closing zero the loop below would silently drop the last text.
    if (plain[total - 1] != '\0') return 0;
    std::string cur;
    for (size_t k = head; k < total; k++) {
        // Two zeros in a row yield an empty text, so empty texts survive a round trip.
        if (plain[k] == '\0') {
            texts.push_back(cur);
            cur.clear();
        } else {
            cur += plain[k];
        }
    }
    return (int)texts.size();
}

int Read_Prog_Id(const std::string& path, std::vector<std::string>& texts) {
    texts.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    std::string bytes;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        bytes.append(buf, (size_t)n);
        // Reading stops once the limit is passed, so a huge file is not loaded whole.
        // Decode_Prog_Id then refuses the bytes for their size.
        if (bytes.size() > 5000 * 8) break;
    }
    close(fd);
    return Decode_Prog_Id(bytes, texts);
}

int Write_Prog_Id(const std::string& path, const std::vector<std::string>& texts) {
    std::string bytes = Encode_Prog_Id(texts);
    std::string tmp = path + ".~new";
    // A temporary file left by an interrupted run would make O_EXCL fail.
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        plat_message(stdout, "Can't open File %s\n", path.c_str());
        return 0;
    }
    bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    // close comes first in the expression so that the descriptor is released even after a failed
    // write.
    ok = close(fd) == 0 && ok;
    // The rename puts the finished file in place in one step; until then an existing PROG.ID stays
    // as it was.
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        plat_message(stdout, "Can't open File %s\n", path.c_str());
        return 0;
    }
    return 1;
}

// ---- Builds --------------------------------------------------------------------

int Build_Value(int number, char letter) {
    int l = 0;
    if (letter >= 'a' && letter <= 'z') l = letter - 'a' + 1;
    else if (letter >= 'A' && letter <= 'Z') l = letter - 'A' + 1;
    // The letter's rank is at most 26, so it never reaches the next number: 12 gives 1200, 12b
    // gives 1202, 12z gives 1226 and 13 gives 1300.
    return number * 100 + l;
}

bool Parse_Build(const std::string& s, int& number, char& letter) {
    number = 0;
    letter = 0;
    size_t i = 0;
    // At least one digit is required. "12b" gives 12 and 'b', "12-3" gives 12 without a letter,
    // and "b12" fails.
    if (i >= s.size() || !isdigit((unsigned char)s[i])) return false;
    while (i < s.size() && isdigit((unsigned char)s[i])) number = number * 10 + (s[i++] - '0');
    if (i < s.size()) letter = s[i];
    if (!isalpha((unsigned char)letter)) letter = 0;
    return true;
}

bool Parse_Release_Build(const std::string& s, int& month, int& year, int& number, char& letter) {
    month = year = number = 0;
    letter = 0;
    char l = 0;
    // The count of converted fields decides what is valid. "3/24-12b" fills all four, while "3/24"
    // fills two and counts as build 0 without a letter. After a false return, month may already
    // hold a number.
    int n = sscanf(s.c_str(), "%d/%d-%d%c", &month, &year, &number, &l);
    if (n < 2) return false;
    if (n < 3) number = 0;
    if (n == 4 && isalpha((unsigned char)l)) letter = l;
    return true;
}
