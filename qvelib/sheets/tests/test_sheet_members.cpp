// The adders and setters of fields, buttons, labels and areas: member words,
// type records, the standard pictures with their snapshots and comments,
// the standard labels and their short-key codes, labels of check boxes and
// radio buttons, escape areas and slide coupling.
#include "sheet_test_util.h"

#include "plat/text.h"

#include <cstring>

namespace {

// Gives each test a freshly defined sheet without a title bar and without members, so the first
// adder called returns index 0 and later ones count up from there. Tests add members, then read
// the stored words through member(index) and the type's own record through its data pointer, cast
// to the record type that belongs to the adder.
class SheetMembers : public SheetTest {
protected:
    void SetUp() override {
        // The base set-up has to run before a sheet is defined. The ASSERT keeps a test body from
        // running against a sheet that was not created, since a fatal failure in SetUp skips the
        // body.
        SheetTest::SetUp();
        ASSERT_EQ(Define_Prop_Sheet(100, 100, 700, 500, 0, 0, nullptr, 20, 0), 0);
    }
};

// Runs each adder once and compares the stored words with one table. The coordinates show which
// adders shift or pad: buttons start one pixel right of and below the point passed in, while
// fields and the HTML-style button keep it.
TEST_F(SheetMembers, MemberWordsOfEachAdder) {
    double d = 1.5;
    char text[] = "Text";
    int logical = 0, alt = 2;
    // The expected words of one member. The index comes first because the adder call itself is the
    // initializer, so a row holds both the call and its result.
    struct Row {
        int index;
        int type, x1, y1, x2, y2, aux1, padded, action;
    };
    // Braced initializers are evaluated left to right, so the members get the indices 0 to 9 in
    // row order. Padded widths are 8 pixels per character plus 16: the float field of 5 characters
    // spans 5 * 8 + 16 = 56, from 10 to 66. The info text takes its y as the lower edge: 90 - 12 =
    // 78 is the top.
    std::vector<Row> rows = {
        {Add_Float_to_PS(10, 20, 5, "%5.1f", 1, 1, &d), 1, 10, 20, 66, 40, 0, 1, -1},
        {Add_Text_to_PS(10, 50, 4, 1, 2, text), 2, 10, 50, 58, 70, 0, 1, -1},
        {Add_Info_to_PS(10, 90, 1, 3, "Info"), 3, 10, 78, 42, 90, -1, 1, 0},
        {Add_Single_Button_to_PS(10, 100, 1, 4, "Knopf", nullptr), 4, 11, 101, 67, 121, 0, 1, 1},
        {Add_Logical_Button_to_PS(10, 130, 1, 5, &logical, "An", "Aus", nullptr, nullptr), 5, 11,
         131, 43, 151, 0, 1, 0},
        {Add_Logical_Button_to_PS(10, 160, 1, 6, &logical, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                  &CHBOX_BUTTON_LAYOUT),
         5, 11, 161, 23, 173, 0, 0, 0},
        {Add_Alternativ_Button_to_PS(10, 180, 1, 7, 3, 2, nullptr, &RADIO_BUTTON_LAYOUT, &alt), 6, 11,
         181, 23, 193, 3, 0, 0},
        {Add_Help_to_PS(10, 200, 1, 8, "Hilfe", "key"), 8, 11, 201, 67, 221, 0, 0, 1},
        {Add_Escape_Area_to_PS(10, 10, 20, 20, 1, 9), 9, 10, 10, 21, 21, 0, 1, -1},
        {Add_HTMLStyle_Button_to_PS(10, 230, 60, 245, 1, 10, nullptr, nullptr), 19, 10, 230, 60, 245,
         0, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // A negative index would make member() below read outside the sheet, so the test stops
        // here.
        ASSERT_GE(r.index, 0);
        const PS_MEMBER& m = member(r.index);
        EXPECT_EQ(m.type, r.type);
        EXPECT_EQ(m.x1, r.x1);
        EXPECT_EQ(m.y1, r.y1);
        EXPECT_EQ(m.x2, r.x2);
        EXPECT_EQ(m.y2, r.y2);
        EXPECT_EQ(m.aux1, r.aux1);
        EXPECT_EQ(m.padded, r.padded);
        EXPECT_EQ(m.action_state, r.action);
        EXPECT_EQ(m.activity, 1);
        EXPECT_EQ(m.initial_activity, 1);
        // Row order and codes run in step: the codes passed in are 1 to 10 and the indices 0 to 9.
        // A row inserted in the middle needs the codes after it renumbered.
        EXPECT_EQ(m.return_code, r.index + 1);
        // The escape area (type 9) is the one row without a record of its own. The casts further
        // down rely on the others having one.
        EXPECT_EQ(m.type == 9, m.data == nullptr);
    }
    const PS_FLOAT* f = static_cast<PS_FLOAT*>(member(rows[0].index).data);
    // The field keeps the caller's address, not a copy of the number, so the variable has to live
    // as long as the member is used.
    EXPECT_EQ(f->value, &d);
    // -1 stands for no partner. Adding a slide control that names this field later replaces it
    // with the slide's index.
    EXPECT_EQ(f->slide_member, -1);
    EXPECT_EQ(f->step_up_member, -1);
    EXPECT_EQ(f->background, sheet_rgb(8));
    const PS_LOGICAL_BUTTON* l = static_cast<PS_LOGICAL_BUTTON*>(member(rows[4].index).data);
    EXPECT_STREQ(l->on_label, "An");
    EXPECT_STREQ(l->off_label, "Aus");
    EXPECT_EQ(l->style.pressed, sheet_rgb(7));
    EXPECT_EQ(l->style.normal, sheet_rgb(5));
    // Of the arguments 3 and 2, the first lands in the member word aux1, as the table row shows,
    // and the second in stands_for of the record.
    const PS_ALTERNATIV_BUTTON* a = static_cast<PS_ALTERNATIV_BUTTON*>(member(rows[6].index).data);
    EXPECT_EQ(a->stands_for, 2);
    EXPECT_EQ(a->initial_value, 2);
}

// Passes a text longer than the field's work copy. The copy is cut to 299 characters, while the
// pointer to the caller's buffer is kept as it is.
TEST_F(SheetMembers, TextFieldKeepsAtMost299CharactersOfItsText) {
    std::string big(400, 'x');
    // The string is a named local because the field stores the address of its buffer, and a
    // temporary would be gone before the checks below.
    int i = Add_Text_to_PS(10, 10, 10, 1, 0, big.data());
    const PS_TEXT* t = static_cast<PS_TEXT*>(member(i).data);
    EXPECT_EQ(std::strlen(t->work), 299u);
    EXPECT_EQ(t->text, big.data());
    // The lambda captures nothing, so the index is written out: the text field is member 0, as the
    // first one added. An empty output means that the setter accepted it.
    EXPECT_EQ(out_of([] { Set_Text_Button_to_ScrollMode(0, 80); }), "");
    EXPECT_EQ(t->scroll_length, 80);
    // Becomes member 1, a valid index of the wrong type, so the message below comes from the type
    // check and not from the range check.
    Add_Escape_Area_to_PS(1, 1, 2, 2, 1, 0);
    EXPECT_EQ(out_of([] { Set_Text_Button_to_ScrollMode(1, 80); }),
              "Set_Text_Button_to_ScrollMode: wrong member\n");
}

// Checks which button labels count as standard ones. The match is exact: a trailing blank, another
// spelling of the umlaut or a small first letter leaves the button with the default colours and no
// short key.
TEST_F(SheetMembers, StandardLabelsTakeColoursAndShortKeys) {
    struct Case {
        const char* label;
        PX_COLOR colour; // 0: the defaults
        // Points at the sheet field which has to receive the button's code, or is null when the
        // label sets none. "Start" and "Ende" take the colours of the confirming label without a
        // key.
        int PROP_SHEET::*code;
    };
    const Case cases[] = {
        {CP850("bestätigen"), PS_OK_LABEL_CI, &PROP_SHEET::enter_code},
        {CP850("bestätigen "), 0, nullptr},
        {"bestaetigen", 0, nullptr},
        {"abbrechen", PS_BREAK_LABEL_CI, &PROP_SHEET::esc_code},
        {"Hilfe", PS_HELP_LABEL_CI, &PROP_SHEET::f1_code},
        {"Start", PS_OK_LABEL_CI, nullptr},
        {"Ende", PS_OK_LABEL_CI, nullptr},
        {"ende", 0, nullptr},
    };
    int code = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears all three codes so that one left by an earlier row cannot satisfy or spoil the
        // sum below.
        sheet().enter_code = sheet().esc_code = sheet().f1_code = 0;
        // The code is raised before use, so the buttons get 41, 42 and so on. None is 0, which
        // keeps a code that was set apart from the cleared state.
        int i = Add_Single_Button_to_PS(10, 10, 1, ++code, c.label, nullptr);
        const PS_BUTTON* b = static_cast<PS_BUTTON*>(member(i).data);
        if (c.colour) {
            EXPECT_EQ(b->style.highlight, 1);
            EXPECT_EQ(b->style.bold, 1);
            EXPECT_EQ(b->style.normal, c.colour);
            EXPECT_EQ(b->style.pressed, c.colour);
        } else {
            EXPECT_EQ(b->style.highlight, 0);
            EXPECT_EQ(b->style.normal, sheet_rgb(5));
        }
        // Together with the check of the named field, the sum shows that the other two stayed 0:
        // for "abbrechen", the fourth row, esc_code is 44 and the sum is 44 as well.
        int codes = sheet().enter_code + sheet().esc_code + sheet().f1_code;
        EXPECT_EQ(codes, c.code ? code : 0);
        if (c.code) {
            EXPECT_EQ(sheet().*c.code, code);
        }
    }
    // the help button with the label "Hilfe" takes the colours, no F1 code
    sheet().f1_code = 0;
    int h = Add_Help_to_PS(10, 10, 1, 77, "Hilfe", "key");
    EXPECT_EQ(static_cast<PS_HELP*>(member(h).data)->style.normal, PS_HELP_LABEL_CI);
    EXPECT_EQ(sheet().f1_code, 0);
}

// Follows picture buttons from the adder to the stored snapshot. The plain yes picture gets
// neither comment, snapshot nor short key, while the OK picture gets all three, and the table
// further down repeats the main points for the other standard pictures.
TEST_F(SheetMembers, StandardPicturesAreSnappedWithTheirComment) {
    // the sheet face under the buttons
    Draw_Prop_Sheet_Box(100, 100, 700, 500);
    int yes = Add_Single_Button_to_PS(200, 200, 1, 1, nullptr, &SYMBOLIC_YES_RASTER);
    const PS_MEMBER& y = member(yes);
    // The corners are inclusive, so 201 to 215 and 201 to 214 make a picture of 15 x 14 pixels. A
    // picture button has no padding around it.
    EXPECT_EQ(y.x1, 201);
    EXPECT_EQ(y.y1, 201);
    EXPECT_EQ(y.x2, 215);
    EXPECT_EQ(y.y2, 214);
    EXPECT_EQ(y.padded, 0);
    EXPECT_EQ(y.comment, nullptr);
    EXPECT_EQ(static_cast<PS_BUTTON*>(y.data)->face, nullptr);
    EXPECT_EQ(sheet().enter_code, 0);

    int ok = Add_Single_Button_to_PS(300, 200, 1, 12, nullptr, &SYMBOLIC_OK_RASTER);
    const PS_MEMBER& o = member(ok);
    EXPECT_EQ(o.x1, 301);
    EXPECT_EQ(o.y1, 201);
    EXPECT_EQ(o.x2, 323);
    EXPECT_EQ(o.y2, 221);
    EXPECT_STREQ(o.comment, CP850("bestätigen"));
    EXPECT_EQ(sheet().enter_code, 12);
    const PS_BUTTON* b = static_cast<PS_BUTTON*>(o.data);
    // Both pointers are followed below, so the test has to stop if either is missing.
    ASSERT_NE(b->face, nullptr);
    ASSERT_NE(b->mask, nullptr);
    // The snapshot has the size of the member's inclusive box: 323 - 301 + 1 = 23 and 221 - 201 +
    // 1 = 21.
    EXPECT_EQ(b->mask->width, 23);
    EXPECT_EQ(b->mask->height, 21);
    // the coloured tick is in the snapshot; the screen shows the face again
    const uint32_t* pixels = static_cast<const uint32_t*>(b->face);
    // Only the lower 24 bits are compared, here and in the snapshot, so the top byte of a pixel
    // has no influence.
    uint32_t green = Get_PX_Pixel_Value(SYMBOLIC_OK_COLOR.colors[0]) & 0xFFFFFF;
    int greens = 0;
    // The snapshot is read as 23 * 21 = 483 pixels without gaps between the rows.
    for (int k = 0; k < 23 * 21; ++k) greens += (pixels[k] & 0xFFFFFF) == green;
    EXPECT_GT(greens, 40);
    EXPECT_TRUE(all(301, 201, 323, 221, sheet_px(1)));
    // the mask marks the face colour, not the tick
    auto mask_bit = [&](int c, int r) {
        return (b->mask->bits[r * b->mask->bytes_per_row + c / 8] >> (7 - c % 8)) & 1;
    };
    // The corner pixel shows the sheet face, so a set bit means ground.
    EXPECT_EQ(mask_bit(0, 0), 1);
    int unmasked = 0;
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 23; ++c) unmasked += !mask_bit(c, r);
    // The picture has more pixels than those of its first colour, so the unmasked ones must
    // outnumber the greens.
    EXPECT_GT(unmasked, greens);

