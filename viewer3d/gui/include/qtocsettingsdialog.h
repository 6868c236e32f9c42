// The modal dialog in which the user changes the user-changeable settings
// of one document: colours of the default view and the overview, the
// coordinate system with its view cube, rendering, the overview and mouse
// navigation. Every edit is kept as a pending value; only OK hands them all
// to the settings service, which stores the user settings among them in
// the document's state file. Import and export exchange the values with
// the global user settings file; Restore Defaults goes back to the values
// this run of the program started with.
#pragma once
#include <QDialog>
#include <QMap>
#include <QString>
#include <QVariant>

class QAbstractButton;

namespace Ui {
class QtOcSettingsDialog;
}

class QtOcSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    QtOcSettingsDialog(int index, QWidget* parent = nullptr);
    ~QtOcSettingsDialog() override;

    // The values OK would store, by full key ("COLORS/DV_Select").
    const QMap<QString, QVariant>& pendingValues() const { return m_values; }
    // Whether an edit was recorded since the values were last loaded.
    bool isChanged() const { return m_changed; }

  public slots:
    void onBackgroundColor0();
    void onBackgroundColor1();
    void onSelectColor();
    void onHighlightColor();
    void onTrihedronLabelColor();
    void onOverViewBG();
    void onOverViewRBColor();
    void onHighlightEnabled(bool toggled);
    void onMouseAcceleration(int acceleration);
    void onRotationMode(int mode);
    void onRotationPoint(int point);
    void onRotationAcceleration(int acceleration);
    void onViewDirection(int dir);
    void onTrihedronDisplay(bool display);
    void onTrihedronScale(int scale);
    void onTrihedronPosition(int pos);
    void onTrihedronLabel(bool toggle);
    void onBackfacingModel(int model);
    void onShadingModel(int model);
    void onUseTextures(bool use);
    void onViewMargin(int value);
    void onOverViewDisplay(bool display);
    void onOverViewMargin(int value);
    void onButtonBox(QAbstractButton* btn);
    void onImportSettings();
    void onExportSettings();

  private:
    void setPendingValue(const QString& key, const QVariant& value);
    // reload: read the document's values first (construction); import and
    // restore have put their values in place already.
    bool loadValues(bool reload);
    void applyValues();
    void restoreDefaults();

    bool m_changed = false;
    Ui::QtOcSettingsDialog* ui = nullptr;
    QMap<QString, QVariant> m_values;
    int m_index = -1;
};
