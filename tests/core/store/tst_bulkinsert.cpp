/*
 * Checks that rows written through BulkInsert come back unchanged and in the order given, on a
 * database file and on a database made on the test server. The namespace helpers build 3000 rows
 * of awkward texts, edge integers and byte strings. add feeds each row's eight values in kColumns
 * order and closes the row with endRow. Each test then calls finish and commits the
 * WriteTransaction, in that order. One test also checks null and empty strings and a BulkUpdate.
 * Another adds a CHECK constraint so the insert fails partway, then checks the error message, the
 * empty table and that the connection still works.
 */
#include "store/BulkInsert.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Location.h"
#include "support/PgCluster.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <climits>

using namespace brassmark;
using brassmark::test::PgTestServer;

namespace {

// add() supplies values in this order: three integers, the Cuts blob, an integer, then three
// texts. BulkInsert receives the same list, so the two must change together.
const QStringList kColumns = {QStringLiteral("SystemNumber"), QStringLiteral("PageNumber"),
                              QStringLiteral("Position"),     QStringLiteral("Cuts"),
                              QStringLiteral("Master"),       QStringLiteral("Label"),
                              QStringLiteral("Department"),   QStringLiteral("Description")};

// Texts that COPY's text form must escape (a tab ends a value, a line end a row, a backslash
// starts an escape; "\N" is its null, "\." once ended the data), and texts that need none.
const QStringList kTexts = {QStringLiteral("plain"),
                            QString(),
                            QStringLiteral("tab\there"),
                            QStringLiteral("line\nbreak\r\nand return\r"),
                            QStringLiteral("\\N"),
                            QStringLiteral("\\."),
                            QStringLiteral("back\\slash\\t\\\\"),
                            QStringLiteral("\u00e9ZZZZZZ\u00e9 Stra\u00dfe \u5317\u4eac"),
                            QStringLiteral("                    ")};

// Page numbers cycle through these six values by row index, so row 3 carries INT_MAX and row 4
// carries INT_MIN.
const QList<int> kIntegers = {0, 1, -1, INT_MAX, INT_MIN, 190};

// Every byte value, turned by `shift`; some rows get none.
QByteArray bytesOf(int shift) {
    // Shifts 3, 10, 17, … give an empty array, so the Cuts column also meets empty blobs, which
    // the reading loop requires to come back non-null.
    if (shift % 7 == 3)
        return {};
    QByteArray bytes(256, '\0');
    // The mask wraps the sum into one byte, so every value appears exactly once: with shift 1 the
    // bytes run 1, 2, …, 255, 0.
    for (int i = 0; i < 256; ++i)
        bytes[i] = char((i + shift) & 0xff);
    return bytes;
}

// One Patterns row in kColumns order; texts are kept as UTF-8 bytes so the values read back are
// compared byte for byte.
struct Row {
    int system, page, position;
    QByteArray cuts;
    int master;
    QByteArray label, department, description;
};

// Enough rows for several batches of a server's COPY, in the order they are given.
std::vector<Row> manyRows() {
    std::vector<Row> rows;
    const auto n = int(kTexts.size());
    // SystemNumber is i + 1 and Position is i, so any reordering shows. The three texts take
    // consecutive entries of kTexts: row 0 gets "plain", the null text and "tab\there".
    for (int i = 0; i < 3000; ++i)
        rows.push_back({i + 1, kIntegers[i % kIntegers.size()], i, bytesOf(i), i % 2,
                        kTexts[i % n].toUtf8(), kTexts[(i + 1) % n].toUtf8(),
                        kTexts[(i + 2) % n].toUtf8()});
    return rows;
}

// Values must follow kColumns exactly, and endRow comes after the eighth.
void add(BulkInsert& insert, const Row& row) {
    insert.addInteger(row.system);
    insert.addInteger(row.page);
    insert.addInteger(row.position);
    insert.addBlob(row.cuts);
    insert.addInteger(row.master);
    insert.addText(row.label);
    insert.addText(row.department);
    insert.addText(row.description);
    insert.endRow();
}

} // namespace

// Rows stored through the store's bulk insert: every value arrives as it was given, in order, on
// a file and on a server; a server's refusal is reported with its address and leaves nothing.
class tst_bulkinsert : public QObject {
    Q_OBJECT

