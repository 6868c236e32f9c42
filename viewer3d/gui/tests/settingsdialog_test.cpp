// The colour button and the settings dialog in the test process, on one
// loaded document whose state file and global user settings file lie in
// the test's own folder. Every modal question and the colour dialog are
// answered through the dialog seam, so nothing waits for a user.
#include "qtoccolorbutton.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdialogseam.h"
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocsettings.h"
#include "qtocsettingsdialog.h"
#include "raumschau_env.h"

#include <AIS_InteractiveContext.hxx>
#include <Prs3d_Drawer.hxx>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <deque>
#include <vector>

namespace settingsdialog_test {

using QtOcDialogs::Answer;
using QtOcDialogs::Request;

// Answers the seam's requests from a queue (an empty answer when it runs
// dry: Escape, cancelled) and keeps every request; puts the earlier
// answerer back at the end.
struct SeamAnswers {
    // Copies of the requests in the order they came. Tests index into it and clear it between
    // steps, so that a size of 1 counts one step alone.
    std::vector<Request> asked;
    std::deque<Answer> queue;
    std::function<void(const Request&)> onAsk;
    QtOcDialogs::Answerer previous;
    SeamAnswers() {
        // The lambda holds this pointer, so the object has to stay where it was built while it is
        // installed. setAnswerer hands back the answerer it replaces, and the destructor
        // reinstalls that one. Where two of these are alive together, the inner one must therefore
        // end first, as the block scopes in the tests make sure.
        previous = QtOcDialogs::setAnswerer([this](const Request& r) {
            asked.push_back(r);
            // Runs after the request is recorded and before the queue is looked at, so a hook can
            // still queue the answer to this very request.
            if (onAsk) onAsk(r);
            if (queue.empty()) return Answer{};
            Answer a = queue.front();
            queue.pop_front();
            return a;
        });
    }
    ~SeamAnswers() { QtOcDialogs::setAnswerer(previous); }
    // Queues a reply to a message box; call it before the click that raises the question, because
    // the click does not return until the seam has answered.
    void button(QMessageBox::StandardButton b) {
        Answer a;
        a.button = b;
        queue.push_back(a);
    }
    // Queues a reply to the colour dialog. An invalid QColor stands for a cancelled dialog, which
    // is also what a dry queue amounts to.
    void colour(const QColor& c) {
        Answer a;
        a.color = c;
        queue.push_back(a);
    }
};

// One document "haus.json" with the state file given, the global user
// settings file global.ini beside it, started in this process and shown.
struct OneHouse : ProgramFolder {
    QtOcMainWindow* w = nullptr;
    // Stays -1 until processJob has returned. The tests assert 0 before they touch a document,
    // because state() and stored() rely on the house being loaded.
    int code = -1;
    // job: further groups of the job, after its documents.
    explicit OneHouse(const QByteArray& state = "[Camera]\nScale=1\n",
                      const QByteArray& global = QByteArray(),
                      const QByteArray& job = QByteArray()) {
        // The document, its state file and the global file must exist before processJob runs,
        // since the job only names their paths.
        writeFile(path("haus.json"),
                  "[{\"type\": \"objects\", \"parts\": [{\"id\": 1, \"type\": \"part\", \"prim\": "
                  "\"box\", \"name\": \"Wand\", \"origin\": [0, 0, 0], \"geometry\": [4, 3, "
                  "2]}]}]\n");
        writeFile(path("haus.json.jsst"), state);
        // Tests for null, not for empty: the default argument writes no global.ini at all, while a
        // non-null empty array would create an empty one.
        if (!global.isNull()) writeFile(path("global.ini"), global);
        // The extra job text lands directly behind the [JSON] group, so it has to begin with a
        // group header of its own; bare keys would be read as members of [JSON].
        writeFile(path("auftrag.jsjb"),
                  "[APP]\nAsk_Before_Close=false\nSettings_Path=" + path("global.ini").toUtf8() +
                      "\n[JSON]\n0=" + path("haus.json").toUtf8() + "\n" + job);
        code = controller()->processJob(0, path("auftrag.jsjb"));
        w = controller()->getMainWindow();
        // The wait makes the window really exposed before a test goes on. It is an EXPECT because
        // GoogleTest's fatal assertions cannot be used in a constructor.
        w->showNormal();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
    }
    // Shuts the program part down when the test ends. Dialogs declared after the house are
    // destroyed before this runs, as locals die in reverse order, so none of them outlives the
    // window it was given.
    ~OneHouse() { controller()->onAboutToQuit(); }
    QSettings* state() const { return controller()->documents().at(0)->getStateSettings(); }
    // The state file as it is on disk.
    QString stored(const char* key) const {
        // Opens the file through a QSettings of its own for each call. Values come back as text,
        // so callers compare with "5" or "true", and a missing key gives an empty string.
        QSettings file(path("haus.json.jsst"), QSettings::IniFormat);
        return file.value(key).toString();
    }
};

// Finds a child at any depth by object name and type. T may be a base class: QWidget matches every
// widget, and QPushButton also matches a colour button. A missing child is reported by name
// through EXPECT, since ASSERT cannot be used in a function that returns a value.
template <class T> T* part(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Picks the button by its standard role rather than its caption, so the tests do not depend on the
// language of the button texts.
QAbstractButton* boxButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    return part<QDialogButtonBox>(dialog, "buttonBox")->button(which);
}

} // namespace settingsdialog_test

