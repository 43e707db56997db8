// The big shop: a 7-pin system with every key labelled, 9,999 doors keyed to its change keys,
// 5,000 key users and 20,000 issued units, all stored through the schedule imports (the writers
// the application uses, each file one transaction). On it: every window that shows the system
// opened (offscreen, until shown and painted), a key label stored from the main window, every
// report printed to PDF, and the peak memory through all of it. Prints a table of the figures;
// exits 1 when a target is missed.
#include "keysystem/LabelText.h"
#include "keysystem/OpenKeySystem.h"
#include "keysystem/SystemLayout.h"
#include "pageview/MainWindow.h"
#include "pinning/PinSizes.h"
#include "pinning/PinSizesDialog.h"
#include "pinning/Pinning.h"
#include "pinning/PinningChartWindow.h"
#include "platform/Permissions.h"
#include "platform/QtProgramPrinter.h"
#include "reports/DoorsByKey.h"
#include "reports/ExposureReport.h"
#include "reports/KeyIssueChart.h"
#include "reports/KeyListChart.h"
#include "reports/KeyReceipt.h"
#include "reports/KeysByUser.h"
#include "reports/PagePrint.h"
#include "reports/PdfReportWriter.h"
#include "reports/PinningReport.h"
#include "reports/ReportPickerDialog.h"
#include "reports/Selection.h"
#include "shell/AboutDialog.h"
#include "shell/CompanyInfoDialog.h"
#include "shell/OpenSystemDialog.h"
#include "store/Csv.h"
#include "store/Scramble.h"
#include "support/BenchSupport.h"
#include "tracking/DepartmentsDialog.h"
#include "tracking/Doors.h"
#include "tracking/DoorsWindow.h"
#include "tracking/Exposure.h"
#include "tracking/ExposureWindow.h"
#include "tracking/FindKeyDialog.h"
#include "tracking/KeyControlWindow.h"
#include "tracking/KeyUsers.h"
#include "tracking/KeyUsersWindow.h"
#include "tracking/Schedules.h"
#include "users/PermissionsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QSet>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#include <memory>

using namespace brassmark;
using namespace brassmark::bench;

namespace {

// The door labels below use five digits, enough for this limit.
constexpr int kDoors = kDoorNumberLimit; // 9,999: the most a key system holds
constexpr int kUsers = 5000;
constexpr int kUnits = 20000;
constexpr int kDepartments = 40;
// Targets in milliseconds, except kPeakMb, which is in MB. Table::print passes a figure at or
// under its target.
constexpr double kWindowMs = 300;
constexpr double kLabelSaveMs = 50;
// The target is checked against the median time of three PDF prints.
constexpr double kReportMs = 2000;
constexpr double kPeakMb = 250;

// The peak resident memory of the process so far, in MB.
double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    return -1;
}

struct Row {
    QString figure;
    double target;
    double measured;
    QString unit;
};

// Collects figures with their targets. add prints each figure at once as progress, and print sets
// out the final table and says whether every target was met.
class Table {
public:
    void add(const QString& figure, double target, double measured,
             const QString& unit = QStringLiteral("ms")) {
        rows_.push_back({figure, target, measured, unit});
        std::printf("  %-58s %8.1f %s\n", qPrintable(figure), measured, qPrintable(unit));
        // Flushing lets progress lines show even if a later step stops the program through qFatal.
        std::fflush(stdout);
    }
    bool print() const {
        bool met = true;
        std::printf("\n%-60s %10s %10s  %s\n", "figure", "target", "measured", "");
        for (const Row& row : rows_) {
            // A negative measurement fails. A measurement exactly equal to the target passes.
            const bool ok = row.measured >= 0 && row.measured <= row.target;
            met = met && ok;
            std::printf("%-60s %7.0f %-2s %7.1f %-2s  %s\n", qPrintable(row.figure), row.target,
                        qPrintable(row.unit), row.measured, qPrintable(row.unit),
                        ok ? "OK" : "SLOW");
        }
        return met;
    }

private:
    std::vector<Row> rows_;
};

// Builds the CSV text that a schedule file would hold: the schedule's header for all permissions,
// then the rows. It is parsed back with readCsv, so each row must follow the header's column
// order.
CsvTable csvOf(Schedule schedule, const std::vector<QStringList>& rows) {
    QString text = csvLine(scheduleHeader(schedule, Permissions::all()));
    for (const QStringList& row : rows)
        text += csvLine(row);
    return readCsv(text.toUtf8());
}

