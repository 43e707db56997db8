// The key users window on a fully labelled 7-pin system (26,965 keys, each with a description),
// with 2,000 key users, 5,000 units and their assignments: opening it, and choosing a key.
// Prints the figures; exits 1 when a target is missed.
#include "create/GenerateSystem.h"
#include "platform/Clock.h"
#include "platform/Help.h"
#include "platform/Printer.h"
#include "platform/Prompt.h"
#include "platform/Random.h"
#include "store/Database.h"
#include "support/BenchSupport.h"
#include "tracking/KeyUsersWindow.h"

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

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Database db = createBenchFile(dir);
    const int system = generateSevenPinSystem(db);

    // Counts the labelled rows, and the final check compares it with the number of keys the window
    // lists.
    int keys = 0;
    {
        // All the setup writes share this one transaction, which is committed once at the end.
        WriteTransaction transaction(db);
        QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid FROM Patterns WHERE SystemNumber "
                                                "= ? AND Position < 189"),
                                 {system});
        // The row ids are read to the end before any UPDATE runs, so the select is finished before
        // its table is written.
        std::vector<qint64> rowIds;
        while (rows.next())
            rowIds.push_back(rows.value(0).toLongLong());
        for (qint64 rowId : rowIds) {
            ++keys;
            // Each label is padded with spaces to 12 characters, as in "K1" followed by ten
            // spaces. The unit rows below use the same padding, so their KeyID values match these
            // labels.
            db.exec(QStringLiteral("UPDATE Patterns SET Label = ?, Description = ? WHERE rowid "
                                   "= ?"),
                    {QStringLiteral("K%1").arg(keys).leftJustified(12),
                     QStringLiteral("Office %1, second floor, east wing").arg(keys), rowId});
        }
        // Department is DEPT(u % 40), so the users spread over DEPT0 to DEPT39, the same 40 names
        // inserted next.
        for (int u = 1; u <= 2000; ++u)
            db.exec(QStringLiteral("INSERT INTO KeyUsers (UserID, Firstname, Lastname, "
                                   "Department, SystemNumber) VALUES (?, ?, ?, ?, ?)"),
                    {u, QStringLiteral("First%1").arg(u), QStringLiteral("Last%1").arg(u),
                     QStringLiteral("DEPT%1").arg(u % 40), system});
        for (int d = 0; d < 40; ++d)
            db.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES "
                                   "(?, ?)"),
                    {QStringLiteral("DEPT%1").arg(d), system});
        // Only K1 to K50 get units: n % 50 + 1 cycles 1 to 50, giving each of those keys 100
        // units. UnitIDNumber is system × 100000 + n, so unit 7 of system 3 is 300007. In the user
        // text both %1 take n % 2000, so n = 2001 gives "Last1 First1 - DEPT1".
        for (int n = 1; n <= 5000; ++n) {
            const QString key = QStringLiteral("K%1").arg(n % 50 + 1).leftJustified(12);
            db.exec(QStringLiteral("INSERT INTO KeyUnit (UnitIDNumber, UnitID, KeyID, "
                                   "SystemNumber) VALUES (?, ?, ?, ?)"),
                    {qint64(system) * 100000 + n, QString::number(n), key, system});
            db.exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                   "SystemNumber) VALUES (?, ?, ?, ?, ?)"),
                    {n, key, QString::number(n),
                     QStringLiteral("Last%1 First%1 - DEPT%2").arg(n % 2000).arg(n % 40), system});
        }
        transaction.commit();
    }

    AppState state;
    state.currentSystem = system;
    state.permissions = Permissions::all();
    SilentPrompter prompter;
    NoHelp help;
    SystemClock clock;
    StdRandomSource random;
    NoPrinter printer;
    const Services services{prompter, help, clock, random, printer};

    std::vector<double> opening, choosing;
    int listed = 0;
    // Each of the five rounds builds a new window, so every round times a full opening.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        KeyUsersWindow window(db, state, services);
        window.show();
        // Processing events lets the show and first paint finish inside the timed span.
        QCoreApplication::processEvents();
        opening.push_back(msSince(timer));
        auto* list = window.findChild<QListWidget*>(QStringLiteral("lstKeyIDs"));
        listed = list->count();
        // Four choices in each of five rounds give 20 choosing times. Each time includes
        // processing the events the new row sets off.
        for (int row : {0, 10, 100, 1000}) {
            timer.restart();
            list->setCurrentRow(row);
            QCoreApplication::processEvents();
            choosing.push_back(msSince(timer));
        }
    }

    // With five opening times, the median is the third after sorting.
    const double open = median(opening), choose = median(choosing);
    std::printf("7-pin system, %d keys labelled (%d listed), 2,000 users, 5,000 units (medians)\n",
                keys, listed);
    std::printf("  open the key users window: %7.1f ms (target 300)\n", open);
    std::printf("  choose a key:              %7.2f ms\n", choose);
    // The run passes only if opening stays within 300 ms and the window lists every labelled key.
    const bool ok = open <= 300 && listed == keys;
    std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