using namespace settingsdialog_test;

// --- Colour button ---------------------------------------------------------------

TEST(ColorButton, TheColourDialogDecidesWhatTheButtonHoldsAndReports) {
    struct Case {
        const char* held;     // given to setColor before the click
        QColor answer;        // the colour dialog's answer (invalid: cancelled)
        const char* caption;  // the caption afterwards
        const char* reported; // colorChanged's text, null: not emitted
        QColor initial;       // what the colour dialog opened with
    };
    // Accepting the colour already held is still reported, while cancelling is not. A name such as
    // "red" comes back as "#ff0000". Alpha is dropped: QColor(0, 128, 255, 40) becomes "#0080ff",
    // from 00, 80 and ff.
    const Case cases[] = {
        {"#123456", QColor(), "#123456", nullptr, QColor("#123456")},
        {"#123456", QColor("#123456"), "#123456", "#123456", QColor("#123456")},
        {"red", QColor(Qt::red), "#ff0000", "#ff0000", QColor(Qt::red)},
        {"", QColor(), "", nullptr, QColor()},
        {"", QColor(0, 128, 255, 40), "#0080ff", "#0080ff", QColor()},
    };
    // Seam, button and spy are built anew for each case, so the counts below belong to a single
    // click.
    for (const Case& c : cases) {
        SeamAnswers seam;
        seam.colour(c.answer);
        QWidget parent;
        QtOcColorButton button(&parent);
        button.setColor(c.held);
        EXPECT_EQ(button.text(), QString(c.held));
        QSignalSpy changed(&button, &QtOcColorButton::colorChanged);
        // A receiver connected later runs after the dialog has closed.
        std::size_t askedBefore = 99;
        // Qt calls receivers in the order they were connected, and the button's own connection is
        // made in its constructor. Finding 1 here shows the dialog was asked before this receiver
        // ran; 0 would mean the reverse order, and the starting value 99 would mean the receiver
        // never ran.
        QObject::connect(&button, &QPushButton::clicked, [&] { askedBefore = seam.asked.size(); });
        button.click();
        ASSERT_EQ(seam.asked.size(), 1u) << c.held;
        const Request& r = seam.asked[0];
        EXPECT_EQ(r.kind, QtOcDialogs::Kind::Color);
        EXPECT_EQ(r.title, QString::fromUtf8("Farbe auswählen..."));
        EXPECT_EQ(r.parent, &button);
        // Validity is compared first: an empty caption must open the dialog without an initial
        // colour, and there is then no colour to compare.
        EXPECT_EQ(r.initial.isValid(), c.initial.isValid()) << c.held;
        if (c.initial.isValid()) {
            EXPECT_EQ(r.initial, c.initial) << c.held;
        }
        EXPECT_EQ(askedBefore, 1u) << c.held;
        EXPECT_EQ(button.text(), QString(c.caption)) << c.held;
        EXPECT_EQ(button.color(), QString(c.caption)) << c.held;
        if (c.reported) {
            ASSERT_EQ(changed.size(), 1) << c.held;
            EXPECT_EQ(changed[0][0].toString(), QString(c.reported));
        } else {
            EXPECT_EQ(changed.size(), 0) << c.held;
        }
    }
}

TEST(ColorButton, SetColorShowsTheColourAndEmitsNothing) {
    QtOcColorButton button;
    QSignalSpy changed(&button, &QtOcColorButton::colorChanged);
    button.setColor("#00ff00");
    EXPECT_EQ(button.text(), "#00ff00");
    // Samples the middle of a 16 by 16 picture, away from a possible border. The null check comes
    // first because a null image has no pixel to read.
    const QImage picture = button.icon().pixmap(QSize(16, 16)).toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.pixel(8, 8)), QColor("#00ff00"));
    // Kept as given, unchecked; no picture for what names no colour.
    button.setColor("keine Farbe");
    EXPECT_EQ(button.color(), "keine Farbe");
    EXPECT_EQ(button.text(), "keine Farbe");
    EXPECT_TRUE(button.icon().isNull());
    button.setColor("");
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_TRUE(button.icon().isNull());
    // The spy has been listening since before the first setColor, so this covers all three calls
    // above.
    EXPECT_EQ(changed.size(), 0);
    // The captioned form makes no connection: a click asks for nothing.
    SeamAnswers seam;
    QtOcColorButton plain("Farbe");
    plain.click();
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(plain.text(), "Farbe");
}

