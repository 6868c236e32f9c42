// The channel between the help viewer (Hilfeleser) and the programs that
// talk to it (a second Hilfeleser, Hilfsblick -x): one local socket per user
// in a folder only that user may enter. Messages are string lists:
//   {"zeige", <file.qch>, <page or "">}   show a page (raise the window)
//   {"ende"}                              close the help windows
// The viewer answers each with {"ok"} once it has acted.
#pragma once
#include <QString>
#include <QStringList>

class QLocalSocket;

namespace hilfekanal {

// The folder of the socket: the user's private runtime folder (created with
// mode 0700 when missing). Empty (and *why set) when it exists but is not a
// plain folder of this user closed to everyone else: then nobody may be
// trusted on it.
QString socketFolder(QString* why);
// The socket's full path in that folder; empty as above.
QString socketPath(QString* why);

// True when the peer of a connected socket runs as this user.
bool peerIsUs(QLocalSocket* socket);

// Writes one message and reads one.
void write(QLocalSocket* socket, const QStringList& msg);
// A complete message when one has arrived (false: wait for more).
bool read(QLocalSocket* socket, QStringList* msg);

enum SendResult { Sent, NoViewer, Refused };
// Hands a message to the running viewer and waits for its answer.
// NoViewer: nobody listens (or the socket is stale); Refused: the folder is
// unsafe or the viewer did not answer.
SendResult send(const QStringList& msg, int timeoutMs, QString* why);

} // namespace hilfekanal
