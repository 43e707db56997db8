// The reports that walk the most records, printed to text: the doors by key report of the Grand
// Master of a fully labelled 7-pin system (every key of its 26,965 patterns labelled, as the main
// window records labels) with 5,000 doors keyed to its keys, and the pinning chart report of 600
// keys. Prints the figures; exits 1 when a target (one second each) is missed.
#include "create/GenerateSystem.h"
#include "reports/DoorsByKey.h"
#include "reports/PinningReport.h"
#include "reports/ReportWriter.h"
#include "store/Database.h"
#include "support/BenchSupport.h"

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

template <typename Report> double timed(Report report, int* lines) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        TextReportWriter out(QStringLiteral("13/12/2026"));
        report(out);
        times.push_back(msSince(timer));
        *lines = int(out.text().count(u'\n'));
    }
    return median(times);
}

} // namespace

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
    const QString title = QStringLiteral("Brassmark for Benchmark");

    int doorLines = 0;
    const double doors = timed(
        [&](ReportWriter& out) {
            writeDoorsByKeyReport(db, system, title, {keys.grandMaster}, out);
        },
        &doorLines);
    int pinningLines = 0;
    const QStringList sixHundred = keys.changeKeys.mid(0, 600);
    const double pinning =
        timed([&](ReportWriter& out) { writePinningReport(db, system, title, sixHundred, out); },
              &pinningLines);

    std::printf("keys labelled: %lld change keys, Grand Master %s\n",
                static_cast<long long>(keys.changeKeys.size()),
                qPrintable(keys.grandMaster.trimmed()));
    std::printf("doors by key, Grand Master, 5,000 doors (median of 5): %.1f ms, %d lines "
                "(target 1000)\n",
                doors, doorLines);
    std::printf("pinning charts, 600 keys (median of 5): %.1f ms, %d lines (target 1000)\n",
                pinning, pinningLines);
    return doors < 1000.0 && pinning < 1000.0 ? 0 : 1;
}