    struct Std {
        RASTER_PICTURE* p;
        const char* comment;
        int PROP_SHEET::*code;
    };
    const Std others[] = {
        {&SYMBOLIC_BREAK_RASTER, "abbrechen", &PROP_SHEET::esc_code},
        {&SYMBOLIC_HELP_RASTER, "Hilfe", &PROP_SHEET::f1_code},
        {&SYMBOLIC_PARTOK_RASTER, CP850("selektiv bestätigen"), nullptr},
        {&SYMBOLIC_MORE_RASTER, "bearbeiten", nullptr},
        {&SYMBOLIC_REMOVE_RASTER, CP850("löschen"), nullptr},
        {&SYMBOLIC_PRINT_RASTER, "drucken", nullptr},
    };
    int code = 20;
    for (const Std& s : others) {
        // The codes start at 21, so the break picture must leave 21 in esc_code and the help
        // picture 22 in f1_code.
        int i = Add_Single_Button_to_PS(400, 200, 1, ++code, nullptr, s.p);
        EXPECT_STREQ(member(i).comment, s.comment);
        EXPECT_NE(static_cast<PS_BUTTON*>(member(i).data)->face, nullptr);
        if (s.code) {
            EXPECT_EQ(sheet().*s.code, code);
        }
    }
    int copy = Add_Copy_Button_to_PS(450, 250, 1, 40, 3);
    // The copy button is wider than the other standard pictures: 451 to 486 is 36 pixels, against
    // 23 for the OK picture.
    EXPECT_EQ(member(copy).x2, 451 + 35);
    EXPECT_EQ(member(copy).aux1, 3);
    EXPECT_EQ(member(copy).aux2, 1);
    EXPECT_STREQ(member(copy).comment, "speichern, laden");
}

