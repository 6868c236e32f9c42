// Text routines of the line-oriented text files and text blocks.
#include "qvetext.h"

#include "text_int.h"

#include "qvecurob.h"
#include "qvefont.h"

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Reads and writes texts, text blocks and numbers on stdio streams, and trims, pads, measures and
// recodes strings in memory. Read_Text_Block rebuilds what Write_Text_Block writes, taking one
// chunk after another through Read_Guillemet_Token, so chunk size, markers and the line-feed byte
// must fit on both sides. Scan_Int and Scan_Double first gather characters with collect and then
// convert them. Functions that return a static buffer, such as Pad_Text and Trim_Text, overwrite
// it at their next call, so a caller copies a result it wants to keep.
constexpr int kLineFeedInChunk = 1;
// Must stay below the 255 bytes that Read_Guillemet_Token accepts, so that the reader gets as far
// as the closing byte of each chunk.
constexpr int kChunkBytes = 100;
constexpr int kMaxChunks = 100000;
constexpr int kTextBuffer = 512;

char g_pad[kTextBuffer];
char g_trim[kTextBuffer];

bool is_white(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int Skip_Blanks(FILE* stream)
{
    // One routine with the window library's: a carriage return of a DOS line
    // end counts as blank as well.
    return stream ? Skip_Blank_Chars(stream) : EOF;
}

void Skip_Rest_of_Line(FILE* stream)
{
    if (!stream) return;
    int c;
    do {
        c = getc_unlocked(stream);
    } while (c != EOF && c != '\n');
}

// Like the number readers below, the marker search takes the characters of
// the caller's stream without its lock: a stream belongs to one thread.
int Seek_Marker_Line(FILE* stream, const char* marker, int rewind)
{
    if (!stream || !marker || !*marker) return 0;
    size_t len = std::strlen(marker);
    // Only the first 100 bytes of a marker count. Without the rewind the search starts at the
    // current position, so the caller should stand at the start of a line, and a further call
    // finds the next match.
    if (len > 100) len = 100;
    if (rewind) std::rewind(stream);
    for (;;) {
        size_t matched = 0;
        bool equal = true;
        int c = getc_unlocked(stream);
        if (c == EOF) return 0;
        // The first len bytes decide; a shorter line is passed over whole.
        while (c != EOF && c != '\n' && matched < len) {
            // A mismatch does not end the loop, because matched must go on counting to show
            // whether the line is long enough: for marker ABC the line ABX gives matched 3 and
            // equal false.
            if (static_cast<unsigned char>(marker[matched]) != static_cast<unsigned char>(c)) equal = false;
            ++matched;
            if (matched < len) c = getc_unlocked(stream);
        }
        if (matched == len) {
            if (c != '\n') Skip_Rest_of_Line(stream);
            if (equal) return 1;
        }
        if (c == EOF) return 0;
    }
}

// Searches from the start of the file at each call and takes the first line that begins with
// keyword, even as part of a longer word. The number stays unchanged when no integer follows, yet
// the result is 1, so a caller sets its default beforehand.
int Find_Keyword_Line(const char* keyword, FILE* stream, int* number)
{
    if (!keyword || !stream) return 0;
    size_t len = std::strlen(keyword);
    char line[511];
    std::rewind(stream);
    while (std::fgets(line, sizeof line, stream)) {
        if (std::strncmp(line, keyword, len) != 0) continue;
        int value;
        if (number && std::sscanf(line + len, "%d", &value) == 1) *number = value;
        return 1;
    }
    return 0;
}

namespace {

// One line of at most 199 characters: up to n numbers as `parse` reads
// them (strtol or strtod manner), the first word that is none ends them;
// the values not read are 0. 1 when a line was read.
template <class T, class Parse> int read_line_numbers(FILE* stream, T* values, int n, Parse parse)
{
    for (int i = 0; values && i < n; ++i) values[i] = T(0);
    char line[200];
    if (!stream || !std::fgets(line, sizeof line, stream)) return 0;
    const char* p = line;
    for (int i = 0; values && i < n; ++i) {
        char* end;
        T v = parse(p, &end);
        if (end == p) break;
        values[i] = v;
        p = end;
    }
    return 1;
}

} // namespace

int Read_Int_List(FILE* stream, int* values, int n)
{
    return read_line_numbers(stream, values, n, [](const char* p, char** end) {
        // Base 0 reads 0x10 as 16 and 010 as 8. The long is then clamped to the int range instead
        // of losing its upper bits.
        long v = std::strtol(p, end, 0);
        return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
    });
}

namespace {
// Reads a marked text of at most `keep` bytes; `stop` bytes without the
// closing byte end the reading (the rest stays in the stream).
int read_marked(FILE* stream, char* buffer, int keep, int stop)
{
    int n = 0, read = 0;
    while (read < stop) {
        int c = std::fgetc(stream);
        if (c == EOF || c == QVE_TEXT_CLOSE) break;
        ++read;
        if (n < keep) buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = 0;
    return n;
}
} // namespace

// The buffer must hold 256 bytes. An empty text gives 0 and a missing opening byte -1, which lets
// Read_Text_Block tell an empty chunk from the end of the block.
int Read_Guillemet_Token(FILE* stream, char* buffer)
{
    if (!stream || !buffer) return -1;
    if (Skip_Blanks(stream) != QVE_TEXT_OPEN) {
        buffer[0] = 0;
        return -1;
    }
    return read_marked(stream, buffer, 255, 255);
}

int Read_Short_Guillemet_Token(FILE* stream, char* buffer)
{
    if (!buffer) return 0;
    buffer[0] = 0;
    if (!stream || Skip_Blanks(stream) != QVE_TEXT_OPEN) return 0;
    // Reading one byte more than is kept lets a text of exactly 99 bytes have its closing byte
    // consumed as well.
    return read_marked(stream, buffer, 99, 100);
}

int Read_Quoted_String(FILE* stream, char* buffer, int size, int open, int close)
{
    if (!stream || !buffer || size <= 0) return -1;
    buffer[0] = 0;
    int c;
    do {
        c = std::fgetc(stream);
    } while (is_white(c));
    if (c == EOF || c != open) return 0;
    int n = 0;
    // Goes on to the closing character after the buffer is full, so the stream ends up behind the
    // string: size 4 and the text abcdef give abc and 3.
    while ((c = std::fgetc(stream)) != EOF && c != close)
        if (n < size - 1) buffer[n++] = static_cast<char>(c);
    buffer[n] = 0;
    return n;
}

// The result is malloc memory that the caller frees; a missing chunk ends the text early without
// an error.
char* Read_Text_Block(FILE* stream)
{
    if (!stream) return nullptr;
    int c;
    do {
        c = std::fgetc(stream);
    } while (c == '\n' || c == ' ');
    if (c != 'T' || std::fgetc(stream) != 'X' || std::fgetc(stream) != 'B') return nullptr;
    int length;
    // An announced length of 0 gives nullptr like a broken header, so an empty text written by
    // Write_Text_Block comes back as nullptr.
    if (std::fscanf(stream, "%d", &length) != 1 || length <= 0) return nullptr;
    // The announced length only bounds the text: the buffer grows with the
    // chunks that are really there.
    size_t have = 0, cap = 1;
    char* text = static_cast<char*>(std::malloc(cap));
    if (!text) return nullptr;
    text[0] = 0;
    size_t remaining = static_cast<size_t>(length);
    char chunk[256];
    for (int i = 0; i < kMaxChunks && remaining > 0; ++i) {
        int n = Read_Guillemet_Token(stream, chunk);
        if (n < 0) break;
        size_t take = static_cast<size_t>(n) < remaining ? static_cast<size_t>(n) : remaining;
        if (have + take + 1 > cap) {
            // Doubles the buffer, but takes at least what is needed and at most length + 1. For
            // 250 bytes in chunks of 100, 100 and 50 the capacity goes 1, 101, 202, 251.
            size_t grown = cap * 2 > have + take + 1 ? cap * 2 : have + take + 1;
            if (grown > static_cast<size_t>(length) + 1) grown = static_cast<size_t>(length) + 1;
            char* more = static_cast<char*>(std::realloc(text, grown));
            if (!more) {
                std::free(text);
                return nullptr;
            }
            text = more;
            cap = grown;
        }
        for (size_t k = 0; k < take; ++k) text[have + k] = chunk[k] == kLineFeedInChunk ? '\n' : chunk[k];
        have += take;
        text[have] = 0;
        // A chunk carrying more than the rest is cut, and ends the block.
        if (static_cast<size_t>(n) >= remaining) break;
        remaining -= take;
    }
    return text;
}

// Returns 1 on failure and 0 on success. Nothing in the text is escaped, so it must not contain
// the closing character, at which the readers stop.
int Write_Quoted_String(FILE* stream, const char* text, int open, int close)
{
    if (!stream) return 1;
    return std::fprintf(stream, "%c%s%c", open, text ? text : "", close) < 0 ? 1 : 0;
}

int Write_Guillemet_String(FILE* stream, const char* text)
{
    return Write_Quoted_String(stream, text, QVE_TEXT_OPEN, QVE_TEXT_CLOSE);
}

// A negative result means failure. An empty text has no chunks and returns the positive count of
// fprintf, so callers should test the sign and not compare with 0 for success.
int Write_Text_Block(FILE* stream, const char* text)
{
    if (!stream) return -1;
    size_t len = text ? std::strlen(text) : 0;
    int rc = std::fprintf(stream, "TXB%d\n", static_cast<int>(len));
    for (size_t at = 0; rc >= 0 && at < len; at += kChunkBytes) {
        size_t n = len - at < kChunkBytes ? len - at : kChunkBytes;
        char chunk[kChunkBytes + 3];
        chunk[0] = static_cast<char>(QVE_TEXT_OPEN);
        for (size_t k = 0; k < n; ++k) chunk[1 + k] = text[at + k] == '\n' ? kLineFeedInChunk : text[at + k];
        chunk[1 + n] = static_cast<char>(QVE_TEXT_CLOSE);
        chunk[2 + n] = '\n';
        rc = std::fwrite(chunk, 1, n + 3, stream) == n + 3 ? 0 : -1;
    }
    if (rc >= 0 && std::ferror(stream)) rc = -1;
    return rc;
}

int Strip_Blanks(char* text, int flags)
{
    if (!text) return 0;
    size_t len = std::strlen(text);
    if (flags & 2)
        while (len > 0 && is_white(static_cast<unsigned char>(text[len - 1]))) text[--len] = 0;
    if (flags & 1) {
        size_t lead = 0;
        while (lead < len && is_white(static_cast<unsigned char>(text[lead]))) ++lead;
        if (lead) {
            std::memmove(text, text + lead, len - lead + 1);
            len -= lead;
        }
    }
    return static_cast<int>(len);
}

char* Pad_Text(const char* text, int n)
{
    if (n < 0) n = 0;
    if (n > kTextBuffer - 1) n = kTextBuffer - 1;
    int i = 0;
    for (; text && i < n && text[i]; ++i) g_pad[i] = text[i];
    for (; i < n; ++i) g_pad[i] = ' ';
    g_pad[n] = 0;
    return g_pad;
}

// The result may point into the middle of g_trim. Only blanks are removed, not tabs or line ends,
// and input past 511 characters is cut before the trimming.
char* Trim_Text(const char* text)
{
    size_t len = 0;
    for (; text && len < kTextBuffer - 1 && text[len]; ++len) g_trim[len] = text[len];
    g_trim[len] = 0;
    while (len > 0 && g_trim[len - 1] == ' ') g_trim[--len] = 0;
    char* p = g_trim;
    while (*p == ' ') ++p;
    return p;
}

int Text_Width_in_Current_Font(const char* text)
{
    if (!text) return 0;
    int end_x, end_y, xs[4], ys[4];
    if (pxQTxX(text, static_cast<int>(std::strlen(text)), &end_x, &end_y, xs, ys) != 0) return 0;
    return xs[1] - xs[0];
}

int Text_Width_in_Font(const char* text, int font)
{
    if (!text) return 0;
    // Pop_RFont and Push_RFont bracket the measuring; a failed measurement comes back as 0 and so
    // still reaches Push_RFont.
    Pop_RFont(static_cast<unsigned>(font));
    int width = Text_Width_in_Current_Font(text);
    Push_RFont();
    return width;
}

// A name that does not fit is still stored cut, but the result is nullptr: size 4 and the name
// abcd leave abc in the buffer.
char* Build_Temp_Path(char* buffer, const char* name, int size)
{
    if (!buffer || size < 1) return nullptr;
    if (!name) name = "";
    size_t len = std::strlen(name);
    size_t keep = len < static_cast<size_t>(size - 1) ? len : static_cast<size_t>(size - 1);
    std::memcpy(buffer, name, keep);
    buffer[keep] = 0;
    return keep == len ? buffer : nullptr;
}

char* Read_Line(char* buffer, int size, FILE* file)
{
    if (!buffer || size <= 0 || !file || !std::fgets(buffer, size, file)) return nullptr;
    size_t len = std::strlen(buffer);
    // Only the line feed goes; a carriage return before it stays. A line longer than the buffer
    // has no line feed here, and its rest comes with the next call.
    if (len && buffer[len - 1] == '\n') buffer[len - 1] = 0;
    return buffer;
}

int Read_Doubles_Line(FILE* file, double* values, int count)
{
    return read_line_numbers(file, values, count, [](const char* p, char** end) { return std::strtod(p, end); });
}

int Read_Doubles(FILE* file, double* values, int count)
{
    if (!file || !values) return 0;
    int n = 0;
    while (n < count && std::fscanf(file, " %lf", &values[n]) == 1) ++n;
    for (int i = n; i < count; ++i) values[i] = 0.0;
    return n;
}

int Read_Ints(FILE* file, int* values, int count)
{
    if (!file || !values) return 0;
    int n = 0;
    while (n < count && std::fscanf(file, " %i", &values[n]) == 1) ++n;
    for (int i = n; i < count; ++i) values[i] = 0;
    return n;
}

int Trimmed_Length(const char* text)
{
    if (!text) return 0;
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') --len;
    return static_cast<int>(len);
}

// Cuts to size - 1 first and strips afterwards, so leading blanks use up room: two blanks and abcd
// with size 4 and flags 5 are cut to two blanks and a, stripped to a, and padded with two blanks
// to length 3.
int Copy_Field(const char* source, char* target, int size, int flags)
{
    if (!target || size <= 0) return 0;
    size_t keep = source ? std::strlen(source) : 0;
    if (keep > static_cast<size_t>(size - 1)) keep = static_cast<size_t>(size - 1);
    if (keep) std::memcpy(target, source, keep);
    target[keep] = 0;
    int len = Strip_Blanks(target, flags & 3);
    if (flags & 4) {
        while (len < size - 1) target[len++] = ' ';
        target[len] = 0;
    }
    return len;
}

namespace {

// Windows code page / code page 850: Ä Ö Ü ß ä ö ü.
const unsigned char kAnsi[] = {196, 214, 220, 223, 228, 246, 252};
const unsigned char kOem[] = {142, 153, 154, 225, 132, 148, 129};

char* map_letters(char* buffer, const char* text, const unsigned char* from, const unsigned char* to)
{
    size_t n = 0;
    for (; text && n < kTextBuffer - 1 && text[n]; ++n) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        for (int k = 0; k < 7; ++k)
            if (c == from[k]) {
                c = to[k];
                break;
            }
        buffer[n] = static_cast<char>(c);
    }
    buffer[n] = 0;
    return buffer;
}

} // namespace

char* Ansi_To_Oem_Umlauts(const char* text)
{
    static char buffer[kTextBuffer];
    return map_letters(buffer, text, kAnsi, kOem);
}

char* Oem_To_Ansi_Umlauts(const char* text)
{
    static char buffer[kTextBuffer];
    return map_letters(buffer, text, kOem, kAnsi);
}

char* Umlauts_To_Html(const char* text)
{
    static char buffer[kTextBuffer];
    size_t n = 0;
    // The longest entity has 7 characters, so one that starts at 503 at the latest ends at 510 and
    // leaves room for the zero.
    for (const char* p = text; p && *p && n <= 503; ++p) {
        const char* entity = nullptr;
        // Expects code page 850 bytes; other characters, & and < included, pass unchanged.
        switch (static_cast<unsigned char>(*p)) {
        case 0x81: entity = "&uuml;"; break;
        case 0x84: entity = "&auml;"; break;
        case 0x8E: entity = "&Auml;"; break;
        case 0x94: entity = "&ouml;"; break;
        case 0x99: entity = "&Ouml;"; break;
        case 0x9A: entity = "&Uuml;"; break;
        case 0xE1: entity = "&szlig;"; break;
        }
        if (entity) {
            size_t len = std::strlen(entity);
            std::memcpy(buffer + n, entity, len);
            n += len;
        } else {
            buffer[n++] = *p;
        }
    }
    buffer[n] = 0;
    return buffer;
}

char* Apostrophes_To_Accents(const char* text)
{
    static char buffer[kTextBuffer];
    size_t n = 0;
    for (; text && n < kTextBuffer - 1 && text[n]; ++n) buffer[n] = text[n] == '\'' ? '\xB4' : text[n];
    buffer[n] = 0;
    return buffer;
}

namespace {

// Returns the length of the text, not the number of replacements.
int replace_all(char* text, char from, char to)
{
    if (!text) return 0;
    int n = 0;
    for (; text[n]; ++n)
        if (text[n] == from) text[n] = to;
    return n;
}

} // namespace

int Blanks_To_Question_Marks(char* text)
{
    return replace_all(text, ' ', '?');
}

// Not an exact inverse of Blanks_To_Question_Marks: a question mark that stood in the text before
// becomes a blank too.
int Question_Marks_To_Blanks(char* text)
{
    return replace_all(text, '?', ' ');
}

// Zero counts as positive; a NaN fails the comparison and gives -1.
int Sign_Of(double x)
{
    return x >= 0 ? 1 : -1;
}

namespace {

// The streams of these readers belong to the calling thread: the number
// readers take their characters without the stream's lock.
int skip_white(FILE* stream)
{
    int c;
    do {
        c = getc_unlocked(stream);
    } while (is_white(c));
    return c;
}

// The letters cover hexadecimal digits and exponents as well as inf, infinity and nan, which
// strtod accepts.
bool in_double(int c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == 'x' ||
           c == 'X' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'p' || c == 'P' || c == 'n' ||
           c == 'N' || c == 'i' || c == 'I' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Collects the characters that may belong to a number into buf (at most
// 63); the first other character goes back.
template <class Allowed> int collect(FILE* stream, char (&buf)[64], Allowed allowed)
{
    int c = skip_white(stream);
    int n = 0;
    while (c != EOF && allowed(c, n) && n < 63) {
        buf[n++] = static_cast<char>(c);
        c = getc_unlocked(stream);
    }
    // One character is what ungetc is guaranteed to take back, so those already in buf stay
    // consumed even if the conversion fails later.
    if (c != EOF) ungetc(c, stream);
    buf[n] = 0;
    return n;
}

// A plain decimal number with at most 15 significant digits and a power of
// ten up to 22 either way is one exact product or quotient, rounded once:
// the same double strtod gives. Anything else is left to strtod.
bool fast_decimal(const char* p, double* value)
{
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    bool any = false;
    for (; *p >= '0' && *p <= '9'; ++p, any = true) {
        // Leading zeros are not counted: 0.00012 has two digits. Up to 15 digits fit exactly into
        // a double, whose mantissa holds 53 bits.
        if (mantissa || *p != '0') ++digits;
        mantissa = mantissa * 10 + uint64_t(*p - '0');
        if (digits > 15) return false;
    }
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p, any = true) {
            if (mantissa || *p != '0') ++digits;
            mantissa = mantissa * 10 + uint64_t(*p - '0');
            --scale;
            if (digits > 15) return false;
        }
    }
    if (!any) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool neg_exp = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (*p < '0' || *p > '9') return false;
        int e = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            e = e * 10 + (*p - '0');
            if (e > 400) return false;
        }
        scale += neg_exp ? -e : e;
    }
    // Anything left over, such as the x of 0x10, is refused, and the range check keeps the index
    // within kPow10.
    if (*p || scale < -22 || scale > 22) return false;
    double v = double(mantissa);
    // For -12.50e1 the mantissa is 1250 and the scale -2 + 1 = -1, so 1250 / 10 = 125 and the
    // result is -125. Dividing keeps the power exact, since 0.1 has no exact double.
    v = scale < 0 ? v / kPow10[-scale] : v * kPow10[scale];
    *value = negative ? -v : v;
    return true;
}

} // namespace

int Scan_Int(FILE* stream, int* value)
{
    char buf[64];
    // A sign counts only as the first character, so 12-5 gives 12 and leaves -5 in the stream.
    int n = collect(stream, buf, [](int c, int at) { return (c >= '0' && c <= '9') || (at == 0 && (c == '+' || c == '-')); });
    if (!n) return 0;
    char* end;
    long v = std::strtol(buf, &end, 10);
    if (end == buf) return 0;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *value = static_cast<int>(v);
    return 1;
}

int Scan_Double(FILE* stream, double* value)
{
    char buf[64];
    int n = collect(stream, buf, [](int c, int) { return in_double(c); });
    if (!n) return 0;
    if (fast_decimal(buf, value)) return 1;
    char* end;
    double v = std::strtod(buf, &end);
    if (end == buf) return 0;
    *value = v;
    return 1;
}

long Remaining_Bytes(FILE* stream)
{
    struct stat st;
    int fd = stream ? fileno(stream) : -1;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return LONG_MAX;
    long at = std::ftell(stream);
    // ftell allows for bytes that stdio has already buffered, which the file position of the
    // descriptor would not.
    return at < 0 ? LONG_MAX : static_cast<long>(st.st_size) - at;
}
