// The three writers of the export (print list, text file, XML spreadsheet),
// the additional texts before and after a row, and the user setting that
// keeps which additional texts are wanted.
#include "lastaus.h"

#include "qvekvlprint.h"
#include "qvereg.h"
#include "qvesheet.h"

#include "plat/path.h"
#include "plat/shellexec.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>

// Turns the result rows held in WIZARD into one output. Finish_Export picks the writer by
// WIZARD.output, and that writer walks WIZARD.blocks, putting heads, units and rows for each block
// into a freshly created file. Intermediate_Text supplies the line ahead of a row and Remark_Text
// the text behind its numbers; both read the switches in WIZARD.additional and pass their result
// through Convert_Export_Text in the writer's mode. WIZARD is the shared state and must be filled
// before Finish_Export runs. The writers return 1 on success and 0 on failure.
WIZARD_STATE WIZARD;

int WIZARD_STATE::total_rows() const {
    int n = 0;
    for (const EXPORT_BLOCK& b : blocks) n += int(b.rows.size());
    return n;
}

const char* const ADDITIONAL_TEXT_NAMES[7] = {
    "Objektbezeichnung",   "Kontrollpunktbezeichnung", "Material- und Querschnittsangaben",
    "Nachweisbezeichnung", "Blocküberschrift"_cp850,    "Ergebnissatzbezeichnung",
    "Summierungsangaben"};

namespace {

// The key under which Save_Additional_Text_Mode and Load_Additional_Text_Mode meet; with another
// key, choices already stored are no longer found.
const char* const USER_SETTING = "Lastaus_AdditionalTextMode";

// The product's texts write these Greek letters with single bytes of the
// screen fonts' code map.
constexpr unsigned char XI = 0xD1, ETA = 0xC1, ZETA = 0xD3, SIGMA = 0xE5;

// The Unicode character of a code-page-850 byte.
uint32_t unicode_of(unsigned char c) {
    // These four bytes must be caught before the general conversion, because code page 850 itself
    // has other characters at these codes.
    switch (c) {
    case XI: return 0x3BE;
    case ETA: return 0x3B7;
    case ZETA: return 0x3B6;
    case SIGMA: return 0x3C3;
    default: break;
    }
    const std::string utf8 = plat_cp850_to_utf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
    size_t i = 0;
    const int32_t cp = plat_utf8_decode(utf8, i);
    // A byte that cannot be decoded becomes a question mark, so the caller can still form a valid
    // character reference from the number.
    return cp < 0 ? uint32_t('?') : uint32_t(cp);
}

// Write errors are not looked at here: they stay recorded in the stream, and each writer asks for
// them once at its end.
void put(FILE* f, const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); }

// The chosen components in flag order.
std::vector<int> chosen(int flags) {
    // Only bits 0 to 5 count. Flags 37 (1 + 4 + 32) give 0, 2, 5; flags 0 give an empty list, and
    // the table then has no number columns.
    std::vector<int> bits;
    for (int i = 0; i < 6; ++i)
        if (flags & (1 << i)) bits.push_back(i);
    return bits;
}

// Bits 0 to 2 are the forces N, V, V in kN, bits 3 to 5 the moments T, M, M in kNm; the heads keep
// the same order.
bool is_moment(int bit) { return bit >= 3; }

// Both pieces are 11 characters wide, the width of a head and of a printed number, so the columns
// stay aligned in a fixed-width font.
std::string units_line(int flags) {
    std::string s;
    for (int bit : chosen(flags)) s += is_moment(bit) ? "    kNm    " : "     kN    ";
    return s;
}

void message_not_created() {
    const char* const lines[] = {"Die angegebene Datei", "kann nicht erzeugt werden!"};
    Show_Titled_Message("Fehler", lines, 2);
}

// The file-name field as a path of this system, without its blanks.
std::string output_path() {
    std::string s = WIZARD.file_name;
    const size_t a = s.find_first_not_of(' ');
    // A field of blanks alone gives an empty path, which the writers report as a file that cannot
    // be created. Otherwise only the outer blanks go: in "  a.txt " a is 2 and b is 6, so 5
    // characters are kept.
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(' ');
    return plat_native(s.substr(a, b - a + 1));
}

} // namespace

