/*
 * Tests opening, creating and checking database files: a new file's tables and seed account, names
 * matched without case, damaged or foreign files refused without a byte changed, byte-exact blobs,
 * label order, record sets writing through, journal settings, and whole and nested transactions.
 * Each test uses a TempDatabase. Its path(), close() and reopen() let the file be handed to other
 * openers or read back from disk. fileDigest hashes the whole file so a refused operation can be
 * shown to leave it unchanged. addPattern inserts one Patterns row.
 */
#include "store/Database.h"
#include "store/Errors.h"
#include "store/PasswordHash.h"
#include "store/RecordSet.h"
#include "store/Scramble.h"
#include "store/Statements.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Runs on a file only: opening, creating and locking database files (tst_pgdatabase has a
// server's).

using namespace brassmark;
using brassmark::test::TempDatabase;

namespace {

// Returns an empty array when the file cannot be opened, so a file that is gone digests the same
// before and after.
QByteArray fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The five arguments bind to the placeholders in order; Master is 0, and Department and
// Description are empty text.
void addPattern(const Database& db, int system, int page, int position, const QByteArray& cuts,
                const QString& label) {
    db.exec(
        QStringLiteral("INSERT INTO Patterns (SystemNumber, PageNumber, Position, Cuts, Master, "
                       "Label, Department, Description) VALUES (?, ?, ?, ?, 0, ?, '', '')"),
        {system, page, position, cuts, label});
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useTestHashLimits(); }

