#include "store/Database.h"
#include "store/Location.h"
#include "store/Migrations.h"
#include "store/PasswordHash.h"
#include "support/CliRunner.h"
#include "support/DoorFixtures.h"
#include "support/KeyUserRows.h"
#include "support/LedgerStamps.h"
#include "support/PgCluster.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyLedger.h"
#include "users/Accounts.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// A stored value as text that tells every kind apart: a null, bytes (in hex), a text, a number.
QString shown(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::QString: return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    default: return value.toString();
    }
}

// Every table the database holds (not the mark of a server database), and its rows in row
// number order: the column names first, then each row with its row number. Read from the
// database itself, not from the program's list of tables.
QMap<QString, QStringList> contentsOf(const Database& db) {
    QStringList tables;
    if (db.location().isServer()) {
        for (const QString& table : db.connection().tables(QSql::Tables))
            if (table.compare(db.dialect().markTable(), Qt::CaseInsensitive) != 0)
                tables << table;
    } else {
        tables = column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite_%'"));
    }
    QMap<QString, QStringList> contents;
    for (const QString& table : tables) {
        QSqlQuery rows =
            db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                        .arg(db.dialect().rowidAndAllColumns(), db.dialect().quotedName(table)));
        QStringList lines;
        QStringList names;
        for (int c = 0; c < rows.record().count(); ++c)
            names << rows.record().fieldName(c).toLower();
        lines << names.join(u'|');
        while (rows.next()) {
            QStringList values;
            for (int c = 0; c < names.size(); ++c)
                values << shown(rows.value(c));
            lines << values.join(u'|');
        }
        contents.insert(table.toLower(), lines);
    }
    return contents;
}

qsizetype rowCount(const QMap<QString, QStringList>& contents) {
    qsizetype rows = 0;
    for (const QStringList& lines : contents)
        rows += lines.size() - 1;
    return rows;
}

// Compares table by table and row by row, so that a difference names its table and row.
void compareContents(const QMap<QString, QStringList>& actual,
                     const QMap<QString, QStringList>& expected) {
    QCOMPARE(actual.keys(), expected.keys());
    for (auto table = expected.begin(); table != expected.end(); ++table) {
        const QStringList& got = actual[table.key()];
        QVERIFY2(got.size() == table->size(), qPrintable(QStringLiteral("%1: %2 rows, not %3")
                                                             .arg(table.key())
                                                             .arg(got.size() - 1)
                                                             .arg(table->size() - 1)));
        for (int row = 0; row < got.size(); ++row)
            QVERIFY2(got[row] == table->at(row),
                     qPrintable(QStringLiteral("%1, line %2:\n  got  %3\n  want %4")
                                    .arg(table.key())
                                    .arg(row)
                                    .arg(got[row], table->at(row))));
    }
}

// The database file as it was, read without changing it.
QMap<QString, QStringList> contentsOfFile(const QString& path) {
    const Database db = openLoggedOn(path);
    return contentsOf(db);
}

QString openRefusal(const QString& where) {
    try {
        openLoggedOn(where);
        return {};
    } catch (const DatabaseError& error) {
        return error.message();
    }
}

