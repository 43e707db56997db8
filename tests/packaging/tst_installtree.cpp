/*
 * Installs the build tree with cmake --install into a temporary staging folder, once for each of
 * two prefixes, and checks the result as a package would be checked. The data function pairs each
 * prefix with the absolute settings path the installation should produce. install() then follows
 * one straight path. It installs the tree and checks the expected files and icons. It runs the
 * desktop and metainfo validators and requires the program's version to match the metadata,
 * changelog and manual pages. Last, the installed programs run against a fresh database in a
 * temporary home.
 */
#include "support/ProgramRun.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace brassmark;

namespace {

// Application id set by the build; the desktop entry, metainfo and icon files are all named after
// it, and the desktop entry's Icon key must equal it.
const QString kAppId = QStringLiteral(BRASSMARK_APP_ID);

// The installed programs run with a home of their own and none of the settings of the machine.
QProcessEnvironment cleanEnvironment(const QString& home) {
    // Starts from the test's own environment, so PATH and the other inherited settings still reach
    // the programs, then removes each variable named below so that none set on the machine running
    // the test reaches the installed programs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"BRASSMARK_CONFIG", "BRASSMARK_PASSWORD", "BRASSMARK_ADMIN_PASSWORD",
                             "BRASSMARK_NEW_PASSWORD", "DESTDIR", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    // A temporary home keeps the programs away from the real user's files, and the offscreen
    // platform lets the graphical program run without a display.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The text of an installed file compressed with gzip (manual pages, changelog).
QString gunzipped(const QString& path) {
    // Decompresses with the gzip program to standard output; a failing run gives an empty string,
    // so the later regex capture comes out empty and its QCOMPARE against the version fails.
    const test::CliResult result =
        test::runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return result.code == 0 ? result.out : QString();
}

// Failure message for a program run: the exit code, then standard output followed directly by
// standard error.
QString describe(const test::CliResult& result) {
    return QStringLiteral("exit %1\n%2%3").arg(result.code).arg(result.out, result.err);
}

} // namespace

// `cmake --install` of the build tree into a staging folder (DESTDIR), as a package or an
// administrator would install it: every file in its place, the desktop files valid, and the
// installed programs finding their own files there.
class tst_InstallTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Under /usr the settings file is expected in /etc, and under any other prefix in that
    // prefix's own etc folder.
    void install_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("settingsFile");
        QTest::newRow("/usr, settings in /etc")
            << QStringLiteral("/usr") << QStringLiteral("/etc/brassmark.conf");
        QTest::newRow("/opt/brassmark, settings in its etc")
            << QStringLiteral("/opt/brassmark")
            << QStringLiteral("/opt/brassmark/etc/brassmark.conf");
    }
    void install() {
        QFETCH(QString, prefix);
        QFETCH(QString, settingsFile);
        // Each row gets fresh staging and home folders, removed when the row ends, so the two
        // prefixes never see each other's files.
        QTemporaryDir stage;
        QTemporaryDir home;
        QVERIFY(stage.isValid() && home.isValid());
        const QString root = stage.path();

        QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
        // DESTDIR makes cmake put the staging folder in front of every installed path, so prefix
        // /usr lands in root/usr and /etc/brassmark.conf in root/etc.
        installEnv.insert(QStringLiteral("DESTDIR"), root);
        const test::CliResult installed =
            test::runProgram(QStringLiteral(BRASSMARK_CMAKE),
                             {QStringLiteral("--install"), QStringLiteral(BRASSMARK_BUILD_DIR),
                              QStringLiteral("--prefix"), prefix},
                             installEnv);
        QVERIFY2(installed.code == 0, qPrintable(describe(installed)));

        // Everything lands under the staging folder, nothing beside it.
        const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // First component of the prefix: "/usr" split on '/' gives "usr" as section 1, and
        // "/opt/brassmark" gives "opt". The staging folder may hold only that folder, plus etc
        // when the settings go to /etc; the listing is sorted by name, so etc comes first.
        const QString firstPart = prefix.section(u'/', 1, 1);
        QVERIFY2(top == QStringList{firstPart} ||
                     top == QStringList({QStringLiteral("etc"), firstPart}),
                 qPrintable(top.join(u' ')));

        // Plain concatenation works because the prefix begins with a slash.
        const QString usr = root + prefix;
        const QString bin = usr + QStringLiteral("/bin/");
        const QString share = usr + QStringLiteral("/share/");
        const QStringList files{
            bin + QStringLiteral("brassmark"),
            bin + QStringLiteral("brassmark-cli"),
            root + settingsFile,
            share + QStringLiteral("applications/%1.desktop").arg(kAppId),
            share + QStringLiteral("metainfo/%1.metainfo.xml").arg(kAppId),
            share + QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(kAppId),
            share + QStringLiteral("man/man1/brassmark.1.gz"),
            share + QStringLiteral("man/man1/brassmark-cli.1.gz"),
            share + QStringLiteral("doc/brassmark/copyright"),
        };
        for (const QString& file : files)
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        // Each raster icon must load, be exactly size by size pixels and carry an alpha channel; a
        // missing or unreadable file gives a null image and fails the first check.
        for (const int size : {48, 128}) {
            const QString png =
                share + QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
            const QImage icon(png);
            QVERIFY2(!icon.isNull(), qPrintable(png));
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
        QVERIFY(QFileInfo(bin + QStringLiteral("brassmark")).isExecutable());
        QVERIFY(QFileInfo(bin + QStringLiteral("brassmark-cli")).isExecutable());

        // The validators of the desktops and software centres accept the installed files.
        const QString desktop = share + QStringLiteral("applications/%1.desktop").arg(kAppId);
        const test::CliResult desktopCheck =
            test::runProgram(QStringLiteral("desktop-file-validate"), {desktop});
        // Any text on standard output fails the check as well as a failing exit code.
        QVERIFY2(desktopCheck.code == 0 && desktopCheck.out.trimmed().isEmpty(),
                 qPrintable(describe(desktopCheck)));
        // --no-net keeps appstreamcli from checking URLs over the network, so the result does not
        // depend on network access.
        const test::CliResult metainfoCheck =
            test::runProgram(QStringLiteral("appstreamcli"),
                             {QStringLiteral("validate"), QStringLiteral("--no-net"),
                              share + QStringLiteral("metainfo/%1.metainfo.xml").arg(kAppId)});
        QVERIFY2(metainfoCheck.code == 0, qPrintable(describe(metainfoCheck)));
        // The entry starts the installed program and shows the installed icon.
        const QSettings entry(desktop, QSettings::IniFormat);
        // The desktop entry is read as an INI file, so its [Desktop Entry] group becomes the
        // "Desktop Entry/" prefix of each key.
        QCOMPARE(entry.value(QStringLiteral("Desktop Entry/Exec")).toString(),
                 QStringLiteral("brassmark"));
        QCOMPARE(entry.value(QStringLiteral("Desktop Entry/Icon")).toString(), kAppId);

        // The installed programs run from the staging folder and find its settings file, not
        // the build tree's.
        const QProcessEnvironment env = cleanEnvironment(home.path());
        // From here the installed programs run with the cleaned environment and temporary home, so
        // none of the removed variables can steer them.
        const test::CliResult version =
            test::runProgram(bin + QStringLiteral("brassmark"), {QStringLiteral("--version")}, env);
        // The version is everything after the first space of the trimmed first line, e.g.
        // "brassmark 1.2.3" gives "1.2.3". Only the first release element of the metainfo is
        // compared, because match() stops at the first hit.
        QVERIFY2(version.code == 0 && version.out.startsWith(QLatin1String("brassmark ")),
                 qPrintable(describe(version)));
        // The version the program gives is the one of the metadata, the changelog and the
        // manual pages installed with it.
        const QString number = version.out.trimmed().section(u' ', 1);
        QFile metainfo(share + QStringLiteral("metainfo/%1.metainfo.xml").arg(kAppId));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        static const QRegularExpression release(QStringLiteral("<release version=\"([^\"]+)\""));
        QCOMPARE(release.match(QString::fromUtf8(metainfo.readAll())).captured(1), number);
        // Captures the upstream part of the changelog's first line: in "brassmark (1.2.3-1)" the
        // group stops at the hyphen and takes "1.2.3", leaving out the package revision.
        static const QRegularExpression changelogEntry(
            QStringLiteral("^brassmark \\(([^)-]+)-\\d+\\)"));
        QCOMPARE(changelogEntry
                     .match(gunzipped(share + QStringLiteral("doc/brassmark/changelog.Debian.gz")))
                     .captured(1),
                 number);
        // Multiline so that ^ matches the .TH line wherever it stands; the capture is the text
        // after "Brassmark " in the quoted field that follows the date field.
        static const QRegularExpression title(
            QStringLiteral("^\\.TH \\S+ 1 \"[^\"]*\" \"Brassmark ([^\"]+)\""),
            QRegularExpression::MultilineOption);
        for (const QString& page : {QStringLiteral("brassmark"), QStringLiteral("brassmark-cli")})
            QCOMPARE(title.match(gunzipped(share + QStringLiteral("man/man1/%1.1.gz").arg(page)))
                         .captured(1),
                     number);

        const test::CliResult help = test::runProgram(bin + QStringLiteral("brassmark-cli"),
                                                      {QStringLiteral("--help")}, env);
        QVERIFY2(help.code == 0 && help.out.contains(QLatin1String("Commands:")),
                 qPrintable(describe(help)));
        const test::CliResult initHelp =
            test::runProgram(bin + QStringLiteral("brassmark-cli"),
                             {QStringLiteral("init"), QStringLiteral("--help")}, env);
        // simplified() collapses the help's line breaks and indentation into single spaces before
        // the settings path is searched for.
        QVERIFY2(initHelp.out.simplified().contains(root + settingsFile),
                 qPrintable(describe(initHelp)));
        // Without a terminal, init takes the Administrator's password from those settings.
        const QString database = home.filePath(QStringLiteral("KeySystem.mdb"));
        // The database lives in the temporary home, so each row starts without one; init must both
        // exit 0 and create the file.
        const test::CliResult init =
            test::runProgram(bin + QStringLiteral("brassmark-cli"),
                             {QStringLiteral("--database"), database, QStringLiteral("init")}, env);
        QVERIFY2(init.code == 0 && QFileInfo(database).isFile(), qPrintable(describe(init)));
        QProcessEnvironment logOn = env;
        // The systems command logs on as Administrator with the defaultAdminPassword value read
        // straight from the staged settings file, so it succeeds only if that is the password init
        // stored. A missing key gives an empty password.
        logOn.insert(QStringLiteral("BRASSMARK_PASSWORD"),
                     QSettings(root + settingsFile, QSettings::IniFormat)
                         .value(QStringLiteral("init/defaultAdminPassword"))
                         .toString());
        const test::CliResult systems =
            test::runProgram(bin + QStringLiteral("brassmark-cli"),
                             {QStringLiteral("--database"), database, QStringLiteral("--user"),
                              QStringLiteral("Administrator"), QStringLiteral("systems")},
                             logOn);
        QVERIFY2(systems.code == 0, qPrintable(describe(systems)));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_InstallTree)
#include "tst_installtree.moc"
