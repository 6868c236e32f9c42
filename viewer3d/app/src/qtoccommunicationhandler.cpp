/*
 * Polls a named command buffer and carries out the commands found there on the main window and the
 * document widgets. Opening the buffer also prepares a timer whose ticks run check, which handles
 * at most one command per tick. stop gives up timer and buffer together.
 */
#include "qtoccommunicationhandler.h"
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocmainwindow.h"

#include "draw3d/viewer_command.h"

#include <QTimer>

#include <cstdlib>

QtOcCommunicationHandler::QtOcCommunicationHandler(QObject* parent) : QObject(parent) {}

QtOcCommunicationHandler::~QtOcCommunicationHandler() {
    stop();
}

void QtOcCommunicationHandler::openCommandBuffer(const QString& name) {
    QVEDraw3dViewerCommandBuffer* buffer =
        Open_QVEDraw3dViewerCommandBuffer(name.toUtf8().constData(), QVEDraw3dViewerAccessFull);
    // A failed open leaves the members as they were and logs nothing.
    if (!buffer) return;
    m_buffer = buffer;
    m_bufferName = name;
    qtocLog(tr("Command Buffer = %1").arg(name), QtOcLogger::Info, QtInfoMsg);
    // The timer is only created here, not started; a second open reuses it, so check stays
    // connected once.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &QtOcCommunicationHandler::check);
    }
}

// Can be called repeatedly: both pointers are null afterwards, so the destructor's call then does
// nothing.
void QtOcCommunicationHandler::stop() {
    if (m_timer) {
        m_timer->stop();
        // Deferred deletion lets stop run even inside the timer's own timeout.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_buffer) {
        Close_QVEDraw3dViewerCommandBuffer(m_buffer);
        // Closing does not release the structure itself; that is done here.
        std::free(m_buffer);
        m_buffer = nullptr;
    }
}

void QtOcCommunicationHandler::check() {
    // m_running keeps a tick that arrives while a command is still being handled from starting
    // another.
    if (!m_buffer || m_running) return;
    const int command = Get_QVEDraw3dViewerCommand(m_buffer);
    if (command == QVEDraw3dViewerCommandNone) return;
    qtocLog(tr("Get_QVEDraw3dViewerCommand: %1").arg(command), QtOcLogger::Info, QtInfoMsg);
    QtOcInitHandler* controller = QtOcInitHandler::instance();
    QtOcMainWindow* window = controller->getMainWindow();
    m_running = true;
    // Documents whose first load has not made a widget are skipped.
    auto eachWidget = [&](auto call) {
        for (QtOcDocument* document : controller->documents())
            if (QtOcDocumentWidget* widget = document->widget()) (widget->*call)();
    };
    switch (command) {
    case QVEDraw3dViewerCommandReloadAll:
        controller->onFileWatcherAll();
        Clear_QVEDraw3dViewerCommand(m_buffer);
        break;
    case QVEDraw3dViewerCommandRaiseWindow:
        window->activateWindow();
        window->raise();
        Clear_QVEDraw3dViewerCommand(m_buffer);
        break;
    case QVEDraw3dViewerCommandSaveAndExit:
        eachWidget(&QtOcDocumentWidget::saveViewState);
        // Cleared before the exit, since nothing after exitWithCode touches the buffer again.
        Clear_QVEDraw3dViewerCommand(m_buffer);
        m_running = false;
        controller->exitWithCode(7);
        return;
    case QVEDraw3dViewerCommandDisplayAll:
        eachWidget(&QtOcDocumentWidget::onDisplayAll);
        Clear_QVEDraw3dViewerCommand(m_buffer);
        break;
    case QVEDraw3dViewerCommandFitViews:
        eachWidget(&QtOcDocumentWidget::onFitViews);
        Clear_QVEDraw3dViewerCommand(m_buffer);
        break;
    default:
        break; // left in place: reported again at the next tick
    }
    m_running = false;
}
