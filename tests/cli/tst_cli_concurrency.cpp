// Two programs on one database, a file or a server's: writes are serialised by the database, a
// writer kept waiting too long (or, on a server, colliding with another) says the database is
// busy (exit 3) and changes nothing, and numbers handed out by several companions writing at
// once are never the same.
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/PgCluster.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

using namespace brassmark;
using brassmark::test::PgTestServer;
using Result = brassmark::test::CliResult;

namespace {

const QString kPassword = QStringLiteral("pw");

} // namespace

class TestCliConcurrency : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    PgTestServer server_;
    QString database_; // the case's own, made by init()
    int files_ = 0;

    QString path(const QString& name) const { return dir_.filePath(name); }

    QStringList withLogOn(const QStringList& arguments) const {
        return QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"),
                           QStringLiteral("Administrator")} +
               arguments;
    }

    QString writeFile(const QString& name, const QStringList& lines) {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return file.fileName();
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments) {
        return test::startCli(withLogOn(arguments), kPassword, dir_.path());
    }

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
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // A new database for each case, holding one system whose first key is labelled.
    void init() {
        QFETCH_GLOBAL(bool, onServer);
        if (onServer)
            BRASSMARK_NEW_PG_DATABASE(server_, database_);
        else
            database_ = path(QStringLiteral("KeySystem%1.mdb").arg(++files_));
        createTheDatabase(database_, kPassword);
        const Result created = test::runCli(
            withLogOn({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Depot"),
                       QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                       QStringLiteral("54321"), QStringLiteral("--yes")}),
            kPassword, dir_.path());
        QVERIFY2(created.code == 0, qPrintable(created.err));
        const QString keys = writeFile(QStringLiteral("keys.csv"),
                                       {QStringLiteral("PageNumber,Position,Label,Department,"
                                                       "Description"),
                                        QStringLiteral("1,0,A1,,")});
        const Result labelled =
            test::runCli(withLogOn({QStringLiteral("import"), QStringLiteral("keys"),
                                    QStringLiteral("--system"), QStringLiteral("1"), keys}),
                         kPassword, dir_.path());
        QVERIFY2(labelled.code == 0, qPrintable(labelled.err));
    }

    // Another program is in the middle of a write (it holds a file's write lock, or on a server
    // the lock of the row that counts changes): the companion waits its busy timeout, then says
    // so and exits 3, and the database holds what it held.
    void busyDatabaseIsSaidAndNothingChanges() {
        const QByteArray before = test::fingerprint(openTheDatabase(database_));
        const QString users = writeFile(
            QStringLiteral("busy-users.csv"),
            {QStringLiteral("Lastname,Firstname,Department"), QStringLiteral("Waiting,Walter,")});
        {
            const Database other = openTheDatabase(database_);
            WriteTransaction writing(other);
            other.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) "
                                      "VALUES (?, ?)"),
                       {QStringLiteral("Stores"), 1});
            const Result waited =
                test::runCli(withLogOn({QStringLiteral("import"), QStringLiteral("users"),
                                        QStringLiteral("--system"), QStringLiteral("1"), users}),
                             kPassword, dir_.path());
            QCOMPARE(waited.code, 3);
            QVERIFY2(waited.err.contains(QStringLiteral("the database is busy")),
                     qPrintable(waited.err));
            QVERIFY(waited.err.contains(QStringLiteral("Nothing was changed")));
        } // the other program's write is rolled back
        QCOMPARE(test::fingerprint(openTheDatabase(database_)), before);
    }

    // A writer that finds another program writing waits for it, briefly, and then writes on
    // top of what the other committed: nothing is refused when the wait is short.
    void aWriterWaitsForAnotherThenWrites() {
        const QString users = writeFile(
            QStringLiteral("waiting-users.csv"),
            {QStringLiteral("Lastname,Firstname,Department"), QStringLiteral("Waiting,Walter,")});
        std::unique_ptr<QProcess> companion;
        {
            const Database other = openTheDatabase(database_);
            WriteTransaction writing(other);
            other.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) "
                                      "VALUES (?, ?)"),
                       {QStringLiteral("STORES"), 1});
            companion = start({QStringLiteral("import"), QStringLiteral("users"),
                               QStringLiteral("--system"), QStringLiteral("1"), users});
            QVERIFY(companion->waitForStarted());
            QVERIFY(!companion->waitForFinished(1000)); // it waits
            writing.commit();
        }
        QVERIFY(companion->waitForFinished(30000));
        QVERIFY2(companion->exitCode() == 0, companion->readAllStandardError().constData());
        const Database db = openTheDatabase(database_);
        QSqlQuery rows = db.exec(
            QStringLiteral("SELECT (SELECT count(*) FROM Department WHERE Department = 'STORES'), "
                           "(SELECT count(*) FROM KeyUsers WHERE LastName = 'Waiting')"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 1);
        QCOMPARE(rows.value(1).toInt(), 1);
    }

    // Several companions import users, doors and units into one system at the same moment:
    // each import is stored whole or (when it was told the database is busy) not at all, and no
    // user, door or unit number is handed out twice. A companion told so (it waited longer than
    // its busy timeout behind the others) tries again, as the message asks, while the others
    // still run.
    void companionsWritingAtOnceNeverShareANumber() {
        constexpr int kCompanions = 4;
        constexpr int kRows = 100;
        constexpr int kTries = 20;
        struct Companion {
            QString kind;
            QStringList arguments;
            std::unique_ptr<QProcess> process;
            int tries = 1;
            bool stored = false;
        };
        const QStringList kinds{QStringLiteral("users"), QStringLiteral("doors"),
                                QStringLiteral("units")};
        std::vector<Companion> companions;
        for (int c = 0; c < kCompanions; ++c) {
            QStringList users{QStringLiteral("Lastname,Firstname,Department")};
            QStringList doors{QStringLiteral("DoorLabel,DoorLocation,DoorDescription,KeyLabel")};
            QStringList units{QStringLiteral("KeyID,UnitID,Holder")};
            for (int r = 0; r < kRows; ++r) {
                users << QStringLiteral("Worker%1,N%2,").arg(c).arg(r);
                doors << QStringLiteral("C%1-%2,Hall,,A1").arg(c).arg(r);
                units << QStringLiteral("A1,U%1-%2,").arg(c).arg(r);
            }
            const QStringList files{writeFile(QStringLiteral("users%1.csv").arg(c), users),
                                    writeFile(QStringLiteral("doors%1.csv").arg(c), doors),
                                    writeFile(QStringLiteral("units%1.csv").arg(c), units)};
            for (int k = 0; k < 3; ++k) {
                Companion companion;
                companion.kind = kinds[k];
                companion.arguments = {QStringLiteral("import"), kinds[k],
                                       QStringLiteral("--system"), QStringLiteral("1"), files[k]};
                companion.process = start(companion.arguments);
                companions.push_back(std::move(companion));
            }
        }
        QDeadlineTimer deadline(std::chrono::minutes(3));
        for (bool running = true; running;) {
            QVERIFY2(!deadline.hasExpired(), "the companions did not finish");
            running = false;
            for (Companion& companion : companions) {
                if (!companion.process)
                    continue; // done
                if (!companion.process->waitForFinished(10)) {
                    running = true;
                    continue;
                }
                const int code = companion.process->exitCode();
                const QString err = QString::fromUtf8(companion.process->readAllStandardError());
                QVERIFY2(companion.process->exitStatus() == QProcess::NormalExit &&
                             (code == 0 ||
                              (code == 3 && err.contains(QStringLiteral("the database is busy")) &&
                               err.contains(QStringLiteral("Nothing was changed")))),
                         qPrintable(err));
                companion.stored = code == 0;
                if (code == 3 && companion.tries < kTries) {
                    ++companion.tries;
                    companion.process = start(companion.arguments);
                    running = true;
                } else {
                    companion.process.reset();
                }
            }
        }
        QHash<QString, int> stored;
        for (const Companion& companion : companions)
            if (companion.stored)
                stored[companion.kind] += kRows;
        QVERIFY(stored.value(QStringLiteral("users")) > 0);
        QVERIFY(stored.value(QStringLiteral("doors")) > 0);
        QVERIFY(stored.value(QStringLiteral("units")) > 0);

        const Database db = openTheDatabase(database_);
        const auto countOf = [&db](const char* sql, const QVariantList& binds = {1}) {
            return test::count(db, QString::fromLatin1(sql), binds);
        };
        // Each import whole or not at all: a stored one's rows are there once each.
        for (int c = 0; c < kCompanions; ++c) {
            const Companion* ofThis = &companions[size_t(c) * 3];
            QCOMPARE(countOf("SELECT COUNT(*) FROM KeyUsers WHERE SystemNumber = ? AND "
                             "Lastname = ?",
                             {1, QStringLiteral("Worker%1").arg(c)}),
                     ofThis[0].stored ? kRows : 0);
            QCOMPARE(countOf("SELECT COUNT(DISTINCT DoorLabel) FROM Doors WHERE SystemNumber = ? "
                             "AND DoorLabel LIKE ?",
                             {1, QStringLiteral("C%1-%").arg(c)}),
                     ofThis[1].stored ? kRows : 0);
            QCOMPARE(countOf("SELECT COUNT(DISTINCT UnitID) FROM KeyUnit WHERE SystemNumber = ? "
                             "AND UnitID LIKE ?",
                             {1, QStringLiteral("U%1-%").arg(c)}),
                     ofThis[2].stored ? kRows : 0);
        }
        QCOMPARE(countOf("SELECT COUNT(*) FROM KeyUsers WHERE SystemNumber = ? AND "
                         "Lastname LIKE 'Worker%'"),
                 stored.value(QStringLiteral("users")));
        QCOMPARE(countOf("SELECT COUNT(DISTINCT UserID) FROM KeyUsers WHERE SystemNumber = ?"),
                 countOf("SELECT COUNT(*) FROM KeyUsers WHERE SystemNumber = ?"));
        QCOMPARE(countOf("SELECT COUNT(*) FROM Doors WHERE SystemNumber = ?"),
                 stored.value(QStringLiteral("doors")));
        QCOMPARE(countOf("SELECT COUNT(DISTINCT Doorid) FROM Doors WHERE SystemNumber = ?"),
                 stored.value(QStringLiteral("doors")));
        QCOMPARE(countOf("SELECT COUNT(*) FROM KeyUnit WHERE SystemNumber = ?"),
                 stored.value(QStringLiteral("units")));
        QCOMPARE(countOf("SELECT COUNT(DISTINCT UnitIDNumber) FROM KeyUnit WHERE "
                         "SystemNumber = ?"),
                 stored.value(QStringLiteral("units")));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliConcurrency)
#include "tst_cli_concurrency.moc"
