// Appearance, clip planes, view cube, origin trihedron and pictures of the
// base view.
#include "gui_env.h"
#include "qtocviewcube.h"
#include "trov_test_dir.h"

#include <AIS_Trihedron.hxx>
#include <Aspect_Grid.hxx>
#include <Graphic3d_Texture2Dmanual.hxx>
#include <Image_PixMap.hxx>
#include <V3d_Light.hxx>

#include <QFile>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>

#include <filesystem>

namespace {

// Walks the viewer's list of defined lights to its end. A light that is defined but switched off
// counts as well, so the test below counts the active lights separately.
int lightCount(const Handle(V3d_Viewer) & viewer) {
    int n = 0;
    for (V3d_ListOfLightIterator it(viewer->DefinedLightIterator()); it.More(); it.Next())
        ++n;
    return n;
}

// Compares red, green and blue one by one and ignores alpha. The tolerance is inclusive: with 3, a
// wanted value of 247 accepts 244 to 250. One channel out of range is enough to fail.
bool near(QRgb c, QColor want, int tol = 3) {
    return std::abs(qRed(c) - want.red()) <= tol && std::abs(qGreen(c) - want.green()) <= tol &&
           std::abs(qBlue(c) - want.blue()) <= tol;
}

// A 5 x 2 x 1 plate seen from above on white, the picture as large as the
// widget so that widget pixels are picture pixels.
struct PlateView : ShownView {
    // Kept so that a test can reach the shape; the view is given the same object through addBox.
    Handle(AIS_Shape) plate;
    TempDir dir{"views"};
    PlateView() : ShownView(200, 120) {
        // The default QColor is invalid and stands for "no second colour", which makes the
        // background plain. isBackground needs white everywhere, not a gradient.
        w->setBackgroundColors(QColor("#ffffff"), QColor());
        // Without perspective the plate's sides stay hidden from above, so its outline in the
        // picture is that of the 5 x 2 top face.
        w->view()->Camera()->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
        w->setProjectionDirection(1, 4);
        plate = addBox(gp_Pnt(0, 0, 0), 5, 2, 1);
        // Red keeps green and blue far below 255, so even a shaded plate pixel can't be taken for
        // the white background.
        plate->SetColor(Quantity_Color(Quantity_NOC_RED));
        // Fits after the direction is set and the plate is added; an earlier fit would frame
        // another view and could leave the points that are sampled later off the picture.
        w->fitAll();
        flush();
    }
    // Goes through a file, so it tests the same path as a user's screenshot. Each call writes over
    // the same bild.png, but a QImage returned earlier keeps its own pixels. The size is passed
    // explicitly because takeScreenshot would otherwise use its own default.
    QImage shot() const {
        std::string file = dir / "bild.png";
        EXPECT_TRUE(w->takeScreenshot(QString::fromStdString(file), w->width(), w->height()));
        return QImage(QString::fromStdString(file));
    }
    // Takes model x and y on the plate's top face, z = 1, and reads the picture there. The picture
    // must come from shot(): the projected point is in widget pixels and is used unscaled.
    QRgb pixelAt(const QImage& img, double x, double y) const {
        QPoint p = w->convertCenterToScreen(gp_Pnt(x, y, 1));
        return img.pixel(p);
    }
};

// Wider than the default tolerance of near: each channel may lie between 249 and 255.
bool isBackground(QRgb c) {
    return near(c, QColor("#ffffff"), 6);
}

} // namespace

TEST(Appearance, LightsArePhongThreeOrPbrOneNeverMore) {
    ShownView v;
    // The steps switch both ways and end with the same value twice. If setLights added lights
    // without removing the old ones, the second step would count 4 instead of 1 and the last step
    // would show the repeated call doubling them.
    struct Step {
        bool pbr;
        int lights;
    } steps[] = {{false, 3}, {true, 1}, {false, 3}, {false, 3}};
    for (const Step& s : steps) {
        v->setLights(s.pbr);
        EXPECT_EQ(lightCount(v->viewer()), s.lights) << s.pbr;
        // A light can be defined without being switched on, so the active list is counted too and
        // must be just as long.
        int active = 0;
        for (V3d_ListOfLightIterator it(v->viewer()->ActiveLightIterator()); it.More(); it.Next())
            ++active;
        EXPECT_EQ(active, s.lights);
    }
    // The loop has shown that this setting leaves one light, so the first of the list is the whole
    // lighting: it has to be ambient and white.
    v->setLights(true);
    Handle(V3d_Light) only = v->viewer()->DefinedLights().First();
    EXPECT_EQ(only->Type(), Graphic3d_TypeOfLightSource_Ambient);
    EXPECT_EQ(only->Color().Name(), Quantity_NOC_WHITE);
}

