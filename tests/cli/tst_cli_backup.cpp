#include "store/Database.h"
#include "store/Schema.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "users/ProgramUsers.h"
#include "users/Rights.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace brassmark;
using brassmark::test::createLoggedOn;
using brassmark::test::fileDigest;
using brassmark::test::openLoggedOn;
using Result = brassmark::test::CliResult;

namespace {

void addDepartments(const Database& db, int count) {
    for (int i = 0; i < count; ++i)
        db.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, 1)"),
                {QStringLiteral("Ward %1").arg(i)});
}

int departmentsIn(const QString& path) {
    const Database db = openLoggedOn(path);
    return test::count(db, QStringLiteral("SELECT COUNT(*) FROM Department"));
}

} // namespace

// backup and restore of the real brassmark-cli, run beside a program that has the file open.
class TestCliBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString database_;

    QString file(const QString& name) const { return dir_->filePath(name); }
    QStringList where() const { return {QStringLiteral("--database"), database_}; }
    Result cli(const QStringList& arguments) {
        return test::runCli(where() + arguments, QString(), dir_->path());
    }
    // A restore, logged on as the given account (the administrator by default).
    Result restore(const QString& from, const QString& user = QStringLiteral("Administrator"),
                   const QString& password = QStringLiteral("admin")) {
        return test::runCli(where() + QStringList{QStringLiteral("--user"), user,
                                                  QStringLiteral("restore"),
                                                  QStringLiteral("--from"), from},
                            password, dir_->path());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty()); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        database_ = file(QStringLiteral("KeySystem.mdb"));
        test::useTestHashLimits();
        const Database db = createLoggedOn(database_, QStringLiteral("admin"));
        addDepartments(db, 10);
    }

    // Another process is writing while the backup runs: the backup waits for its commit, or
    // copies the last committed state while its transaction stays open; every transaction is
    // whole in the copy or absent.
    void backupWhileAnotherProcessWrites_data() {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("commitsMeanwhile");
        QTest::addColumn<int>("expected");
        QTest::newRow("commits meanwhile") << "EXCLUSIVE" << true << 10 + 200;
        QTest::newRow("transaction left open") << "IMMEDIATE" << false << 10;
    }
    void backupWhileAnotherProcessWrites() {
        QFETCH(QString, lock);
        QFETCH(bool, commitsMeanwhile);
        QFETCH(int, expected);
        const Database writer = openLoggedOn(database_);
        writer.exec(QStringLiteral("BEGIN ") + lock);
        addDepartments(writer, 200);

        const QString copy = file(QStringLiteral("copies/monday.mdb"));
        QProcess backup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir_->path());
        backup.setProcessEnvironment(environment);
        backup.start(qEnvironmentVariable("BRASSMARK_CLI"),
                     where() + QStringList{QStringLiteral("backup"), QStringLiteral("--to"), copy});
        QVERIFY(backup.waitForStarted());
        if (commitsMeanwhile) {
            // It cannot read while the writer holds the file; it is still waiting.
            QVERIFY(!backup.waitForFinished(1000));
            writer.exec(QStringLiteral("COMMIT"));
        }
        QVERIFY(backup.waitForFinished(60000));
        const QString err = QString::fromUtf8(backup.readAllStandardError());
        QVERIFY2(backup.exitCode() == 0, qPrintable(err));
        if (!commitsMeanwhile)
            writer.exec(QStringLiteral("COMMIT"));
        QCOMPARE(departmentsIn(copy), expected);
        QCOMPARE(departmentsIn(database_), 10 + 200);
    }

    // A backup is put back in place; the file it replaces is kept beside the database.
    void restoreBringsTheBackupBack() {
        const QString copy = file(QStringLiteral("friday.mdb"));
        const Result backedUp = cli({QStringLiteral("backup"), QStringLiteral("--to"), copy});
        QVERIFY2(backedUp.code == 0, qPrintable(backedUp.err));
        {
            const Database db = openLoggedOn(database_);
            db.exec(QStringLiteral("DELETE FROM Department"));
        }
        const QByteArray replaced = fileDigest(database_);

        const Result restored = restore(copy);
        QVERIFY2(restored.code == 0, qPrintable(restored.err));
        QCOMPARE(departmentsIn(database_), 10);
        const QStringList kept =
            QDir(dir_->path()).entryList({QStringLiteral("KeySystem-replaced-*.mdb")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileDigest(file(kept.first())), replaced);
        QVERIFY2(restored.out.contains(kept.first()), qPrintable(restored.out));
        // The restored ledger says it was restored, from which backup, and where the rest is.
        const Database db = openLoggedOn(database_);
        QSqlQuery events = db.exec(QStringLiteral("SELECT Account, Event, Note FROM KeyLedger"));
        QStringList recorded;
        while (events.next())
            recorded << events.value(0).toString() + u' ' + events.value(1).toString() + u' ' +
                            events.value(2).toString();
        QCOMPARE(recorded.size(),
                 test::count(db, QStringLiteral("SELECT COUNT(*) FROM KeySystem")));
        for (const QString& event : std::as_const(recorded)) {
            QVERIFY2(event.startsWith(QStringLiteral("Administrator restored restored from the "
                                                     "backup of ")),
                     qPrintable(event));
            QVERIFY(event.contains(QStringLiteral("(friday.mdb)")));
            QVERIFY(event.contains(kept.first()));
        }
    }

    // A restore needs a log-on with the right to manage accounts; without it nothing changes.
    void restoreNeedsTheRightToManageAccounts() {
        const QString copy = file(QStringLiteral("monday.mdb"));
        QCOMPARE(cli({QStringLiteral("backup"), QStringLiteral("--to"), copy}).code, 0);
        {
            const Database db = openLoggedOn(database_);
            AccountEdit clerk;
            clerk.userName = QStringLiteral("Clerk");
            clerk.password = clerk.confirmation = QStringLiteral("desk");
            clerk.permissions.runReports = true;
            saveProgramUser(db, clerk);
        }
        // A wrong password is counted, and that is all that changes.
        const QByteArray records = test::recordsDigest(database_);
        const Result wrong = restore(copy, QStringLiteral("Administrator"), QStringLiteral("nope"));
        QCOMPARE(wrong.code, 1);
        QCOMPARE(test::recordsDigest(database_), records);
        const QByteArray before = fileDigest(database_);
        const Result clerk = restore(copy, QStringLiteral("Clerk"), QStringLiteral("desk"));
        QCOMPARE(clerk.code, 1);
        QVERIFY2(clerk.err.contains(rightRefusal(Action::RestoreBackup)), qPrintable(clerk.err));
        QCOMPARE(fileDigest(database_), before);
    }

    // Refused with exit code 1 and the database untouched: a file that is not an intact
    // Brassmark database this version can open, and a database a program has open.
    void restoreRefuses_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("reason");
        QTest::newRow("junk") << "junk"
                              << "not a database";
        QTest::newRow("truncated") << "truncated"
                                   << "damaged";
        QTest::newRow("newer schema") << "newer"
                                      << "newer version";
        QTest::newRow("database open in the program") << "in use"
                                                      << "has the database open";
    }
    void restoreRefuses() {
        QFETCH(QString, offered);
        QFETCH(QString, reason);
        const QString copy = file(QStringLiteral("offered.mdb"));
        {
            const Database db = openLoggedOn(database_);
            WriteTransaction transaction(db);
            addDepartments(db, 3000); // several pages, so that half the file is a damaged one
            transaction.commit();
        }
        QCOMPARE(cli({QStringLiteral("backup"), QStringLiteral("--to"), copy}).code, 0);
        QFile offeredFile(copy);
        std::unique_ptr<Database> program;
        if (offered == QLatin1String("junk")) {
            QVERIFY(offeredFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            offeredFile.write(QByteArray(5000, '\x17'));
            offeredFile.close();
        } else if (offered == QLatin1String("truncated")) {
            QVERIFY(offeredFile.resize(offeredFile.size() / 2));
        } else if (offered == QLatin1String("newer")) {
            const Database db = openLoggedOn(copy);
            db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion + 1));
        } else {
            program = std::make_unique<Database>(openLoggedOn(database_));
        }
        const QByteArray before = fileDigest(database_);
        const QStringList filesBefore = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);

        const Result refused = restore(copy);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
        QCOMPARE(fileDigest(database_), before);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    // A backup only reads its source: a file of an older schema is copied as it is, not
    // upgraded first.
    void backupLeavesAnOlderFileAsItIs() {
        test::makeSchemaVersionOne(database_);
        const QByteArray before = test::fileDigest(database_);
        const QString target = file(QStringLiteral("old.mdb"));
        const Result made = cli({QStringLiteral("backup"), QStringLiteral("--to"), target});
        QVERIFY2(made.code == 0, qPrintable(made.err));
        QCOMPARE(test::fileDigest(database_), before);
        QVERIFY(QFileInfo::exists(target));
    }

    // Usage: both commands are in the help; each needs its file; a backup never overwrites one.
    void usage() {
        const Result help = test::runCli({QStringLiteral("--help")}, QString(), dir_->path());
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains(QStringLiteral("backup --to FILE")));
        QVERIFY(help.out.contains(QStringLiteral("restore --from FILE")));
        QCOMPARE(cli({QStringLiteral("backup")}).code, 2);
        QCOMPARE(cli({QStringLiteral("restore")}).code, 2);
        const QByteArray before = fileDigest(database_);
        const Result overwrite = cli({QStringLiteral("backup"), QStringLiteral("--to"), database_});
        QCOMPARE(overwrite.code, 1);
        QVERIFY2(overwrite.err.contains(QStringLiteral("already exists")),
                 qPrintable(overwrite.err));
        QCOMPARE(fileDigest(database_), before);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