// --- Settings dialog -------------------------------------------------------------

TEST(SettingsDialog, TheFormAsBuiltWithTheShippedDefaults) {
    // The state file given holds just the camera group, so the values expected below come from the
    // program's defaults.
    OneHouse h;
    ASSERT_EQ(h.code, 0);
    QtOcSettingsDialog d(0, h.w);
    EXPECT_EQ(d.objectName(), "QtOcSettingsDialog");
    EXPECT_EQ(d.windowTitle(), "Einstellungen");
    auto* tabs = part<QTabWidget>(&d, "tabWidget");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), "Aussehen");
    EXPECT_EQ(tabs->tabText(1), "Steuerung");
    // Not user settings: hidden with their labels; rendering keeps its
    // textures and margin.
    for (const char* name : {"hsMouseAcceleration", "lblMouseAcceleration", "cbBackfacingModel",
                             "lblBackfacingModel", "cbShadingModel", "lblShadingModel"})
        EXPECT_TRUE(part<QWidget>(&d, name)->isHidden()) << name;
    // isHidden() is used rather than isVisible() because the dialog is never shown here:
    // isVisible() would be false for every child, while isHidden() is true just for widgets hidden
    // explicitly.
    for (const char* name : {"gbRendering", "cbUseTextures", "sbViewMargin", "gbTrihedron",
                             "pbTrihedronLabel", "gbOverView", "cbRotationPoint"})
        EXPECT_FALSE(part<QWidget>(&d, name)->isHidden()) << name;
    // The document's values on the controls.
    EXPECT_EQ(part<QPushButton>(&d, "pbBGLower")->text(), "#efebdc");
    EXPECT_EQ(part<QPushButton>(&d, "pbObjectSelect")->text(), "#ffff00");
    EXPECT_EQ(part<QSlider>(&d, "hsTrihedronScale")->value(), 3);
    EXPECT_EQ(part<QComboBox>(&d, "cbTrihedronPos")->currentText(), "Unten Links");
    EXPECT_EQ(part<QSpinBox>(&d, "sbViewMargin")->suffix(), " %");
    EXPECT_TRUE(part<QGroupBox>(&d, "gbTrihedron")->isChecked());
    EXPECT_EQ(part<QLabel>(&d, "lblOverViewBG")->text(), "Hintergrund                ");
    EXPECT_FALSE(d.isChanged());
    // The keys carried: the 23 of the controls and the three without one.
    const QStringList keys = d.pendingValues().keys();
    EXPECT_EQ(keys.size(), 26) << keys.join(' ').toStdString();
    for (const char* key : {"CONTROL/Rubberband_Mode", "DEFAULT_VIEW/Grid", "DEFAULT_VIEW/AutoZoom",
                            "CONTROL/Mouse_Acceleration", "OVERVIEW/Margin"})
        EXPECT_TRUE(keys.contains(key)) << key;
    for (const char* key : {"DEFAULT_VIEW/Screenshot", "DEFAULT_VIEW/MSAA", "OVERVIEW/Height",
                            "PRINT/DPI", "DEFAULT_VIEW/Grid_User"})
        EXPECT_FALSE(keys.contains(key)) << key;
    // What's-this texts as the help expects them, the one odd link kept.
    EXPECT_TRUE(part<QWidget>(&d, "sbViewMargin")
                    ->whatsThis()
                    .contains("<a href=\"#settings.html#darstellung\">"));
    EXPECT_TRUE(part<QWidget>(&d, "cbRotationMode")
                    ->whatsThis()
                    .endsWith("Steuerung</span></a><br/></p></body></html>"));
    EXPECT_EQ(d.whatsThis(),
              "<html><head/><body><p>Der Einstellungs-Dialog erlaubt das Setzen von "
              "Nutzer-spezifischen Konfigurationen, sowie den Import und Export dieser. "
              "</p><p>Mehr dazu: <a href=\"settings.html\"><span style=\" text-decoration: "
              "underline; color:#0000ff;\">Einstellungen</span></a></p></body></html>");
    // Unchecking the label only disables its colour; the group's check
    // disables everything in it.
    part<QCheckBox>(&d, "cbTrihedronLabel")->setChecked(false);
    EXPECT_FALSE(part<QWidget>(&d, "pbTrihedronLabel")->isEnabled());
    EXPECT_FALSE(part<QWidget>(&d, "pbTrihedronLabel")->isHidden());
    // Qt itself disables the children of a checkable group box when it is unchecked, so
    // cbViewDirection goes grey without being touched directly.
    part<QGroupBox>(&d, "gbTrihedron")->setChecked(false);
    EXPECT_FALSE(part<QWidget>(&d, "cbViewDirection")->isEnabled());
    EXPECT_TRUE(d.isChanged());
    EXPECT_EQ(d.pendingValues().value("DEFAULT_VIEW/Trihedron"), QVariant(false));
}