TEST(Appearance, ModelsAndSamplesReachTheView) {
    ShownView v;
    // Pairs of the number passed in and the OpenCASCADE model expected. 7 is neither of the two
    // listed numbers and has to end at the same model as 0.
    const std::pair<int, Graphic3d_TypeOfShadingModel> shading[] = {
        {0, Graphic3d_TOSM_FRAGMENT}, {1, Graphic3d_TOSM_PBR}, {7, Graphic3d_TOSM_FRAGMENT}};
    for (auto [in, out] : shading) {
        v->setShadingModel(in);
        EXPECT_EQ(v->view()->ShadingModel(), out) << in;
    }
    // The same scheme for back faces: 5 has to give back culling as 0 does.
    const std::pair<int, Graphic3d_TypeOfBackfacingModel> backs[] = {
        {1, Graphic3d_TypeOfBackfacingModel_DoubleSided},
        {0, Graphic3d_TypeOfBackfacingModel_BackCulled},
        {5, Graphic3d_TypeOfBackfacingModel_BackCulled}};
    for (auto [in, out] : backs) {
        v->setBackfacingModel(in);
        EXPECT_EQ(v->view()->BackFacingModel(), out) << in;
    }
    v->setMultisampling(true, 4);
    EXPECT_EQ(v->view()->RenderingParams().NbMsaaSamples, 4);
    EXPECT_TRUE(v->view()->RenderingParams().IsAntialiasingEnabled);
    // With multisampling off, the antialiasing flag alone is checked; the sample count of 8 passed
    // along is left open.
    v->setMultisampling(false, 8);
    EXPECT_FALSE(v->view()->RenderingParams().IsAntialiasingEnabled);
}

TEST(Appearance, TexturesAreSwitchedOnTheShownShapesOnly) {
    ShownView v;
    Handle(AIS_Shape) shown = v.addBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    // Never handed to the view, so setUseTextures must not reach it.
    Handle(AIS_Shape) hidden = new AIS_Shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    // Shown too, but its map's image is missing: switching textures on
    // leaves it off, as it would draw black.
    Handle(AIS_Shape) unreadable = v.addBox(gp_Pnt(2, 0, 0), 1, 1, 1);
    // A 4 x 4 picture held in memory makes a texture that can be read without any file.
    Handle(Image_PixMap) image = new Image_PixMap();
    ASSERT_TRUE(image->InitZero(Image_Format_RGB, 4, 4));
    const Handle(Graphic3d_Texture2Dmanual) readable = new Graphic3d_Texture2Dmanual(image);
    const Handle(Graphic3d_Texture2Dmanual) missing =
        new Graphic3d_Texture2Dmanual(TCollection_AsciiString("/nirgends/bild.rgb"));
    // All three shapes start with a texture map set and switched on, so every later difference
    // comes from setUseTextures.
    for (const Handle(AIS_Shape) & s : {shown, hidden, unreadable}) {
        // Gives each shape a shading aspect of its own. With a shared one, switching the texture
        // of one shape would switch the others too and the checks could not tell them apart.
        s->Attributes()->SetupOwnShadingAspect();
        s->Attributes()->ShadingAspect()->Aspect()->SetTextureMap(s == unreadable ? missing
                                                                                  : readable);
        s->Attributes()->ShadingAspect()->Aspect()->SetTextureMapOn();
    }
    v->setUseTextures(false);
    EXPECT_FALSE(shown->Attributes()->ShadingAspect()->Aspect()->ToMapTexture());
    EXPECT_FALSE(unreadable->Attributes()->ShadingAspect()->Aspect()->ToMapTexture());
    // The hidden shape uses the same texture object as the shown one but keeps its map on, as the
    // switch sits in each shape's aspect and not in the texture.
    EXPECT_TRUE(hidden->Attributes()->ShadingAspect()->Aspect()->ToMapTexture());
    // Switching back on has to restore the readable map, while the one without an image stays off.
    v->setUseTextures(true);
    EXPECT_TRUE(shown->Attributes()->ShadingAspect()->Aspect()->ToMapTexture());
    EXPECT_FALSE(unreadable->Attributes()->ShadingAspect()->Aspect()->ToMapTexture());
}