// Works byte by byte without carrying anything over, so a text may be converted in pieces. Texts
// come in as code page 850 plus the four Greek bytes. The print list keeps them unchanged; the
// text file gets code page 1252 with the Greek letters spelled out; XML gets references, so the XI
// byte becomes &#958; there. Quotes are not replaced in XML mode, so the result fits element
// content but not an attribute value.
std::string Convert_Export_Text(const std::string& text, int mode) {
    if (mode != TEXT_MODE_TEXT && mode != TEXT_MODE_XML) return text;
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (mode == TEXT_MODE_TEXT) {
            switch (c) {
            case XI: out += "(xsi)"; break;
            case ETA: out += "(eta)"; break;
            case ZETA: out += "(zeta)"; break;
            case SIGMA: out += "Sigma"; break;
            default: out += c < 0x80 ? std::string(1, ch) : plat_cp850_to_cp1252(std::string(1, ch));
            }
            continue;
        }
        // XML: plain ASCII with character references, so that the file is
        // well-formed whatever the texts hold.
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c < 0x20 && c != '\t') out += ' ';
        else if (c < 0x80) out += ch;
        else out += "&#" + std::to_string(unicode_of(c)) + ";";
    }
    return out;
}

std::string Names_To_Entities(const std::string& name) {
    std::string out;
    for (const char ch : name) {
        // Converting one character at a time shows the length of its whole reference before it is
        // added. With 500 characters already out, a six-character reference would make 506, so the
        // name ends there and the rest is dropped.
        const std::string piece = Convert_Export_Text(std::string(1, ch), TEXT_MODE_XML);
        if (out.size() + piece.size() > 503) break; // never half a reference
        out += piece;
    }
    return out;
}

// Joins the wanted, non-empty texts among the first five and returns true only if the line differs
// from the last one given out. The caller keeps previous between rows and starts it empty. The
// comparison is made after conversion, so one previous must stay with one mode. A row without
// texts leaves previous alone, so the same line is not repeated after it.
bool Intermediate_Text(const EXPORT_ROW& row, int mode, std::string& previous, std::string& out) {
    bool any_switch = false;
    for (int i = 0; i < 5; ++i) any_switch |= WIZARD.additional[i] != 0;
    if (!any_switch) return false;
    std::string s = " ";
    bool present = false;
    for (int i = 0; i < 5; ++i)
        if (WIZARD.additional[i] && !row.info[i].empty()) {
            s += row.info[i] + ", ";
            present = true;
        }
    if (!present) return false;
    // Takes off the last ", ". This is safe in length because present guarantees that at least one
    // text was added: "A", "" and "B" give " A, B, " and then " A, B".
    s.resize(s.size() - 2);
    s = Convert_Export_Text(s, mode);
    if (s == previous) return false;
    previous = s;
    out = s;
    return true;
}

// Uses switches 5 and 6 with row_text 0 and 1. The result tells whether one of the switches is on,
// not whether a text was found. With both on, "LF1" and "1.35" give "LF1, 1.35" behind four
// blanks.
bool Remark_Text(const EXPORT_ROW& row, int mode, std::string& out) {
    if (!WIZARD.additional[5] && !WIZARD.additional[6]) return false;
    std::string s = "    ";
    if (WIZARD.additional[5] && !row.row_text[0].empty()) {
        s += row.row_text[0];
        if (WIZARD.additional[6]) s += ", ";
    }
    if (WIZARD.additional[6] && !row.row_text[1].empty()) s += row.row_text[1];
    out = Convert_Export_Text(s, mode);
    return true;
}

// ---- Print list ------------------------------------------------------------

