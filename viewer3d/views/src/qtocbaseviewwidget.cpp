// Construction, window binding, painting and the view operations of the
// base 3D view widget.
#include "qtocbaseviewwidget.h"
#include "qtocaspect.h"
#include "qtocviewcube.h"
#include "viewerhelpers.h"

#include <AIS_Shape.hxx>
#include <AIS_Trihedron.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <Aspect_Grid.hxx>
#include <Image_AlienPixMap.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <Standard_ProgramError.hxx>
#include <gp.hxx>

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QResizeEvent>
#include <QToolTip>
#include <QWindow>

namespace {

// Qt can carry these types through queued signals only after they are registered under the names
// used in the signal declarations.
struct MetaTypes {
    MetaTypes() {
        qRegisterMetaType<opencascade::handle<AIS_InteractiveContext>>(
            "opencascade::handle<AIS_InteractiveContext>");
        qRegisterMetaType<opencascade::handle<V3d_View>>("opencascade::handle<V3d_View>");
        qRegisterMetaType<opencascade::handle<AIS_InteractiveObject>>(
            "opencascade::handle<AIS_InteractiveObject>");
        qRegisterMetaType<QTOCVIEW::ViewDirection>("QTOCVIEW::ViewDirection");
        qRegisterMetaType<gp_Pnt>("gp_Pnt");
        qRegisterMetaType<Graphic3d_Vec2i>("Graphic3d_Vec2i");
    }
};

// The OpenGL driver on X11 needs its own connection to the display the
// widgets live on; Qt runs on the same one (xcb, DISPLAY).
Handle(Aspect_DisplayConnection) openDisplayConnection() {
    // An unset or empty DISPLAY leaves the choice of display to OpenCASCADE's default.
    QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) return new Aspect_DisplayConnection();
    return new Aspect_DisplayConnection(TCollection_AsciiString(name.constData()));
}


} // namespace

// Makes the native window fit for OpenGL. The surface type and format take effect only when the
// platform window is created, so an existing one is destroyed and built again. That changes the
// native handle, which is why this must run before the view is bound to the window. A window that
// already has an OpenGL surface is left alone.
void raumschauRequestGlSurface(QWindow* window) {
    if (!window || window->surfaceType() == QSurface::OpenGLSurface) return;
    QSurfaceFormat format = window->format();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    bool created = window->handle() != nullptr;
    if (created) window->destroy();
    window->setSurfaceType(QSurface::OpenGLSurface);
    window->setFormat(format);
    if (created) window->create();
}

// Qt reads this variable while the application object is constructed, so the call has to come
// before that. It replaces a value already set in the environment; the X11 driver needs real X
// windows.
void raumschauPrepareQtPlatform() {
    qputenv("QT_QPA_PLATFORM", "xcb");
}

QtOcBaseViewWidget::QtOcBaseViewWidget(QWidget* parent) : QWidget(parent) {
    // A function-local static, so the types are registered once, with the first widget.
    static MetaTypes registered;

    setAutoFillBackground(true);
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_TabletTracking);
    // This and the next attribute keep Qt from clearing or buffering the area that OpenGL fills;
    // paintEngine returning null belongs to the same arrangement.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_PaintOnScreen);
    // OpenGL draws into this widget's own X window.
    setAttribute(Qt::WA_NativeWindow);
    // Needs the native window attribute set above: without its own native window the widget has no
    // window handle, and the call would do nothing.
    raumschauRequestGlSurface(windowHandle());
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::NoRole);
    setMinimumSize(100, 100);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    Handle(OpenGl_GraphicDriver) driver =
        new OpenGl_GraphicDriver(openDisplayConnection(), Standard_True);

    m_viewer = new V3d_Viewer(driver);
    m_viewer->SetComputedMode(Standard_True);
    m_viewer->SetPrivilegedPlane(gp_Ax3(gp::XOY()));

    m_context = new AIS_InteractiveContext(m_viewer);
    m_context->SetDisplayMode(AIS_Shaded, Standard_False);

    // The view has no window until the first showEvent, so methods that need one test for it.
    m_view = m_viewer->CreateView();

    // Replaces the controller's default gestures. The left button draws a zoom window, pans with
    // Shift and orbits with Alt; the other buttons have no gesture in this map.
    myMouseGestureMap.Clear();
    myMouseGestureMap.Bind(Aspect_VKeyMouse_LeftButton, AIS_MouseGesture_ZoomWindow);
    myMouseGestureMap.Bind(Aspect_VKeyMouse(Aspect_VKeyMouse_LeftButton) | Aspect_VKeyFlags_SHIFT,
                           AIS_MouseGesture_Pan);
    myMouseGestureMap.Bind(Aspect_VKeyMouse(Aspect_VKeyMouse_LeftButton) | Aspect_VKeyFlags_ALT,
                           AIS_MouseGesture_RotateOrbit);
    SetAllowZFocus(false);
    SetAllowDragging(false);
    SetStickToRayOnRotation(true);
    // Pointer movement below this many pixels between press and release still counts as a click.
    myMouseClickThreshold = 5.0;

    m_context->SetPickingStrategy(SelectMgr_PickingStrategy_FirstAcceptable);
    m_context->SetPixelTolerance(3);
}