TEST(Appearance, GradientOrPlainBackground) {
    PlateView v;
    v->setBackgroundColors(QColor("#f7f9ef"), QColor("#efebdc"));
    QImage img = v.shot();
    // Column 100 crosses the plate, but the first and last rows miss it: with the 5 unit side
    // across 200 pixels there are at most 40 pixels per unit, so the 2 unit side takes at most 80
    // of the 120 rows.
    EXPECT_TRUE(near(img.pixel(100, 0), QColor("#f7f9ef")));
    EXPECT_TRUE(near(img.pixel(100, img.height() - 1), QColor("#efebdc")));
    // An invalid second colour has to drop the gradient set before, so the top and bottom rows now
    // show the same colour.
    v->setBackgroundColors(QColor("#336699"), QColor());
    img = v.shot();
    EXPECT_TRUE(near(img.pixel(100, 0), QColor("#336699")));
    EXPECT_TRUE(near(img.pixel(100, img.height() - 1), QColor("#336699")));
}

TEST(ClipPlanes, PlusAndMinusXAtTheSamePlaceLeaveOppositeHalves) {
    PlateView v;
    QImage img = v.shot();
    // 1.25 and 3.75 are the middles of the two halves that a cut at x = 2.5 leaves. Both must show
    // the plate first, otherwise a background pixel found later would not prove any clipping.
    ASSERT_FALSE(isBackground(v.pixelAt(img, 1.25, 1)));
    ASSERT_FALSE(isBackground(v.pixelAt(img, 3.75, 1)));
    // Before the planes exist the setters change nothing.
    v->setXClipPlane(true, true, 2.5);
    // A view without planes may have a null list or an empty one; both count as 0 here.
    EXPECT_EQ(v->view()->ClipPlanes().IsNull() ? 0 : v->view()->ClipPlanes()->Size(), 0);

    v->createClipPlanes();
    // Indexed by the bool pos: element 0 holds the result for false, element 1 the one for true.
    bool keptLeft[2];
    for (bool pos : {true, false}) {
        v->setXClipPlane(true, pos, 2.5);
        img = v.shot();
        bool left = !isBackground(v.pixelAt(img, 1.25, 1));
        bool right = !isBackground(v.pixelAt(img, 3.75, 1));
        // Exactly one half may remain. Which one is left open here; the comparison after the loop
        // demands that the two signs keep different halves.
        EXPECT_NE(left, right) << pos;
        keptLeft[pos] = left;
    }
    EXPECT_NE(keptLeft[0], keptLeft[1]);
    // Switching the plane off has to bring back both halves, although the position is passed
    // again.
    v->setXClipPlane(false, true, 2.5);
    img = v.shot();
    EXPECT_FALSE(isBackground(v.pixelAt(img, 1.25, 1)));
    EXPECT_FALSE(isBackground(v.pixelAt(img, 3.75, 1)));
}

