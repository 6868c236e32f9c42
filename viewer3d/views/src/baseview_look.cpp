// Selection, appearance, clip planes, view cube and origin trihedron of the
// base 3D view.
#include "qtocbaseviewwidget.h"
#include "qtocviewcube.h"
#include "viewerhelpers.h"

#include <AIS_AnimationCamera.hxx>
#include <AIS_RubberBand.hxx>
#include <AIS_Shape.hxx>
#include <AIS_Trihedron.hxx>
#include <Geom_Axis2Placement.hxx>
#include <Graphic3d_TextureMap.hxx>
#include <Graphic3d_TransformPers.hxx>
#include <Message.hxx>
#include <Prs3d_DatumAspect.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <Prs3d_TextAspect.hxx>
#include <SelectMgr_ViewerSelector.hxx>
#include <StdSelect_ViewerSelector3d.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <V3d_AmbientLight.hxx>
#include <gp_Pln.hxx>

#include <QDateTime>
#include <vector>

// Turns mouse gestures into selections and window zooms, and changes how the view draws:
// background, lights, shading, textures, clip planes and two axis symbols. A click or drawn band
// is queued as input first, then carried out against the context by the handleSelection methods,
// which end in cameraChanged or selectionChanged for the widgets listening. The setters work
// directly on m_context, m_viewer and m_view and return silently when the handle they need is
// null, so a value passed too early is not remembered. Clip planes, view cube and origin trihedron
// each need their create method called before their set and show methods have an effect.
IMPLEMENT_STANDARD_RTTIEXT(QtOcViewCube, AIS_ViewCube)

// ---------------------------------------------------------------- selection

bool QtOcBaseViewWidget::UpdateMouseClick(const Graphic3d_Vec2i& thePoint,
                                          Aspect_VKeyMouse theButton, Aspect_VKeyFlags theModifiers,
                                          bool theIsDoubleClick) {
    (void)theIsDoubleClick;
    // The result tells the view controller whether the click asks for a redraw, so other buttons
    // leave the view untouched.
    if (theButton != Aspect_VKeyMouse_LeftButton) return false;
    // Shift with the left button is the pan gesture: its click selects nothing.
    if (theModifiers == Aspect_VKeyFlags_SHIFT) return true;
    // This only queues the point. The pick runs later in handleSelectionPick, which sets the
    // scheme anew from the modifier keys, so Replace here does not rule out a Ctrl click toggling
    // objects.
    SelectInViewer(thePoint, AIS_SelectionScheme_Replace);
    return true;
}

// The scheme is written on every call, before the base class picks with it, so a toggle from an
// earlier click cannot linger. The comparison is exact: Ctrl alone toggles the picked object,
// while Ctrl together with another modifier replaces the selection.
void QtOcBaseViewWidget::handleSelectionPick(
    const opencascade::handle<AIS_InteractiveContext>& theCtx,
    const opencascade::handle<V3d_View>& theView) {
    myGL.Selection.Scheme = LastMouseFlags() == Aspect_VKeyFlags_CTRL ? AIS_SelectionScheme_XOR
                                                                      : AIS_SelectionScheme_Replace;
    AIS_ViewController::handleSelectionPick(theCtx, theView);
}

