/*
 * Turns the dialog's controls into signals that describe four clipping planes: one across each
 * axis, given by on or off, side and position, and a free one given by a point and a direction.
 * Nothing is cut here; whoever receives the signals applies them. setBndBox() fits ranges, steps
 * and start values to the model's box. Closing merely hides the dialog, so the controls keep their
 * state and showEvent() can send all four planes again from them.
 */
#include "qtocclipplanedialog.h"
#include "ui_QtOcClipPlaneDialog.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QShowEvent>

#include <cmath>

QtOcClipPlaneDialog::QtOcClipPlaneDialog(Bnd_Box* boundingBox, QWidget* parent)
    : QDialog(parent), ui(new Ui::QtOcClipPlaneDialog) {
    ui->setupUi(this);
    setBndBox(boundingBox);
}

QtOcClipPlaneDialog::~QtOcClipPlaneDialog() {
    delete ui;
}

// Keeps the pointer, not a copy, and the destructor does not delete it: the box stays the
// caller's. For an axis from -10 to 30 the step becomes 0.4, the start value 10 and the range -11
// to 31, one unit beyond the box at either end.
void QtOcClipPlaneDialog::setBndBox(Bnd_Box* boundingBox) {
    m_boundingBox = boundingBox;
    // A document without shapes has a void box, whose corners cannot be
    // read: the form's ranges stay, and the dialog stays usable.
    if (!boundingBox || boundingBox->IsVoid()) return;
    boundingBox->Get(m_xMin, m_yMin, m_zMin, m_xMax, m_yMax, m_zMax);
    const double mins[3] = {m_xMin, m_yMin, m_zMin};
    const double maxs[3] = {m_xMax, m_yMax, m_zMax};
    QDoubleSpinBox* planes[3] = {ui->dbX, ui->dbY, ui->dbZ};
    QDoubleSpinBox* locations[3] = {ui->dbLocX, ui->dbLocY, ui->dbLocZ};
    QDoubleSpinBox* directions[3] = {ui->dbDirX, ui->dbDirY, ui->dbDirZ};
    double steps[3], centres[3];
    for (int a = 0; a < 3; ++a) {
        steps[a] = std::fabs(maxs[a] - mins[a]) / 100.0;
        centres[a] = (maxs[a] + mins[a]) * 0.5;
    }
    // Ranges come before values because a spin box clamps what it is given: a new centre outside
    // the old range would end up at the old limit.
    for (QDoubleSpinBox** boxes : {planes, locations}) {
        for (int a = 0; a < 3; ++a) {
            boxes[a]->setRange(mins[a] - 1, maxs[a] + 1);
            boxes[a]->setSingleStep(steps[a]);
        }
        for (int a = 0; a < 3; ++a)
            boxes[a]->setValue(centres[a]);
    }
    for (int a = 0; a < 3; ++a)
        directions[a]->setSingleStep(steps[a]);
}

void QtOcClipPlaneDialog::onClipPlaneError(QString errMsg) {
    QMessageBox::warning(this, tr("Fehler: Ebenendefinition"), errMsg, QMessageBox::Ok);
}

// state is a check state, 0 for unchecked. Switching off sends fixed values in place of side and
// position, but the form keeps its own, so checking the box again sends the former position. The Y
// and Z slots work alike.
void QtOcClipPlaneDialog::onXPlane(int state) {
    ui->dbX->setEnabled(state != 0);
    ui->tbX->setEnabled(state != 0);
    if (state != 0)
        emit xPlane(true, !ui->tbX->isChecked(), ui->dbX->value());
    else
        emit xPlane(false, true, 0.0);
}

void QtOcClipPlaneDialog::onYPlane(int state) {
    ui->dbY->setEnabled(state != 0);
    ui->tbY->setEnabled(state != 0);
    if (state != 0)
        emit yPlane(true, !ui->tbY->isChecked(), ui->dbY->value());
    else
        emit yPlane(false, true, 0.0);
}

void QtOcClipPlaneDialog::onZPlane(int state) {
    ui->dbZ->setEnabled(state != 0);
    ui->tbZ->setEnabled(state != 0);
    if (state != 0)
        emit zPlane(true, !ui->tbZ->isChecked(), ui->dbZ->value());
    else
        emit zPlane(false, true, 0.0);
}

void QtOcClipPlaneDialog::onChangeX(double val) {
    emit xPlane(true, !ui->tbX->isChecked(), val);
}

void QtOcClipPlaneDialog::onChangeY(double val) {
    emit yPlane(true, !ui->tbY->isChecked(), val);
}

void QtOcClipPlaneDialog::onChangeZ(double val) {
    emit zPlane(true, !ui->tbZ->isChecked(), val);
}

// The pressed button reads "-" and sends false as the side; released it reads "+" and sends true.
void QtOcClipPlaneDialog::onSwitchX(bool toggled) {
    ui->tbX->setText(toggled ? "-" : "+");
    emit xPlane(true, !toggled, ui->dbX->value());
}

void QtOcClipPlaneDialog::onSwitchY(bool toggled) {
    ui->tbY->setText(toggled ? "-" : "+");
    emit yPlane(true, !toggled, ui->dbY->value());
}

void QtOcClipPlaneDialog::onSwitchZ(bool toggled) {
    ui->tbZ->setText(toggled ? "-" : "+");
    emit zPlane(true, !toggled, ui->dbZ->value());
}

// The signal carries the free plane whole, so the slots for its six numbers ignore their argument
// and have all six read from the form here.
void QtOcClipPlaneDialog::emitFreePlane(bool show) {
    emit xyzPlane(show, ui->dbLocX->value(), ui->dbLocY->value(), ui->dbLocZ->value(),
                  ui->dbDirX->value(), ui->dbDirY->value(), ui->dbDirZ->value());
}

void QtOcClipPlaneDialog::onXYZPlane(bool toggled) {
    emitFreePlane(toggled);
}

void QtOcClipPlaneDialog::onLocX(double) {
    emitFreePlane(true);
}
void QtOcClipPlaneDialog::onLocY(double) {
    emitFreePlane(true);
}
void QtOcClipPlaneDialog::onLocZ(double) {
    emitFreePlane(true);
}
void QtOcClipPlaneDialog::onDirX(double) {
    emitFreePlane(true);
}
void QtOcClipPlaneDialog::onDirY(double) {
    emitFreePlane(true);
}
void QtOcClipPlaneDialog::onDirZ(double) {
    emitFreePlane(true);
}

void QtOcClipPlaneDialog::showEvent(QShowEvent* event) {
    // Showing the dialog again puts all four planes back into the view.
    emit xPlane(ui->cbX->isChecked(), !ui->tbX->isChecked(), ui->dbX->value());
    emit yPlane(ui->cbY->isChecked(), !ui->tbY->isChecked(), ui->dbY->value());
    emit zPlane(ui->cbZ->isChecked(), !ui->tbZ->isChecked(), ui->dbZ->value());
    emitFreePlane(ui->gbXYZ->isChecked());
    event->accept();
}

void QtOcClipPlaneDialog::closeEvent(QCloseEvent* event) {
    // Closed only in appearance: the controls keep their values.
    event->ignore();
    // The ignored event leaves the dialog open, so it is hidden by hand; receivers of dialogHidden
    // find it invisible already.
    hide();
    emit dialogHidden();
}
