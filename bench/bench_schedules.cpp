// Schedules in and out of a fully labelled 7-pin system (26,965 keys).
//
// Imports side by side: N key labels, N key users, N issued units (each held by a user) and up
// to N doors (a system holds at most 9,999) are imported through the path the command line
// takes (the file checked whole and its rows kept, or, for a long file, checked and then
// imported as a stream), and the same rows are written to a twin file with one plain prepared
// statement per table in one transaction; both times and their ratio are printed, on the clock
// and in processor time; this is done RUNS times on new files, and the median ratio of each
// import is judged. Then a file of a million key users is imported, with the peak of resident
// memory during it. Last, exporting every key and importing 5,000 keyed doors.
//
// bench_schedules [N [RUNS]] (20,000 rows and 3 runs by default). Prints the figures; exits 1
// when a target is missed.
#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"
#include "keysystem/OpenKeySystem.h"
#include "platform/Clock.h"
#include "store/Csv.h"
#include "store/Database.h"
#include "store/Scramble.h"
#include "support/BenchSupport.h"
#include "tracking/Doors.h"
#include "tracking/KeyUsers.h"
#include "tracking/Schedules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <time.h>
#include <vector>

using namespace brassmark;
using namespace brassmark::bench;

namespace {

constexpr double kMostRatio = 2.0;
constexpr int kBigUsers = 1000000;
constexpr int kDepartments = 50;

bool report(const char* what, double ms, double target) {
    std::printf("%-44s %8.1f ms (target < %.0f ms)\n", what, ms, target);
    return ms < target;
}

// A line of /proc/self/status, in kB.
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak of resident memory counts from here on.
void resetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The processor time this thread has taken, in ms: beside the time on the clock, it tells what
// the work itself costs while other programs share the processors.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Time on the clock and processor time of one piece of work.
struct Took {
    double ms = 0;
    double cpu = 0;
};

class Stopwatch {
public:
    Stopwatch() : cpu_(cpuMs()) { timer_.start(); }
    Took took() const { return {msSince(timer_), cpuMs() - cpu_}; }

private:
    QElapsedTimer timer_;
    double cpu_;
};

// A value of a plain row: an integer, a text or a blob (null is a null text).
struct Value {
    enum class Kind { Integer, Text, Blob } kind = Kind::Text;
    qint64 integer = 0;
    QByteArray bytes; // UTF-8, or the blob
    bool null = false;
};
Value integer(qint64 n) { return {Value::Kind::Integer, n, {}, false}; }
Value text(const QString& s) { return {Value::Kind::Text, 0, s.toUtf8(), s.isNull()}; }
Value blob(const QByteArray& b) { return {Value::Kind::Blob, 0, b, false}; }

// Rows for one plain prepared statement.
struct PlainRows {
    QByteArray sql;
    std::vector<std::vector<Value>> rows;
};

void check(sqlite3* handle, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(handle));
        std::exit(2);
    }
}

// The rows made beforehand, written with one prepared statement per table on the raw handle in
// one BEGIN IMMEDIATE transaction, committed: the least a store of these rows can cost.
Took plainWrite(const Database& db, const std::vector<PlainRows>& tables) {
    sqlite3* handle = db.handle();
    const Stopwatch stopwatch;
    check(handle, sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    for (const PlainRows& table : tables) {
        sqlite3_stmt* statement = nullptr;
        check(handle, sqlite3_prepare_v2(handle, table.sql.constData(), -1, &statement, nullptr));
        for (const std::vector<Value>& row : table.rows) {
            int index = 0;
            for (const Value& value : row) {
                ++index;
                if (value.kind == Value::Kind::Integer)
                    check(handle, sqlite3_bind_int64(statement, index, value.integer));
                else if (value.null)
                    check(handle, sqlite3_bind_null(statement, index));
                else if (value.kind == Value::Kind::Text)
                    check(handle, sqlite3_bind_text(statement, index, value.bytes.constData(),
                                                    int(value.bytes.size()), SQLITE_STATIC));
                else
                    check(handle, sqlite3_bind_blob(statement, index, value.bytes.constData(),
                                                    int(value.bytes.size()), SQLITE_STATIC));
            }
            check(handle, sqlite3_step(statement));
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
    }
    check(handle, sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr));
    return stopwatch.took();
}

QString writeCsv(const QTemporaryDir& dir, const QString& name, const QStringList& header,
                 const std::function<bool(int, QStringList&)>& row) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(2);
    file.write(csvLine(header).toUtf8());
    QStringList fields;
    for (int n = 0; row(n, fields); ++n)
        file.write(csvLine(fields).toUtf8());
    return path;
}

