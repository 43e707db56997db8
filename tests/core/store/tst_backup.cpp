#include "store/Backup.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Files.h"
#include "store/Schema.h"
#include "support/CliRunner.h"
#include "support/Fakes.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

// Runs on a file only: backups are copies of the file (a server is backed up by pg_dump).

using namespace brassmark;
using brassmark::test::fileDigest;
using brassmark::test::TempDatabase;

namespace {

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

void addDepartments(const Database& db, int count, const QString& prefix) {
    WriteTransaction transaction(db);
    for (int i = 0; i < count; ++i)
        db.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, 1)"),
                {QStringLiteral("%1 %2").arg(prefix).arg(i)});
    transaction.commit();
}

// Read without the program's open, which would leave its lock file beside the copy.
int departmentsIn(const QString& path) {
    sqlite3* copy = nullptr;
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &copy, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(copy, "SELECT COUNT(*) FROM Department", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(copy);
    return count;
}

// Files in `folder` whose names start with `prefix`, hidden ones included, sorted.
QStringList filesIn(const QString& folder, const QString& prefix = {}) {
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeIf([&](const QString& name) { return !name.startsWith(prefix); });
    return names;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useTestHashLimits(); }

    // The copy is a whole, checked database readable by its owner only; a backup never
    // overwrites a file, the database itself included.
    void backupIsAPrivateCheckedCopy() {
        TempDatabase temp;
        addDepartments(temp.db(), 50, QStringLiteral("Ward"));
        const QString target = temp.dir() + QStringLiteral("/new/folder/copy.mdb");
        backupDatabase(temp.db(), target);
        QCOMPARE(modeOf(target), 0600);
        QCOMPARE(modeOf(QFileInfo(target).absolutePath()), 0700);
        QCOMPARE(inspectDatabaseFile(target, QStringLiteral("check")), kSchemaVersion);
        QCOMPARE(departmentsIn(target), 50);
        QCOMPARE(filesIn(QFileInfo(target).absolutePath()),
                 QStringList{QStringLiteral("copy.mdb")});

        for (const QString& existing : {target, temp.path()}) {
            const QByteArray before = fileDigest(existing);
            QVERIFY_THROWS_EXCEPTION(DatabaseError, backupDatabase(temp.db(), existing));
            QCOMPARE(fileDigest(existing), before);
        }
    }

    // Another program writes meanwhile: the copy waits for its commit, or copies the last
    // committed state while its transaction is still open; either way every transaction is
    // whole in the copy.
    void backupWhileAnotherConnectionWrites_data() {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("commitsDuringBackup");
        QTest::addColumn<int>("expected");
        QTest::newRow("commit under an exclusive lock") << "EXCLUSIVE" << true << 20 + 300;
        QTest::newRow("transaction left open") << "IMMEDIATE" << false << 20;
    }
    void backupWhileAnotherConnectionWrites() {
        QFETCH(QString, lock);
        QFETCH(bool, commitsDuringBackup);
        QFETCH(int, expected);
        TempDatabase temp;
        addDepartments(temp.db(), 20, QStringLiteral("Before"));
        temp.close();
        // The database's own wait for a lock is short: the backup's retries do the waiting.
        const Database db = openTheDatabase(temp.path(), OpenOptions{50});
        const QString target = temp.dir() + QStringLiteral("/copy.mdb");

        std::promise<void> writing;
        std::promise<void> backupDone;
        std::thread writer([&, path = QFile::encodeName(temp.path())] {
            sqlite3* other = nullptr;
            sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(other, QByteArray("BEGIN " + lock.toLatin1()).constData(), nullptr,
                         nullptr, nullptr);
            for (int i = 0; i < 300; ++i)
                sqlite3_exec(other,
                             "INSERT INTO Department (Department, SystemNumber) "
                             "VALUES ('During', 1)",
                             nullptr, nullptr, nullptr);
            writing.set_value();
            if (commitsDuringBackup)
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
            else
                backupDone.get_future().wait();
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
        writing.get_future().wait();
        QString failure;
        try {
            backupDatabase(db, target, 20000);
        } catch (const Error& error) {
            failure = error.message();
        }
        if (!commitsDuringBackup)
            backupDone.set_value();
        writer.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(departmentsIn(target), expected);
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM Department")), 20 + 300);
    }

    // A writer that never lets go: the backup gives up after its wait, leaves no file, and
    // says why.
    void backupGivesUpOnALockThatStays() {
        TempDatabase temp;
        temp.close();
        const Database db = openTheDatabase(temp.path(), OpenOptions{50});
        Database holder = openTheDatabase(temp.path());
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        const QString target = temp.dir() + QStringLiteral("/copy.mdb");
        try {
            backupDatabase(db, target, 300);
            QFAIL("the backup went through");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("busy")), qPrintable(error.message()));
        }
        holder.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(filesIn(temp.dir(), QStringLiteral(".copy")), QStringList());
        QVERIFY(!QFile::exists(target));
    }

    // One copy a day, at the first start of the day; the newest seven are kept, and nothing
    // else in the folder is touched.
    void dailyBackupKeepsSevenDays() {
        TempDatabase temp;
        test::FixedClock clock;
        const QString folder = backupsFolderOf(temp.path());
        QCOMPARE(folder, temp.dir() + QStringLiteral("/backups"));
        QVERIFY(QDir().mkpath(folder));
        const QString other = folder + QStringLiteral("/KeySystem-v1-2026-01-01-101010.mdb");
        QFile(other).open(QIODevice::WriteOnly);

        const QDate first(2026, 12, 1);
        for (int day = 0; day < 10; ++day) {
            clock.date = first.addDays(day);
            addDepartments(temp.db(), 1, clock.date.toString(Qt::ISODate));
            const QString written = dailyBackup(temp.db(), clock);
            QCOMPARE(written,
                     folder +
                         QStringLiteral("/KeySystem-%1.mdb").arg(clock.date.toString(Qt::ISODate)));
            QCOMPARE(departmentsIn(written),
                     2 * day + 1); // each day's row and the last day's later one
            // A second start on the same day leaves the day's copy as it is.
            addDepartments(temp.db(), 1, QStringLiteral("later"));
            const QByteArray before = fileDigest(written);
            QCOMPARE(dailyBackup(temp.db(), clock), QString());
            QCOMPARE(fileDigest(written), before);
        }
        QStringList expected;
        for (int day = 3; day < 10; ++day)
            expected
                << QStringLiteral("KeySystem-%1.mdb").arg(first.addDays(day).toString(Qt::ISODate));
        expected << QFileInfo(other).fileName();
        expected.sort();
        QCOMPARE(filesIn(folder), expected);
        QCOMPARE(modeOf(folder), 0700);
    }

    void dailyBackupFailureIsReported() {
        TempDatabase temp;
        QFile blocker(backupsFolderOf(temp.path()));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dailyBackup(temp.db(), test::FixedClock{}));
    }

    // A restore is refused, with nothing changed, for a file that is not an intact Brassmark
    // database this program can open, and while a program has the database open.
    void restoreRefuses_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("reason");
        QTest::newRow("junk") << "junk"
                              << "not a database";
        QTest::newRow("truncated") << "truncated"
                                   << "damaged";
        QTest::newRow("newer schema") << "newer"
                                      << "newer version";
        QTest::newRow("another program's database") << "foreign"
                                                    << "not a Brassmark database";
        QTest::newRow("a trigger the program did not make")
            << "trigger"
            << "the file holds a trigger that Brassmark did not make (hide_lost)";
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("the database itself") << "itself"
                                             << "the database file itself";
        QTest::newRow("database in use") << "in use"
                                         << "has the database open";
        // One lock per file, whatever name reaches it.
        QTest::newRow("database in use, named by a link") << "in use, by a link"
                                                          << "has the database open";
    }
    void restoreRefuses() {
        QFETCH(QString, offered);
        QFETCH(QString, reason);
        TempDatabase current;
        addDepartments(current.db(), 5, QStringLiteral("Current"));
        TempDatabase backup;
        addDepartments(backup.db(), 3000, QStringLiteral("A long enough department name"));
        backup.close();
        QString from = backup.path();
        QFile file(from);
        if (offered == QLatin1String("junk")) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(6000, 'j'));
        } else if (offered == QLatin1String("truncated")) {
            QVERIFY(file.resize(file.size() / 2));
        } else if (offered == QLatin1String("newer") || offered == QLatin1String("foreign")) {
            const Database db = openTheDatabase(from);
            db.exec(offered == QLatin1String("newer")
                        ? QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion + 1)
                        : QStringLiteral("PRAGMA application_id = 7"));
        } else if (offered == QLatin1String("trigger")) {
            const Database db = openTheDatabase(from);
            db.exec(QStringLiteral("CREATE TRIGGER hide_lost BEFORE INSERT ON KeyLedger "
                                   "BEGIN SELECT RAISE(IGNORE); END"));
        } else if (offered == QLatin1String("missing")) {
            QVERIFY(file.remove());
        } else if (offered == QLatin1String("itself")) {
            from = current.path();
        }
        file.close();
        if (!offered.startsWith(QLatin1String("in use")))
            current.close(); // nothing holds it open
        const QStringList filesBefore = filesIn(current.dir());
        const QByteArray before = fileDigest(current.path());
        QTemporaryDir elsewhere;
        QString target = current.path();
        if (offered == QLatin1String("in use, by a link")) {
            target = elsewhere.filePath(QStringLiteral("Alias.mdb"));
            QVERIFY(QFile::link(current.path(), target));
        }

        try {
            restoreDatabase(target, from, QDateTime::currentDateTime());
            QFAIL("the backup was restored");
        } catch (const RestoreRefused& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QCOMPARE(fileDigest(current.path()), before);
        QCOMPARE(filesIn(current.dir()), filesBefore);
    }

    // What a killed restore, init or backup left is removed at the next open, once no program
    // still running could be building it; the lock, the database, other hidden files and
    // anything newer stay.
    void leftoversOfKilledRunsAreRemoved() {
        TempDatabase current;
        current.close();
        const QDir folder(current.dir());
        QVERIFY(folder.mkpath(QStringLiteral("backups")));
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        const auto make = [&](const QString& name, const QDateTime& when) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            QVERIFY(file.flush()); // else the close would write, and date the file now
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        };
        const QStringList leftovers{QStringLiteral(".KeySystem.mdb.a1B2c3"),
                                    QStringLiteral(".KeySystem.mdb.a1B2c3-journal"),
                                    QStringLiteral("backups/.KeySystem-2026-12-13.mdb.Zz9Yy8")};
        const QStringList kept{QStringLiteral(".KeySystem.mdb.lock"),
                               QStringLiteral(".profile.a1B2c3"),
                               QStringLiteral(".Other.mdb.a1B2c3")};
        for (const QString& name : leftovers + kept)
            make(name, old);
        make(QStringLiteral(".KeySystem.mdb.NeWeR1"), QDateTime::currentDateTime().addSecs(60));
        const QByteArray before = fileDigest(current.path());

        QCOMPARE(removeLeftoverCopies(current.path(), old.addSecs(60)), int(leftovers.size()));
        for (const QString& name : leftovers)
            QVERIFY2(!QFileInfo::exists(folder.filePath(name)), qPrintable(name));
        for (const QString& name : kept + QStringList{QStringLiteral(".KeySystem.mdb.NeWeR1")})
            QVERIFY2(QFileInfo::exists(folder.filePath(name)), qPrintable(name));
        QCOMPARE(fileDigest(current.path()), before);

        // The open sweeps too; this test program is no Brassmark, so only its own start counts.
        make(QStringLiteral(".KeySystem.mdb.q9W8e7"), old);
        openTheDatabase(current.path());
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral(".KeySystem.mdb.q9W8e7"))));
    }

    // Named by a link, the database's real file is the one replaced and kept; the link stays a
    // link.
    void restoreThroughALinkReplacesTheRealFile() {
        TempDatabase current;
        addDepartments(current.db(), 5, QStringLiteral("Current"));
        TempDatabase backup;
        addDepartments(backup.db(), 7, QStringLiteral("Backup"));
        backup.close();
        current.close();
        QTemporaryDir elsewhere;
        const QString alias = elsewhere.filePath(QStringLiteral("Alias.mdb"));
        QVERIFY(QFile::link(current.path(), alias));
        const QString kept = restoreDatabase(alias, backup.path(), QDateTime::currentDateTime());
        QVERIFY(QFileInfo(alias).isSymLink());
        QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(current.path()).canonicalPath());
        QCOMPARE(departmentsIn(current.path()), 7);
    }

    // The backup takes the database's place whole; the file it replaces is kept beside it under
    // a dated name, with the journal a stopped program left, so the restored file never meets
    // that journal.
    void restorePutsTheBackupInPlace() {
        TempDatabase current;
        addDepartments(current.db(), 5, QStringLiteral("Current"));
        TempDatabase backup;
        addDepartments(backup.db(), 9, QStringLiteral("Backup"));
        backup.close();
        current.close();
        const QByteArray replaced = fileDigest(current.path());
        QFile journal(current.path() + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("left by a program that stopped");
        journal.close();

        const QDateTime now(QDate(2026, 12, 13), QTime(8, 30, 5));
        const QString kept = restoreDatabase(current.path(), backup.path(), now);
        QCOMPARE(kept, current.dir() + QStringLiteral("/KeySystem-replaced-2026-12-13-083005.mdb"));
        QCOMPARE(fileDigest(kept), replaced);
        QVERIFY(QFile::exists(kept + QStringLiteral("-journal")));
        QVERIFY(!QFile::exists(current.path() + QStringLiteral("-journal")));
        QCOMPARE(modeOf(current.path()), 0600);
        QCOMPARE(departmentsIn(current.path()), 9);
        QCOMPARE(filesIn(current.dir()),
                 (QStringList{QStringLiteral(".KeySystem.mdb.lock"),
                              QStringLiteral("KeySystem-replaced-2026-12-13-083005.mdb"),
                              QStringLiteral("KeySystem-replaced-2026-12-13-083005.mdb-journal"),
                              QStringLiteral("KeySystem.mdb")}));
        // A second restore in the same second keeps both replaced files.
        QCOMPARE(restoreDatabase(current.path(), backup.path(), now),
                 current.dir() + QStringLiteral("/KeySystem-replaced-2026-12-13-083005-2.mdb"));
    }

    // An open waits while a restore holds the lock, and reports it when the wait is over.
    void openWaitsForARestore() {
        TempDatabase temp;
        temp.close();
        FileLock restoring;
        QCOMPARE(restoring.lock(temp.path(), FileLock::Mode::Exclusive, 0), QString());
        try {
            openTheDatabase(temp.path(), OpenOptions{100});
            QFAIL("the file was opened during a restore");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("being restored")),
                     qPrintable(error.message()));
        }
        restoring.release();
        QVERIFY_THROWS_NO_EXCEPTION(openTheDatabase(temp.path()));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
