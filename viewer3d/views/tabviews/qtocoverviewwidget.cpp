/*
 * Keeps a small overview of the whole model in step with another view and marks that view's
 * visible part with a rubber band. followView() connects to the camera signal of the default view;
 * each signal ends in updateFromView(), which copies the camera, fits the whole model and places
 * the band. initialize() has to run once m_view exists, and until then there is no band. The
 * widget takes no input itself: it is disabled and its mouse handlers pass events on.
 */
#include "qtocoverviewwidget.h"
#include "qtocinithandler.h"
#include "qtocsettings.h"
#include "viewerhelpers.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleFactory>

namespace {

QVariant setting(int documentIndex, const char* key) {
    return QtOcInitHandler::instance()->settings()->getValue(documentIndex, key);
}

// One "windows" style for every band: it gives a rectangle band a mask of
// its outline, so that the view shows through inside.
QStyle* bandStyle() {
    static QStyle* style = nullptr;
    if (!style) {
        // The factory returns null for a style it does not know; the pointer then stays null and
        // the next call tries again.
        style = QStyleFactory::create("windows");
        // QWidget::setStyle() takes no ownership, so the shared style is given to the application,
        // which deletes it at exit.
        if (style) style->setParent(qApp);
    }
    return style;
}

} // namespace

QtOcRubberBand::QtOcRubberBand(Shape shape, QWidget* parent) : QRubberBand(shape, parent) {
    // The overview draws with OpenGL into its own X window; the band needs
    // a window of its own above it to be seen.
    setAttribute(Qt::WA_NativeWindow);
}

QtOcRubberBand::~QtOcRubberBand() = default;

void QtOcRubberBand::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setPen(
        QPen(QBrush(m_color, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(event->rect());
}

QtOcOverViewWidget::QtOcOverViewWidget(QWidget* parent) : QtOcBaseViewWidget(parent) {
    setMouseTracking(false);
    setTabletTracking(false);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

QtOcOverViewWidget::~QtOcOverViewWidget() = default;

void QtOcOverViewWidget::initialize() {
    m_view->ChangeRenderingParams().Method = Graphic3d_RM_RASTERIZATION;
    setMultisampling(false, 0);
    setLights(false);
    setBackfacingModel(setting(m_documentIndex, "DEFAULT_VIEW/Backfacing_Model").toInt());
    setShadingModel(0);
    setBackgroundColors(QColor(setting(m_documentIndex, "COLORS/OV_Background").toString()),
                        QColor());
    m_rubberBand = new QtOcRubberBand(QRubberBand::Rectangle, this);
    if (QStyle* style = bandStyle()) m_rubberBand->setStyle(style);
    m_rubberBand->m_color = QColor(setting(m_documentIndex, "COLORS/OV_RubberBand").toString());
    m_rubberBand->repaint();
    // Hidden until updateFromView() has a position for it.
    m_rubberBand->hide();
}

void QtOcOverViewWidget::updateFromView(opencascade::handle<AIS_InteractiveContext> context,
                                        opencascade::handle<V3d_View> view) {
    if (view.IsNull() || m_view.IsNull()) return;
    // Holds back drawing while camera and fit change, so that the single Redraw() at the end shows
    // the finished state. The previous mode is put back afterwards.
    Standard_Boolean was = m_view->SetImmediateUpdate(Standard_False);
    Handle(Graphic3d_Camera) own = m_view->Camera();
    own->Copy(view->Camera());
    // The copied aspect belongs to the other view's window and would distort this one. A 200 x 100
    // overview gets 2.0; the casts keep the division from being done in integers.
    own->SetAspect(double(width()) / double(height()));
    const double margin = setting(m_documentIndex, "OVERVIEW/Margin").toInt() / 100.0;
    fitAllWithMargin(context, m_view, margin, false);

    if (m_rubberBand && !view->Window().IsNull() && !m_view->Window().IsNull()) {
        // The followed view wins over the one passed in; the argument is used for the band when
        // followView() has not been called.
        Handle(V3d_View) shown = m_defaultView ? m_defaultView->view() : view;
        double left = 0, top = 0, right = 0, bottom = 0;
        projectViewArea(m_view, shown, left, top, right, bottom);
        const double w = width(), h = height();
        // projectViewArea() gives fractions of this window: left 0.25 and right 0.75 at 200 pixels
        // make x 50 and width 100. The step through float rounds off tiny errors before int()
        // cuts: 0.29 * 100 is just below 29 as a double and would become 28.
        QRect band(int(float(left * w)), int(float(top * h)), int(float((right - left) * w)),
                   int(float((bottom - top) * h)));
        if (m_rubberBand->isHidden()) m_rubberBand->show();
        m_rubberBand->setGeometry(band);
    }
    m_view->Redraw();
    m_view->SetImmediateUpdate(was);
}

void QtOcOverViewWidget::followView(QtOcBaseViewWidget* defaultView) {
    m_defaultView = defaultView;
    // Queued, so the update runs from the event loop after the emitter has finished its camera
    // change. The arguments are copied into the event, which requires their handle types to be
    // known to Qt's meta-type system.
    connect(
        defaultView, &QtOcBaseViewWidget::cameraChanged, this,
        [this](opencascade::handle<AIS_InteractiveContext> context,
               opencascade::handle<V3d_View> view) { updateFromView(context, view); },
        Qt::QueuedConnection);
}

void QtOcOverViewWidget::setRubberBandColor(const QColor& color) {
    // Before initialize() there is nothing to colour; initialize() reads the colour from the
    // settings itself.
    if (!m_rubberBand) return;
    m_rubberBand->m_color = color;
    m_rubberBand->repaint();
}

void QtOcOverViewWidget::mousePressEvent(QMouseEvent* event) {
    // An ignored event goes on to the parent widget; the other mouse handlers and the wheel
    // handler do the same.
    event->ignore();
}

void QtOcOverViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->ignore();
}

void QtOcOverViewWidget::mouseMoveEvent(QMouseEvent* event) {
    event->ignore();
}

void QtOcOverViewWidget::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void QtOcOverViewWidget::resizeEvent(QResizeEvent* event) {
    QtOcBaseViewWidget::resizeEvent(event);
    const double margin = setting(m_documentIndex, "OVERVIEW/Margin").toInt() / 100.0;
    fitAllWithMargin(m_context, m_view, margin, true);
    // The band is recomputed here just while the default view's window is the active one;
    // otherwise it waits for the next cameraChanged signal.
    if (m_defaultView && m_defaultView->isActiveWindow())
        updateFromView(m_defaultView->context(), m_defaultView->view());
}
