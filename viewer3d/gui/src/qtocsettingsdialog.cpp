/*
 * Edits the settings of one document through a map of pending values, m_values, whose keys have
 * the form "GROUP/key". loadValues(true) fills the map from the viewer settings and shows it in
 * the controls; the slots at the end write edits into it through setPendingValue, and applyValues
 * stores it on OK. Restoring the defaults or importing refills the map from another source and
 * then calls loadValues(false), which only refreshes the controls. The document's own settings are
 * written nowhere but in applyValues.
 */
#include "qtocsettingsdialog.h"
#include "qtoccolorbutton.h"
#include "qtocdialogseam.h"
#include "qtocdocument.h"
#include "qtocinithandler.h"
#include "qtocsettings.h"
#include "ui_QtOcSettingsDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSettings>

#include <initializer_list>

namespace {

// The result can be null, so the callers test it; without settings the dialog still opens and
// hides nothing.
QtOcSettings* viewerSettings() {
    return QtOcInitHandler::instance()->settings();
}

// The groups whose keys the dialog carries, in the order it reads them.
const char* const kCarriedGroups[] = {"COLORS", "CONTROL", "DEFAULT_VIEW", "OVERVIEW"};

} // namespace

// m_index and the widgets made by setupUi must exist before loadValues(true), which reads the one
// and fills the other.
QtOcSettingsDialog::QtOcSettingsDialog(int index, QWidget* parent) : QDialog(parent) {
    m_changed = false;
    ui = new Ui::QtOcSettingsDialog;
    m_index = index;
    ui->setupUi(this);
    loadValues(true);
    ui->tabWidget->setCurrentIndex(0);
}

// ui holds just pointers; the widgets are children of the dialog and go with it.
QtOcSettingsDialog::~QtOcSettingsDialog() {
    delete ui;
}

// The last edit wins, since insert replaces the value held under the key. m_changed makes Cancel
// ask before it drops the edits.
void QtOcSettingsDialog::setPendingValue(const QString& key, const QVariant& value) {
    m_changed = true;
    m_values.insert(key, value);
}