    PgTestServer server_;
    QTemporaryDir files_;
    // Each data row gets a fresh path: bulk1.mdb, bulk2.mdb, and so on.
    int fileCount_ = 0;

private Q_SLOTS:
    void initTestCase() {
        test::useTestHashLimits();
        // A non-empty string from start() is the failure reason, and the whole test case stops on
        // it.
        const QString failed = server_.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { server_.stop(); }

    void valuesArriveExactly_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void valuesArriveExactly() {
        QFETCH(bool, server);
        // The file row keeps this path inside files_. For the server row, the macro replaces it
        // with a new database on the server.
        QString where = files_.filePath(QStringLiteral("bulk%1.mdb").arg(++fileCount_));
        if (server) {
            BRASSMARK_NEW_PG_DATABASE(server_, where);
        }
        // Both the file and the server go through the same createTheDatabase call; "admin" is the
        // seed account's password.
        const Database db = createTheDatabase(where, QStringLiteral("admin"));
        const std::vector<Row> rows = manyRows();
        // A DatabaseError fails the test with its message instead of escaping the slot.
        try {
            WriteTransaction transaction(db);
            BulkInsert insert(db, QStringLiteral("Patterns"), kColumns);
            for (const Row& row : rows)
                add(insert, row);
            // finish is called while the transaction is still open; commit then makes its rows
            // permanent.
            insert.finish();
            transaction.commit();
        } catch (const DatabaseError& error) {
            QFAIL(qPrintable(error.message()));
        }

        // Ordering by rowid reads the rows in the order they were stored, so each is compared with
        // the given row at the same index.
        QSqlQuery stored =
            db.exec(QStringLiteral("SELECT SystemNumber, PageNumber, Position, Cuts, Master, "
                                   "Label, Department, Description FROM Patterns ORDER BY rowid"));
        std::size_t at = 0;
        for (; stored.next(); ++at) {
            // Checked before indexing rows, so extra stored rows fail the test instead of reading
            // past the end.
            QVERIFY2(at < rows.size(), "more rows than were given");
            const Row& row = rows[at];
            QCOMPARE(stored.value(0).toInt(), row.system); // the order they were given in
            QCOMPARE(stored.value(1).toInt(), row.page);
            QCOMPARE(stored.value(2).toInt(), row.position);
            QCOMPARE(stored.value(3).toByteArray(), row.cuts);
            QVERIFY2(!stored.value(3).isNull(), "an empty blob is stored as no value");
            QCOMPARE(stored.value(4).toInt(), row.master);
            QCOMPARE(stored.value(5).toString().toUtf8(), row.label);
            QCOMPARE(stored.value(6).toString().toUtf8(), row.department);
            QCOMPARE(stored.value(7).toString().toUtf8(), row.description);
            QVERIFY2(!stored.value(5).isNull(), "an empty text is stored as no value");
        }
        // Catches rows that are missing at the end.
        QCOMPARE(at, rows.size());
    }

    // Texts given as strings are stored as each store keeps them: a null text as null, every
    // other text exactly, however long or short the text of the row before was. The rows are
    // then changed through a bulk update, which keeps them as exactly.
    void stringsArriveExactly_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void stringsArriveExactly() {
        QFETCH(bool, server);
        QString where = files_.filePath(QStringLiteral("bulk%1.mdb").arg(++fileCount_));
        if (server) {
            BRASSMARK_NEW_PG_DATABASE(server_, where);
        }
        const Database db = createTheDatabase(where, QStringLiteral("admin"));
        QStringList texts = kTexts;
        // The added texts are a 5000-character text followed by a null, a one-letter text and an
        // empty one. A short value right after a long one shows whether anything of the earlier
        // row carries over.
        texts << QString(5000, QChar(0x5317)) << QString() << QStringLiteral("x")
              << QStringLiteral("") << QStringLiteral("\U0001F600 end");
        const auto n = int(texts.size());
        // With 14 texts, row 13 column 2 takes index 15 % 14 = 1, the null text.
        const auto text = [&](int row, int column) { return texts[(row + column) % n]; };
        constexpr int kRows = 600;
        // SQL NULL becomes a null QString, so null and empty stay apart when compared.
        const auto stored = [&](const QString& sql) {
            std::vector<QStringList> rows;
            QSqlQuery q = db.exec(sql);
            while (q.next()) {
                QStringList row;
                for (int column = 0; column < 3; ++column)
                    row << (q.value(column).isNull() ? QString() : q.value(column).toString());
                rows.push_back(row);
            }
            return rows;
        };
        // With shift 0 this checks the insert. With shift 1 it checks the update, where row r
        // holds text(r + 1, c).
        const auto check = [&](const std::vector<QStringList>& rows, int shift) {
            QCOMPARE(int(rows.size()), kRows);
            for (int row = 0; row < kRows; ++row)
                for (int column = 0; column < 3; ++column) {
                    const QString expected = text(row + shift, column);
                    QCOMPARE(rows[size_t(row)][column], expected);
                    // QString equality treats null and empty as equal, so nullness is compared on
                    // its own.
                    QCOMPARE(rows[size_t(row)][column].isNull(), expected.isNull());
                }
        };
        const QString select =
            QStringLiteral("SELECT Label, Department, Description FROM Patterns ORDER BY rowid");
        {
            WriteTransaction transaction(db);
            BulkInsert insert(db, QStringLiteral("Patterns"), kColumns);
            for (int row = 0; row < kRows; ++row) {
                insert.addInteger(1);
                insert.addInteger(1);
                insert.addInteger(row);
                const QByteArray cuts = bytesOf(row); // bound where it is, until endRow()
                insert.addBlob(cuts);
                insert.addInteger(0);
                for (int column = 0; column < 3; ++column)
                    insert.addString(text(row, column));
                insert.endRow();
            }
            insert.finish();
            transaction.commit();
        }
        check(stored(select), 0);

        // The update names each row by the rowid read here, in the same order as the rows were
        // checked.
        std::vector<qint64> rowIds;
        QSqlQuery ids = db.exec(QStringLiteral("SELECT rowid FROM Patterns ORDER BY rowid"));
        while (ids.next())
            rowIds.push_back(ids.value(0).toLongLong());
        {
            WriteTransaction transaction(db);
            BulkUpdate update(db, QStringLiteral("Patterns"),
                              {QStringLiteral("Label"), QStringLiteral("Department"),
                               QStringLiteral("Description")});
            for (int row = 0; row < kRows; ++row) {
                for (int column = 0; column < 3; ++column)
                    update.addString(text(row + 1, column));
                // endRow takes the rowid of the row that the three values just given replace.
                update.endRow(rowIds[size_t(row)]);
            }
            transaction.commit();
        }
        check(stored(select), 1);
    }

    // The server refuses a row after several batches were stored: the error names the address
    // and the server's reason, the rolled-back transaction leaves none of the rows, and the
    // connection goes on working.
    void serverRefusalNamesTheAddressAndLeavesNothing() {
        QString address;
        // address starts empty; the macro fills it with the new server database's address.
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        const QString name = Location::parse(address).databaseName();
        const Database db = createTheDatabase(address, QStringLiteral("admin"));
        // runSql works on the server by database name, outside db's connection, and returns an
        // empty string on success. Positions 0 to 2499 pass, and the row with Position 2500 is
        // refused.
        QCOMPARE(
            server_.cluster().runSql(name, QStringLiteral("ALTER TABLE Patterns ADD CONSTRAINT "
                                                          "no_late_rows CHECK (Position < 2500)")),
            QString());
        const std::vector<Row> rows = manyRows();
        QString message;
        try {
            WriteTransaction transaction(db);
            BulkInsert insert(db, QStringLiteral("Patterns"), kColumns);
            for (const Row& row : rows)
                add(insert, row);
            insert.finish();
            transaction.commit();
        } catch (const DatabaseError& error) {
            message = error.message();
        }
        // The message must start with the address followed by the fixed prefix, and then name the
        // violated constraint.
        QVERIFY2(message.startsWith(address + QStringLiteral(": cannot read or write the "
                                                             "database: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("no_late_rows")), qPrintable(message));
        // Zero rows shows that the rows stored in earlier batches were rolled back too.
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM Patterns")), 0);

        // With the constraint dropped, the same rows go through on the same db, so the failure
        // left the connection usable.
        QCOMPARE(server_.cluster().runSql(
                     name, QStringLiteral("ALTER TABLE Patterns DROP CONSTRAINT no_late_rows")),
                 QString());
        WriteTransaction transaction(db);
        BulkInsert insert(db, QStringLiteral("Patterns"), kColumns);
        for (const Row& row : rows)
            add(insert, row);
        insert.finish();
        transaction.commit();
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM Patterns")),
                 int(rows.size()));
    }
};

// Runs the test class without a GUI application.
BRASSMARK_TEST_GUILESS_MAIN(tst_bulkinsert)
#include "tst_bulkinsert.moc"
