// The sheets' layout check: while it is on, every text drawn on a sheet is
// measured with the font it is drawn in, and what does not read cleanly is
// reported: a text that leaves its sheet, the face of its member, its column
// or the view it is drawn in, and two texts or members whose boxes overlap.
// Each finding is one line of tab-separated fields, written once per
// process:
//   program, sheet title, kind, text, its box, the other party, its box, font
// (boxes as x1,y1,x2,y2, inclusive; texts in UTF-8). Kinds: "leaves sheet",
// "leaves member", "leaves column", "leaves box", "cut by view",
// "overlaps text", "overlaps member", "members overlap", "shortened".
//
// The environment variable TROVLAYOUTCHECK names a file to which every
// process appends its findings; Init_Prop_Sheets switches the check on with
// it. Off, the drawing pays one test of a pointer per text.
#pragma once
#include <string>
#include <vector>

// Switches the check on; findings are kept in memory and, with a file
// name, appended to that file. Findings of an earlier run are dropped.
void PS_Layout_Check_Start(const char* report_file);
// Switches it off and drops what it knew of the screen.
void PS_Layout_Check_Stop();
// A box that opens over the screen for a while outside the sheets' own
// drawing (a tooltip of a view area): its texts belong to the box, not to
// the sheet under it, and are checked against the box alone. Begin and
// end pair up around the box's drawing.
void PS_Layout_Popup_Begin(int x1, int y1, int x2, int y2);
void PS_Layout_Popup_End();
bool PS_Layout_Check_On();
// A text the program cut to fit `width` pixels before drawing it: the
// check sees only what was drawn, so the helper that cuts tells the whole
// text (code page 850) and the font it was measured in. Reported as
// "shortened" on the sheet open at the time. Nothing when the check is off.
void PS_Layout_Shortened(const char* full, int width, int font);
// The findings since the start, in the order found.
const std::vector<std::string>& PS_Layout_Check_Findings();

// For tests that draw a bad sheet on purpose (a title too long for its
// bar, a text wider than its view to see it cut): while one of these
// lives, the check is on and what it finds goes to it, not to the findings
// and the report, so that the report holds only what nobody meant. found()
// gives each finding once as "sheet<TAB>kind<TAB>text", for the test to
// assert. Where the check was off it is switched on for the while.
class PS_Layout_Expected;
// The check's own: hands a finding to the innermost PS_Layout_Expected.
void PS_Layout_Expected_Take(const std::string& line);
class PS_Layout_Expected {
public:
    PS_Layout_Expected();
    ~PS_Layout_Expected();
    PS_Layout_Expected(const PS_Layout_Expected&) = delete;
    PS_Layout_Expected& operator=(const PS_Layout_Expected&) = delete;
    const std::vector<std::string>& found() const { return found_; }

private:
    friend void PS_Layout_Expected_Take(const std::string& line);
    bool started_;
    PS_Layout_Expected* outer_;
    std::vector<std::string> found_;
};
