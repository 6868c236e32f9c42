#include "qtocsplash.h"
#include "raumschau_resources.h"

QtOcSplash::QtOcSplash(QPixmap* pixmap) : QSplashScreen(QPixmap(), Qt::WindowFlags()) {
    raumschauInitResources();
    if (pixmap) {
        m_pixmap = new QPixmap(*pixmap);
    } else {
        m_pixmap = new QPixmap();
        m_pixmap->load(":/img/img/splash.png");
    }
    setPixmap(*m_pixmap);
}

QtOcSplash::~QtOcSplash() {
    delete m_pixmap;
}

void QtOcSplash::onProgress(int index, int percent, QString msg) {
    // One substitution after the other: the lone percent sign after %2 is
    // no marker, and a %1 inside the message stays as it is.
    QString text = tr("Dokument %1 : %2 % - %3").arg(index).arg(percent).arg(msg);
    showMessage(text, Qt::AlignHCenter | Qt::AlignBottom, Qt::black);
}
