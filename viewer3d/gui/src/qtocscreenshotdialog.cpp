/*
 * Lets the user set size, padding and resolution of a picture of the current document, previews it
 * and writes it to a file. The preview draws from the same context and viewer as the document's
 * own view, so the constructor takes away grid and selection highlight and the destructor puts
 * them back. Edits and resizes run through layoutPreview and computePrintGeometry, which keep
 * width, height and ratio consistent; m_updating stops the spin boxes from answering their own
 * updates. accept either writes beside the document (internal) or to the chosen path (external),
 * and storeAndClose saves the choices per document.
 */
#include "qtocscreenshotdialog.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdialogseam.h"
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocprintviewwidget.h"
#include "qtocsettings.h"
#include "ui_QtOcScreenshotDialog.h"

#include <Aspect_Grid.hxx>
#include <Prs3d_DatumAspect.hxx>
#include <Prs3d_TextAspect.hxx>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

QtOcSettings* dialogSettings() {
    return QtOcInitHandler::instance()->settings();
}

// A value of the session settings (the run's, not the document's).
QVariant sessionValue(const char* key) {
    return dialogSettings()->getValue(-1, key);
}

} // namespace

QtOcScreenshotDialog::QtOcScreenshotDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::QtOcScreenshotDialog) {
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Bild erstellen"));
    QtOcSettings* settings = dialogSettings();
    m_documentIndex = QtOcInitHandler::instance()->currentDocument();

    m_internal = settings->getValue(m_documentIndex, "PRINT/Internal").toBool();
    ui->cbInternalUse->setChecked(m_internal);
    // When the choice is not the user's, internal use is forced and the box hidden, whatever the
    // stored value says.
    if (!settings->isUserSetting("PRINT/Internal")) {
        m_internal = true;
        ui->cbInternalUse->setChecked(true);
        ui->cbInternalUse->hide();
    }
    // Called directly, because setChecked sends no signal when the box already has that state, and
    // the DPI and path fields must match either way.
    onInternalUseToggled(m_internal);
    setAttribute(Qt::WA_DeleteOnClose);

    const auto& documents = QtOcInitHandler::instance()->documents();
    QtOcDocumentWidget* widget = nullptr;
    if (m_documentIndex >= 0 && m_documentIndex < int(documents.size()) &&
        documents[size_t(m_documentIndex)])
        widget = documents[size_t(m_documentIndex)]->widget();
    m_defaultView = widget ? widget->defaultView() : nullptr;
    if (m_defaultView) {
        m_context = m_defaultView->context();
        m_viewer = m_defaultView->viewer();
    }
    if (!m_context.IsNull() && !m_viewer.IsNull()) {
        // The selected objects are remembered for the destructor. Only their highlight is removed
        // here, so that it does not appear in the picture. The grid's state is noted before it is
        // erased, so that a grid that was off is not switched on later.
        for (m_context->InitSelected(); m_context->MoreSelected(); m_context->NextSelected())
            m_selected.push_back(m_context->SelectedInteractive());
        m_context->UnhilightSelected(Standard_True);
        if (Handle(Aspect_Grid) grid = m_viewer->Grid(); !grid.IsNull()) {
            m_gridWasDisplayed = grid->IsDisplayed();
            grid->Erase();
        }
        ui->printView->initialize(m_context, m_viewer);
    } else
        qtocLog(tr("Bildschirmaufnahme: keine Ansicht zu Dokument %1").arg(m_documentIndex),
                QtOcLogger::Warnung, QtWarningMsg);

    if (m_internal)
        m_dpi = sessionValue("PRINT/DPI").toInt();
    else
        m_dpi = int(settings->getValue(m_documentIndex, "PRINT/DPI").toDouble());
    // A resolution the user may not change comes from the session, replacing whatever was read
    // above. The document's own value therefore counts only for external use with PRINT/DPI open
    // to the user.
    if (!settings->isUserSetting("PRINT/DPI")) {
        ui->sbDPI->setEnabled(false);
        m_dpi = int(sessionValue("PRINT/DPI").toDouble());
    }
    const bool wasUpdating = m_updating;
    // Held until the end of the constructor: filling the width box would otherwise run
    // onWidthChanged, which derives the height from a ratio not yet worked out.
    m_updating = true;
    ui->sbDPI->setValue(m_dpi);

    struct Size {
        const char* key;
        double* field;
        QDoubleSpinBox* box;
    };
    // Sizes the user may change come from the document; the others come from the session and their
    // boxes are locked.
    for (const Size& size : {Size{"PRINT/Width", &m_width, ui->dsbWidth},
                             Size{"PRINT/Height", &m_height, ui->dsbHeight},
                             Size{"PRINT/Padding", &m_padding, ui->dsbPadding}}) {
        if (settings->isUserSetting(size.key))
            *size.field = settings->getValue(m_documentIndex, size.key).toFloat();
        else {
            *size.field = sessionValue(size.key).toDouble();
            size.box->setEnabled(false);
        }
    }

    struct Switch {
        const char* key;
        QCheckBox* box;
        void (QtOcPrintViewWidget::*slot)(bool);
    };
    for (const Switch& sw :
         {Switch{"PRINT/Use_Background", ui->cbUseBackground, &QtOcPrintViewWidget::setBackground},
          Switch{"PRINT/Use_Textures", ui->cbUseTextures, &QtOcPrintViewWidget::setUseTextures}}) {
        if (!settings->isUserSetting(sw.key)) {
            sw.box->hide();
            continue;
        }
        // Set before the connection is made, so the preset does not reach the preview through this
        // slot; only later clicks do.
        sw.box->setChecked(settings->getValue(m_documentIndex, sw.key).toBool());
        connect(sw.box, &QCheckBox::toggled, ui->printView, sw.slot);
    }

    QString path = settings->getValue(m_documentIndex, "PRINT/Save_Path").toString();
    if (path.isEmpty()) {
        // The text of the document's tab in the main window's tab widget
        // (found from the page itself, so that no window is made here).
        QString tabText;
        for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                tabText = tabs->tabText(tabs->indexOf(widget));
                break;
            }
        // Proposes the pictures folder and a name made from the tab's text, so that different
        // documents start with different files.
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/" +
               fileNameForTab(tabText) + ".png";
    }
    ui->lePath->setText(path);
    ui->lePath->setEnabled(!m_internal);
    ui->tbPath->setEnabled(!m_internal);

    computePrintGeometry();
    // No fit yet, as the form has not been laid out on screen; the resizeEvent that comes with
    // showing it lays out again and fits. The boxes are filled afterwards because the computation
    // may have corrected width and height.
    layoutPreview(false);
    ui->dsbWidth->setValue(m_width);
    ui->dsbHeight->setValue(m_height);
    ui->dsbPadding->setValue(m_padding);
    m_updating = wasUpdating;
}

