// brassmark-cli upgrade, on a file and on a server's database: the one command that changes a
// server's schema (every other command refuses an older one there, and goes on upgrading a
// file), under the writers' lock, so that two runs at once upgrade once.
#include "store/Backup.h"
#include "store/Database.h"
#include "store/Location.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "support/CliRunner.h"
#include "support/PgCluster.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "users/ProgramUsers.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;
using brassmark::test::CliResult;
using brassmark::test::createLoggedOn;
using brassmark::test::openLoggedOn;
using brassmark::test::PgTestServer;

namespace {

const QString kPassword = QStringLiteral("secret");

} // namespace

class TestCliUpgrade : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    PgTestServer server_;
    QString database_; // the case's own, made by init() at schema version 1
    QString folder_;   // the case's own: a file database, its backups, the files it writes
    int cases_ = 0;

    bool onServer() const { return Location::isServerAddress(database_); }
    QString shown() const { return Location::parse(database_).shown(); }

    QStringList withLogOn(const QString& user, const QStringList& arguments) const {
        return QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"),
                           user} +
               arguments;
    }
    CliResult cli(const QStringList& arguments, const QString& password = kPassword) {
        return test::runCli(arguments, password, dir_.path());
    }
    CliResult upgrade() {
        return cli(withLogOn(QStringLiteral("Administrator"), {QStringLiteral("upgrade")}));
    }
    QString upgradedLine() const {
        return QStringLiteral("Upgraded %1 from schema version 1 to %2\n")
            .arg(shown(), QString::number(kSchemaVersion)); // one pass: an address holds "%2F"
    }
    QString currentLine() const {
        return QStringLiteral("%1 is at schema version %2 already; nothing was changed.\n")
            .arg(shown(), QString::number(kSchemaVersion));
    }
    // The copies kept before an upgrade, beside a file.
    QStringList keptCopies() const {
        return QDir(backupsFolderOf(QDir(folder_).filePath(QStringLiteral("KeySystem.mdb"))))
            .entryList(QDir::Files);
    }
    int versionNow() const { return schemaVersionOf(test::openAsItIs(database_)); }
    // Sets the schema version behind the program's back (it refuses to open a newer database).
    void setVersion(int version) {
        if (onServer()) {
            QCOMPARE(
                server_.cluster().runSql(
                    Location::parse(database_).databaseName(),
                    QStringLiteral("UPDATE BrassmarkStore SET SchemaVersion = %1").arg(version)),
                QString());
            return;
        }
        const QString name = QStringLiteral("behind");
        {
            QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            connection.setDatabaseName(database_);
            QVERIFY(connection.open());
            QVERIFY(QSqlQuery(connection)
                        .exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
            connection.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QByteArray fingerprintNow() const { return test::fingerprint(test::openAsItIs(database_)); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        test::useTestHashLimits();
        const QString failed = server_.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { server_.stop(); }

    // Every case runs on a file and on a database of a throw-away server.
    void initTestCase_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // A new database for each case, with a system and an account that may do everything but
    // manage program users, turned back into schema version 1.
    void init() {
        QFETCH_GLOBAL(bool, server);
        folder_ = dir_.filePath(QStringLiteral("case%1").arg(++cases_));
        QVERIFY(QDir().mkpath(folder_));
        if (server)
            BRASSMARK_NEW_PG_DATABASE(server_, database_);
        else
            database_ = QDir(folder_).filePath(QStringLiteral("KeySystem.mdb"));
        {
            const Database db = createLoggedOn(database_, kPassword);
            AccountEdit clerk;
            clerk.userName = QStringLiteral("Clerk");
            clerk.password = clerk.confirmation = kPassword;
            clerk.permissions = Permissions::all();
            clerk.permissions.addEditProgramUsers = false;
            saveProgramUser(db, clerk);
        }
        const CliResult created = cli(
            withLogOn(QStringLiteral("Administrator"),
                      {QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Depot"),
                       QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                       QStringLiteral("54321"), QStringLiteral("--yes")}));
        QVERIFY2(created.code == 0, qPrintable(created.err));
        test::makeSchemaVersionOne(database_);
        QCOMPARE(versionNow(), 1);
    }

    // upgrade brings the database up to this version whole, keeps every row (and a file's copy
    // as it was), and says so; run again, it finds nothing to do and changes nothing.
    void upgradeBringsAnOlderDatabaseUpOnce() {
        CliResult result = upgrade();
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, upgradedLine());
        QCOMPARE(versionNow(), kSchemaVersion);
        const Database db = openLoggedOn(database_);
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM KeyLedger")), 0);
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM KeySystem")), 1);
        const QStringList kept = keptCopies();
        QCOMPARE(kept.size(), onServer() ? 0 : 1);
        if (!onServer()) {
            QVERIFY2(kept.first().startsWith(QStringLiteral("KeySystem-v1-")),
                     qPrintable(kept.first()));
        }

        const QByteArray before = fingerprintNow();
        result = upgrade();
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, currentLine());
        QCOMPARE(fingerprintNow(), before);
        QCOMPARE(keptCopies(), kept);
    }

    // The other commands, as the program: a server's older database is refused with the command
    // that upgrades it and nothing written; a file is upgraded by the open, as ever, but for a
    // backup, which only reads. init --if-missing leaves either alone.
    void otherCommandsUpgradeOnlyAFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("logOn");
        QTest::newRow("systems") << QStringList{QStringLiteral("systems")} << true;
        QTest::newRow("backup") << QStringList{QStringLiteral("backup"), QStringLiteral("--to"),
                                               QStringLiteral("copy.mdb")}
                                << false;
    }
    void otherCommandsUpgradeOnlyAFile() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, logOn);
        if (arguments.contains(QStringLiteral("copy.mdb")))
            arguments.last() = QDir(folder_).filePath(QStringLiteral("copy.mdb"));
        const QByteArray before = fingerprintNow();

        const CliResult missing = cli({QStringLiteral("--database"), database_,
                                       QStringLiteral("init"), QStringLiteral("--if-missing")});
        QVERIFY2(missing.code == 0, qPrintable(missing.err));
        QCOMPARE(versionNow(), 1);

        const CliResult result =
            cli(logOn ? withLogOn(QStringLiteral("Clerk"), arguments)
                      : QStringList{QStringLiteral("--database"), database_} + arguments);
        // A backup only reads its source: it copies an older file as it is, and a server's
        // database is the server's tools' to back up.
        const bool backup = arguments.first() == QLatin1String("backup");
        if (onServer() && backup) {
            QCOMPARE(result.code, 3);
            QVERIFY2(result.err.contains(QLatin1String("pg_dump")), qPrintable(result.err));
            QCOMPARE(versionNow(), 1);
            QCOMPARE(fingerprintNow(), before);
        } else if (onServer()) {
            QCOMPARE(result.code, 3);
            QCOMPARE(result.err,
                     QStringLiteral("%1: cannot open the database: it has schema version 1, "
                                    "older than this program's %2; upgrade it once, from one "
                                    "workstation, as a user who may manage program users: "
                                    "brassmark-cli --database %1 --user NAME upgrade\n")
                         .arg(database_, QString::number(kSchemaVersion)));
            QCOMPARE(result.out, QString());
            QCOMPARE(versionNow(), 1);
            QCOMPARE(fingerprintNow(), before);
        } else if (backup) {
            QVERIFY2(result.code == 0, qPrintable(result.err));
            QCOMPARE(versionNow(), 1);
            QCOMPARE(keptCopies().filter(QStringLiteral("-v1-")).size(), 0);
        } else {
            QVERIFY2(result.code == 0, qPrintable(result.err));
            QCOMPARE(versionNow(), kSchemaVersion);
            QCOMPARE(keptCopies().filter(QStringLiteral("-v1-")).size(), 1);
        }
    }

    // upgrade changes the whole database: it needs a log-on with the right to manage program
    // users, and is refused with nothing changed without it. A database of a newer program is
    // refused as by every command.
    void refusedUpgradeChangesNothing_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no log-on")
            << "" << kPassword << false << 2 << "This command needs a log-on: give --user NAME.";
        QTest::newRow("wrong password")
            << "Administrator"
            << "wrong" << false << 1 << "Invalid Entry, please check User Name and Password";
        QTest::newRow("may not manage accounts")
            << "Clerk" << kPassword << false << 1
            << "Clerk: Upgrading the database needs the AddEditProgramUsers permission.";
        QTest::newRow("newer database") << "Administrator" << kPassword << true << 3
                                        << "cannot open the database: it was written by a "
                                           "newer version of Brassmark";
    }
    void refusedUpgradeChangesNothing() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, newer);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QByteArray before = fingerprintNow();
        if (newer)
            setVersion(kSchemaVersion + 1);
        const QStringList command{QStringLiteral("upgrade")};
        const CliResult result =
            cli(user.isEmpty() ? QStringList{QStringLiteral("--database"), database_} + command
                               : withLogOn(user, command),
                password);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        if (newer)
            setVersion(1); // to look at the rest with the program
        QCOMPARE(versionNow(), 1);
        QCOMPARE(fingerprintNow(), before);
        QCOMPARE(keptCopies(), QStringList());
    }

    // Two workstations upgrade at the same moment: both have opened the database and logged on
    // while a third program holds the writers' lock; once it lets go, one upgrades and the
    // other, waiting for it, then finds the database current. Neither fails, and the steps run
    // once (a second run of them would fail on the table the first made).
    void twoUpgradesAtOnceUpgradeOnce() {
        std::unique_ptr<QProcess> first;
        std::unique_ptr<QProcess> second;
        {
            const Database holder = test::openAsItIs(database_);
            WriteTransaction holding(holder);
            const QStringList arguments =
                withLogOn(QStringLiteral("Administrator"), {QStringLiteral("upgrade")});
            first = test::startCli(arguments, kPassword, dir_.path());
            second = test::startCli(arguments, kPassword, dir_.path());
            QVERIFY(first->waitForStarted() && second->waitForStarted());
            QVERIFY(!first->waitForFinished(1000)); // both wait for the lock
            QVERIFY(second->state() != QProcess::NotRunning);
        } // let go without a change
        QStringList outs;
        for (QProcess* run : {first.get(), second.get()}) {
            QVERIFY(run->waitForFinished(30000));
            QVERIFY2(run->exitCode() == 0, run->readAllStandardError().constData());
            outs << QString::fromUtf8(run->readAllStandardOutput());
        }
        outs.sort();
        QStringList expected{upgradedLine(), currentLine()};
        expected.sort();
        QCOMPARE(outs, expected);
        QCOMPARE(versionNow(), kSchemaVersion);
        QCOMPARE(keptCopies().size(), onServer() ? 0 : 1);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliUpgrade)
#include "tst_cli_upgrade.moc"
