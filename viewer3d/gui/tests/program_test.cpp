// Raumschau as a program: its exit codes and log lines for the command
// line's cases and, on the private X server, its window: place and size,
// the tool bar's icons in a picture of the screen, the close request of a
// window manager, the geometry the next start restores, and the demo job
// started through its launcher as a new user would work it.
#include "raumschau_env.h"

#include <QImage>
#include <QSettings>
#include <QStandardPaths>

#include <csignal>

TEST(Raumschau, CommandLineCasesEndWithTheirCodes) {
    struct Case {
        QStringList args;
        int code;
        const char* line; // in the log and on stderr
    } cases[] = {
        {{"-m", "-f", "auftrag.jsjb"},
         9,
         "[Kritisch] Anwendung kann nicht minimiert und in Vollbild zugleich gestartet werden... "
         "-> Parameter ueberpruefen..."},
        {{"-mf", "auftrag.jsjb"},
         9,
         "[Kritisch] Anwendung kann nicht minimiert und in Vollbild zugleich gestartet werden"},
        {{}, 1, "[Kritisch] Anwendung kann ohne mindestens eine Job-Datei nicht gestartet werden"},
        {{"auftrag.jsjb", "zwei.jsjb"},
         2,
         "[Kritisch] Die Verarbeitung mehrerer Job-Dateien wird nicht unterstützt"},
        {{"x.JSJB"}, 3, "[Warnung] Eingabe-Datei: x.JSJB mit falscher Datei-Endung"},
        {{"fehlt.jsjb"},
         3,
         "[Warnung] Eingabe-Datei: fehlt.jsjb existiert nicht oder ist keine Datei"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        folder.job("auftrag.jsjb");
        folder.job("zwei.jsjb");
        // Logs of earlier runs go at the start.
        QFile old(folder.path("tmp/01012020101010_QVE3DViewer-Log.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.close();
        ProgramRun r = runProgram(RAUMSCHAU_PROGRAM, c.args, folder);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(old.fileName())) << what;
        EXPECT_TRUE(folder.log().contains(c.line)) << what << "\n" << folder.log().toStdString();
        EXPECT_TRUE(r.err.contains("[Kritisch] : (Unknown Function:0) --> \"")) << what;
        EXPECT_TRUE(r.err.contains(c.line)) << what << "\n" << r.err.toStdString();
        // Only critical messages reach stderr by default.
        EXPECT_FALSE(r.err.contains("[Info]")) << r.err.toStdString();
    }
}

TEST(Raumschau, HelpAndVersionComeFromTheCommandLineParser) {
    ProgramFolder folder;
    ProgramRun r = runProgram(RAUMSCHAU_PROGRAM, {"--version"}, folder);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("0.5")) << r.out.toStdString();
    r = runProgram(RAUMSCHAU_PROGRAM, {"--help"}, folder);
    EXPECT_EQ(r.code, 0);
    for (const char* text :
         {"QVE3DViewer CLI", "Starte die Anwendung minimiert.", "Starte die Anwendung maximiert.",
          "Job-Datei *.jsjb in INI-Format", "--fullscreen", "--minimized"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(text))) << text << "\n" << r.out.toStdString();
}

#ifdef RAUMSCHAU_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A running Raumschau and its top-level X window, found by process id.
struct RunningViewer {
    const ProgramFolder& folder;
    QProcess p;
    Display* dpy = nullptr;
    Window win = 0;

    // The process whose window it is: the program itself, or the viewer a
    // launcher started.
    long viewerPid = 0;

    RunningViewer(const ProgramFolder& f, const QStringList& args,
                  const QString& program = RAUMSCHAU_PROGRAM,
                  const QProcessEnvironment& env = QProcessEnvironment())
        : folder(f) {
        dpy = XOpenDisplay(nullptr);
        // A window that vanishes between looking it up and asking for it
        // is no reason to end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        p.setProcessEnvironment(env.isEmpty() ? folder.environment() : env);
        p.setWorkingDirectory(folder.path());
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted(10000));
        viewerPid = p.processId();
    }
    // The program, or a child of it (a launcher's viewer).
    bool ours(long pid) const {
        if (pid <= 0) return false;
        if (pid == p.processId()) return true;
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...: the name may hold blanks.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return rest.size() > 1 && rest[1].toLong() == p.processId();
    }
    ~RunningViewer() {
        // A launcher's viewer is not ended with the launcher.
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const long pid = entry.toLong(&number);
            if (number && pid != p.processId() && ours(pid)) ::kill(pid_t(pid), SIGKILL);
        }
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
        if (dpy) XCloseDisplay(dpy);
    }
    long pidOf(Window w) const {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
            data) {
            if (n == 1) pid = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return pid;
    }
    // The viewer's largest mapped top-level window, once the log says
    // the window is shown.
    bool findWindow(const char* shownLine) {
        if (!waitUntil([&] { return folder.log().contains(shownLine); }, 60000)) return false;
        return waitUntil([&] { return lookUpWindow(); }, 60000);
    }
    // Looks the main window up once more (it may have been replaced).
    bool lookUpWindow() {
        Window root = DefaultRootWindow(dpy), parent = 0, *kids = nullptr;
        unsigned int n = 0;
        win = 0;
        int best = 0;
        if (!XQueryTree(dpy, root, &root, &parent, &kids, &n)) return false;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            const long pid = pidOf(kids[i]);
            if (!ours(pid) || !XGetWindowAttributes(dpy, kids[i], &a)) continue;
            if (a.map_state == IsViewable && a.width * a.height > best)
                best = a.width * a.height, win = kids[i], viewerPid = pid;
        }
        if (kids) XFree(kids);
        return win != 0 && best >= 500 * 300;
    }
    // The main window's picture, looked up again when it has vanished.
    QImage windowShot() {
        XWindowAttributes a;
        if (!win || !XGetWindowAttributes(dpy, win, &a) || a.map_state != IsViewable)
            if (!lookUpWindow()) return QImage();
        const QImage all = screen();
        return all.isNull() ? all : all.copy(geometry());
    }
    // Only the strip of the status bar that holds a message: small enough to
    // be taken many times within the two seconds a message stands, also on
    // a loaded machine where a whole screen takes longer than that.
    QImage statusShot() {
        XWindowAttributes a;
        if (!win || !XGetWindowAttributes(dpy, win, &a) || a.map_state != IsViewable) return QImage();
        const int w = 327, h = 17;
        XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), a.x + 3, a.y + std::max(0, a.height - 20), w, h,
                                AllPlanes, ZPixmap);
        if (!img) return QImage();
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long px = XGetPixel(img, x, y);
                out.setPixel(x, y, qRgb((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff));
            }
        XDestroyImage(img);
        return out;
    }
    // Another mapped top-level window of the viewer than its main window.
    Window otherWindow() const {
        Window found = 0, root = DefaultRootWindow(dpy), parent = 0, *kids = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, root, &root, &parent, &kids, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (kids[i] != win && ours(pidOf(kids[i])) &&
                XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable)
                found = kids[i];
        }
        if (kids) XFree(kids);
        return found;
    }
    QString title() const {
        char* name = nullptr;
        QString t;
        if (XFetchName(dpy, win, &name) && name) {
            t = QString::fromLocal8Bit(name);
            XFree(name);
        }
        return t;
    }
    QRect geometry() const {
        XWindowAttributes a;
        XGetWindowAttributes(dpy, win, &a);
        return QRect(a.x, a.y, a.width, a.height);
    }
    // The window manager's close request.
    void requestClose() {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win;
        e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, win, False, NoEventMask, &e);
        XSync(dpy, False);
    }
    int waitForEnd() {
        if (!p.waitForFinished(60000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QImage screen() const {
        Window root = DefaultRootWindow(dpy);
        XWindowAttributes a;
        XGetWindowAttributes(dpy, root, &a);
        XImage* img = XGetImage(dpy, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!img) return QImage();
        QImage out(a.width, a.height, QImage::Format_RGB32);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                unsigned long px = XGetPixel(img, x, y);
                out.setPixel(x, y, qRgb((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff));
            }
        XDestroyImage(img);
        return out;
    }
};

// Where the icon's opaque pixels appear in the strip, leftmost first; -1
// when nowhere.
int findIcon(const QImage& screen, const QImage& icon, QRect strip) {
    QVector<QPoint> opaque;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255) opaque << QPoint(x, y);
    for (int x = strip.left(); x + icon.width() <= strip.right(); ++x)
        for (int y = strip.top(); y + icon.height() <= strip.bottom(); ++y) {
            int off = 0;
            for (const QPoint& p : opaque) {
                QRgb s = screen.pixel(x + p.x(), y + p.y()), i = icon.pixel(p);
                if (std::abs(qRed(s) - qRed(i)) > 6 || std::abs(qGreen(s) - qGreen(i)) > 6 ||
                    std::abs(qBlue(s) - qBlue(i)) > 6)
                    if (++off > opaque.size() / 50) break;
            }
            if (off <= opaque.size() / 50) return x;
        }
    return -1;
}

// Where the icon's opaque pixels appear inside the area; a null point
// when nowhere.
QPoint findIconIn(const QImage& screen, const QImage& icon, QRect area) {
    for (int y = area.top(); y + icon.height() <= area.bottom(); ++y) {
        const QRect row(area.left(), y, area.width(), icon.height() + 1);
        const int x = findIcon(screen, icon, row);
        if (x >= 0) return QPoint(x + icon.width() / 2, y + icon.height() / 2);
    }
    return QPoint();
}

// Fonts as the build scripts use them (DejaVu) and nothing else, so that
// the window's picture does not depend on the fonts of the machine.
QString pinDejaVuFonts(const ProgramFolder& folder) {
    const QString conf = folder.path("fonts.conf");
    QFile f(conf);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <cachedir>" +
            folder.path("fontcache").toUtf8() +
            "</cachedir>\n"
            "  <match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" "
            "binding=\"strong\"><string>DejaVu Sans</string></edit></match>\n</fontconfig>\n");
    return conf;
}

