// The companion on a file it cannot change: a read-only file or folder, or a disk that fills up
// during the change. It names the file and the cause, exits 3, and leaves the file as it was;
// a read-only file can still be read.
#include "create/GenerateSystem.h"
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace brassmark;
using brassmark::test::createLoggedOn;
using brassmark::test::openLoggedOn;
using Result = brassmark::test::CliResult;

namespace {

const QString kPassword = QStringLiteral("pw");

// A database with one 5-pin system, and a file of key users to import into it, in a folder of
// their own.
struct Fixture {
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("KeySystem.mdb"));
    QString users = dir.filePath(QStringLiteral("users.csv"));

    Fixture() {
        Database db = createLoggedOn(database, kPassword);
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("54321");
        generateSystem(db, entries);
        QFile file(users);
        if (file.open(QIODevice::WriteOnly))
            file.write("Lastname,Firstname,Department\r\nSmith,Ann,\r\n");
    }
    QStringList withLogOn(const QStringList& arguments) const {
        return QStringList{QStringLiteral("--database"), database, QStringLiteral("--user"),
                           QStringLiteral("Administrator")} +
               arguments;
    }
    QStringList importUsers() const {
        return withLogOn({QStringLiteral("import"), QStringLiteral("users"),
                          QStringLiteral("--system"), QStringLiteral("1"), users});
    }
};

QString cannotWrite(const QString& database, const QString& reason) {
    return QStringLiteral("%1: cannot write to the database: %2. Nothing was changed.")
        .arg(QDir::toNativeSeparators(database), reason);
}

// Runs the companion through a shell script that starts it in changed circumstances (another
// user, a limit); the script stands in for the program the runner starts.
Result runThrough(const QString& script, const QStringList& arguments, const QString& home) {
    QTemporaryDir scriptDir;
    const QString path = scriptDir.filePath(QStringLiteral("brassmark-cli"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {-1, {}, QStringLiteral("cannot write the script")};
    file.write("#!/bin/sh\n" + script.arg(qEnvironmentVariable("BRASSMARK_CLI")).toUtf8() + "\n");
    file.close();
    chmod(qPrintable(scriptDir.path()), 0755);
    chmod(qPrintable(path), 0755);
    const QByteArray program = qgetenv("BRASSMARK_CLI");
    qputenv("BRASSMARK_CLI", path.toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("BRASSMARK_CLI", program); });
    return test::runCli(arguments, kPassword, home);
}

} // namespace

class TestCliDiskFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        test::useTestHashLimits();
    }

    // Permissions do not stop root, so as root the companion runs as the user "nobody".
    void readOnlyFileOrFolder_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << 0444 << 0777 << "the file is read-only";
        QTest::newRow("read-only file and folder") << 0444 << 0555 << "the file is read-only";
        QTest::newRow("read-only folder")
            << 0666 << 0555 << "the folder it is in is read-only, so changes cannot be written";
    }
    void readOnlyFileOrFolder() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, reason);
        const bool root = geteuid() == 0;
        if (root && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is needed to run the companion as another user");
        Fixture fixture;
        QVERIFY(QFile::remove(FileLock::lockPathFor(fixture.database)));
        QCOMPARE(chmod(qPrintable(fixture.users), 0444), 0);
        QCOMPARE(chmod(qPrintable(fixture.database), mode_t(fileMode)), 0);
        QCOMPARE(chmod(qPrintable(fixture.dir.path()), mode_t(folderMode)), 0);
        const auto writable = qScopeGuard([&] { chmod(qPrintable(fixture.dir.path()), 0700); });
        const QByteArray digest = test::fileDigest(fixture.database);

        auto run = [&](const QStringList& arguments) {
            return root ? runThrough(QStringLiteral("exec setpriv --reuid=nobody --regid=nogroup "
                                                    "--clear-groups -- \"%1\" \"$@\""),
                                     arguments, fixture.dir.path())
                        : test::runCli(arguments, kPassword, fixture.dir.path());
        };
        const Result refused = run(fixture.importUsers());
        QCOMPARE(refused.code, 3);
        QVERIFY2(refused.err.contains(cannotWrite(fixture.database, reason)),
                 qPrintable(refused.err));
        QCOMPARE(test::fileDigest(fixture.database), digest);

        // Reading needs no change: the file on read-only media can still be looked at.
        const Result listed = run(fixture.withLogOn({QStringLiteral("systems")}));
        QCOMPARE(listed.code, 0);
        QVERIFY2(listed.out.contains(QStringLiteral("Depot")), qPrintable(listed.out));
        QCOMPARE(test::fileDigest(fixture.database), digest);
    }

    // The disk fills up (a limit on the size of the files the companion writes) while a 7-pin
    // system is stored: in the journal written first, or in the database file itself.
    void fullDisk_data() {
        QTest::addColumn<int>("room");
        QTest::newRow("in the journal") << 0;
        QTest::newRow("in the database file") << 64 * 1024;
    }
    void fullDisk() {
        QFETCH(int, room);
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("prlimit is needed to limit the size of the files written");
        Fixture fixture;
        const QByteArray before = test::fingerprint(openLoggedOn(fixture.database));
        const qint64 limit = room ? QFileInfo(fixture.database).size() + room : 4096;
        const Result refused = runThrough(
            QStringLiteral("trap '' XFSZ\nexec prlimit --fsize=%1 -- \"%2\" \"$@\"").arg(limit),
            fixture.withLogOn({QStringLiteral("create"), QStringLiteral("--name"),
                               QStringLiteral("Big"), QStringLiteral("--pins"), QStringLiteral("7"),
                               QStringLiteral("--master"), QStringLiteral("7654321"),
                               QStringLiteral("--yes")}),
            fixture.dir.path());
        QCOMPARE(refused.code, 3);
        QCOMPARE(refused.err.count(QDir::toNativeSeparators(fixture.database) + u':'), 1);
        QVERIFY2(refused.err.contains(QStringLiteral("the disk is full. Nothing was changed.")),
                 qPrintable(refused.err));
        QCOMPARE(test::fingerprint(openLoggedOn(fixture.database)), before);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliDiskFaults)
#include "tst_cli_diskfaults.moc"
