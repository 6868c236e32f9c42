// The small passive overview of a document tab: all objects seen from the
// default view's direction, with a frame (the rubber band) around the part
// the default view shows. It takes no input; it follows the default view's
// cameraChanged.
#pragma once
#include "qtocbaseviewwidget.h"

#include <QColor>
#include <QRubberBand>

class QtOcRubberBand : public QRubberBand {
    Q_OBJECT
  public:
    QtOcRubberBand(Shape shape, QWidget* parent);
    ~QtOcRubberBand() override;

    QColor m_color;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class QtOcOverViewWidget : public QtOcBaseViewWidget {
  public:
    explicit QtOcOverViewWidget(QWidget* parent = nullptr);
    ~QtOcOverViewWidget() override;

    void initialize();
    void updateFromView(opencascade::handle<AIS_InteractiveContext> context,
                        opencascade::handle<V3d_View> view);
    void setRubberBandColor(const QColor& color);
    // Sets m_defaultView and lets every camera change of it reach
    // updateFromView later, through a queued connection.
    void followView(QtOcBaseViewWidget* defaultView);
    QtOcRubberBand* rubberBand() const { return m_rubberBand; }

    QtOcBaseViewWidget* m_defaultView = nullptr;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QtOcRubberBand* m_rubberBand = nullptr;
};