// The right column of the demo's steel frame in the window's picture: its
// bluest pixel between the console above and the foundation below.
QPoint demoColumn(const QImage& shot) {
    QPoint best;
    int most = 10;
    for (int y = 345; y < 435 && y < shot.height(); ++y)
        for (int x = 700; x < 780 && x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qBlue(c) - qRed(c) > most) most = qBlue(c) - qRed(c), best = QPoint(x, y);
        }
    return best;
}

// Steel's blue-grey, not the warm background.
bool steelAt(const QImage& shot, QPoint at) {
    const QRgb c = shot.pixel(at);
    return qBlue(c) > qRed(c) + 10 && std::max({qRed(c), qGreen(c), qBlue(c)}) > 60;
}

// Rows of the tree (left of the view) in the selection's colour.
int selectedTreePixels(const QImage& shot) {
    int n = 0;
    for (int y = 200; y < 410 && y < shot.height(); ++y)
        for (int x = 10; x < 240 && x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (std::abs(qRed(c) - 48) < 12 && std::abs(qGreen(c) - 140) < 12 &&
                std::abs(qBlue(c) - 198) < 12)
                ++n;
        }
    return n;
}

// The window's picture against the reviewed one in golden/: at most 2 % of
// the pixels may differ by more than 48 in a channel (software OpenGL
// draws edges a little differently between versions). TROVWRITEGOLDEN=1
// writes a missing golden, for review.
void compareWindowWithGolden(const QImage& shot, const char* name) {
    const QString golden = QString(TROV_TEST_SOURCE_DIR) + "/golden/" + name;
    if (qEnvironmentVariableIntValue("TROVWRITEGOLDEN") == 1 && !QFile::exists(golden))
        shot.save(golden);
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    ASSERT_EQ(shot.size(), expected.size());
    const QImage got = shot.convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))}) > 48)
                ++off;
        }
    EXPECT_LE(off, got.width() * got.height() / 50) << name;
}

