/*
 * Single entry point for message boxes, colour choice and file choice, which can be answered by a
 * function instead of the user. While an answerer is installed, each call packs its arguments into
 * a Request and returns the matching part of the reply, and no window appears. Otherwise the Qt
 * dialog runs modally and its result is returned. The installed answerer is the one state that all
 * calls share.
 */
#include "qtocdialogseam.h"

#include <QColorDialog>

#include <utility>

namespace QtOcDialogs {

namespace {

// Being local to the function, the object is built on first use, so it exists even for a call made
// during static initialisation. The reference lets setAnswerer() replace it in place.
Answerer& installed() {
    static Answerer answerer;
    return answerer;
}

} // namespace

// Hands back the previous answerer, so that a caller can install its own for a while and then
// restore what was there.
Answerer setAnswerer(Answerer answerer) {
    return std::exchange(installed(), std::move(answerer));
}

QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
    if (installed()) {
        Request r;
        r.kind = Kind::Message;
        r.parent = parent;
        r.icon = icon;
        r.title = title;
        r.text = text;
        r.buttons = buttons;
        r.defaultButton = defaultButton;
        return installed()(r).button;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    // With NoButton as default, the choice is left to QMessageBox.
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    box.exec();
    // Escape or the close button: the box's escape button, or none.
    return box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
}

// A cancelled Qt dialog yields an invalid colour, so callers have to test isValid() before using
// it.
QColor color(const QColor& initial, QWidget* parent, const QString& title) {
    if (installed()) {
        Request r;
        r.kind = Kind::Color;
        r.parent = parent;
        r.title = title;
        r.initial = initial;
        return installed()(r).color;
    }
    return QColorDialog::getColor(initial, parent, title, QColorDialog::DontUseNativeDialog);
}

namespace {

QString fileName(Kind kind, QWidget* parent, const QString& caption, const QString& directory,
                 const QString& filter, QFileDialog::Options options) {
    if (installed()) {
        Request r;
        r.kind = kind;
        r.parent = parent;
        r.title = caption;
        r.directory = directory;
        r.filter = filter;
        r.options = options;
        return installed()(r).path;
    }
    // Added after the answerer's branch, so a Request carries the options just as the caller
    // passed them. Cancelling either dialog returns an empty string.
    options |= QFileDialog::DontUseNativeDialog;
    return kind == Kind::OpenFile
               ? QFileDialog::getOpenFileName(parent, caption, directory, filter, nullptr, options)
               : QFileDialog::getSaveFileName(parent, caption, directory, filter, nullptr, options);
}

} // namespace

QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter, QFileDialog::Options options) {
    return fileName(Kind::OpenFile, parent, caption, directory, filter, options);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter, QFileDialog::Options options) {
    return fileName(Kind::SaveFile, parent, caption, directory, filter, options);
}

} // namespace QtOcDialogs
