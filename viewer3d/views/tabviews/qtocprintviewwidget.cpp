/*
 * Shows a document's shapes and dimensions in a preview view of their own and writes that view to
 * an image file. initialize() creates the view in the viewer it shares with the default view, sets
 * visibility per view, adds a separate trihedron and keeps in m_corners the box of what the
 * default view shows. updateArea() measures those corners in this view's camera space, and
 * renderToFile() draws the view at the requested pixel size. Context and viewer are shared, so a
 * change meant for the preview has to be limited to m_view.
 */
#include "qtocprintviewwidget.h"
#include "qtocaspect.h"
#include "qtocbaseviewwidget.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocsettings.h"
#include "viewerhelpers.h"

#include <AIS_Shape.hxx>
#include <Graphic3d_Camera.hxx>
#include <Graphic3d_TransformPers.hxx>
#include <Image_AlienPixMap.hxx>
#include <Prs3d_DatumAspect.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <Prs3d_TextAspect.hxx>
#include <Standard_Failure.hxx>

#include <QFile>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>

namespace {

// Asks for the current document on each call, so a later call follows a change of document.
QVariant printSetting(const char* key) {
    QtOcInitHandler* handler = QtOcInitHandler::instance();
    return handler->settings()->getValue(handler->currentDocument(), key);
}

// Text that names no colour gives an invalid QColor, which toQuantityColor() turns into black.
QColor printColor(const char* key) {
    QColor color;
    color.setNamedColor(printSetting(key).toString());
    return color;
}

// The trihedron's corner persistence: lower left, offset pixels from it.
Handle(Graphic3d_TransformPers) trihedronPersistence(int offset) {
    return new Graphic3d_TransformPers(Graphic3d_TMF_TriedronPers, Aspect_TOTP_LEFT_LOWER,
                                       Graphic3d_Vec2i(offset, offset));
}

void setLabelHeight(const Handle(AIS_ViewCube) & cube, double height) {
    Handle(Prs3d_DatumAspect) datum = cube->Attributes()->DatumAspect();
    for (Prs3d_DatumParts axis :
         {Prs3d_DatumParts_XAxis, Prs3d_DatumParts_YAxis, Prs3d_DatumParts_ZAxis})
        datum->TextAspect(axis)->SetHeight(height);
}

} // namespace

QtOcPrintViewWidget::QtOcPrintViewWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Together with the null paintEngine() this keeps Qt from painting over what OpenCASCADE draws
    // into the window.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NativeWindow);
    raumschauRequestGlSurface(windowHandle());
    setBackgroundRole(QPalette::NoRole);
    setEnabled(false);
}

QtOcPrintViewWidget::~QtOcPrintViewWidget() {
    // The view leaves the viewer's list of views (the dialog does that
    // before it shows the grid again; a view removed erases the grid).
    if (!m_view.IsNull() && !m_view->View()->IsRemoved()) m_view->Remove();
    m_trihedron.Nullify();
    m_view.Nullify();
    m_context.Nullify();
    m_viewer.Nullify();
}

