// Schedules in and out of a fully labelled 7-pin system (26,965 keys): exporting every key, and
// importing 5,000 doors keyed to labelled keys. Prints the figures; exits 1 when a target is
// missed.
#include "create/GenerateSystem.h"
#include "platform/Clock.h"
#include "store/Csv.h"
#include "store/Database.h"
#include "support/BenchSupport.h"
#include "tracking/Schedules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brassmark;
using namespace brassmark::bench;

namespace {

bool report(const char* what, double ms, double target) {
    std::printf("%-44s %8.1f ms (target < %.0f ms)\n", what, ms, target);
    return ms < target;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Database db = createBenchFile(dir);
    const int system = generateSevenPinSystem(db);
    {
        // Every key labelled, with a department and a description.
        WriteTransaction labelling(db);
        db.exec(QStringLiteral("UPDATE Patterns SET Label = printf('K%05d', rowid), "
                               "Department = 'MAINTENANCE', Description = 'Plant room, level ' "
                               "|| PageNumber WHERE SystemNumber = ? AND Position < 190"),
                {system});
        labelling.commit();
    }

    bool met = true;
    std::vector<double> times;
    qsizetype rows = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString text = exportSchedule(db, system, Schedule::Keys, Permissions::all());
        times.push_back(msSince(timer));
        rows = text.count(QLatin1Char('\n')) - 1;
    }
    std::printf("exported %lld keys\n", static_cast<long long>(rows));
    met = report("export keys (median of 5)", median(times), 1000) && met;

    // 5,000 doors, each keyed to one of the labelled change keys.
    QStringList keys;
    QSqlQuery changeKeys = db.exec(QStringLiteral("SELECT Label FROM Patterns WHERE "
                                                  "SystemNumber = ? AND Master = 0 AND "
                                                  "Position < 190 ORDER BY rowid LIMIT 5000"),
                                   {system});
    while (changeKeys.next())
        keys << changeKeys.value(0).toString().trimmed();
    QString doors = csvLine(scheduleHeader(Schedule::Doors, {}));
    for (int door = 0; door < 5000; ++door)
        doors += csvLine({QStringLiteral("Room %1").arg(door + 1), QStringLiteral("Level 2"),
                          QStringLiteral("Office, north"), keys.value(door % keys.size())});
    const CsvTable table = readCsv(doors.toUtf8());
    QElapsedTimer timer;
    timer.start();
    const ImportSummary summary =
        importSchedule(db, system, Schedule::Doors, table, Permissions::all(), false,
                       {QStringLiteral("bench"), systemClock(), {}});
    const double imported = msSince(timer);
    std::printf("imported %d doors\n", summary.added);
    met = report("import 5,000 keyed doors", imported, 1000) && met;
    return met ? 0 : 1;
}
