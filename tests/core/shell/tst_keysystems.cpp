/*
 * Checks that key systems are listed in stored order and that deleting one removes exactly its
 * rows, against a fresh temporary database per test. init seeds systems 3, 1 and 2 (two named
 * "Depot") and a few global rows. The deletion tests take a snapshot that leaves out the target
 * system's rows, run deleteKeySystem, then compare that snapshot with one taken afterwards. The
 * failure tests make one step throw, with a trigger or a dropped table, and check that nothing
 * changed and that a retry then succeeds.
 */
#include "create/GenerateSystem.h"
#include "shell/KeySystems.h"
#include "store/Errors.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace brassmark;
using brassmark::test::TempDatabase;

namespace {

// The seven tables whose rows belong to one system through SystemNumber.
const QStringList kSystemTables = {QStringLiteral("Doors"),      QStringLiteral("KeyUnit"),
                                   QStringLiteral("KeyUsers"),   QStringLiteral("Patterns"),
                                   QStringLiteral("UsertoUnit"), QStringLiteral("Department"),
                                   QStringLiteral("AllKeys")};

// A system with its KeySystem row and two rows in each table that hangs off it, each row
// marked with the system's number so that a row deleted from the wrong system shows.
void addSystem(const Database& db, int id, const QString& name) {
    // NumberOfPins is stored as the text '5'; the rows that follow refer back to this SystemId
    // through their SystemNumber.
    db.exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName, NumberOfPins) "
                           "VALUES (?, ?, '5')"),
            {id, name});
    for (int i = 1; i <= 2; ++i) {
        // The tag reads like "3-1" for system 3, row 1, so every row's text names its system and a
        // row lost from the wrong system changes a snapshot.
        const QString tag = QStringLiteral("%1-%2").arg(id).arg(i);
        // Doorid is id*10000+i, so system 3 gets 30001 and 30002, and no two seeded systems share
        // a door number.
        db.exec(QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, CutsLabel) "
                               "VALUES (?, ?, ?, '        ')"),
                {id * 10000 + i, id, tag});
        db.exec(QStringLiteral("INSERT INTO KeyUnit (UnitIDNumber, UnitID, KeyID, SystemNumber) "
                               "VALUES (?, ?, 'AA          ', ?)"),
                {id * 100000 + i, tag, id});
        // UserID is just i, so users 1 and 2 exist in every system; only SystemNumber tells them
        // apart, which a deletion filtering by user alone would get wrong.
        db.exec(QStringLiteral("INSERT INTO KeyUsers (UserID, Firstname, Lastname, Department, "
                               "SystemNumber) VALUES (?, ?, 'Smith', 'STORES', ?)"),
                {i, tag, id});
        // Cuts is bound as a QByteArray, unlike the label, which is bound as text.
        db.exec(QStringLiteral("INSERT INTO Patterns (SystemNumber, PageNumber, Position, Cuts, "
                               "Master, Label, Department, Description) "
                               "VALUES (?, 1, ?, ?, 0, ?, '', '')"),
                {id, i, tag.toUtf8(), tag});
        // The 'Smith' given here is the Holder the ledger check in deletesExactlyThatSystem counts
        // for each deleted unit.
        db.exec(
            QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, SystemNumber) "
                           "VALUES (?, 'AA          ', ?, 'Smith', ?)"),
            {i, tag, id});
        db.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, ?)"),
                {tag, id});
        db.exec(
            QStringLiteral("INSERT INTO AllKeys (SystemNumber, PageNumber, Position, KeyID, Cuts) "
                           "VALUES (?, 1, ?, ?, ?)"),
            {id, i, tag, tag.toUtf8()});
    }
}

// These rows belong to no system, so every deletion must leave them as they are.
void addGlobalRows(const Database& db) {
    db.exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme Locks')"));
    db.exec(QStringLiteral(
        "INSERT INTO Manufacturer (Name, Bottom0, Top0) VALUES ('Schlage', '.1', '.2')"));
    db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, CreateSystem) "
                           "VALUES (2, 'Clerk', 0)"));
}

// KeySystem names its key SystemId; each of the seven hanging tables uses SystemNumber.
QString systemColumn(const QString& table) {
    return table == QLatin1String("KeySystem") ? QStringLiteral("SystemId")
                                               : QStringLiteral("SystemNumber");
}

// Only these eight tables are filtered in a snapshot; global tables such as CompanyInfo are always
// taken whole.
bool perSystem(const QString& table) {
    return table == QLatin1String("KeySystem") || kSystemTables.contains(table);
}

