// QtOcAspect over a plain QWidget, the numeric values of the colour and
// corner enums, and the box and fitting helpers.
#include "gui_env.h"
#include "qtocaspect.h"
#include "viewerhelpers.h"

#include <AIS_Trihedron.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <Geom_Axis2Placement.hxx>
#include <gp.hxx>

#include <QWidget>

// Saved views hold these enum values as numbers; a library upgrade that
// renumbered them would silently change every saved view, so it fails here.
TEST(ViewEnums, StoredColourAndCornerNumbersMeanWhatTheyMeantWhenStored) {
    EXPECT_EQ(int(Quantity_NOC_GRAY40), 172);
    EXPECT_EQ(int(Quantity_NOC_GRAY70), 202);
    EXPECT_EQ(int(Quantity_NOC_WHITE), 508);
    EXPECT_EQ(int(Quantity_NOC_RED), 407);
    EXPECT_EQ(int(Quantity_NOC_BLUE), 22);
    EXPECT_EQ(int(Quantity_NOC_GREEN), 230);
    EXPECT_EQ(int(Quantity_NOC_PURPLE), 402);
    EXPECT_EQ(int(Quantity_NOC_GRAY), 131);
    // The conversion test below expects the same four numbers from toTrihedronPosition() for the
    // inputs 0 to 3.
    EXPECT_EQ(int(Aspect_TOTP_RIGHT_UPPER), 9);
    EXPECT_EQ(int(Aspect_TOTP_RIGHT_LOWER), 10);
    EXPECT_EQ(int(Aspect_TOTP_LEFT_LOWER), 6);
    EXPECT_EQ(int(Aspect_TOTP_LEFT_UPPER), 5);
}

TEST(QtOcAspectTest, AnswersSizeRatioAndPositionFromTheWidget) {
    QWidget w;
    // The odd size makes the ratio exact: it is taken between the edge pixels, 100 / 50 = 2.0,
    // where 101 / 51 would give about 1.98. Position() likewise ends at the last pixel, 100 and
    // 50.
    w.resize(101, 51);
    Handle(QtOcAspect) a = new QtOcAspect(&w, Quantity_NOC_WHITE);
    EXPECT_DOUBLE_EQ(a->Ratio(), 2.0);
    int width = 0, height = 0, x1 = -1, y1 = -1, x2 = 0, y2 = 0;
    a->Size(width, height);
    a->Position(x1, y1, x2, y2);
    EXPECT_EQ(width, 101);
    EXPECT_EQ(height, 51);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 100);
    EXPECT_EQ(y2, 50);
    // A widget without a parent reports 0; the child further down reports its parent's window id.
    EXPECT_EQ(a->NativeParentHandle(), Aspect_Drawable(0));
    EXPECT_EQ(a->NativeFBConfig(), nullptr);
    EXPECT_TRUE(a->IsKind(STANDARD_TYPE(Aspect_Window)));
    EXPECT_STREQ(a->DynamicType()->Name(), "QtOcAspect");

    QWidget parent;
    QWidget child(&parent);
    Handle(QtOcAspect) c = new QtOcAspect(&child, Quantity_NOC_WHITE);
    EXPECT_EQ(c->NativeParentHandle(), Aspect_Drawable(parent.winId()));
}

// Each side is judged on its own and by the size of the change, not its sign: in the last case -3
// counts for the width while 2 is too little for the height.
TEST(QtOcAspectTest, ResizeReportsOnlyChangesOfMoreThanTwoPixels) {
    struct Case {
        int dw, dh;
        Aspect_TypeOfResize expected;
    } cases[] = {
        {0, 0, Aspect_TOR_NO_BORDER},
        {2, 0, Aspect_TOR_NO_BORDER},
        {3, 0, Aspect_TOR_RIGHT_BORDER},
        {0, 3, Aspect_TOR_BOTTOM_BORDER},
        {3, 3, Aspect_TOR_RIGHT_AND_BOTTOM_BORDER},
        {-3, 2, Aspect_TOR_RIGHT_BORDER},
    };
    for (const Case& c : cases) {
        // A fresh widget and aspect for each case, because DoResize() remembers the size it last
        // reported.
        QWidget w;
        w.resize(200, 100);
        Handle(QtOcAspect) a = new QtOcAspect(&w, Quantity_NOC_WHITE);
        w.resize(200 + c.dw, 100 + c.dh);
        EXPECT_EQ(a->DoResize(), c.expected) << c.dw << " x " << c.dh;
        // Asking twice without a change in between reports nothing.
        EXPECT_EQ(a->DoResize(), Aspect_TOR_NO_BORDER);
    }
}

