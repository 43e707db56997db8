// The main window on a 7-pin system (26,965 patterns): opening it, changing the page and
// selecting a cell, measured through the window itself (offscreen). Prints the figures; exits 1
// when a target is missed.
#include "create/GenerateSystem.h"
#include "pageview/MainWindow.h"
#include "pageview/PageView.h"
#include "platform/Help.h"
#include "platform/Prompt.h"
#include "store/Database.h"
#include "store/Scramble.h"
#include "support/BenchSupport.h"
#include "tracking/QuickLists.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brassmark;
using namespace brassmark::bench;

// Runs the benchmark: it builds a 7-pin system in a temporary file, times five rounds of opening
// the window, changing the page and selecting cells, then times a door list after labelling every
// key, and returns 1 if any median misses its target.
int main(int argc, char* argv[]) {
    // This must be set before the QApplication is built, so that the window can show and paint
    // with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Database db = createBenchFile(dir);
    const int system = generateSevenPinSystem(db);

    AppState state;
    state.permissions = Permissions::all();
    SilentPrompter prompter;
    NoHelp help;
    SystemClock clock;
    StdRandomSource random;
    NoPrinter printer;

    std::vector<double> opening, paging, selecting;
    // Each round builds a new window from the same state, reset to page 1 and cell 0, so every
    // opening starts from the same place.
    for (int round = 0; round < 5; ++round) {
        state.currentSystem = system;
        state.currentPage = 1;
        state.currentCell = 0;
        MainWindow window(db, state, Services{prompter, help, clock, random, printer});
        QElapsedTimer timer;
        timer.start();
        window.loadSystem();
        window.show();
        window.reactivate();
        // Handling the pending events here keeps the show and first paint inside the timed span.
        QCoreApplication::processEvents();
        opening.push_back(msSince(timer));

        // Both widgets are looked up by object name, so these strings must match the names the
        // window gives its children.
        auto* bar = window.findChild<QScrollBar*>(QStringLiteral("scrlPage"));
        auto* page = window.findChild<PageView*>(QStringLiteral("pageView"));
        // The pages are 2, 5, 8 and so on up to 38, which gives 13 page changes a round and 65
        // over the five rounds.
        for (int p = 2; p < 40; p += 3) {
            timer.restart();
            bar->setValue(p);
            QCoreApplication::processEvents();
            paging.push_back(msSince(timer));
        }
        for (int cell : {0, 26, 29, 81, 84, 101, 104, 106, 108, 57}) {
            timer.restart();
            window.selectKey(cell);
            // repaint() paints at once rather than queueing an update, so the drawing of the new
            // selection is part of each timing.
            page->repaint();
            selecting.push_back(msSince(timer));
        }
    }
    // The Grand Master's door list with every key labelled and 5,000 doors.
    {
        // All the label updates and inserts share one transaction, which is committed only after
        // the doors are added.
        WriteTransaction transaction(db);
        QSqlQuery keys =
            db.exec(QStringLiteral("SELECT rowid, PageNumber, Position, Cuts FROM Patterns "
                                   "WHERE SystemNumber = ? AND Position < 189"),
                    {system});
        int n = 0;
        while (keys.next()) {
            // Labels run K1, K2 and so on, each padded to 12 characters, and the same padded text
            // is written to AllKeys.
            const QString label = QStringLiteral("K%1").arg(++n).leftJustified(12);
            db.exec(QStringLiteral("UPDATE Patterns SET Label = ? WHERE rowid = ?"),
                    {label, keys.value(0)});
            const QString cuts = unscrambleText(keys.value(3).toByteArray()).left(8);
            db.exec(QStringLiteral(
                        "INSERT INTO AllKeys (SystemNumber, PageNumber, Position, KeyID, Cuts) "
                        "VALUES (?, ?, ?, ?, ?)"),
                    {system, keys.value(1), keys.value(2), label, scrambleText(cuts)});
        }
        // Door d is keyed to label K(5d), so the doors use K5 up to K25000; Doorid is system *
        // 10000 + d.
        for (int d = 1; d <= 5000; ++d)
            db.exec(
                QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, DoorLocation, "
                               "DoorDescription, CutsLabel) VALUES (?, ?, ?, '', 'door', ?)"),
                {system * 10000 + d, system, QStringLiteral("D%1").arg(d),
                 QStringLiteral("K%1").arg(d * 5).leftJustified(12)});
        transaction.commit();
    }
    std::vector<double> doorLists;
    std::unique_ptr<OpenKeySystem> labelled = OpenKeySystem::load(db, system);
    labelled->clearCells();
    // The system is loaded and page 1 is filled once, before the clock starts, so only doorEntries
    // itself is timed.
    labelled->fillPage(1, true);
    qsizetype listed = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        listed = doorEntries(*labelled, 108, QStringLiteral("GM ")).size();
        doorLists.push_back(msSince(timer));
    }

    const double open = median(opening), change = median(paging), select = median(selecting);
    const double doors = median(doorLists);
    std::printf("7-pin system, main window (medians)\n");
    std::printf("  open the system:  %7.1f ms (target 150)\n", open);
    std::printf("  change the page:  %7.2f ms (target 10)\n", change);
    std::printf("  select a cell:    %7.2f ms (target 5)\n", select);
    std::printf("  Grand Master door list (%lld doors): %7.1f ms (target 200)\n",
                static_cast<long long>(listed), doors);
    // Each figure passes when it is at or under its target.
    const bool ok = open <= 150 && change <= 10 && select <= 5 && doors <= 200;
    std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
