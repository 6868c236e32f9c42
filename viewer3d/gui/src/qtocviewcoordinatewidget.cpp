#include "qtocviewcoordinatewidget.h"
#include "ui_QtOcViewCoordinateWidget.h"
#include "ui_QtOcViewCornerWidget.h"

QtOcViewCoordinateWidget::QtOcViewCoordinateWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::QtOcViewCoordinateWidget) {
    ui->setupUi(this);
    ui->gLbl->hide();
    ui->gValue->hide();
}

QtOcViewCoordinateWidget::~QtOcViewCoordinateWidget() {
    delete ui;
}

void QtOcViewCoordinateWidget::mouseXYZUpdated(double x, double y, double z) {
    ui->mxDSB->setValue(x);
    ui->myDSB->setValue(y);
    ui->mzDSB->setValue(z);
}

void QtOcViewCoordinateWidget::gridUpdated(double value, bool dipslay) {
    ui->gValue->setValue(value);
    ui->gLbl->setVisible(dipslay);
    ui->gValue->setVisible(dipslay);
}

QtOcViewCornerWidget::QtOcViewCornerWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::QtOcViewCornerWidget) {
    ui->setupUi(this);
}

QtOcViewCornerWidget::~QtOcViewCornerWidget() {
    delete ui;
}