// Undoes the constructor's changes to the shared viewer. The order matters: the print view leaves
// first, then textures and selection return, then the grid, and the cube is taken out of the
// context last.
QtOcScreenshotDialog::~QtOcScreenshotDialog() {
    QtOcPrintViewWidget* print = ui->printView;
    if (!m_viewer.IsNull() && !print->getView().IsNull()) {
        m_viewer->SetViewOff(print->getView());
        // Out of the viewer's views as well, before the grid is shown
        // again: a view that goes erases the viewer's grid.
        print->getView()->Remove();
    }
    print->setUseTextures(true);
    // Redisplaying the shapes for their textures drops their selection:
    // what was selected when the dialog opened is selected again.
    if (!m_context.IsNull()) {
        for (const Handle(AIS_InteractiveObject) & obj : m_selected)
            if (m_context->IsDisplayed(obj) && !m_context->IsSelected(obj))
                m_context->AddOrRemoveSelected(obj, Standard_False);
        m_context->HilightSelected(Standard_True);
    }
    if (m_gridWasDisplayed && !m_viewer.IsNull())
        if (Handle(Aspect_Grid) grid = m_viewer->Grid(); !grid.IsNull()) grid->Display();
    if (const Handle(AIS_ViewCube)& cube = print->getTrihedron(); !cube.IsNull()) {
        // A Trihedron_Scale of 10 gives a text height of 40.0 on all three axes.
        const double height =
            dialogSettings()->getValue(m_documentIndex, "DEFAULT_VIEW/Trihedron_Scale").toInt() *
            4.0;
        Handle(Prs3d_DatumAspect) datum = cube->Attributes()->DatumAspect();
        for (Prs3d_DatumParts axis :
             {Prs3d_DatumParts_XAxis, Prs3d_DatumParts_YAxis, Prs3d_DatumParts_ZAxis})
            datum->TextAspect(axis)->SetHeight(height);
        if (!m_context.IsNull()) m_context->Remove(cube, Standard_False);
    }
    delete ui;
    m_context.Nullify();
    m_viewer.Nullify();
}