// Every row of every table, in stored order, as text; with `without`, the rows of that system
// are left out of the per-system tables.
QMap<QString, QStringList> snapshot(const Database& db, int without = 0) {
    QMap<QString, QStringList> tables;
    for (const QString& table : test::storedTables(db)) {
        QString sql = QStringLiteral("SELECT * FROM %1").arg(table);
        QVariantList binds;
        // A `without` of 0 means no filter, since every seeded system number is 1 or more.
        if (without != 0 && perSystem(table)) {
            sql += QStringLiteral(" WHERE %1 <> ?").arg(systemColumn(table));
            binds << without;
        }
        // Ordering by rowid keeps the text stable between two snapshots, so a comparison also
        // catches rows that move.
        QSqlQuery rows = db.exec(sql + QStringLiteral(" ORDER BY rowid"), binds);
        QStringList& texts = tables[table];
        while (rows.next()) {
            QStringList fields;
            // A Doors row of system 3 becomes "30001|3|3-1|        ": one string per row, fields
            // joined with '|'.
            for (int i = 0; i < rows.record().count(); ++i)
                fields << rows.value(i).toString();
            texts << fields.join(QLatin1Char('|'));
        }
    }
    return tables;
}

int rowsOf(const Database& db, const QString& table, int system) {
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, systemColumn(table)),
        {system});
    // -1 marks a query that returned no row, so it cannot pass for a count of 0.
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestKeySystems : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Valid only between init and cleanup, which create and drop temp_.
    const Database& db() { return temp_->db(); }

