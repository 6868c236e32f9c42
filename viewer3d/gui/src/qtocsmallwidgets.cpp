/*
 * Thin wrappers around designer forms: one hands out its two buttons so that others can connect to
 * them, the other reports when it is being closed.
 */
#include "qtocsmallwidgets.h"
#include "ui_QtOcTransparencyButtons.h"
#include "ui_QtOcViewManager.h"

#include <QCloseEvent>

QtOcTransparencyButtons::QtOcTransparencyButtons(QWidget* parent)
    : QWidget(parent), ui(new Ui::QtOcTransparencyButtons) {
    ui->setupUi(this);
}

QtOcTransparencyButtons::~QtOcTransparencyButtons() {
    delete ui;
}

QPushButton* QtOcTransparencyButtons::getTransparencyUpButton() const {
    return ui->pbTransparencyUp;
}

QPushButton* QtOcTransparencyButtons::getTransparencyDownButton() const {
    return ui->pbTransparencyDown;
}

QtOcViewManager::QtOcViewManager(QWidget* parent) : QDialog(parent), ui(new Ui::QtOcViewManager) {
    ui->setupUi(this);
}

QtOcViewManager::~QtOcViewManager() {
    delete ui;
}

void QtOcViewManager::closeEvent(QCloseEvent* event) {
    // Emitted before the event is accepted; the close then goes ahead whatever the receivers do.
    emit closeRequested();
    event->accept();
}