TEST(QtOcAspectTest, MinimisedWindowIsUnmappedAndKeepsItsGeometry) {
    QWidget w;
    w.resize(200, 100);
    w.show();
    Handle(QtOcAspect) a = new QtOcAspect(&w, Quantity_NOC_WHITE);
    EXPECT_TRUE(a->IsMapped());
    w.setWindowState(Qt::WindowMinimized);
    // Resized while minimised on purpose: DoResize() has to answer "unknown" and leave the
    // remembered width at 200. Had it taken over 260 here, the call after restoring would find no
    // change.
    w.resize(260, 100);
    EXPECT_FALSE(a->IsMapped());
    EXPECT_EQ(a->DoResize(), Aspect_TOR_UNKNOWN);
    w.setWindowState(Qt::WindowNoState);
    // The width change made while minimised shows up once restored.
    EXPECT_EQ(a->DoResize(), Aspect_TOR_RIGHT_BORDER);
    // Hiding unmaps the window just as minimising does.
    w.hide();
    EXPECT_FALSE(a->IsMapped());
}

TEST(ViewerHelpers, ConversionsOfButtonsModifiersCornersAndColours) {
    // Buttons combine as bits: left 0x2000 and right 0x8000 make 0xA000. A button without a
    // counterpart, such as Back, adds nothing.
    EXPECT_EQ(toVKeyMouse(Qt::LeftButton | Qt::RightButton), 0xA000u);
    EXPECT_EQ(toVKeyMouse(Qt::NoButton), 0u);
    EXPECT_EQ(toVKeyMouse(Qt::MiddleButton), 0x4000u);
    EXPECT_EQ(toVKeyMouse(Qt::BackButton), 0u);
    // Shift 0x100 and Control 0x200 make 0x300. The keypad modifier two lines on is dropped, which
    // leaves Alt alone.
    EXPECT_EQ(toVKeyFlags(Qt::ControlModifier | Qt::ShiftModifier), 0x300u);
    EXPECT_EQ(toVKeyFlags(Qt::MetaModifier), 0x1000u);
    EXPECT_EQ(toVKeyFlags(Qt::AltModifier | Qt::KeypadModifier), 0x400u);
    // The last two pairs are inputs outside 0 to 3, which have to give 0.
    const std::pair<int, int> corners[] = {{0, 9}, {1, 10}, {2, 6}, {3, 5}, {4, 0}, {-1, 0}};
    for (auto [in, out] : corners)
        EXPECT_EQ(int(toTrihedronPosition(in)), out) << in;

    // A colour written to the settings reads back unchanged.
    Standard_Real r, g, b;
    // Read back as sRGB because Quantity_Color holds linear components; Red() would not give 239 /
    // 255. The tolerance allows for its single precision storage.
    toQuantityColor(QColor("#efebdc")).Values(r, g, b, Quantity_TOC_sRGB);
    EXPECT_NEAR(r, 239 / 255.0, 1e-6);
    EXPECT_NEAR(g, 235 / 255.0, 1e-6);
    EXPECT_NEAR(b, 220 / 255.0, 1e-6);
    Quantity_Color none = toQuantityColor(QColor());
    // No component is negative, so a sum of 0 means that all three are 0: an invalid colour turns
    // black.
    EXPECT_EQ(none.Red() + none.Green() + none.Blue(), 0.0);
}

TEST(ViewerHelpers, ExtendMinMaxStartsWithTheFirstPointAndWidensOutward) {
    // Pairs of minimum and maximum for x, y and z. The zeros must not count as a point: if they
    // did, the minimum of x after the first call would be 0 instead of 1.
    double b[6] = {};
    bool first = true;
    extendMinMax(1, 2, 3, b[0], b[1], b[2], b[3], b[4], b[5], first);
    EXPECT_FALSE(first);
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{1, 1, 2, 2, 3, 3}));
    extendMinMax(-1, 5, 3, b[0], b[1], b[2], b[3], b[4], b[5], first);
    extendMinMax(4, 0, -2, b[0], b[1], b[2], b[3], b[4], b[5], first);
    // From the points (1, 2, 3), (-1, 5, 3) and (4, 0, -2): x runs from -1 to 4, y from 0 to 5, z
    // from -2 to 3.
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{-1, 4, 0, 5, -2, 3}));
}

TEST(ViewerHelpers, ProjectedBoundsTakeShapeVerticesOnlyAndNeedACallback) {
    ShownView v;
    Handle(AIS_Shape) box = v.addBox(gp_Pnt(1, 2, 3), 4, 5, 6);
    Handle(AIS_Trihedron) tri = new AIS_Trihedron(new Geom_Axis2Placement(gp::XOY()));
    auto identity = [](const gp_Pnt& p, const Handle(Graphic3d_Camera)&) { return p; };
    double b[6] = {};
    bool first = true;
    // Without a callback nothing is projected, so first stays true and the next call still starts
    // afresh.
    projectedShapeBounds(nullptr, box, b[0], b[1], b[2], b[3], b[4], b[5], first,
                         v->view()->Camera());
    EXPECT_TRUE(first);
    NCollection_List<Handle(AIS_InteractiveObject)> list;
    // The trihedron comes first in the list, so it would set the starting bounds if it were not
    // skipped.
    list.Append(tri);
    list.Append(box);
    projectShapesBounds(identity, list, b[0], b[1], b[2], b[3], b[4], b[5], first,
                        v->view()->Camera());
    EXPECT_FALSE(first);
    // Corner plus size: 1 + 4 = 5, 2 + 5 = 7 and 3 + 6 = 9. Small whole numbers are exact in a
    // double, so they are compared without tolerance.
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{1, 5, 2, 7, 3, 9}));
}