TEST(SettingsDialog, AKeyTheUserMayNotChangeHidesItsControls) {
    struct Case {
        const char* job;
        std::vector<const char*> hidden, shown;
    };
    // Two keys are enough in the third row because the shading and backfacing controls are hidden
    // by default. The fourth row shows the reverse: Shading_Model_User=true brings out the shading
    // box and its label, and the group stays, while the backfacing box remains hidden.
    const Case cases[] = {
        // The label colour needs both keys; the check box only its own.
        {"[DEFAULT_VIEW]\nTrihedron_Labels_User=false\n",
         {"cbTrihedronLabel", "pbTrihedronLabel"},
         {"gbTrihedron"}},
        {"[COLORS]\nDV_Trihedron_Labels_User=false\n", {"pbTrihedronLabel"}, {"cbTrihedronLabel"}},
        // Rendering goes only with all four of its keys.
        {"[DEFAULT_VIEW]\nUse_Textures_User=false\nMargin_User=false\n",
         {"gbRendering", "cbUseTextures", "sbViewMargin", "lblViewMargin"},
         {"gbColors"}},
        {"[DEFAULT_VIEW]\nUse_Textures_User=false\nShading_Model_User=true\n",
         {"cbUseTextures", "cbBackfacingModel"},
         {"gbRendering", "cbShadingModel", "lblShadingModel"}},
        // Whole groups; the outer ones stay.
        {"[DEFAULT_VIEW]\nTrihedron_User=false\n[OVERVIEW]\nEnabled_User=false\n",
         {"gbTrihedron", "gbOverView"},
         {"gbDefView", "gbColors", "gbRotation"}},
        {"[COLORS]\nDV_Select_User=false\n[CONTROL]\nRotation_Point_User=false\n",
         {"pbObjectSelect", "lblObjectSelect", "cbRotationPoint", "lblRotationPoint"},
         {"pbObjectHighlight", "cbRotationMode"}},
    };
    for (const Case& c : cases) {
        // The permissions are part of the job, so each case starts a house of its own and shuts it
        // down at the end of the round.
        OneHouse h("[Camera]\nScale=1\n", QByteArray(), c.job);
        ASSERT_EQ(h.code, 0) << c.job;
        QtOcSettingsDialog d(0, h.w);
        for (const char* name : c.hidden)
            EXPECT_TRUE(part<QWidget>(&d, name)->isHidden()) << c.job << name;
        for (const char* name : c.shown)
            EXPECT_FALSE(part<QWidget>(&d, name)->isHidden()) << c.job << name;
    }
}