struct Imported {
    Took check;  // the file read and checked, before the database
    Took import; // under the write lock
    double totalMs() const { return check.ms + import.ms; }
    double totalCpu() const { return check.cpu + import.cpu; }
    ImportSummary summary;
};

// As brassmark-cli import does it.
Imported importFile(const Database& db, int system, Schedule schedule, const QString& path,
                    bool dryRun = false) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(2);
    Imported result;
    const Stopwatch checking;
    const std::optional<CheckedSchedule> kept = readScheduleFile(schedule, file);
    if (!kept)
        file.seek(0);
    result.check = checking.took();
    const LedgerStamp by{QStringLiteral("bench"), systemClock(), {}};
    const Stopwatch importing;
    result.summary =
        kept ? importSchedule(db, system, *kept, Permissions::all(), dryRun, by)
             : importSchedule(db, system, schedule, file, Permissions::all(), dryRun, by);
    result.import = importing.took();
    return result;
}

struct Side {
    Side(QString what_, int rows_) : what(std::move(what_)), rows(rows_) {}
    QString what;
    int rows = 0;
    Imported imported;
    double dryRunMs = 0;
    Took plain;
    double ratio() const { return imported.totalMs() / plain.ms; }
    double cpuRatio() const { return imported.totalCpu() / plain.cpu; }
};

void printSide(const Side& side) {
    std::printf("%-22s %6d %9.1f %9.1f %9.1f %9.1f %7.1f %6.2f %6.2f  %s\n", qPrintable(side.what),
                side.rows, side.imported.totalMs(), side.imported.import.ms, side.dryRunMs,
                side.plain.ms, side.imported.totalMs() / side.rows * 1000.0, side.ratio(),
                side.cpuRatio(), side.ratio() <= kMostRatio ? "OK" : "SLOW");
}

QString userEntryOf(int u) {
    return userEntry(QStringLiteral("Last%1").arg(u), QStringLiteral("First%1").arg(u),
                     QStringLiteral("DEPT%1").arg(u % kDepartments));
}

// A new file and its twin, each with the system; the four imports side by side on them.
struct Run {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QTemporaryDir> plainDir = std::make_unique<QTemporaryDir>();
    Database db = createBenchFile(*dir);
    Database plain = createBenchFile(*plainDir);
    int system = 0;
    std::vector<Side> sides;
};

