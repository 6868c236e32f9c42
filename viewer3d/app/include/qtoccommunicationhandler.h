// Keeps the viewer under the control of the program that started it: polls
// the command buffer named in the job once a second, carries out the
// command it finds on the controller, the main window and the documents'
// widgets, and clears it, which tells the waiting sender it is done.
#pragma once
#include <QObject>
#include <QString>

class QTimer;
struct QVEDraw3dViewerCommandBuffer;

class QtOcCommunicationHandler : public QObject {
    Q_OBJECT
  public:
    explicit QtOcCommunicationHandler(QObject* parent = nullptr);
    ~QtOcCommunicationHandler() override;

    // Opens the buffer (read and write) and prepares the poll timer, which
    // the controller starts once the documents have loaded. A buffer that
    // cannot be opened leaves the handler without timer.
    void openCommandBuffer(const QString& name);
    // Stops polling and closes the buffer.
    void stop();

    const QString& bufferName() const { return m_bufferName; }
    QTimer* pollTimer() const { return m_timer; }

  signals:
    void refreshRequested(QString filePath);

  public slots:
    // One poll.
    void check();

  private:
    QString m_bufferName;
    QTimer* m_timer = nullptr;
    QVEDraw3dViewerCommandBuffer* m_buffer = nullptr;
    // A command runs: a reload lets events run, ticks among them.
    bool m_running = false;
};
