// The Qt widget in which one OpenCASCADE view of a document is drawn and
// operated: it owns viewer, interactive context and view, binds the view to
// its own native window at the first show, and feeds Qt input to
// OpenCASCADE's view controller. The default view and the overview derive
// from it.
#pragma once
#include <AIS_InteractiveContext.hxx>
#include <AIS_ViewController.hxx>
#include <Graphic3d_ClipPlane.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>

#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

class AIS_Trihedron;
class QtOcViewCube;

namespace QTOCVIEW {
// Which way the global Z axis points on the screen.
enum ViewDirection : int { ZDown = 0, ZUp = 1 };
} // namespace QTOCVIEW

Q_DECLARE_METATYPE(opencascade::handle<AIS_InteractiveContext>)
Q_DECLARE_METATYPE(opencascade::handle<V3d_View>)
Q_DECLARE_METATYPE(opencascade::handle<AIS_InteractiveObject>)
Q_DECLARE_METATYPE(QTOCVIEW::ViewDirection)
Q_DECLARE_METATYPE(gp_Pnt)
Q_DECLARE_METATYPE(Graphic3d_Vec2i)

// On X11 OpenCASCADE's OpenGL driver needs the xcb platform and a native
// window; programs call this before they create their QApplication.
void raumschauPrepareQtPlatform();

class QWindow;
// Gives the window an OpenGL surface with depth and stencil buffers (Qt's
// default visual may have none, and OpenGL then draws without hidden-surface
// removal); a window made already is made again.
void raumschauRequestGlSurface(QWindow* window);
// Texture mapping on or off for the shapes of the view (all of them, or
// only those displayed), each redisplayed, then one redraw; a shape whose
// map has no readable image keeps it off, since it would draw black.
void raumschauSetTextureMapping(const Handle(AIS_InteractiveContext) & context, const Handle(V3d_View) & view,
                                bool use, bool displayedOnly);

class QtOcBaseViewWidget : public QWidget, public AIS_ViewController {
    Q_OBJECT
  public:
    explicit QtOcBaseViewWidget(QWidget* parent = nullptr);
    ~QtOcBaseViewWidget() override;

    const Handle(V3d_Viewer) & viewer() const { return m_viewer; }
    const Handle(AIS_InteractiveContext) & context() const { return m_context; }
    const Handle(V3d_View) & view() const { return m_view; }
    int documentIndex() const { return m_documentIndex; }
    void setDocumentIndex(int index) { m_documentIndex = index; }
    int projectionDirection() const { return m_projectionDirection; }
    int rotationMode() const { return m_rotationMode; }
    const Handle(QtOcViewCube) & viewCube() const { return m_viewCube; }
    const Handle(AIS_Trihedron) & originTrihedron() const { return m_originTrihedron; }

    // Projection direction, start orientation and orbit rotation.
    void setProjectionDirection(int dir, int orientation = 0);
    void setRotationMode(int mode);
    void levelCamera(bool redraw);

    // Navigation settings.
    void setMouseAcceleration(int value);
    void setRotationAcceleration(int value);
    void setRotationPoint(int point);
    gp_Pnt computeMouseXYZ(int x, int y, bool notify);

    // Appearance.
    void setHighlightColor(const QColor& color);
    void setSelectionColor(const QColor& color);
    void setBackgroundColors(const QColor& upper, const QColor& lower);
    void setLights(bool pbr);
    void setShadingModel(int model);
    void setBackfacingModel(int model);
    void setUseTextures(bool use);
    void setMultisampling(bool enabled, int samples);

    // View cube and origin trihedron.
    void createViewCube(int position, int scale, bool showLabels, const QColor& labelColor);
    void createOriginTrihedron();

    // Clip planes.
    QVector<Handle(Graphic3d_ClipPlane)>* createClipPlanes();
    void setClipPlanesOn(bool on);

  signals:
    void cameraChanged(opencascade::handle<AIS_InteractiveContext> theCtx =
                           opencascade::handle<AIS_InteractiveContext>(),
                       opencascade::handle<V3d_View> theView = opencascade::handle<V3d_View>());
    void projectionDirectionUpdated(QTOCVIEW::ViewDirection dir);
    void mouseXYZUpdated(double x, double y, double z);
    void selectionChanged(opencascade::handle<AIS_InteractiveContext> theCtx,
                          opencascade::handle<V3d_View> theView);
    void clipPlaneError(QString errMsg);

  public slots:
    void fitAll(double margin = 0.05);
    void displayAll();
    void resetView();
    void saveDefaultView();
    void showTrihedron(bool show = true);
    void showOriginTrihedron(bool show = true);
    void showGrid(bool show = true);
    bool takeScreenshot(QString filePath, int width = 800, int height = 600);
    void addSelectable(opencascade::handle<AIS_InteractiveObject> obj);
    void addNonSelectable(opencascade::handle<AIS_InteractiveObject> obj);
    QPoint convertCenterToScreen(gp_Pnt center);

    void setXClipPlane(bool show, bool pos, double val);
    void setYClipPlane(bool show, bool pos, double val);
    void setZClipPlane(bool show, bool pos, double val);
    void setCustomClipPlane(bool show, double locX, double locY, double locZ, double dirX,
                            double dirY, double dirZ);

    // View controller hooks.
    void OnSelectionChanged(const opencascade::handle<AIS_InteractiveContext>& theCtx,
                            const opencascade::handle<V3d_View>& theView) override;
    void handleSelectionPick(const opencascade::handle<AIS_InteractiveContext>& theCtx,
                             const opencascade::handle<V3d_View>& theView) override;
    void handleSelectionPoly(const opencascade::handle<AIS_InteractiveContext>& theCtx,
                             const opencascade::handle<V3d_View>& theView) override;
    void handleOrbitRotation(const opencascade::handle<V3d_View>& theView, const gp_Pnt& thePnt,
                             bool theToLockZUp) override;
    bool UpdateMouseClick(const Graphic3d_Vec2i& thePoint, Aspect_VKeyMouse theButton,
                          Aspect_VKeyFlags theModifiers, bool theIsDoubleClick) override;

  protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    QPaintEngine* paintEngine() const override;

  private:
    void startLevelled(const Handle(V3d_View) & view, const gp_Pnt& point);
    void rotateOrbitLevelled(const Handle(V3d_View) & view, const gp_Pnt& point);
    void transformCameraAbout(const Handle(V3d_View) & view, const gp_Pnt& point,
                              const gp_Quaternion& rotation);
    void applyCameraAngles(const Handle(V3d_View) & view, const gp_Pnt& point, const gp_Vec& toEye,
                           const gp_Vec& toCenter, double yaw, double pitch, double roll);
    void setAxisClipPlane(int index, bool show, bool pos, double val);
    void flushNow();
    void repaintNow();

  protected:
    QDateTime m_lastSelectionTime;
    Qt::MouseButtons m_pressedButtons;
    Handle(V3d_Viewer) m_viewer;
    Handle(AIS_InteractiveContext) m_context;
    Handle(V3d_View) m_view;
    Handle(QtOcViewCube) m_viewCube;
    Handle(AIS_Trihedron) m_originTrihedron;
    QVector<Handle(Graphic3d_ClipPlane)>* m_clipPlanes = nullptr;
    int m_projectionDirection = QTOCVIEW::ZDown;
    int m_rotationMode = 0;
    int m_documentIndex = -1;
};