TEST(ClipPlanes, CreatedOnceWithCappingColoursAndSwitchedAsASet) {
    ShownView v;
    QVector<Handle(Graphic3d_ClipPlane)>* planes = v->createClipPlanes();
    // A second call has to return the same list. Were the planes made anew or appended, the
    // pointer or the count of 4 below would differ.
    EXPECT_EQ(v->createClipPlanes(), planes);
    ASSERT_EQ(planes->size(), 4);
    EXPECT_EQ(v->view()->ClipPlanes()->Size(), 4);
    // The colours follow the order of the list. The setters depend on that order too: the z plane
    // is element 2 and the free plane element 3, as the checks further down show.
    const Quantity_NameOfColor colours[] = {Quantity_NOC_RED, Quantity_NOC_BLUE, Quantity_NOC_GREEN,
                                            Quantity_NOC_PURPLE};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE((*planes)[i]->IsCapping());
        EXPECT_FALSE((*planes)[i]->IsOn());
        // The capping draws in the aspect's interior colour.
        EXPECT_EQ((*planes)[i]->CappingAspect()->InteriorColor().Name(), colours[i]) << i;
    }
    // Places the y plane but leaves it off. setClipPlanesOn then has to switch on all four,
    // whatever the single setters did before.
    v->setYClipPlane(false, true, 1.0);
    v->setClipPlanesOn(true);
    for (const auto& p : *planes)
        EXPECT_TRUE(p->IsOn());
    v->setClipPlanesOn(false);
    for (const auto& p : *planes)
        EXPECT_FALSE(p->IsOn());
    v->setZClipPlane(true, false, 3.0);
    // Read after the setter has run. The equation is (0, 0, -1, 3), and the kept side is where it
    // is not negative: -z + 3 >= 0, so everything up to z = 3 stays.
    const Graphic3d_ClipPlane::Equation& eq = (*planes)[2]->GetEquation();
    EXPECT_NEAR(eq.z(), -1.0, 1e-12);
    EXPECT_NEAR(eq.w(), 3.0, 1e-12);
    EXPECT_TRUE((*planes)[2]->IsOn());
}

TEST(ClipPlanes, FreePlaneRejectsAZeroDirectionAndNormalisesOthers) {
    ShownView v;
    // Records each clipPlaneError with its text, so both the number of errors and the message can
    // be checked.
    QSignalSpy err(v.get(), &QtOcBaseViewWidget::clipPlaneError);
    v->setCustomClipPlane(true, 0, 0, 0, 0, 0, 0); // before creation: still the error
    EXPECT_EQ(err.count(), 1);
    QVector<Handle(Graphic3d_ClipPlane)>* planes = v->createClipPlanes();
    // The same plane is given with a direction of length 2 and then of length 1. Without
    // normalising, the first would yield z = -2 and w = 6 instead of -1 and 3.
    v->setCustomClipPlane(true, 1, 2, 3, 0, 0, 2);
    // Copied, not referenced: the next call changes the same plane, and the old values are needed
    // for the comparison.
    Graphic3d_ClipPlane::Equation two = (*planes)[3]->GetEquation();
    EXPECT_TRUE((*planes)[3]->IsOn());
    v->setCustomClipPlane(true, 1, 2, 3, 0, 0, 1);
    Graphic3d_ClipPlane::Equation one = (*planes)[3]->GetEquation();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(one[i], two[i], 1e-12);
    // The normal is the direction reversed: the plane through z = 3.
    EXPECT_NEAR(one.z(), -1.0, 1e-12);
    // w is minus the normal times the point: -(0*1 + 0*2 + (-1)*3) = 3.
    EXPECT_NEAR(one.w(), 3.0, 1e-12);

    // A zero direction is an error even when the plane is to be switched off. The call is then
    // refused as a whole: the old equation stays, and the plane stays on.
    v->setCustomClipPlane(false, 9, 9, 9, 0, 0, 0);
    // Stops the test here if the second error is missing, because at(1) below needs it.
    ASSERT_EQ(err.count(), 2);
    EXPECT_EQ(err.at(1).at(0).toString(),
              QString::fromUtf8("Richtungsvektor darf nicht der Null-Vektor sein"));
    Graphic3d_ClipPlane::Equation after = (*planes)[3]->GetEquation();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], one[i]);
    EXPECT_TRUE((*planes)[3]->IsOn());
}

