// The lost key report of the Grand Master of a fully labelled 7-pin system (every key of its
// patterns labelled, as the main window records labels) with 5,000 doors keyed to its change
// keys: the exposure worked out and printed to text. Prints the figures; exits 1 when the target
// (one second) is missed.
#include "create/GenerateSystem.h"
#include "reports/ExposureReport.h"
#include "reports/ReportWriter.h"
#include "store/Database.h"
#include "support/BenchSupport.h"
#include "tracking/Exposure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brassmark;
using namespace brassmark::bench;

namespace {} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Database db = createBenchFile(dir);
    const int system = generateSevenPinSystem(db);
    const Labelled keys = labelEveryKey(db, system);
    {
        WriteTransaction file(db);
        for (int n = 1; n <= 5000; ++n)
            db.exec(QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, "
                                   "DoorLocation, DoorDescription, CutsLabel) VALUES (?, ?, ?, "
                                   "?, ?, ?)"),
                    {n, system, QStringLiteral("Door-%1").arg(n, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Floor %1").arg(n % 9), QStringLiteral("Office door"),
                     keys.changeKeys[(n * 7) % keys.changeKeys.size()]});
        file.commit();
    }

    std::vector<double> times;
    int lines = 0;
    size_t doors = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const Exposure exposure = findExposure(db, system, keys.grandMaster);
        TextReportWriter out(QStringLiteral("13/12/2026"));
        writeExposureReport(out, exposure, QStringLiteral("Brassmark for Benchmark"), true);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        lines = int(out.text().count(u'\n'));
        doors = exposure.doors.size();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("lost key report, Grand Master, %zu doors exposed (median of 5): %.1f ms, %d "
                "lines (target 1000)\n",
                doors, median, lines);
    return median < 1000.0 ? 0 : 1;
}