// Turns a tab text into a file name that passes the character check of externalPathProblem:
// "Träger 2 (neu).stp" becomes "Traeger2neu.stp". Umlauts are spelt out before the filter, which
// would drop them. If nothing is left the result is empty; the proposed ".png" is then refused for
// lacking a name.
QString QtOcScreenshotDialog::fileNameForTab(const QString& tabText) {
    QString name = tabText.simplified().remove(' ');
    static const std::pair<QChar, const char*> spelt[] = {
        {QChar(0xe4), "ae"}, {QChar(0xf6), "oe"}, {QChar(0xfc), "ue"}, {QChar(0xdf), "ss"},
        {QChar(0xc4), "Ae"}, {QChar(0xd6), "Oe"}, {QChar(0xdc), "Ue"}};
    for (const auto& [letter, text] : spelt)
        name.replace(letter, QLatin1String(text));
    QString kept;
    for (QChar c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_')
            kept += c;
    return kept;
}

// Gives -1 for a usable path, otherwise the index of the message in the refusals table of accept,
// so both must keep the same order. The first problem found wins. Suffixes are compared by case,
// so "bild.PNG" gives 1, and the character check covers the folder too: a space anywhere in the
// path gives 3.
int QtOcScreenshotDialog::externalPathProblem(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || QDir(info.path()).isRelative() || !QDir(info.path()).exists()) return 0;
    const QString suffix = info.suffix();
    if (suffix != "png" && suffix != "bmp" && suffix != "jpg") return 1;
    if (info.baseName().isEmpty()) return 2;
    for (QChar c : path)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == ':' || c == '/' || c == '.' || c == '-' || c == '_'))
            return 3;
    return -1;
}

// Accepts a dot followed by one to eight letters or digits, such as ".jpg". Anything else, like
// "jpg" without the dot or a text with a slash, becomes ".png", because the suffix is appended to
// the document's path and must not lead to another folder. wasValid may be null.
QString QtOcScreenshotDialog::internalSuffix(const QString& setting, bool* wasValid) {
    static const QRegularExpression allowed("^\\.[A-Za-z0-9]{1,8}$");
    const bool valid = allowed.match(setting).hasMatch();
    if (wasValid) *wasValid = valid;
    return valid ? setting : QStringLiteral(".png");
}

void QtOcScreenshotDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Layout changes the spin boxes, whose slots would lay out again; the flag ends that circle
    // here and in the slots below.
    if (m_updating) return;
    m_updating = true;
    layoutPreview(true);
    ui->dsbWidth->setValue(m_width);
    ui->dsbHeight->setValue(m_height);
    m_updating = false;
}

void QtOcScreenshotDialog::onDPIChanged(int value) {
    // Needs no guard: resolution affects only the pixel count worked out in accept, not the
    // preview or the other boxes.
    m_dpi = value;
}

