// The sample documents in a document tab of Raumschau, textures off so
// that plain colours show: pixels at the projected places of members
// (a column, the notch cut from the beam, the foundation; a bolt head, a
// weld, a bar of a mat) and the whole tab against a reviewed picture.
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "raumschau_env.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <V3d_View.hxx>

#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

// A sample document shown by the viewer in this process.
struct ShownSample {
    ProgramFolder folder;
    QtOcDocumentWidget* widget = nullptr;
    QtOcDefaultViewWidget* view = nullptr;
    QtOcObjectModel* model = nullptr;

    explicit ShownSample(const char* document) {
        if (!std::string(RAUMSCHAU_TEXTURES).empty())
            qputenv("CSF_MDTVTexturesDirectory", RAUMSCHAU_TEXTURES);
        const QString path = folder.path(document);
        EXPECT_TRUE(QFile::copy(QString(RAUMSCHAU_DATA) + "/" + document, path));
        QFile job(folder.path("muster.jsjb"));
        EXPECT_TRUE(job.open(QIODevice::WriteOnly));
        job.write("[APP]\nAsk_Before_Close=false\n[DEFAULT_VIEW]\nUse_Textures=false\n[JSON]\n0=" +
                  path.toUtf8() + "\n");
        job.close();
        QtOcInitHandler* controller = QtOcInitHandler::instance();
        EXPECT_EQ(controller->processJob(0, job.fileName()), 0);
        QtOcMainWindow* window = controller->getMainWindow();
        if (!window || !QTest::qWaitForWindowExposed(window, kWindowWaitMs)) return;
        QTabWidget* tabs = window->getDocumentsTabWidget();
        if (tabs->count() != 1) return;
        widget = qobject_cast<QtOcDocumentWidget*>(tabs->widget(0));
        if (!widget) return;
        view = widget->defaultView();
        model = qobject_cast<QtOcObjectModel*>(widget->objectTree()->model());
        // The settings reach the view once it is up; here at once.
        widget->onSettingsChanged();
        QApplication::processEvents();
    }
    ~ShownSample() { QtOcInitHandler::instance()->onAboutToQuit(); }

    // The first row of that name, nested rows included.
    QStandardItem* row(const QString& name, QStandardItem* parent = nullptr) const {
        if (!parent) parent = model->invisibleRootItem();
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem* item = parent->child(r);
            if (item->text() == name) return item;
            if (QStandardItem* found = row(name, item)) return found;
        }
        return nullptr;
    }
    // Every row, nested ones included: their shapes leave or join the view.
    void checkAll(Qt::CheckState state, QStandardItem* parent = nullptr) const {
        if (!parent) parent = model->invisibleRootItem();
        for (int r = 0; r < parent->rowCount(); ++r) {
            parent->child(r)->setCheckState(state);
            checkAll(state, parent->child(r));
        }
    }
    // Looks along the projection, fitted to the box (the whole model when
    // void), and grabs the view's window.
    QImage look(V3d_TypeOfOrientation along, const Bnd_Box& box = Bnd_Box()) const {
        const Handle(V3d_View)& v = view->view();
        v->SetProj(along);
        if (box.IsVoid())
            widget->onFitViews();
        else
            v->FitAll(box, 0.01, Standard_False);
        v->Redraw();
        QApplication::processEvents();
        QImage img = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
        // The probes' pictures for a look by eye.
        if (qEnvironmentVariableIsSet("RAUMSCHAU_PROBES"))
            img.save(qEnvironmentVariable("RAUMSCHAU_PROBES") + QString("/%1.png").arg(++m_looks));
        return img;
    }
    mutable int m_looks = 0;
    QPoint pixel(const gp_Pnt& p) const {
        Standard_Integer x = 0, y = 0;
        view->view()->Convert(p.X(), p.Y(), p.Z(), x, y);
        return QPoint(x, y);
    }
};

Bnd_Box around(const gp_Pnt& p, double half) {
    Bnd_Box box;
    box.Update(p.X() - half, p.Y() - half, p.Z() - half, p.X() + half, p.Y() + half,
               p.Z() + half);
    return box;
}

