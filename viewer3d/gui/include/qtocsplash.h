// The splash screen while the documents of a job load: a picture with one
// line of progress at its bottom.
#pragma once
#include <QPixmap>
#include <QSplashScreen>
#include <QString>

class QtOcSplash : public QSplashScreen {
    Q_OBJECT
  public:
    // Without a picture the built-in ":/img/img/splash.png" is shown.
    explicit QtOcSplash(QPixmap* pixmap = nullptr);
    ~QtOcSplash() override;

  public slots:
    void onProgress(int index, int percent, QString msg = QString());

  private:
    QPixmap* m_pixmap = nullptr;
};