void measureSides(Run& run, int n) {
    const QTemporaryDir& dir = *run.dir;
    const Database& db = run.db;
    const Database& plain = run.plain;
    const int system = run.system;
    const QString now = systemClock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    std::vector<Side>& sides = run.sides;

    // ---- N key labels: the first N keys of the pages, each once.
    struct Key {
        int page;
        int position;
        QString cuts;
    };
    std::vector<Key> keys;
    {
        QSet<QString> seen;
        const std::unique_ptr<OpenKeySystem> open = OpenKeySystem::load(db, system);
        for (int page = 1; page <= open->header().maxPage && int(keys.size()) < n; ++page) {
            open->clearCells();
            open->fillPage(page, true);
            for (int cell = 0; cell < kCellCount && int(keys.size()) < n; ++cell) {
                const CellData& key = open->cell(cell);
                if (key.isEmpty() || seen.contains(key.cuts.left(7)))
                    continue;
                seen.insert(key.cuts.left(7));
                keys.push_back({page, cell, key.cuts.left(7)});
            }
        }
    }
    const auto keyLabel = [](int k) { return QStringLiteral("K%1").arg(k + 1); };
    const auto keyDepartment = [](int k) { return QStringLiteral("DEPT%1").arg(k % kDepartments); };
    const auto keyDescription = [](int k) {
        return QStringLiteral("Office %1, second floor, east wing").arg(k + 1);
    };
    {
        Side side{QStringLiteral("key labels"), int(keys.size())};
        const QString path =
            writeCsv(dir, QStringLiteral("keys.csv"), scheduleHeader(Schedule::Keys, {}),
                     [&](int k, QStringList& fields) {
                         if (k >= int(keys.size()))
                             return false;
                         fields = {QString::number(keys[size_t(k)].page),
                                   QString::number(keys[size_t(k)].position), keyLabel(k),
                                   keyDepartment(k), keyDescription(k)};
                         return true;
                     });
        side.dryRunMs = importFile(db, system, Schedule::Keys, path, true).totalMs();
        side.imported = importFile(db, system, Schedule::Keys, path);
        // The same: each key's row of the system labelled, and its label registered.
        QHash<QPair<int, int>, qint64> rowIds;
        QSqlQuery places = plain.exec(QStringLiteral("SELECT rowid, PageNumber, Position FROM "
                                                     "Patterns WHERE SystemNumber = ?"),
                                      {system});
        while (places.next())
            rowIds.insert({places.value(1).toInt(), places.value(2).toInt()},
                          places.value(0).toLongLong());
        PlainRows labels{"UPDATE Patterns SET Label = ?, Department = ?, Description = ? "
                         "WHERE rowid = ?",
                         {}};
        PlainRows registered{"INSERT INTO AllKeys (SystemNumber, PageNumber, Position, KeyID, "
                             "Cuts) VALUES (?, ?, ?, ?, ?)",
                             {}};
        for (int k = 0; k < int(keys.size()); ++k) {
            const Key& key = keys[size_t(k)];
            labels.rows.push_back({text(paddedLabel(keyLabel(k))), text(keyDepartment(k)),
                                   text(keyDescription(k)),
                                   integer(rowIds.value({key.page, key.position}))});
            registered.rows.push_back({integer(system), integer(key.page), integer(key.position),
                                       text(paddedLabel(keyLabel(k))),
                                       blob(scrambleText(key.cuts))});
        }
        side.plain = plainWrite(plain, {labels, registered});
        std::printf("imported %d key labels\n", side.imported.summary.added);
        sides.push_back(side);
    }
    // The change keys the import labelled: the keys of doors and units.
    QStringList changeKeys;
    for (const KeyableKey& key : keyableKeys(db, system))
        changeKeys << withoutTrailingBlanks(key.label);
    if (changeKeys.isEmpty())
        std::exit(2);

    // ---- N key users.
    {
        Side side{QStringLiteral("key users"), n};
        const QString path = writeCsv(
            dir, QStringLiteral("users.csv"), scheduleHeader(Schedule::Users, {}),
            [&](int u, QStringList& fields) {
                if (u >= n)
                    return false;
                fields = {QStringLiteral("Last%1").arg(u + 1), QStringLiteral("First%1").arg(u + 1),
                          QStringLiteral("DEPT%1").arg((u + 1) % kDepartments)};
                return true;
            });
        side.dryRunMs = importFile(db, system, Schedule::Users, path, true).totalMs();
        side.imported = importFile(db, system, Schedule::Users, path);
        PlainRows users{"INSERT INTO KeyUsers (UserID, Firstname, Lastname, Department, "
                        "SystemNumber) VALUES (?, ?, ?, ?, ?)",
                        {}};
        for (int u = 1; u <= n; ++u)
            users.rows.push_back({integer(u), text(QStringLiteral("First%1").arg(u)),
                                  text(QStringLiteral("Last%1").arg(u)),
                                  text(QStringLiteral("DEPT%1").arg(u % kDepartments)),
                                  integer(system)});
        side.plain = plainWrite(plain, {users});
        std::printf("imported %d key users\n", side.imported.summary.added);
        sides.push_back(side);
    }

    // ---- N issued units, four to a key, each held by a user: with their ledger events.
    {
        Side side{QStringLiteral("issued units (held)"), n};
        const auto unitKey = [&](int u) { return changeKeys[(u / 4) % changeKeys.size()]; };
        const QString path =
            writeCsv(dir, QStringLiteral("units.csv"), scheduleHeader(Schedule::Units, {}),
                     [&](int u, QStringList& fields) {
                         if (u >= n)
                             return false;
                         fields = {unitKey(u), QString::number(u % 4 + 1), userEntryOf(u + 1)};
                         return true;
                     });
        side.dryRunMs = importFile(db, system, Schedule::Units, path, true).totalMs();
        side.imported = importFile(db, system, Schedule::Units, path);
        PlainRows units{"INSERT INTO KeyUnit (UnitIDNumber, UnitID, KeyID, SystemNumber) "
                        "VALUES (?, ?, ?, ?)",
                        {}};
        PlainRows holders{"INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, SystemNumber) "
                          "VALUES (?, ?, ?, ?, ?)",
                          {}};
        PlainRows ledger{"INSERT INTO KeyLedger (EventTime, Account, SystemNumber, SystemName, "
                         "KeyLabel, UnitID, Holder, Department, Event, Note) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {}};
        for (int u = 0; u < n; ++u) {
            const QString key = unitKey(u);
            const QString unit = QString::number(u % 4 + 1);
            const QString holder = userEntryOf(u + 1);
            units.rows.push_back({integer(qint64(system) * kUnitsPerSystem + u + 1), text(unit),
                                  text(paddedLabel(key)), integer(system)});
            holders.rows.push_back({integer(u + 1), text(paddedLabel(key)), text(unit),
                                    text(holder), integer(system)});
            ledger.rows.push_back({text(now), text(QStringLiteral("bench")), integer(system),
                                   text(QStringLiteral("Benchmark")), text(key), text(unit),
                                   text(QString()), text(QString()), text(QStringLiteral("issued")),
                                   text(QStringLiteral("new unit; imported"))});
            ledger.rows.push_back({text(now), text(QStringLiteral("bench")), integer(system),
                                   text(QStringLiteral("Benchmark")), text(key), text(unit),
                                   text(holder), text(QStringLiteral("DEPT%1").arg((u + 1) % 50)),
                                   text(QStringLiteral("issued")),
                                   text(QStringLiteral("imported"))});
        }
        side.plain = plainWrite(plain, {units, holders, ledger});
        std::printf("imported %d issued units\n", side.imported.summary.added);
        sides.push_back(side);
    }

    // ---- Doors, each keyed to a change key.
    {
        const int doors = std::min(n, kDoorNumberLimit);
        Side side{QStringLiteral("keyed doors"), doors};
        const auto doorLabel = [](int d) { return QStringLiteral("Door %1").arg(d + 1); };
        const QString path = writeCsv(
            dir, QStringLiteral("doors.csv"), scheduleHeader(Schedule::Doors, {}),
            [&](int d, QStringList& fields) {
                if (d >= doors)
                    return false;
                fields = {doorLabel(d), QStringLiteral("Level 2"), QStringLiteral("Office, north"),
                          changeKeys[d % changeKeys.size()]};
                return true;
            });
        side.dryRunMs = importFile(db, system, Schedule::Doors, path, true).totalMs();
        side.imported = importFile(db, system, Schedule::Doors, path);
        PlainRows rows{"INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, DoorLocation, "
                       "DoorDescription, CutsLabel) VALUES (?, ?, ?, ?, ?, ?)",
                       {}};
        for (int d = 0; d < doors; ++d)
            rows.rows.push_back({integer(doorIdOf(system, d + 1)), integer(system),
                                 text(doorLabel(d)), text(QStringLiteral("Level 2")),
                                 text(QStringLiteral("Office, north")),
                                 text(paddedLabel(changeKeys[d % changeKeys.size()]))});
        side.plain = plainWrite(plain, {rows});
        std::printf("imported %d keyed doors\n", side.imported.summary.added);
        sides.push_back(side);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    if (n <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: bench_schedules [N [RUNS]]\n");
        return 2;
    }
    // Each run on new files: the ratios of a loaded machine vary from run to run, their median
    // is judged.
    std::vector<Run> done;
    for (int r = 0; r < runs; ++r) {
        Run& run = done.emplace_back();
        run.system = generateSevenPinSystem(run.db);
        if (generateSevenPinSystem(run.plain) != run.system)
            return 2;
        measureSides(run, n);
    }
    bool met = true;
    const LedgerStamp stamp{QStringLiteral("bench"), systemClock(), {}};
    // The last run's files go on to the million users.
    const Database& db = done.back().db;
    const Database& plain = done.back().plain;
    const int system = done.back().system;
    const QTemporaryDir& dir = *done.back().dir;
    // ratio: the import's time on the clock over the plain insert's; cpu: the same for their
    // processor time, which other programs sharing the processors disturb less.
    std::printf("\n%-22s %6s %9s %9s %9s %9s %7s %6s %6s\n", "import", "rows", "import ms",
                "locked ms", "dry ms", "plain ms", "us/row", "ratio", "cpu");
    for (const Run& run : done)
        for (const Side& side : run.sides)
            printSide(side);
    std::printf("\n%-22s %12s %12s (of %d runs)\n", "import", "median ratio", "median cpu", runs);
    for (std::size_t s = 0; s < done.front().sides.size(); ++s) {
        std::vector<double> ratios;
        std::vector<double> cpu;
        for (const Run& run : done) {
            ratios.push_back(run.sides[s].ratio());
            cpu.push_back(run.sides[s].cpuRatio());
        }
        const double ratio = median(ratios);
        std::printf("%-22s %12.2f %12.2f  %s\n", qPrintable(done.front().sides[s].what), ratio,
                    median(cpu), ratio <= kMostRatio ? "OK" : "SLOW");
        met = ratio <= kMostRatio && met;
    }

    // ---- A million key users, read as a stream.
    {
        const QString path = writeCsv(
            dir, QStringLiteral("million.csv"), scheduleHeader(Schedule::Users, {}),
            [&](int u, QStringList& fields) {
                if (u >= kBigUsers)
                    return false;
                fields = {QStringLiteral("Surname%1").arg(u), QStringLiteral("Given%1").arg(u),
                          QStringLiteral("DEPT%1").arg(u % kDepartments)};
                return true;
            });
        const qint64 bytes = QFileInfo(path).size();
        const long before = statusKb("VmRSS");
        resetPeakMemory();
        const Imported big = importFile(db, system, Schedule::Users, path);
        const long peak = statusKb("VmHWM");
        PlainRows users{"INSERT INTO KeyUsers (UserID, Firstname, Lastname, Department, "
                        "SystemNumber) VALUES (?, ?, ?, ?, ?)",
                        {}};
        for (int u = 0; u < kBigUsers; ++u)
            users.rows.push_back({integer(n + 1 + u), text(QStringLiteral("Given%1").arg(u)),
                                  text(QStringLiteral("Surname%1").arg(u)),
                                  text(QStringLiteral("DEPT%1").arg(u % kDepartments)),
                                  integer(system)});
        const Took plainTook = plainWrite(plain, {users});
        std::printf("\n%d key users (a %.1f MB file): imported %d in %.0f ms (%.0f ms under "
                    "the lock), plain %.0f ms, ratio %.2f (cpu %.2f)\n",
                    kBigUsers, bytes / 1e6, big.summary.added, big.totalMs(), big.import.ms,
                    plainTook.ms, big.totalMs() / plainTook.ms, big.totalCpu() / plainTook.cpu);
        std::printf("resident memory: %.1f MB before, peak %.1f MB during the import (+%.1f MB)\n",
                    before / 1024.0, peak / 1024.0, (peak - before) / 1024.0);
    }

    // ---- Export every key, and import 5,000 doors keyed to labelled keys, on a system of its
    // own.
    QTemporaryDir thirdDir;
    Database third = createBenchFile(thirdDir);
    if (generateSevenPinSystem(third) != system)
        return 2;
    {
        // Every key labelled, with a department and a description.
        WriteTransaction labelling(third);
        third.exec(QStringLiteral("UPDATE Patterns SET Label = printf('K%05d', rowid), "
                                  "Department = 'MAINTENANCE', Description = 'Plant room, level ' "
                                  "|| PageNumber WHERE SystemNumber = ? AND Position < 190"),
                   {system});
        labelling.commit();
    }
    std::vector<double> times;
    qsizetype rows = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString exported = exportSchedule(third, system, Schedule::Keys, Permissions::all());
        times.push_back(msSince(timer));
        rows = exported.count(QLatin1Char('\n')) - 1;
    }
    std::printf("\nexported %lld keys\n", static_cast<long long>(rows));
    met = report("export keys (median of 5)", median(times), 1000) && met;

    QStringList labelled;
    QSqlQuery labels = third.exec(QStringLiteral("SELECT Label FROM Patterns WHERE "
                                                 "SystemNumber = ? AND Master = 0 AND "
                                                 "Position < 190 ORDER BY rowid LIMIT 5000"),
                                  {system});
    while (labels.next())
        labelled << labels.value(0).toString().trimmed();
    QString doors = csvLine(scheduleHeader(Schedule::Doors, {}));
    for (int door = 0; door < 5000; ++door)
        doors += csvLine({QStringLiteral("Room %1").arg(door + 1), QStringLiteral("Level 2"),
                          QStringLiteral("Office, north"), labelled.value(door % labelled.size())});
    const CsvTable table = readCsv(doors.toUtf8());
    QElapsedTimer timer;
    timer.start();
    const ImportSummary summary =
        importSchedule(third, system, Schedule::Doors, table, Permissions::all(), false, stamp);
    const double imported = msSince(timer);
    std::printf("imported %d doors\n", summary.added);
    met = report("import 5,000 keyed doors", imported, 1000) && met;
    return met ? 0 : 1;
}
