// A running text broken into the lines of a given width, as the narrow
// sheets lay out their help texts: every line fits, no word is lost or
// split where a blank would do, a line takes as many words as fit, a word
// wider than a line breaks after a path separator, and the text's own line
// ends stay.
#include "sheet_test_util.h"

#include "desksheet.h"

#include <string>
#include <vector>

namespace desktextwrap_test {

constexpr int FONT = 0; // the fixed 8-pixel font every screen has

class DeskTextWrap : public SheetTest {};

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += (all.empty() ? "" : " ") + l;
    return all;
}

TEST_F(DeskTextWrap, LinesFitAndHoldEveryWord) {
    const std::string text = "Sie können die getroffene Auswahl global oder lokal speichern. Wird die "
                             "Auswahlliste lokal gespeichert, so steht sie nur dieser Workstation und";
    for (int width : {120, 200, 383, 2000}) {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = Desk_Wrap_Text(text, FONT, width);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(joined(lines), text);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LT(Desk_Text_Width(lines[i].c_str(), FONT), width) << lines[i];
            EXPECT_NE(lines[i].front(), ' ');
            EXPECT_NE(lines[i].back(), ' ');
            // The next line's first word did not fit on this one.
            if (i + 1 < lines.size()) {
                const std::string next = lines[i] + " " + lines[i + 1].substr(0, lines[i + 1].find(' '));
                EXPECT_GE(Desk_Text_Width(next.c_str(), FONT), width) << next;
            }
        }
    }
    EXPECT_EQ(Desk_Wrap_Text(text, FONT, 2000).size(), 1u);
}

TEST_F(DeskTextWrap, WideWordsAndLineEnds) {
    // 8 pixels a character: 12 characters fit in 97 columns, 10 in 81.
    const std::string path = "/tmp/trovtest-abc/drivec-xyz/TROV";
    const std::vector<std::string> cut = Desk_Wrap_Text("auf " + path + " verweist.", FONT, 97);
    EXPECT_EQ(cut, (std::vector<std::string>{"auf", "/tmp/", "trovtest-abc", "/drivec-xyz/", "TROV", "verweist."}))
        << joined(cut);
    // Without a separator a word breaks after the last character that fits.
    EXPECT_EQ(Desk_Wrap_Text("Datenbankverzeichnisse", FONT, 81),
              (std::vector<std::string>{"Datenbankv", "erzeichnis", "se"}));
    EXPECT_EQ(Desk_Wrap_Text("erste Zeile\n\nzweite", FONT, 1000),
              (std::vector<std::string>{"erste Zeile", "", "zweite"}));
    // A protocol line's indent stays in front of its first row.
    EXPECT_EQ(Desk_Wrap_Text(" .... lese C:\\USER.1\\ROOT\\#DESKTOP", FONT, 121),
              (std::vector<std::string>{" .... lese", "C:\\USER.1\\ROOT\\", "#DESKTOP"}));
}

} // namespace desktextwrap_test
