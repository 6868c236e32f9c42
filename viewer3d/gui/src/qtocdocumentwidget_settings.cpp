// A document tab takes its document's settings again after they changed
// (the settings dialog, the screenshot dialog): colours, view cube,
// projection, faces, lights, navigation and the overview pane. The camera
// stays where it is.
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocoverviewwidget.h"
#include "qtocsettings.h"
#include "ui_QtOcDocumentWidget.h"

#include <QSettings>
#include <QSplitter>

void QtOcDocumentWidget::onSettingsChanged() {
    QtOcSettings* settings = QtOcInitHandler::instance()->settings();
    auto value = [&](const char* key) { return settings->getValue(m_index, key); };
    auto colour = [&](const char* key) { return QColor(value(key).toString()); };

    // Before the first show the view has taken no settings yet: it takes
    // all of them then, from the same keys.
    if (m_settingsApplied) {
        QtOcDefaultViewWidget* view = m_defaultView;
        view->setBackgroundColors(colour("COLORS/DV_Background_Upper"),
                                  colour("COLORS/DV_Background_Lower"));
        view->setHighlightColor(colour("COLORS/DV_Highlight"));
        view->setSelectionColor(colour("COLORS/DV_Select"));

        view->showTrihedron(false);
        view->createViewCube(value("DEFAULT_VIEW/Trihedron_Position").toInt(),
                             value("DEFAULT_VIEW/Trihedron_Scale").toInt(),
                             value("DEFAULT_VIEW/Trihedron_Labels").toBool(),
                             colour("COLORS/DV_Trihedron_Labels"));
        view->showTrihedron(value("DEFAULT_VIEW/Trihedron").toBool());

        // The same direction again would turn the camera to its start.
        const int direction = value("DEFAULT_VIEW/Projection_Direction").toInt();
        if (direction != view->projectionDirection()) view->setProjectionDirection(direction, 0);

        view->setBackfacingModel(value("DEFAULT_VIEW/Backfacing_Model").toInt());
        const int shading = value("DEFAULT_VIEW/Shading_Model").toInt();
        view->setShadingModel(shading);
        view->setUseTextures(value("DEFAULT_VIEW/Use_Textures").toBool());
        view->setLights(shading == 1);

        view->SetAllowHighlight(value("CONTROL/Highlight").toBool());
        view->setMouseAcceleration(value("CONTROL/Mouse_Acceleration").toInt());
        view->setRotationMode(value("CONTROL/Rotation_Mode").toInt());
        view->setRotationPoint(value("CONTROL/Rotation_Point").toInt());
        view->setRotationAcceleration(value("CONTROL/Rotation_Acceleration").toInt());
    }

    const bool overview = value("OVERVIEW/Enabled").toBool();
    ui->overview->setVisible(overview);
    if (overview) {
        if (m_state && m_state->contains("OVERVIEW/Height"))
            ui->leftSplitter->setSizes({m_state->value("OVERVIEW/Height").toInt(), 400});
        ui->leftSplitter->setHandleWidth(5);
        if (m_settingsApplied)
            emit m_defaultView->cameraChanged(m_defaultView->context(), m_defaultView->view());
    } else {
        // Kept so that the pane comes back at the height it had.
        if (m_state) {
            const QList<int> sizes = ui->leftSplitter->sizes();
            m_state->setValue("OVERVIEW/Height", sizes.isEmpty() ? 0 : sizes.first());
        }
        ui->leftSplitter->setSizes({0, 0});
        ui->leftSplitter->setHandleWidth(0);
    }
    if (ui->sidebar->isHidden() && overview) ui->sidebar->show();

    if (!m_settingsApplied) return;
    m_overview->setBackgroundColors(colour("COLORS/OV_Background"), QColor());
    m_overview->setRubberBandColor(colour("COLORS/OV_RubberBand"));

    if (!m_defaultView->view().IsNull()) m_defaultView->view()->Redraw();
    emit m_defaultView->cameraChanged(m_defaultView->context(), m_defaultView->view());
}