// The row's solids with their boxes and centres of mass.
struct Piece {
    Bnd_Box box;
    gp_Pnt centre;
};
std::vector<Piece> piecesOf(const QStandardItem* item) {
    std::vector<Piece> pieces;
    Handle(AIS_Shape) shape = itemShape(item);
    if (shape.IsNull()) return pieces;
    for (TopExp_Explorer it(shape->Shape(), TopAbs_SOLID); it.More(); it.Next()) {
        Piece p;
        BRepBndLib::AddOptimal(it.Current(), p.box, Standard_False, Standard_False);
        GProp_GProps props;
        BRepGProp::VolumeProperties(it.Current(), props);
        p.centre = props.CentreOfMass();
        pieces.push_back(p);
    }
    return pieces;
}

// The middle pixel of a 3 x 3 patch whose channels all agree within 12 with
// the middle's: a probe off an edge.
QRgb probe(const QImage& img, QPoint at) {
    EXPECT_TRUE(img.rect().adjusted(1, 1, -1, -1).contains(at)) << at.x() << "," << at.y();
    const QRgb c = img.pixel(at);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb n = img.pixel(at + QPoint(dx, dy));
            EXPECT_LE(std::max({std::abs(qRed(n) - qRed(c)), std::abs(qGreen(n) - qGreen(c)),
                                std::abs(qBlue(n) - qBlue(c))}),
                      12)
                << at.x() + dx << "," << at.y() + dy;
        }
    return c;
}

std::string rgb(QRgb c) {
    return QColor(c).name().toStdString();
}

int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The whole tab, from the front corner, against the reviewed picture in
// golden/: at most 2 % of the pixels may differ by more than 48 in a
// channel (software OpenGL draws edges a little differently between
// versions). RAUMSCHAU_UPDATE_GOLDEN=1 writes the picture anew, for review.
void compareWithGolden(const ShownSample& s, const char* name) {
    s.look(V3d_XnegYnegZpos);
    TempDir dir("raumschau-golden");
    const QString file = QString::fromStdString(dir / "tab.png");
    ASSERT_TRUE(s.view->takeScreenshot(file, 480, 360));
    QImage shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    const QString golden = QString(TROV_TEST_SOURCE_DIR) + "/golden/" + name;
    if (qEnvironmentVariableIntValue("RAUMSCHAU_UPDATE_GOLDEN") == 1) shot.save(golden);
    QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    ASSERT_EQ(shot.size(), expected.size());
    int off = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (distance(shot.pixel(x, y), expected.pixel(x, y)) > 48) ++off;
    EXPECT_LE(off, shot.width() * shot.height() / 50) << name;
}

} // namespace

TEST(DocumentTab, TheSteelFrameShowsItsMembers) {
    ShownSample s("stahlrahmen.json");
    ASSERT_NE(s.model, nullptr);
    QStandardItem* column = s.row("Stütze links");
    QStandardItem* beam = s.row("Riegel");
    QStandardItem* foundations = s.row("Fundamente");
    ASSERT_TRUE(column && beam && foundations);

    // From the front: the column's flange, the notch at the beam's right
    // end, the foundation's face beside the column.
    const gp_Pnt columnCentre = piecesOf(column).at(0).centre;
    const gp_Pnt notch(6.12, 0, 4.25), beamMiddle(3, 0, 4.15), foundation(0.4, 0, -0.6);
    QImage shown = s.look(V3d_Yneg);
    const QPoint pColumn = s.pixel(columnCentre), pNotch = s.pixel(notch),
                 pBeam = s.pixel(beamMiddle), pFoundation = s.pixel(foundation);
    // The same view without the shapes: the background behind them.
    s.checkAll(Qt::Unchecked);
    s.view->view()->Redraw();
    QApplication::processEvents();
    QImage bare = QGuiApplication::primaryScreen()->grabWindow(s.view->winId()).toImage();
    ASSERT_EQ(bare.size(), shown.size());

    // Steel is light blue: green and blue well above red.
    const QRgb c = probe(shown, pColumn);
    EXPECT_GT(distance(c, bare.pixel(pColumn)), 30) << rgb(c);
    EXPECT_GT(qBlue(c), qRed(c) + 20) << rgb(c);
    EXPECT_GT(qGreen(c), qRed(c) + 15) << rgb(c);
    EXPECT_GT(distance(probe(shown, pBeam), bare.pixel(pBeam)), 30) << rgb(shown.pixel(pBeam));
    // Where the half-space took the beam's corner away, the background.
    EXPECT_LE(distance(probe(shown, pNotch), bare.pixel(pNotch)), 6)
        << rgb(shown.pixel(pNotch)) << " " << rgb(bare.pixel(pNotch));
    // The transparent concrete: grey, and not the background.
    const QRgb f = probe(shown, pFoundation);
    EXPECT_GT(distance(f, bare.pixel(pFoundation)), 8) << rgb(f);
    EXPECT_LE(std::abs(qRed(f) - qGreen(f)), 14) << rgb(f);
    EXPECT_LE(std::abs(qGreen(f) - qBlue(f)), 14) << rgb(f);

    s.widget->onDisplayAll();
    compareWithGolden(s, "stahlrahmen.png");
}

