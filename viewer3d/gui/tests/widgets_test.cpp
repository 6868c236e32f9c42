// The splash screen's progress line and the status bar's coordinate
// display, as tables of inputs and what they show.
#include "qtocinithandler.h"
#include "qtocsplash.h"
#include "qtocviewcoordinatewidget.h"
#include "raumschau_env.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QLabel>

TEST(Splash, ProgressLineTable) {
    QtOcSplash splash;
    EXPECT_EQ(splash.pixmap().size(), QSize(282, 200));
    // The rows cover messages that are empty, non-ASCII or carry Qt placeholders. "Teil %1 von %2"
    // must come through untouched: were the text run through a further arg() after the message
    // went in, the numbers would land in its %1 and %2.
    struct Case {
        int index, percent;
        QString msg, shown;
    } cases[] = {
        {1, 50, "", "Dokument 1 : 50 % - "},
        {0, 10, "Übersetzung der Daten initialisiert",
         "Dokument 0 : 10 % - Übersetzung der Daten initialisiert"},
        {-2, -5, "", "Dokument -2 : -5 % - "},
        {3, 100, "Teil %1 von %2", "Dokument 3 : 100 % - Teil %1 von %2"},
    };
    for (const Case& c : cases) {
        splash.onProgress(c.index, c.percent, c.msg);
        EXPECT_EQ(splash.message(), c.shown) << c.shown.toStdString();
    }
    // The slot also takes two arguments, as the progress signal may send.
    ASSERT_TRUE(QMetaObject::invokeMethod(&splash, "onProgress", Q_ARG(int, 2), Q_ARG(int, 7)));
    // With the message left out the line matches that of an empty one, so the " - " at its end
    // stays.
    EXPECT_EQ(splash.message(), "Dokument 2 : 7 % - ");
}

TEST(Splash, TakesAGivenPictureInsteadOfItsOwn) {
    QPixmap own(40, 30);
    own.fill(Qt::red);
    QtOcSplash splash(&own);
    EXPECT_EQ(splash.pixmap().size(), QSize(40, 30));
    EXPECT_EQ(splash.pixmap().toImage().pixel(5, 5), QColor(Qt::red).rgb());
}

namespace {

// Finds the child widgets by object name, so the names are part of what is tested. findChild gives
// null for a renamed child and the helpers would then dereference it.
struct Coordinates {
    QtOcViewCoordinateWidget w;
    QString text(const char* name) const { return w.findChild<QDoubleSpinBox*>(name)->text(); }
    bool gridShown() const {
        // isHidden() is asked, not isVisible(): the widget is never shown here, and isVisible() is
        // false for each child of an unshown parent.
        bool label = !w.findChild<QLabel*>("gLbl")->isHidden();
        bool value = !w.findChild<QDoubleSpinBox*>("gValue")->isHidden();
        EXPECT_EQ(label, value);
        return label && value;
    }
};

} // namespace

TEST(CoordinateWidget, MousePositionTable) {
    Coordinates c;
    EXPECT_FALSE(c.gridShown());
    EXPECT_FALSE(c.w.isEnabled());
    struct Case {
        double x, y, z;
        const char *sx, *sy, *sz;
    } cases[] = {
        {1.234, -2.5, 0, "1.23", "-2.50", "0.00"},
        {12345.678, -12345.678, 9999.004, "9999.00", "-9999.00", "9999.00"},
        {0.005, -0.004, 7.125, "0.01", "0.00", "7.13"},
    };
    // Shows rounding to two places and the limits: 12345.678 stops at 9999.00, 9999.004 rounds
    // down to it, and -0.004 shows as 0.00 without a minus sign.
    for (const Case& k : cases) {
        c.w.mouseXYZUpdated(k.x, k.y, k.z);
        EXPECT_EQ(c.text("mxDSB").toStdString(), k.sx);
        EXPECT_EQ(c.text("myDSB").toStdString(), k.sy);
        EXPECT_EQ(c.text("mzDSB").toStdString(), k.sz);
    }
}

TEST(CoordinateWidget, GridDisplayTable) {
    Coordinates c;
    // The value is taken over even while the display stays hidden, so 0.50 can be read although
    // nothing is shown.
    c.w.gridUpdated(0.5, false);
    EXPECT_FALSE(c.gridShown());
    EXPECT_EQ(c.text("gValue"), "0.50");
    c.w.gridUpdated(2, true);
    EXPECT_TRUE(c.gridShown());
    EXPECT_EQ(c.text("gValue"), "2.00");
    EXPECT_EQ(c.w.findChild<QLabel*>("gLbl")->text(), "Gitter:");
    c.w.gridUpdated(7, false);
    EXPECT_FALSE(c.gridShown());
    // Called by name without arguments, the slot falls back to its defaults, which show the grid
    // with a value of 0.
    ASSERT_TRUE(QMetaObject::invokeMethod(&c.w, "gridUpdated"));
    EXPECT_TRUE(c.gridShown());
    EXPECT_EQ(c.text("gValue"), "0.00");
}

TEST(CornerWidget, ShowsTheMouseControlsAndTakesNoInput) {
    QtOcViewCornerWidget w;
    EXPECT_EQ(w.objectName(), "QtOcViewCornerWidget");
    EXPECT_FALSE(w.isEnabled());
    EXPECT_EQ(w.maximumWidth(), 435);
    auto* label = w.findChild<QLabel*>("lblControlHelp");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(
        "Verschieben: Umschalt + Links | Rotieren: Alt + Links | Zoom: Scroll-Rad"));
    // The whole hint shows in the label's font: laid out at the widest the
    // corner gives it, the label holds the text's width.
    const int text = label->fontMetrics().horizontalAdvance(
        "Maus-Steuerung - Verschieben: Umschalt + Links | Rotieren: Alt + Links | Zoom: Scroll-Rad");
    w.resize(w.maximumWidth(), 18);
    // The widget is not shown, so no event would run the layout; activate() forces it and gives
    // the label its real width before it is measured.
    w.layout()->activate();
    EXPECT_GE(label->width(), text);
    // Keeps the hint from fitting merely because its font was made too small to read.
    EXPECT_GE(label->font().pointSizeF(), 6.0);
    EXPECT_TRUE(w.whatsThis().contains("href=\"controls.html\""));
    EXPECT_EQ(w.toolTip(), "Kurz-Hilfe zur Steuerung");
}

// Qt's own texts in the viewer's dialogs are German, whatever the machine's
// language: the buttons of a dialog as the settings dialog has them.
TEST(Translations, QtsDialogButtonsAreGerman) {
    // Must come before the dialog box is built, since the buttons take their texts when they are
    // created.
    ASSERT_GE(QtOcInitHandler::installTranslations(qApp), 1) << "qtbase_de.qm fehlt (qttranslations5-l10n)";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults);
    // The & marks the keyboard shortcut and may sit anywhere in a translation, so it is removed
    // before comparing.
    const QString cancel = box.button(QDialogButtonBox::Cancel)->text().remove('&');
    const QString restore = box.button(QDialogButtonBox::RestoreDefaults)->text().remove('&');
    EXPECT_EQ(cancel, "Abbrechen");
    EXPECT_FALSE(restore.contains("Restore")) << restore.toStdString();
    EXPECT_EQ(QLocale().language(), QLocale::German);
}