// Releases the view while the widget's native window still exists, since the QWidget base is
// destroyed only afterwards. Displayed objects go before the view, and the view before its viewer.
QtOcBaseViewWidget::~QtOcBaseViewWidget() {
    m_originTrihedron.Nullify();
    m_viewCube.Nullify();
    delete m_clipPlanes;
    m_clipPlanes = nullptr;
    if (!m_view.IsNull()) m_view->Remove();
    m_view.Nullify();
    m_context.Nullify();
    m_viewer.Nullify();
}

// Binds the view to the native window on the first show; later shows find a window and return.
// Binding waits until here because the handle may change between construction and the first show.
void QtOcBaseViewWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_view.IsNull() || !m_view->Window().IsNull()) return;
    // A new parent may have given the widget a new native window since
    // construction.
    raumschauRequestGlSurface(windowHandle());
    Handle(QtOcAspect) window = new QtOcAspect(this, Quantity_NOC_WHITE);
    m_view->SetWindow(window);
    if (!window->IsMapped()) window->Map();
    // The view takes over the widget's current size.
    m_view->MustBeResized();
}

// Tells Qt that its painters are not used on this widget.
QPaintEngine* QtOcBaseViewWidget::paintEngine() const {
    return nullptr;
}

// The mouse handlers only hand their input to the controller and ask for an update; this is where
// the gathered input is applied to the camera and drawn.
void QtOcBaseViewWidget::flushNow() {
    try {
        FlushViewEvents(m_context, m_view, Standard_True);
    } catch (const Standard_ProgramError&) {
        // The frame is not finished; the next paint tries again.
    }
}

void QtOcBaseViewWidget::paintEvent(QPaintEvent*) {
    if (m_view.IsNull() || m_view->Window().IsNull()) return;
    // Marks the view as outdated, so that a paint event without waiting input still brings the
    // picture to the screen.
    m_view->InvalidateImmediate();
    flushNow();
}

void QtOcBaseViewWidget::resizeEvent(QResizeEvent* e) {
    // Before the first show there is no window to resize; showEvent sets the size then.
    if (m_view.IsNull() || e->spontaneous() || m_view->Window().IsNull()) return;
    m_view->MustBeResized();
    m_view->Redraw();
}

// Hides a tooltip that is showing and returns true, which keeps QWidget from showing its own.
bool QtOcBaseViewWidget::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        QToolTip::showText(QPoint(0, 0), QString(), nullptr);
        return true;
    }
    return QWidget::event(e);
}

// After the focus is lost, key releases go to another widget. Clearing the input state keeps such
// a key from counting as held.
void QtOcBaseViewWidget::focusOutEvent(QFocusEvent*) {
    ResetViewInput();
}

// The margin is a share of the longer side of the framed area. cameraChanged is sent even if
// nothing is shown and the framing stayed the same.
void QtOcBaseViewWidget::fitAll(double margin) {
    if (m_view.IsNull()) return;
    fitAllWithMargin(m_context, m_view, margin, true);
    emit cameraChanged(m_context, m_view);
}