void QtOcScreenshotDialog::onWidthChanged(double value) {
    if (m_updating) return;
    m_updating = true;
    m_width = value;
    // Provisional, since layoutPreview works the height out again from the width. Both boxes are
    // then written back, because the minimum size may have changed either value.
    m_height = value * m_ratio;
    layoutPreview(true);
    ui->dsbWidth->setValue(m_width);
    ui->dsbHeight->setValue(m_height);
    m_updating = false;
}

void QtOcScreenshotDialog::onHeightChanged(double value) {
    if (m_updating) return;
    m_updating = true;
    m_height = value;
    // The width leads the computation, so a new height is first turned into a width: at a ratio of
    // 0.75, a height of 15 gives 20. As the padding does not scale along, the height box may come
    // back slightly different from what was typed.
    m_width = value / m_ratio;
    layoutPreview(true);
    ui->dsbWidth->setValue(m_width);
    ui->dsbHeight->setValue(m_height);
    m_updating = false;
}

void QtOcScreenshotDialog::onPaddingChanged(double value) {
    if (m_updating) return;
    m_updating = true;
    m_padding = value;
    layoutPreview(true);
    ui->dsbWidth->setValue(m_width);
    ui->dsbHeight->setValue(m_height);
    m_updating = false;
}

// Internal pictures use the session's resolution and a path built from the document, so the fields
// for both are locked; external use brings back the document's own DPI.
void QtOcScreenshotDialog::onInternalUseToggled(bool toggle) {
    m_internal = toggle;
    ui->sbDPI->setEnabled(!toggle);
    ui->lblDPI->setEnabled(!toggle);
    ui->lePath->setEnabled(!toggle);
    ui->tbPath->setEnabled(!toggle);
    if (toggle)
        m_dpi = sessionValue("PRINT/DPI").toInt();
    else
        m_dpi = dialogSettings()->getValue(m_documentIndex, "PRINT/DPI").toInt();
    ui->sbDPI->setValue(m_dpi);
}

void QtOcScreenshotDialog::onSavePath() {
    const QString text = ui->lePath->text();
    const QFileInfo info(text);
    QString folder;
    // Opens in the folder of the present path if that is absolute, otherwise in the pictures
    // folder. The file dialog does not ask about overwriting because accept does, and a cancelled
    // choice leaves the path as it was.
    if (!text.isEmpty() && !QDir(info.path()).isRelative())
        folder = info.absolutePath();
    else
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString chosen = QtOcDialogs::saveFileName(
        this, tr("Bildschirmaufnahme speichern"), folder, tr("Bilder (*.png *.jpg *.bmp)"),
        QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty()) ui->lePath->setText(chosen);
}

// Works out the picture's size from m_width, which includes the padding. Take width 20, padding 1,
// two paddings each way and a view ratio of 0.5: the drawing gets 18, the height is 18 * 0.5 + 2 =
// 11 and m_ratio 0.55. updateArea has to come before the print view's fields are read.
void QtOcScreenshotDialog::computePrintGeometry() {
    QtOcPrintViewWidget* print = ui->printView;
    print->updateArea();
    const double p = m_padding, m = m_minimumSize;
    const double cx = print->m_padCountX, cy = print->m_padCountY;
    const double w = std::max(m, m_width - cx * p);
    // The padding in view units: with a drawing 20 wide that shows 200 units, a padding of 1
    // becomes 10.
    const double pv = p * print->m_width / w;
    m_width = w + cx * p;
    const double h = w * print->m_ratio + cy * p;
    if (h >= m) {
        m_height = h;
        m_ratio = m_width > 0 ? h / m_width : 1.0;
    } else {
        // Too flat: the height is raised to the minimum and the width follows from it. With a
        // minimum of 5, padding 1, two paddings each way and a ratio of 0.2, the width becomes 2 +
        // (5 - 2) / 0.2 = 17.
        m_height = m;
        m_width = cx * p + (m - cy * p) / print->m_ratio;
        m_ratio = m_width > 0 ? m / m_width : 1.0;
    }
    // The padding is added on all four sides, so the sign of a side's factor decides the
    // direction: a negative one moves a minimum outwards, a positive one a maximum.
    m_fitXMin = print->m_xMin + print->m_padLeft * pv;
    m_fitXMax = print->m_xMax + print->m_padRight * pv;
    m_fitYMin = print->m_yMin + print->m_padBottom * pv;
    m_fitYMax = print->m_yMax + print->m_padTop * pv;
}

