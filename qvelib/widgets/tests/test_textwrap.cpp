// The one line breaker as each of its users breaks: the print lists' lines
// (pieces of the text, a row running one character past the width), the
// desk's running texts (blanks between words as one, long paths after a
// separator) and the template chooser's descriptions (blanks as written,
// no empty rows at the end) and the patch installer's notices (no word
// ever cut, however wide); in one table, with ten pixels a character or
// the fixed 8-pixel font. Then running text against the font at several
// widths: every row fits, no word is lost or split where a blank would do,
// and a row takes as many words as fit.
#include "qvewrap.h"

#include "qvefont.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textwrap_test {

using Rows = std::vector<std::string>;

// The ways of breaking the system's programs use.
constexpr TEXT_WRAP PRINT_LIST{.keep_blanks = true, .overrun = true};
constexpr TEXT_WRAP DESK{.single_blanks = true, .path_breaks = true};
constexpr TEXT_WRAP TEMPLATE{.drop_end_empty = true};
constexpr TEXT_WRAP NOTICE{.whole_words = true};

constexpr int TEN_PER_CHAR = -1;
constexpr int FONT = 0; // the fixed 8-pixel font every screen has

// Ten pixels a character, as a fixed-width font measures.
int ten_per_char(const char*, int length) {
    return 10 * length;
}

class TextWrap : public ::testing::Test {
  protected:
    void SetUp() override {
        plat_env_unset("DATA");
        pxSetFontDirectory(nullptr);
        Init_RFont();
    }
    static Rows wrap(const std::string& text, int width, int font, const TEXT_WRAP& how) {
        if (font == TEN_PER_CHAR) return Wrap_Text_Lines_Measured(text, width, ten_per_char, how);
        return Wrap_Text_Lines_in_Font(text, width, font, how);
    }
    static int columns(const std::string& text) {
        Pop_RFont(FONT);
        const int c = Text_Columns_in_Current_Font(text.c_str(), int(text.size()));
        Push_RFont();
        return c;
    }
};

