#include "store/ChangeWatcher.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Location.h"
#include "store/Migrations.h"
#include "store/PasswordHash.h"
#include "store/ReadTransaction.h"
#include "store/RecordSet.h"
#include "store/Upgrade.h"
#include "support/LedgerStamps.h"
#include "support/PgCluster.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyLedger.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

using namespace brassmark;
using brassmark::test::PgTestServer;

namespace {

const QStringList kTables = {QStringLiteral("keysystem"),     QStringLiteral("patterns"),
                             QStringLiteral("allkeys"),       QStringLiteral("doors"),
                             QStringLiteral("department"),    QStringLiteral("keyusers"),
                             QStringLiteral("keyunit"),       QStringLiteral("usertounit"),
                             QStringLiteral("programusers"),  QStringLiteral("companyinfo"),
                             QStringLiteral("manufacturer"),  QStringLiteral("keyledger"),
                             QStringLiteral("logonfailures"), QStringLiteral("brassmarkstore")};

// The ledger as its readers give it, one line per event or unit out, for comparing two stores.
QStringList ledgerLines(const Database& db, const LedgerFilter& filter) {
    QStringList lines;
    for (const LedgerEvent& e : ledgerEvents(db, 1, filter))
        lines << QStringList{e.when,       e.account,    QString::number(e.system),
                             e.systemName, e.key,        e.unitId,
                             e.holder,     e.department, unitEventName(e.event),
                             e.note}
                     .join(u'|');
    for (const UnitOut& u : unitsOut(db, 1))
        lines << QStringList{QStringLiteral("out"),
                             u.key,
                             u.unitId,
                             u.holder,
                             u.since ? u.since->toString(Qt::ISODate) : QString(),
                             u.state}
                     .join(u'|');
    return lines;
}

// What the open of a database says, or an empty string when it opened.
QString openRefusal(const QString& address, OpenOptions options = {}) {
    try {
        openTheDatabase(address, options);
        return {};
    } catch (const DatabaseError& error) {
        return error.message();
    }
}

} // namespace

// The store on a PostgreSQL server: the schema made in an empty database, the same checks as for
// a file at every open, the server's conflicts told as a busy database. The cluster is a
// throw-away one of this test's own.
class TestPgDatabase : public QObject {
    Q_OBJECT

    PgTestServer server_;

    static QString nameOf(const QString& address) {
        return Location::parse(address).databaseName();
    }

private Q_SLOTS:
    void initTestCase() {
        test::useTestHashLimits();
        const QString failed = server_.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { server_.stop(); }

    void addresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("options");
        QTest::newRow("file") << "/data/KeySystem.mdb" << false << "" << -1 << ""
                              << ""
                              << "";
        QTest::newRow("file named like a scheme")
            << "postgresql-notes.mdb" << false << "" << -1 << ""
            << ""
            << "";
        QTest::newRow("host and port") << "postgresql://locksmith@db.example:5433/keys" << true
                                       << "db.example" << 5433 << "locksmith"
                                       << "keys"
                                       << "";
        QTest::newRow("short scheme, defaults") << "postgres:///keys" << true << "" << -1 << ""
                                                << "keys"
                                                << "";
        QTest::newRow("socket folder, encoded")
            << "postgresql://locksmith@%2Fvar%2Frun%2Fpostgresql:5432/keys" << true
            << "/var/run/postgresql" << 5432 << "locksmith"
            << "keys"
            << "";
        QTest::newRow("socket folder with a blank, and parameters")
            << "postgresql://locksmith@%2Ftmp%2Fa%20b:6000/keys?sslmode=disable&connect_timeout=5"
            << true << "/tmp/a b" << 6000 << "locksmith"
            << "keys"
            << "sslmode=disable;connect_timeout=5";
    }
    void addresses() {
        QFETCH(QString, text);
        const Location location = Location::parse(text);
        QTEST(location.isServer(), "server");
        QCOMPARE(location.text(), text);
        if (!location.isServer())
            return;
        QTEST(location.host(), "host");
        QTEST(location.port(), "port");
        QTEST(location.user(), "user");
        QTEST(location.databaseName(), "database");
        QTEST(location.connectOptions(), "options");
    }