void QtOcPrintViewWidget::initialize(const Handle(AIS_InteractiveContext) & context,
                                     const Handle(V3d_Viewer) & viewer) {
    // The widget then stays without a view, and updateArea(), renderToFile() and the event
    // handlers return early on the null m_view.
    if (context.IsNull() || viewer.IsNull()) return;
    m_context = context;
    m_viewer = viewer;
    m_view = m_viewer->CreateView();
    setBackground(printSetting("PRINT/Use_Background").toBool());
    setUseTextures(printSetting("PRINT/Use_Textures").toBool());
    initWindow();

    // Only shapes and dimensions belong in the picture.
    AIS_ListOfInteractive all;
    // No kind and signature -1 together ask for every object in the context, whatever its type.
    m_context->ObjectsInside(all, AIS_KindOfInteractive_None, -1);
    for (const Handle(AIS_InteractiveObject) & obj : all) {
        switch (obj->Type()) {
        case AIS_KindOfInteractive_Shape:
        case AIS_KindOfInteractive_Dimension:
            m_context->SetViewAffinity(obj, m_view, Standard_True);
            break;
        case AIS_KindOfInteractive_None:
        case AIS_KindOfInteractive_Datum:
        case AIS_KindOfInteractive_Object:
        case AIS_KindOfInteractive_Relation:
            // Affinity hides the object in this view alone; erasing it from the shared context
            // would take it out of the default view too.
            m_context->SetViewAffinity(obj, m_view, Standard_False);
            break;
        default:
            break;
        }
    }

    // The document's default view is the first active one (this view,
    // activated with its window, stands behind it).
    V3d_ListOfView active;
    // Collected into a list because the order matters: the first entry is taken as the default
    // view.
    for (V3d_ListOfViewIterator it(m_viewer->ActiveViewIterator()); it.More(); it.Next())
        active.Append(it.Value());
    // With no other active view there is no camera to copy, so it stops before the trihedron and
    // the corners are set up.
    if (active.IsEmpty() || active.First() == m_view) {
        qtocLog(tr("Viewer enthält keine Standard-Ansicht."), QtOcLogger::Warnung, QtWarningMsg);
        close();
        return;
    }
    const Handle(V3d_View) defaultView = active.First();
    const Handle(Graphic3d_Camera) defaultCamera = defaultView->Camera();

    const double s = printSetting("DEFAULT_VIEW/Trihedron_Scale").toDouble();
    m_trihedron = new AIS_ViewCube();
    // A fully transparent box with empty side labels leaves only the axes of the cube to be seen.
    m_trihedron->SetBoxTransparency(1.0);
    // All measures derive from the scale s: s = 2 gives size 20, a corner offset of 30 pixels and
    // label height 8. scaleTrihedron() recovers s as Size() / 10, so the factors 10, 15 and 4 must
    // stay the same in both places.
    m_trihedron->SetSize(s * 10.0, Standard_True);
    m_trihedron->SetTransformPersistence(trihedronPersistence(int(s * 15.0)));
    for (V3d_TypeOfOrientation side : {V3d_Zpos, V3d_Zneg, V3d_Xneg, V3d_Xpos, V3d_Yneg, V3d_Ypos})
        m_trihedron->SetBoxSideLabel(side, "");
    // Loading registers the trihedron without displaying it, and mode -1 leaves it unselectable.
    // It has to be registered before SetViewAffinity(), which ignores objects the context does not
    // know, and the affinity has to be set before Display(), or the default view would show it as
    // well.
    m_context->Load(m_trihedron, -1);
    m_context->SetViewAffinity(m_trihedron, defaultView, Standard_False);

    Handle(Prs3d_DatumAspect) datum = m_trihedron->Attributes()->DatumAspect();
    if (printSetting("DEFAULT_VIEW/Trihedron_Labels").toBool()) {
        datum->SetDrawLabels(true);
        const Quantity_Color labels = toQuantityColor(printColor("COLORS/DV_Trihedron_Labels"));
        for (Prs3d_DatumParts axis :
             {Prs3d_DatumParts_XAxis, Prs3d_DatumParts_YAxis, Prs3d_DatumParts_ZAxis}) {
            datum->TextAspect(axis)->SetColor(labels);
            datum->TextAspect(axis)->SetHeight(s * 4.0);
        }
    } else
        datum->SetDrawLabels(false);
    // Fixed colours: unlike the label colour they do not come from the settings.
    const std::pair<Prs3d_DatumParts, Quantity_NameOfColor> axes[] = {
        {Prs3d_DatumParts_XAxis, Quantity_NOC_RED},
        {Prs3d_DatumParts_YAxis, Quantity_NOC_BLUE},
        {Prs3d_DatumParts_ZAxis, Quantity_NOC_GREEN}};
    for (const auto& [axis, colour] : axes)
        datum->ShadingAspect(axis)->SetColor(Quantity_Color(colour), Aspect_TOFM_BOTH_SIDE);
    if (printSetting("DEFAULT_VIEW/Trihedron").toBool())
        m_context->Display(m_trihedron, Standard_False);

    // The framed area: what of the shapes shown here the default view
    // shows, in its normalised projection space (-1 .. 1 across its window).
    AIS_ListOfInteractive shown;
    // Depends on the affinities set above: objects hidden from this view are left out and do not
    // widen the area.
    m_context->ObjectsForView(shown, m_view, Standard_True, AIS_DS_Displayed);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    bool first = true;
    projectShapesBounds(
        [](const gp_Pnt& p, const Handle(Graphic3d_Camera) & camera) { return camera->Project(p); },
        shown, xmin, xmax, ymin, ymax, zmin, zmax, first, defaultCamera);
    m_padLeft = m_padRight = m_padTop = m_padBottom = 0;
    m_padCountX = m_padCountY = 0;
    // A side is marked when the shapes end inside the default view's window there, with 1 %
    // tolerance; an unmarked side is cut off by the window edge. For xmin = -0.8 and xmax = 1.3,
    // m_padLeft is -1, m_padRight stays 0 and m_padCountX is 1. With no shapes the bounds stay 0,
    // so all four sides are marked.
    if (xmin >= -1.01) {
        m_padLeft = -1;
        m_padCountX = 1;
    }
    if (xmax <= 1.01) {
        m_padRight = 1;
        m_padCountX += 1;
    }
    if (ymin >= -1.01) {
        m_padBottom = -1;
        m_padCountY = 1;
    }
    if (ymax <= 1.01) {
        m_padTop = 1;
        m_padCountY += 1;
    }
    // Has to follow the tests above, which need the unclamped values: what reaches beyond the
    // window is cut at its edge, so 1.3 becomes 1.0.
    for (double* v : {&xmin, &xmax, &ymin, &ymax, &zmin, &zmax})
        *v = std::clamp(*v, -1.0, 1.0);
    int i = 0;
    // Eight corners with x changing fastest, then y, then z. They are unprojected with the default
    // camera into world coordinates, so that updateArea() can measure them with this view's own
    // camera.
    for (double z : {zmin, zmax})
        for (double y : {ymin, ymax})
            for (double x : {xmin, xmax})
                m_corners[i++] = defaultCamera->UnProject(gp_Pnt(x, y, z));
    // Takes over where the camera stands and how it is turned, but not its scale. It comes before
    // updateArea(), whose extents depend on the orientation.
    m_view->Camera()->CopyOrientationData(defaultCamera);
    updateArea();
}