// With reload the map is filled from the settings first; without it the caller has filled m_values
// and the controls are brought into line. A key missing from the map reads as an invalid QVariant,
// so its control is given 0, false or an empty text.
bool QtOcSettingsDialog::loadValues(bool reload) {
    QtOcSettings* settings = viewerSettings();
    if (reload && settings && settings->defaults()) {
        // Every key of the view groups that the defaults give a user flag,
        // whatever that flag says: the ones without a control go back
        // unchanged on OK.
        QSettings* defaults = settings->defaults();
        for (const char* group : kCarriedGroups) {
            defaults->beginGroup(group);
            const QStringList keys = defaults->childKeys();
            for (const QString& key : keys) {
                // The flag entries are not carried themselves, they mark their partner: DV_Select
                // is taken when DV_Select_User exists in the same group and skipped when it does
                // not.
                if (key.endsWith("_User")) continue;
                if (!defaults->contains(key + "_User")) continue;
                // childKeys gives names relative to the open group, so the group goes back in
                // front: COLORS and DV_Select become COLORS/DV_Select, the form the controls look
                // up below.
                const QString full = QString(group) + '/' + key;
                m_values.insert(full, settings->getValue(m_index, full));
            }
            // Groups nest in QSettings: with COLORS left open, the next beginGroup would look in
            // COLORS/CONTROL instead of CONTROL.
            defaults->endGroup();
        }
    }

    auto user = [&](const char* key) { return !settings || settings->isUserSetting(key); };
    // Hiding a control leaves its value in m_values, so OK stores it all the same. Visibility is
    // set both ways, so a later call can bring a widget back.
    auto hideUnlessUser = [&](const char* key, std::initializer_list<QWidget*> widgets) {
        const bool shown = user(key);
        for (QWidget* w : widgets)
            w->setVisible(shown);
    };
    auto value = [&](const char* key) { return m_values.value(key); };
    auto showColor = [&](const char* key, QtOcColorButton* button) {
        button->setColor(value(key).toString());
    };
    auto showFlag = [&](const char* key, QAbstractButton* box) {
        box->setChecked(value(key).toBool());
    };
    // A control shows a stored value outside its range at the bound (a
    // combo box at no item, -1); when showing it changed nothing the
    // control would not report that, so it is recorded here: OK stores
    // what the user saw.
    auto recordShown = [&](const char* key, int shown) {
        // A key that the map lacks gets no entry from here, or OK would store a number that no
        // source supplied.
        if (!m_values.contains(key)) return;
        bool number = false;
        const int held = m_values.value(key).toInt(&number);
        // The comparison alone is not enough: a text such as "abc" converts to 0 and would pass as
        // equal in a control showing 0. For a control that ends at 100, a stored 150 is shown as
        // 100, and 100 is recorded.
        if (!number || held != shown) setPendingValue(key, shown);
    };
    auto showCombo = [&](const char* key, QComboBox* box) {
        // The stored number is the position of the item, so reordering the items in the form would
        // change the meaning of values already stored.
        box->setCurrentIndex(value(key).toInt());
        recordShown(key, box->currentIndex());
    };
    // Generic in the control type: whatever has an integer setValue and value can be passed.
    auto showRange = [&](const char* key, auto* control) {
        control->setValue(value(key).toInt());
        recordShown(key, control->value());
    };

    showColor("COLORS/DV_Background_Lower", ui->pbBGLower);
    hideUnlessUser("COLORS/DV_Background_Lower", {ui->pbBGLower, ui->lblBGLower});
    showColor("COLORS/DV_Background_Upper", ui->pbBGUpper);
    hideUnlessUser("COLORS/DV_Background_Upper", {ui->pbBGUpper, ui->lblBGUpper});
    hideUnlessUser("COLORS/DV_Select", {ui->pbObjectSelect, ui->lblObjectSelect});
    showColor("COLORS/DV_Select", ui->pbObjectSelect);
    hideUnlessUser("COLORS/DV_Highlight", {ui->pbObjectHighlight, ui->lblObjectHighlight});
    showColor("COLORS/DV_Highlight", ui->pbObjectHighlight);
    showFlag("DEFAULT_VIEW/Trihedron_Labels", ui->cbTrihedronLabel);
    hideUnlessUser("DEFAULT_VIEW/Trihedron_Labels", {ui->cbTrihedronLabel});
    showColor("COLORS/DV_Trihedron_Labels", ui->pbTrihedronLabel);
    hideUnlessUser("COLORS/DV_Trihedron_Labels", {ui->pbTrihedronLabel});
    // The colour button needs both flags. This must follow the line above, which would otherwise
    // show it again when just the colour's own flag is set.
    if (!user("DEFAULT_VIEW/Trihedron_Labels")) ui->pbTrihedronLabel->hide();
    hideUnlessUser("COLORS/OV_Background", {ui->pbOverViewBG, ui->lblOverViewBG});
    showColor("COLORS/OV_Background", ui->pbOverViewBG);
    hideUnlessUser("COLORS/OV_RubberBand", {ui->pbOverViewRB, ui->lblOverViewRB});
    showColor("COLORS/OV_RubberBand", ui->pbOverViewRB);
    showCombo("DEFAULT_VIEW/Projection_Direction", ui->cbViewDirection);
    hideUnlessUser("DEFAULT_VIEW/Projection_Direction",
                   {ui->cbViewDirection, ui->lblViewDirection});
    showCombo("DEFAULT_VIEW/Trihedron_Position", ui->cbTrihedronPos);
    hideUnlessUser("DEFAULT_VIEW/Trihedron_Position", {ui->cbTrihedronPos, ui->lblTrihedronPos});
    showRange("DEFAULT_VIEW/Trihedron_Scale", ui->hsTrihedronScale);
    hideUnlessUser("DEFAULT_VIEW/Trihedron_Scale", {ui->hsTrihedronScale, ui->lblTrihedronScale});
    hideUnlessUser("DEFAULT_VIEW/Trihedron", {ui->gbTrihedron});
    // The check mark of the group box is the stored value itself.
    ui->gbTrihedron->setChecked(value("DEFAULT_VIEW/Trihedron").toBool());
    hideUnlessUser("DEFAULT_VIEW/Backfacing_Model",
                   {ui->cbBackfacingModel, ui->lblBackfacingModel});
    showCombo("DEFAULT_VIEW/Backfacing_Model", ui->cbBackfacingModel);
    hideUnlessUser("DEFAULT_VIEW/Shading_Model", {ui->cbShadingModel, ui->lblShadingModel});
    showCombo("DEFAULT_VIEW/Shading_Model", ui->cbShadingModel);
    hideUnlessUser("DEFAULT_VIEW/Use_Textures", {ui->cbUseTextures});
    showFlag("DEFAULT_VIEW/Use_Textures", ui->cbUseTextures);
    hideUnlessUser("DEFAULT_VIEW/Margin", {ui->sbViewMargin, ui->lblViewMargin});
    showRange("DEFAULT_VIEW/Margin", ui->sbViewMargin);
    // The frame goes when none of its four settings is the user's, so that no empty box remains.
    ui->gbRendering->setVisible(user("DEFAULT_VIEW/Backfacing_Model") ||
                                user("DEFAULT_VIEW/Shading_Model") ||
                                user("DEFAULT_VIEW/Use_Textures") || user("DEFAULT_VIEW/Margin"));
    hideUnlessUser("OVERVIEW/Enabled", {ui->gbOverView});
    ui->gbOverView->setChecked(value("OVERVIEW/Enabled").toBool());
    hideUnlessUser("OVERVIEW/Margin", {ui->lblOverViewMargin, ui->sbOverViewMargin});
    showRange("OVERVIEW/Margin", ui->sbOverViewMargin);
    hideUnlessUser("CONTROL/Highlight", {ui->cbHighlightEnabled});
    showFlag("CONTROL/Highlight", ui->cbHighlightEnabled);
    hideUnlessUser("CONTROL/Mouse_Acceleration",
                   {ui->hsMouseAcceleration, ui->lblMouseAcceleration});
    showRange("CONTROL/Mouse_Acceleration", ui->hsMouseAcceleration);
    hideUnlessUser("CONTROL/Rotation_Mode", {ui->cbRotationMode, ui->lblRotationMode});
    showCombo("CONTROL/Rotation_Mode", ui->cbRotationMode);
    hideUnlessUser("CONTROL/Rotation_Point", {ui->cbRotationPoint, ui->lblRotationPoint});
    showCombo("CONTROL/Rotation_Point", ui->cbRotationPoint);
    hideUnlessUser("CONTROL/Rotation_Acceleration",
                   {ui->hsRotationAcceleration, ui->lblRotationAcceleration});
    showRange("CONTROL/Rotation_Acceleration", ui->hsRotationAcceleration);

    // recordShown may have called setPendingValue above, for example for a number brought into
    // range. Cleared last, so that merely showing values does not count as an edit.
    m_changed = false;
    return true;
}