int Write_Export_Print_List(const std::string& path) {
    // Indexed by kind, then by component bit. Each head is 11 characters wide, with a Greek byte
    // counting as one, to match units_line and the number format.
    static const char* const HEADS[3][6] = {
        {"    N(\xD1)   ", "    V(\xC1)   ", "    V(\xD3)   ", "    T(\xD1)   ", "    M(\xC1)   ", "    M(\xD3)   "},
        {"    N(l)   ", "    V(m)   ", "    V(n)   ", "    T(l)   ", "    M(m)   ", "    M(n)   "},
        {"    APr    ", "    APs    ", "    APt    ", "    AMr    ", "    AMs    ", "    AMt    "}};
    FILE* f = std::fopen(plat_native(path).c_str(), "w");
    if (!f) {
        message_not_created();
        return 0;
    }
    for (const EXPORT_BLOCK& b : WIZARD.blocks) {
        // An unknown kind is treated as 0, which keeps the index into HEADS within its three rows.
        const int kind = b.kind >= 0 && b.kind <= 2 ? b.kind : 0;
        put(f, "#SHOWTABLE\n 1 0 1\n");
        // The literal is split because a hex escape takes in every hex digit that follows; the "e"
        // of "en" would otherwise become part of the character code.
        put(f, kind == 2 ? " Lagerreaktionen\n" : " Schnittgr\x94\xE1" "en\n");
        put(f, " aus QVE-Bauteil " + b.component + " (Typ: " + b.type + "), Ordner: " + b.folder +
                   ", Schreibtisch: " + b.desk + "\n");
        put(f, " 1 1 -1 -1 0\n");
        for (int bit : chosen(b.flags)) put(f, HEADS[kind][bit]);
        put(f, "\n" + units_line(b.flags) + "\n");
        // Starts anew for each block, so a block's first intermediate line is written even if it
        // equals the last one of the block before.
        std::string previous;
        for (const EXPORT_ROW& r : b.rows) {
            std::string text;
            if (Intermediate_Text(r, TEXT_MODE_LIST, previous, text))
                put(f, " \xCE{\xCER0xf00}\xCE" "b" + text + "\xCEr\n");
            const size_t n = chosen(b.flags).size();
            // The values lie packed by position, not by bit: with flags 37, values[1] belongs to
            // bit 2. A row therefore needs as many values as there are chosen components. Numbers
            // wider than 10 characters, such as -123456.789, push the rest of the row to the
            // right.
            for (size_t i = 0; i < n; ++i) std::fprintf(f, " %10.3f", double(r.values[i]));
            if (Remark_Text(r, TEXT_MODE_LIST, text)) put(f, text);
            put(f, "\n");
        }
        put(f, "#END_OF_TEXT\n");
    }
    // The error flag has to be read while the stream is still open. fclose writes out what is
    // still buffered and can fail itself, for instance on a full disk, so both results count; it
    // stands first in the condition so that the file is closed in either case.
    const bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok) {
        message_not_created();
        return 0;
    }
    // Comes after fclose, when the whole list has left the buffer and can be read from the file.
    Quick_KVL_Print_Ex("", path.c_str(), nullptr, 7);
    return 1;
}

// ---- Text file -------------------------------------------------------------