// What the timed steps need from the built shop: the system number, the change keys, the Grand
// Master's label, and one issued unit with its holder.
struct Shop {
    int system = 0;
    QStringList changeKeys; // labels of the keys doors can be keyed to, unpadded
    QString grandMaster;
    QString unitKey; // a key with units issued
    QString unitHolder;
};

// The big shop, stored as its schedules would be imported: keys (every key of the pages, each
// once), key users, issued units held by the users, and doors keyed to the change keys.
Shop buildShop(const Database& db, Table& setup) {
    Shop shop;
    QElapsedTimer timer;
    timer.start();
    shop.system = generateSevenPinSystem(db);
    // The setup figures have a target of 1e9, and `setup` is never printed as a table. These lines
    // only report progress; the exit status comes from `figures` alone.
    setup.add(QStringLiteral("generate the 7-pin system"), 1e9, msSince(timer));

    std::vector<QStringList> keys;
    QSet<QString> seen;
    const std::unique_ptr<OpenKeySystem> open = OpenKeySystem::load(db, shop.system);
    // Walks every page up to the header's maxPage. Each page's cells are cleared before it is
    // filled.
    for (int page = 1; page <= open->header().maxPage; ++page) {
        open->clearCells();
        open->fillPage(page, true);
        for (int cell = 0; cell < kCellCount; ++cell) {
            const CellData& key = open->cell(cell);
            // Empty cells are skipped. A key whose first seven cut characters were already seen is
            // skipped, so a key on several pages is labelled only once.
            if (key.isEmpty() || seen.contains(key.cuts.left(7)))
                continue;
            seen.insert(key.cuts.left(7));
            // Labels are K1, K2 and so on, in the order keys are found. Departments cycle through
            // DEPT0 to DEPT39.
            const int n = int(keys.size()) + 1;
            const QString label = QStringLiteral("K%1").arg(n);
            // The fields are page, cell, label, department, description and cuts. This order must
            // match the Keys schedule header.
            keys.push_back({QString::number(page), QString::number(cell), label,
                            QStringLiteral("DEPT%1").arg(n % kDepartments),
                            QStringLiteral("Office %1, second floor, east wing").arg(n),
                            key.cuts.left(7)});
            // The first key found in the master key cell of a 7-pin page becomes the Grand Master.
            if (cell == masterKeyCell(7) && shop.grandMaster.isEmpty())
                shop.grandMaster = label;
        }
    }
    const LedgerStamp stamp{QStringLiteral("bench"), systemClock(), {}};
    // Times one import, from parsing the CSV to storing it, and puts the number of rows added into
    // the figure's name.
    const auto import = [&](const QString& what, Schedule schedule,
                            const std::vector<QStringList>& rows) {
        timer.restart();
        const ImportSummary summary = importSchedule(
            db, shop.system, schedule, csvOf(schedule, rows), Permissions::all(), false, stamp);
        setup.add(QStringLiteral("import %1 (%2 added)").arg(what).arg(summary.added), 1e9,
                  msSince(timer));
    };
    import(QStringLiteral("every key labelled"), Schedule::Keys, keys);
    // The change keys: the keys doors are keyed to and units are issued for.
    for (const KeyableKey& key : keyableKeys(db, shop.system))
        shop.changeKeys << withoutTrailingBlanks(key.label);

    std::vector<QStringList> users;
    for (int u = 1; u <= kUsers; ++u)
        users.push_back({QStringLiteral("Last%1").arg(u), QStringLiteral("First%1").arg(u),
                         QStringLiteral("DEPT%1").arg(u % kDepartments)});
    import(QStringLiteral("%1 key users").arg(kUsers), Schedule::Users, users);

    // Four units to a key, each held by a user.
    std::vector<QStringList> units;
    for (int n = 0; n < kUnits; ++n) {
        // User u cycles from 1 to 5,000, so each of the 5,000 users holds four of the 20,000
        // units.
        const int u = n % kUsers + 1;
        // Units 0 to 3 share change key index 0, units 4 to 7 use index 7, and so on. The index
        // wraps at the number of change keys.
        const QString key = shop.changeKeys[(n / 4 * 7) % shop.changeKeys.size()];
        const QString holder =
            userEntry(QStringLiteral("Last%1").arg(u), QStringLiteral("First%1").arg(u),
                      QStringLiteral("DEPT%1").arg(u % kDepartments));
        units.push_back({key, QString::number(n % 4 + 1), holder});
        // The first unit's key and holder are used later for key control on one unit and for the
        // key receipt.
        if (n == 0) {
            shop.unitKey = key;
            shop.unitHolder = holder;
        }
    }
    import(QStringLiteral("%1 issued units").arg(kUnits), Schedule::Units, units);

    std::vector<QStringList> doors;
    for (int d = 1; d <= kDoors; ++d)
        doors.push_back({QStringLiteral("Door-%1").arg(d, 5, 10, QLatin1Char('0')),
                         QStringLiteral("Floor %1").arg(d % 9), QStringLiteral("Office door"),
                         shop.changeKeys[(d * 3) % shop.changeKeys.size()]});
    import(QStringLiteral("%1 doors").arg(kDoors), Schedule::Doors, doors);
    return shop;
}

