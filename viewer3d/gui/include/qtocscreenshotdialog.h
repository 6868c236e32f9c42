// The picture dialog ("Bildschirmaufnahme") of the current document's
// default view: a live preview in the picture's aspect ratio, its size and
// margin in centimetres, its resolution, background and textures, and
// where it goes. An internal picture lies beside the document for the print
// list; an external one is a PNG, JPEG or BMP of the user's choice. The
// dialog keeps its values per document in the document's state file.
//
// While it is open it changes the document's view: no selection highlight,
// no grid, a trihedron of the picture in the context; its destructor puts
// that back. It deletes itself when it closes.
#pragma once
#include <AIS_InteractiveContext.hxx>
#include <V3d_Viewer.hxx>

#include <QDialog>
#include <QString>

#include <vector>

class QResizeEvent;
class QtOcDefaultViewWidget;

namespace Ui {
class QtOcScreenshotDialog;
}

class QtOcScreenshotDialog : public QDialog {
    Q_OBJECT
  public:
    explicit QtOcScreenshotDialog(QWidget* parent = nullptr);
    ~QtOcScreenshotDialog() override;

    void computePrintGeometry();
    void layoutPreview(bool fit);
    bool isScreenshotCreated() const { return m_screenshotCreated; }

    // The file name proposed for a tab's text: blanks gone, umlauts and ß
    // spelt out, every other character a picture path may not hold dropped.
    static QString fileNameForTab(const QString& tabText);
    // Whether an external picture's path passes the dialog's checks; the
    // index of the failed check (0 place, 1 suffix, 2 name, 3 characters)
    // or -1.
    static int externalPathProblem(const QString& path);
    // The suffix of internal pictures from the setting: a dot and one to
    // eight letters or digits, anything else gives ".png".
    static QString internalSuffix(const QString& setting, bool* wasValid = nullptr);

    // Read by tests and the main window: the picture's geometry in cm.
    double pictureWidth() const { return m_width; }
    double pictureHeight() const { return m_height; }
    double pictureRatio() const { return m_ratio; }
    int dpi() const { return m_dpi; }
    int documentIndex() const { return m_documentIndex; }

  public slots:
    void accept() override;
    void onDPIChanged(int value);
    void onWidthChanged(double value);
    void onHeightChanged(double value);
    void onPaddingChanged(double value);
    void onInternalUseToggled(bool toggle);
    void onSavePath();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void storeAndClose();

    Ui::QtOcScreenshotDialog* ui = nullptr;
    Handle(V3d_Viewer) m_viewer;
    Handle(AIS_InteractiveContext) m_context;
    double m_fitXMin = 0, m_fitYMin = 0, m_fitXMax = 0, m_fitYMax = 0;
    int m_documentIndex = -1;
    int m_dpi = 300;
    double m_width = 15.0;
    double m_height = 15.0;
    double m_padding = 1.0;
    double m_ratio = 1.0;
    bool m_internal = true;
    bool m_screenshotCreated = false;
    bool m_updating = false;
    const int m_previewMargin = 10;
    const double m_minimumSize = 1.0;
    bool m_gridWasDisplayed = true;
    QtOcDefaultViewWidget* m_defaultView = nullptr;
    // The document's selection when the dialog opened.
    std::vector<Handle(AIS_InteractiveObject)> m_selected;
};