// Two pictures of the window within the goldens' tolerance: at most 2 %
// of the pixels differ by more than 48 in a channel.
bool windowsAlike(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    int off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) > 48)
                ++off;
        }
    return off <= a.width() * a.height() / 50;
}

// Clicks the tool-bar button that shows one of the pictures (the first one
// found in the window's top strip).
void clickToolButton(RunningViewer& v, const QString& xdotool, std::initializer_list<const char*> icons) {
    QPoint at;
    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 100, 30000);
            shot = v.windowShot();
            if (shot.isNull()) return false;
            for (const char* name : icons) {
                const QImage icon = QImage(QString(RAUMSCHAU_ICONS) + "/" + name)
                                        .convertToFormat(QImage::Format_ARGB32);
                at = findIconIn(shot, icon, QRect(0, 0, shot.width(), 90));
                if (!at.isNull()) return true;
            }
            return false;
        },
        20000));
    if (at.isNull()) {
        if (qEnvironmentVariableIsSet("RAUMSCHAU_PROBES"))
            shot.save(qEnvironmentVariable("RAUMSCHAU_PROBES") + "/werkzeugleiste.png");
        return;
    }
    at += v.geometry().topLeft();
    // The pointer leaves at once: its tool tip would be a window of the
    // viewer's too.
    EXPECT_EQ(QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(at.x()),
                                          QString::number(at.y()), "click", "1", "mousemove",
                                          "--sync", "1270", "790"}),
              0);
}

// The demo job and the documents it names, copied into the folder.
bool copyDemoJob(const ProgramFolder& folder) {
    for (const char* name : {"demo.jsjb", "probe.json", "anschluss.json", "stahlrahmen.json"})
        if (!QFile::copy(QString(RAUMSCHAU_DATA) + "/" + name, folder.path(name))) return false;
    return true;
}

// A demo run's environment: no texture folder, no current object, the
// fonts pinned to DejaVu.
QProcessEnvironment demoEnvironment(const ProgramFolder& folder) {
    QProcessEnvironment env = folder.environment();
    env.remove("CSF_MDTVTexturesDirectory");
    env.remove("TROVOBJ");
    env.insert("FONTCONFIG_FILE", pinDejaVuFonts(folder));
    return env;
}

// The demo's window is there and its documents are loaded (at most a
// minute); the log when not.
::testing::AssertionResult demoLoaded(RunningViewer& v, const ProgramFolder& folder) {
    if (!v.findWindow("GUI wird normal gestartet..."))
        return ::testing::AssertionFailure() << folder.log().toStdString();
    if (!waitUntil([&] { return folder.log().contains(" [Info] DocumentWidget: 2 -> Objekte aktualisiert"); },
                   60000))
        return ::testing::AssertionFailure() << folder.log().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(Raumschau, WindowToolBarCloseAndTheGeometryOfTheNextStart) {
    ProgramFolder folder;
    const QString job = folder.job();
    {
        RunningViewer v(folder, {job});
        ASSERT_TRUE(v.findWindow("GUI wird normal gestartet...")) << folder.log().toStdString();
        EXPECT_EQ(v.geometry(), QRect(0, 0, 1000, 600));
        // Let the window draw (its document tab takes its view settings
        // first, slow with software OpenGL under load), then take the screen.
        const QImage firstIcon = QImage(QString(RAUMSCHAU_ICONS) + "/clipping-plane.png")
                                     .convertToFormat(QImage::Format_ARGB32);
        QImage shot;
        waitUntil(
            [&] {
                shot = v.screen();
                return !shot.isNull() && findIcon(shot.convertToFormat(QImage::Format_RGB32),
                                                  firstIcon, QRect(0, 0, 700, 60)) >= 0;
            },
            kWindowWaitMs);
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(folder.path("bildschirm.png")));
        QImage png(folder.path("bildschirm.png"));
        // Grid and view cube are on in the tab: their buttons are checked
        // and show the pictures that switch them off.
        const char* order[] = {"clipping-plane.png", "magnifier.png", "display.png",  "reset.png",
                               "trihedron_off.png",  "grid_off.png",  "settings.png", "camera.png",
                               "help.png",           "check.png"};
        QRect strip(0, 0, 700, 60);
        int last = -1;
        for (const char* name : order) {
            QImage icon = QImage(QString(RAUMSCHAU_ICONS) + "/" + name)
                              .convertToFormat(QImage::Format_ARGB32);
            int x = findIcon(png, icon, strip);
            EXPECT_GT(x, last) << name;
            last = std::max(last, x);
        }
        for (const char* hidden :
             {"list.png", "autozoom.png", "grid_on.png", "trihedron_on.png"}) {
            QImage icon = QImage(QString(RAUMSCHAU_ICONS) + "/" + hidden)
                              .convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(findIcon(png, icon, strip), -1) << hidden;
        }
        // Moved and resized as a window manager would, then closed by it
        // once the viewer has taken the new geometry (and drawn for it).
        // Wider than the window's least width once the status bar shows
        // the grid beside the coordinates (nearly 900 pixels).
        XMoveResizeWindow(v.dpy, v.win, 30, 40, 960, 540);
        XSync(v.dpy, False);
        EXPECT_TRUE(wait_until_idle(int(v.p.processId()), 200, 60000));
        v.requestClose();
        EXPECT_EQ(v.waitForEnd(), 6);
    }
    QString log = folder.log();
    EXPECT_TRUE(log.contains(" [Info] Starte Initialisierung der GUI"));
    EXPECT_TRUE(log.contains(" [Info] Beenden mit Code: 6 angefragt"));
    EXPECT_TRUE(log.contains(" [Info] Speicher Geometrien der GUI"));
    QString stored = readText(folder.path("cfg/trov-GmbH/Raumschau.conf"));
    EXPECT_TRUE(stored.contains("MainWindow_Geometry=")) << stored.toStdString();

    RunningViewer again(folder, {job});
    ASSERT_TRUE(again.findWindow("GUI wird normal gestartet..."));
    EXPECT_EQ(again.geometry(), QRect(30, 40, 960, 540));
    again.requestClose();
    EXPECT_EQ(again.waitForEnd(), 6);
}

