// The small non-modal dialog with which the user cuts the model of one
// document tab: three planes parallel to the coordinate planes and one free
// plane. It does no geometry: it sends the state of its controls, and shows
// the errors of the view that builds the planes.
#pragma once
#include <Bnd_Box.hxx>

#include <QDialog>
#include <QString>

namespace Ui {
class QtOcClipPlaneDialog;
}

class QtOcClipPlaneDialog : public QDialog {
    Q_OBJECT
  public:
    QtOcClipPlaneDialog(Bnd_Box* boundingBox, QWidget* parent = nullptr);
    ~QtOcClipPlaneDialog() override;

  signals:
    void dialogHidden();
    void xPlane(bool show = false, bool pos = true, double val = 0.0);
    void yPlane(bool show = false, bool pos = true, double val = 0.0);
    void zPlane(bool show = false, bool pos = true, double val = 0.0);
    void xyzPlane(bool show = false, double locX = 0.0, double locY = 0.0, double locZ = 0.0,
                  double dirX = 0.0, double dirY = 0.0, double dirZ = 1.0);

  public slots:
    void setBndBox(Bnd_Box* boundingBox);
    void onClipPlaneError(QString errMsg);
    void onXPlane(int state);
    void onYPlane(int state);
    void onZPlane(int state);
    void onXYZPlane(bool toggled);
    void onChangeX(double val);
    void onChangeY(double val);
    void onChangeZ(double val);
    void onLocX(double val);
    void onLocY(double val);
    void onLocZ(double val);
    void onDirX(double val);
    void onDirY(double val);
    void onDirZ(double val);
    void onSwitchX(bool toggled);
    void onSwitchY(bool toggled);
    void onSwitchZ(bool toggled);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void emitFreePlane(bool show);

    Bnd_Box* m_boundingBox = nullptr;
    double m_xMin = 0, m_yMin = 0, m_zMin = 0, m_xMax = 0, m_yMax = 0, m_zMax = 0;
    Ui::QtOcClipPlaneDialog* ui;
};
