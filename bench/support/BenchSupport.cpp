/*
 * Sets up the benchmark files and times the work. createBenchFile makes the database with the
 * cheapest password hashing and logs on with every permission, generateSevenPinSystem fills it
 * with the "Benchmark" system, and labelEveryKey labels that system's keys. msSince, median and
 * medianOf turn QElapsedTimer readings into millisecond figures.
 */
#include "support/BenchSupport.h"

#include "create/GenerateSystem.h"
#include "keysystem/SystemLayout.h"
#include "store/PasswordHash.h"

#include <QSqlQuery>
#include <algorithm>

namespace brassmark::bench {

// The vector is taken by value and sorted in place, so the caller's order is kept. For an even
// count this returns the upper of the two middle values: with 4 values it returns index 2. It
// needs at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nanoseconds divided by 1e6 give fractional milliseconds, so 2,500,000 ns reads as 2.5 ms.
double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

double medianOf(int rounds, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(msSince(timer));
    }
    return median(times);
}

Database createBenchFile(const QTemporaryDir& dir) {
    // The limits are set before the file is created, so the seed password is hashed at the fastest
    // setting.
    setHashLimits(HashLimits::minimum());
    Database db =
        createTheDatabase(dir.filePath(QStringLiteral("KeySystem.mdb")), QStringLiteral("x"));
    // Logging on grants every permission, so later writes are not refused.
    db.logOnAs(Permissions::all()); // as the seed account after its log-on
    return db;
}

int generateSevenPinSystem(const Database& db) {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Benchmark");
    entries.numberOfPins = QStringLiteral("7");
    entries.masterKey = QStringLiteral("8654321");
    // generateSystem returns the new system's number, and every later query filters on it.
    return generateSystem(db, entries);
}

Labelled labelEveryKey(const Database& db, int system) {
    // Rows come in rowid order, so K1, K2, ... follow pattern order. Only positions below 109 are
    // labelled.
    QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, Master, PageNumber, Position, Cuts "
                                            "FROM Patterns WHERE SystemNumber = ? AND "
                                            "Position < 109 ORDER BY rowid"),
                             {system});
    Labelled labelled;
    WriteTransaction transaction(db);
    int n = 0;
    while (rows.next()) {
        const QString label = QStringLiteral("K%1").arg(++n).leftJustified(12, u' ');
        const int position = rows.value(3).toInt();
        db.exec(QStringLiteral("UPDATE Patterns SET Label = ?, Description = ? WHERE rowid = ?"),
                {label, QStringLiteral("Office %1").arg(n), rows.value(0)});
        db.exec(QStringLiteral("INSERT INTO AllKeys (SystemNumber, PageNumber, Position, KeyID, "
                               "Cuts) VALUES (?, ?, ?, ?, ?)"),
                {system, rows.value(2), position, label, rows.value(4)});
        // A Master of 0 marks a change key. Among master rows, only the first one at
        // masterKeyCell(7) becomes the grand master, and later ones at that cell are ignored.
        if (rows.value(1).toInt() == 0)
            labelled.changeKeys << label;
        else if (position == masterKeyCell(7) && labelled.grandMaster.isEmpty())
            labelled.grandMaster = label;
    }
    transaction.commit();
    return labelled;
}

} // namespace brassmark::bench