TEST(Raumschau, SwitchesChooseTheStartMode) {
    const std::pair<const char*, const char*> modes[] = {
        {"--fullscreen", "GUI wird im Vollbild-Modus gestartet..."},
        {"-f", "GUI wird im Vollbild-Modus gestartet..."},
        {"-m", "GUI wird minimiert gestartet..."},
        {"--minimized", "GUI wird minimiert gestartet..."},
    };
    for (auto [option, line] : modes) {
        ProgramFolder folder;
        RunningViewer v(folder, {option, folder.job()});
        ASSERT_TRUE(v.findWindow(line)) << option << "\n" << folder.log().toStdString();
        v.requestClose();
        EXPECT_EQ(v.waitForEnd(), 6) << option;
    }
}
TEST(Raumschau, DemoJobAsksBeforeClosingAndEndsOnSigterm) {
    ProgramFolder folder;
    ASSERT_TRUE(copyDemoJob(folder));
    // Installed as the demo installs it: the launcher under the viewer's
    // name, the viewer beside it; no current object, so the launcher names
    // no texture folder.
    ASSERT_TRUE(QDir().mkpath(folder.path("EXEC")));
    ASSERT_TRUE(QFile::link(RAUMSCHAU_LAUNCHER, folder.path("EXEC/Raumschau")));
    ASSERT_TRUE(QFile::link(RAUMSCHAU_PROGRAM, folder.path("EXEC/_Raumschau_")));
    const QProcessEnvironment env = demoEnvironment(folder);
    RunningViewer v(folder, {"demo.jsjb"}, folder.path("EXEC/Raumschau"), env);
    ASSERT_TRUE(v.findWindow("GUI wird normal gestartet...")) << folder.log().toStdString();
    EXPECT_NE(v.viewerPid, v.p.processId());
    EXPECT_TRUE(v.title().startsWith("Raumschau Demo")) << v.title().toStdString();
    QString log = folder.log();
    EXPECT_TRUE(log.contains(" [Info] OpenGL > Version 4 gefunden!"));
    EXPECT_TRUE(
        log.contains(" [Info] Aktualisierungen werden durch einen FileWatcher ausgefuert."));
    EXPECT_TRUE(log.contains(" [Info] JSON-Datei: probe.json existiert und kann gelesen werden"));
    // The session file lies in the viewer's temporary folder while it runs.
    QDir tmp(folder.path("tmp"));
    EXPECT_EQ(tmp.entryList({"QVE3DViewer.*"}, QDir::Files).size(), 1);

    // A user's first look: the three documents loaded, the frame's tab in
    // front, its steel textured from Debian's images (not black).
    ASSERT_TRUE(waitUntil(
        [&] { return folder.log().contains(" [Info] DocumentWidget: 2 -> Objekte aktualisiert"); },
        60000))
        << folder.log().toStdString();
    if (!std::string(RAUMSCHAU_TEXTURES).empty()) {
        EXPECT_TRUE(folder.log().contains(
            " [Info] Texturen: CSF_MDTVTexturesDirectory ist nicht gesetzt -> verwende "))
            << folder.log().toStdString();
    }
    EXPECT_FALSE(folder.log().contains("Texturen ist nicht gesetzt"));
    QImage shot, lastShot;
    QPoint column;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 200, 30000);
            shot = v.windowShot();
            column = shot.isNull() ? QPoint() : demoColumn(shot);
            return !column.isNull();
        },
        60000));
    ASSERT_FALSE(column.isNull()) << "keine Stütze im Bild";
    const QPoint onScreen = v.geometry().topLeft() + column;
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (!xdotool.isEmpty()) {
        const QString x = QString::number(onScreen.x()), y = QString::number(onScreen.y());
        // A click on the column selects its row in the tree.
        bool selected = false;
        for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
            EXPECT_EQ(QProcess::execute(xdotool, {"mousemove", "--sync", x, y, "click", "1"}), 0);
            selected = waitUntil(
                [&] {
                    const QImage now = v.windowShot();
                    return !now.isNull() && selectedTreePixels(now) > 200;
                },
                20000);
        }
        EXPECT_TRUE(selected);
        // The right button opens the object menu; "Ausblenden" (the red
        // cross) takes the column away.
        const QImage cross = QImage(QString(RAUMSCHAU_ICONS) + "/cross_small.png")
                                 .convertToFormat(QImage::Format_ARGB32);
        bool gone = false;
        for (int attempt = 0; attempt < 3 && !gone; ++attempt) {
            wait_until_idle(int(v.viewerPid), 200, 30000);
            EXPECT_EQ(QProcess::execute(xdotool, {"mousemove", "--sync", x, y, "click", "3"}), 0);
            Window menu = 0;
            QPoint item;
            if (!waitUntil(
                    [&] {
                        menu = v.otherWindow();
                        if (!menu) return false;
                        XWindowAttributes a;
                        if (!XGetWindowAttributes(v.dpy, menu, &a)) return false;
                        const QImage all = v.screen();
                        item = findIconIn(all.convertToFormat(QImage::Format_RGB32), cross,
                                          QRect(a.x, a.y, std::min(a.width, 60), a.height));
                        return !item.isNull();
                    },
                    20000))
                continue;
            EXPECT_EQ(QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(item.x()),
                                                  QString::number(item.y()), "click", "1"}),
                      0);
            gone = waitUntil(
                [&] {
                    const QImage now = v.windowShot();
                    return !now.isNull() && !steelAt(now, column) && v.otherWindow() == 0;
                },
                20000);
        }
        EXPECT_TRUE(gone);
        // The picture the user sees now: overview with its red band, tree,
        // property table, the frame upright with its steel, one column gone.
        wait_until_idle(int(v.viewerPid), 300, 30000);
        shot = v.windowShot();
        ASSERT_FALSE(shot.isNull());
        shot.save(folder.path("demo.png"));
        // The golden's steel is textured with Debian's images.
        if (!std::string(RAUMSCHAU_TEXTURES).empty()) compareWindowWithGolden(shot, "demo.png");

        // The user zooms in with the wheel over the frame, switches the
        // grid off and opens and closes the clip-plane dialog, all by the
        // tool bar's buttons.
        const QPoint middle = v.geometry().topLeft() + QPoint(shot.width() * 2 / 3, shot.height() / 2);
        for (int step = 0; step < 3; ++step) {
            wait_until_idle(int(v.viewerPid), 100, 30000);
            EXPECT_EQ(QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(middle.x()),
                                                  QString::number(middle.y()), "click", "4"}),
                      0);
        }
        clickToolButton(v, xdotool, {"grid_off.png", "grid_on.png"});
        // The clip-plane dialog comes as a window of its own and goes again.
        bool opened = false, closed = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            clickToolButton(v, xdotool, {"clipping-plane.png"});
            opened = waitUntil([&] { return v.otherWindow() != 0; }, 20000);
        }
        EXPECT_TRUE(opened);
        // Without a window manager the dialog opens over the tool bar: the
        // user moves it aside first.
        if (const Window dialog = v.otherWindow()) {
            EXPECT_EQ(QProcess::execute(xdotool, {"windowmove", QString::number(dialog), "620",
                                                  "380"}),
                      0);
        }
        for (int attempt = 0; attempt < 3 && opened && !closed; ++attempt) {
            clickToolButton(v, xdotool, {"clipping-plane.png"});
            closed = waitUntil([&] { return v.otherWindow() == 0; }, 20000);
        }
        EXPECT_TRUE(closed);
        // The picture as the user leaves it, with the pointer out of the way.
        EXPECT_EQ(QProcess::execute(xdotool, {"mousemove", "--sync", "1270", "790"}), 0);
        wait_until_idle(int(v.viewerPid), 300, 30000);
        lastShot = v.windowShot();
        EXPECT_FALSE(lastShot.isNull());
        EXPECT_FALSE(steelAt(lastShot, column));
    }

    // Closing asks; Return takes the default answer, Cancel. The viewer may
    // still be loading the demo's documents: it takes the request, then
    // shows its question, when it gets to them.
    v.requestClose();
    ASSERT_TRUE(waitUntil([&] { return folder.log().contains(" [Info] Beenden mit Code: 6 angefragt"); },
                          60000))
        << folder.log().toStdString();
    ASSERT_TRUE(waitUntil([&] { return v.otherWindow() != 0; }, 60000));
    if (!xdotool.isEmpty()) {
        // Return goes to the window with the focus. The box can still be
        // on its way to the screen (focus refused as BadMatch then): focus
        // it again until it has the focus, and let the viewer take that
        // focus before the key, else the key may reach the main window.
        // A Return that was lost all the same is given once more.
        bool gone = false;
        for (int attempt = 0; attempt < 3 && !gone; ++attempt) {
            Window box = 0;
            EXPECT_TRUE(waitUntil(
                [&] {
                    box = v.otherWindow();
                    return box != 0 && QProcess::execute(xdotool, {"windowfocus", "--sync",
                                                                   QString::number(box)}) == 0;
                },
                60000));
            wait_until_idle(int(v.viewerPid), 200, 30000);
            EXPECT_EQ(QProcess::execute(xdotool, {"key", "Return"}), 0);
            gone = waitUntil([&] { return v.otherWindow() == 0; }, 30000);
        }
        EXPECT_TRUE(gone);
        // Cancel keeps it running: once it has done what the answer asked
        // for and rests, it is still there.
        EXPECT_TRUE(wait_until_idle(int(v.viewerPid), 300, 60000));
        EXPECT_EQ(v.p.state(), QProcess::Running);
        EXPECT_TRUE(QFile::exists(QString("/proc/%1").arg(v.viewerPid)));
        EXPECT_FALSE(readText(folder.path("cfg/trov-GmbH/Raumschau.conf")).contains("Ask_Before"));
    }
    // The launcher's stop reaches the viewer: an orderly end with 6, without
    // a question, also while one may be open. The launcher ends with the
    // library's stop code or the viewer's own, whichever comes first.
    v.p.terminate();
    const int launcherCode = v.waitForEnd();
    EXPECT_TRUE(launcherCode == 255 || launcherCode == 6) << launcherCode;
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile stat(QString("/proc/%1/stat").arg(v.viewerPid));
            // Gone, or ended and not yet collected.
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        },
        60000));
    log = folder.log();
    EXPECT_EQ(log.count(" [Info] Beenden mit Code: 6 angefragt"), 2);
    EXPECT_TRUE(log.contains(" [Info] Loesche temporaere Sitzungs-Datei: "));
    EXPECT_TRUE(tmp.entryList({"QVE3DViewer.*", "Raumschau-Job-*"}, QDir::Files).isEmpty())
        << tmp.entryList().join(' ').toStdString();
    // Every document got its tab with its objects, and keeps its view state
    // in its state file beside it.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            log.contains(QString(" [Info] DocumentWidget: %1 -> Objekte aktualisiert").arg(i)))
            << i;
    EXPECT_FALSE(log.contains("unzulaessiges ObjektModell"));
    for (const char* name : {"probe.json", "anschluss.json", "stahlrahmen.json"})
        EXPECT_TRUE(QFile::exists(folder.path(name) + ".jsst")) << name;
    if (lastShot.isNull()) return;

    // What the user did is in the frame's state file: the right column (id
    // 3) hidden, the camera, the grid off.
    {
        QSettings state(folder.path("stahlrahmen.json.jsst"), QSettings::IniFormat);
        EXPECT_EQ(state.value("3/checkstate").toInt(), 0)
            << readText(folder.path("stahlrahmen.json.jsst")).toStdString();
        EXPECT_EQ(state.value("3/displayed").toString(), "false");
        EXPECT_TRUE(state.childGroups().contains("Camera"));
        state.beginGroup("Camera");
        EXPECT_EQ(state.childKeys().size(), 10);
        state.endGroup();
        EXPECT_EQ(state.value("DEFAULT_VIEW/Grid").toString(), "false");
    }
    // A second start shows the tab as it was left: same camera, the column
    // still hidden, no grid.
    const QStringList firstLogs = QDir(folder.path("tmp")).entryList({"*_QVE3DViewer-Log.txt"});
    RunningViewer again(folder, {"demo.jsjb"}, RAUMSCHAU_PROGRAM, env);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString& name :
                 QDir(folder.path("tmp")).entryList({"*_QVE3DViewer-Log.txt"}, QDir::Files))
                if (!firstLogs.contains(name) &&
                    readText(folder.path("tmp") + "/" + name)
                        .contains(" [Info] DocumentWidget: 2 -> Objekte aktualisiert"))
                    return true;
            return false;
        },
        60000))
        << QDir(folder.path("tmp")).entryList().join(' ').toStdString() << "\n"
        << folder.allLogs().right(3000).toStdString();
    ASSERT_TRUE(waitUntil([&] { return again.lookUpWindow(); }, 60000));
    EXPECT_EQ(QProcess::execute(QStandardPaths::findExecutable("xdotool"),
                                {"mousemove", "--sync", "1270", "790"}),
              0);
    QImage second;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(again.viewerPid), 300, 30000);
            second = again.windowShot();
            return !second.isNull() && second.size() == lastShot.size() &&
                   windowsAlike(second, lastShot);
        },
        60000));
    second.save(folder.path("wieder.png"));
    if (qEnvironmentVariableIsSet("RAUMSCHAU_PROBES")) {
        lastShot.save(qEnvironmentVariable("RAUMSCHAU_PROBES") + "/verlassen.png");
        second.save(qEnvironmentVariable("RAUMSCHAU_PROBES") + "/wieder.png");
    }
    EXPECT_TRUE(windowsAlike(second, lastShot)) << folder.path("wieder.png").toStdString();
    EXPECT_FALSE(steelAt(second, column));
    again.p.terminate();
    again.waitForEnd();
}

