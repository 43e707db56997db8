// Moving a busy shop's database between a file and a server with brassmark-cli copy's store
// function: a 7-pin system with every key labelled, 10,000 doors, 5,000 key users, 20,000 issued
// units and 100,000 key ledger events. Times the copy file to file, and file to server to file
// on a throw-away cluster when the tests' support is built and PostgreSQL is installed. Prints
// the figures; exits 1 when a copy takes longer than its target.
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/Errors.h"
#include "support/BenchSupport.h"

#ifdef BRASSMARK_BENCH_SERVER
#include "support/PgCluster.h"
#endif

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace brassmark;
using namespace brassmark::bench;

namespace {

// Sizes of the shop that fillShop stores. kUnits is used twice: once for the KeyUnit rows and once
// for the UsertoUnit rows that issue them.
constexpr int kDoors = 10000;
constexpr int kKeyUsers = 5000;
constexpr int kUnits = 20000;
constexpr int kEvents = 100000;
// Each of timedCopy's copies must finish strictly under this many milliseconds.
constexpr double kTargetMs = 10000.0; // seconds, not minutes

// Runs one prepared INSERT `rows` times with the values `row` gives; false on a failure.
bool insertRows(const Database& db, const QString& sql, int rows,
                const std::function<QVariantList(int)>& row) {
    // The query is prepared once and executed once per row. Each row's values are bound by
    // position, so the list `row` returns must match the statement's `?` placeholders in count and
    // order.
    QSqlQuery insert(db.connection());
    if (!insert.prepare(sql))
        return false;
    // The loop stops at the first row that fails. Earlier rows stay inserted in whatever
    // transaction the caller holds. With `rows` zero, only the prepare is checked.
    for (int n = 0; n < rows; ++n) {
        for (const QVariant& value : row(n))
            insert.addBindValue(value);
        if (!insert.exec())
            return false;
    }
    return true;
}

// Fills five tables inside one write transaction, in the order doors, key users, units, issued
// units and ledger events. The `&&` chain stops at the first table that fails, so later tables get
// no rows. The transaction is committed only when every table filled.
bool fillShop(const Database& db, int system) {
    WriteTransaction transaction(db);
    // The base time for the ledger events. Each event is 900 seconds (15 minutes) after the one
    // before.
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    const bool filled =
        insertRows(db,
                   QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, "
                                  "DoorLocation, DoorDescription, CutsLabel) "
                                  "VALUES (?, ?, ?, 'Building 1', 'Office door', ?)"),
                   kDoors,
                   [&](int n) {
                       // Door n gets Doorid n+1 and label D<n+1>. Its CutsLabel cycles through K1
                       // to K2000: n = 1999 gives K2000 and n = 2000 gives K1 again.
                       return QVariantList{n + 1, system, QStringLiteral("D%1").arg(n + 1),
                                           QStringLiteral("K%1").arg(n % 2000 + 1)};
                   }) &&
        insertRows(db,
                   QStringLiteral("INSERT INTO KeyUsers (UserID, Firstname, Lastname, "
                                  "Department, SystemNumber) VALUES (?, 'First', ?, ?, ?)"),
                   kKeyUsers,
                   [&](int n) {
                       // User n is surnamed Holder<n>, starting at Holder0, and is in DEPT<n %
                       // 20>. So DEPT0 to DEPT19 each get 250 of the 5,000 users.
                       return QVariantList{n + 1, QStringLiteral("Holder%1").arg(n),
                                           QStringLiteral("DEPT%1").arg(n % 20), system};
                   }) &&
        insertRows(db,
                   QStringLiteral("INSERT INTO KeyUnit (UnitIDNumber, UnitID, KeyID, "
                                  "SystemNumber) VALUES (?, ?, ?, ?)"),
                   kUnits,
                   [&](int n) {
                       // There are four units to a key. n = 0 to 3 give K1 units 1 to 4, and n = 4
                       // gives K2 unit 1. The 20,000 units therefore cover K1 to K5000.
                       return QVariantList{n + 1, QString::number(n % 4 + 1),
                                           QStringLiteral("K%1").arg(n / 4 + 1), system};
                   }) &&
        insertRows(db,
                   QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                  "SystemNumber) VALUES (?, ?, ?, ?, ?)"),
                   kUnits,
                   [&](int n) {
                       // Unit n is issued to Holder<n % 5000> First, so each holder ends up with
                       // four units. For example, n = 5000 is K1251 unit 1, issued to Holder0
                       // First.
                       return QVariantList{
                           n + 1, QStringLiteral("K%1").arg(n / 4 + 1), QString::number(n % 4 + 1),
                           QStringLiteral("Holder%1 First").arg(n % kKeyUsers), system};
                   }) &&
        insertRows(
            db,
            QStringLiteral("INSERT INTO KeyLedger (EventTime, Account, SystemNumber, "
                           "SystemName, KeyLabel, UnitID, Holder, Department, Event, "
                           "Note) VALUES (?, 'Counter', ?, 'Benchmark', ?, ?, ?, ?, "
                           "'issued', '')"),
            kEvents, [&](int n) {
                // By operator precedence the key is (n % 20000) / 4 + 1. The events therefore
                // repeat the unit pattern every 20,000 events: n = 20003 is K1 unit 4, the same as
                // n = 3.
                return QVariantList{
                    start.addSecs(qint64(n) * 900).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    system,
                    QStringLiteral("K%1").arg(n % kUnits / 4 + 1),
                    QString::number(n % 4 + 1),
                    QStringLiteral("Holder%1 First").arg(n % kKeyUsers),
                    QStringLiteral("DEPT%1").arg(n % 20)};
            });
    // A partly filled shop is never committed.
    if (filled)
        transaction.commit();
    return filled;
}