// Writes the whole map, edited or not, and leaves it filled; onButtonBox clears it afterwards.
void QtOcSettingsDialog::applyValues() {
    QtOcSettings* settings = viewerSettings();
    if (!settings) return;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        settings->setValue(m_index, it.key(), it.value());
    // On disk at once: the document and other programs read the file.
    const auto& documents = QtOcInitHandler::instance()->documents();
    // The lower bound is tested before the cast to size_t, which would turn -1 into a huge index.
    // Without a matching document just the sync is skipped.
    if (m_index >= 0 && m_index < int(documents.size()) && documents[size_t(m_index)])
        if (QSettings* state = documents[size_t(m_index)]->getStateSettings()) state->sync();
}

// Pending edits are dropped first, then the map is refilled from the session settings, by the same
// flag rule as in loadValues.
void QtOcSettingsDialog::restoreDefaults() {
    m_values.clear();
    QtOcSettings* settings = viewerSettings();
    if (settings && settings->registrySettings()) {
        // This entry is not part of the map: it is written and synced at once, without waiting for
        // OK.
        settings->registrySettings()->setValue("GUI/Ask_Before_Close", true);
        settings->registrySettings()->sync();
    }
    if (settings && settings->sessionSettings()) {
        QSettings* session = settings->sessionSettings();
        // PRINT comes on top of the carried groups. No control shows its keys; they travel in the
        // map until OK stores them.
        for (const char* group : {"COLORS", "CONTROL", "DEFAULT_VIEW", "OVERVIEW", "PRINT"}) {
            session->beginGroup(group);
            const QStringList keys = session->childKeys();
            for (const QString& key : keys) {
                if (key.endsWith("_User")) continue;
                if (!session->contains(key + "_User")) continue;
                // The value is read by its short name because the group is still open, but kept
                // under the full one.
                setPendingValue(QString(group) + '/' + key, session->value(key));
            }
            session->endGroup();
        }
    }
    // Passing true would read the current settings again and overwrite the values just collected.
    loadValues(false);
}