// The help adder gives its picture the same size, snapshot and comment as a push button with the
// help picture, but leaves the sheet's F1 code alone. Only the push button added at the end sets
// that code.
TEST_F(SheetMembers, HelpPictureButtonIsSnappedWithoutShortKey) {
    Draw_Prop_Sheet_Box(100, 100, 700, 500);
    int h = Add_Help_to_PS(200, 300, 1, 5, nullptr, "Schluessel");
    EXPECT_EQ(member(h).x2, 223);
    EXPECT_EQ(member(h).y2, 321);
    EXPECT_STREQ(member(h).comment, "Hilfe");
    EXPECT_NE(static_cast<PS_HELP*>(member(h).data)->face, nullptr);
    EXPECT_STREQ(static_cast<PS_HELP*>(member(h).data)->help_key, "Schluessel");
    EXPECT_EQ(sheet().f1_code, 0);
    // a push button labelled "Hilfe" sets it
    Add_Single_Button_to_PS(300, 300, 1, 6, "Hilfe", nullptr);
    EXPECT_EQ(sheet().f1_code, 6);
}

// Compares the two ways to give an escape area its corners, then shows that both setters ignore a
// member of another type.
TEST_F(SheetMembers, EscapeAreaAndItsResize) {
    int e = Add_Escape_Area_to_PS(10, 10, 20, 20, 1, 3);
    EXPECT_EQ(member(e).x2, 21);
    EXPECT_EQ(member(e).y2, 21);
    Set_Escape_Area_to_MouseMoveEvent(e, 1);
    EXPECT_EQ(member(e).aux2, 1);
    // The same four numbers as in the adder give a box one pixel smaller. The adder stores the far
    // corner plus one, the resize stores it as passed, so the two calls are not interchangeable.
    Resize_Escape_Area_of_PS(e, 10, 10, 20, 20);
    EXPECT_EQ(member(e).x2, 20);
    EXPECT_EQ(member(e).y2, 20);
    // a setter on another type changes nothing
    int b = Add_Single_Button_to_PS(10, 10, 1, 4, "x", nullptr);
    // Kept before the calls because the button's width depends on its label. Equality afterwards
    // shows that the resize did not touch it.
    int x2 = member(b).x2;
    Resize_Escape_Area_of_PS(b, 1, 1, 2, 2);
    Set_Escape_Area_to_MouseMoveEvent(b, 1);
    EXPECT_EQ(member(b).x2, x2);
    EXPECT_EQ(member(b).aux2, 0);
}