TEST(SettingsDialog, OkStoresEveryCarriedKeyAgainAndOnlyUserKeys) {
    OneHouse h;
    ASSERT_EQ(h.code, 0);
    // Built before the state file is altered, so it carries the old values; the order is what
    // gives the test its meaning.
    QtOcSettingsDialog d(0, h.w);
    // Changed behind the dialog's back after it loaded: OK writes the
    // dialog's values over them.
    h.state()->setValue("COLORS/DV_Select", "#010101");
    h.state()->setValue("CONTROL/Rubberband_Mode", 7);
    h.state()->setValue("DEFAULT_VIEW/Grid", false);
    h.state()->setValue("CONTROL/Mouse_Acceleration", 3);
    h.state()->sync();
    SeamAnswers seam;
    boxButton(&d, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(seam.asked.empty());
    // OK uses the pending values up: they are written and the map is left empty.
    EXPECT_TRUE(d.pendingValues().isEmpty());
    // The colour the dialog loaded when it was built, not the "#010101" set afterwards.
    EXPECT_EQ(h.stored("COLORS/DV_Select"), "#ffff00");
    EXPECT_EQ(h.stored("CONTROL/Rubberband_Mode"), "0");
    EXPECT_EQ(h.stored("DEFAULT_VIEW/Grid"), "true");
    // Not a user setting: the settings service leaves it as it was.
    EXPECT_EQ(h.stored("CONTROL/Mouse_Acceleration"), "3");
}

TEST(SettingsDialog, ANewSelectionColourReachesTheStateFileAndTheView) {
    OneHouse h;
    ASSERT_EQ(h.code, 0);
    QtOcDocumentWidget* tab = controller()->documents().at(0)->widget();
    ASSERT_NE(tab, nullptr);
    // The 3D view has to be up before its interactive context is read below; the short wait after
    // it lets events still queued be handled.
    ASSERT_TRUE(waitUntil([&] { return tab->defaultView()->isVisible(); }));
    QTest::qWait(50);
    SeamAnswers seam;
    seam.colour(QColor("#ff00ff"));
    // The user works the dialog while the tool bar's modal run waits.
    bool worked = false;
    // Queued before trigger(), which does not return while the dialog is open. The timer fires
    // inside the dialog's own event loop, so this lambda plays the user.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QtOcSettingsDialog*>(QApplication::activeModalWidget());
        if (!d) d = h.w->findChild<QtOcSettingsDialog*>();
        // A failed ASSERT leaves this lambda and not the test, which is why worked is set last and
        // checked after trigger() has returned.
        ASSERT_NE(d, nullptr);
        part<QtOcColorButton>(d, "pbObjectSelect")->click();
        EXPECT_EQ(d->pendingValues().value("COLORS/DV_Select").toString(), "#ff00ff");
        // Ends the modal run and so lets trigger() return. The colour must be picked before, while
        // the dialog still takes input.
        boxButton(d, QDialogButtonBox::Ok)->click();
        worked = true;
    });
    // Must listen before trigger(), because the signal has already been sent by the time that call
    // returns.
    QSignalSpy reload(controller(), &QtOcInitHandler::settingsChanged);
    h.w->findChild<QAction*>("actionSettings")->trigger();
    EXPECT_TRUE(worked);
    // The dialog made for the action is gone once the action has ended; the window keeps no closed
    // dialog as a child.
    EXPECT_EQ(h.w->findChild<QtOcSettingsDialog*>(), nullptr);
    ASSERT_EQ(reload.size(), 1);
    EXPECT_EQ(reload[0][0].toInt(), 0);
    EXPECT_EQ(h.stored("COLORS/DV_Select"), "#ff00ff");
    const Handle(AIS_InteractiveContext)& context = tab->defaultView()->context();
    // Reads the style the viewer really uses for selected objects, so the stored key alone does
    // not satisfy the test. With components of 00 and ff, the expected 0.0 and 1.0 are the same in
    // sRGB and in linear RGB.
    Quantity_Color selected = context->HighlightStyle(Prs3d_TypeOfHighlight_Selected)->Color();
    EXPECT_NEAR(selected.Red(), 1.0, 1e-3);
    EXPECT_NEAR(selected.Green(), 0.0, 1e-3);
    EXPECT_NEAR(selected.Blue(), 1.0, 1e-3);
    EXPECT_TRUE(ownLog().contains(" [Info] Einstellungen wurden geaendert und werden neu geladen"));
}

