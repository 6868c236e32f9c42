// The outline (bookmarks) of a PDF as cairo writes it: uncompressed
// objects "N 0 obj << ... >> endobj", one page tree node with /Kids, the
// entries with /Title, /Parent and /Dest [page 0 R ...]. For tests.
#pragma once
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Recovers the bookmark outline of a PDF by plain text search, so that a test can compare it with
// a list of expected entries. Pdf_Outline cuts the text into objects by number, counts the pages
// in the order of the /Kids array, and then turns each object with both /Title and /Parent into an
// entry. pdf_string and reference decode the values within one object. Entries come out by
// ascending object number, so the list follows the outline's order only where the writer numbered
// its objects that way.
struct PDF_OUTLINE_ENTRY {
    std::string title; // UTF-8
    int depth = 0;     // 0: top level
    int page = 0;      // 1: the first page; 0 when the destination is no page
    bool operator==(const PDF_OUTLINE_ENTRY& o) const {
        return title == o.title && depth == o.depth && page == o.page;
    }
    friend std::ostream& operator<<(std::ostream& out, const PDF_OUTLINE_ENTRY& e) {
        return out << "{\"" << e.title << "\", depth " << e.depth << ", page " << e.page << "}";
    }
};

namespace pdf_outline_detail {
inline std::string pdf_string(const std::string& d, size_t i) {
    std::string t;
    if (i < d.size() && d[i] == '(') {
        for (++i; i < d.size() && d[i] != ')'; ++i) {
            // The character after a backslash is taken as it stands, so an escaped bracket does
            // not end the string.
            if (d[i] == '\\' && i + 1 < d.size()) ++i;
            t += d[i];
        }
        return t;
    }
    std::string hex;
    for (++i; i < d.size() && d[i] != '>'; ++i) hex += d[i];
    std::u16string u;
    // Four hex digits make one big-endian UTF-16 unit: FEFF00C4 gives FEFF, dropped as the byte
    // order mark, and 00C4, which becomes the UTF-8 bytes C3 84.
    for (size_t k = 0; k + 3 < hex.size(); k += 4) u += char16_t(std::stoi(hex.substr(k, 4), nullptr, 16));
    if (!u.empty() && u[0] == 0xFEFF) u.erase(0, 1);
    for (char16_t c : u) {
        if (c < 0x80) t += char(c);
        else if (c < 0x800) t += char(0xC0 | c >> 6), t += char(0x80 | (c & 0x3F));
        else t += char(0xE0 | c >> 12), t += char(0x80 | (c >> 6 & 0x3F)), t += char(0x80 | (c & 0x3F));
    }
    return t;
}
// The object number after a key ("/Parent 14 0 R"), -1 without the key.
inline int reference(const std::string& dict, const std::string& key) {
    const size_t at = dict.find(key + " ");
    return at == std::string::npos ? -1 : std::atoi(dict.c_str() + at + key.size() + 1);
}
} // namespace pdf_outline_detail

inline std::vector<PDF_OUTLINE_ENTRY> Pdf_Outline(const std::string& pdf) {
    using namespace pdf_outline_detail;
    std::map<int, std::string> objects;
    for (size_t at = pdf.find(" 0 obj"); at != std::string::npos; at = pdf.find(" 0 obj", at + 1)) {
        size_t start = at;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(pdf[start - 1]))) --start;
        // An object number must have digits and begin its line; other hits of the search text are
        // passed over.
        if (start == at || (start > 0 && pdf[start - 1] != '\n')) continue;
        const size_t end = pdf.find("endobj", at);
        if (end == std::string::npos) break;
        objects[std::atoi(pdf.c_str() + start)] = pdf.substr(at + 6, std::min(end - at - 6, size_t(4000)));
    }
    std::map<int, int> page_of;
    for (const auto& [n, dict] : objects) {
        if (dict.find("/Type /Pages") == std::string::npos) continue;
        size_t k = dict.find("/Kids [");
        int index = 0;
        for (k = k == std::string::npos ? k : k + 7; k != std::string::npos && k < dict.size() && dict[k] != ']';) {
            while (k < dict.size() && dict[k] == ' ') ++k;
            if (k >= dict.size() || dict[k] == ']') break;
            // With "/Kids [ 5 0 R 8 0 R ]", object 5 becomes page 1 and object 8 page 2.
            page_of[std::atoi(dict.c_str() + k)] = ++index;
            k = dict.find(" R", k);
            if (k != std::string::npos) k += 2;
        }
    }
    std::vector<PDF_OUTLINE_ENTRY> out;
    for (const auto& [n, dict] : objects) {
        const size_t title = dict.find("/Title ");
        if (title == std::string::npos || dict.find("/Parent ") == std::string::npos) continue;
        PDF_OUTLINE_ENTRY e;
        e.title = pdf_string(dict, title + 7);
        // Climbs the parents up to the /Outlines root, one level for each entry passed; count()
        // comes first, as objects[p] would insert a missing number.
        for (int p = reference(dict, "/Parent"); p >= 0 && objects.count(p) && objects[p].find("/Type /Outlines") ==
                                                                                  std::string::npos;
             p = reference(objects[p], "/Parent"))
            ++e.depth;
        const size_t dest = dict.find("/Dest [");
        const int destination = dest == std::string::npos ? -1 : std::atoi(dict.c_str() + dest + 7);
        e.page = page_of.count(destination) ? page_of[destination] : 0;
        out.push_back(e);
    }
    return out;
}
