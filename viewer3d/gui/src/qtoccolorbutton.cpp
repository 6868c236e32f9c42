#include "qtoccolorbutton.h"
#include "qtocdialogseam.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

QtOcColorButton::QtOcColorButton(QWidget* parent) : QPushButton(parent) {
    connect(this, SIGNAL(clicked(bool)), this, SLOT(onClick(bool)));
}

QtOcColorButton::QtOcColorButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

QtOcColorButton::~QtOcColorButton() = default;

void QtOcColorButton::setColor(const QString& hex) {
    m_color = hex;
    QColor colour;
    colour.setNamedColor(hex);
    // No picture for a text that names no colour: a black square would
    // claim a colour the button does not hold.
    if (colour.isValid()) {
        QPixmap picture(100, 100);
        picture.fill(colour);
        setIcon(QIcon(picture));
    } else {
        setIcon(QIcon());
    }
    setText(hex);
}

void QtOcColorButton::onClick(bool) {
    QColor initial;
    initial.setNamedColor(m_color);
    const QColor chosen = QtOcDialogSeam::color(initial, this, tr("Farbe auswählen..."));
    if (!chosen.isValid()) return;
    const QString hex = chosen.name(QColor::HexRgb);
    setColor(hex);
    emit colorChanged(hex);
}
