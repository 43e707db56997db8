/*
 * Checks, on a PostgreSQL test server started once for the class, that generateSystem stores on
 * the server exactly what it stores in a local file database, and that a failed generation leaves
 * the server as it was. Each test makes a fresh server database through BRASSMARK_NEW_PG_DATABASE
 * and logs on as admin. rowsOf reads tables in rowid order and normalizes value types, so rows
 * from both stores compare as string lists. Other tests read the database from the progress
 * callback, break a generation part-way and drive brassmark-cli against the server.
 */
#include "create/GenerateSystem.h"
#include "store/Location.h"
#include "support/CliRunner.h"
#include "support/PgCluster.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;
using namespace brassmark::test;

// This lets CreateEntries serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(brassmark::CreateEntries)

namespace {

// The pin count follows the master key's length, so "8654321" gives 7 pins; every other field
// keeps its default.
CreateEntries entriesOf(const QString& name, const QString& master) {
    CreateEntries entries;
    entries.systemName = name;
    entries.systemAddress = QStringLiteral("1 Quay Street");
    entries.lockBrand = QStringLiteral("Brass & Co");
    entries.numberOfPins = QString::number(master.size());
    entries.masterKey = master;
    return entries;
}

// Every row of a table in stored order, each value written out so that the two stores compare:
// bytes in hex, numbers as numbers whatever their type, a null as a null.
QList<QStringList> rowsOf(const Database& db, const QString& columns, const QString& table) {
    // rowid gives the stored order in both stores; without an ORDER BY the server's row order
    // would not be defined.
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, table));
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < query.record().count(); ++c) {
            const QVariant value = query.value(c);
            // Null is tested first, since a null value may still carry a type.
            if (value.isNull())
                row << QStringLiteral("<null>");
            else if (value.typeId() == QMetaType::QByteArray)
                row << QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
            else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                row << QString::number(value.toLongLong());
            else
                row << value.toString();
        }
        rows << row;
    }
    return rows;
}

const QString kSystemColumns =
    QStringLiteral("SystemId, SystemName, Address, LockBrand, minimumpin, MaximumPin, "
                   "SafetyFactor, NumberOfPins, PinIncrement, MasterKey");
const QString kPatternColumns = QStringLiteral(
    "SystemNumber, PageNumber, Position, Cuts, Master, Label, Department, Description");

} // namespace

// Generating on a PostgreSQL server stores what generating in a file stores, row for row and
// byte for byte, and a failure part-way leaves nothing of the new system on the server.
class tst_pggeneratesystem : public QObject {
    Q_OBJECT