// A slide links to the member index given last, and only if that member is a float field. The link
// runs both ways: the slide stores the field's index and the field stores the slide's.
TEST_F(SheetMembers, SlideCouplesOnlyToAnEarlierFloatField) {
    double v = 0;
    char text[] = "abc";
    int f = Add_Float_to_PS(10, 10, 5, "%g", 1, 1, &v);
    int t = Add_Text_to_PS(10, 40, 5, 1, 2, text);
    int s1 = Add_Slide_Control_to_PS(10, 70, 1, 3, 0, 200, 80, 0, 10, &v, f);
    // Names a text field, and the next slide the index 99, which does not exist. Both slides are
    // still added, with float_member at -1.
    int s2 = Add_Slide_Control_to_PS(10, 90, 1, 4, 0, 200, 100, 0, 10, &v, t);
    int s3 = Add_Slide_Control_to_PS(10, 110, 1, 5, 0, 200, 120, 0, 10, &v, 99);
    EXPECT_EQ(static_cast<PS_SLIDE*>(member(s1).data)->float_member, f);
    // Checked after all three slides exist, so it also shows that the two refused couplings left
    // the field's link to the first slide in place.
    EXPECT_EQ(static_cast<PS_FLOAT*>(member(f).data)->slide_member, s1);
    EXPECT_EQ(static_cast<PS_SLIDE*>(member(s2).data)->float_member, -1);
    EXPECT_EQ(static_cast<PS_SLIDE*>(member(s3).data)->float_member, -1);
    EXPECT_EQ(member(s1).x2, 201);
    EXPECT_EQ(static_cast<PS_SLIDE*>(member(s1).data)->color, sheet_rgb(15));
}

