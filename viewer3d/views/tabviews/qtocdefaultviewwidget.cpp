/*
 * Sets up an OpenCASCADE view from the stored settings of one document: render parameters,
 * navigation, colours, cube and origin axes, grid and clip planes, and at the end the fitted
 * camera. applySettings() does all of it in one pass and needs m_view to exist, while
 * applyTrihedronSettings() repeats just the two visibility switches. Values are looked up under
 * m_documentIndex, so that has to be set before either is called. A context menu request leaves as
 * a signal; no menu is built here.
 */
#include "qtocdefaultviewwidget.h"
#include "qtocinithandler.h"
#include "qtocsettings.h"
#include "ui_QtOcDefaultViewWidget.h"
#include "viewerhelpers.h"

#include <QContextMenuEvent>

QtOcDefaultViewWidget::QtOcDefaultViewWidget(QWidget* parent)
    : QtOcBaseViewWidget(parent), ui(new Ui::QtOcDefaultViewWidget) {
    ui->setupUi(this);
}

QtOcDefaultViewWidget::~QtOcDefaultViewWidget() {
    // The Ui object is no QObject, so Qt's parent and child deletion does not reach it.
    delete ui;
}

void QtOcDefaultViewWidget::applySettings() {
    QtOcSettings* s = QtOcInitHandler::instance()->settings();
    auto value = [&](const char* key) { return s->getValue(m_documentIndex, key); };
    auto colour = [&](const char* key) { return QColor(value(key).toString()); };

    setBackfacingModel(value("DEFAULT_VIEW/Backfacing_Model").toInt());
    // Blends overlapping transparent faces without sorting them by depth.
    m_view->ChangeRenderingParams().TransparencyMethod = Graphic3d_RTM_BLEND_OIT;
    const int shading = value("DEFAULT_VIEW/Shading_Model").toInt();
    setShadingModel(shading);
    setUseTextures(value("DEFAULT_VIEW/Use_Textures").toBool());
    // The lights depend on the shading number alone: on for 1, off for any other value.
    setLights(shading == 1);
    Graphic3d_RenderingParams& params = m_view->ChangeRenderingParams();
    params.Method = Graphic3d_RM_RASTERIZATION;
    // A ray-tracing flag: without effect under rasterization.
    params.IsReflectionEnabled = Standard_True;
    setMultisampling(value("DEFAULT_VIEW/MSAA").toBool(),
                     value("DEFAULT_VIEW/MSAA_Samples").toInt());
    setProjectionDirection(value("DEFAULT_VIEW/Projection_Direction").toInt(),
                           value("DEFAULT_VIEW/Start_Orientation").toInt());
    SetAllowHighlight(value("CONTROL/Highlight").toBool());
    setMouseAcceleration(value("CONTROL/Mouse_Acceleration").toInt());
    setRotationMode(value("CONTROL/Rotation_Mode").toInt());
    setRotationPoint(value("CONTROL/Rotation_Point").toInt());
    setRotationAcceleration(value("CONTROL/Rotation_Acceleration").toInt());
    setBackgroundColors(colour("COLORS/DV_Background_Upper"), colour("COLORS/DV_Background_Lower"));
    setHighlightColor(colour("COLORS/DV_Highlight"));
    setSelectionColor(colour("COLORS/DV_Select"));
    // Created before showTrihedron() so that there is a cube to switch; the origin trihedron below
    // keeps the same order.
    createViewCube(value("DEFAULT_VIEW/Trihedron_Position").toInt(),
                   value("DEFAULT_VIEW/Trihedron_Scale").toInt(),
                   value("DEFAULT_VIEW/Trihedron_Labels").toBool(),
                   colour("COLORS/DV_Trihedron_Labels"));
    showTrihedron(value("DEFAULT_VIEW/Trihedron").toBool());
    createOriginTrihedron();
    showOriginTrihedron(value("DEFAULT_VIEW/Origin").toBool());
    showGrid(value("DEFAULT_VIEW/Grid").toBool());
    createClipPlanes();
    // The margin is stored in percent, so 5 becomes 0.05. The fit comes before saveDefaultView(),
    // which then finds the fitted camera in place.
    fitAllWithMargin(m_context, m_view, value("DEFAULT_VIEW/Margin").toInt() / 100.0, true);
    saveDefaultView();
}

void QtOcDefaultViewWidget::applyTrihedronSettings() {
    QtOcSettings* s = QtOcInitHandler::instance()->settings();
    showTrihedron(s->getValue(m_documentIndex, "DEFAULT_VIEW/Trihedron").toBool());
    showOriginTrihedron(s->getValue(m_documentIndex, "DEFAULT_VIEW/Origin").toBool());
}

void QtOcDefaultViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The position is in widget coordinates; a receiver that opens a popup has to map it to the
    // screen first.
    emit viewMenuRequested(event->pos());
    event->accept();
}