// Copies `from` to `to`, prints the time, and says whether it met the target.
bool timedCopy(const char* what, const QString& from, const QString& to) {
    // The timer covers opening the source as well as the copy.
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    try {
        // Opening sits inside the try, so a source that cannot be opened is reported and fails
        // just as a failed copy does.
        const Database source = openTheDatabase(from);
        // The printed row count is the sum of the rows over every table copyDatabase reports.
        for (const CopiedTable& table : copyDatabase(source, to))
            rows += table.rows;
    } catch (const DatabaseError& error) {
        // Only DatabaseError is caught. Its message is printed in place of the figures, and the
        // copy counts as having missed its target.
        std::printf("%s: %s\n", what, qPrintable(error.message()));
        return false;
    }
    const double ms = msSince(timer);
    std::printf("%s: %lld rows in %.0f ms (target %.0f)\n", what, rows, ms, kTargetMs);
    return ms < kTargetMs;
}

} // namespace

// Exit status is 0 when every copy that ran met the target, 1 when one missed, and 2 when the shop
// could not be filled or the cluster did not start.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The copies read the shop from this path in the temporary directory.
    const QString shop = dir.filePath(QStringLiteral("KeySystem.mdb"));
    {
        // The block ends this Database before any copy is timed. Each copy then opens its source
        // itself, through openTheDatabase.
        const Database db = createBenchFile(dir);
        const int system = generateSevenPinSystem(db);
        labelEveryKey(db, system);
        if (!fillShop(db, system))
            return 2;
    }
    // The file-to-file copy runs in every build.
    bool met = timedCopy("file to file", shop, dir.filePath(QStringLiteral("copy.mdb")));
#ifdef BRASSMARK_BENCH_SERVER
    // If programs are missing, the server copies are skipped and the exit status rests on the
    // file-to-file copy alone.
    if (!test::PgCluster::missingPrograms().isEmpty()) {
        std::printf("file to server: not run, %s\n",
                    qPrintable(test::PgCluster::missingPrograms()));
        return met ? 0 : 1;
    }
    // The cluster lives until main returns, so the database it serves outlives both server copies.
    test::PgCluster cluster;
    if (const QString failed = cluster.start(); !failed.isEmpty()) {
        std::printf("the cluster did not start: %s\n", qPrintable(failed));
        return 2;
    }
    const QString server = cluster.newDatabase();
    // timedCopy is called before `&& met` is evaluated, so this copy runs even after an earlier
    // copy has missed.
    met = timedCopy("file to server", shop, server) && met;
    // The server database just filled is the source here, so this copy depends on the one before
    // it having stored something.
    met = timedCopy("server to file", server, dir.filePath(QStringLiteral("back.mdb"))) && met;
#else
    std::printf("file to server: not run (build with the tests for a throw-away cluster)\n");
#endif
    return met ? 0 : 1;
}
