// The preview and renderer of the picture dialog: a second OpenCASCADE view
// on the viewer and context of a document's default view. It shows the
// document's own shapes and dimensions (nothing else), with a background,
// a texture switch and a trihedron of its own, frames exactly the part of
// the model the default view shows, and renders that view off screen into
// an image file of a given pixel size. It takes no input.
#pragma once
#include <AIS_InteractiveContext.hxx>
#include <AIS_ViewCube.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>
#include <gp_Pnt.hxx>

#include <QString>
#include <QWidget>

class QtOcPrintViewWidget : public QWidget {
    Q_OBJECT
  public:
    explicit QtOcPrintViewWidget(QWidget* parent = nullptr);
    ~QtOcPrintViewWidget() override;

    // Builds the print view on the document's context and viewer: its own
    // view, background, textures, window, which objects it shows, its
    // trihedron and the framed area.
    void initialize(const Handle(AIS_InteractiveContext) & context,
                    const Handle(V3d_Viewer) & viewer);
    // The default view's gradient, or plain white.
    void setBackground(bool useBackground);
    // Texture mapping of every shape shown here on or off; the shapes are
    // the document's own, so its views show the change too.
    void setUseTextures(bool useTextures);
    // The framed box, its width, height and ratio for the current camera
    // and window size.
    void updateArea();
    void scaleTrihedron(double factor, bool update);
    // Renders the view at width x height pixels into the image file (PNG,
    // JPEG or BMP by its extension); false when the picture could not be
    // made or written. Sizes beyond what the off-screen dump can hold are a
    // failure, never an attempt.
    bool renderToFile(const QString& path, int width, int height);
    void initWindow();

    const Handle(V3d_View) & getView() const { return m_view; }
    const Handle(AIS_ViewCube) & getTrihedron() const { return m_trihedron; }

    // The largest picture renderToFile attempts: pixels per side and bytes
    // of its RGBA image.
    static constexpr int kMaxPixelsPerSide = 16384;
    static constexpr qint64 kMaxImageBytes = qint64(768) * 1024 * 1024;
    // Whether a picture of that size is made at all.
    static bool pictureSizeAllowed(int width, int height);

    // Read by the dialog; set here only.
    double m_xMin = 0, m_yMin = 0, m_zMin = 0, m_xMax = 0, m_yMax = 0, m_zMax = 0;
    double m_width = 0, m_height = 0, m_ratio = 0;
    double m_padLeft = 0, m_padRight = 0, m_padTop = 0, m_padBottom = 0;
    double m_padCountX = 0, m_padCountY = 0;
    // The world corners of the framed box, x fastest, then y, then z.
    gp_Pnt m_corners[8];

  protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    Handle(V3d_Viewer) m_viewer;
    Handle(AIS_InteractiveContext) m_context;
    Handle(V3d_View) m_view;
    Handle(AIS_ViewCube) m_trihedron;
};