void QtOcPrintViewWidget::setBackground(bool useBackground) {
    if (m_view.IsNull()) return;
    if (useBackground)
        m_view->SetBgGradientColors(toQuantityColor(printColor("COLORS/DV_Background_Upper")),
                                    toQuantityColor(printColor("COLORS/DV_Background_Lower")),
                                    Aspect_GFM_VER, Standard_False);
    else
        m_view->SetBgGradientColors(Quantity_Color(Quantity_NOC_WHITE),
                                    Quantity_Color(Quantity_NOC_WHITE), Aspect_GFM_VER,
                                    Standard_False);
    m_view->Redraw();
}

void QtOcPrintViewWidget::setUseTextures(bool useTextures) {
    // Only the shapes this view shows (the default view shares the context).
    raumschauSetTextureMapping(m_context, m_view, useTextures, true);
}

// Converts the stored world corners to view space and keeps their extent. Setting first to true
// lets the first corner replace the old minima and maxima, so repeated calls do not accumulate.
// The result holds for the camera orientation at the time of the call.
void QtOcPrintViewWidget::updateArea() {
    if (m_view.IsNull()) return;
    m_view->MustBeResized();
    const Handle(Graphic3d_Camera)& camera = m_view->Camera();
    bool first = true;
    for (const gp_Pnt& corner : m_corners) {
        const gp_Pnt p = camera->ConvertWorld2View(corner);
        extendMinMax(p.X(), p.Y(), p.Z(), m_xMin, m_xMax, m_yMin, m_yMax, m_zMin, m_zMax, first);
    }
    m_width = m_xMax - m_xMin;
    m_height = m_yMax - m_yMin;
    if (m_width > 0.01 * m_height)
        m_ratio = std::min(m_height / m_width, 100.0);
    else
        m_ratio = 0.01;
}

// The factor is relative to the present size, so successive calls multiply. Size 20 with factor 3
// gives size 60, offset 90 and label height 24; a factor of 1/3 leads back. Does nothing before
// the trihedron exists.
void QtOcPrintViewWidget::scaleTrihedron(double factor, bool update) {
    if (m_trihedron.IsNull() || m_context.IsNull()) return;
    const double size = factor * (m_trihedron->Size() / 10.0);
    m_trihedron->SetSize(size * 10.0, Standard_True);
    // SetSize() does not adapt these radii, so they are scaled one by one; otherwise a larger
    // trihedron would have axes as thin as before.
    m_trihedron->SetAxesRadius(m_trihedron->AxesRadius() * factor);
    m_trihedron->SetAxesConeRadius(m_trihedron->AxesConeRadius() * factor);
    m_trihedron->SetAxesSphereRadius(m_trihedron->AxesSphereRadius() * factor);
    m_trihedron->SetTransformPersistence(trihedronPersistence(int(size * 15.0)));
    setLabelHeight(m_trihedron, size * 4.0);
    m_context->Redisplay(m_trihedron, update, update);
}

