/*
 * Exchanges string lists between programs of one user over a local socket in that user's runtime
 * folder. send() connects, writes a request and polls read() until a complete answer is there; its
 * first string decides between Sent and Refused. read() and write() must keep the same stream
 * version, or the two ends would not understand each other.
 */
#include "hilfekanal.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <plat/runtime.h>
#include <plat/text.h>

#include <string>

namespace hilfekanal {

namespace {

constexpr qint64 kMaxMessage = 64 * 1024;

} // namespace

QString socketFolder(QString* why) {
    std::string reason;
    std::string dir = plat_runtime_dir(&reason);
    if (dir.empty()) {
        if (why) *why = QString::fromStdString(plat_cp850_to_utf8(reason));
        return QString();
    }
    return QFile::decodeName(QByteArray::fromStdString(dir));
}

QString socketPath(QString* why) {
    QString folder = socketFolder(why);
    return folder.isEmpty() ? folder : folder + QStringLiteral("/hilfeleser");
}

bool peerIsUs(QLocalSocket* socket) {
    return plat_socket_peer_is_user(int(socket->socketDescriptor()));
}

void write(QLocalSocket* socket, const QStringList& msg) {
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << msg;
    socket->write(block);
    socket->flush();
}

// A partial message is rolled back into the socket's buffer, so the next call starts again at its
// beginning. *msg changes only on success.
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
    // The clock starts after connecting, so timeoutMs applies to each phase: 5000 can mean nearly
    // ten seconds in total.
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
    // value(0) yields an empty string for an empty list, which therefore counts as a refusal.
    if (answer.value(0) != QLatin1String("ok")) {
        if (why) *why = QString::fromUtf8("Hilfeleser lehnt ab: %1").arg(answer.join(QLatin1Char(' ')));
        return Refused;
    }
    return Sent;
}

} // namespace hilfekanal