TEST(SettingsDialog, CancelAsksOnlyAfterARecordedChange) {
    OneHouse h;
    ASSERT_EQ(h.code, 0);
    // Unchanged: closes at once.
    {
        SeamAnswers seam;
        QtOcSettingsDialog d(0, h.w);
        // Shown so that isVisible() turning false proves the closing. result() alone would not, as
        // a new QDialog already holds 0, which is Rejected.
        d.show();
        boxButton(&d, QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(seam.asked.empty());
    }
    // A changed margin, or a colour dialog only cancelled: the question;
    // No keeps the dialog open, Yes closes it and nothing is stored.
    for (int how = 0; how < 2; ++how) {
        SeamAnswers seam;
        QtOcSettingsDialog d(0, h.w);
        d.show();
        if (how == 0)
            part<QSpinBox>(&d, "sbViewMargin")->setValue(17);
        else
            part<QtOcColorButton>(&d, "pbBGUpper")->click();
        // Drops the colour request of round 1, so that the size of 1 below counts the closing
        // question in both rounds.
        seam.asked.clear();
        seam.button(QMessageBox::No);
        boxButton(&d, QDialogButtonBox::Cancel)->click();
        ASSERT_EQ(seam.asked.size(), 1u) << how;
        EXPECT_EQ(seam.asked[0].title, "Einstellungs-Dialog abbrechen ?");
        EXPECT_EQ(seam.asked[0].text,
                  QString::fromUtf8("Alle getätigten Einstellungen seit Öffnen des Dialogs "
                                    "gehen verloren.\nSoll wirklich abgebrochen werden ?\n"));
        EXPECT_EQ(seam.asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(seam.asked[0].defaultButton, QMessageBox::No);
        EXPECT_TRUE(d.isVisible()) << how;
        seam.button(QMessageBox::Yes);
        boxButton(&d, QDialogButtonBox::Cancel)->click();
        EXPECT_FALSE(d.isVisible()) << how;
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    // The house's state file was written without this key, so "5" is the default that the program
    // has put there itself; the 17 of round 0 must not have replaced it.
    EXPECT_EQ(h.stored("DEFAULT_VIEW/Margin"), "5");
    // Escape after a change: no question, nothing stored.
    SeamAnswers seam;
    QtOcSettingsDialog d(0, h.w);
    d.show();
    // The key press needs an exposed window. Escape rejects the dialog without going through the
    // Cancel button, so the question tied to that button is not asked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kWindowWaitMs));
    part<QSpinBox>(&d, "sbViewMargin")->setValue(33);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(h.stored("DEFAULT_VIEW/Margin"), "5");
}

TEST(SettingsDialog, StoredValuesOutsideTheControlsAreShownAndRecordedAtTheirBounds) {
    OneHouse h("[DEFAULT_VIEW]\nTrihedron_Scale=99\nMargin=-5\nTrihedron_Position=7\n"
               "Projection_Direction=kaputt\n[OVERVIEW]\nMargin=50\n[CONTROL]\n"
               "Rotation_Acceleration=0\n");
    ASSERT_EQ(h.code, 0);
    QtOcSettingsDialog d(0, h.w);
    const auto& v = d.pendingValues();
    // The control limits what it is given, and the limited value is what gets recorded: a scale of
    // 99 becomes 10, a margin of -5 becomes 0, an acceleration of 0 becomes 1. The overview margin
    // of 50 lies within its range and stays.
    EXPECT_EQ(part<QSlider>(&d, "hsTrihedronScale")->value(), 10);
    EXPECT_EQ(v.value("DEFAULT_VIEW/Trihedron_Scale").toInt(), 10);
    EXPECT_EQ(v.value("DEFAULT_VIEW/Margin").toInt(), 0);
    EXPECT_EQ(v.value("OVERVIEW/Margin").toInt(), 50);
    EXPECT_EQ(v.value("CONTROL/Rotation_Acceleration").toInt(), 1);
    // A combo box does not limit an index. Position 7 names no item, so Qt selects none and
    // reports -1, and that -1 is recorded and later stored.
    EXPECT_EQ(part<QComboBox>(&d, "cbTrihedronPos")->currentIndex(), -1);
    EXPECT_EQ(v.value("DEFAULT_VIEW/Trihedron_Position").toInt(), -1);
    // Text where a number belongs: shown as 0 and recorded so.
    EXPECT_EQ(part<QComboBox>(&d, "cbViewDirection")->currentIndex(), 0);
    EXPECT_EQ(v.value("DEFAULT_VIEW/Projection_Direction"), QVariant(0));
    // Values adjusted while loading do not count as a change by the user, so Cancel would not ask
    // here. OK still writes them, and merely confirming the dialog replaces 99 by 10 in the file.
    EXPECT_FALSE(d.isChanged());
    boxButton(&d, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(h.stored("DEFAULT_VIEW/Trihedron_Scale"), "10");
    EXPECT_EQ(h.stored("DEFAULT_VIEW/Trihedron_Position"), "-1");
    EXPECT_EQ(h.stored("DEFAULT_VIEW/Margin"), "0");
}

TEST(SettingsDialog, ImportTakesTheGlobalFileAsItIsAndExportSurvivesCancel) {
    // Lacks most keys; its scale is beyond the slider, which the document
    // already shows at its end.
    OneHouse h("[DEFAULT_VIEW]\nTrihedron_Scale=10\n",
               "[COLORS]\nDV_Select=#010203\n[DEFAULT_VIEW]\nTrihedron_Scale=15\n");
    ASSERT_EQ(h.code, 0);
    SeamAnswers seam;
    QtOcSettingsDialog d(0, h.w);
    d.show();
    // The queue is empty, so the message gets an empty answer; the import has to work whatever its
    // information box returns.
    part<QPushButton>(&d, "pbImport")->click();
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].icon, QMessageBox::Information);
    EXPECT_EQ(seam.asked[0].title, "Einstellungen importieren");
    EXPECT_EQ(seam.asked[0].text, "Einstellungen aus den globalen Nutzereinstellungen importiert!");
    const auto& v = d.pendingValues();
    EXPECT_EQ(v.value("COLORS/DV_Select").toString(), "#010203");
    EXPECT_EQ(part<QPushButton>(&d, "pbObjectSelect")->text(), "#010203");
    // The slider limits the file's 15 to 10, which it already shows, so it has no change to
    // signal. The pending value must be 10 all the same, not the raw 15.
    EXPECT_EQ(v.value("DEFAULT_VIEW/Trihedron_Scale").toInt(), 10);
    // Missing keys: colours empty and not recorded, flags unchecked and
    // recorded where they changed, combo boxes at their first item.
    EXPECT_EQ(part<QPushButton>(&d, "pbBGLower")->text(), "");
    EXPECT_FALSE(v.contains("COLORS/DV_Background_Lower"));
    EXPECT_EQ(v.value("CONTROL/Highlight"), QVariant(false));
    EXPECT_EQ(v.value("DEFAULT_VIEW/Trihedron"), QVariant(false));
    EXPECT_EQ(v.value("DEFAULT_VIEW/Trihedron_Position"), QVariant(0));
    // This key has no control and was carried when the dialog was built. It is gone now because
    // the global file lacks it, so the import replaces the pending values instead of merging into
    // them.
    EXPECT_FALSE(v.contains("DEFAULT_VIEW/Grid"));
    EXPECT_FALSE(d.isChanged());

    // Export writes the shown values into the global file at once; Cancel
    // of its warning writes nothing.
    part<QSpinBox>(&d, "sbOverViewMargin")->setValue(21);
    seam.asked.clear();
    part<QPushButton>(&d, "pbExport")->click();
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seam.asked[0].title, "Einstellungen exportieren");
    EXPECT_EQ(seam.asked[0].defaultButton, QMessageBox::Cancel);
    // The dry queue answered the warning with nothing, which counts as Cancel. The text "21"
    // appears nowhere in the file as first written, so its absence shows that nothing was
    // exported.
    EXPECT_FALSE(readText(h.path("global.ini")).contains("21"));
    seam.button(QMessageBox::Ok);
    part<QPushButton>(&d, "pbExport")->click();
    EXPECT_TRUE(d.isVisible());
    seam.button(QMessageBox::Yes);
    boxButton(&d, QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    QSettings global(h.path("global.ini"), QSettings::IniFormat);
    EXPECT_EQ(global.value("OVERVIEW/Margin").toInt(), 21);
    EXPECT_EQ(global.value("COLORS/DV_Select").toString(), "#010203");
    // The shown 10 was exported over the file's former 15.
    EXPECT_EQ(global.value("DEFAULT_VIEW/Trihedron_Scale").toInt(), 10);
    // The document is not changed.
    EXPECT_EQ(h.stored("OVERVIEW/Margin"), "5");
    EXPECT_EQ(h.stored("COLORS/DV_Select"), "#ffff00");
}

TEST(SettingsDialog, RestoreDefaultsTurnsTheCloseQuestionBackOnEvenWhenCancelled) {
    OneHouse h("[COLORS]\nDV_Select=#010203\n[PRINT]\nDPI=600\n");
    ASSERT_EQ(h.code, 0);
    QSettings* registry = controller()->settings()->registrySettings();
    // Set to false first, so that the "true" found at the end can only come from the restore.
    registry->setValue("GUI/Ask_Before_Close", false);
    SeamAnswers seam;
    QtOcSettingsDialog d(0, h.w);
    d.show();
    EXPECT_EQ(d.pendingValues().value("COLORS/DV_Select").toString(), "#010203");
    // Cancel in the question: nothing happens.
    seam.button(QMessageBox::Cancel);
    boxButton(&d, QDialogButtonBox::RestoreDefaults)->click();
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].title, QString::fromUtf8("Einstellungen zurücksetzen."));
    EXPECT_EQ(seam.asked[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(seam.asked[0].defaultButton, QMessageBox::Cancel);
    EXPECT_EQ(registry->value("GUI/Ask_Before_Close").toBool(), false);
    seam.button(QMessageBox::Ok);
    boxButton(&d, QDialogButtonBox::RestoreDefaults)->click();
    EXPECT_EQ(part<QPushButton>(&d, "pbObjectSelect")->text(), "#ffff00");
    // PRINT/DPI has no control and is not carried after loading. The restore adds it with 300, in
    // place of the 600 in the state file, but leaves PRINT/EXT out.
    EXPECT_EQ(d.pendingValues().value("PRINT/DPI").toInt(), 300);
    EXPECT_FALSE(d.pendingValues().contains("PRINT/EXT"));
    EXPECT_FALSE(d.isChanged());
    // No question now: the restore is not a change of the user's.
    seam.asked.clear();
    boxButton(&d, QDialogButtonBox::Cancel)->click();
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    QSettings conf(registry->fileName(), QSettings::NativeFormat);
    EXPECT_EQ(conf.value("GUI/Ask_Before_Close").toString(), "true");
    // The restored document values were merely pending, so Cancel drops them and the old colour
    // stays. The close question, in contrast, was written at once and survives.
    EXPECT_EQ(h.stored("COLORS/DV_Select"), "#010203");
    // This store does not belong to the house's own files, so the key is taken out again to keep
    // it from reaching later tests.
    registry->remove("GUI/Ask_Before_Close");
    registry->sync();
}

TEST(SettingsDialog, WithoutADocumentNoDialogOpens) {
    OneHouse h;
    ASSERT_EQ(h.code, 0);
    // A window without tabs: no document to store into.
    QtOcMainWindow bare;
    bare.initialize();
    int opened = 0;
    QTimer guard;
    // Closes and counts a modal window that should not have come up. The timer also fires inside a
    // dialog's event loop, so a wrong dialog makes the test fail instead of leaving it waiting.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++opened;
            modal->close();
        }
    });
    guard.start(50);
    QSignalSpy reload(controller(), &QtOcInitHandler::settingsChanged);
    bare.onSettings();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(bare.findChild<QtOcSettingsDialog*>(), nullptr);
    EXPECT_EQ(reload.size(), 0);
    EXPECT_TRUE(
        ownLog().contains(" [Warnung] Konnte das Dokument zu der aktuellen Ansicht nicht holen"));
}

