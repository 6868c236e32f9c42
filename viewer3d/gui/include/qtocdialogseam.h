// The one way the viewer's windows ask the user something modal: question
// and message boxes, the colour dialog and the file dialogs. Normally Qt's
// own dialogs answer (never the desktop's native ones, so that no theme
// changes them); a test installs an answerer instead, which sees every
// request with its texts and gives the user's answer without any window.
#pragma once
#include <QColor>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace QtOcDialogs {

enum class Kind { Message, Color, OpenFile, SaveFile };

// What a window asks. Message: icon, title, text, buttons, defaultButton.
// Color: title, initial. OpenFile, SaveFile: title (the caption), directory,
// filter, options.
struct Request {
    Kind kind = Kind::Message;
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QColor initial;
    QString directory;
    QString filter;
    QFileDialog::Options options;
};

// The user's answer: the button of a message (NoButton: closed by Escape
// or the window's close button), the colour chosen (invalid: cancelled),
// the file chosen (empty: cancelled).
struct Answer {
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QColor color;
    QString path;
};

using Answerer = std::function<Answer(const Request&)>;

// Installs the answerer (an empty one brings Qt's dialogs back); returns
// the one it replaces, so that a test can put it back.
Answerer setAnswerer(Answerer answerer);

// A message box; the button that closed it (NoButton: closed without one).
QMessageBox::StandardButton
message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
inline QMessageBox::StandardButton
ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    return message(parent, icon, title, text, buttons, defaultButton);
}
inline QMessageBox::StandardButton question(QWidget* parent, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    return message(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}

// The colour dialog; an invalid colour when the user cancelled.
QColor color(const QColor& initial, QWidget* parent, const QString& title);

// The file dialogs; an empty path when the user cancelled.
QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter, QFileDialog::Options options = {});
QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter, QFileDialog::Options options = {});

} // namespace QtOcDialogs

// The same seam under its other name.
namespace QtOcDialogSeam = QtOcDialogs;