// Runs in two stages: while the user drags, it redraws the band from the collected points and
// returns; once the tool is to be applied, it removes the band and uses its points for a zoom or a
// selection.
void QtOcBaseViewWidget::handleSelectionPoly(
    const opencascade::handle<AIS_InteractiveContext>& theCtx,
    const opencascade::handle<V3d_View>& theView) {
    AIS_ViewSelectionTool tool = myGL.Selection.Tool;
    if (tool != AIS_ViewSelectionTool_RubberBand && tool != AIS_ViewSelectionTool_Polygon &&
        tool != AIS_ViewSelectionTool_ZoomWindow)
        return;
    // Any scheme other than XOR is treated as Replace, so a band knows just these two.
    bool xorScheme = myGL.Selection.Scheme == AIS_SelectionScheme_XOR;
    AIS_SelectionScheme scheme = xorScheme ? AIS_SelectionScheme_XOR : AIS_SelectionScheme_Replace;

    const NCollection_Sequence<Graphic3d_Vec2i>& pts = myGL.Selection.Points;
    // The band keeps y upwards while window rows count downwards, hence the negated y values
    // below. A rectangle needs just the first and last point of the drag, and its corners are not
    // sorted, so the drag direction can still be read when the band is applied.
    if (!pts.IsEmpty()) {
        myRubberBand->ClearPoints();
        myRubberBand->SetToUpdate();
        bool rect = tool != AIS_ViewSelectionTool_Polygon;
        if (rect) {
            const Graphic3d_Vec2i& a = pts.First();
            const Graphic3d_Vec2i& b = pts.Last();
            myRubberBand->SetRectangle(a.x(), -a.y(), b.x(), -b.y());
        } else {
            Graphic3d_Vec2i prev;
            bool havePrev = false;
            for (const Graphic3d_Vec2i& p : pts) {
                Graphic3d_Vec2i q(p.x(), -p.y());
                // A mouse resting on one pixel delivers the same point repeatedly; only direct
                // repeats are dropped, so a polygon may still return to an earlier point.
                if (havePrev && q == prev) continue;
                myRubberBand->AddPoint(q);
                prev = q;
                havePrev = true;
            }
        }
        // A rectangle is drawn closed, a polygon stays open at its end while it is being drawn.
        myRubberBand->SetPolygonClosed(rect);
        try {
            theCtx->Display(myRubberBand, 0, -1, Standard_False, AIS_DS_Displayed);
        } catch (const Standard_Failure& f) {
            Message::DefaultMessenger()->Send(
                TCollection_AsciiString("Internal error while displaying rubber-band: ") +
                    f.DynamicType()->Name() + ", " + f.GetMessageString(),
                Message_Warning);
            // With its points cleared, a band that could not be displayed leaves nothing behind to
            // be drawn or applied.
            myRubberBand->ClearPoints();
        }
        // A band in an immediate layer needs only that layer redrawn, which spares redrawing the
        // whole model on each mouse move.
        if (!theView->Viewer()->ZLayerSettings(myRubberBand->ZLayer()).IsImmediate())
            theView->Invalidate();
        else
            theView->InvalidateImmediate();
    } else if (!myRubberBand->GetContext().IsNull()) {
        // No points are left, so a band still registered with the context is taken away.
        theCtx->Remove(myRubberBand, Standard_False);
        myRubberBand->ClearPoints();
    }

    // The flag is cleared at once so that one finished gesture is applied exactly once.
    if (!myGL.Selection.ToApplyTool) return;
    myGL.Selection.ToApplyTool = false;
    if (theCtx->IsDisplayed(myRubberBand)) {
        theCtx->Remove(myRubberBand, Standard_False);
        // This is a reference into the band, not a copy. Removing the band from the context keeps
        // its points, but they must be used before the ClearPoints at the end of this block.
        const NCollection_Sequence<Graphic3d_Vec2i>& band = myRubberBand->Points();
        bool axisRect = false;
        // Four points form a rectangle when their edges alternate between vertical and horizontal,
        // whichever comes first. A drag from (100, 300) to (200, 120) is stored as (100, -300),
        // (100, -120), (200, -120), (200, -300) and matches the first pattern. The check looks at
        // the points and not at the tool, so a polygon of that form is handled as a rectangle too.
        if (band.Size() == 4) {
            const Graphic3d_Vec2i &p1 = band.Value(1), &p2 = band.Value(2), &p3 = band.Value(3),
                                  &p4 = band.Value(4);
            axisRect =
                (p1.x() == p2.x() && p2.y() == p3.y() && p3.x() == p4.x() && p4.y() == p1.y()) ||
                (p1.y() == p2.y() && p2.x() == p3.x() && p3.y() == p4.y() && p4.x() == p1.x());
        }
        if (axisRect) {
            // Band points are kept with y upwards; back to window rows.
            int x1 = band.Value(1).x(), y1 = -band.Value(1).y();
            // Points 1 and 3 are opposite corners. In the example above they give y1 = 300 and y2
            // = 120, an upward drag, so overlap detection is switched on and the sorted rectangle
            // runs from (100, 120) to (200, 300).
            int x2 = band.Value(3).x(), y2 = -band.Value(3).y();
            if (tool == AIS_ViewSelectionTool_ZoomWindow) {
                // Both sides must exceed 10 pixels; a band of 10 by 200 does not zoom, it only
                // disappears with the redraw.
                if (std::abs(x1 - x2) > 10 && std::abs(y1 - y2) > 10)
                    theView->WindowFit(x1, y1, x2, y2);
                theView->Invalidate();
            } else {
                // Drawn upwards (first corner lower on the screen): whatever
                // the rectangle touches is taken.
                theCtx->MainSelector()->AllowOverlapDetection(y1 > y2);
                theCtx->SelectRectangle(Graphic3d_Vec2i(std::min(x1, x2), std::min(y1, y2)),
                                        Graphic3d_Vec2i(std::max(x1, x2), std::max(y1, y2)),
                                        theView, scheme);
                // The selector is shared by the whole context, so the setting is put back;
                // otherwise later selections would also take objects that are merely touched.
                theCtx->MainSelector()->AllowOverlapDetection(false);
            }
        } else if (band.Size() >= 3) {
            // At least three points are needed to enclose an area; a shorter band selects nothing.
            // The array counts from 1, like the band's sequence.
            TColgp_Array1OfPnt2d poly(1, band.Size());
            for (int i = 1; i <= band.Size(); ++i)
                poly.SetValue(i, gp_Pnt2d(band.Value(i).x(), -band.Value(i).y()));
            // A polygon takes only what lies inside it, whatever direction it was drawn in.
            theCtx->MainSelector()->AllowOverlapDetection(false);
            theCtx->SelectPolygon(poly, theView, scheme);
        }
        myRubberBand->ClearPoints();
    }
    emit cameraChanged(theCtx, theView);
    // A window zoom changes the camera but not the selection, so no selection change is reported
    // for it.
    if (tool != AIS_ViewSelectionTool_ZoomWindow) {
        theView->Viewer()->Invalidate();
        OnSelectionChanged(theCtx, theView);
    }
}

