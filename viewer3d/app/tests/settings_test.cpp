// The built-in defaults as a file (groups, line ends, companions) and as
// the settings answer them, the user flags, the registry settings' place,
// and what a document index gets while no document has a state file.
#include "qtocdocument.h"
#include "qtocinithandler.h"
#include "qtocsettings.h"
#include "raumschau_env.h"
#include "raumschau_resources.h"

#include <QSettings>
#include <QTemporaryFile>

namespace {

// The resources are registered first, otherwise ":/defaults.ini" might not resolve. A failed open
// gives an empty array, which the caller has to rule out before it checks the content.
QByteArray defaultsFile() {
    raumschauInitResources();
    QFile f(":/defaults.ini");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Reads the raw bytes instead of going through QSettings, which would hide line ends, quotes and
// the order of the groups.
TEST(Defaults, FileHasTheGroupsInOrderWithCrLfAndACompanionPerUserKey) {
    QByteArray raw = defaultsFile();
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_FALSE(raw.endsWith('\n'));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(raw.count('\n'), raw.count("\r\n"));
    QStringList groups;
    QSet<QString> keys;
    QString group;
    for (const QByteArray& line : raw.split('\n')) {
        QString l = QString::fromUtf8(line).remove('\r');
        if (l.startsWith('[')) {
            // Cuts both brackets: "[APP]" has 5 characters, so mid(1, 3) leaves "APP".
            group = l.mid(1, l.size() - 2);
            groups << group;
        } else if (l.contains('=')) {
            // Only the text before the first '=' is the key, so a value may hold further ones.
            // Keys are kept as "GROUP/key", the form in which the settings are asked.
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
        // A flagged key comes as a pair, for example PRINT/Width beside PRINT/Width_User. Whether
        // the flag is true or false doesn't matter here; UserFlagsTable looks at the values.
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
    // These lines are matched with quotes and line end, so a change in how the file is written
    // shows up even if the parsed value stays the same.
    EXPECT_TRUE(raw.contains("Title=\"\"\r\n"));
    EXPECT_TRUE(raw.contains("EXT=\".jsst\"\r\n"));
    EXPECT_TRUE(raw.contains("DV_Background_Lower=#efebdc\r\n"));
}

// Index -1 asks for no particular document. No session has been created on s, so the built-in
// defaults answer. The table asks for STATE/EXT in two spellings and for colors/dv_select in lower
// case, because a lookup must not depend on case.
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
        // The wanted value's type picks the comparison, since an ini file hands its values back as
        // text: "10" has to equal 10, and "false" has to read as false. Doubles get a comparison
        // that tolerates rounding.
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

// The answer is the flag's value, not its presence: CONTROL/Mouse_Acceleration has a _User
// companion in the file and still gives false. DEFAULT_VIEW/Screenshot gives true although it has
// a flag but no value of its own.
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

// An index from 0 up means a document. If there is none with a state file, getValue still answers
// from the defaults and reports the index in the log, so the lookup has to come before the log
// check.
TEST(Defaults, ADocumentWithoutStateFileGetsTheDefaultsAndALogLine) {
    QtOcSettings s;
    // Indices past the documents an earlier test of the program may leave.
    for (int index : {5, 9}) {
        EXPECT_EQ(s.getValue(index, "DEFAULT_VIEW/Margin").toInt(), 5);
        EXPECT_TRUE(ownLog().contains(
            QString(" [Kritisch] Kann die Zustands-Datei für Dokument %1 nicht finden.")
                .arg(index)))
            << index;
    }
    EXPECT_EQ(s.getValue(7, "COLORS/DV_Highlight").toString(), "#00ffff");
}

// Qt puts a user's native settings under XDG_CONFIG_HOME on Linux, as
// organization/application.conf. The expected path is built from the same variable, so the test
// needs it to be set.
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

// The constructor takes another resource path in place of the built-in one. If it can't be loaded,
// defaults() is null and lookups give invalid values, for the session and for a document index
// alike.
TEST(Defaults, AMissingDefaultsFileLeavesNoDefaults) {
    QtOcSettings s(":/gibt-es-nicht.ini");
    EXPECT_EQ(s.defaults(), nullptr);
    EXPECT_FALSE(s.getValue(-1, "DEFAULT_VIEW/Margin").isValid());
    EXPECT_FALSE(s.getValue(2, "DEFAULT_VIEW/Margin").isValid());
    // With no defaults there is no flag to read and the answer is true; with the built-in file the
    // same key gives false.
    EXPECT_TRUE(s.isUserSetting("CONTROL/Mouse_Acceleration"));
    EXPECT_TRUE(ownLog().contains(" [Warnung] Ressource der Grund-Einstellungen aus "
                                  ":/gibt-es-nicht.ini konnten nicht erzeugt werden"));
}

// ------------------------------------------------------ the session layers

namespace {

// A job of the documents a.json and b.json with a seed file, and a state
// file of a.json written before the start.
struct LayeredJob {
    // The paths written into the files come from this folder, so it has to exist before the
    // constructor's body runs.
    ProgramFolder folder;
    // Fetched from the QtOcInitHandler instance, not created here, so the job must not delete it.
    QtOcSettings* s = nullptr;
    // jobExtra is appended after the [APP] lines and has to open with a group header of its own,
    // or its keys would fall into APP. Naming [APP] again is fine, since QSettings merges repeated
    // groups.
    explicit LayeredJob(const QByteArray& jobExtra = QByteArray()) {
        writeFile(folder.path("a.json"), "[]\n");
        writeFile(folder.path("b.json"), "[]\n");
        // Each layer has its own number, so a result tells which one answered: DEFAULT_VIEW/Margin
        // is 5 in the defaults, 7 in the seed and 3 in a.json's state file; OVERVIEW/Margin is 8
        // in the seed and 9 in the job.
        writeFile(folder.path("seed.ini"), "[DEFAULT_VIEW]\nMargin=7\n[OVERVIEW]\nMargin=8\n"
                                           "[TREEVIEW]\nExpand_Under=30\n");
        // Has to exist before processJob opens the documents. The 99 belongs to a key whose user
        // flag is false, so it must never come back from getValue. b.json gets no such file and
        // shows how a new one is filled.
        writeFile(folder.path("a.json.jsst"),
                  "[DEFAULT_VIEW]\nMargin=3\nGrid=false\n[CONTROL]\nMouse_Acceleration=99\n");
        // The numeric keys under [JSON] give the documents' order: a.json is index 0 and b.json
        // index 1, in getValue as in documents().
        writeFile(folder.path("auftrag.jsjb"),
                  "[JSON]\n0=" + folder.path("a.json").toUtf8() +
                      "\n1=" + folder.path("b.json").toUtf8() +
                      "\n[INI]\nPath=" + folder.path("seed.ini").toUtf8() +
                      "\n[OVERVIEW]\nMargin=9\n[APP]\nAsk_Before_Close=false\n" + jobExtra);
        // The 2 is read back later as APP/CLI. EXPECT is used because the ASSERT macros return
        // from the function, which a constructor doesn't allow.
        EXPECT_EQ(QtOcInitHandler::instance()->processJob(2, folder.path("auftrag.jsjb")), 0);
        s = QtOcInitHandler::instance()->settings();
    }
    // Takes the name of the state file, such as "a.json.jsst", not that of the document. QSettings
    // can't be copied or moved, so this works only while the object is created directly in the
    // return statement.
    QSettings stateOf(const char* document) const {
        return QSettings(folder.path(document), QSettings::IniFormat);
    }
};

} // namespace

TEST(Session, DefaultsThenSeedThenJobAndTheStateFileOnlyForUserSettings) {
    LayeredJob j;
    struct Case {
        int index;
        const char* key;
        QVariant want;
    } cases[] = {
        {-1, "DEFAULT_VIEW/Grid", true},   // defaults
        {-1, "DEFAULT_VIEW/Margin", 7},    // seed over defaults
        {-1, "OVERVIEW/Margin", 9},        // job over seed
        {-1, "treeview/expand_under", 30}, // seed, any spelling
        {-1, "APP/CLI", 2},                // the start flags
        {-1, "INI/Path", j.folder.path("seed.ini")},
        {0, "DEFAULT_VIEW/Margin", 3},         // the state file's own value
        {0, "DEFAULT_VIEW/Grid", false},       // kept when the state file was opened
        {1, "DEFAULT_VIEW/Margin", 7},         // copied from the session
        {0, "CONTROL/Mouse_Acceleration", 10}, // flag false: the session answers
        {0, "OVERVIEW/Margin", 9},
        {5, "DEFAULT_VIEW/Margin", 5}, // no such document: the defaults
    };
    // Both sides are compared as text, so a wanted 7 matches a stored "7" and false matches
    // "false".
    for (const Case& c : cases)
        EXPECT_EQ(j.s->getValue(c.index, c.key).toString(), c.want.toString())
            << c.index << " " << c.key;
    EXPECT_TRUE(
        ownLog().contains(" [Kritisch] Kann die Zustands-Datei für Dokument 5 nicht finden."));

    // Stored per document only what the user may change.
    j.s->setValue(0, "CONTROL/Mouse_Acceleration", 50);
    // PRINT/Save_Path has no value in the session, only a true flag, and that is enough for it to
    // be stored. The 50 above is dropped: the file keeps its old 99.
    j.s->setValue(0, "PRINT/Save_Path", "/ablage");
    j.s->setValue(1, "DEFAULT_VIEW/Margin", 12);
    QtOcInitHandler::instance()->documents()[0]->getStateSettings()->sync();
    QtOcInitHandler::instance()->documents()[1]->getStateSettings()->sync();
    QSettings a = j.stateOf("a.json.jsst"), b = j.stateOf("b.json.jsst");
    EXPECT_EQ(a.value("CONTROL/Mouse_Acceleration").toInt(), 99);
    EXPECT_EQ(a.value("PRINT/Save_Path").toString(), "/ablage");
    EXPECT_EQ(j.s->getValue(0, "PRINT/Save_Path").toString(), "/ablage");
    EXPECT_EQ(b.value("DEFAULT_VIEW/Margin").toInt(), 12);
    EXPECT_EQ(j.s->getValue(1, "DEFAULT_VIEW/Margin").toInt(), 12);
    // A new state file gets the view keys with a flag, also a false one.
    EXPECT_EQ(b.value("CONTROL/Mouse_Acceleration").toInt(), 10);
    EXPECT_EQ(b.value("COLORS/DV_Select").toString(), "#ffff00");
    // MSAA has no flag and isn't copied. A flag alone isn't enough either: PRINT/Width has one and
    // stays out too. The _User companions themselves aren't copied.
    EXPECT_FALSE(b.contains("DEFAULT_VIEW/MSAA"));
    EXPECT_FALSE(b.contains("PRINT/Width"));
    EXPECT_FALSE(b.contains("DEFAULT_VIEW/Margin_User"));
    // The session and the defaults stay as they were.
    EXPECT_EQ(j.s->getValue(-1, "DEFAULT_VIEW/Margin").toInt(), 7);
    // Still invalid, although document 0 now has a value: setValue with a document's index doesn't
    // reach the session.
    EXPECT_FALSE(j.s->getValue(-1, "PRINT/Save_Path").isValid());
}

// The job spells the key Ext while the defaults have EXT; the job's value must win all the same.
// The suffix is appended to the whole file name, so b.json becomes b.json_state.
TEST(Session, StateFileSuffixFromTheJob) {
    LayeredJob j("[STATE]\nExt=_state\n");
    QSettings* state = QtOcInitHandler::instance()->documents()[1]->getStateSettings();
    EXPECT_EQ(state->fileName(), j.folder.path("b.json_state"));
    // QSettings delays its writing; sync() brings the file to disk now, so that the check for its
    // existence can hold.
    state->sync();
    EXPECT_TRUE(QFile::exists(j.folder.path("b.json_state")));

    // A suffix needs no leading dot. An empty one, or one with a slash, a backslash or a null
    // character, gives way to ".jsst", so the state file stays beside its document. The null
    // character is added as a QChar because a plain literal would end there.
    const std::pair<QString, const char*> suffixes[] = {
        {"", "/d/haus.json.jsst"},        {".jsst", "/d/haus.json.jsst"},
        {"_state", "/d/haus.json_state"}, {"/../../x", "/d/haus.json.jsst"},
        {"\\..\\x", "/d/haus.json.jsst"}, {QString(".js") + QChar(0) + "st", "/d/haus.json.jsst"},
    };
    for (const auto& [ext, want] : suffixes)
        EXPECT_EQ(QtOcDocument::stateFilePath("/d/haus.json", ext).toStdString(), want)
            << ext.toStdString();
    EXPECT_TRUE(ownLog().contains(" [Warnung] Ungültige Endung der Zustands-Datei: /../../x"));
    // The log shows the null character as a backslash followed by a zero, so the message isn't cut
    // off at that point.
    EXPECT_TRUE(ownLog().contains(" [Warnung] Ungültige Endung der Zustands-Datei: .js\\0st"));
}

// Of the three seeds only version 0.9 counts as newer than the program. 0.5 passes without a
// warning, and so does a seed that names no version.
TEST(Session, SeedVersionWarningAndCounts) {
    ProgramFolder folder;
    const QString warning =
        " [Warnung] Sitzungs-Einstellungen wurden für eine neuere Programm-Version erstellt.";
    const std::tuple<const char*, QByteArray, int> seeds[] = {
        {"neu.ini", "[APP]\nVersion=0.9\nTitle=Neu\n", 1},
        {"gleich.ini", "[APP]\nVersion=0.5\nTitle=Gleich\n", 0},
        {"ohne.ini", "[APP]\nTitle=Ohne\n[GUI]\nX=1\n", 0},
    };
    for (const auto& [name, text, warned] : seeds) {
        writeFile(folder.path(name), text);
        // The log may already hold this warning from before, so only the increase counts.
        const int before = ownLog().count(warning);
        QtOcSettings s;
        const int keys = s.createSessionSettings(folder.path(name));
        // The result is the number of keys in the seed, whatever their group: ohne.ini gives 2,
        // for APP/Title and GUI/X.
        EXPECT_EQ(keys, QSettings(folder.path(name), QSettings::IniFormat).allKeys().size())
            << name;
        EXPECT_EQ(ownLog().count(warning) - before, warned) << name;
        // The seed is applied either way.
        EXPECT_NE(s.getValue(-1, "APP/Title").toString(), "") << name;
    }
    // A missing seed gives no keys and makes no file.
    QtOcSettings s;
    EXPECT_EQ(s.createSessionSettings(folder.path("fehlt.ini")), 0);
    EXPECT_FALSE(QFile::exists(folder.path("fehlt.ini")));
    // The session was still created, filled from the defaults alone.
    EXPECT_EQ(s.getValue(-1, "DEFAULT_VIEW/Margin").toInt(), 5);
    const QString session = s.sessionFile()->fileName();
    EXPECT_TRUE(ownLog().contains(" [Info] Sitzungs-Einstellungen angelegt: " + session));
    EXPECT_TRUE(QFile::exists(session));
}

// The inner block ends the settings' life, and their session file has to vanish with them. The
// name is kept outside because s can't be asked for it afterwards.
TEST(Session, TheSessionFileGoesWithTheSettings) {
    QString session;
    {
        QtOcSettings s;
        // An empty path means no seed. The result counts seed keys only, so it is 0 although the
        // defaults are in the session, as the check for APP/Title shows.
        ASSERT_EQ(s.createSessionSettings(QString()), 0);
        session = s.sessionFile()->fileName();
        EXPECT_TRUE(QSettings(session, QSettings::IniFormat).contains("APP/Title"));
    }
    EXPECT_FALSE(QFile::exists(session));
}

TEST(Session, JobSettingsNeedASession) {
    ProgramFolder folder;
    writeFile(folder.path("auftrag.jsjb"), "[APP]\nTitle=Job\n[JSON]\n0=x.json\n");
    QtOcSettings s;
    // Without a session there is nothing to lay the job over: the call gives -1, logs a warning
    // and leaves jobSettings() null. The same call succeeds once a session exists.
    EXPECT_EQ(s.setJobSettings(folder.path("auftrag.jsjb")), -1);
    EXPECT_EQ(s.jobSettings(), nullptr);
    EXPECT_TRUE(ownLog().contains(" [Warnung] Es wurden noch keine Sitzungs-Einstellungen "
                                  "erzeugt. Diese Reihenfolge wird nicht empfohlen!"));
    ASSERT_EQ(s.createSessionSettings(QString()), 0);
    // Both keys of the file count, the document entry JSON/0 as well as APP/Title.
    EXPECT_EQ(s.setJobSettings(folder.path("auftrag.jsjb")), 2);
    EXPECT_EQ(s.getValue(-1, "app/title").toString(), "Job");
    // The default's own spelling got the value: no second key beside it.
    EXPECT_EQ(s.sessionSettings()->value("APP/Title").toString(), "Job");
    // A second session warns and starts again from the defaults.
    EXPECT_EQ(s.createSessionSettings(QString()), 0);
    EXPECT_TRUE(ownLog().contains(" [Warnung] Es wurden bereits Job-Einstellungen gesetzt."));
    // The title from the job is gone, and the default's empty one is back.
    EXPECT_EQ(s.getValue(-1, "APP/Title").toString(), "");
}

// The result counts the keys written. Without overwriting, A/x stays 9 and only A/y and B/z are
// copied, which makes 2; with it all three are. C/w exists only in the target and survives both
// ways.
TEST(Session, CopySettingsKeepsWhatTheTargetHoldsUnlessOverwriting) {
    ProgramFolder folder;
    writeFile(folder.path("von.ini"), "[A]\nx=1\ny=2\n[B]\nz=3\n");
    for (bool overwrite : {false, true}) {
        // Written anew each round, so the overwriting round doesn't start with the keys copied by
        // the first.
        writeFile(folder.path("nach.ini"), "[A]\nx=9\n[C]\nw=4\n");
        QSettings from(folder.path("von.ini"), QSettings::IniFormat),
            to(folder.path("nach.ini"), QSettings::IniFormat);
        EXPECT_EQ(QtOcSettings::copySettings(&from, &to, overwrite), overwrite ? 3 : 2);
        // No sync() is needed before reading: QSettings objects of one process on the same file
        // see each other's changes at once.
        QSettings written(folder.path("nach.ini"), QSettings::IniFormat);
        EXPECT_EQ(written.value("A/x").toInt(), overwrite ? 1 : 9);
        EXPECT_EQ(written.value("A/y").toInt(), 2);
        EXPECT_EQ(written.value("B/z").toInt(), 3);
        EXPECT_EQ(written.value("C/w").toInt(), 4);
    }
}

TEST(Session, GlobalUserSettingsFile) {
    ProgramFolder folder;
    QtOcSettings s;
    // An empty path selects the standard file in the configuration folder. The result is the
    // number of keys found, so 0 holds only while nothing has been stored there.
    EXPECT_EQ(s.openGlobalUserSettings(QString()), 0);
    EXPECT_EQ(s.globalUserSettings()->fileName(),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/GlobalUser_Raumschau.ini");
    writeFile(folder.path("eigen.ini"), "[COLORS]\nDV_Select=#123456\nOV_Background=#000000\n");
    // A second call replaces the file opened before, and the result counts its two colours.
    EXPECT_EQ(s.openGlobalUserSettings(folder.path("eigen.ini")), 2);
    EXPECT_EQ(s.globalUserSettings()->fileName(), folder.path("eigen.ini"));
    EXPECT_TRUE(ownLog().contains(" [Info] Globale Nutzer-Einstellungen angelegt/geladen: " +
                                  folder.path("eigen.ini")));
    // The job's APP/Settings_Path chooses it at the start.
    LayeredJob j("[APP]\nSettings_Path=" + folder.path("eigen.ini").toUtf8() + "\n");
    EXPECT_EQ(j.s->globalUserSettings()->fileName(), folder.path("eigen.ini"));
}
