// The built-in defaults as a file (groups, line ends, companions) and as
// the settings answer them, the user flags, the registry settings' place,
// and what a document index gets while no document has a state file.
#include "qtocsettings.h"
#include "raumschau_env.h"
#include "raumschau_resources.h"

#include <QSettings>

namespace {

QByteArray defaultsFile() {
    raumschauInitResources();
    QFile f(":/defaults.ini");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Defaults, FileHasTheGroupsInOrderWithCrLfAndACompanionPerUserKey) {
    QByteArray raw = defaultsFile();
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_FALSE(raw.endsWith('\n'));
    EXPECT_EQ(raw.count('\n'), raw.count("\r\n"));
    QStringList groups;
    QSet<QString> keys;
    QString group;
    for (const QByteArray& line : raw.split('\n')) {
        QString l = QString::fromUtf8(line).remove('\r');
        if (l.startsWith('[')) {
            group = l.mid(1, l.size() - 2);
            groups << group;
        } else if (l.contains('=')) {
            keys << group + "/" + l.section('=', 0, 0);
        }
    }
    EXPECT_EQ(groups.join(',').toStdString(),
              "APP,PRINT,STATE,COLORS,CONTROL,DEFAULT_VIEW,OVERVIEW,TREEVIEW,EXTRAVIEW");
    // Keys the user may change per document carry their flag; the others
    // carry none.
    const char* flagged[] = {"PRINT/Internal",
                             "PRINT/Width",
                             "PRINT/DPI",
                             "COLORS/DV_Select",
                             "COLORS/OV_RubberBand",
                             "CONTROL/Mouse_Acceleration",
                             "CONTROL/Highlight",
                             "DEFAULT_VIEW/Projection_Direction",
                             "DEFAULT_VIEW/Grid",
                             "DEFAULT_VIEW/Margin",
                             "DEFAULT_VIEW/AutoZoom",
                             "OVERVIEW/Enabled",
                             "OVERVIEW/Margin"};
    for (const char* k : flagged) {
        EXPECT_TRUE(keys.contains(k)) << k;
        EXPECT_TRUE(keys.contains(QString(k) + "_User")) << k;
    }
    const char* plain[] = {"APP/Title",
                           "APP/Debug_Level",
                           "PRINT/EXT",
                           "STATE/EXT",
                           "DEFAULT_VIEW/Start_Orientation",
                           "DEFAULT_VIEW/Origin",
                           "DEFAULT_VIEW/MSAA",
                           "OVERVIEW/Height",
                           "TREEVIEW/Expand_Under"};
    for (const char* k : plain) {
        EXPECT_TRUE(keys.contains(k)) << k;
        EXPECT_FALSE(keys.contains(QString(k) + "_User")) << k;
    }
    // Flags without a value of their own.
    for (const char* k : {"APP/Settings", "DEFAULT_VIEW/Screenshot", "DEFAULT_VIEW/Clipplanes",
                          "DEFAULT_VIEW/Viewmanager"}) {
        EXPECT_FALSE(keys.contains(k)) << k;
        EXPECT_TRUE(keys.contains(QString(k) + "_User")) << k;
    }
    EXPECT_TRUE(raw.contains("Title=\"\"\r\n"));
    EXPECT_TRUE(raw.contains("EXT=\".jsst\"\r\n"));
    EXPECT_TRUE(raw.contains("DV_Background_Lower=#efebdc\r\n"));
}

TEST(Defaults, SessionValuesTable) {
    QtOcSettings s;
    struct Case {
        const char* key;
        QVariant want;
    } cases[] = {
        {"APP/Title", QString()},
        {"APP/Version", 0.4},
        {"APP/Ask_Before_Close", true},
        {"PRINT/EXT", ".png"},
        {"PRINT/Width", 15.0},
        {"STATE/EXT", ".jsst"},
        {"STATE/Ext", ".jsst"},
        {"colors/dv_select", "#ffff00"},
        {"COLORS/DV_Background_Upper", "#f7f9ef"},
        {"COLORS/OV_RubberBand", "#ff0000"},
        {"CONTROL/Mouse_Acceleration", 10},
        {"DEFAULT_VIEW/Trihedron_Position", 2},
        {"DEFAULT_VIEW/Margin", 5},
        {"DEFAULT_VIEW/MSAA_Samples", 8},
        {"DEFAULT_VIEW/Grid", true},
        {"DEFAULT_VIEW/Origin", false},
        {"OVERVIEW/Height", 100},
        {"TREEVIEW/Expand_Under", 20},
        {"EXTRAVIEW/Enabled", false},
    };
    for (const Case& c : cases) {
        QVariant got = s.getValue(-1, c.key);
        ASSERT_TRUE(got.isValid()) << c.key;
        if (c.want.type() == QVariant::Bool)
            EXPECT_EQ(got.toBool(), c.want.toBool()) << c.key;
        else if (c.want.type() == QVariant::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), c.want.toDouble()) << c.key;
        else if (c.want.type() == QVariant::Int)
            EXPECT_EQ(got.toInt(), c.want.toInt()) << c.key;
        else
            EXPECT_EQ(got.toString(), c.want.toString()) << c.key;
    }
    // A key found nowhere: invalid, which reads as 0, false, "".
    QVariant none = s.getValue(-1, "DEFAULT_VIEW/Gibt_Es_Nicht");
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.toInt(), 0);
    EXPECT_FALSE(QColor(none.toString()).isValid());
}