void QtOcBaseViewWidget::OnSelectionChanged(
    const opencascade::handle<AIS_InteractiveContext>& theCtx,
    const opencascade::handle<V3d_View>& theView) {
    // msecsTo yields whole milliseconds, so the tiny limit below amounts to zero: two changes with
    // the same time stamp count as one, while a gap of 1 ms is reported again. The base class is
    // called in either case.
    QDateTime now = QDateTime::currentDateTime();
    // Changes within one millisecond (a pick and a rectangle processed in
    // the same frame) are reported once.
    if (!(m_lastSelectionTime.isValid() && m_lastSelectionTime.msecsTo(now) <= 0.00001)) {
        emit selectionChanged(theCtx, theView);
        // The time advances only with an emitted signal, so suppressed changes do not extend the
        // quiet period.
        m_lastSelectionTime = now;
    }
    AIS_ViewController::OnSelectionChanged(theCtx, theView);
}

// Colours what lies under the mouse pointer; the colour of selected objects is a separate style,
// set by setSelectionColor. The context's existing style is altered and handed back, which keeps
// its other attributes.
void QtOcBaseViewWidget::setHighlightColor(const QColor& color) {
    if (m_context.IsNull()) return;
    Handle(Prs3d_Drawer) style = m_context->HighlightStyle(Prs3d_TypeOfHighlight_Dynamic);
    style->SetColor(toQuantityColor(color));
    m_context->SetHighlightStyle(Prs3d_TypeOfHighlight_Dynamic, style);
}