// --- Buttons -------------------------------------------------------------------

void QtOcSettingsDialog::onButtonBox(QAbstractButton* btn) {
    // A button that is not a standard one of the box gives NoButton and matches no branch.
    const QDialogButtonBox::StandardButton which = ui->buttonBox->standardButton(btn);
    if (which == QDialogButtonBox::Ok) {
        // Must run before the clear, since it reads the map.
        applyValues();
        m_values.clear();
        accept();
    } else if (which == QDialogButtonBox::Cancel) {
        // The edits are still in the map alone, so rejecting is enough to drop them.
        if (!m_changed) {
            reject();
            return;
        }
        const QMessageBox::StandardButton answer = QtOcDialogSeam::ask(
            this, QMessageBox::Question, tr("Einstellungs-Dialog abbrechen ?"),
            tr("Alle getätigten Einstellungen seit Öffnen des Dialogs gehen verloren.\nSoll "
               "wirklich abgebrochen werden ?\n"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) reject();
    } else if (which == QDialogButtonBox::RestoreDefaults) {
        const QMessageBox::StandardButton answer = QtOcDialogSeam::ask(
            this, QMessageBox::Question, tr("Einstellungen zurücksetzen."),
            tr("Sollen die Einstellungen auf den Grundzustand zurückgesetzt werden ?"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Ok) restoreDefaults();
    }
}

void QtOcSettingsDialog::onImportSettings() {
    // The import replaces the pending values and does not merge with them.
    m_values.clear();
    QtOcSettings* settings = viewerSettings();
    if (QSettings* global = settings ? settings->globalUserSettings() : nullptr) {
        // Picks up what other programs have written since the settings were last read.
        global->sync();
        // allKeys returns names with their group, unlike childKeys, so they serve as map keys
        // unchanged.
        const QStringList keys = global->allKeys();
        for (const QString& key : keys)
            setPendingValue(key, global->value(key));
    }
    loadValues(false);
    QtOcDialogSeam::ask(this, QMessageBox::Information, tr("Einstellungen importieren"),
                        tr("Einstellungen aus den globalen Nutzereinstellungen importiert!"),
                        QMessageBox::Ok, QMessageBox::Ok);
}

void QtOcSettingsDialog::onExportSettings() {
    const QMessageBox::StandardButton answer = QtOcDialogSeam::ask(
        this, QMessageBox::Warning, tr("Einstellungen exportieren"),
        tr("Durch einen Export werden die aktuellen Einstellungen in die globalen "
           "Nutzereinstellungen geschrieben. Dies kann nicht rückgängig gemacht werden."),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    QtOcSettings* settings = viewerSettings();
    QSettings* global = settings ? settings->globalUserSettings() : nullptr;
    if (!global) return;
    // Exports the map as it stands, including edits not yet confirmed with OK. Entries that only
    // the global settings hold stay there untouched.
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        global->setValue(it.key(), it.value());
    global->sync();
}

// --- What the controls record ----------------------------------------------------

void QtOcSettingsDialog::onBackgroundColor0() {
    // No colour is passed in: the slot takes the button's text, so the button must already carry
    // the new colour when this runs. The same text goes back through setColor in loadValues.
    setPendingValue("COLORS/DV_Background_Lower", ui->pbBGLower->text());
}
void QtOcSettingsDialog::onBackgroundColor1() {
    setPendingValue("COLORS/DV_Background_Upper", ui->pbBGUpper->text());
}
void QtOcSettingsDialog::onSelectColor() {
    setPendingValue("COLORS/DV_Select", ui->pbObjectSelect->text());
}
void QtOcSettingsDialog::onHighlightColor() {
    setPendingValue("COLORS/DV_Highlight", ui->pbObjectHighlight->text());
}
void QtOcSettingsDialog::onTrihedronLabelColor() {
    setPendingValue("COLORS/DV_Trihedron_Labels", ui->pbTrihedronLabel->text());
}
void QtOcSettingsDialog::onOverViewBG() {
    setPendingValue("COLORS/OV_Background", ui->pbOverViewBG->text());
}
void QtOcSettingsDialog::onOverViewRBColor() {
    setPendingValue("COLORS/OV_RubberBand", ui->pbOverViewRB->text());
}
void QtOcSettingsDialog::onHighlightEnabled(bool toggled) {
    // Kept as a bool; toBool in showFlag also understands the text "true" that an INI file gives
    // back.
    setPendingValue("CONTROL/Highlight", toggled);
}
void QtOcSettingsDialog::onMouseAcceleration(int acceleration) {
    setPendingValue("CONTROL/Mouse_Acceleration", acceleration);
}
void QtOcSettingsDialog::onRotationMode(int mode) {
    // An index, as showCombo expects it; -1 for no item is recorded like any other.
    setPendingValue("CONTROL/Rotation_Mode", mode);
}
void QtOcSettingsDialog::onRotationPoint(int point) {
    setPendingValue("CONTROL/Rotation_Point", point);
}
void QtOcSettingsDialog::onRotationAcceleration(int acceleration) {
    setPendingValue("CONTROL/Rotation_Acceleration", acceleration);
}
void QtOcSettingsDialog::onViewDirection(int dir) {
    setPendingValue("DEFAULT_VIEW/Projection_Direction", dir);
}
void QtOcSettingsDialog::onTrihedronDisplay(bool display) {
    setPendingValue("DEFAULT_VIEW/Trihedron", display);
}
void QtOcSettingsDialog::onTrihedronScale(int scale) {
    setPendingValue("DEFAULT_VIEW/Trihedron_Scale", scale);
}
void QtOcSettingsDialog::onTrihedronPosition(int pos) {
    setPendingValue("DEFAULT_VIEW/Trihedron_Position", pos);
}
void QtOcSettingsDialog::onTrihedronLabel(bool toggle) {
    // Only the value changes here; whether the label's colour button is visible depends on the
    // user flags.
    setPendingValue("DEFAULT_VIEW/Trihedron_Labels", toggle);
}
void QtOcSettingsDialog::onBackfacingModel(int model) {
    setPendingValue("DEFAULT_VIEW/Backfacing_Model", model);
}
void QtOcSettingsDialog::onShadingModel(int model) {
    setPendingValue("DEFAULT_VIEW/Shading_Model", model);
}
void QtOcSettingsDialog::onUseTextures(bool use) {
    setPendingValue("DEFAULT_VIEW/Use_Textures", use);
}
void QtOcSettingsDialog::onViewMargin(int value) {
    // OVERVIEW has a Margin too; the group in front keeps the two apart in the map.
    setPendingValue("DEFAULT_VIEW/Margin", value);
}
void QtOcSettingsDialog::onOverViewDisplay(bool display) {
    setPendingValue("OVERVIEW/Enabled", display);
}
void QtOcSettingsDialog::onOverViewMargin(int value) {
    setPendingValue("OVERVIEW/Margin", value);
}
