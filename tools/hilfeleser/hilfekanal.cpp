#include "hilfekanal.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hilfekanal {

namespace {

constexpr qint64 kMaxMessage = 64 * 1024;

bool folderSafe(const QByteArray& path, QString* why) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        if (why) *why = QString::fromUtf8("Ordner %1 nicht lesbar: %2")
                            .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        if (why) *why = QString::fromUtf8("Ordner %1 gehört nicht diesem Benutzer").arg(QString::fromLocal8Bit(path));
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        // Ours but open to others: close it before anyone is trusted on it.
        if (::chmod(path.constData(), 0700) != 0 || ::lstat(path.constData(), &st) != 0 ||
            (st.st_mode & 077) != 0) {
            if (why) *why = QString::fromUtf8("Ordner %1 ist für andere offen").arg(QString::fromLocal8Bit(path));
            return false;
        }
    }
    return true;
}

} // namespace

QString socketFolder(QString* why) {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty() && QDir(base).exists())
        folder = base + QStringLiteral("/trov-hilfeleser");
    else
        folder = QDir::tempPath() + QStringLiteral("/trov-hilfeleser-") + QString::number(::getuid());
    QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = QString::fromUtf8("Ordner %1 kann nicht angelegt werden: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    if (!folderSafe(path, why)) return QString();
    return folder;
}

QString socketPath(QString* why) {
    QString folder = socketFolder(why);
    return folder.isEmpty() ? folder : folder + QStringLiteral("/hilfeleser");
}

bool peerIsUs(QLocalSocket* socket) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

void write(QLocalSocket* socket, const QStringList& msg) {
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << msg;
    socket->write(block);
    socket->flush();
}

bool read(QLocalSocket* socket, QStringList* msg) {
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_5_12);
    in.startTransaction();
    QStringList got;
    in >> got;
    if (!in.commitTransaction()) {
        // An endless partial message is dropped rather than buffered.
        if (socket->bytesAvailable() > kMaxMessage) socket->abort();
        return false;
    }
    *msg = got;
    return true;
}

SendResult send(const QStringList& msg, int timeoutMs, QString* why) {
    QString path = socketPath(why);
    if (path.isEmpty()) return Refused;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return NoViewer;
    write(&socket, msg);
    QElapsedTimer t;
    t.start();
    QStringList answer;
    while (!read(&socket, &answer)) {
        qint64 left = timeoutMs - t.elapsed();
        if (left <= 0 || socket.state() != QLocalSocket::ConnectedState ||
            !socket.waitForReadyRead(int(left))) {
            // Bytes may have come with the close.
            if (read(&socket, &answer)) break;
            if (why) *why = QString::fromUtf8("Hilfeleser antwortet nicht");
            return Refused;
        }
    }
    if (answer.value(0) != QLatin1String("ok")) {
        if (why) *why = QString::fromUtf8("Hilfeleser lehnt ab: %1").arg(answer.join(QLatin1Char(' ')));
        return Refused;
    }
    return Sent;
}

} // namespace hilfekanal