TEST(Raumschau, AnOldOpenGlEndsWith11AfterItsMessage) {
    ProgramFolder folder;
    QProcessEnvironment env = folder.environment();
    env.insert("MESA_GL_VERSION_OVERRIDE", "3.3");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(RAUMSCHAU_PROGRAM, {folder.job()});
    ASSERT_TRUE(waitUntil([&] { return folder.log().contains("OpenGL < Version 4"); }, 60000))
        << folder.log().toStdString();
    // The message box waits for its Ok; Return gives it.
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty()) {
        p.kill();
        p.waitForFinished();
        GTEST_SKIP() << "xdotool fehlt";
    }
    // Return goes to the window with the focus: the box's once it is on
    // the screen, has been given the focus and the viewer has taken it. A
    // Return that was lost all the same is given once more.
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        const bool up = !XvfbServer::wait_for_focused_window("Veraltete OpenGL-Version", 60000, true).empty();
        if (up) {
            wait_until_idle(int(p.processId()), 200, 30000);
            QProcess::execute(xdotool, {"key", "Return"});
        }
        ended = p.waitForFinished(30000);
    }
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(p.exitCode(), 11);
    EXPECT_TRUE(folder.log().contains(" [Warnung] OpenGL < Version 4 installiert. Der "
                                      "QVE3DViewer benoetigt mindestens Version 4 oder größer"));
    EXPECT_TRUE(QDir(folder.path("tmp"))
                    .entryList({"QVE3DViewer.*", "Raumschau-Job-*"}, QDir::Files)
                    .isEmpty());
}

