// raumschau-viewprobe end to end: its pictures checked by pixel probes and
// against a reviewed golden picture, its read-out and its errors.
#include "gui_env.h"
#include "trov_test_dir.h"

#include <QImage>
#include <QProcess>

#include <filesystem>

namespace {

struct ProbeRun : ProgramRun {
    QImage picture; // with shot()
};

ProbeRun probe(const QStringList& args) {
    ProbeRun r;
    // Assigning through the base reference fills only the ProgramRun part; picture stays null
    // unless shot() loads it.
    static_cast<ProgramRun&>(r) = runToEnd(RAUMSCHAU_VIEWPROBE, args);
    return r;
}

// A 320 x 240 picture of the probe with the given options, into dir.
ProbeRun shot(const TempDir& dir, const char* name, QStringList options = {}) {
    QString file = QString::fromStdString(dir / name);
    // The size closes the argument list and is also the window size, so pixel positions in the
    // read-out hold for the picture too. With --shot the program ends by itself. A failed run can
    // leave picture null, hence the tests check code first.
    ProbeRun r = probe(options << "--shot" << file << "320"
                               << "240");
    r.picture = QImage(file);
    return r;
}

// The two numbers after "<label>: " in the read-out.
QPoint readPoint(const QString& out, const QString& label) {
    // Yields (-1, -1) when no line fits, a point outside the picture, so rect().contains() in the
    // tests catches it. The colon belongs to the match: "Riegelmitte" does not pick up a line
    // starting "Riegelmitte Übersicht: ".
    for (const QString& line : out.split('\n')) {
        if (!line.startsWith(label + ": ")) continue;
        QStringList v = line.mid(label.size() + 2).split(' ');
        if (v.size() == 2) return QPoint(v[0].toInt(), v[1].toInt());
    }
    return QPoint(-1, -1);
}

bool nearNamed(QRgb c, const char* name, int tol) {
    QColor w(name);
    return std::abs(qRed(c) - w.red()) <= tol && std::abs(qGreen(c) - w.green()) <= tol &&
           std::abs(qBlue(c) - w.blue()) <= tol;
}

// Between the two background colours (the gradient), give or take a little.
bool isGradientBackground(QRgb c) {
    // Each bound lies 3 beyond the end colours (247, 249, 239) and (239, 235, 220) that the probe
    // sets: red runs from 239 - 3 = 236 to 247 + 3 = 250. New background colours need new bounds
    // here.
    return qRed(c) >= 236 && qRed(c) <= 250 && qGreen(c) >= 232 && qGreen(c) <= 252 &&
           qBlue(c) >= 217 && qBlue(c) <= 242;
}

int countIn(const QImage& img, QRect area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixel(x, y))) ++n;
    return n;
}

} // namespace

TEST(ViewProbe, PictureShowsBackgroundCubeAxesAndTheBeam) {
    TempDir dir("probe");
    ProbeRun r = shot(dir, "rahmen.png");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage& img = r.picture;
    ASSERT_EQ(img.size(), QSize(320, 240));
    EXPECT_TRUE(nearNamed(img.pixel(160, 0), "#f7f9ef", 2));
    EXPECT_TRUE(nearNamed(img.pixel(300, 239), "#efebdc", 2));

    // The cube in the lower left corner with its red, blue and green axes.
    QRect corner(0, 240 - 110, 110, 110);
    auto red = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; };
    auto blue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 90 && qGreen(c) < 120; };
    auto green = [](QRgb c) { return qGreen(c) > 110 && qRed(c) < 90 && qBlue(c) < 90; };
    EXPECT_GT(countIn(img, corner, red), 5);
    EXPECT_GT(countIn(img, corner, blue), 5);
    EXPECT_GT(countIn(img, corner, green), 5);
    // Counter-check in the opposite upper corner: the red counted above belongs to the axes and is
    // not spread over the picture.
    EXPECT_EQ(countIn(img, QRect(200, 0, 120, 110), red), 0);

    // The beam (#d2691e, shaded) at its projected centre.
    QPoint beam = readPoint(r.out, "Riegelmitte");
    ASSERT_TRUE(img.rect().contains(beam)) << r.out.toStdString();
    QRgb c = img.pixel(beam);
    // Shading changes the brightness, so only the order of the channels is checked. Unshaded, 210
    // - 105 = 105 and 105 - 30 = 75 are well above the two margins.
    EXPECT_GT(qRed(c), qGreen(c) + 40);
    EXPECT_GT(qGreen(c), qBlue(c) + 20);

    // The camera: fixed decimals, Z pointing down on the screen.
    EXPECT_TRUE(r.out.contains(QRegExp("Auge: -?\\d+\\.\\d{4} -?\\d+\\.\\d{4} -?\\d+\\.\\d{4}\n")));
    // This is (1, -1, -2) / sqrt(6), the unit up vector for the default orientation 0.
    EXPECT_TRUE(r.out.contains("Oben: 0.4082 -0.4082 -0.8165\n")) << r.out.toStdString();
}

