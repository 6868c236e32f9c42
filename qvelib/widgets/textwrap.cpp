// The breaking of texts into rows of a measured width (qvewrap.h).
#include "qvewrap.h"

#include "qvefont.h"

#include <algorithm>
#include <cstddef>

namespace {

// The line with each run of blanks after its leading ones as one blank and
// none at its end; a line of blanks alone stays as it is.
std::string single_blanked(const std::string& line) {
    const size_t lead = line.find_first_not_of(' ');
    if (lead == std::string::npos) return line;
    std::string out = line.substr(0, lead);
    for (size_t i = lead; i < line.size();) {
        if (line[i] != ' ') {
            out += line[i++];
            continue;
        }
        i = line.find_first_not_of(' ', i);
        if (i == std::string::npos) break;
        out += ' ';
    }
    return out;
}

// The rows of one line of the text (without its line end).
void wrap_line(const std::string& p, int width, TEXT_COLUMNS_FCT columns, const TEXT_WRAP& how,
               std::vector<std::string>* rows) {
    const size_t n = p.size();
    const size_t lead = std::min(p.find_first_not_of(' '), n);
    if (lead == n) { // empty, or blanks alone: one row as it stands
        rows->push_back(p);
        return;
    }
    auto fits = [&](size_t from, size_t count) { return columns(p.data() + from, int(count)) <= width; };
    size_t s = 0;
    while (s < n) {
        // The longest head of the rest that fits, grown a character at a
        // time: the first head too wide ends it.
        size_t fit = 0;
        while (s + fit < n && fits(s, fit + 1)) ++fit;
        if (s + fit == n) {
            rows->push_back(p.substr(s));
            return;
        }
        const size_t limit = how.overrun ? fit + 1 : std::max<size_t>(fit, 1);
        // The last blank within the row's characters or right after them;
        // none inside the leading blanks (the character at `from` is none).
        const size_t from = std::max(s, lead);
        size_t b = std::min(s + limit, n - 1);
        while (b > from && p[b] != ' ') --b;
        if (b > from) {
            size_t run = b;
            while (p[run - 1] == ' ') --run;
            const size_t next = std::min(p.find_first_not_of(' ', b), n);
            rows->push_back(p.substr(s, (how.keep_blanks ? next : run) - s));
            s = next;
            continue;
        }
        if (s + limit <= lead) { // nothing of the first word beside the leading blanks
            if (how.keep_blanks) rows->push_back(p.substr(0, lead));
            s = lead;
            continue;
        }
        if (how.whole_words) { // the word up to its end, however wide
            const size_t end = std::min(p.find(' ', s + limit), n);
            const size_t next = std::min(p.find_first_not_of(' ', end), n);
            rows->push_back(p.substr(s, (how.keep_blanks ? next : end) - s));
            s = next;
            continue;
        }
        size_t cut = s + limit;
        if (how.path_breaks) {
            const size_t sep = p.find_last_of("\\/", cut - 1);
            if (sep != std::string::npos && sep >= from) cut = sep + 1;
        }
        rows->push_back(p.substr(s, cut - s));
        s = cut;
    }
}

} // namespace

int Text_Columns_in_Current_Font(const char* text, int length) {
    if (!text || length <= 0) return 0;
    int end_x, end_y, xs[4], ys[4];
    return pxQTxX(text, length, &end_x, &end_y, xs, ys) == 0 ? xs[1] - xs[0] + 1 : 0;
}

std::vector<std::string> Wrap_Text_Lines_Measured(const std::string& text, int width,
                                                  TEXT_COLUMNS_FCT columns, const TEXT_WRAP& how) {
    std::vector<std::string> rows;
    if (!columns) return rows;
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        wrap_line(how.single_blanks ? single_blanked(line) : line, width, columns, how, &rows);
        from = end + 1;
    }
    if (how.drop_end_empty)
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

std::vector<std::string> Wrap_Text_Lines(const std::string& text, int width, const TEXT_WRAP& how) {
    return Wrap_Text_Lines_Measured(text, width, Text_Columns_in_Current_Font, how);
}

std::vector<std::string> Wrap_Text_Lines_in_Font(const std::string& text, int width, int font,
                                                 const TEXT_WRAP& how) {
    Pop_RFont(unsigned(font) & 0xFFFF);
    std::vector<std::string> rows = Wrap_Text_Lines(text, width, how);
    Push_RFont();
    return rows;
}
