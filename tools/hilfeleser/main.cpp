// Hilfeleser <file.qch> [page]: shows a page of a compiled Qt help set
// (page: a path inside the set, optionally with "#anchor"; none: the start
// page). One viewer per user: a second start hands file and page to the
// running one and ends; Hilfsblick -x asks it to close.
#include "hilfekanal.h"
#include "viewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngine>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QScopedPointer>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hilfeleser"));
    QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fputs("Aufruf: Hilfeleser <Hilfedatei.qch> [Seite[#Marke]]\n", stderr);
        return 2;
    }
    QString file = args.at(1);
    QString page = args.value(2);
    QFileInfo fi(file);
    if (!fi.isFile() || !fi.isReadable()) {
        showMessage(nullptr, QString::fromUtf8("Hilfedatei „%1“ nicht gefunden.").arg(file), true);
        return 1;
    }
    file = fi.absoluteFilePath();

    // A viewer runs already: it shows the page.
    QString why;
    hilfekanal::SendResult sent = hilfekanal::send({QStringLiteral("zeige"), file, page}, 5000, &why);
    if (sent == hilfekanal::Sent) return 0;
    if (sent == hilfekanal::Refused)
        std::fprintf(stderr, "Hilfeleser: %s; ohne Verbindung zu anderen Programmen\n", why.toUtf8().constData());

    // Become the viewer of this user: the one holding the lock in the socket
    // folder (released when its process ends, however it ends). Two starting
    // at once: the one waiting for the lock hands its page to the other as
    // soon as that one listens.
    QLocalServer server;
    QScopedPointer<QLockFile> lock;
    if (sent == hilfekanal::NoViewer) {
        QString path = hilfekanal::socketPath(&why);
        if (!path.isEmpty()) {
            lock.reset(new QLockFile(path + QStringLiteral(".lock")));
            lock->setStaleLockTime(0);
            QElapsedTimer waited;
            waited.start();
            while (!lock->tryLock(200)) {
                if (hilfekanal::send({QStringLiteral("zeige"), file, page}, 5000, &why) == hilfekanal::Sent) return 0;
                if (waited.elapsed() > 10000) {
                    lock.reset();
                    break;
                }
            }
        }
        if (lock) {
            // A socket still there was left by a viewer that died.
            QLocalServer::removeServer(path);
            if (!server.listen(path))
                std::fprintf(stderr, "Hilfeleser: %s: %s\n", path.toUtf8().constData(),
                             server.errorString().toUtf8().constData());
        }
    }

    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                    QStringLiteral("/trov-GmbH/hilfeleser");
    if (!QDir().mkpath(cache)) {
        showMessage(nullptr, QString::fromUtf8("Ordner „%1“ kann nicht angelegt werden.").arg(cache), true);
        return 1;
    }
    QHelpEngine engine(cache + QStringLiteral("/hilfe.qhc"));
    engine.setUsesFilterEngine(true);
    if (!engine.setupData()) {
        showMessage(nullptr, QString::fromUtf8("Hilfesammlung kann nicht geöffnet werden: %1").arg(engine.error()), true);
        return 1;
    }

    HelpWindow win(&engine);
    if (server.isListening()) win.listen(&server);
    if (!win.open(file, page, &why)) {
        showMessage(nullptr, why, true);
        return 1;
    }
    return app.exec();
}