TEST(ViewProbe, ClipPlaneLeavesBackgroundWhereTheCutHalfWas) {
    TempDir dir("probe");
    ProbeRun a = shot(dir, "ganz.png");
    // Cuts at x = 0 and keeps the side x > 0: the plate point at x = -0.3 goes, the beam centre at
    // x = 2.5 stays.
    ProbeRun b = shot(dir, "geschnitten.png", {"--clip", "x", "0", "+"});
    ASSERT_EQ(a.code, 0) << a.err.toStdString();
    ASSERT_EQ(b.code, 0) << b.err.toStdString();
    const QImage &before = a.picture, &after = b.picture;
    // Taken from the cut run but used on both pictures, so both runs must end with the same
    // camera.
    QPoint plate = readPoint(b.out, "Fußplatte");
    ASSERT_TRUE(after.rect().contains(plate)) << b.out.toStdString();
    EXPECT_FALSE(isGradientBackground(before.pixel(plate)));
    EXPECT_TRUE(isGradientBackground(after.pixel(plate)));
    // The beam lies on the kept side.
    QPoint beam = readPoint(b.out, "Riegelmitte");
    EXPECT_EQ(before.pixel(beam), after.pixel(beam));
}

TEST(ViewProbe, MatchesTheReviewedGoldenPicture) {
    TempDir dir("probe");
    ProbeRun r = shot(dir, "golden.png");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage& got = r.picture;
    QImage want(QString(TROV_TEST_SOURCE_DIR) + "/golden/probe_frame.png");
    ASSERT_FALSE(want.isNull());
    ASSERT_EQ(got.size(), want.size());
    // Software OpenGL differs a little between Mesa versions: edges and
    // shading may move, the picture may not.
    int off = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            QRgb g = got.pixel(x, y), w = want.pixel(x, y);
            int d = std::max({std::abs(qRed(g) - qRed(w)), std::abs(qGreen(g) - qGreen(w)),
                              std::abs(qBlue(g) - qBlue(w))});
            // A pixel counts when its worst channel is off by more than 24. Fewer than one in
            // fifty may be, here 320 * 240 / 50 = 1536.
            if (d > 24) ++off;
        }
    EXPECT_LT(off, got.width() * got.height() / 50) << off << " Bildpunkte weichen ab";
}

TEST(ViewProbe, WrittenBRepReadsBackToTheSameView) {
    TempDir dir("probe");
    std::string brep = dir / "rahmen.brep", shot = dir / "b.png";
    // Without --shot the probe would stay in its event loop after writing the BRep file.
    ProbeRun a = probe({"--write-brep", QString::fromStdString(brep), "--shot",
                        QString::fromStdString(dir / "a.png"), "160", "120"});
    ASSERT_EQ(a.code, 0) << a.err.toStdString();
    ASSERT_TRUE(std::filesystem::exists(brep));
    ProbeRun b = probe({"--brep", QString::fromStdString(brep), "--orientation", "0", "--shot",
                        QString::fromStdString(shot), "160", "120"});
    ASSERT_EQ(b.code, 0) << b.err.toStdString();
    // Only the camera lines can be compared: a run with --brep prints no beam or plate position.
    auto camera = [](const QString& out) {
        QStringList keep;
        for (const QString& l : out.split('\n'))
            if (l.startsWith("Auge:") || l.startsWith("Mitte:") || l.startsWith("Oben:")) keep << l;
        return keep;
    };
    // Keeps the next line from passing on two empty lists.
    EXPECT_EQ(camera(a.out).size(), 3);
    EXPECT_EQ(camera(a.out), camera(b.out));
}

TEST(ViewProbe, WrongArgumentsAndUnreadableFiles) {
    const QString usage = "Aufruf: raumschau-viewprobe [--brep DATEI] [Optionen]";
    // Covers a number out of range, text in place of a number, an unknown option, an unknown axis
    // and a missing value.
    const QStringList bad[] = {
        {"--orientation", "8"}, {"--projection", "x"}, {"--bunt"}, {"--clip", "q", "1"}, {"--shot"},
        {"--clip", "x", "eins"}};
    for (const QStringList& args : bad) {
        ProbeRun r = probe(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(usage)) << args.join(' ').toStdString();
    }
    TempDir dir("probe");
    std::string junk = dir / "kaputt.brep";
    FILE* f = fopen(junk.c_str(), "w");
    fputs("kein BRep\n", f);
    fclose(f);
    // One file exists but holds no BRep, the other is missing. Both must end the program before a
    // window opens, so no --shot is needed.
    for (const std::string& name : {junk, dir / "fehlt.brep"}) {
        ProbeRun r = probe({"--brep", QString::fromStdString(name)});
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_TRUE(
            r.err.contains(QString::fromStdString("BRep-Datei kann nicht gelesen werden: " + name)))
            << r.err.toStdString();
    }
}