TEST(ViewerHelpers, ProjectedBoundsFollowEachPlacementOfASharedShape) {
    // One box shape shown three times: as it is, moved, and moved inside a
    // moved compound; each placement has its own bounds.
    TopoDS_Shape unit = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 2, 3).Shape();
    gp_Trsf up, aside;
    up.SetTranslation(gp_Vec(0, 0, 10));
    aside.SetTranslation(gp_Vec(-5, 0, 0));
    TopoDS_Compound group;
    BRep_Builder builder;
    builder.MakeCompound(group);
    // Moved() shares the geometry and changes just the location, so a projection that ignored
    // locations would give the same bounds for all cases.
    builder.Add(group, unit.Moved(TopLoc_Location(up)));
    auto identity = [](const gp_Pnt& p, const Handle(Graphic3d_Camera)&) { return p; };
    struct Case {
        TopoDS_Shape shape;
        std::vector<double> bounds;
    } cases[] = {
        {unit, {0, 1, 0, 2, 0, 3}},
        {unit.Moved(TopLoc_Location(up)), {0, 1, 0, 2, 10, 13}},
        {group.Moved(TopLoc_Location(aside)), {-5, -4, 0, 2, 10, 13}},
        {unit, {0, 1, 0, 2, 0, 3}},
    };
    Handle(Graphic3d_Camera) camera = new Graphic3d_Camera();
    for (const Case& c : cases) {
        double b[6] = {};
        bool first = true;
        projectedShapeBounds(identity, new AIS_Shape(c.shape), b[0], b[1], b[2], b[3], b[4], b[5],
                             first, camera);
        EXPECT_FALSE(first);
        EXPECT_EQ(std::vector<double>(b, b + 6), c.bounds);
    }
}

TEST(ViewerHelpers, FitAllWithMarginWidensTheViewSpaceBoxByTheMarginOfTheLargerSide) {
    ShownView v(200, 100);
    // In an orthographic view the visible width does not depend on depth, and from above the
    // view's axes are the world's x and y, so the numbers below can be worked out by hand.
    v->view()->Camera()->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
    v->view()->SetProj(V3d_Zpos);
    // Nothing shown: the camera stays as it is.
    gp_Pnt eye = v->view()->Camera()->Eye();
    double scale = v->view()->Camera()->Scale();
    fitAllWithMargin(v->context(), v->view(), 0.05, true);
    EXPECT_TRUE(v->view()->Camera()->Eye().IsEqual(eye, 1e-12));
    EXPECT_DOUBLE_EQ(v->view()->Camera()->Scale(), scale);

    v.addBox(gp_Pnt(0, 0, 0), 10, 4, 1);
    fitAllWithMargin(v->context(), v->view(), 0.05, true);
    // 10 x 4 widened by 0.5 on each side: 11 x 5 into a 2:1 window, so the
    // width decides; the centre stays that of the box.
    gp_XYZ dims = v->view()->Camera()->ViewDimensions();
    // Width 11 in a 2:1 window gives height 5.5, enough for the 5 needed. Had the height decided,
    // the width would be 10 and cut into the margin.
    EXPECT_NEAR(dims.X(), 11.0, 1e-6);
    gp_Pnt centre = v->view()->Camera()->Center();
    EXPECT_NEAR(centre.X(), 5.0, 1e-6);
    EXPECT_NEAR(centre.Y(), 2.0, 1e-6);
}

TEST(ViewerHelpers, ProjectViewAreaOfAViewOntoItselfIsTheWholeWindow) {
    ShownView v;
    v.addBox(gp_Pnt(0, 0, 0), 3, 2, 1);
    v->fitAll();
    // Starts outside the expected range, so a value left unset fails the test.
    double l = -1, t = -1, r = -1, b = -1;
    // The results are fractions of the window, 0 at the left and top and 1 at the right and
    // bottom; the overview multiplies them by its pixel size to place its band.
    projectViewArea(v->view(), v->view(), l, t, r, b);
    EXPECT_NEAR(l, 0.0, 1e-9);
    EXPECT_NEAR(t, 0.0, 1e-9);
    EXPECT_NEAR(r, 1.0, 1e-9);
    EXPECT_NEAR(b, 1.0, 1e-9);
}