void QtOcBaseViewWidget::setSelectionColor(const QColor& color) {
    if (m_context.IsNull()) return;
    Handle(Prs3d_Drawer) style = m_context->HighlightStyle(Prs3d_TypeOfHighlight_Selected);
    style->SetColor(toQuantityColor(color));
    m_context->SetHighlightStyle(Prs3d_TypeOfHighlight_Selected, style);
}

// --------------------------------------------------------------- appearance

void QtOcBaseViewWidget::setBackgroundColors(const QColor& upper, const QColor& lower) {
    if (m_view.IsNull()) return;
    // An invalid second colour is how a caller asks for a plain background in the upper colour.
    // Neither branch redraws, so the change appears with the next redraw.
    if (!lower.isValid()) {
        // A gradient set before would stay drawn over the plain colour.
        m_view->SetBgGradientStyle(Aspect_GFM_NONE, Standard_False);
        m_view->SetBackgroundColor(toQuantityColor(upper));
    } else
        m_view->SetBgGradientColors(toQuantityColor(upper), toQuantityColor(lower), Aspect_GFM_VER,
                                    Standard_False);
}

// Replaces all lights of the viewer, which affects every view on it, not just this widget's.
// Nothing is redrawn here.
void QtOcBaseViewWidget::setLights(bool pbr) {
    if (m_viewer.IsNull()) return;
    // The lights are collected first because deleting one changes the list that the iterator
    // walks.
    std::vector<Handle(V3d_Light)> old;
    for (V3d_ListOfLightIterator it(m_viewer->DefinedLightIterator()); it.More(); it.Next())
        old.push_back(it.Value());
    for (const Handle(V3d_Light) & light : old)
        m_viewer->DelLight(light);
    if (!pbr) {
        addPhongLights(m_viewer);
        return;
    }
    m_viewer->AddLight(new V3d_AmbientLight(Quantity_NOC_WHITE));
    // Without a light as argument this switches on every light the viewer defines, which at this
    // point is the single ambient one.
    m_viewer->SetLightOn();
}

// Model 1 selects physically based shading, any other value per-pixel shading. The lights do not
// follow; setLights exchanges them separately.
void QtOcBaseViewWidget::setShadingModel(int model) {
    if (m_view.IsNull()) return;
    m_view->SetShadingModel(model == 1 ? Graphic3d_TOSM_PBR : Graphic3d_TOSM_FRAGMENT);
}

// Model 1 draws faces from behind as well; any other value hides them, which lets one look into a
// shape whose near faces point away.
void QtOcBaseViewWidget::setBackfacingModel(int model) {
    if (m_view.IsNull()) return;
    m_view->SetBackFacingModel(model == 1 ? V3d_TOBM_ALWAYS_DISPLAYED : V3d_TOBM_NEVER_DISPLAYED);
}

void raumschauSetTextureMapping(const Handle(AIS_InteractiveContext) & context, const Handle(V3d_View) & view,
                                bool use, bool displayedOnly) {
    if (view.IsNull() || context.IsNull()) return;
    AIS_ListOfInteractive objects;
    // AIS_DS_None sets no condition on the display status, so hidden objects are included unless
    // displayedOnly is set.
    context->ObjectsForView(objects, view, Standard_True, displayedOnly ? AIS_DS_Displayed : AIS_DS_None);
    for (const Handle(AIS_InteractiveObject) & obj : objects) {
        if (obj->Type() != AIS_KindOfInteractive_Shape) continue;
        // Objects of another class can also report the shape type, so this mode checks the class
        // as well.
        if (displayedOnly && !obj->IsKind(STANDARD_TYPE(AIS_Shape))) continue;
        Handle(Prs3d_ShadingAspect) aspect = obj->Attributes()->ShadingAspect();
        if (aspect.IsNull()) continue;
        if (use) {
            const Handle(Graphic3d_TextureMap) map = aspect->Aspect()->TextureMap();
            // Mapping is switched on only where a texture exists and its image was loaded. A shape
            // without one is skipped entirely and not recomputed; switching off needs no such
            // check.
            if (map.IsNull() || !map->IsDone()) continue;
            aspect->Aspect()->SetTextureMapOn();
        } else
            aspect->Aspect()->SetTextureMapOff();
        // The presentation is rebuilt without updating the viewer, so that many shapes cost one
        // redraw at the end instead of one each.
        context->Redisplay(obj, Standard_False, Standard_False);
    }
    view->Redraw();
}