void QtOcScreenshotDialog::layoutPreview(bool fit) {
    computePrintGeometry();
    const int fw = ui->previewFrame->width(), fh = ui->previewFrame->height();
    const int g = 2 * m_previewMargin;
    const int ph = int((fw - g) * m_ratio);
    int width, height, freeX, freeY;
    // Uses the full width if the height then fits, otherwise the full height. In a frame of 420 by
    // 320 with margin 10, a ratio of 0.5 gives 400 by 200 at (10, 60), and a ratio of 1 gives 300
    // by 300 at (60, 10).
    if (ph < fh - g) {
        width = fw - g;
        height = ph;
        freeX = g;
        freeY = fh - ph;
    } else {
        height = fh - g;
        width = int((fh - g) / m_ratio);
        freeX = fw - width;
        freeY = g;
    }
    ui->printView->setGeometry(freeX / 2, freeY / 2, width, height);
    // Repeated because the print view has a new size now, and the rectangle to fit must be taken
    // from its area after the change.
    computePrintGeometry();
    const Handle(V3d_View)& view = ui->printView->getView();
    if (fit && !view.IsNull())
        view->FitAll(m_fitXMin, m_fitYMin, m_fitXMax, m_fitYMax);
}

void QtOcScreenshotDialog::accept() {
    QtOcPrintViewWidget* print = ui->printView;
    if (m_internal) {
        m_dpi = sessionValue("PRINT/DPI").toInt();
        // Sizes are in centimetres, 2.54 to the inch, and fractions of a pixel are cut off: 10 cm
        // at 300 DPI gives 1181 pixels.
        const int pw = int(m_width / 2.54 * m_dpi), ph = int(m_height / 2.54 * m_dpi);
        const QStringList& paths = QtOcInitHandler::instance()->documentPaths();
        const QString document = m_documentIndex >= 0 && m_documentIndex < paths.size()
                                     ? paths.at(m_documentIndex)
                                     : QString();
        bool suffixValid = true;
        const QString setting = sessionValue("PRINT/EXT").toString();
        const QString suffix = internalSuffix(setting, &suffixValid);
        if (!suffixValid)
            qtocLog(tr("PRINT/EXT \"%1\" ist keine Dateiendung, verwende \".png\"").arg(setting),
                    QtOcLogger::Warnung, QtWarningMsg);
        if (document.isEmpty()) {
            // Without a document there is no place beside it: nothing goes
            // into the current folder instead.
            qtocLog(tr("Das Dokument %1 hat keinen Pfad fuer die interne Bildschirmaufnahme")
                        .arg(m_documentIndex),
                    QtOcLogger::Warnung, QtWarningMsg);
            m_screenshotCreated = false;
        } else {
            // The suffix is added to the full name, so "teil.stp" gives "teil.stp.png". Answering
            // No to the overwrite question returns with the dialog still open and nothing stored.
            const QString path = document + suffix;
            if (QFileInfo(path).isFile() &&
                QtOcDialogs::message(this, QMessageBox::Question,
                                     tr("Bildschirmaufnahme überschreiben"),
                                     tr("Es existiert bereits eine Bildschirmaufnahme zu dieser "
                                        "Ansicht. Soll diese überschrieben werden?"),
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) != QMessageBox::Yes)
                return;
            m_screenshotCreated = print->renderToFile(path, pw, ph);
        }
        if (m_screenshotCreated)
            qtocLog(tr("Die interne Bildschirmaufnahme wurde erfolgreich erstellt"),
                    QtOcLogger::Info, QtInfoMsg);
        else
            qtocLog(tr("Die interne Bildschirmaufnahme konnte nicht erstellt werden"),
                    QtOcLogger::Warnung, QtWarningMsg);
        storeAndClose();
        return;
    }

    const QString path = ui->lePath->text();
    struct Refusal {
        const char* title;
        const char* text;
    };
    // Indexed by the result of externalPathProblem. The texts are only marked for translation here
    // and pass through tr when shown.
    static const Refusal refusals[] = {
        {QT_TR_NOOP("Bildschirmaufnahme Speicherort"),
         QT_TR_NOOP("Der angegebene Speicher-Ort scheint nicht zu existieren. Bitte ein "
                    "existierendes Verzeichnis angeben!")},
        {QT_TR_NOOP("Bildschirmaufnahme Dateiendung"),
         QT_TR_NOOP("Es wurde keine korrekte Datei-Endung angegeben. Es stehen '.png', '.jpg' und "
                    "'.bmp' zur Auswahl.")},
        {QT_TR_NOOP("Bildschirmaufnahme Dateiname"),
         QT_TR_NOOP("Es muss ein Dateiname angegeben werden.")},
        {QT_TR_NOOP("Bildschirmaufnahme Sonderzeichen"),
         QT_TR_NOOP("Der Dateipfad enthält unzulässige Sonderzeichen. Nutzbare Sonderzeichen "
                    "sind: ':/.-_'")}};
    const int problem = externalPathProblem(path);
    if (problem >= 0) {
        QtOcDialogs::message(this, QMessageBox::Warning, tr(refusals[problem].title),
                             tr(refusals[problem].text), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (QFileInfo::exists(path) &&
        QtOcDialogs::message(this, QMessageBox::Question, tr("Bildschirmaufnahme überschreiben"),
                             tr("Es existiert bereits eine Bildschirmaufnahme mit diesem "
                                "Dateinamen. Soll diese überschrieben werden?"),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes)
        return;
    const int pw = int(m_width / 2.54 * m_dpi), ph = int(m_height / 2.54 * m_dpi);
    m_screenshotCreated = print->renderToFile(path, pw, ph);
    if (m_screenshotCreated) {
        qtocLog(tr("Die externe Bildschirmaufnahme wurde erfolgreich erstellt und in %1 "
                   "abgespeichert.")
                    .arg(path),
                QtOcLogger::Info, QtInfoMsg);
        // Remembered only after a successful write, so a path that failed is not proposed next
        // time.
        dialogSettings()->setValue(m_documentIndex, "PRINT/Save_Path", path);
    } else
        qtocLog(tr("Die externe Bildschirmaufnahme konnte nicht erstellt werden"),
                QtOcLogger::Warnung, QtWarningMsg);
    storeAndClose();
}

// Reached after a failed rendering too: the dialog still ends as accepted, and
// m_screenshotCreated, set before this call, tells the caller how it went.
void QtOcScreenshotDialog::storeAndClose() {
    QtOcSettings* settings = dialogSettings();
    settings->setValue(m_documentIndex, "PRINT/Internal", ui->cbInternalUse->isChecked());
    settings->setValue(m_documentIndex, "PRINT/Use_Background", ui->cbUseBackground->isChecked());
    settings->setValue(m_documentIndex, "PRINT/Use_Textures", ui->cbUseTextures->isChecked());
    // With internal use m_dpi holds the session's value, which must not replace the document's
    // own.
    if (!m_internal) settings->setValue(m_documentIndex, "PRINT/DPI", m_dpi);
    settings->setValue(m_documentIndex, "PRINT/Width", m_width);
    settings->setValue(m_documentIndex, "PRINT/Height", m_height);
    settings->setValue(m_documentIndex, "PRINT/Padding", m_padding);
    // The base class version, as this class's accept would start the whole run again. It emits
    // finished, on which the main window fetches the result.
    QDialog::accept();
}