private Q_SLOTS:
    // Runs before each test, so a deletion in one test never reaches the next.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        // Stored order differs from both number order and name order.
        addSystem(db(), 3, QStringLiteral("Zeta Works"));
        addSystem(db(), 1, QStringLiteral("Depot"));
        addSystem(db(), 2, QStringLiteral("Depot"));
        addGlobalRows(db());
    }
    void cleanup() { temp_.reset(); }

    // The expected order 3, 1, 2 is insertion order, neither sorted by number nor by name.
    void listsInStoredOrder() {
        const std::vector<KeySystemEntry> systems = listKeySystems(db());
        QCOMPARE(systems.size(), size_t(3));
        const std::pair<int, QString> expected[] = {{3, QStringLiteral("Zeta Works")},
                                                    {1, QStringLiteral("Depot")},
                                                    {2, QStringLiteral("Depot")}};
        for (size_t i = 0; i < systems.size(); ++i) {
            QCOMPARE(systems[i].systemId, expected[i].first);
            QCOMPARE(systems[i].name, expected[i].second);
        }
    }

    void listsNothingWhenEmpty() {
        TempDatabase empty;
        QVERIFY(listKeySystems(empty.db()).empty());
    }

    // Exactly the rows of the chosen system go, from all eight tables; the two systems that
    // remain (one of them with the same name) and the global tables stay row for row.
    void deletesExactlyThatSystem_data() {
        QTest::addColumn<int>("system");
        QTest::newRow("first stored") << 3;
        QTest::newRow("first of a shared name") << 1;
        QTest::newRow("last of a shared name") << 2;
    }
    void deletesExactlyThatSystem() {
        QFETCH(int, system);
        // Precondition: the system has rows in all eight tables, so a deletion that did nothing
        // cannot pass.
        for (const QString& table : kSystemTables + QStringList{QStringLiteral("KeySystem")})
            QVERIFY2(rowsOf(db(), table, system) > 0, qPrintable(table)); // something to delete
        // Taken before the deletion: what every table should hold once the system is gone.
        const QMap<QString, QStringList> remaining = snapshot(db(), system);

        deleteKeySystem(db(), system, test::testStamp());

        for (const QString& table : kSystemTables + QStringList{QStringLiteral("KeySystem")})
            QVERIFY2(rowsOf(db(), table, system) == 0, qPrintable(table));
        const QMap<QString, QStringList> after = snapshot(db());
        // Equal key lists mean the deletion created or dropped no table.
        QCOMPARE(after.keys(), remaining.keys());
        // The key ledger only gains the deletion of the system's two units.
        for (auto it = remaining.cbegin(); it != remaining.cend(); ++it)
            if (it.key() != QLatin1String("KeyLedger"))
                QCOMPARE(after.value(it.key()), it.value());
        QCOMPARE(test::count(db(),
                             QStringLiteral("SELECT COUNT(*) FROM KeyLedger WHERE SystemNumber = ? "
                                            "AND Event = 'deleted' AND Holder = 'Smith'"),
                             {system}),
                 2);
        // The ledger starts empty, so exactly two rows afterwards means it gained only the two
        // unit deletions.
        QCOMPARE(after.value(QStringLiteral("KeyLedger")).size(), 2);
        QVERIFY(!after.value(QStringLiteral("ProgramUsers")).isEmpty());
        QVERIFY(!after.value(QStringLiteral("CompanyInfo")).isEmpty());
        QVERIFY(!after.value(QStringLiteral("Manufacturer")).isEmpty());
    }

    // A generated system: thousands of Patterns rows go, the other system's stay.
    void deletesAGeneratedSystem() {
        // Uses its own database, not the one init seeded, so only the two generated systems exist.
        TempDatabase temp;
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.safetyFactor = QStringLiteral("2");
        entries.masterKey = QStringLiteral("97531");
        const int first = generateSystem(temp.db(), entries);
        // The same entries twice give two systems with the same pattern count, so a deletion that
        // took rows from the wrong one shows in either count.
        const int second = generateSystem(temp.db(), entries);
        const int kept = rowsOf(temp.db(), QStringLiteral("Patterns"), first);
        QVERIFY(kept > 100);
        QCOMPARE(rowsOf(temp.db(), QStringLiteral("Patterns"), second), kept);

        deleteKeySystem(temp.db(), second, test::testStamp());

        QCOMPARE(rowsOf(temp.db(), QStringLiteral("Patterns"), second), 0);
        QCOMPARE(rowsOf(temp.db(), QStringLiteral("KeySystem"), second), 0);
        QCOMPARE(rowsOf(temp.db(), QStringLiteral("Patterns"), first), kept);
        QCOMPARE(listKeySystems(temp.db()).size(), size_t(1));
    }

    // System 99 was never seeded, so the deletion finds nothing and must change nothing.
    void unknownNumberRemovesNothing() {
        const QMap<QString, QStringList> before = snapshot(db());
        deleteKeySystem(db(), 99, test::testStamp());
        QCOMPARE(snapshot(db()), before);
    }

    // A failure at any step, first table to last, leaves the file as it was; once the cause is
    // gone the same deletion goes through, so no half-open transaction was left behind.
    void failurePartWayLeavesEverything_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("missing"); // the table is gone rather than refusing deletions
        QTest::newRow("first table refuses") << "Doors" << false;
        QTest::newRow("last table refuses") << "AllKeys" << false;
        QTest::newRow("system row refuses") << "KeySystem" << false;
        QTest::newRow("table missing") << "Department" << true;
    }
    void failurePartWayLeavesEverything() {
        QFETCH(QString, table);
        QFETCH(bool, missing);
        // A missing table makes the deletion fail on that step; otherwise the trigger "keep" makes
        // DELETE on that table fail with the message "kept".
        if (missing)
            db().exec(QStringLiteral("DROP TABLE %1").arg(table));
        else
            test::refuseChanges(db(), QStringLiteral("keep"), table, QStringLiteral("DELETE"),
                                QStringLiteral("kept"));
        // Taken after the sabotage, so a dropped table is absent from both this snapshot and the
        // later one.
        const QMap<QString, QStringList> before = snapshot(db());

        QVERIFY_THROWS_EXCEPTION(DatabaseError, deleteKeySystem(db(), 1, test::testStamp()));

        // The whole file, the key ledger included, compares equal, so ledger rows written before
        // the failing step were undone too.
        QCOMPARE(snapshot(db()), before);
        // The table comes back empty with just the two columns the deletion filters on.
        if (missing)
            db().exec(db().dialect().createTable(
                table, QStringLiteral("Department TEXT, SystemNumber INTEGER NOT NULL")));
        else
            test::dropTrigger(db(), QStringLiteral("keep"), table);
        // Succeeds only if the failed call left no transaction open.
        deleteKeySystem(db(), 1, test::testStamp());
        QCOMPARE(rowsOf(db(), QStringLiteral("KeySystem"), 1), 0);
        QCOMPARE(rowsOf(db(), QStringLiteral("Patterns"), 1), 0);
        // System 2 keeps its two seeded Patterns rows.
        QCOMPARE(rowsOf(db(), QStringLiteral("Patterns"), 2), 2);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestKeySystems)
#include "tst_keysystems.moc"
