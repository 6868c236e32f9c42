// The interactive 3D view of a document tab ("Standard-Ansicht"): the base
// view plus the document's settings and the context-menu request.
#pragma once
#include "qtocbaseviewwidget.h"

#include <QPoint>

namespace Ui {
class QtOcDefaultViewWidget;
}

class QtOcDefaultViewWidget : public QtOcBaseViewWidget {
    Q_OBJECT
  public:
    explicit QtOcDefaultViewWidget(QWidget* parent = nullptr);
    ~QtOcDefaultViewWidget() override;

    // Takes the current settings of its document into the view, fits it
    // and keeps that camera as the one a reset returns to.
    void applySettings();
    void applyTrihedronSettings();

  signals:
    void viewMenuRequested(QPoint pos);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Ui::QtOcDefaultViewWidget* ui;
};
