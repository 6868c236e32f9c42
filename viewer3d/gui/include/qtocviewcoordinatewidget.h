// Two display-only widgets: the status bar's grid spacing and mouse
// position in world coordinates, and the one-line summary of the mouse
// controls in the corner of a document's view tabs.
#pragma once
#include <QWidget>

namespace Ui {
class QtOcViewCoordinateWidget;
class QtOcViewCornerWidget;
} // namespace Ui

class QtOcViewCoordinateWidget : public QWidget {
    Q_OBJECT
  public:
    explicit QtOcViewCoordinateWidget(QWidget* parent = nullptr);
    ~QtOcViewCoordinateWidget() override;

  public slots:
    void mouseXYZUpdated(double x, double y, double z);
    void gridUpdated(double value = 0, bool dipslay = true);

  private:
    Ui::QtOcViewCoordinateWidget* ui;
};

class QtOcViewCornerWidget : public QWidget {
    Q_OBJECT
  public:
    explicit QtOcViewCornerWidget(QWidget* parent = nullptr);
    ~QtOcViewCornerWidget() override;

  private:
    Ui::QtOcViewCornerWidget* ui;
};