// A label is a member of its own, tied to its button by indices on both sides. The test first
// covers the refusals, which return 0 and add nothing, then a connected label at a check box and a
// funny one at a radio button.
TEST_F(SheetMembers, LabelsOnlyForCheckBoxesAndRadioButtons) {
    int on = 1;
    int push = Add_Single_Button_to_PS(10, 10, 1, 4, "Knopf", nullptr);
    int box = Add_Logical_Button_to_PS(10, 40, -1, 5, &on, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                       &CHBOX_BUTTON_LAYOUT);
    // Serves twice: as an index just past the last member, which must be refused, and later as the
    // index which the first accepted label receives.
    int count = PS_Member_Count;
    std::string out = out_of([&] {
        EXPECT_EQ(Add_Connected_Text_to_Button_of_PS(push, 30, 20, "x", 0, 0, 0, 0), 0);
        EXPECT_EQ(Add_Funny_Text_to_Button_of_PS(count, 30, 20, "x", 0, 0), 0);
    });
    // The second line comes from the funny-text call but carries the name of the connected-text
    // function, so a search for the message leads to that one.
    EXPECT_EQ(out, "Property-Sheet(Add_Connected_Text_to_Button_of_PS): wrong member\n"
                   "Property-Sheet(Add_Connected_Text_to_Button_of_PS): member out of range\n");
    EXPECT_EQ(PS_Member_Count, count);
    EXPECT_NE(Add_Connected_Text_to_Button_of_PS(box, 30, 50, "Haken", 0, 1, rgb(1, 1, 1),
                                                 rgb(2, 2, 2)),
              0);
    const PS_MEMBER& l = member(count);
    EXPECT_EQ(l.type, PS_BUTTON_LABEL_MEMBER);
    // The label takes its activity and return code from its button: the check box was added with
    // -1 and 5.
    EXPECT_EQ(l.activity, -1);
    EXPECT_EQ(l.return_code, 5);
    EXPECT_EQ(static_cast<PS_LOGICAL_BUTTON*>(member(box).data)->label_member, count);
    // font 0: cell 8 x 12, baseline 8; five characters, bold one more
    // the box lies one pixel around the text's cells (pen at the baseline)
    EXPECT_EQ(l.x1, 29);
    EXPECT_EQ(l.y1, 41);
    EXPECT_EQ(l.x2, 30 + 39 + 2 + 1);
    EXPECT_EQ(l.y2, 50 + 3 + 2);
    const PS_BUTTON_LABEL* d = static_cast<PS_BUTTON_LABEL*>(l.data);
    EXPECT_EQ(d->button, box);
    // a funny label takes its colour from the kind
    int radio_value = 0;
    int r = Add_Alternativ_Button_to_PS(10, 80, 1, 6, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT,
                                        &radio_value);
    EXPECT_NE(Add_Funny_Text_to_Button_of_PS(r, 30, 90, "Rund", 0, 1), 0);
    // The label was the last member added, so it sits at the count minus one.
    const PS_BUTTON_LABEL* f = static_cast<PS_BUTTON_LABEL*>(member(PS_Member_Count - 1).data);
    EXPECT_EQ(f->normal, sheet_rgb(6));
    EXPECT_EQ(f->inactive, sheet_rgb(6));
    EXPECT_EQ(f->bold, 0);
}