TEST(ViewCube, HiddenUntilShownAndPlacedInItsCorner) {
    ShownView v;
    // Before the cube exists the switch has to be harmless.
    v->showTrihedron(true); // nothing to show yet
    v->createViewCube(0, 3, true, QColor("#000000"));
    Handle(QtOcViewCube) cube = v->viewCube();
    ASSERT_FALSE(cube.IsNull());
    // Creating the cube doesn't show it; that takes the showTrihedron call that follows.
    EXPECT_FALSE(v->context()->IsDisplayed(cube));
    v->showTrihedron(true);
    EXPECT_TRUE(v->context()->IsDisplayed(cube));
    EXPECT_DOUBLE_EQ(cube->Size(), 30.0);
    EXPECT_EQ(cube->TransformPersistence()->Corner2d(), Aspect_TOTP_RIGHT_UPPER);
    // The distance of the cube from its corner in pixels. The click test below relies on these 45
    // pixels to hit a face.
    EXPECT_EQ(cube->TransformPersistence()->Offset2d(), Graphic3d_Vec2i(45, 45));
    EXPECT_EQ(cube->BoxSideLabel(V3d_Xpos), TCollection_AsciiString(""));
    Handle(Prs3d_DatumAspect) datum = cube->Attributes()->DatumAspect();
    EXPECT_TRUE(datum->ToDrawLabels());
    EXPECT_DOUBLE_EQ(datum->TextAspect(Prs3d_DatumParts_XAxis)->Height(), 12.0);
    EXPECT_EQ(datum->ShadingAspect(Prs3d_DatumParts_YAxis)->Color().Name(), Quantity_NOC_BLUE);
    v->showTrihedron(false);
    EXPECT_FALSE(v->context()->IsDisplayed(cube));

    // Made again with other settings: 2 puts the cube in the lower left corner, where 0 meant the
    // upper right, and false leaves out the axis labels. The cube is fetched anew, as the handle
    // above was taken before this call.
    v->createViewCube(2, 2, false, QColor("#000000"));
    EXPECT_FALSE(v->viewCube()->Attributes()->DatumAspect()->ToDrawLabels());
    EXPECT_EQ(v->viewCube()->TransformPersistence()->Corner2d(), Aspect_TOTP_LEFT_LOWER);
}

// Switching the view cube (the "Koordinatensystem") or the origin
// trihedron shows on the screen at once: only the events the switch itself
// posts are processed, nothing paints the widget from outside and no
// pointer moves over the view.
TEST(ViewCube, SwitchedOnOrOffItShowsWithoutAPointerMove) {
    ShownView v(240, 200);
    v->setBackgroundColors(QColor("#ffffff"), QColor());
    v->createViewCube(0, 3, true, QColor("#000000"));
    v->createOriginTrihedron();
    // The last draw from outside. Whatever changes in the window after it must come from the
    // switches under test.
    v.flush();
    // Pixels of the window as the screen shows them inside the rectangle
    // that are not the white background.
    auto ink = [&](QRect r) {
        // Handling one event may post another, such as an update that leads to a paint, so several
        // rounds are run before looking.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // Reads the window back from the screen. Asking the widget for a picture could itself
        // cause a draw and hide a missing update.
        const QImage img = QApplication::primaryScreen()->grabWindow(v->winId()).toImage();
        EXPECT_FALSE(img.isNull());
        int n = 0;
        // Keeps the loops inside the grabbed image, as pixel() needs a valid position.
        r = r.intersected(img.rect());
        // bottom() and right() of a QRect are the last row and column that still belong to it,
        // hence <= in both loops.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (!near(img.pixel(x, y), QColor("#ffffff"), 40)) ++n;
        return n;
    };
    // The cube in the right upper corner, 45 pixels in; the trihedron at
    // the origin.
    const QRect corner(v->width() - 80, 10, 70, 70);
    // Taken after the flush, with the camera that the whole test then keeps. The rectangle reaches
    // 30 pixels to each side of this point.
    const QPoint o = v->convertCenterToScreen(gp_Pnt(0, 0, 0));
    const QRect origin(o.x() - 30, o.y() - 30, 60, 60);
    // With overlapping rectangles, the pixels of one object would be counted for the other.
    ASSERT_FALSE(origin.intersects(corner));
    struct Switch {
        const char* name;
        // A pointer to the member function, so one loop body can test both switches.
        void (QtOcBaseViewWidget::*show)(bool);
        QRect where;
    } switches[] = {{"view cube", &QtOcBaseViewWidget::showTrihedron, corner},
                    {"origin trihedron", &QtOcBaseViewWidget::showOriginTrihedron, origin}};
    for (const Switch& sw : switches) {
        SCOPED_TRACE(sw.name);
        // Counted before switching on. A few stray pixels are tolerated, but the wide gap between
        // 20 and 100 makes appearing and vanishing unmistakable.
        const int before = ink(sw.where);
        EXPECT_LT(before, 20);
        (v.get()->*sw.show)(true);
        const int shown = ink(sw.where);
        EXPECT_GT(shown, 100) << before;
        (v.get()->*sw.show)(false);
        EXPECT_LT(ink(sw.where), 20) << shown;
    }
}