// --- Without an answerer: Qt's own dialogs ---------------------------------------

namespace settingsdialog_test {

// Runs action on the first modal window of type T that comes up within ms
// (during the caller's modal run) and sets seen; nothing when none came.
template <class T>
void whenModal(const std::function<void(T*)>& action, bool* seen, int ms = kWindowWaitMs) {
    // On the heap because this function returns before the timer fires; the timer deletes itself
    // when it is done.
    auto* poll = new QTimer;
    QElapsedTimer clock;
    clock.start();
    // Captures by value, so action is copied and may be a temporary of the caller. The target of
    // seen, and whatever action refers to, must live until the modal run is over.
    QObject::connect(poll, &QTimer::timeout, [=]() mutable {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        // A modal window of another type gives null here as well, so polling goes on until the
        // right one comes or ms have passed. After that seen stays false.
        if (!modal && clock.elapsed() < ms) return;
        // Stopped before action runs: if action spins an event loop, another tick would otherwise
        // handle the same window twice. deleteLater() is used because the timer is still in the
        // middle of emitting its signal.
        poll->stop();
        poll->deleteLater();
        if (!modal) return;
        *seen = true;
        action(modal);
    });
    poll->start(20);
}

} // namespace settingsdialog_test

TEST(ColorButton, WithoutAnAnswererQtsOwnColourDialogAsks) {
    QtOcColorButton button;
    button.setColor("#102030");
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, kWindowWaitMs));
    bool seen = false;
    QColor initial;
    // Armed before click(), which blocks until the dialog has closed.
    whenModal<QColorDialog>(
        [&](QColorDialog* dialog) {
            // Qt's own dialog is a widget, so it can be found as the active modal widget and
            // worked from here; a native one could not.
            EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Farbe auswählen..."));
            initial = dialog->currentColor();
            dialog->setCurrentColor(QColor("#336699"));
            dialog->accept();
        },
        &seen);
    button.click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(initial, QColor("#102030"));
    EXPECT_EQ(button.text(), "#336699");
}

TEST(SettingsDialog, WithoutAnAnswererCancelAsksInQtsOwnBox) {
    OneHouse h;
    ASSERT_EQ(h.code, 0);
    QtOcSettingsDialog d(0, h.w);
    d.show();
    // Gives Cancel a recorded change to ask about.
    part<QSlider>(&d, "hsRotationAcceleration")->setValue(4);
    bool seen = false;
    whenModal<QMessageBox>(
        [&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Einstellungs-Dialog abbrechen ?");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            EXPECT_EQ(box->parentWidget(), &d);
            // Closes the box and so lets the blocked click() on Cancel go on with Yes as the
            // answer.
            box->button(QMessageBox::Yes)->click();
        },
        &seen);
    boxButton(&d, QDialogButtonBox::Cancel)->click();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The default is still stored; the 4 set on the slider was thrown away with the dialog.
    EXPECT_EQ(h.stored("CONTROL/Rotation_Acceleration"), "10");
}