namespace {

// Pixels of the view cube with its axes and labels in the lower left
// corner of the demo's default view: anything darker than the warm
// background there.
int cubeCornerPixels(const QImage& shot) {
    int n = 0;
    for (int y = 430; y < 522 && y < shot.height(); ++y)
        for (int x = 262; x < 350 && x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (std::min({qRed(c), qGreen(c), qBlue(c)}) < 190) ++n;
        }
    return n;
}

bool toolBarShows(const QImage& shot, const char* icon) {
    const QImage picture =
        QImage(QString(RAUMSCHAU_ICONS) + "/" + icon).convertToFormat(QImage::Format_ARGB32);
    return findIcon(shot.convertToFormat(QImage::Format_RGB32), picture, QRect(0, 0, 700, 60)) >= 0;
}

} // namespace

TEST(Raumschau, DemoSettingsDialogSwitchesTheCoordinateSystemOff) {
    ProgramFolder folder;
    ASSERT_TRUE(copyDemoJob(folder));
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool fehlt";
    RunningViewer v(folder, {"demo.jsjb"}, RAUMSCHAU_PROGRAM, demoEnvironment(folder));
    ASSERT_TRUE(demoLoaded(v, folder));
    // The frame's tab: its view cube in the corner, Z up, the button that
    // switches the cube off.
    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 200, 30000);
            shot = v.windowShot();
            return !shot.isNull() && cubeCornerPixels(shot) > 300 &&
                   toolBarShows(shot, "trihedronup_off.png");
        },
        60000));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(cubeCornerPixels(shot), 300);

    // The settings button opens the dialog as a window of its own.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        clickToolButton(v, xdotool, {"settings.png"});
        opened = waitUntil([&] { return v.otherWindow() != 0; }, 20000);
    }
    ASSERT_TRUE(opened);
    // The dialog as the user first sees it.
    QImage dialogShot;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 200, 30000);
            const Window dialog = v.otherWindow();
            XWindowAttributes a;
            if (!dialog || !XGetWindowAttributes(v.dpy, dialog, &a)) return false;
            const QImage all = v.screen();
            dialogShot = all.isNull() ? all : all.copy(a.x, a.y, a.width, a.height);
            return !dialogShot.isNull() && a.width >= 300;
        },
        30000));
    ASSERT_FALSE(dialogShot.isNull());
    dialogShot.save(folder.path("einstellungen.png"));
    compareWindowWithGolden(dialogShot, "einstellungen.png");

    // From the tab bar, where the focus starts, Tab Tab reaches the group
    // "Koordinatensystem"; Space unchecks it and Return is OK. The dialog
    // takes the focus first (see the close question of the demo run).
    bool gone = false;
    for (int attempt = 0; attempt < 2 && !gone; ++attempt) {
        Window dialog = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                dialog = v.otherWindow();
                return dialog != 0 && QProcess::execute(xdotool, {"windowfocus", "--sync",
                                                                  QString::number(dialog)}) == 0;
            },
            60000));
        wait_until_idle(int(v.viewerPid), 200, 30000);
        if (attempt == 0) {
            EXPECT_EQ(QProcess::execute(xdotool, {"key", "Tab", "Tab", "space"}), 0);
            wait_until_idle(int(v.viewerPid), 200, 30000);
        }
        EXPECT_EQ(QProcess::execute(xdotool, {"key", "Return"}), 0);
        gone = waitUntil([&] { return v.otherWindow() == 0; }, 30000);
    }
    EXPECT_TRUE(gone);
    EXPECT_TRUE(waitUntil(
        [&] {
            return folder.log().contains(
                " [Info] Einstellungen wurden geaendert und werden neu geladen");
        },
        30000))
        << folder.log().toStdString();
    // Stored for the frame's document, at once.
    QSettings state(folder.path("stahlrahmen.json.jsst"), QSettings::IniFormat);
    EXPECT_EQ(state.value("DEFAULT_VIEW/Trihedron").toString(), "false")
        << readText(folder.path("stahlrahmen.json.jsst")).toStdString();
    // The cube is gone from the view and the button shows "switch on".
    QImage after;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 200, 30000);
            after = v.windowShot();
            return !after.isNull() && cubeCornerPixels(after) < 20 &&
                   toolBarShows(after, "trihedronup_on.png");
        },
        60000));
    ASSERT_FALSE(after.isNull());
    after.save(folder.path("ohne-wuerfel.png"));
    EXPECT_LT(cubeCornerPixels(after), 20) << folder.path("ohne-wuerfel.png").toStdString();
    EXPECT_TRUE(toolBarShows(after, "trihedronup_on.png"));
    EXPECT_FALSE(toolBarShows(after, "trihedronup_off.png"));
    // The launcher's stop: an orderly end without the close question.
    v.p.terminate();
    EXPECT_EQ(v.waitForEnd(), 6);
}

