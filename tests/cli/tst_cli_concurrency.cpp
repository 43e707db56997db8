// Two programs on one file: writes are serialised by the database, a writer kept waiting too
// long says the database is busy (exit 3) and changes nothing, and numbers handed out by
// several companions writing at once are never the same.
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace brassmark;
using Result = brassmark::test::CliResult;

namespace {

const QString kPassword = QStringLiteral("pw");

} // namespace

class TestCliConcurrency : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString database_;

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
        database_ = path(QStringLiteral("KeySystem.mdb"));
        createTheDatabase(database_, kPassword);
        const Result created = test::runCli(
            withLogOn({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Depot"),
                       QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                       QStringLiteral("54321"), QStringLiteral("--yes")}),
            kPassword, dir_.path());
        QCOMPARE(created.code, 0);
        const QString keys = writeFile(QStringLiteral("keys.csv"),
                                       {QStringLiteral("PageNumber,Position,Label,Department,"
                                                       "Description"),
                                        QStringLiteral("1,0,A1,,")});
        const Result labelled =
            test::runCli(withLogOn({QStringLiteral("import"), QStringLiteral("keys"),
                                    QStringLiteral("--system"), QStringLiteral("1"), keys}),
                         kPassword, dir_.path());
        QCOMPARE(labelled.code, 0);
    }

    // Another program holds the write lock: the companion waits its busy timeout, then says so
    // and exits 3, and the file holds what it held.
    void busyDatabaseIsSaidAndNothingChanges() {
        const QByteArray before = test::fingerprint(openTheDatabase(database_));
        const QString users = writeFile(
            QStringLiteral("busy-users.csv"),
            {QStringLiteral("Lastname,Firstname,Department"), QStringLiteral("Waiting,Walter,")});
        {
            QSqlDatabase locker =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(database_);
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY2(lock.exec(QStringLiteral("BEGIN IMMEDIATE")),
                     qPrintable(lock.lastError().text()));
            const Result waited =
                test::runCli(withLogOn({QStringLiteral("import"), QStringLiteral("users"),
                                        QStringLiteral("--system"), QStringLiteral("1"), users}),
                             kPassword, dir_.path());
            QCOMPARE(waited.code, 3);
            QVERIFY2(waited.err.contains(QStringLiteral("the database is busy")),
                     qPrintable(waited.err));
            QVERIFY(waited.err.contains(QStringLiteral("Nothing was changed")));
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            locker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        QCOMPARE(test::fingerprint(openTheDatabase(database_)), before);
    }

    // Several companions import users, doors and units into one system at the same moment:
    // each import is stored whole or (when it waited too long) not at all, and no user, door
    // or unit number is handed out twice.
    void companionsWritingAtOnceNeverShareANumber() {
        constexpr int kCompanions = 4;
        constexpr int kRows = 100;
        std::vector<std::unique_ptr<QProcess>> running;
        QStringList kinds;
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
            const QStringList what{QStringLiteral("users"), QStringLiteral("doors"),
                                   QStringLiteral("units")};
            for (int k = 0; k < 3; ++k) {
                running.push_back(
                    start({QStringLiteral("import"), what[k], QStringLiteral("--system"),
                           QStringLiteral("1"), files[k]}));
                kinds << what[k];
            }
        }
        QHash<QString, int> stored;
        for (size_t i = 0; i < running.size(); ++i) {
            QProcess& process = *running[i];
            QVERIFY(process.waitForFinished(120000));
            const QString err = QString::fromUtf8(process.readAllStandardError());
            QVERIFY2(process.exitCode() == 0 ||
                         (process.exitCode() == 3 && err.contains(QStringLiteral("busy"))),
                     qPrintable(err));
            if (process.exitCode() == 0)
                stored[kinds[int(i)]] += kRows;
        }
        QVERIFY(stored.value(QStringLiteral("users")) > 0);
        QVERIFY(stored.value(QStringLiteral("doors")) > 0);
        QVERIFY(stored.value(QStringLiteral("units")) > 0);

        const Database db = openTheDatabase(database_);
        const auto countOf = [&db](const char* sql) {
            return test::count(db, QString::fromLatin1(sql), {1});
        };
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

QTEST_GUILESS_MAIN(TestCliConcurrency)
#include "tst_cli_concurrency.moc"