TEST(Defaults, UserFlagsTable) {
    QtOcSettings s;
    const std::pair<const char*, bool> flags[] = {
        {"COLORS/DV_Select", true},
        {"CONTROL/Mouse_Acceleration", false},
        {"DEFAULT_VIEW/Viewmanager", false},
        {"DEFAULT_VIEW/AutoZoom", false},
        {"DEFAULT_VIEW/Screenshot", true},
        {"DEFAULT_VIEW/Shading_Model", false},
        {"APP/Settings", true},
        {"PRINT/Save_Path", true},
        {"default_view/backfacing_model", false},
    };
    for (auto [key, user] : flags)
        EXPECT_EQ(s.isUserSetting(key), user) << key;
}

TEST(Defaults, ADocumentWithoutStateFileGetsTheDefaultsAndALogLine) {
    QtOcSettings s;
    for (int index : {0, 5}) {
        EXPECT_EQ(s.getValue(index, "DEFAULT_VIEW/Margin").toInt(), 5);
        EXPECT_TRUE(ownLog().contains(
            QString(" [Kritisch] Kann die Zustands-Datei für Dokument %1 nicht finden.")
                .arg(index)))
            << index;
    }
    EXPECT_EQ(s.getValue(0, "COLORS/DV_Highlight").toString(), "#00ffff");
}

TEST(Defaults, RegistrySettingsLieInTheUsersConfigurationFolder) {
    QtOcSettings s;
    QSettings* r = s.registrySettings();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fileName(),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/trov-GmbH/Raumschau.conf");
    EXPECT_EQ(r->organizationName(), "trov-GmbH");
    EXPECT_EQ(r->applicationName(), "Raumschau");
    EXPECT_TRUE(ownLog().contains(" [Info] Hole Grund-Einstellungen aus den Ressourcen"));
}

TEST(Defaults, AMissingDefaultsFileLeavesNoDefaults) {
    QtOcSettings s(":/gibt-es-nicht.ini");
    EXPECT_EQ(s.defaults(), nullptr);
    EXPECT_FALSE(s.getValue(-1, "DEFAULT_VIEW/Margin").isValid());
    EXPECT_FALSE(s.getValue(2, "DEFAULT_VIEW/Margin").isValid());
    EXPECT_TRUE(s.isUserSetting("CONTROL/Mouse_Acceleration"));
    EXPECT_TRUE(ownLog().contains(" [Warnung] Ressource der Grund-Einstellungen aus "
                                  ":/gibt-es-nicht.ini konnten nicht erzeugt werden"));
}