TEST(ViewCube, ClickOnAFaceTurnsTheCameraAndRefitsTheView) {
    ShownView v(240, 200);
    v.addBox(gp_Pnt(0, 0, 0), 4, 3, 2);
    v->createViewCube(2, 3, false, QColor("#000000"));
    v->showTrihedron(true);
    v->fitAll();
    v.flush();
    // A copy of the direction before the click; the camera itself changes during the turn.
    gp_Dir before = v->view()->Camera()->Direction();
    // The cube sits 45 pixels from the lower left corner; its middle is the
    // corner that faces the camera, a face lies beside it.
    v.click(QPoint(45 - 9, v->height() - 45 + 4), Qt::NoModifier);
    // The turn is an animation that frames the view at its end: drawn
    // until the camera looks along an axis (at most a while).
    gp_Dir after = before;
    // IsParallel accepts both senses, so a view along +x counts as well as one along -x.
    auto alongAnAxis = [&] {
        return after.IsParallel(gp::DX(), 1e-6) || after.IsParallel(gp::DY(), 1e-6) ||
               after.IsParallel(gp::DZ(), 1e-6);
    };
    // Each round draws once, which lets the animation advance, and then reads the direction again.
    // Being along an axis is not enough: the direction must also differ from the one at the start.
    wait_until(
        [&] {
            v.flush();
            after = v->view()->Camera()->Direction();
            return !after.IsEqual(before, 1e-3) && alongAnAxis();
        },
        kWindowWaitMs);
    EXPECT_FALSE(after.IsEqual(before, 1e-3));
    EXPECT_TRUE(alongAnAxis());
    // Refitted with 5 %: what a fit from here gives.
    gp_Pnt eye = v->view()->Camera()->Eye();
    // Eye and scale are kept before the fit below. If the click has already framed the view with
    // the same margin, fitting again changes neither; the tolerances grow with the scale.
    double scale = v->view()->Camera()->Scale();
    v->fitAll(0.05);
    EXPECT_TRUE(v->view()->Camera()->Eye().IsEqual(eye, 1e-6 * scale));
    EXPECT_NEAR(v->view()->Camera()->Scale(), scale, 1e-9 * scale);
}

TEST(OriginTrihedron, NeverSelectedAndLeftOutOfFitting) {
    ShownView v;
    // The box stands away from the origin on purpose. If the trihedron counted in the fit, the
    // framed region would have to stretch to the origin, and eye and scale would change.
    v.addBox(gp_Pnt(10, 10, 0), 4, 3, 2);
    v->fitAll();
    gp_Pnt eye = v->view()->Camera()->Eye();
    double scale = v->view()->Camera()->Scale();
    v->showOriginTrihedron(true); // nothing yet
    v->createOriginTrihedron();
    Handle(AIS_Trihedron) tri = v->originTrihedron();
    EXPECT_FALSE(v->context()->IsDisplayed(tri));
    v->showOriginTrihedron(true);
    EXPECT_TRUE(v->context()->IsDisplayed(tri));
    // The topmost layer draws the trihedron over the model, so a shape around the origin doesn't
    // cover it.
    EXPECT_EQ(tri->ZLayer(), Graphic3d_ZLayerId_Topmost);
    EXPECT_EQ(tri->TransformPersistence()->Mode(), Graphic3d_TMF_ZoomPers);
    // Fitted again with the trihedron displayed: the camera must end where it was with the box
    // alone.
    v->fitAll();
    EXPECT_TRUE(v->view()->Camera()->Eye().IsEqual(eye, 1e-9 * scale));
    EXPECT_DOUBLE_EQ(v->view()->Camera()->Scale(), scale);
    // The rectangle spans the whole widget and so takes in everything that can be selected. One
    // selected object is then the box, and the trihedron has been passed over.
    v->context()->SelectRectangle(Graphic3d_Vec2i(0, 0), Graphic3d_Vec2i(v->width(), v->height()),
                                  v->view());
    EXPECT_FALSE(v->context()->IsSelected(tri));
    EXPECT_EQ(v->context()->NbSelected(), 1);
    // displayAll must not remove the trihedron, which showOriginTrihedron(false) still has to do
    // afterwards.
    v->displayAll();
    EXPECT_TRUE(v->context()->IsDisplayed(tri));
    v->showOriginTrihedron(false);
    EXPECT_FALSE(v->context()->IsDisplayed(tri));
}