void QtOcBaseViewWidget::setUseTextures(bool use) {
    // Passing false includes hidden shapes, so they already have the right texture state when they
    // are shown again.
    raumschauSetTextureMapping(m_context, m_view, use, false);
}

void QtOcBaseViewWidget::setMultisampling(bool enabled, int samples) {
    if (m_view.IsNull()) return;
    // The parameters are changed in place through the reference and take effect with the next
    // redraw. The sample count is written even when enabled is false.
    Graphic3d_RenderingParams& params = m_view->ChangeRenderingParams();
    params.NbMsaaSamples = samples;
    params.IsAntialiasingEnabled = enabled;
}

// -------------------------------------------------------------- clip planes

QVector<Handle(Graphic3d_ClipPlane)>* QtOcBaseViewWidget::createClipPlanes() {
    // The planes are created once and later calls return the same vector. They are attached only
    // to a view that exists at the first call, so the view has to be set up before it.
    if (m_clipPlanes) return m_clipPlanes;
    struct Spec {
        gp_Pln plane;
        Quantity_NameOfColor colour;
    };
    // The order is a contract: 0, 1 and 2 are the planes across the x, y and z axis, as
    // setAxisClipPlane indexes them, and 3 is the free one of setCustomClipPlane. The first three
    // cap colours match the axis colours of the view cube and origin trihedron.
    const Spec specs[] = {
        {gp_Pln(gp::YOZ()), Quantity_NOC_RED},
        {gp_Pln(gp::ZOX()), Quantity_NOC_BLUE},
        {gp_Pln(gp::XOY()), Quantity_NOC_GREEN},
        {gp_Pln(gp_Ax3(gp::Origin(), gp::DZ(), gp::DX())), Quantity_NOC_PURPLE},
    };
    m_clipPlanes = new QVector<Handle(Graphic3d_ClipPlane)>();
    for (const Spec& s : specs) {
        Handle(Graphic3d_ClipPlane) plane = new Graphic3d_ClipPlane(s.plane);
        // Capping fills the cut, so a sliced solid looks solid instead of hollow.
        plane->SetCapping(Standard_True);
        plane->SetCappingColor(Quantity_Color(s.colour));
        // Each plane starts switched off, since all of them pass through the origin and would cut
        // the model right away.
        plane->SetOn(Standard_False);
        if (!m_view.IsNull()) m_view->AddClipPlane(plane);
        m_clipPlanes->push_back(plane);
    }
    return m_clipPlanes;
}

// Switches all four planes together and keeps their equations, so a plane never positioned cuts
// through the origin. The viewer is redrawn, not just this view.
void QtOcBaseViewWidget::setClipPlanesOn(bool on) {
    if (!m_clipPlanes) return;
    for (const Handle(Graphic3d_ClipPlane) & plane : *m_clipPlanes)
        plane->SetOn(on);
    if (!m_viewer.IsNull()) m_viewer->Redraw();
}

void QtOcBaseViewWidget::setAxisClipPlane(int index, bool show, bool pos, double val) {
    if (!m_clipPlanes || m_view.IsNull()) return;
    // The index must be 0, 1 or 2; the comparisons turn it into a unit vector, 1 giving (0, 1, 0).
    // What lies on the side the normal points to stays visible. With index 0, pos false and val 20
    // the normal is (-1, 0, 0) through (20, 0, 0), so the part with x up to 20 remains.
    gp_XYZ n(index == 0, index == 1, index == 2);
    if (!pos) n.Reverse();
    gp_Pnt through(gp_XYZ(index == 0, index == 1, index == 2) * val);
    const Handle(Graphic3d_ClipPlane)& plane = (*m_clipPlanes)[index];
    plane->SetEquation(gp_Pln(through, gp_Dir(n)));
    plane->SetOn(show);
    m_view->Redraw();
}