// Sets the shapes already displayed back to opaque and shaded. It does not show hidden ones, and
// the redraw is left to the caller.
void QtOcBaseViewWidget::displayAll() {
    if (m_context.IsNull()) return;
    AIS_ListOfInteractive objects;
    m_context->DisplayedObjects(AIS_KindOfInteractive_Shape, -1, objects);
    for (const Handle(AIS_InteractiveObject) & obj : objects) {
        m_context->SetTransparency(obj, 0.0, Standard_False);
        m_context->SetDisplayMode(obj, AIS_Shaded, Standard_False);
    }
}

// Goes back to the state stored by saveDefaultView. Immediate update is off in between, so the
// step with the mapping reset but the old orientation is not drawn.
void QtOcBaseViewWidget::resetView() {
    if (m_view.IsNull()) return;
    Standard_Boolean was = m_view->SetImmediateUpdate(Standard_False);
    m_view->ResetViewMapping();
    m_view->ResetViewOrientation();
    m_view->SetImmediateUpdate(was);
    m_view->Redraw();
}

void QtOcBaseViewWidget::saveDefaultView() {
    if (m_view.IsNull()) return;
    m_view->SetViewMappingDefault();
    m_view->SetViewOrientationDefault();
}

void QtOcBaseViewWidget::showGrid(bool show) {
    if (m_viewer.IsNull()) return;
    Handle(Aspect_Grid) grid = m_viewer->Grid();
    if (grid.IsNull()) return;
    if (show)
        grid->Display();
    else
        grid->Erase();
    m_viewer->Redraw();
}

// Renders off screen at the requested size, whatever the size of the widget. It returns false for
// an empty path or size, a failed rendering or a failed save; the image format follows from the
// file name's extension.
bool QtOcBaseViewWidget::takeScreenshot(QString filePath, int width, int height) {
    // The name goes to the file system as it is (UTF-8), never narrowed to
    // Latin-1, so names with umlauts are written as given.
    if (m_view.IsNull() || filePath.isEmpty() || width <= 0 || height <= 0) return false;
    V3d_ImageDumpOptions options;
    options.Width = width;
    options.Height = height;
    options.BufferType = Graphic3d_BT_RGBA;
    options.StereoOptions = V3d_SDO_MONO;
    options.TileSize = 0;
    // Fits the camera to the proportions of the image, so that a size unlike the widget's does not
    // stretch the picture.
    options.ToAdjustAspect = Standard_True;
    Image_AlienPixMap image;
    if (!m_view->ToPixMap(image, options)) return false;
    QByteArray native = QFile::encodeName(filePath);
    return image.Save(TCollection_AsciiString(native.constData()));
}

// Selection mode 0 picks the object as a whole. Nothing is redrawn here, so several objects can be
// added before one redraw by the caller.
void QtOcBaseViewWidget::addSelectable(opencascade::handle<AIS_InteractiveObject> obj) {
    if (m_context.IsNull() || obj.IsNull()) return;
    // The sensitivity needs the selection that Display computes first.
    m_context->Display(obj, AIS_Shaded, 0, Standard_False, AIS_DS_Displayed);
    m_context->SetSelectionSensitivity(obj, 0, 5);
}

// Mode -1 activates no selection, so the object is drawn but cannot be picked.
void QtOcBaseViewWidget::addNonSelectable(opencascade::handle<AIS_InteractiveObject> obj) {
    if (m_context.IsNull() || obj.IsNull()) return;
    m_context->Display(obj, AIS_Shaded, -1, Standard_False, AIS_DS_Displayed);
}

// Returns widget pixels. While the widget is not visible the result is (0, 0), which is also a
// valid pixel, so callers have to check visibility themselves if it matters.
QPoint QtOcBaseViewWidget::convertCenterToScreen(gp_Pnt center) {
    if (m_view.IsNull() || !isVisible()) return QPoint(0, 0);
    Standard_Integer xp = 0, yp = 0;
    m_view->Convert(center.X(), center.Y(), center.Z(), xp, yp);
    return QPoint(xp, yp);
}