TEST_F(TextWrap, EachWayOfBreakingInOneTable) {
    struct Case {
        const char* way;
        TEXT_WRAP how;
        int font, width;
        std::string text;
        Rows rows;
    } cases[] = {
        // A print list's lines end after their last blank.
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "abc def ghi", {"abc ", "def ", "ghi"}},
        // A word wider than the width: cut after the character that made
        // the part too wide, the rest on the next line.
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "abcdefghijkl", {"abcdef", "ghijkl"}},
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "ab abcdefghijkl", {"ab ", "abcdef", "ghijkl"}},
        // The blank right after the too-wide part still ends the line.
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "abcde fgh", {"abcde ", "fgh"}},
        // Text lines: each newline ends one; empty lines stay; no line after
        // a final newline.
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "a\n\nb\n", {"a", "", "b"}},
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "abc", {"abc"}},
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "", {}},
        // A run of blanks at a break stays whole at the line's end.
        {"print list", PRINT_LIST, TEN_PER_CHAR, 50, "abc   def", {"abc   ", "def"}},

        // 8 pixels a character: 12 characters fit in 97 columns, 10 in 81.
        // A path breaks after a separator.
        {"desk", DESK, FONT, 97, "auf /tmp/trovtest-abc/drivec-xyz/TROV verweist.",
         {"auf", "/tmp/", "trovtest-abc", "/drivec-xyz/", "TROV", "verweist."}},
        // Without a separator a word breaks after the last character that fits.
        {"desk", DESK, FONT, 81, "Datenbankverzeichnisse", {"Datenbankv", "erzeichnis", "se"}},
        {"desk", DESK, FONT, 1000, "erste Zeile\n\nzweite", {"erste Zeile", "", "zweite"}},
        // A protocol line's indent stays in front of its first row.
        {"desk", DESK, FONT, 121, " .... lese C:\\USER.1\\ROOT\\#DESKTOP",
         {" .... lese", "C:\\USER.1\\ROOT\\", "#DESKTOP"}},
        // Blanks between words as one, none at a line's end; the indent as it is.
        {"desk", DESK, TEN_PER_CHAR, 1000, "  ab   cd  \nef", {"  ab cd", "ef"}},

        // A description keeps its blanks, drops a carriage return before a
        // line end and shows no empty rows below its text.
        {"template", TEMPLATE, TEN_PER_CHAR, 1000, "ab  cd\r\nef\n\n", {"ab  cd", "ef"}},
        {"print list", PRINT_LIST, TEN_PER_CHAR, 1000, "ab  cd\r\nef\n\n", {"ab  cd", "ef", ""}},
        // The blanks a row breaks at are dropped whole; a long path breaks
        // after the last character that fits.
        {"template", TEMPLATE, TEN_PER_CHAR, 50, "abc   def", {"abc", "def"}},
        {"template", TEMPLATE, TEN_PER_CHAR, 50, "a:\\bc\\defgh", {"a:\\bc", "\\defg", "h"}},
        // Leading blanks are no break: the first word is cut beside them,
        // and when nothing of it fits there the row breaks at them.
        {"template", TEMPLATE, TEN_PER_CHAR, 50, "  abcdefgh", {"  abc", "defgh"}},
        {"template", TEMPLATE, TEN_PER_CHAR, 15, "  abc", {"a", "b", "c"}},
        {"print list", PRINT_LIST, TEN_PER_CHAR, 15, "  abc", {"  ", "ab", "c"}},

        // A notice's word wider than the width stays whole on a row of its
        // own, wider than the width; the words around it go on the rows
        // before and after, the blanks after it are dropped.
        {"notice", NOTICE, TEN_PER_CHAR, 50, "abcdefghijkl", {"abcdefghijkl"}},
        {"notice", NOTICE, TEN_PER_CHAR, 50, "ab abcdefghijkl   cd", {"ab", "abcdefghijkl", "cd"}},
        {"notice", NOTICE, FONT, 81, "Datenbankverzeichnisse und mehr", {"Datenbankverzeichnisse", "und mehr"}},
        // Words that fit break at blanks as in any way.
        {"notice", NOTICE, TEN_PER_CHAR, 50, "ab cd efgh i", {"ab cd", "efgh", "i"}},
        // The indent stays in front of a wide first word; where nothing of
        // the word fits beside it the row breaks at it.
        {"notice", NOTICE, TEN_PER_CHAR, 50, "  abcdefgh ij", {"  abcdefgh", "ij"}},
        {"notice", NOTICE, TEN_PER_CHAR, 15, "  abc", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + ", width " + std::to_string(c.width) + ": " + c.text);
        EXPECT_EQ(wrap(c.text, c.width, c.font, c.how), c.rows);
    }
}

TEST_F(TextWrap, RunningTextRowsFitAndHoldEveryWord) {
    const std::string text = "Sie können die getroffene Auswahl global oder lokal speichern. Wird die "
                             "Auswahlliste lokal gespeichert, so steht sie nur dieser Workstation und";
    auto joined = [](const Rows& rows) {
        std::string all;
        for (const std::string& r : rows) all += (all.empty() ? "" : " ") + r;
        return all;
    };
    for (int width : {120, 200, 383, 2000}) {
        SCOPED_TRACE(width);
        const Rows rows = wrap(text, width, FONT, DESK);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(joined(rows), text);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_LE(columns(rows[i]), width) << rows[i];
            EXPECT_NE(rows[i].front(), ' ');
            EXPECT_NE(rows[i].back(), ' ');
            // The next row's first word did not fit on this one.
            if (i + 1 < rows.size()) {
                const std::string next = rows[i] + " " + rows[i + 1].substr(0, rows[i + 1].find(' '));
                EXPECT_GT(columns(next), width) << next;
            }
        }
    }
    EXPECT_EQ(wrap(text, 2000, FONT, DESK).size(), 1u);
}

} // namespace textwrap_test
