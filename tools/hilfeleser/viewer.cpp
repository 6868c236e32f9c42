/*
 * Shows the pages of a compiled Qt help file in a window and takes requests for further pages over
 * a local socket. Each request ends in open(), which registers the file with the help engine if
 * needed, picks a URL and passes it to the browser. The browser fetches qthelp data back from that
 * same engine, so registration has to come before display. The contents, the index and qthelp
 * links in a page meet in showUrl(), while other links leave the window.
 */
#include "viewer.h"

#include "hilfekanal.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPixmap>
#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QTextStream>
#include <QToolBar>

#include <cstdio>

void helpLog(const QString& line) {
    QString file = qEnvironmentVariable("TROVHELPLOG");
    if (file.isEmpty()) return;
    QFile f(file);
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;
    f.write(line.toUtf8() + '\n');
}

void showMessage(QWidget* parent, const QString& text, bool wait) {
    std::fprintf(stderr, "Hilfeleser: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    helpLog(QStringLiteral("meldung ") + text);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    if (wait) {
        QMessageBox::warning(parent, QStringLiteral("Hilfe"), text);
        return;
    }
    // open() returns at once and the box outlives this function, so it is on the heap and deletes
    // itself when closed. The socket handler needs this: a waiting box would hold back its reply.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Hilfe"), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

HelpBrowser::HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (name.scheme() == QLatin1String("qthelp")) return engine_->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(QHelpEngine* engine) : engine_(engine) {
    setWindowTitle(QStringLiteral("Hilfe"));
    browser_ = new HelpBrowser(engine_, this);
    // With this off the browser only emits anchorClicked and follows nothing itself, so
    // linkClicked() decides where a link goes.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::linkClicked);
    // Back and Forward change the page without showUrl(), so the title is set here.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        helpLog(QStringLiteral("zeige ") + url.toString());
        QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Hilfe") : QStringLiteral("Hilfe – ") + title);
    });

    auto* tabs = new QTabWidget(this);
    QHelpContentWidget* contents = engine_->contentWidget();
    QHelpIndexWidget* index = engine_->indexWidget();
    tabs->addTab(contents, QStringLiteral("Inhalt"));
    tabs->addTab(index, QStringLiteral("Index"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showUrl);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& doc, const QString&) { showUrl(doc.url); });

    auto* split = new QSplitter(this);
    split->addWidget(tabs);
    split->addWidget(browser_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    setCentralWidget(split);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    QAction* back = bar->addAction(QStringLiteral("Zurück"), browser_, &QTextBrowser::backward);
    QAction* fwd = bar->addAction(QStringLiteral("Vor"), browser_, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("Startseite"), browser_, &QTextBrowser::home);
    back->setShortcut(QKeySequence::Back);
    fwd->setShortcut(QKeySequence::Forward);
    back->setEnabled(false);
    fwd->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, fwd, &QAction::setEnabled);
    resize(900, 600);
}

void HelpWindow::linkClicked(const QUrl& link) {
    QUrl url = browser_->source().resolved(link);
    if (url.scheme() == QLatin1String("qthelp")) {
        showUrl(url);
        return;
    }
    // Links out of the help set go to the desktop's browser.
    QDesktopServices::openUrl(url);
}

void HelpWindow::showUrl(const QUrl& url) {
    browser_->setSource(url);
}

QUrl HelpWindow::startPage(const QString& ns, const QString& folder) const {
    QString base = QStringLiteral("qthelp://") + ns + QLatin1Char('/') + folder + QLatin1Char('/');
    for (const char* name : {"index.htm", "index.html"}) {
        QUrl u(base + QLatin1String(name));
        if (!engine_->fileData(u).isEmpty()) return u;
    }
    QUrl first;
    for (const QUrl& u : engine_->files(ns, QString())) {
        QString p = u.path();
        if (p.endsWith(QLatin1String(".htm")) || p.endsWith(QLatin1String(".html"))) {
            // The smallest URL in string order wins, so the order in which the engine lists files
            // doesn't matter: b.htm followed by a.htm still gives a.htm. Without an HTML page the
            // URL stays empty, and open() sees it as invalid.
            if (first.isEmpty() || u.toString() < first.toString()) first = u;
        }
    }
    return first;
}