int Write_Export_Text(const std::string& native_path) {
    // The Greek letters are spelled out here already, so these heads are plain ASCII and are
    // written without conversion.
    static const char* const HEADS[3][6] = {
        {"   N(xsi)  ", "   V(eta)  ", "  V(Zeta)  ", "   T(xsi)  ", "   M(eta)  ", "  M(zeta)  "},
        {"    N(l)   ", "    V(m)   ", "    V(n)   ", "    T(l)   ", "    M(m)   ", "    M(n)   "},
        {"     APr   ", "     APs   ", "     APt   ", "     AMr   ", "     AMs   ", "     AMt   "}};
    FILE* f = native_path.empty() ? nullptr : std::fopen(native_path.c_str(), "w");
    if (!f) {
        message_not_created();
        return 0;
    }
    // Needed for the fixed title too, since its umlaut is a code page 850 byte just like those in
    // the names.
    auto win = [](const std::string& s) { return Convert_Export_Text(s, TEXT_MODE_TEXT); };
    for (const EXPORT_BLOCK& b : WIZARD.blocks) {
        const int kind = b.kind >= 0 && b.kind <= 2 ? b.kind : 0;
        put(f, "\n\n");
        put(f, win(kind == 2 ? "Lagerreaktionen   aus QVE-Bauteil " : "Schnittgr\x94\xE1" "en   aus QVE-Bauteil "));
        put(f, "\"" + win(b.component) + "\" (Typ: " + win(b.type) + ")\n");
        // The underline is as long as the title word, 15 signs for kind 2 and 13 otherwise, so
        // that "aus" stands in the same column on both lines.
        put(f, kind == 2 ? "===============   aus Ordner " : "=============   aus Ordner ");
        put(f, "\"" + win(b.folder) + "\" auf Schreibtisch \"" + win(b.desk) + "\"\n\n");
        for (int bit : chosen(b.flags)) put(f, HEADS[kind][bit]);
        put(f, "\n" + units_line(b.flags) + "\n");
        for (size_t i = 0; i < chosen(b.flags).size(); ++i) put(f, "-----------");
        put(f, "\n");
        std::string previous;
        for (const EXPORT_ROW& r : b.rows) {
            std::string text;
            if (Intermediate_Text(r, TEXT_MODE_TEXT, previous, text)) put(f, text + "\n");
            const size_t n = chosen(b.flags).size();
            // The blank follows the number here, while the print list puts it in front; the width
            // is 11 either way.
            for (size_t i = 0; i < n; ++i) std::fprintf(f, "%10.3f ", double(r.values[i]));
            if (Remark_Text(r, TEXT_MODE_TEXT, text)) put(f, text);
            put(f, "\n");
        }
    }
    const bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok) {
        message_not_created();
        return 0;
    }
    return 1;
}

// ---- XML spreadsheet -------------------------------------------------------

namespace {

// Declares the styles that the cells name by ss:StyleID; a new ID used below has to be added here.
// No encoding is given, which means UTF-8 in XML, and the ASCII text from TEXT_MODE_XML fits that.
const char* const XML_HEAD =
    "<?xml version=\"1.0\"?>\n"
    "<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
    " <Styles>\n"
    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
    "   <Alignment ss:Vertical=\"Bottom\"/>\n"
    "   <Borders/>\n"
    "   <Font ss:FontName=\"Calibri\" x:Family=\"Swiss\" ss:Size=\"11\" ss:Color=\"#000000\"/>\n"
    "   <Interior/>\n"
    "   <NumberFormat/>\n"
    "   <Protection/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"TITLE\">\n"
    "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Bottom\"\n"
    "    ss:ReadingOrder=\"LeftToRight\"/>\n"
    "   <Font ss:FontName=\"Calibri\" x:Family=\"Swiss\" ss:Size=\"11\" ss:Color=\"#000000\"\n"
    "    ss:Bold=\"1\"/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"NUMBER\">\n"
    "   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Bottom\"\n"
    "    ss:ReadingOrder=\"LeftToRight\"/>\n"
    "   <NumberFormat ss:Format=\"0.000\"/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"DIM\">\n"
    "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Bottom\"\n"
    "    ss:ReadingOrder=\"LeftToRight\"/>\n"
    "   <Font ss:FontName=\"Calibri\" x:Family=\"Swiss\" ss:Color=\"#7F7F7F\" ss:Italic=\"1\"/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"TEXT\">\n"
    "   <Alignment ss:Vertical=\"Bottom\" ss:ReadingOrder=\"LeftToRight\"/>\n"
    "   <Font ss:FontName=\"Calibri\" x:Family=\"Swiss\" ss:Size=\"11\" ss:Color=\"#31849B\" ss:Italic=\"1\"/>\n"
    "   <Interior/>\n"
    "   <NumberFormat/>\n"
    "   </Style>\n"
    "   <Style ss:ID=\"BEME\">\n"
    "    <Font ss:FontName=\"Calibri\" x:Family=\"Swiss\" ss:Size=\"11\" ss:Color=\"#31849B\" ss:Italic=\"1\"/>\n"
    "   </Style>\n"
    " </Styles>\n";

// Symbol and letter of a column's head (kinds 0, 1, 2).
void head_of(int kind, int bit, const char** symbol, char* letter) {
    // For kind 0 the letters x, h and z are shown in the Symbol font, where they appear as xi, eta
    // and zeta. Kind 2 with bit 4 gives "AM" and "s".
    static const char LETTERS[3][7] = {"xhzxhz", "lmnlmn", "rstrst"};
    static const char* const SYMBOLS[6] = {"N", "V", "V", "T", "M", "M"};
    *symbol = kind == 2 ? (bit < 3 ? "AP" : "AM") : SYMBOLS[bit];
    *letter = LETTERS[kind][bit];
}

} // namespace

