// The help collection built beside the program: every link of a
// what's-this text in the viewer's forms names a page of it, and every
// anchor after a '#' is on that page.
#include "qtocmainwindow.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtocmodels.h"
#include "qtocsmallwidgets.h"
#include "qtocsettingsdialog.h"
#include "qtocviewcoordinatewidget.h"
#include "raumschau_env.h"

#include <QAction>
#include <QRegularExpression>

#ifdef RAUMSCHAU_HAVE_QTHELP
#include <QHelpEngineCore>

namespace {

void collectLinks(QObject* root, QSet<QString>& links) {
    QList<QObject*> all = root->findChildren<QObject*>();
    all << root;
    QRegularExpression href("href=\"([^\"]+)\"");
    for (QObject* o : all) {
        QString text;
        if (auto* w = qobject_cast<QWidget*>(o)) text = w->whatsThis();
        if (auto* a = qobject_cast<QAction*>(o)) text = a->whatsThis();
        for (auto m = href.globalMatch(text); m.hasNext();)
            links << m.next().captured(1);
    }
}

} // namespace

TEST(HelpContent, EveryWhatsThisLinkNamesAPageAndAnchorOfTheCollection) {
    // The engine may write to its collection: it works on a copy.
    ProgramFolder folder;
    for (const char* f : {"raumschau.qhc", "raumschau.qch"})
        ASSERT_TRUE(QFile::copy(QString(RAUMSCHAU_BIN_DIR) + "/" + f, folder.path(f))) << f;
    QHelpEngineCore engine(folder.path("raumschau.qhc"));
    ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
    ASSERT_TRUE(engine.registeredDocumentations().contains("trov.raumschau"));

    QSet<QString> links;
    QtOcMainWindow window;
    window.initialize();
    collectLinks(&window, links);
    QtOcViewCornerWidget corner;
    collectLinks(&corner, links);
    QtOcLoggerDialog log;
    collectLinks(&log, links);
    QtOcDefaultViewWidget view;
    collectLinks(&view, links);
    QtOcObjectModel model;
    QtOcDocumentWidget tab(-1, &model, nullptr);
    collectLinks(&tab, links);
    QtOcViewManager manager;
    collectLinks(&manager, links);
    QtOcTransparencyButtons buttons;
    collectLinks(&buttons, links);
    QtOcSettingsDialog settingsDialog(-1, nullptr);
    collectLinks(&settingsDialog, links);
    for (const char* expected :
         {"index.html", "help.html", "toolbar.html#gitternetz", "toolbar.html#ansicht-zurucksetzen",
          "statusbar.html", "controls.html", "log.html", "documents.html#standard-ansicht",
          "sidebar.html#ubersicht", "sidebar.html#baum-ansichten", "sidebar.html",
          "viewmanager.html", "settings.html", "settings.html#aussehen",
          "settings.html#koordinatensystem", "settings.html#koordianatensystem",
          "settings.html#farben", "settings.html#darstellung", "settings.html#ubersicht",
          "settings.html#steuerung", "settings.html#importexport"})
        EXPECT_TRUE(links.contains(expected)) << expected;
    EXPECT_GE(links.size(), 22);

    // The settings form's margin link is written so (a '#' in front); the
    // dialog follows no links, so it is the one that names no page.
    EXPECT_TRUE(links.remove("#settings.html#darstellung"));
    for (const QString& link : links) {
        QString page = link.section('#', 0, 0), anchor = link.section('#', 1);
        QByteArray data = engine.fileData(QUrl("qthelp://trov.raumschau/docs/" + page));
        ASSERT_FALSE(data.isEmpty()) << link.toStdString();
        if (!anchor.isEmpty()) {
            EXPECT_TRUE(data.contains(("id=\"" + anchor + "\"").toUtf8()) &&
                        data.contains(("name=\"" + anchor + "\"").toUtf8()))
                << link.toStdString();
        }
    }
    // How to free Alt + drag from the window manager.
    QString controls =
        QString::fromUtf8(engine.fileData(QUrl("qthelp://trov.raumschau/docs/controls.html")));
    EXPECT_TRUE(controls.contains("Alt + Ziehen freigeben"));
    EXPECT_TRUE(controls.contains("mouse-button-modifier"));
}
#endif