namespace {

// Dark pixels (text) in the left part of the main window's status bar,
// where its transient messages stand.
// That part of the status bar.
QImage statusStrip(const QImage& shot) {
    return shot.copy(3, std::max(0, shot.height() - 20), 327, 17);
}

// Pixels that differ clearly between two strips of the same size.
int stripChanges(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) > 60)
                ++n;
        }
    return n;
}

int statusTextPixels(const QImage& shot) {
    int n = 0;
    for (int y = std::max(0, shot.height() - 20); y < shot.height() - 3; ++y)
        for (int x = 3; x < 330 && x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 110) ++n;
        }
    return n;
}

QString windowTitleOf(Display* dpy, Window w) {
    char* name = nullptr;
    QString t;
    if (XFetchName(dpy, w, &name) && name) {
        t = QString::fromUtf8(name);
        XFree(name);
    }
    return t;
}

} // namespace

TEST(Raumschau, DemoScreenshotDialogWritesThePictureBesideTheDocument) {
    ProgramFolder folder;
    ASSERT_TRUE(copyDemoJob(folder));
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool fehlt";
    RunningViewer v(folder, {"demo.jsjb"}, RAUMSCHAU_PROGRAM, demoEnvironment(folder));
    ASSERT_TRUE(demoLoaded(v, folder));
    // The frame's tab is in front; the load messages have left the status
    // bar once it rests.
    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 300, 30000);
            shot = v.windowShot();
            return !shot.isNull() && !demoColumn(shot).isNull();
        },
        60000));
    ASSERT_FALSE(shot.isNull());
    if (qEnvironmentVariableIsSet("RAUMSCHAU_PROBES"))
        shot.save(qEnvironmentVariable("RAUMSCHAU_PROBES") + "/vor-bildschirmaufnahme.png");
    const QImage statusBefore = statusStrip(shot);

    // The camera button opens "Bildschirmaufnahme" with its preview.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        clickToolButton(v, xdotool, {"camera.png"});
        opened = waitUntil([&] { return v.otherWindow() != 0; }, 20000);
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(windowTitleOf(v.dpy, v.otherWindow()), "Bildschirmaufnahme");
    QImage dialogShot;
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 300, 30000);
            const Window dialog = v.otherWindow();
            XWindowAttributes a;
            if (!dialog || !XGetWindowAttributes(v.dpy, dialog, &a)) return false;
            const QImage all = v.screen();
            dialogShot = all.isNull() ? all : all.copy(a.x, a.y, a.width, a.height);
            // The preview has drawn: the picture's white, not the frame's
            // grey, across the middle of the preview.
            if (dialogShot.isNull() || a.width < 600) return false;
            int white = 0;
            for (int x = 0; x < dialogShot.width(); ++x)
                white += dialogShot.pixel(x, a.height / 3) == qRgb(255, 255, 255);
            return white > a.width / 3;
        },
        30000));
    ASSERT_FALSE(dialogShot.isNull());
    dialogShot.save(folder.path("bildschirmaufnahme.png"));
    if (qEnvironmentVariableIsSet("RAUMSCHAU_PROBES"))
        dialogShot.save(qEnvironmentVariable("RAUMSCHAU_PROBES") + "/bildschirmaufnahme.png");
    compareWindowWithGolden(dialogShot, "bildschirmaufnahme.png");

    // Return is "Bild erstellen": the picture lies beside the document and
    // the status bar reports it.
    bool gone = false;
    // The status bar with a message of its own: text that was not there
    // before the dialog.
    int statusPixels = 0;
    auto lookAtStatus = [&](const QImage& strip) {
        if (strip.isNull() || stripChanges(strip, statusBefore) <= 60) return;
        int dark = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x) {
                const QRgb c = strip.pixel(x, y);
                if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 110) ++dark;
            }
        statusPixels = std::max(statusPixels, dark);
    };
    for (int attempt = 0; attempt < 2 && !gone; ++attempt) {
        Window dialog = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                dialog = v.otherWindow();
                return dialog != 0 && QProcess::execute(xdotool, {"windowfocus", "--sync",
                                                                  QString::number(dialog)}) == 0;
            },
            60000));
        wait_until_idle(int(v.viewerPid), 200, 30000);
        EXPECT_EQ(QProcess::execute(xdotool, {"key", "Return"}), 0);
        // The strip is looked at from the key on: the message may come up
        // as the dialog goes.
        gone = waitUntil(
            [&] {
                lookAtStatus(v.statusShot());
                return v.otherWindow() == 0;
            },
            30000);
    }
    ASSERT_TRUE(gone);
    // The message stands for two seconds.
    waitUntil(
        [&] {
            lookAtStatus(v.statusShot());
            return statusPixels > 60;
        },
        1500);
    EXPECT_GT(statusPixels, 60);
    EXPECT_TRUE(waitUntil(
        [&] {
            return folder.log().contains(
                " [Info] Die interne Bildschirmaufnahme wurde erfolgreich erstellt");
        },
        30000))
        << folder.log().toStdString();
    const QImage picture(folder.path("stahlrahmen.json.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 1771);
    // Steel in the picture, on white (the background is not taken over).
    EXPECT_EQ(picture.pixel(2, 2), qRgb(255, 255, 255));
    // The document's state is written after the message (a loaded machine
    // may take its time over it).
    EXPECT_TRUE(waitUntil(
        [&] {
            const QSettings written(folder.path("stahlrahmen.json.jsst"), QSettings::IniFormat);
            return written.contains("PRINT/Internal") && written.contains("PRINT/Width");
        },
        30000));
    QSettings state(folder.path("stahlrahmen.json.jsst"), QSettings::IniFormat);
    EXPECT_EQ(state.value("PRINT/Width").toDouble(), 15.0)
        << readText(folder.path("stahlrahmen.json.jsst")).toStdString();
    EXPECT_EQ(state.value("PRINT/Internal").toString(), "true");
    // Then the message goes again (the pointer is off the window: no hint
    // takes its place).
    EXPECT_TRUE(waitUntil(
        [&] {
            wait_until_idle(int(v.viewerPid), 200, 30000);
            const QImage now = v.windowShot();
            return !now.isNull() && statusTextPixels(now) < 10;
        },
        20000));
    v.p.terminate();
    EXPECT_EQ(v.waitForEnd(), 6);
}
#endif