    void newFileHasItsTablesAndSeedAccount() {
        TempDatabase temp;
        // Reopening makes the checks read what was written to the file.
        temp.reopen();
        const QStringList tables = temp.db().connection().tables();
        const QStringList expected = {QStringLiteral("KeySystem"),    QStringLiteral("Patterns"),
                                      QStringLiteral("AllKeys"),      QStringLiteral("Doors"),
                                      QStringLiteral("Department"),   QStringLiteral("KeyUsers"),
                                      QStringLiteral("KeyUnit"),      QStringLiteral("UsertoUnit"),
                                      QStringLiteral("ProgramUsers"), QStringLiteral("CompanyInfo"),
                                      QStringLiteral("Manufacturer"), QStringLiteral("KeyLedger"),
                                      QStringLiteral("LogonFailures")};
        // Comparing counts as well as names shows the new file holds no table beyond these 13.
        QCOMPARE(tables.size(), expected.size());
        for (const QString& table : expected)
            QVERIFY2(tables.contains(table), qPrintable(table));

        const QSqlRecord manufacturer =
            temp.db().connection().record(QStringLiteral("Manufacturer"));
        QCOMPARE(manufacturer.count(), 21);
        QVERIFY(manufacturer.contains(QStringLiteral("Top9")));

        // The lower-case table name still finds ProgramUsers, and the seed account must be its
        // only row.
        RecordSet users = RecordSet::table(temp.db(), QStringLiteral("programusers"));
        QCOMPARE(users.count(), 1);
        QCOMPARE(users.field(QStringLiteral("PROGRAMUSERID")).toInt(), 1);
        QCOMPARE(users.field(QStringLiteral("UserName")).toString(),
                 QStringLiteral("Administrator"));
        for (const char* flag :
             {"CreateSystem", "ReadPrintPinning", "IssueKeys", "AddEditProgramUsers",
              "AddEditKeyUsers", "AlterKeyInformation", "RunReports"})
            QVERIFY2(users.field(QLatin1String(flag)).toBool(), flag);
        // The password is stored as an argon2id hash, not as its text, and only the exact case
        // matches.
        const QByteArray stored = users.field(QStringLiteral("Password")).toByteArray();
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains("admin"));
        QVERIFY(passwordMatches(QStringLiteral("admin"), stored));
        QVERIFY(!passwordMatches(QStringLiteral("Admin"), stored));
    }

    void namesMatchWithoutRegardToCase() {
        TempDatabase temp;
        // Table and column names in mixed case must reach the same KeySystem columns, and field()
        // finds them in any case.
        temp.db().exec(QStringLiteral("INSERT INTO keysystem (SYSTEMID, systemname) VALUES (?, ?)"),
                       {3, QStringLiteral("Town Hall")});
        RecordSet set = RecordSet::select(temp.db(), statements::keySystem(3));
        QCOMPARE(set.count(), 1);
        QCOMPARE(set.field(QStringLiteral("SystemName")).toString(), QStringLiteral("Town Hall"));
        QCOMPARE(set.field(QStringLiteral("systemid")).toInt(), 3);
        QVERIFY(RecordSet::select(temp.db(), statements::keySystem(4)).isEmpty());
    }

    void createRefusesAnExistingFile() {
        TempDatabase temp;
        // Closed first, so the digest and the refused create see the file as no connection holds
        // it.
        temp.close();
        const QByteArray before = fileDigest(temp.path());
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 createTheDatabase(temp.path(), QStringLiteral("x")));
        // The refusal left every byte as it was.
        QCOMPARE(fileDigest(temp.path()), before);
        temp.reopen(); // still ours and whole
    }

    // Every way a file can be unusable is refused with the file and the reason named, and the
    // file is left exactly as it was (or not created at all).
    void badFilesAreRefusedAndUntouched_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("junk bytes") << "junk"
                                    << "not a database";
        QTest::newRow("empty file") << "empty"
                                    << "empty";
        QTest::newRow("truncated") << "truncate"
                                   << "the file is damaged";
        QTest::newRow("damaged page") << "page"
                                      << "the file is damaged";
        QTest::newRow("foreign sqlite file") << "foreign"
                                             << "not a Brassmark database";
        QTest::newRow("newer version") << "newer"
                                       << "newer version";
        QTest::newRow("locked by another program") << "locked"
                                                   << "locked";
        QTest::newRow("a folder") << "folder"
                                  << "not a file";
        // Objects the program did not make would act on every statement it runs.
        QTest::newRow("foreign trigger")
            << "CREATE TRIGGER hide_lost BEFORE INSERT ON KeyLedger WHEN NEW.Event = 'lost' "
               "BEGIN SELECT RAISE(IGNORE); END"
            << "the file holds a trigger that Brassmark did not make (hide_lost); nothing was "
               "changed";
        QTest::newRow("foreign view") << "CREATE VIEW Everyone AS SELECT * FROM ProgramUsers"
                                      << "holds a view that Brassmark did not make (Everyone)";
        QTest::newRow("foreign index") << "CREATE INDEX Sneaky ON Doors (DoorLabel)"
                                       << "holds an index that Brassmark did not make (Sneaky)";
        QTest::newRow("foreign table") << "CREATE TABLE Extra (Anything TEXT)"
                                       << "holds a table that Brassmark did not make (Extra)";
        QTest::newRow("own trigger changed")
            << "DROP TRIGGER KeyLedger_NoDelete\nCREATE TRIGGER KeyLedger_NoDelete BEFORE DELETE "
               "ON KeyLedger BEGIN SELECT 1; END"
            << "the file's trigger KeyLedger_NoDelete is not as Brassmark made it";
        QTest::newRow("own trigger gone") << "DROP TRIGGER KeyLedger_NoUpdate"
                                          << "damaged: its trigger KeyLedger_NoUpdate is missing";
        QTest::newRow("table gone") << "DROP TABLE KeyUsers"
                                    << "damaged: its table KeyUsers is missing";
    }
    void badFilesAreRefusedAndUntouched() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        TempDatabase temp;
        {
            WriteTransaction transaction(temp.db());
            for (int i = 0; i < 3000; ++i) // enough rows for several pages
                addPattern(temp.db(), 1, i / 100 + 1, i % 109,
                           scrambleText(QStringLiteral("010103  1")),
                           QString(20, QLatin1Char(' ')));
            transaction.commit();
        }
        temp.close();
        const QString path = temp.path();
        const qint64 size = QFileInfo(path).size();
        // More than 32768 bytes, so the damage at offset 20480 lies inside the file and halving it
        // still cuts off pages.
        QVERIFY(size > 8 * 4096);

        std::unique_ptr<Database> holder; // keeps a lock for the "locked" case
        QFile file(path);
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(path));
        } else if (damage == QLatin1String("junk")) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(5000, '\x5a') + "not a database at all");
        } else if (damage == QLatin1String("empty")) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (damage == QLatin1String("truncate")) {
            // Halving the size cuts off the end of the file.
            QVERIFY(file.resize(size / 2));
        } else if (damage == QLatin1String("page")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            // 300 bytes of 0xff at offset 20480 overwrite part of a page in the middle.
            file.seek(4096 * 5);
            file.write(QByteArray(300, '\xff'));
        } else if (damage == QLatin1String("foreign") || damage == QLatin1String("newer")) {
            Database db = openTheDatabase(path);
            // Changes SQLite's application_id or user_version through a normal open, so the file
            // stays valid SQLite but is marked foreign or newer.
            db.exec(damage == QLatin1String("foreign")
                        ? QStringLiteral("PRAGMA application_id = 7")
                        : QStringLiteral("PRAGMA user_version = 99"));
        } else if (damage == QLatin1String("locked")) {
            // The exclusive transaction with a pending delete holds the lock until holder is
            // destroyed after the refused open.
            holder = std::make_unique<Database>(openTheDatabase(path));
            holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            holder->exec(QStringLiteral("DELETE FROM Patterns WHERE rowid = 1"));
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
        } else if (damage.startsWith(QLatin1String("CREATE")) ||
                   damage.startsWith(QLatin1String("DROP"))) {
            Database db = openTheDatabase(path);
            // Each line of the damage text runs as one statement, so "own trigger changed" drops
            // the trigger and then recreates it with another body.
            for (const QString& sql : damage.split(QLatin1Char('\n')))
                db.exec(sql);
        }
        file.close();
        // The digest is taken after every change, so it records the damaged file the open must
        // leave alone.
        const QByteArray before = fileDigest(path);

        try {
            openTheDatabase(path, OpenOptions{100});
            QFAIL("the file was opened");
        } catch (const DatabaseError& error) {
            // The message must name both the path and the reason.
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QCOMPARE(fileDigest(path), before);
        // The refused open must not have created the missing file.
        if (damage == QLatin1String("missing"))
            QVERIFY(!QFile::exists(path));
    }

    // Scrambled fields hold any code 0-255, control characters included, through the file.
    void scrambledFieldsKeepEveryCode() {
        TempDatabase temp;
        // Codes 0 to 255 in order, stored as the first pattern's Cuts.
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QByteArray cut = scrambleText(QStringLiteral("010103  1")); // holds code 25
        addPattern(temp.db(), 1, 1, 0, all, QString());
        addPattern(temp.db(), 1, 1, 1, cut, QString());
        // Reopening makes the values come from the file, not from the connection that wrote them.
        temp.reopen();
        RecordSet set = RecordSet::select(temp.db(), statements::patternsByPage(1));
        // The first row read is the one stored at position 0.
        QCOMPARE(set.field(QStringLiteral("Cuts")).toByteArray(), all);
        set.moveNext();
        QCOMPARE(set.field(QStringLiteral("Cuts")).toByteArray(), cut);
        QCOMPARE(unscrambleText(set.field(QStringLiteral("Cuts")).toByteArray()),
                 QStringLiteral("010103  1"));
    }

    void specialLabelSortsLast() {
        TempDatabase temp;
        const QString special = QStringLiteral("\u00e9ZZZZZZ\u00e9");
        addPattern(temp.db(), 2, 1, 200, {}, special);
        addPattern(temp.db(), 2, 1, 0, {}, QStringLiteral("ZZ9         "));
        addPattern(temp.db(), 2, 1, 1, {}, QString(20, QLatin1Char(' ')));
        addPattern(temp.db(), 2, 1, 2, {}, QStringLiteral("A1          "));
        addPattern(temp.db(), 3, 1, 2, {}, QStringLiteral("other"));
        RecordSet set = RecordSet::select(temp.db(), statements::patternsByLabel(2));
        QStringList labels;
        for (; !set.atEnd(); set.moveNext())
            labels << set.field(QStringLiteral("Label")).toString().trimmed();
        // The blank label comes first and the special label comes last, after ZZ9; system 3's row
        // is left out. Labels are compared trimmed.
        QCOMPARE(labels, (QStringList{QStringLiteral(""), QStringLiteral("A1"),
                                      QStringLiteral("ZZ9"), special}));
    }

    // Whole tables come back in stored order; changes through one set are seen by later sets.
    void recordSetsWriteThrough() {
        TempDatabase temp;
        RecordSet systems = RecordSet::table(temp.db(), QStringLiteral("KeySystem"));
        // Ids are added out of numeric order so the later read can show stored order rather than
        // sorted order.
        for (int id : {5, 2, 9}) {
            systems.moveFirst(); // the added row becomes current wherever the set stood
            systems.addNew();
            systems.setField(QStringLiteral("systemid"), id);
            systems.setField(QStringLiteral("SystemName"), QStringLiteral("S%1").arg(id));
            systems.update();
            QVERIFY(!systems.atEnd());
            QCOMPARE(systems.field(QStringLiteral("SystemId")).toInt(), id);
            QCOMPARE(systems.field(QStringLiteral("SystemName")).toString(),
                     QStringLiteral("S%1").arg(id));
        }
        RecordSet again = RecordSet::table(temp.db(), QStringLiteral("KeySystem"));
        QList<int> ids;
        for (again.moveFirst(); !again.atEnd(); again.moveNext())
            ids << again.field(QStringLiteral("SystemId")).toInt();
        // The second set sees all three rows, in the order they were added.
        QCOMPARE(ids, (QList<int>{5, 2, 9}));

        again.moveFirst();
        again.moveNext(); // system 2
        // Edits system 2, then deletes the last row, system 9.
        again.edit();
        again.setField(QStringLiteral("Address"), QStringLiteral("1 High St"));
        again.update();
        again.moveLast();
        again.deleteCurrent();
        // Deleting the last row leaves the set at its end.
        QVERIFY(again.atEnd());

        RecordSet last = RecordSet::table(temp.db(), QStringLiteral("KeySystem"));
        // A fresh set sees the delete, and the edit kept the row's other fields.
        QCOMPARE(last.count(), 2);
        last.moveLast();
        QCOMPARE(last.field(QStringLiteral("SystemId")).toInt(), 2);
        QCOMPARE(last.field(QStringLiteral("Address")).toString(), QStringLiteral("1 High St"));
        QCOMPARE(last.field(QStringLiteral("SystemName")).toString(), QStringLiteral("S2"));
    }

    // The database stays one file with a rollback journal synced at every commit, even when
    // another tool left it in WAL mode: a copy of the file alone is then the whole database.
    void fileKeepsARollbackJournalSyncedInFull() {
        TempDatabase temp;
        // Closed so another connection can switch the file to WAL.
        temp.close();
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(temp.path());
            QVERIFY(other.open());
            QSqlQuery query = other.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
            other.close();
        }
        // Removed only after the QSqlDatabase object has gone out of scope, as Qt requires.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        temp.reopen();
        auto pragma = [&](const char* name) {
            QSqlQuery query = temp.db().exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
            return query.next() ? query.value(0).toString() : QString();
        };
        // Opening switched the file back from WAL to a rollback journal.
        QCOMPARE(pragma("journal_mode"), QStringLiteral("delete"));
        QCOMPARE(pragma("synchronous"), QStringLiteral("2")); // FULL
        {
            WriteTransaction transaction(temp.db());
            addPattern(temp.db(), 1, 1, 0, {}, QString());
            transaction.commit();
        }
        // After a commit, neither a WAL file nor a journal remains beside the database.
        QVERIFY(!QFile::exists(temp.path() + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(temp.path() + QStringLiteral("-journal")));
    }

    void transactionIsWholeOrNothing() {
        TempDatabase temp;
        try {
            WriteTransaction transaction(temp.db());
            addPattern(temp.db(), 1, 1, 0, {}, QString());
            // This statement throws before commit. The transaction is then destroyed uncommitted,
            // and the first insert must be undone with it.
            temp.db().exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            transaction.commit();
            QFAIL("the bad statement ran");
        } catch (const DatabaseError& error) {
            // The error names the database file.
            QVERIFY(error.message().contains(temp.path()));
        }
        // The insert made before the failure is gone.
        QVERIFY(RecordSet::select(temp.db(), statements::patternsByPage(1)).isEmpty());
    }

    // A writer run inside a larger transaction (an import) undoes only its own part when it
    // fails, and what it stored stays undecided until the outer transaction commits.
    void nestedTransactionIsASavepoint() {
        TempDatabase temp;
        const QString count = QStringLiteral("SELECT COUNT(*) FROM Patterns");
        {
            // The outer transaction is never committed, so it decides that nothing stays.
            WriteTransaction outer(temp.db());
            addPattern(temp.db(), 1, 1, 0, {}, QString());
            try {
                WriteTransaction inner(temp.db());
                addPattern(temp.db(), 1, 1, 1, {}, QString());
                temp.db().exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
                inner.commit();
                QFAIL("the bad statement ran");
            } catch (const DatabaseError&) {
            }
            QCOMPARE(test::count(temp.db(), count), 1); // the inner part alone was undone
            {
                WriteTransaction kept(temp.db());
                // A later inner transaction still works inside the same outer one after the failed
                // one.
                addPattern(temp.db(), 1, 1, 2, {}, QString());
                kept.commit();
            }
            QCOMPARE(test::count(temp.db(), count), 2);
        } // the outer one is dropped: nothing stays
        QCOMPARE(test::count(temp.db(), count), 0);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
