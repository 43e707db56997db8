// The key ledger of a busy shop: 100,000 events of 2,000 units held by 500 people in one key
// system. Reading it filtered by key, by holder and whole, and opening the key control window
// on one unit (offscreen, until it is shown and painted). Prints the figures; exits 1 when a
// target is missed.
#include "platform/Clock.h"
#include "platform/Help.h"
#include "platform/Printer.h"
#include "platform/Prompt.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "support/BenchSupport.h"
#include "tracking/KeyControlWindow.h"
#include "tracking/KeyLedger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace brassmark;
using namespace brassmark::bench;

namespace {

// Sizes of the ledger: 100,000 events over 2,000 units, with the units held by 500 people.
constexpr int kEvents = 100000;
constexpr int kUnits = 2000;
constexpr int kHolders = 500;
// Picked by n % 5. "issued" appears twice, so two events in every five are issues.
const char* const kEventNames[] = {"issued", "returned", "lost", "found", "issued"};

} // namespace

int main(int argc, char* argv[]) {
    // Must be set before QApplication is constructed, because the platform is chosen when the
    // application starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setHashLimits(HashLimits::minimum());
    QTemporaryDir dir;
    Database db =
        createTheDatabase(dir.filePath(QStringLiteral("KeySystem.mdb")), QStringLiteral("x"));
    // Matches the single KeySystem row inserted next. Every ledger and unit row uses system 1.
    const int system = 1;
    db.exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName) VALUES (1, 'Shop')"));
    {
        WriteTransaction transaction(db);
        QSqlQuery insert(db.connection());
        insert.prepare(QStringLiteral(
            "INSERT INTO KeyLedger (EventTime, Account, SystemNumber, SystemName, KeyLabel, "
            "UnitID, Holder, Department, Event, Note) VALUES (?, 'Counter', 1, 'Shop', ?, ?, ?, "
            "?, ?, '')"));
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
        for (int n = 0; n < kEvents; ++n) {
            // The unit repeats every 2,000 events. Units 0 to 3 are K1 units 1 to 4, so the ledger
            // covers K1 to K500.
            const int unit = n % kUnits;
            // 7 and 500 share no factor, so every holder appears once in each run of 500 events.
            // For example, n = 1 goes to Holder7.
            const int holder = (n * 7) % kHolders;
            insert.addBindValue(
                start.addSecs(qint64(n) * 900).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            insert.addBindValue(QStringLiteral("K%1").arg(unit / 4 + 1));
            insert.addBindValue(QString::number(unit % 4 + 1));
            // The stored holder carries a " - DEPT<holder % 20>" suffix after the name. The
            // Department column takes the same number.
            insert.addBindValue(
                QStringLiteral("Holder%1 First - DEPT%2").arg(holder).arg(holder % 20));
            insert.addBindValue(QStringLiteral("DEPT%1").arg(holder % 20));
            insert.addBindValue(QLatin1String(kEventNames[n % 5]));
            // A failed insert exits with status 2, and the transaction is left uncommitted.
            if (!insert.exec())
                return 2;
        }
        // The units out now: one holder per unit.
        for (int unit = 0; unit < kUnits; ++unit)
            db.exec(
                QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                               "SystemNumber) VALUES (?, ?, ?, ?, 1)"),
                {unit + 1, QStringLiteral("K%1").arg(unit / 4 + 1).leftJustified(12, u' '),
                 QString::number(unit % 4 + 1),
                 QStringLiteral("Holder%1 First - DEPT%2").arg(unit % kHolders).arg(unit % 20)});
        // The events and the units out are committed together.
        transaction.commit();
    }

    size_t byKey = 0, byHolder = 0, whole = 0;
    // K17 covers units 64 to 67. That is four in every 2,000 events, so 200 ledger rows carry that
    // key label.
    const double keyMs = medianOf(5, [&] {
        byKey = ledgerEvents(db, system, {QStringLiteral("K17"), {}, {}, {}, {}}).size();
    });
    // (n * 7) % 500 is 42 for n = 6, 506, 1006 and so on, which is 200 events. Their stored holder
    // text is "Holder42 First - DEPT2".
    const double holderMs = medianOf(5, [&] {
        byHolder =
            ledgerEvents(db, system, {{}, {}, QStringLiteral("Holder42 First"), {}, {}}).size();
    });
    // Fewer rounds are run for the whole ledger.
    const double wholeMs = medianOf(3, [&] { whole = ledgerEvents(db, system, {}).size(); });
    size_t out = 0;
    const double outMs = medianOf(3, [&] { out = unitsOut(db, system).size(); });

    AppState state;
    state.permissions = Permissions::all();
    state.currentSystem = system;
    SilentPrompter prompter;
    NoHelp help;
    StdRandomSource random;
    NoPrinter printer;
    const Services services{prompter, help, systemClock(), random, printer};
    int listed = 0;
    const double openMs = medianOf(5, [&] {
        // The window lives only inside the lambda, so each round constructs, shows and destroys a
        // new one.
        KeyControlWindow window(db, state, services, QStringLiteral("K17"), QStringLiteral("2"));
        window.show();
        // Lets the window show and paint inside the timed lambda.
        QCoreApplication::processEvents();
        // The number of events listed is read from the model of the tree view named lstLedger.
        listed = window.findChild<QTreeView*>(QStringLiteral("lstLedger"))->model()->rowCount();
    });

    int listedAll = 0;
    const double openAllMs = medianOf(3, [&] {
        KeyControlWindow window(db, state, services);
        window.show();
        QCoreApplication::processEvents();
        listedAll = window.findChild<QTreeView*>(QStringLiteral("lstLedger"))->model()->rowCount();
    });

    std::printf("ledger events: %d, units out: %zu\n", kEvents, out);
    std::printf("events of one key: %zu in %.1f ms\n", byKey, keyMs);
    std::printf("events of one holder: %zu in %.1f ms\n", byHolder, holderMs);
    std::printf("every event: %zu in %.1f ms\n", whole, wholeMs);
    std::printf("units out now: %.1f ms\n", outMs);
    std::printf("opening KeyControlWindow on one unit (median of 5, %d events listed): %.1f ms "
                "(target 300)\n",
                listed, openMs);
    std::printf("opening KeyControlWindow on the whole ledger (median of 3, %d events listed): "
                "%.1f ms\n",
                listedAll, openAllMs);
    // Only opening the window on one unit decides the exit status. The other figures are printed
    // only.
    return openMs < 300.0 ? 0 : 1;
}