void QtOcBaseViewWidget::setXClipPlane(bool show, bool pos, double val) {
    setAxisClipPlane(0, show, pos, val);
}
void QtOcBaseViewWidget::setYClipPlane(bool show, bool pos, double val) {
    setAxisClipPlane(1, show, pos, val);
}
void QtOcBaseViewWidget::setZClipPlane(bool show, bool pos, double val) {
    setAxisClipPlane(2, show, pos, val);
}

void QtOcBaseViewWidget::setCustomClipPlane(bool show, double locX, double locY, double locZ,
                                            double dirX, double dirY, double dirZ) {
    // A direction of zero length cannot be normalised and gp_Dir would throw, so it is reported
    // before anything is built. This happens even when show is false, and the plane then keeps its
    // previous state.
    if (dirX == 0.0 && dirY == 0.0 && dirZ == 0.0) {
        emit clipPlaneError(tr("Richtungsvektor darf nicht der Null-Vektor sein"));
        return;
    }
    if (!m_clipPlanes || m_view.IsNull()) return;
    // The direction is negated, so it points at the part that is cut away. Location (0, 0, 10)
    // with direction (0, 0, 1) gives the equation -z + 10 = 0, and everything up to z = 10 remains
    // visible.
    gp_Pln pln(gp_Pnt(locX, locY, locZ), gp_Dir(-dirX, -dirY, -dirZ));
    double a, b, c, d;
    pln.Coefficients(a, b, c, d);
    const Handle(Graphic3d_ClipPlane)& plane = (*m_clipPlanes)[3];
    plane->SetEquation(Graphic3d_ClipPlane::Equation(a, b, c, d));
    plane->SetOn(show);
    m_view->Redraw();
}

// ------------------------------------------------ view cube, origin symbol

void QtOcViewCube::onAnimationFinished() {
    // The view the click turned gets framed again. Without a document
    // (whose margin setting would apply) the shipped margin of 5 % holds.
    Handle(AIS_InteractiveContext) ctx = GetContext();
    if (ctx.IsNull() || myViewAnimation.IsNull()) return;
    // The margin is a share of the larger side: shapes covering 200 by 100 in view space get 10 on
    // every side, making 220 by 120.
    fitAllWithMargin(ctx, myViewAnimation->View(), 0.05, true);
}

// Builds a new cube in the given corner without showing it; showTrihedron does that. Size, corner
// offset and label height all grow with scale: at 2 the cube has size 20, sits 30 pixels in from
// the corner, and its labels have height 8.
void QtOcBaseViewWidget::createViewCube(int position, int scale, bool showLabels,
                                        const QColor& labelColor) {
    m_viewCube = new QtOcViewCube();
    Quantity_Color grey(Quantity_NOC_GRAY);
    if (m_viewCube->BoxColor() != grey) m_viewCube->SetBoxColor(grey);
    m_viewCube->SetBoxTransparency(0.0);
    m_viewCube->SetSize(10.0 * scale, Standard_True);
    m_viewCube->SetTransformPersistence(
        new Graphic3d_TransformPers(Graphic3d_TMF_TriedronPers, toTrihedronPosition(position),
                                    Graphic3d_Vec2i(15 * scale, 15 * scale)));
    // Empty texts remove the default captions from the six faces, leaving the axis labels as the
    // only writing.
    for (V3d_TypeOfOrientation side : {V3d_Xpos, V3d_Ypos, V3d_Zpos, V3d_Xneg, V3d_Yneg, V3d_Zneg})
        m_viewCube->SetBoxSideLabel(side, "");
    // The erased status registers the cube with the context but keeps it invisible, so the colours
    // set below are in place before it first appears.
    if (!m_context.IsNull()) m_context->Display(m_viewCube, 1, 1, Standard_True, AIS_DS_Erased);

    Handle(Prs3d_DatumAspect) datum = m_viewCube->Attributes()->DatumAspect();
    datum->SetDrawLabels(showLabels);
    if (showLabels) {
        for (Prs3d_DatumParts axis :
             {Prs3d_DatumParts_XAxis, Prs3d_DatumParts_YAxis, Prs3d_DatumParts_ZAxis}) {
            datum->TextAspect(axis)->SetColor(toQuantityColor(labelColor));
            datum->TextAspect(axis)->SetHeight(4.0 * scale);
        }
    }
    datum->ShadingAspect(Prs3d_DatumParts_XAxis)->SetColor(Quantity_NOC_RED);
    datum->ShadingAspect(Prs3d_DatumParts_YAxis)->SetColor(Quantity_NOC_BLUE);
    datum->ShadingAspect(Prs3d_DatumParts_ZAxis)->SetColor(Quantity_NOC_GREEN);
}