    PgTestServer server_;
    QTemporaryDir home_;

private Q_SLOTS:
    // The server is started once for all tests; start() returns an empty string on success or the
    // reason it failed.
    void initTestCase() {
        useTestHashLimits();
        const QString failed = server_.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { server_.stop(); }

    void sameRowsAsInAFile_data() {
        QTest::addColumn<CreateEntries>("entries");
        QTest::addColumn<int>("patterns");
        // A patterns value of 0 skips the count check; 26965 is every row of a 7-pin system.
        QTest::newRow("5-pin") << entriesOf(QStringLiteral("Depot"), QStringLiteral("54321")) << 0;
        QTest::newRow("7-pin") << entriesOf(QStringLiteral("Tower"), QStringLiteral("8654321"))
                               << 26965;
        CreateEntries angled = entriesOf(QStringLiteral("Annex"), QStringLiteral("54321"));
        angled.type = SystemType::AngledCut;
        angled.angleValues = QStringLiteral("ABCDE");
        QTest::newRow("angled cut") << angled << 0;
        CreateEntries core = entriesOf(QStringLiteral("Core"), QStringLiteral("654321"));
        core.type = SystemType::IcCore;
        core.controlKey = QStringLiteral("987654");
        QTest::newRow("interchangeable core") << core << 0;
    }
    // A second system in each store, after a first one: its number follows on the server too.
    void sameRowsAsInAFile() {
        QFETCH(CreateEntries, entries);
        QFETCH(int, patterns);
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        TempDatabase file;
        const Database server = createLoggedOn(address, QStringLiteral("admin"));
        const CreateEntries first = entriesOf(QStringLiteral("First"), QStringLiteral("54321"));
        // Both stores get the same two systems in the same order, so the system numbers they
        // return must match.
        QCOMPARE(generateSystem(server, first), generateSystem(file.db(), first));
        QCOMPARE(generateSystem(server, entries), generateSystem(file.db(), entries));

        const QList<QStringList> fileSystems =
            rowsOf(file.db(), kSystemColumns, QStringLiteral("KeySystem"));
        QCOMPARE(fileSystems.size(), 2);
        QCOMPARE(rowsOf(server, kSystemColumns, QStringLiteral("KeySystem")), fileSystems);

        const QList<QStringList> fileRows =
            rowsOf(file.db(), kPatternColumns, QStringLiteral("Patterns"));
        const QList<QStringList> serverRows =
            rowsOf(server, kPatternColumns, QStringLiteral("Patterns"));
        QCOMPARE(serverRows.size(), fileRows.size());
        // Rows are compared one at a time so that a mismatch names its index and shows both rows
        // joined by "|".
        for (qsizetype i = 0; i < fileRows.size(); ++i)
            QVERIFY2(serverRows[i] == fileRows[i],
                     qPrintable(QStringLiteral("row %1: in the file %2, on the server %3")
                                    .arg(i)
                                    .arg(fileRows[i].join(u'|'), serverRows[i].join(u'|'))));
        // The entries under test were stored second, hence system number 2.
        if (patterns > 0)
            QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE "
                                                  "SystemNumber = 2")),
                     patterns);
    }

    // The window's progress report may read the database while the rows are stored: every row
    // reported done is stored by then (within the transaction), and none is lost after it.
    void progressMayReadTheDatabase() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        const Database server = createLoggedOn(address, QStringLiteral("admin"));
        int reports = 0;
        // The callback receives the rows done and the total. It counts through the same Database
        // that is storing, so rows not yet committed in the open transaction must already be
        // visible to it.
        const int system = generateSystem(
            server, entriesOf(QStringLiteral("Tower"), QStringLiteral("8654321")),
            [&](int done, int) {
                ++reports;
                QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM Patterns")), done);
            });
        // More than ten calls show that progress arrives in batches across the 26965 rows, not
        // only at the end.
        QVERIFY(reports > 10);
        QCOMPARE(count(server,
                       QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE SystemNumber = ?"),
                       {system}),
                 26965);
    }

    // An empty reason is contained in any detail, so those rows only require that the generation
    // failed with some detail.
    void failurePartWayLeavesNoSystem_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the server refuses a row") << "refused"
                                                  << "stop_half_way";
        QTest::newRow("the connection is lost") << "lost"
                                                << "";
        QTest::newRow("the last row cannot be stored") << "angle"
                                                       << "";
    }
    void failurePartWayLeavesNoSystem() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        const QString name = Location::parse(address).databaseName();
        // The Database is held by pointer so that it can be replaced once its connection has been
        // killed.
        auto db = std::make_unique<Database>(createLoggedOn(address, QStringLiteral("admin")));
        // A first system is stored beforehand, and the checks below require its rows to survive
        // untouched.
        const int kept =
            generateSystem(*db, entriesOf(QStringLiteral("Depot"), QStringLiteral("54321")));
        const int keptRows = count(*db, QStringLiteral("SELECT COUNT(*) FROM Patterns"));

        CreateEntries entries = entriesOf(QStringLiteral("Tower"), QStringLiteral("8654321"));
        GenerationProgress progress;
        // The constraint admits every row of system 1 but rows of the new system only below page
        // 100, so the server rejects a row long after the first batches went in. runSql answers
        // with an empty string on success.
        if (how == QLatin1String("refused")) {
            // Some 250 pages: the server has stored many batches when page 100 comes.
            QCOMPARE(
                server_.cluster().runSql(name, QStringLiteral("ALTER TABLE Patterns ADD CONSTRAINT "
                                                              "stop_half_way CHECK (SystemNumber "
                                                              "= 1 OR PageNumber < 100)")),
                QString());
        } else if (how == QLatin1String("lost")) {
            // The lambda fires once, at the first report past half the total. It ends every other
            // backend on this database, which includes the connection that is generating, while
            // runSql's own is spared through pg_backend_pid().
            progress = [&, ended = false](int done, int total) mutable {
                if (ended || done < total / 2)
                    return;
                ended = true;
                QCOMPARE(server_.cluster().runSql(
                             name, QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                                  "pg_stat_activity WHERE datname = "
                                                  "current_database() AND pid <> "
                                                  "pg_backend_pid()")),
                         QString());
            };
        } else {
            // Only the special row, stored after every other, cannot be scrambled.
            entries.type = SystemType::AngledCut;
            // The non-ASCII character is what the final row cannot take; the retry below replaces
            // these values with plain letters.
            entries.angleValues = QStringLiteral("ABC\u0416EFG");
        }
        QString detail;
        try {
            generateSystem(*db, entries, progress);
        } catch (const GenerationError& error) {
            detail = error.detail();
        }
        // A generation that returns normally leaves detail empty and fails here.
        QVERIFY2(!detail.isEmpty(), "the generation did not fail");
        QVERIFY2(detail.contains(reason), qPrintable(detail));

        if (how == QLatin1String("lost")) // that connection is gone; another one looks
            db = std::make_unique<Database>(openLoggedOn(address));
        // Only the kept system remains, with exactly its rows: the new KeySystem row and all
        // pattern rows of the failed system were undone.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM KeySystem")), 1);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM Patterns")), keptRows);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE SystemNumber = ?"),
                       {kept}),
                 keptRows);
        // The constraint must go, or the retry would be refused as well.
        if (how == QLatin1String("refused"))
            QCOMPARE(
                server_.cluster().runSql(
                    name, QStringLiteral("ALTER TABLE Patterns DROP CONSTRAINT stop_half_way")),
                QString());
        // The connection is not left inside a transaction or a COPY: the next system is stored.
        entries.angleValues = QStringLiteral("ABCDEFG");
        // The retry must receive kept + 1, so the failed attempt left no system number in use.
        QCOMPARE(generateSystem(*db, entries), kept + 1);
    }

    // brassmark-cli creates a system on a server as in a file, and names the address with the
    // server's reason when the server refuses it.
    void companionCreatesOnAServer() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        const QString name = Location::parse(address).databaseName();
        // Every run shares home_'s path and passes BRASSMARK_ADMIN_PASSWORD in its environment.
        auto cli = [&](const QStringList& arguments) {
            return runCli(arguments, QStringLiteral("admin"), home_.path(),
                          {QStringLiteral("BRASSMARK_ADMIN_PASSWORD=admin")});
        };
        const QStringList create = {QStringLiteral("--database"), address,
                                    QStringLiteral("--user"),     QStringLiteral("Administrator"),
                                    QStringLiteral("create"),     QStringLiteral("--name"),
                                    QStringLiteral("Depot"),      QStringLiteral("--pins"),
                                    QStringLiteral("5"),          QStringLiteral("--master"),
                                    QStringLiteral("54321"),      QStringLiteral("--yes")};
        // The server database is first initialized through the companion; only then is the system
        // created.
        CliResult result = cli({QStringLiteral("--database"), address, QStringLiteral("init")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        result = cli(create);
        QVERIFY2(result.code == 0, qPrintable(result.err));
        const int stored =
            count(openLoggedOn(address), QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE "
                                                        "SystemNumber = 1"));
        // More than 100 rows shows that the patterns were stored, not only the system row.
        QVERIFY2(stored > 100, qPrintable(QString::number(stored)));

        // From here the server refuses every pattern row of a second system, so repeating the same
        // create must fail.
        QCOMPARE(
            server_.cluster().runSql(name, QStringLiteral("ALTER TABLE Patterns ADD CONSTRAINT "
                                                          "only_one CHECK (SystemNumber = 1)")),
            QString());
        result = cli(create);
        QVERIFY(result.code != 0);
        // The error message must name the address and carry the server's reason, which includes
        // the constraint's name.
        QVERIFY2(result.err.contains(address + QStringLiteral(": cannot read or write the "
                                                              "database: ")),
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(QLatin1String("only_one")), qPrintable(result.err));
    }
};

// As in the pattern tests, the Q_OBJECT class lives in this .cpp file, so its moc output is
// included after main.
BRASSMARK_TEST_GUILESS_MAIN(tst_pggeneratesystem)
#include "tst_pggeneratesystem.moc"
