#include "qtocviewcoordinatewidget.h"
#include "ui_QtOcViewCoordinateWidget.h"
#include "ui_QtOcViewCornerWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>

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
    // The hint is one line, read whole: where the font in use does not
    // fit it into the label's 435 pixels, the label's font is made smaller
    // until it does (never below 6 points).
    QLabel* hint = ui->lblControlHelp;
    const QString text = Qt::mightBeRichText(hint->text())
                             ? QTextDocumentFragment::fromHtml(hint->text()).toPlainText()
                             : hint->text();
    QFont font = hint->font();
    const int room = hint->maximumWidth() - 2;
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    hint->setFont(font);
}

QtOcViewCornerWidget::~QtOcViewCornerWidget() {
    delete ui;
}