bool HelpWindow::open(const QString& qchPath, const QString& page, QString* why) {
    QFileInfo fi(qchPath);
    if (!fi.isFile() || !fi.isReadable()) {
        *why = QString::fromUtf8("Hilfedatei „%1“ nicht gefunden.").arg(qchPath);
        return false;
    }
    QString path = fi.canonicalFilePath();
    QString ns = QHelpEngineCore::namespaceName(path);
    if (ns.isEmpty()) {
        *why = QString::fromUtf8("„%1“ ist keine lesbare Hilfedatei.").arg(qchPath);
        return false;
    }
    // The collection remembers which file, of which size and time, was
    // registered; a changed help file is registered anew.
    QString stamp = QStringLiteral("%1|%2|%3")
                        .arg(path)
                        .arg(fi.size())
                        .arg(fi.lastModified().toMSecsSinceEpoch());
    QString key = QStringLiteral("stand/") + ns;
    bool registered = engine_->registeredDocumentations().contains(ns);
    // A namespace held by a file at another path, or a differing stamp, calls for a new
    // registration; growing from 5000 to 6000 bytes is enough. The old entry goes first, as the
    // engine refuses a namespace it already has.
    if (registered && (engine_->documentationFileName(ns) != path || engine_->customValue(key).toString() != stamp)) {
        engine_->unregisterDocumentation(ns);
        registered = false;
    }
    if (!registered) {
        if (!engine_->registerDocumentation(path)) {
            *why = QString::fromUtf8("Hilfedatei „%1“ kann nicht eingetragen werden: %2").arg(qchPath, engine_->error());
            return false;
        }
        // The stamp is stored only once the registration has worked. setupData() then makes the
        // engine load the new contents and index.
        engine_->setCustomValue(key, stamp);
        engine_->setupData();
    }

    // The virtual folder is the first part of every file's path.
    QList<QUrl> files = engine_->files(ns, QString());
    if (files.isEmpty()) {
        *why = QString::fromUtf8("Hilfedatei „%1“ enthält keine Seiten.").arg(qchPath);
        return false;
    }
    // In /doc/kap1.htm section 0 is the empty text before the leading slash, so section 1 is doc.
    QString folder = files.first().path().section(QLatin1Char('/'), 1, 1);
    QUrl start = startPage(ns, folder);
    QUrl url = start;
    if (!page.isEmpty()) {
        QString p = page;
        QString fragment;
        // kap2.htm#abs3 becomes the file kap2.htm and the fragment abs3, which is put back only
        // after the file is found. A bare #abs3 leaves no file name and leads to the start page
        // with a message.
        int hash = p.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            fragment = p.mid(hash + 1);
            p.truncate(hash);
        }
        while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
        QUrl want(QStringLiteral("qthelp://") + ns + QLatin1Char('/') + folder + QLatin1Char('/') + p);
        // Only a page of this very help set counts (no search in others).
        if (want.isValid() && !p.isEmpty() && !engine_->fileData(want).isEmpty()) {
            url = want;
            if (!fragment.isEmpty()) url.setFragment(fragment);
        } else {
            showMessage(this, QString::fromUtf8("Seite „%1“ gibt es in der Hilfe nicht; die Startseite wird gezeigt.").arg(page),
                        false);
        }
    }
    // Invalid only if startPage() found nothing and no requested page took its place; a set
    // without a start page can still show a named page.
    if (!url.isValid()) {
        *why = QString::fromUtf8("Hilfedatei „%1“ hat keine Startseite.").arg(qchPath);
        return false;
    }
    showUrl(url);
    show();
    raise();
    activateWindow();
    return true;
}

void HelpWindow::listen(QLocalServer* server) {
    connect(server, &QLocalServer::newConnection, this, &HelpWindow::handleConnection);
}

void HelpWindow::handleConnection() {
    // The server comes from sender(), so this must run as a slot of the server's signal, not by a
    // direct call.
    auto* server = qobject_cast<QLocalServer*>(sender());
    while (QLocalSocket* s = server->nextPendingConnection()) {
        // A refused peer gets no reply. Its socket isn't yet connected to deleteLater, so it is
        // released here explicitly.
        if (!hilfekanal::peerIsUs(s)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        auto handle = [this, s]() {
            QStringList msg;
            if (!hilfekanal::read(s, &msg)) return;
            const QString cmd = msg.value(0);
            if (cmd == QLatin1String("zeige") && msg.size() >= 2) {
                QString why;
                // A missing third part becomes an empty page name, meaning the start page. The
                // reply is ok even when open() fails; the user learns of the failure from the
                // message here.
                bool ok = open(msg.value(1), msg.value(2), &why);
                if (!ok) showMessage(this, why, false);
                hilfekanal::write(s, {QStringLiteral("ok")});
            } else if (cmd == QLatin1String("ende")) {
                close();
                hilfekanal::write(s, {QStringLiteral("ok")});
                // Closing the last window can end the event loop, so the reply is pushed out here,
                // waiting at most one second.
                s->waitForBytesWritten(1000);
            } else {
                hilfekanal::write(s, {QStringLiteral("unbekannt")});
            }
        };
        connect(s, &QLocalSocket::readyRead, this, handle);
        // Data that arrived before readyRead was connected may raise no further signal, so it is
        // handled now.
        if (s->bytesAvailable() > 0) handle();
    }
}

void HelpWindow::closeEvent(QCloseEvent* ev) {
    // Only the first close writes the picture and the log line, even if an ende request follows a
    // close by the user.
    if (!ended_) {
        ended_ = true;
        QString shot = qEnvironmentVariable("TROVSCREENSHOT");
        if (!shot.isEmpty()) {
            // Written aside and renamed, so a reader never sees half a file.
            QSaveFile f(shot);
            QPixmap pix = grab();
            if (!f.open(QIODevice::WriteOnly) || !pix.save(&f, "PNG") || !f.commit())
                std::fprintf(stderr, "Hilfeleser: Bild %s kann nicht geschrieben werden\n", shot.toUtf8().constData());
        }
        helpLog(QStringLiteral("ende"));
    }
    ev->accept();
}