// Opens a window (made by `make`), shows it and lets it paint; the median of three.
template <typename Make> double opening(Make make) {
    // The window is made, shown and destroyed inside each timed round, so construction is measured
    // too.
    return medianOf(3, [&] {
        auto window = make();
        window->show();
        QCoreApplication::processEvents();
    });
}

// Prints a report into a PDF file as the report windows print to a PDF file; the median of
// three. `size` receives the file's size, `pages` its number of pages.
double toPdf(const QString& path, const std::function<void(ReportWriter&)>& report, qint64* size,
             int* pages) {
    // Each round reopens the file for writing, which starts it empty again. A file that cannot be
    // opened, or a writer that cannot finish, stops the program through qFatal.
    const double ms = medianOf(3, [&] {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        PdfReportWriter writer(&file,
                               QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           pdfMargins(), QPageLayout::Millimeter),
                               QStringLiteral("13/12/2026"));
        report(writer);
        if (!writer.finish())
            qFatal("cannot write %s", qPrintable(path));
    });
    *size = QFileInfo(path).size();
    QFile file(path);
    *pages = file.open(QIODevice::ReadOnly) ? int(file.readAll().count("/Type /Page\n")) : -1;
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    // Must be set before QApplication is constructed, because the platform is chosen when the
    // application starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Database db = createBenchFile(dir);
    Table setup, figures;

    std::printf("setting up the big shop\n");
    const Shop shop = buildShop(db, setup);
    const int system = shop.system;
    std::printf("  change keys %lld, Grand Master %s, peak memory %.1f MB\n",
                static_cast<long long>(shop.changeKeys.size()), qPrintable(shop.grandMaster),
                peakRssMb());

    AppState state;
    state.permissions = Permissions::all();
    state.currentSystem = system;
    state.setCompanyName(QStringLiteral("Benchmark"));
    // `quiet` supplies the prompter and help directly to the dialogs that take them. `services`
    // carries the same quiet parts to the windows that take Services.
    QuietServices quiet;
    const Services services = quiet.services();
    const QString title = state.applicationTitle;

    // A name given on the command line measures only the reports whose figure holds it (for
    // profiling one report); the windows are then left out.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The windows are measured only when no argument is given.
    if (only.isEmpty()) {
        std::printf("windows\n");
        // The main window, then its all-key list and quick lists on the Grand Master.
        {
            std::vector<double> open, list, doors, users, save;
            // Three rounds, each with a fresh MainWindow. Page 1, cell 0 is set before every
            // round, because the rounds change the state.
            for (int round = 0; round < 3; ++round) {
                state.currentPage = 1;
                state.currentCell = 0;
                MainWindow window(db, state, services);
                QElapsedTimer timer;
                timer.start();
                // Loading the system, showing, reactivating and the first paint all count as
                // opening the window.
                window.loadSystem();
                window.show();
                window.reactivate();
                QCoreApplication::processEvents();
                open.push_back(msSince(timer));

                timer.restart();
                window.findChild<QAbstractButton*>(QStringLiteral("cmdKeyList"))->click();
                QCoreApplication::processEvents();
                list.push_back(msSince(timer));

                // The Grand Master is selected before the timer restarts, so selecting it is not
                // measured.
                window.selectKey(masterKeyCell(7));
                timer.restart();
                window.findChild<QAbstractButton*>(QStringLiteral("cmdListDoors"))->click();
                QCoreApplication::processEvents();
                doors.push_back(msSince(timer));
                timer.restart();
                window.findChild<QAbstractButton*>(QStringLiteral("cmdListUsers"))->click();
                QCoreApplication::processEvents();
                users.push_back(msSince(timer));

                // A change key's label changed and stored, as leaving the field stores it.
                window.selectKey(0);
                auto* keyId = window.findChild<QLineEdit*>(QStringLiteral("txtKeyID"));
                const QString before = keyId->text();
                // Stores a new label and then puts the old one back. Each round leaves the key as
                // it found it, and two saves per round give six measurements.
                for (int n = 0; n < 2; ++n) {
                    keyId->setText(n == 0 ? QStringLiteral("RELABEL%1").arg(round) : before);
                    timer.restart();
                    window.saveKeyInfo();
                    QCoreApplication::processEvents();
                    save.push_back(msSince(timer));
                    // The window still counting as edited after a save means the label was not
                    // stored. The run then exits with status 2.
                    if (window.edited())
                        return 2; // the label was not stored
                }
            }
            figures.add(QStringLiteral("open the main window (MainWindow)"), kWindowMs,
                        median(open));
            figures.add(QStringLiteral("main window: the all-key list"), kWindowMs, median(list));
            figures.add(QStringLiteral("main window: doors of the Grand Master"), kWindowMs,
                        median(doors));
            figures.add(QStringLiteral("main window: key users of the Grand Master"), kWindowMs,
                        median(users));
            figures.add(QStringLiteral("main window: store a changed key label"), kLabelSaveMs,
                        median(save));
        }
        // Resets the page and cell the main window rounds left behind, before the other windows
        // open.
        state.currentPage = 1;
        state.currentCell = 0;
        figures.add(QStringLiteral("open the doors window (DoorsWindow)"), kWindowMs, opening([&] {
                        return std::make_unique<DoorsWindow>(db, state, quiet.prompter, quiet.help);
                    }));
        figures.add(QStringLiteral("open the key users window (KeyUsersWindow)"), kWindowMs,
                    opening([&] { return std::make_unique<KeyUsersWindow>(db, state, services); }));
        figures.add(
            QStringLiteral("open key control, whole ledger (KeyControlWindow)"), kWindowMs,
            opening([&] { return std::make_unique<KeyControlWindow>(db, state, services); }));
        figures.add(QStringLiteral("open key control on one unit (KeyControlWindow)"), kWindowMs,
                    opening([&] {
                        return std::make_unique<KeyControlWindow>(db, state, services, shop.unitKey,
                                                                  QStringLiteral("1"));
                    }));
        figures.add(
            QStringLiteral("open the departments window (DepartmentsDialog)"), kWindowMs,
            opening([&] { return std::make_unique<DepartmentsDialog>(db, state, services); }));
        figures.add(QStringLiteral("open the find window (FindKeyDialog)"), kWindowMs, opening([&] {
                        return std::make_unique<FindKeyDialog>(db, state, quiet.prompter,
                                                               quiet.help);
                    }));
        figures.add(
            QStringLiteral("open the accounts window (PermissionsDialog)"), kWindowMs, opening([&] {
                return std::make_unique<PermissionsDialog>(db, state, quiet.prompter, quiet.help);
            }));
        figures.add(
            QStringLiteral("open the pin sizes window (PinSizesDialog)"), kWindowMs, opening([&] {
                return std::make_unique<PinSizesDialog>(db, state, quiet.prompter, quiet.help);
            }));
        figures.add(
            QStringLiteral("open the company window (CompanyInfoDialog)"), kWindowMs,
            opening([&] { return std::make_unique<CompanyInfoDialog>(db, state, services); }));
        figures.add(QStringLiteral("open the about window (AboutDialog)"), kWindowMs,
                    opening([&] { return std::make_unique<AboutDialog>(db, state, services); }));
        figures.add(
            QStringLiteral("open the system list (OpenSystemDialog)"), kWindowMs,
            opening([&] { return std::make_unique<OpenSystemDialog>(db, state, services); }));
        figures.add(QStringLiteral("open key issue charts selection (frmPrintKeyPages)"), kWindowMs,
                    opening([&] {
                        return std::make_unique<ReportPickerDialog>(PickedReport::KeyIssueCharts,
                                                                    db, state, services);
                    }));
        figures.add(QStringLiteral("open doors by key selection (frmDoorsList)"), kWindowMs,
                    opening([&] {
                        return std::make_unique<ReportPickerDialog>(PickedReport::DoorsByKey, db,
                                                                    state, services);
                    }));
        figures.add(QStringLiteral("open keys by user selection (frmKeysbyUsers)"), kWindowMs,
                    opening([&] {
                        return std::make_unique<ReportPickerDialog>(PickedReport::KeysByUser, db,
                                                                    state, services);
                    }));
        figures.add(QStringLiteral("open pinning charts selection (frmPrintPinning)"), kWindowMs,
                    opening([&] {
                        return std::make_unique<ReportPickerDialog>(PickedReport::PinningCharts, db,
                                                                    state, services);
                    }));
        // The exposure is worked out inside the timed lambda, so the opening time includes it.
        figures.add(QStringLiteral("open the lost key window, Grand Master (ExposureWindow)"),
                    kWindowMs, opening([&] {
                        return std::make_unique<ExposureWindow>(
                            findExposure(db, system, shop.grandMaster), title, true, services);
                    }));
    }
    // Loaded outside the window block, so the pinning chart figure is measured even when a report
    // name is given.
    const std::unique_ptr<OpenKeySystem> open = OpenKeySystem::load(db, system);
    open->clearCells();
    open->fillPage(1, true);
    const OpenSystemHeader& header = open->header();
    figures.add(QStringLiteral("open the pinning chart of a key (StandardPinningChartWindow)"),
                kWindowMs, opening([&] {
                    const CellData& key = open->cell(0);
                    PinningChartContents contents{header.name,     header.address, key.department,
                                                  key.description, key.label,      {}};
                    // The pinning of page 1, cell 0 is worked out inside each round, from the
                    // key's cuts, the master key, the pin count and the pin sizes for the lock
                    // brand.
                    contents.columns =
                        computePinning(key.cuts, header.masterKey, QString(), header.pins,
                                       GetPinSizes(db, header.lockBrand));
                    return std::make_unique<StandardPinningChartWindow>(contents, state, services);
                }));
    std::printf("reports to PDF\n");
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    qint64 bytes = 0;
    int pages = 0;
    const auto report = [&](const QString& what, const std::function<void(ReportWriter&)>& write) {
        // Reports whose name does not contain the command-line text, ignoring case, are skipped.
        if (!what.contains(only, Qt::CaseInsensitive))
            return;
        const double ms = toPdf(pdf, write, &bytes, &pages);
        // The page count and size in the figure's name come from the last of the three prints.
        figures.add(QStringLiteral("%1 (%2 p., %3 kB)").arg(what).arg(pages).arg(bytes / 1024),
                    kReportMs, ms);
    };
    QStringList everyKey, keyableKeys, everyUser;
    for (const SelectionCandidate& key : labelledPatternCandidates(db, system))
        everyKey << key.printEntry;
    // Passing true gives the list of keyable keys. The pinning report takes the first 1,000 of
    // them.
    for (const SelectionCandidate& key : labelledPatternCandidates(db, system, true))
        keyableKeys << key.printEntry;
    for (const SelectionCandidate& user : keyUserCandidates(db, system))
        everyUser << user.printEntry;
    report(QStringLiteral("page print, page 1"), [&](ReportWriter& out) {
        printPage(out, {open->cells(), 1, header.name, header.address, header.lockBrand,
                        header.pins, title});
    });
    report(QStringLiteral("key list chart"),
           [&](ReportWriter& out) { printKeyListChart(out, db, system, title); });
    report(QStringLiteral("key issue charts, every key"),
           [&](ReportWriter& out) { printKeyIssueCharts(out, db, system, title, everyKey); });
    report(QStringLiteral("pinning charts, 1,000 keys"), [&](ReportWriter& out) {
        writePinningReport(db, system, title, keyableKeys.mid(0, 1000), out);
    });
    report(QStringLiteral("doors by key, Grand Master"), [&](ReportWriter& out) {
        writeDoorsByKeyReport(db, system, title, {shop.grandMaster}, out);
    });
    report(QStringLiteral("doors by key, every key"),
           [&](ReportWriter& out) { writeDoorsByKeyReport(db, system, title, everyKey, out); });
    report(QStringLiteral("keys by user, every user"),
           [&](ReportWriter& out) { writeKeysByUserReport(db, system, title, everyUser, out); });
    report(QStringLiteral("lost key report, Grand Master"), [&](ReportWriter& out) {
        writeExposureReport(out, findExposure(db, system, shop.grandMaster), title, true);
    });
    report(QStringLiteral("key receipt"), [&](ReportWriter& out) {
        writeKeyReceipt(
            out, readKeyReceipt(db, system, shop.unitKey, QStringLiteral("1"), shop.unitHolder));
    });

    // Added last, so the peak covers building the shop, every window and every report.
    figures.add(QStringLiteral("peak resident memory (VmHWM)"), kPeakMb, peakRssMb(),
                QStringLiteral("MB"));
    std::printf("\nthe big shop: %d doors, %d key users, %d units, every key labelled", kDoors,
                kUsers, kUnits);
    // Only `figures` decides the exit status.
    const bool met = figures.print();
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
