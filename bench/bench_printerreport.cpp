// The report printer's own cost: the pinning chart report of 600 keys painted into a PDF (the
// target is one second from the first record read to the file written). Prints the figures;
// exits 1 when the target is missed.
#include "create/GenerateSystem.h"
#include "reports/PinningReport.h"
#include "reports/PrinterReportWriter.h"
#include "store/Database.h"
#include "support/BenchSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brassmark;
using namespace brassmark::bench;

namespace {

// Labels the first `count` change keys of the system, K1, K2, ...
QStringList labelChangeKeys(const Database& db, int system, int count) {
    QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid FROM Patterns WHERE SystemNumber = ? "
                                            "AND Master = 0 AND Position < 109 ORDER BY rowid "
                                            "LIMIT ?"),
                             {system, count});
    QStringList labels;
    WriteTransaction transaction(db);
    while (rows.next()) {
        labels << QStringLiteral("K%1").arg(labels.size() + 1).leftJustified(12, u' ');
        db.exec(QStringLiteral("UPDATE Patterns SET Label = ?, Description = ? WHERE rowid = ?"),
                {labels.last(), QStringLiteral("Office %1").arg(labels.size()), rows.value(0)});
    }
    transaction.commit();
    return labels;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Database db = createBenchFile(dir);
    const int system = generateSevenPinSystem(db);
    const QStringList keys = labelChangeKeys(db, system, 600);
    const QString path = dir.filePath(QStringLiteral("pinning.pdf"));

    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        {
            auto pdf = std::make_unique<QPdfWriter>(path);
            pdf->setResolution(1200);
            PrinterReportWriter writer(std::move(pdf), QStringLiteral("13/12/2026"));
            writePinningReport(db, system, QStringLiteral("Brassmark for Benchmark"), keys, writer);
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("pinning charts of %lld keys to PDF (median of 5): %.1f ms, %lld bytes "
                "(target 1000)\n",
                static_cast<long long>(keys.size()), median,
                static_cast<long long>(QFileInfo(path).size()));
    return median < 1000.0 ? 0 : 1;
}