// Hiding removes the cube from the context altogether; the member handle keeps it alive so that it
// can be displayed again.
void QtOcBaseViewWidget::showTrihedron(bool show) {
    if (m_viewCube.IsNull() || m_context.IsNull()) return;
    if (show)
        m_context->Display(m_viewCube, Standard_True);
    else
        m_context->Remove(m_viewCube, Standard_True);
    repaintNow();
}

// Only builds the axis symbol at the world origin; showOriginTrihedron puts it into the context.
void QtOcBaseViewWidget::createOriginTrihedron() {
    Handle(Geom_Axis2Placement) placement = new Geom_Axis2Placement(gp::XOY());
    m_originTrihedron = new AIS_Trihedron(placement);
    m_originTrihedron->SetDatumDisplayMode(Prs3d_DM_WireFrame);
    m_originTrihedron->SetDrawArrows(true);
    Handle(Prs3d_DatumAspect) datum = m_originTrihedron->Attributes()->DatumAspect();
    const Prs3d_DatumParts parts[] = {Prs3d_DatumParts_XAxis, Prs3d_DatumParts_YAxis,
                                      Prs3d_DatumParts_ZAxis};
    const Quantity_NameOfColor colours[] = {Quantity_NOC_RED, Quantity_NOC_BLUE,
                                            Quantity_NOC_GREEN};
    for (int i = 0; i < 3; ++i) {
        datum->LineAspect(parts[i])->SetWidth(1.5);
        m_originTrihedron->SetDatumPartColor(parts[i], colours[i]);
    }
    for (Prs3d_DatumParts axis : parts)
        m_originTrihedron->SetLabel(axis, "");
    m_originTrihedron->SetSize(40);
    // Zoom persistence anchors the symbol at the origin but keeps its size on screen constant
    // while the camera zooms.
    m_originTrihedron->SetTransformPersistence(
        new Graphic3d_TransformPers(Graphic3d_TMF_ZoomPers, placement->Ax2().Location()));
    // The topmost layer keeps the symbol visible even where the model would cover it.
    m_originTrihedron->SetZLayer(Graphic3d_ZLayerId_Topmost);
    // An infinite object is left out when the view is fitted, so the symbol does not influence the
    // framing of the model.
    m_originTrihedron->SetInfiniteState(Standard_True);
}

// Selection mode -1 below leaves the symbol without any selection, so clicks pass through it to
// the model.
void QtOcBaseViewWidget::showOriginTrihedron(bool show) {
    if (m_originTrihedron.IsNull() || m_context.IsNull()) return;
    if (show)
        // OpenCASCADE 7.6 has no temporary display status any more.
        m_context->Display(m_originTrihedron, 0, -1, Standard_True, AIS_DS_Displayed);
    else
        m_context->Remove(m_originTrihedron, Standard_True);
    repaintNow();
}

// The viewer's own update draws into the view's buffer, but the window shows
// it only when Qt paints the widget: without this a change stays unseen
// until the next mouse move over the view asks for a paint.
void QtOcBaseViewWidget::repaintNow() {
    if (m_view.IsNull()) return;
    // Invalidate marks the drawn content as outdated and update() only queues a paint event, so
    // several changes in a row can share one paint.
    m_view->Invalidate();
    update();
}