// Covers the setters that write codes into the sheet or its title member. The window buttons also
// take over the short keys: the break button sets the Esc code, the OK button the Enter code.
TEST_F(SheetMembers, TitleAndWindowButtonSetters) {
    Set_MoveButton_ReturnCode(55); // no title bar: nothing
    // The first member added to a sheet without a title gets index 0 and must keep its own code 3,
    // unaffected by the call before it.
    int e = Add_Escape_Area_to_PS(1, 1, 2, 2, 1, 3);
    EXPECT_EQ(member(e).return_code, 3);
    EXPECT_EQ(Set_Windows_Break_Button(66), 21);
    EXPECT_EQ(sheet().window_button_code, 66);
    EXPECT_EQ(sheet().esc_code, 66);
    EXPECT_EQ(Set_Windows_OK_Button(67), 21);
    EXPECT_EQ(sheet().window_button_ok, 1);
    EXPECT_EQ(sheet().enter_code, 67);
    // This sheet has a title, so member 0 exists without an adder being called. It is the one that
    // takes the code 55.
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 300, 1, 0, "Titel", 1, 1), 0);
    Set_MoveButton_ReturnCode(55);
    EXPECT_EQ(member(0).return_code, 55);
}

// Takes the padding off a button again: 16 pixels in width and 8 in height come off the lower
// right corner. What remains is the text alone, 5 * 8 = 40 wide and 12 high.
TEST_F(SheetMembers, ResetFrameAndMouseMove) {
    int b = Add_Single_Button_to_PS(10, 10, 1, 4, "Knopf", nullptr);
    Reset_Button_Frame(b);
    EXPECT_EQ(member(b).x2, 67 - 16);
    EXPECT_EQ(member(b).y2, 31 - 8);
    EXPECT_EQ(member(b).padded, 0);
    Reset_Button_Frame(9); // not a member: nothing
}

} // namespace