TEST(Screenshot, WritesTheNamedFileAtTheAskedSizeAndRefusesBadPaths) {
    PlateView v;
    // The escapes are the UTF-8 bytes of three umlauts, so the name has to pass through fromUtf8
    // to arrive intact in the file system.
    std::string umlaut = v.dir / "Ansicht_\xc3\xa4\xc3\xb6\xc3\xbc.png";
    ASSERT_TRUE(v->takeScreenshot(QString::fromUtf8(umlaut.c_str())));
    EXPECT_TRUE(std::filesystem::exists(umlaut));
    // Without a size the picture is 800 x 600, independent of the 200 x 120 widget.
    EXPECT_EQ(QImage(QString::fromUtf8(umlaut.c_str())).size(), QSize(800, 600));
    std::string wide = v.dir / "breit.png";
    ASSERT_TRUE(v->takeScreenshot(QString::fromStdString(wide), 320));
    // Only the width was given, so the height keeps its default of 600 and is not scaled along.
    EXPECT_EQ(QImage(QString::fromStdString(wide)).size(), QSize(320, 600));

    EXPECT_FALSE(v->takeScreenshot(QString()));
    // The folder in this path doesn't exist. The call has to fail, and it must not create the
    // folder either.
    std::string missing = v.dir / "fehlt/bild.png";
    EXPECT_FALSE(v->takeScreenshot(QString::fromStdString(missing)));
    EXPECT_FALSE(std::filesystem::exists(v.dir / "fehlt"));
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(v.dir.path()))
        (void)e, ++files;
    // The two pictures written above and nothing else: the refused calls left no file behind, and
    // shot() with its bild.png is not used in this test.
    EXPECT_EQ(files, 2u);
}

TEST(BaseView, HiddenWidgetConvertsToTheOriginAndSecondShowKeepsTheWindow) {
    ShownView v;
    Handle(Aspect_Window) window = v->view()->Window();
    ASSERT_FALSE(window.IsNull());
    v->hide();
    // A hidden widget gives (0, 0) whatever the point is, so callers can't tell this from a real
    // hit in the corner.
    EXPECT_EQ(v->convertCenterToScreen(gp_Pnt(1, 2, 3)), QPoint(0, 0));
    v->show();
    QApplication::processEvents();
    // Compares the handles: hiding and showing again must keep the same window object and not bind
    // a new one.
    EXPECT_EQ(v->view()->Window(), window);
    // sendEvent returns what the widget's event handling returns, so true means that the tooltip
    // event was handled.
    QEvent tip(QEvent::ToolTip);
    EXPECT_TRUE(QApplication::sendEvent(v.get(), &tip));
}

TEST(BaseView, OnScreenFrameHidesWhatLiesBehind) {
    // Drawn straight into the window (no multisampling buffer): the nearer
    // box stays in front of the one behind it, whichever comes first.
    for (bool frontFirst : {true, false}) {
        ShownView v(160, 120);
        v->setMultisampling(false, 0);
        v->setBackgroundColors(QColor("#ffffff"), QColor());
        v->view()->Camera()->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
        v->setProjectionDirection(1, 4);
        // Seen from above, this box with its top at z = 3 is nearer than the other one, which ends
        // at z = 1 and reaches past it on all sides.
        auto front = [&] {
            v.addBox(gp_Pnt(0, 0, 2), 2, 2, 1)->SetColor(Quantity_Color(Quantity_NOC_RED));
        };
        auto back = [&] {
            v.addBox(gp_Pnt(-1, -1, 0), 4, 4, 1)->SetColor(Quantity_Color(Quantity_NOC_BLUE));
        };
        // The order of adding is the point of the test: if the later shape simply painted over the
        // earlier one, one of the two passes would show blue.
        if (frontFirst)
            front(), back();
        else
            back(), front();
        v->fitAll();
        v.flush();
        // The middle of the front box's top. The back box lies under this point too, so the pixel
        // shows which of them won.
        QPoint p = v->convertCenterToScreen(gp_Pnt(1, 1, 3));
        QImage img = QApplication::primaryScreen()->grabWindow(v->winId()).toImage();
        ASSERT_FALSE(img.isNull());
        QRgb c = img.pixel(p);
        // Limits instead of an exact colour, since lighting changes the shade: clearly red and
        // hardly any blue.
        EXPECT_GT(qRed(c), 100) << frontFirst;
        EXPECT_LT(qBlue(c), 60) << frontFirst;
    }
}