// Every entry of a folder, hidden ones too.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// brassmark-cli copy: a whole database moved between a file and a server, either way, with
// every row, row number and stored byte; a target that is not empty is refused, and a copy that
// fails part-way leaves the target as it was. The server is a throw-away cluster of this test's.
class TestCliCopy : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString source_; // a full fixture, never changed after initTestCase
    QMap<QString, QStringList> sourceContents_;
    PgTestServer server_;
    int folders_ = 0;

    // A new empty folder of this test's.
    QString newFolder() {
        const QString folder = dir_.filePath(QStringLiteral("f%1").arg(++folders_));
        QDir().mkpath(folder);
        return folder;
    }
    // A copy of the fixture file to change.
    QString copyOfSource() {
        const QString path = QDir(newFolder()).filePath(QStringLiteral("KeySystem.mdb"));
        if (!QFile::copy(source_, path))
            qFatal("cannot copy the fixture");
        return path;
    }
    CliResult copy(const QString& from, const QString& to) {
        return runCli(
            {QStringLiteral("copy"), QStringLiteral("--from"), from, QStringLiteral("--to"), to},
            QStringLiteral("admin"), dir_.path());
    }

    // A generated system with labels, doors, departments, key users, units, ledger events, a
    // second account, company details, a manufacturer and failed log-ons; blobs with every byte
    // value and an empty one; a row number left unused by a deleted row.
    void makeSource() {
        source_ = dir_.filePath(QStringLiteral("source.mdb"));
        const Database db = createLoggedOn(source_, QStringLiteral("admin"));
        const int system = smallDoorSystem(db);
        labelChangeKeys(db, system, {QStringLiteral("A1"), QStringLiteral("A2")});
        labelFirstMaster(db, system, QStringLiteral("AA"));
        WriteTransaction transaction(db);
        // The register of labels, as the main window records them.
        db.exec(QStringLiteral("INSERT INTO AllKeys (SystemNumber, PageNumber, Position, KeyID, "
                               "Cuts) SELECT SystemNumber, PageNumber, Position, Label, Cuts "
                               "FROM Patterns WHERE SystemNumber = ? AND Label LIKE 'A%' "
                               "ORDER BY rowid"),
                {system});
        insertDoorRow(db, system, 1, QStringLiteral("101"), QStringLiteral("A1"),
                      QStringLiteral("Reading room"));
        insertDoorRow(db, system, 2, QStringLiteral("102"), QStringLiteral("A2"));
        insertDoorRow(db, system, 3, QStringLiteral("103"), QStringLiteral("AA"));
        db.exec(QStringLiteral("DELETE FROM Doors WHERE Doorid = 2"));
        insertDepartment(db, system, QStringLiteral("STACKS"));
        insertKeyUser(db, system, 1, QStringLiteral("Lee"), QStringLiteral("Ann"),
                      QStringLiteral("STACKS"));
        insertKeyUser(db, system, 2, QStringLiteral("Øster"), QStringLiteral("Bo"), {});
        insertUnit(db, system, 1, QStringLiteral("1"), QStringLiteral("A1"));
        insertUnit(db, system, 2, QStringLiteral("2"), QStringLiteral("A1"));
        db.exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                               "SystemNumber) VALUES (1, 'A1', '1', 'Lee Ann - STACKS', ?)"),
                {system});
        appendLedgerEvent(db, system, QStringLiteral("A1"), QStringLiteral("1"),
                          QStringLiteral("Lee Ann - STACKS"), UnitEvent::Issued, testStamp());
        appendLedgerEvent(db, system, QStringLiteral("A1"), QStringLiteral("2"), {},
                          UnitEvent::Lost, testStamp(), QStringLiteral("on the bus"));
        db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                               "CreateSystem, ReadPrintPinning, IssueKeys, AddEditProgramUsers, "
                               "AddEditKeyUsers, AlterKeyInformation, RunReports) "
                               "VALUES (2, 'Clerk', ?, 0, 0, 1, 0, 0, 0, 0)"),
                {hashPassword(QStringLiteral("clerk-pw"))});
        db.exec(QStringLiteral("INSERT INTO CompanyInfo VALUES ('Brass & Sons', "
                               "'1 Main St\r\nTown', 'Keys – since 1901', NULL)"));
        db.exec(QStringLiteral("INSERT INTO Manufacturer (Name, Bottom0, Top9) "
                               "VALUES ('Acme', '.115', '.200')"));
        db.exec(QStringLiteral("INSERT INTO LogonFailures VALUES ('guessed name', 3, "
                               "'2026-12-13T08:59:00Z')"));
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte.append(char(b));
        db.exec(QStringLiteral("UPDATE Patterns SET Cuts = ? WHERE rowid = "
                               "(SELECT MIN(rowid) FROM Patterns)"),
                {everyByte});
        db.exec(QStringLiteral("UPDATE Patterns SET Cuts = X'' WHERE rowid = "
                               "(SELECT MAX(rowid) FROM Patterns)"));
        transaction.commit();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        useTestHashLimits();
        makeSource();
        sourceContents_ = contentsOfFile(source_);
        // The fixture holds rows in every table.
        for (auto table = sourceContents_.begin(); table != sourceContents_.end(); ++table)
            QVERIFY2(table->size() > 1, qPrintable(table.key() + QStringLiteral(" is empty")));
        const QString failed = server_.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { server_.stop(); }

    void fileToFileKeepsEveryRow() {
        const QString target = QDir(newFolder()).filePath(QStringLiteral("copy.mdb"));
        const CliResult result = copy(source_, target);
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, QStringLiteral("Copied %1 to %2: %3 rows in 13 tables\n")
                                 .arg(source_, target)
                                 .arg(rowCount(sourceContents_)));
        compareContents(contentsOfFile(target), sourceContents_);
        compareContents(contentsOfFile(source_), sourceContents_);
    }

    // File to server to file: both ends hold every row as the source does, carry our mark and
    // schema version, and take the source's accounts (no second Administrator); rows the server
    // adds afterwards get new row numbers.
    void roundTripThroughTheServer() {
        QString server;
        BRASSMARK_NEW_PG_DATABASE(server_, server);
        CliResult result = copy(source_, server);
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, QStringLiteral("Copied %1 to %2: %3 rows in 13 tables\n")
                                 .arg(source_, server, QString::number(rowCount(sourceContents_))));
        {
            const Database db = openLoggedOn(server);
            QCOMPARE(schemaVersionOf(db), kSchemaVersion);
            compareContents(contentsOf(db), sourceContents_);
            QVERIFY(logOn(db, QStringLiteral("Administrator"), QStringLiteral("admin")));
            QVERIFY(logOn(db, QStringLiteral("Clerk"), QStringLiteral("clerk-pw")));
        }

        const QString back = QDir(newFolder()).filePath(QStringLiteral("back.mdb"));
        result = copy(server, back);
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, QStringLiteral("Copied %1 to %2: %3 rows in 13 tables\n")
                                 .arg(server, back, QString::number(rowCount(sourceContents_))));
        {
            const Database db = openLoggedOn(back);
            QCOMPARE(schemaVersionOf(db), kSchemaVersion);
            compareContents(contentsOf(db), sourceContents_);
        }

        // The server's row numbers go on past the highest copied, in every table: a copy of
        // each table's last row (its system number or name moved on where that must be unique) gets
        // the next one.
        const Database db = openLoggedOn(server);
        for (auto table = sourceContents_.begin(); table != sourceContents_.end(); ++table) {
            QStringList columns = table->first().split(u'|');
            columns.removeFirst(); // rowid
            QStringList values = columns;
            values.replaceInStrings(QRegularExpression(QStringLiteral("^systemid$")),
                                    QStringLiteral("systemid + 1"));
            values.replaceInStrings(QRegularExpression(QStringLiteral("^namedigest$")),
                                    QStringLiteral("namedigest || '+'"));
            QSqlQuery added =
                db.exec(QStringLiteral(
                            "INSERT INTO %1 (%2) SELECT %3 FROM %1 ORDER BY rowid DESC LIMIT 1%4")
                            .arg(table.key(), columns.join(QLatin1String(", ")),
                                 values.join(QLatin1String(", ")), db.dialect().returningRowid()));
            const qint64 highest = table->last().section(u'|', 0, 0).toLongLong();
            QCOMPARE(db.dialect().insertedRowid(added), highest + 1);
        }
    }

    void nonEmptyTargetIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("a database file") << "file" << 1
                                         << "%1: the file already exists; a copy is only "
                                            "written to a new file, or to an empty database on "
                                            "a server. It is left as it is.";
        QTest::newRow("some other file") << "other file" << 1 << "%1: the file already exists";
        QTest::newRow("a server's Brassmark database")
            << "server" << 3
            << "%1: cannot create the database: it holds a Brassmark database already; it is "
               "left as it is";
        QTest::newRow("a server database with other tables")
            << "other tables" << 3
            << "%1: cannot create the database: it holds other tables (invoices); it is left as "
               "it is";
    }
    void nonEmptyTargetIsRefused() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        QString target;
        QByteArray before;
        QMap<QString, QStringList> serverBefore;
        if (kind == QLatin1String("file")) {
            target = QDir(newFolder()).filePath(QStringLiteral("KeySystem.mdb"));
            createLoggedOn(target, QStringLiteral("other"));
        } else if (kind == QLatin1String("other file")) {
            target = QDir(newFolder()).filePath(QStringLiteral("notes.txt"));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database\n");
        } else {
            BRASSMARK_NEW_PG_DATABASE(server_, target);
            if (kind == QLatin1String("server")) {
                createLoggedOn(target, QStringLiteral("other"));
                serverBefore = contentsOf(openLoggedOn(target));
            } else {
                QCOMPARE(
                    server_.cluster().runSql(Location::parse(target).databaseName(),
                                             QStringLiteral("CREATE TABLE invoices (id integer); "
                                                            "INSERT INTO invoices VALUES (7)")),
                    QString());
            }
        }
        QStringList entries;
        if (!Location::isServerAddress(target)) {
            before = fileDigest(target);
            entries = entriesOf(QFileInfo(target).absolutePath());
        }

        const CliResult result = copy(source_, target);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(message.arg(target)), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        if (!before.isEmpty()) {
            QCOMPARE(fileDigest(target), before);
            QCOMPARE(entriesOf(QFileInfo(target).absolutePath()), entries);
        } else if (kind == QLatin1String("server")) {
            compareContents(contentsOf(openLoggedOn(target)), serverBefore);
        } else {
            QVERIFY(openRefusal(target).contains(QLatin1String("not a Brassmark database")));
        }
        compareContents(contentsOfFile(source_), sourceContents_);
    }

    // A source that cannot be copied as it is: refused, left exactly as it was, no target made.
    void unusableSourceIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("older schema version")
            << "DROP TABLE KeyLedger; DROP TABLE LogonFailures; ALTER TABLE KeySystem DROP "
               "COLUMN BittingArray; ALTER TABLE KeySystem DROP COLUMN ProgressionOrder; "
               "PRAGMA user_version = 1"
            << QStringLiteral("cannot open the database: it has schema version 1, older than "
                              "this program's %1")
                   .arg(kSchemaVersion);
        QTest::newRow("not ours") << "PRAGMA application_id = 7"
                                  << "cannot open the database: it is not a Brassmark database";
        QTest::newRow("missing") << ""
                                 << "cannot open the database: the file does not exist";
    }
    void unusableSourceIsRefused() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QString source = copyOfSource();
        if (change.isEmpty()) {
            QVERIFY(QFile::remove(source));
        } else {
            const Database db = openLoggedOn(source);
            for (const QString& sql : change.split(QStringLiteral("; ")))
                db.exec(sql);
        }
        const QByteArray before = fileDigest(source);
        const QString folder = QFileInfo(source).absolutePath();
        const QStringList entries = entriesOf(folder);
        const QString target = QDir(newFolder()).filePath(QStringLiteral("copy.mdb"));

        const CliResult result = copy(source, target);
        QCOMPARE(result.code, 3);
        QVERIFY2(result.err.contains(source + QStringLiteral(": ") + message),
                 qPrintable(result.err));
        QCOMPARE(fileDigest(source), before);
        QCOMPARE(entriesOf(folder), entries); // no copy kept before an upgrade, no journal
        QCOMPARE(entriesOf(QFileInfo(target).absolutePath()), QStringList());
    }

    // A row the target's schema refuses, in the last table copied: every table before it was
    // written, and none of it stays. A file target leaves no file (nor a hidden one beside
    // it); a server target holds no table.
    void failureMidwayLeavesTheTargetAsItWas_data() {
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("toServer");
        QTest::newRow("file to file") << false << false;
        QTest::newRow("file to server") << false << true;
        QTest::newRow("server to file") << true << false;
    }
    void failureMidwayLeavesTheTargetAsItWas() {
        QFETCH(bool, fromServer);
        QFETCH(bool, toServer);
        QString server; // the one server database of the case, source or target
        if (fromServer || toServer)
            BRASSMARK_NEW_PG_DATABASE(server_, server);
        QString source = copyOfSource();
        if (fromServer) {
            // The server's ledger made to take an event without a time, which a file refuses.
            const CliResult made = copy(source, server);
            QVERIFY2(made.code == 0, qPrintable(made.err));
            QCOMPARE(
                server_.cluster().runSql(
                    Location::parse(server).databaseName(),
                    QStringLiteral("ALTER TABLE keyledger ALTER COLUMN eventtime DROP NOT NULL; "
                                   "INSERT INTO keyledger (eventtime, systemnumber, event) "
                                   "VALUES (NULL, 1, 'lost')")),
                QString());
            source = server;
        } else {
            const Database db = openLoggedOn(source);
            if (toServer) {
                // A number column holding a text, which SQLite keeps and a server refuses.
                db.exec(QStringLiteral("INSERT INTO KeyLedger (EventTime, SystemNumber, Event) "
                                       "VALUES ('2026-01-01 10:00:00', 'one', 'lost')"));
            } else {
                // The ledger made anew without its NOT NULL, to hold an event without a time.
                WriteTransaction transaction(db);
                db.exec(QStringLiteral("ALTER TABLE KeyLedger RENAME TO OldLedger"));
                db.exec(QStringLiteral("CREATE TABLE KeyLedger (EventTime TEXT, Account TEXT, "
                                       "SystemNumber INTEGER, SystemName TEXT, KeyLabel TEXT, "
                                       "UnitID TEXT, Holder TEXT, Department TEXT, Event TEXT, "
                                       "Note TEXT)"));
                db.exec(QStringLiteral("INSERT INTO KeyLedger SELECT * FROM OldLedger"));
                db.exec(QStringLiteral("DROP TABLE OldLedger"));
                db.exec(QStringLiteral("INSERT INTO KeyLedger (SystemNumber, Event) "
                                       "VALUES (1, 'lost')"));
                transaction.commit();
            }
        }
        const QString target =
            toServer ? server : QDir(newFolder()).filePath(QStringLiteral("copy.mdb"));

        const CliResult result = copy(source, target);
        QCOMPARE(result.code, 3);
        // (Qt's driver for a server may warn on a line of its own before it.)
        const QStringList lines = result.err.split(u'\n');
        // A file whose table was made anew by another hand is refused before anything is
        // written, which leaves the target as it was all the same.
        const QString expected =
            fromServer || toServer
                ? target + QStringLiteral(": cannot copy the table KeyLedger: ")
                : source + QStringLiteral(": cannot open the database: the file's table "
                                          "KeyLedger is not as Brassmark made it");
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.startsWith(expected); }),
                 qPrintable(result.err));
        QCOMPARE(result.out, QString());
        if (toServer)
            QVERIFY2(openRefusal(target).contains(QLatin1String("the database is empty")),
                     qPrintable(openRefusal(target)));
        else
            QCOMPARE(entriesOf(QFileInfo(target).absolutePath()), QStringList());
    }

    void bothPlacesAreNeeded_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no target") << QStringList{QStringLiteral("--from"), QStringLiteral("a.mdb")}
                                   << "brassmark-cli copy needs --to TARGET";
        QTest::newRow("no source") << QStringList{QStringLiteral("--to"), QStringLiteral("b.mdb")}
                                   << "brassmark-cli copy needs --from SOURCE";
    }
    void bothPlacesAreNeeded() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CliResult result = runCli(QStringList{QStringLiteral("copy")} + arguments,
                                        QStringLiteral("admin"), dir_.path());
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliCopy)
#include "tst_cli_copy.moc"