int Write_Export_XML(const std::string& native_path) {
    FILE* f = native_path.empty() ? nullptr : std::fopen(native_path.c_str(), "w");
    if (!f) {
        message_not_created();
        return 0;
    }
    put(f, XML_HEAD);
    int number = 0;
    for (const EXPORT_BLOCK& b : WIZARD.blocks) {
        const int kind = b.kind >= 0 && b.kind <= 2 ? b.kind : 0;
        const std::vector<int> bits = chosen(b.flags);
        // The intermediate lines count in the table's size: a first pass.
        int lines = 0;
        {
            std::string previous, text;
            for (const EXPORT_ROW& r : b.rows) lines += Intermediate_Text(r, TEXT_MODE_XML, previous, text);
        }
        // The 4 are two head rows, an empty row and the closing source line. With 3 rows and 2
        // intermediate lines this is 9: heads in 1 and 2, data in 3 to 7, row 8 empty, source in
        // 9. Excel refuses a table holding more rows than it declares, so a row added below must
        // be counted here. The extra column is for the remark.
        const int row_count = int(b.rows.size()) + lines + 4;
        std::fprintf(f, " <Worksheet ss:Name=\"Tabelle %d\">\n", ++number);
        std::fprintf(f,
                     "  <Table ss:ExpandedColumnCount=\"%d\" ss:ExpandedRowCount=\"%d\" x:FullColumns=\"1\"\n"
                     "   x:FullRows=\"1\" ss:DefaultColumnWidth=\"60\" ss:DefaultRowHeight=\"15\">\n",
                     int(bits.size()) + 1, row_count);
        put(f, "   <Row ss:AutoFitHeight=\"0\">\n");
        for (int bit : bits) {
            const char* symbol;
            char letter;
            head_of(kind, bit, &symbol, &letter);
            // The default namespace set on this element makes B and Font HTML markup, which lets
            // the symbol and its index letter have different fonts in one cell.
            put(f, "    <Cell ss:StyleID=\"TITLE\"><ss:Data ss:Type=\"String\"\n");
            std::fprintf(f,
                         "      xmlns=\"http://www.w3.org/TR/REC-html40\"><B><Font html:Color=\"#000000\">%s</Font></B><Font\n",
                         symbol);
            if (kind == 0)
                put(f, "       html:Face=\"Symbol\" x:Family=\"Swiss\" html:Size=\"10\"\n       html:Color=\"#000000\">");
            else
                put(f, "       html:Size=\"10\" html:Color=\"#000000\">");
            std::fprintf(f, "%c</Font><B><Font html:Color=\"#000000\"> </Font></B></ss:Data></Cell>\n", letter);
        }
        put(f, "   </Row>\n   <Row ss:AutoFitHeight=\"0\">\n");
        for (int bit : bits)
            std::fprintf(f, "    <Cell ss:StyleID=\"DIM\"><Data ss:Type=\"String\">%s</Data></Cell>\n",
                         is_moment(bit) ? "kNm" : "kN");
        put(f, "   </Row>\n");
        // Has to start empty as in the counting pass, and with the same mode, or the lines written
        // would not match the count.
        std::string previous;
        for (const EXPORT_ROW& r : b.rows) {
            std::string text;
            if (Intermediate_Text(r, TEXT_MODE_XML, previous, text))
                put(f, "   <Row ss:AutoFitHeight=\"0\" ss:Height=\"20\">\n    <Cell ss:StyleID=\"TEXT\"><Data "
                       "ss:Type=\"String\">" +
                           text + "</Data></Cell>\n   </Row>\n");
            put(f, "   <Row ss:AutoFitHeight=\"0\">\n");
            // %f writes six decimals, and the NUMBER style shows three of them: 1.5 is stored as
            // 1.500000 and shown as 1.500.
            for (size_t i = 0; i < bits.size(); ++i)
                std::fprintf(f, "    <Cell ss:StyleID=\"NUMBER\"><Data ss:Type=\"Number\">%f</Data></Cell>\n",
                             double(r.values[i]));
            if (Remark_Text(r, TEXT_MODE_XML, text))
                put(f, "    <Cell ss:StyleID=\"BEME\"><Data ss:Type=\"String\">" + text + "</Data></Cell>\n");
            put(f, "   </Row>\n");
        }
        // The explicit index jumps over one row, which leaves the gap between the data and the
        // source line.
        std::fprintf(f, "   <Row ss:Index=\"%d\" ss:AutoFitHeight=\"0\">\n", row_count);
        put(f, "    <Cell><Data ss:Type=\"String\">(aus QVE-Bauteil &quot;" + Names_To_Entities(b.component) +
                   "&quot;, Schreibtisch &quot;" + Names_To_Entities(b.desk) + "&quot;, Ordner &quot;" +
                   Names_To_Entities(b.folder) + "&quot;)</Data></Cell>\n");
        put(f, "   </Row>\n  </Table>\n </Worksheet>\n");
    }
    put(f, "</Workbook>\n");
    const bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok) {
        message_not_created();
        return 0;
    }
    return 1;
}