TEST(DocumentTab, TheConnectionShowsBoltsWeldsAndMats) {
    ShownSample s("anschluss.json");
    ASSERT_NE(s.model, nullptr);
    QStandardItem* bolts = s.row("Schrauben M16");
    QStandardItem* weld = s.row("Kehlnaht oben");
    QStandardItem* mat = s.row("Matte unten");
    QStandardItem* spring = s.row("Feder Riegelende");
    ASSERT_TRUE(bolts && weld && mat && spring);

    // The top bolt on the beam's side, seen from the beam's far end: the
    // piece of it that stands out furthest in +x is its head. The spring
    // symbol at the beam's end would hide it.
    spring->setCheckState(Qt::Unchecked);
    std::vector<Piece> pieces = piecesOf(bolts);
    ASSERT_FALSE(pieces.empty());
    auto outermost = std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        // Top row, y < 0 first; then the largest x.
        auto key = [](const Piece& p) {
            return std::make_tuple(p.centre.Z() > 2.85 && p.centre.Y() < 0, p.box.CornerMax().X());
        };
        return key(a) < key(b);
    });
    const gp_Pnt head = outermost->centre;
    QImage img = s.look(V3d_Xpos, around(head, 0.04));
    const QRgb b = probe(img, s.pixel(head));
    // The bolts' grey (0.55, 0.55, 0.6) in steel: about equal red and
    // green, not the members' light blue.
    EXPECT_LE(std::abs(qRed(b) - qGreen(b)), 14) << rgb(b);
    EXPECT_GE(qBlue(b) + 4, qRed(b)) << rgb(b);
    EXPECT_GT(qRed(b), 40) << rgb(b);
    spring->setCheckState(Qt::Checked);

    // The upper weld's end face from the front: its orange.
    std::vector<Piece> seam = piecesOf(weld);
    ASSERT_EQ(seam.size(), 1u);
    gp_Pnt face = seam[0].centre;
    face.SetY(seam[0].box.CornerMin().Y());
    img = s.look(V3d_Yneg, around(face, 0.02));
    const QRgb w = probe(img, s.pixel(face));
    EXPECT_GT(qRed(w), qGreen(w) + 30) << rgb(w);
    EXPECT_GT(qGreen(w), qBlue(w) + 20) << rgb(w);

    // The bar of the lower mat nearest to the front, through the
    // transparent foundation: still the bars' rust red.
    pieces = piecesOf(mat);
    ASSERT_FALSE(pieces.empty());
    auto front = std::min_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.box.CornerMin().Y() < b.box.CornerMin().Y();
    });
    gp_Pnt bar = front->centre;
    bar.SetY(front->box.CornerMin().Y());
    img = s.look(V3d_Yneg, around(bar, 0.05));
    const QRgb m = probe(img, s.pixel(bar));
    EXPECT_GT(qRed(m), qBlue(m) + 20) << rgb(m);

    compareWithGolden(s, "anschluss.png");
}