// Both limits are inclusive, and a picture has to meet the one per side as well as the one in
// bytes, counted at 4 bytes per RGBA pixel. The product is formed in 64 bits: 30000 x 30000 x 4 is
// 3.6 billion, more than an int holds.
bool QtOcPrintViewWidget::pictureSizeAllowed(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width > kMaxPixelsPerSide || height > kMaxPixelsPerSide) return false;
    return qint64(width) * qint64(height) * 4 <= kMaxImageBytes;
}

// Returns true only once the file is written. Failures in size, drawing or saving are logged; a
// missing view or an empty path returns false silently.
bool QtOcPrintViewWidget::renderToFile(const QString& path, int width, int height) {
    if (m_view.IsNull() || path.isEmpty()) return false;
    if (!pictureSizeAllowed(width, height)) {
        qtocLog(tr("Bild mit %1 x %2 Pixeln ist zu gross (hoechstens %3 Pixel je Seite)")
                    .arg(width)
                    .arg(height)
                    .arg(kMaxPixelsPerSide),
                QtOcLogger::Warnung, QtWarningMsg);
        return false;
    }
    // The trihedron is measured in pixels and would shrink against the model in a larger picture.
    // From a 500 pixel preview to a 2000 pixel picture the factor is 4. The test for a positive
    // width guards the division.
    if (printSetting("DEFAULT_VIEW/Trihedron").toBool() && this->width() > 0)
        scaleTrihedron(double(width) / double(this->width()), false);
    V3d_ImageDumpOptions options;
    options.Width = width;
    options.Height = height;
    options.BufferType = Graphic3d_BT_RGBA;
    options.StereoOptions = V3d_SDO_MONO;
    // 0 leaves the tile size to the library, which may draw a large picture in parts.
    options.TileSize = 0;
    // Uses the picture's own width to height ratio, so a shape is not stretched when the preview
    // window has another one.
    options.ToAdjustAspect = Standard_True;
    Image_AlienPixMap image;
    try {
        if (!m_view->ToPixMap(image, options)) {
            qtocLog(tr("Die Ansicht konnte nicht in ein Bild mit %1 x %2 Pixeln gezeichnet werden")
                        .arg(width)
                        .arg(height),
                    QtOcLogger::Warnung, QtWarningMsg);
            return false;
        }
    } catch (const Standard_Failure& failure) {
        qtocLog(tr("Die Ansicht konnte nicht gezeichnet werden: %1")
                    .arg(QString::fromLatin1(failure.GetMessageString())),
                QtOcLogger::Warnung, QtWarningMsg);
        return false;
    }
    // The name goes to the file system in its own encoding, so a name with
    // umlauts is written as given.
    const QByteArray native = QFile::encodeName(path);
    // The file name extension decides the image format.
    if (!image.Save(TCollection_AsciiString(native.constData()))) {
        qtocLog(tr("Das Bild %1 konnte nicht geschrieben werden").arg(path), QtOcLogger::Warnung,
                QtWarningMsg);
        return false;
    }
    return true;
}

void QtOcPrintViewWidget::initWindow() {
    if (m_view.IsNull()) return;
    raumschauRequestGlSurface(windowHandle());
    Handle(QtOcAspect) window = new QtOcAspect(this, Quantity_NOC_WHITE);
    // The view needs its window before MustBeResized() can take over the size.
    m_view->SetWindow(window);
    if (!window->IsMapped()) window->Map();
    m_view->MustBeResized();
}

// A null engine goes with WA_PaintOnScreen: Qt does no painting of its own on this widget.
QPaintEngine* QtOcPrintViewWidget::paintEngine() const {
    return nullptr;
}

void QtOcPrintViewWidget::paintEvent(QPaintEvent*) {
    if (m_view.IsNull() || m_view->Window().IsNull()) return;
    m_view->InvalidateImmediate();
    // An exposed preview draws itself again: without it the preview stays
    // empty after its window is first mapped or uncovered.
    m_view->Redraw();
}

void QtOcPrintViewWidget::resizeEvent(QResizeEvent* e) {
    // Spontaneous resizes come from the window system and are skipped; those made by Qt, as by a
    // layout, are handled.
    if (m_view.IsNull() || e->spontaneous() || m_view->Window().IsNull()) return;
    m_view->MustBeResized();
    m_view->Redraw();
}

void QtOcPrintViewWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Attaches a window only if the view still has none, so showing the widget again keeps the
    // existing one.
    if (!m_view.IsNull() && m_view->Window().IsNull()) initWindow();
}
