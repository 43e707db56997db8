/*
 * Tests settingsFileCandidates, which turns the folder a program runs from into an ordered list of
 * absolute paths to look for brassmark.conf. QtTest runs settingsCandidates_data first to build
 * the rows, then runs settingsCandidates once for each row. Each run checks the leading entries,
 * allows at most one extra entry, and checks that entries are unique and absolute.
 */
#include "platform/InstallLayout.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace brassmark;

// Where the programs look for brassmark.conf, from the folder they run in.
class tst_InstallLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsCandidates_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QStringList>("expected");
        // A folder not ending in bin gets only the file beside the programs.
        QTest::newRow("build tree: beside the programs only")
            << QStringLiteral("/home/ann/brassmark/build/src")
            << QStringList{QStringLiteral("/home/ann/brassmark/build/src/brassmark.conf")};
        QTest::newRow("package under /usr: /etc")
            << QStringLiteral("/usr/bin")
            << QStringList{QStringLiteral("/usr/bin/brassmark.conf"),
                           QStringLiteral("/etc/brassmark.conf")};
        // With prefix / the parent would be the root itself, so /bin maps to /etc just as /usr/bin
        // does.
        QTest::newRow("prefix /: /etc") << QStringLiteral("/bin")
                                        << QStringList{QStringLiteral("/bin/brassmark.conf"),
                                                       QStringLiteral("/etc/brassmark.conf")};
        QTest::newRow("/usr/local: its own etc")
            << QStringLiteral("/usr/local/bin")
            << QStringList{QStringLiteral("/usr/local/bin/brassmark.conf"),
                           QStringLiteral("/usr/local/etc/brassmark.conf")};
        QTest::newRow("any other prefix: its own etc")
            << QStringLiteral("/opt/brassmark/bin")
            << QStringList{QStringLiteral("/opt/brassmark/bin/brassmark.conf"),
                           QStringLiteral("/opt/brassmark/etc/brassmark.conf")};
        // A trailing usr/bin is treated like /usr, so the etc sits beside usr: /tmp/stage/usr/bin
        // gives /tmp/stage/etc.
        QTest::newRow("staged /usr tree: the staging folder's etc")
            << QStringLiteral("/tmp/stage/usr/bin")
            << QStringList{QStringLiteral("/tmp/stage/usr/bin/brassmark.conf"),
                           QStringLiteral("/tmp/stage/etc/brassmark.conf")};
        // Any folder named bin counts as a prefix's bin, so /srv/x/bin gives /srv/x/etc.
        QTest::newRow("a folder named bin inside a build tree")
            << QStringLiteral("/srv/x/bin")
            << QStringList{QStringLiteral("/srv/x/bin/brassmark.conf"),
                           QStringLiteral("/srv/x/etc/brassmark.conf")};
    }
    // The candidates start with these, in this order; the folder chosen at build time may follow.
    void settingsCandidates() {
        QFETCH(QString, programDir);
        QFETCH(QStringList, expected);
        const QStringList candidates =
            settingsFileCandidates(QStringLiteral("brassmark.conf"), programDir);
        // mid takes at most the first expected.size() entries, so a result that is too short also
        // fails this comparison.
        QCOMPARE(candidates.mid(0, expected.size()), expected);
        QVERIFY2(candidates.size() <= expected.size() + 1, qPrintable(candidates.join(u' ')));
        // removeDuplicates works on a copy and returns how many it removed, so zero means an extra
        // entry never repeats a derived one.
        QCOMPARE(QStringList(candidates).removeDuplicates(), 0);
        // Never relative to the folder the user happens to be in.
        for (const QString& candidate : candidates)
            QVERIFY2(QDir::isAbsolutePath(candidate), qPrintable(candidate));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_InstallLayout)
#include "tst_installlayout.moc"