// ---- Finishing and the user setting ------------------------------------------

int Finish_Export() {
    // For the print list path stays empty, which later keeps that file from being opened in the
    // shell.
    int ok = 0;
    std::string path;
    switch (WIZARD.output) {
    case OUTPUT_PRINT_LIST: {
        const char* temp = std::getenv("TEMP");
        ok = temp ? Write_Export_Print_List(std::string(temp) + "\\Lastaus.kvl") : 0;
        break;
    }
    case OUTPUT_TEXT:
        path = output_path();
        ok = Write_Export_Text(path);
        break;
    case OUTPUT_XML:
        path = output_path();
        ok = Write_Export_XML(path);
        break;
    // An unknown output ends here, before the setting is stored.
    default:
        return 0;
    }
    // Does not depend on ok: the choice of texts is kept even when the file could not be written.
    if (WIZARD.store_permanently) Save_Additional_Text_Mode();
    // Only a file that was written is handed on to be opened.
    if (ok && WIZARD.start_target && !path.empty()) plat_shell_open(path.c_str());
    return ok;
}

// Packs the seven switches into one number, switch i as bit i: switches 0, 2 and 6 give 1 + 4 + 64
// = 69. The order of WIZARD.additional is thus part of the stored format.
void Save_Additional_Text_Mode() {
    int mode = 0;
    for (int i = 0; i < 7; ++i)
        if (WIZARD.additional[i]) mode |= 1 << i;
    char text[16];
    std::snprintf(text, sizeof text, "%d", mode);
    QVESetUserString(USER_SETTING, text);
}

void Load_Additional_Text_Mode() {
    char text[64] = {};
    // Without a stored value the switches keep what they hold.
    if (QVEGetUserString(USER_SETTING, text, int(sizeof text)) <= 0) return;
    int mode = 0;
    char rest = 0;
    // The %c catches anything but white space after the number. "69" yields 1 and is taken; "69x"
    // yields 2 and "abc" yields 0, and both leave the switches untouched.
    if (std::sscanf(text, " %d %c", &mode, &rest) != 1) return;
    for (int i = 0; i < 7; ++i) WIZARD.additional[i] = (mode >> i) & 1;
}