TEST(BaseView, DisplayAllMakesShapesSolidAndOpaqueOnly) {
    ShownView v;
    Handle(AIS_Shape) box = v.addBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    // The box starts transparent and as a wireframe so that displayAll has something to undo.
    // Standard_False puts off the redraw.
    v->context()->SetTransparency(box, 0.6, Standard_False);
    v->context()->SetDisplayMode(box, AIS_WireFrame, Standard_False);
    v->createOriginTrihedron();
    v->showOriginTrihedron(true);
    int triMode = v->originTrihedron()->DisplayMode();
    // Made after the setup, so that it counts the signals of displayAll alone.
    QSignalSpy cam(v.get(), &QtOcBaseViewWidget::cameraChanged);
    v->displayAll();
    EXPECT_DOUBLE_EQ(box->Transparency(), 0.0);
    EXPECT_EQ(box->DisplayMode(), AIS_Shaded);
    // The change to shaded is meant for shapes; the trihedron must keep the mode it had before.
    EXPECT_EQ(v->originTrihedron()->DisplayMode(), triMode);
    EXPECT_EQ(cam.count(), 0);
}

TEST(BaseView, ResetReturnsToTheSavedDefaultCamera) {
    ShownView v;
    v.addBox(gp_Pnt(0, 0, 0), 2, 2, 2);
    v->setProjectionDirection(1, 2);
    v->fitAll();
    v->saveDefaultView();
    gp_Pnt eye = v->view()->Camera()->Eye();
    gp_Dir up = v->view()->Camera()->Up();
    // Changes both direction and scale after saving, so a reset that did nothing would be caught
    // by the eye or the up vector.
    v->setProjectionDirection(0, 4);
    v->view()->SetScale(v->view()->Scale() * 3);
    v->resetView();
    EXPECT_TRUE(v->view()->Camera()->Eye().IsEqual(eye, 1e-6));
    EXPECT_TRUE(v->view()->Camera()->Up().IsEqual(up, 1e-9));
}

TEST(BaseView, GridIsShownAndHiddenWithoutBeingActivated) {
    ShownView v;
    v->showGrid(true); // no grid activated: nothing happens
    // Activated on the viewer directly, because showGrid by itself doesn't activate one, as the
    // call above shows.
    v->viewer()->ActivateGrid(Aspect_GT_Rectangular, Aspect_GDM_Lines);
    v->showGrid(false);
    EXPECT_FALSE(v->viewer()->Grid()->IsDisplayed());
    v->showGrid(true);
    EXPECT_TRUE(v->viewer()->Grid()->IsDisplayed());
}

TEST(BaseView, CameraChangesCrossQueuedConnectionsUnderTheirTypeNames) {
    ShownView v;
    // QMetaType::type returns 0 for an unknown name. A queued connection has to copy the arguments
    // of the signal and finds their types by name, so both must be registered.
    EXPECT_NE(QMetaType::type("opencascade::handle<AIS_InteractiveContext>"), 0);
    EXPECT_NE(QMetaType::type("opencascade::handle<V3d_View>"), 0);
    v.addBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    opencascade::handle<V3d_View> got;
    // Declared after got and therefore destroyed first, which ends the connection before the
    // variable that the lambda writes to is gone.
    QObject receiver;
    QObject::connect(
        v.get(), &QtOcBaseViewWidget::cameraChanged, &receiver,
        [&](opencascade::handle<AIS_InteractiveContext>, opencascade::handle<V3d_View> view) {
            got = view;
        },
        Qt::QueuedConnection);
    v->fitAll();
    // Still null right after the fit: the call waits in the event queue and runs during
    // processEvents. A direct connection would already have set it.
    EXPECT_TRUE(got.IsNull());
    QApplication::processEvents();
    EXPECT_EQ(got, v->view());
}
