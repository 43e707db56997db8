// The doors window on a fully labelled 7-pin system (every key of its 26,965 patterns labelled)
// with 5,000 doors keyed to its keys: storing those doors as an importer would, and opening the
// window (offscreen, until it is shown and painted). Prints the figures; exits 1 when a target is
// missed.
#include "create/GenerateSystem.h"
#include "platform/Help.h"
#include "platform/Prompt.h"
#include "store/Database.h"
#include "support/BenchSupport.h"
#include "tracking/Doors.h"
#include "tracking/DoorsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brassmark;
using namespace brassmark::bench;

namespace {

// Every key of the system gets a label of its own, in one transaction (the register of labels
// left empty); returns the labels of the change keys.
QStringList labelKeys(const Database& db, int system) {
    QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, Master FROM Patterns WHERE "
                                            "SystemNumber = ? AND Position < 109 ORDER BY rowid"),
                             {system});
    std::vector<std::pair<qint64, bool>> keys;
    while (rows.next())
        keys.emplace_back(rows.value(0).toLongLong(), rows.value(1).toInt() != 0);
    QStringList changeKeys;
    WriteTransaction transaction(db);
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString label = QStringLiteral("K%1").arg(i + 1).leftJustified(12, u' ');
        db.exec(QStringLiteral("UPDATE Patterns SET Label = ?, Description = ? WHERE rowid = ?"),
                {label, QStringLiteral("Office %1").arg(i + 1), keys[i].first});
        if (!keys[i].second)
            changeKeys << label;
    }
    transaction.commit();
    return changeKeys;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Database db = createBenchFile(dir);
    const int system = generateSevenPinSystem(db);
    const QStringList keys = labelKeys(db, system);

    // 5,000 doors, each keyed to a key, in one transaction as an importer stores a file.
    QElapsedTimer timer;
    timer.start();
    {
        int counter = 0;
        WriteTransaction file(db);
        DoorBook book(db, system);
        for (int n = 1; n <= 5000; ++n) {
            const QString label = QStringLiteral("Door-%1").arg(n, 4, 10, QLatin1Char('0'));
            book.save({label, QStringLiteral("Floor %1").arg(n % 9), label}, counter);
            book.assign(label, keys[(n * 7) % keys.size()]);
        }
        file.commit();
    }
    const double storing = msSince(timer);

    AppState state;
    state.permissions = Permissions::all();
    state.currentSystem = system;
    SilentPrompter prompter;
    NoHelp help;
    std::vector<double> opening;
    int keysListed = 0;
    int doorsListed = 0;
    for (int round = 0; round < 5; ++round) {
        timer.restart();
        DoorsWindow window(db, state, prompter, help);
        window.show();
        QCoreApplication::processEvents();
        opening.push_back(msSince(timer));
        keysListed = window.findChild<QListWidget*>(QStringLiteral("lstKeyIDs"))->count();
        doorsListed = window.findChild<QListWidget*>(QStringLiteral("lstAllDoors"))->count();
    }

    const double open = median(opening);
    std::printf("change keys labelled: %lld (keyable listed: %d), doors listed: %d\n",
                static_cast<long long>(keys.size()), keysListed, doorsListed);
    std::printf(
        "storing 5,000 doors keyed to keys (one transaction, as an import would): %.1f ms\n",
        storing);
    std::printf("opening DoorsWindow (median of 5): %.1f ms (target 300)\n", open);
    return open < 300.0 ? 0 : 1;
}