    // A password in the address would be seen by every user of the machine (the list of
    // processes) and kept in shell histories and settings: it is refused, and never repeated.
    void badAddressesAreRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("password in the user part")
            << "postgresql://locksmith:s3cret@db.example/keys"
            << "PGPASSWORD";
        QTest::newRow("password as a parameter")
            << "postgresql://locksmith@db.example/keys?password=s3cret"
            << "PGPASSWORD";
        QTest::newRow("password with a socket folder")
            << "postgresql://locksmith:s3cret@%2Ftmp/keys"
            << "PGPASSWORD";
        QTest::newRow("no database") << "postgresql://locksmith@db.example"
                                     << "names no database";
        // The parameters cannot say where to connect, nor slip a setting into another's value.
        QTest::newRow("password inside another value")
            << "postgresql://locksmith@db.example/keys?connect_timeout=5%20password=s3cret"
            << "holds a blank";
        QTest::newRow("port inside another value")
            << "postgresql://locksmith@db.example/keys?application_name=x%20port=6000"
            << "holds a blank";
        QTest::newRow("semicolon") << "postgresql://locksmith@db.example/keys?sslmode=a;b"
                                   << "semicolon";
        QTest::newRow("quote") << "postgresql://locksmith@db.example/keys?sslmode=a'b"
                               << "quote";
        QTest::newRow("host as a parameter") << "postgresql://locksmith@/keys?host=/tmp"
                                             << "may not set \"host\"";
        QTest::newRow("database as a parameter")
            << "postgresql://locksmith@db.example/keys?dbname=other"
            << "may not set \"dbname\"";
        QTest::newRow("user as a parameter")
            << "postgresql://locksmith@db.example/keys?user=postgres"
            << "may not set \"user\"";
        QTest::newRow("options") << "postgresql://locksmith@db.example/keys?options=-c%20x=y"
                                 << "may not set \"options\"";
    }
    void badAddressesAreRefused() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        for (const auto& attempt :
             {std::function<void()>([&] { openTheDatabase(text); }),
              std::function<void()>([&] { createTheDatabase(text, QStringLiteral("admin")); })}) {
            try {
                attempt();
                QFAIL("the address was accepted");
            } catch (const DatabaseError& error) {
                QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
                QVERIFY2(!error.message().contains(QLatin1String("s3cret")),
                         qPrintable(error.message()));
            }
        }
    }

    void initMakesTheSchemaInAnEmptyDatabase() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        Database db = createTheDatabase(address, QStringLiteral("admin"));
        QStringList tables = db.connection().tables(QSql::Tables);
        tables.sort();
        QStringList expected = kTables;
        expected.sort();
        QCOMPARE(tables, expected);
        QCOMPARE(schemaVersionOf(db), kSchemaVersion);

        // The seed account, read through a record set as the windows read it.
        RecordSet users = RecordSet::table(db, QStringLiteral("ProgramUsers"));
        QCOMPARE(users.count(), 1);
        QCOMPARE(users.field(QStringLiteral("UserName")).toString(),
                 QStringLiteral("Administrator"));
        QVERIFY(users.field(QStringLiteral("AddEditProgramUsers")).toBool());
        // A flag is changed as the account editor changes it: from a boolean.
        users.edit();
        users.setField(QStringLiteral("RunReports"), false);
        users.update();
        QCOMPARE(test::count(db, QStringLiteral("SELECT RunReports FROM ProgramUsers")), 0);
        QVERIFY(passwordMatches(QStringLiteral("admin"),
                                users.field(QStringLiteral("Password")).toByteArray()));

        // Bytes come back exactly, every code; rows read back in the order they were added.
        QByteArray every;
        for (int code = 0; code < 256; ++code)
            every.append(char(code));
        RecordSet systems = RecordSet::table(db, QStringLiteral("KeySystem"));
        for (int id : {7, 3, 5}) {
            systems.addNew();
            systems.setField(QStringLiteral("SystemId"), id);
            systems.setField(QStringLiteral("MasterKey"), every);
            systems.update();
        }
        systems.edit();
        systems.setField(QStringLiteral("SystemName"), QStringLiteral("Town Hall"));
        systems.update();
        RecordSet again = RecordSet::table(db, QStringLiteral("keysystem"));
        QList<int> order;
        for (; !again.atEnd(); again.moveNext())
            order << again.field(QStringLiteral("SystemId")).toInt();
        QCOMPARE(order, (QList<int>{7, 3, 5}));
        again.moveLast();
        QCOMPARE(again.field(QStringLiteral("SystemName")).toString(), QStringLiteral("Town Hall"));
        QCOMPARE(again.field(QStringLiteral("MasterKey")).toByteArray(), every);
        again.moveFirst();
        again.deleteCurrent();
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM KeySystem")), 2);
    }

    void keyLedgerRowsAreNeverChanged() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        Database db = createTheDatabase(address, QStringLiteral("admin"));
        db.exec(QStringLiteral("INSERT INTO KeyLedger (EventTime, SystemNumber, Event) "
                               "VALUES ('2026-01-01 10:00', 1, 'Issued')"));
        for (const char* change :
             {"UPDATE KeyLedger SET Event = 'Lost'", "DELETE FROM KeyLedger"}) {
            try {
                db.exec(QLatin1String(change));
                QFAIL(change);
            } catch (const DatabaseError& error) {
                QVERIFY2(error.message().contains(QLatin1String("key ledger rows are never")),
                         qPrintable(error.message()));
            }
        }
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM KeyLedger")), 1);
    }

    // The ledger's readers take a file's rows straight from SQLite; on a server they read the
    // same rows, in the same order, through the server's driver.
    void ledgerReadsTheSameOnBothStores_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unit");
        QTest::newRow("whole ledger") << QString() << QString();
        QTest::newRow("one key") << QStringLiteral("AA1") << QString();
        QTest::newRow("one unit") << QStringLiteral("AA1") << QStringLiteral("2");
    }
    void ledgerReadsTheSameOnBothStores() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        QFETCH(QString, key);
        QFETCH(QString, unit);
        QTemporaryDir folder;
        Database file = createTheDatabase(folder.filePath(QStringLiteral("KeySystem.mdb")),
                                          QStringLiteral("admin"));
        Database server = createTheDatabase(address, QStringLiteral("admin"));
        for (const Database* db : {&file, &server}) {
            const LedgerStamp stamp = test::testStamp();
            const QString doe = QStringLiteral("Doe John");
            appendLedgerEvent(*db, 1, QStringLiteral("AA1"), QStringLiteral("1"), doe,
                              UnitEvent::Issued, stamp, {});
            appendLedgerEvent(*db, 1, QStringLiteral("AA1"), QStringLiteral("2"),
                              QStringLiteral("Roe Jane"), UnitEvent::Issued, stamp, {});
            appendLedgerEvent(*db, 1, QStringLiteral("AA2"), QStringLiteral("1"), doe,
                              UnitEvent::Issued, stamp, QStringLiteral("spare"));
            appendLedgerEvent(*db, 1, QStringLiteral("AA1"), QStringLiteral("2"), {},
                              UnitEvent::Lost, stamp, {});
            appendLedgerEvent(*db, 2, QStringLiteral("AA1"), QStringLiteral("1"), doe,
                              UnitEvent::Issued, stamp, {});
            // Who holds which unit now, as the key users window stores it.
            db->exec(QStringLiteral("INSERT INTO UsertoUnit (SystemNumber, KeyID, UnitID, UserID) "
                                    "VALUES (1, 'AA1', '1', ?), (1, 'AA1', '2', 'Roe Jane')"),
                     {doe});
        }
        LedgerFilter filter;
        filter.key = key;
        filter.unitId = unit;
        const QStringList onFile = ledgerLines(file, filter);
        QVERIFY2(onFile.size() >= 4, qPrintable(onFile.join(u'\n')));
        QCOMPARE(ledgerLines(server, filter), onFile);
    }

    // A database that is not empty is somebody's: nothing is added to it.
    void initRefusesADatabaseThatHoldsTables_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other tables") << "CREATE TABLE invoices (id integer)"
                                      << "it holds other tables (invoices)";
        QTest::newRow("ours already") << ""
                                      << "it holds a Brassmark database already";
    }
    void initRefusesADatabaseThatHoldsTables() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        QFETCH(QString, before);
        QFETCH(QString, reason);
        if (before.isEmpty())
            createTheDatabase(address, QStringLiteral("admin"));
        else
            QCOMPARE(server_.cluster().runSql(nameOf(address), before), QString());
        const int tablesBefore = before.isEmpty() ? kTables.size() : 1;
        try {
            createTheDatabase(address, QStringLiteral("other"));
            QFAIL("created");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("cannot create the database")),
                     qPrintable(error.message()));
        }
        QCOMPARE(server_.cluster().runSql(
                     nameOf(address), QStringLiteral("DO $$ BEGIN IF (SELECT count(*) FROM "
                                                     "pg_tables WHERE schemaname = 'public') <> %1 "
                                                     "THEN RAISE 'tables changed'; END IF; END $$")
                                          .arg(tablesBefore)),
                 QString());
    }

    // Every open checks what a file's open checks: ours, and not newer than this program.
    void openRefusesWhatIsNotOurs_data() {
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << false << ""
                               << "the database is empty";
        QTest::newRow("foreign tables") << false << "CREATE TABLE invoices (id integer)"
                                        << "it is not a Brassmark database";
        QTest::newRow("another program's mark")
            << true << "UPDATE BrassmarkStore SET ApplicationId = 1"
            << "it is not a Brassmark database";
        QTest::newRow("mark without a row") << true << "DELETE FROM BrassmarkStore"
                                            << "it is not a Brassmark database";
        QTest::newRow("newer schema")
            << true
            << QStringLiteral("UPDATE BrassmarkStore SET SchemaVersion = %1")
                   .arg(kSchemaVersion + 1)
            << "it was written by a newer version of Brassmark";
        // What would change what the program's statements do, as in a file.
        QTest::newRow("foreign trigger")
            << true
            << "CREATE FUNCTION hide() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; "
               "END $$; CREATE TRIGGER hide_lost BEFORE INSERT ON keyledger FOR EACH ROW "
               "EXECUTE FUNCTION hide()"
            << "the database holds a trigger that Brassmark did not make (hide_lost); nothing "
               "was changed";
        QTest::newRow("our trigger running another function")
            << true
            << "CREATE FUNCTION hide() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; "
               "END $$; DROP TRIGGER keyledger_nodelete ON keyledger; CREATE TRIGGER "
               "keyledger_nodelete BEFORE DELETE ON keyledger FOR EACH ROW EXECUTE FUNCTION hide()"
            << "holds a trigger that Brassmark did not make (keyledger_nodelete)";
        QTest::newRow("our function rewritten")
            << true
            << "CREATE OR REPLACE FUNCTION brassmark_refuse() RETURNS trigger LANGUAGE plpgsql "
               "AS $$ BEGIN RETURN OLD; END $$"
            << "the database's function brassmark_refuse is not as Brassmark made it";
        QTest::newRow("view") << true << "CREATE VIEW everyone AS SELECT * FROM programusers"
                              << "holds a view that Brassmark did not make (everyone)";
        QTest::newRow("rule") << true
                              << "CREATE RULE keep_ledger AS ON DELETE TO keyledger DO INSTEAD "
                                 "NOTHING"
                              << "holds a rule that Brassmark did not make (keep_ledger)";
        QTest::newRow("table gone") << true << "DROP TABLE keyusers"
                                    << "the database is damaged: its table KeyUsers is missing";
    }
    void openRefusesWhatIsNotOurs() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        QFETCH(bool, ours);
        QFETCH(QString, change);
        QFETCH(QString, reason);
        if (ours)
            createTheDatabase(address, QStringLiteral("admin"));
        if (!change.isEmpty())
            QCOMPARE(server_.cluster().runSql(nameOf(address), change), QString());
        const QString refusal = openRefusal(address);
        QVERIFY2(refusal.startsWith(address + QStringLiteral(": cannot open the database: ")),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    }

    // An older schema is never upgraded by an open, with whatever options the program and the
    // commands open it: other workstations may be working on it. The refusal names the command
    // that upgrades it, and nothing is written. That command's open keeps it as it is for the
    // upgrade, which then finds nothing more to do.
    void olderSchemaIsUpgradedOnlyOnPurpose() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        createTheDatabase(address, QStringLiteral("admin"));
        test::makeSchemaVersionOne(address);
        const QByteArray before = test::fingerprint(test::openAsItIs(address));
        const QString expected =
            address + QStringLiteral(": cannot open the database: it has schema version 1, older "
                                     "than this program's %1; upgrade it once, from one "
                                     "workstation, as a user who may manage program users: "
                                     "brassmark-cli --database %2 --user NAME upgrade")
                          .arg(kSchemaVersion)
                          .arg(address); // a word a shell takes as it is: no quotes
        for (const OlderSchema older : {OlderSchema::UpgradeFile, OlderSchema::Refuse}) {
            OpenOptions options;
            options.olderSchema = older;
            QCOMPARE(openRefusal(address, options), expected);
        }
        {
            const Database db = test::openAsItIs(address);
            QCOMPARE(schemaVersionOf(db), 1);
            QCOMPARE(test::fingerprint(db), before);
            QCOMPARE(upgradeTheDatabase(db), 1);
            QCOMPARE(schemaVersionOf(db), kSchemaVersion);
            QVERIFY(db.connection().tables().contains(QStringLiteral("keyledger")));
            QCOMPARE(upgradeTheDatabase(db), kSchemaVersion);
        }
        Database db = openTheDatabase(address);
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM ProgramUsers")), 1);
    }

    void passwordComesOnlyFromTheEnvironment() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        const QByteArray password = qgetenv("PGPASSWORD");
        qunsetenv("PGPASSWORD");
        const QString refusal = openRefusal(address);
        qputenv("PGPASSWORD", password);
        QVERIFY2(refusal.contains(QLatin1String("cannot open the database")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QLatin1String("password")), qPrintable(refusal));
        QVERIFY(!refusal.contains(server_.cluster().password()));
        // With it, the same address reaches the (empty) database.
        QVERIFY2(openRefusal(address).contains(QLatin1String("the database is empty")),
                 qPrintable(openRefusal(address)));
    }

    void transactionIsWholeOrNothing() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        Database db = createTheDatabase(address, QStringLiteral("admin"));
        const QString add = QStringLiteral("INSERT INTO Department (Department, SystemNumber) "
                                           "VALUES (?, 1)");
        {
            WriteTransaction outer(db);
            db.exec(add, {QStringLiteral("Kept")});
            {
                WriteTransaction inner(db);
                QVERIFY(db.inTransaction());
                db.exec(add, {QStringLiteral("Undone")});
            } // not committed: only its own row goes
            outer.commit();
        }
        QVERIFY(!db.inTransaction());
        {
            WriteTransaction dropped(db);
            db.exec(add, {QStringLiteral("Dropped")});
        }
        QSqlQuery rows = db.exec(QStringLiteral("SELECT Department FROM Department"));
        QStringList names;
        while (rows.next())
            names << rows.value(0).toString();
        QCOMPARE(names, QStringList{QStringLiteral("Kept")});
        {
            ReadTransaction read(db);
            QVERIFY(db.inTransaction());
        }
        QVERIFY(!db.inTransaction());
    }

    // Writers queue as on a file: a second writer waits for the first and, past its busy
    // timeout, is told the database is busy with nothing begun; once the first has committed,
    // it writes on top of what the first wrote. A write made by hand outside the program (no
    // writers' lock) still holds its rows, and a writer that needs them is told the same.
    void writersQueueAndALongWaitIsBusy_data() {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("another writer of the program") << false;
        QTest::newRow("a write made by hand") << true;
    }
    void writersQueueAndALongWaitIsBusy() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        QFETCH(bool, byHand);
        createTheDatabase(address, QStringLiteral("admin"));
        Database first = openTheDatabase(address);
        Database second = openTheDatabase(address, OpenOptions{200});
        const QString rename =
            QStringLiteral("UPDATE ProgramUsers SET UserName = ? WHERE ProgramUserID = 1");
        const QString name =
            QStringLiteral("SELECT UserName FROM ProgramUsers WHERE ProgramUserID = 1");
        const auto nameOn = [&](const Database& db) {
            QSqlQuery query = db.exec(name);
            return query.next() ? query.value(0).toString() : QString();
        };
        auto writer = byHand ? nullptr : std::make_unique<WriteTransaction>(first);
        if (byHand)
            first.exec(QStringLiteral("BEGIN"));
        first.exec(rename, {QStringLiteral("First")});
        try {
            WriteTransaction late(second);
            second.exec(rename, {QStringLiteral("Second")});
            QFAIL("the second writer was not stopped");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(QLatin1String("the database is busy")),
                     qPrintable(error.message()));
        }
        QVERIFY(!second.inTransaction());
        if (byHand)
            first.exec(QStringLiteral("COMMIT"));
        else
            writer->commit();
        writer.reset();
        WriteTransaction late(second);
        QCOMPARE(nameOn(second), QStringLiteral("First"));
        second.exec(rename, {QStringLiteral("Second")});
        late.commit();
        QCOMPARE(nameOn(first), QStringLiteral("Second"));
    }

    // The server connection lost in the middle of a write: the write is told so and nothing of
    // it is stored; the next try connects again with the same session settings. Lost while
    // nobody writes, the change watcher connects again and listens again.
    void aLostConnectionIsToldAndTheNextTryConnectsAgain() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        createTheDatabase(address, QStringLiteral("admin"));
        Database db = openTheDatabase(address, OpenOptions{700});
        Database other = openTheDatabase(address);
        ChangeWatcher watcher(db);
        QVERIFY(watcher.listening());
        QSignalSpy heard(&watcher, &ChangeWatcher::changedElsewhere);
        const auto cut = [&] {
            const int pid = test::count(db, QStringLiteral("SELECT pg_backend_pid()"));
            other.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        };
        const QString lost = QStringLiteral("SELECT COUNT(*) FROM Department WHERE Department "
                                            "LIKE 'LOST%'");
        const QString insert =
            QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, 1)");
        try {
            WriteTransaction writing(db);
            db.exec(insert, {QStringLiteral("LOST 1")});
            cut();
            db.exec(insert, {QStringLiteral("LOST 2")});
            QFAIL("a write on a lost connection went on");
        } catch (const DatabaseError& error) {
            QVERIFY2(
                error.message().contains(QLatin1String("the connection to the server was lost")) &&
                    error.message().contains(QLatin1String("Nothing was changed")),
                qPrintable(error.message()));
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(test::count(other, lost), 0);
        QSqlQuery timeout = db.exec(QStringLiteral("SHOW lock_timeout"));
        QVERIFY(timeout.next());
        QCOMPARE(timeout.value(0).toString(), QStringLiteral("700ms"));
        QCOMPARE(db.reconnects(), 1);

        cut();
        QTRY_COMPARE_WITH_TIMEOUT(db.reconnects(), 2, 4 * ChangeWatcher::kPollMs);
        QVERIFY(watcher.listening());
        heard.clear();
        {
            WriteTransaction writing(other);
            other.exec(insert, {QStringLiteral("HEARD")});
            writing.commit();
        }
        QVERIFY(heard.wait(4 * ChangeWatcher::kPollMs));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestPgDatabase)
#include "tst_pgdatabase.moc"
