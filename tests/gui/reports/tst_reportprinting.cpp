/*
 * Starts the reports the way a user does, from MainWindow's Print Page button and print menu items
 * and from the key issue chart picker, then checks the captured printouts line by line.
 * initTestCase generates one system and labels the first two patterns of page 1. init resets
 * state_ and the printer recording before every test. cleanup destroys the main window and fails
 * the test if the scripted prompter met an unexpected prompt. openMain must run after state_ is
 * set, because it copies the current system into state_ and builds the window from that state.
 */
#include "create/GenerateSystem.h"
#include "pageview/MainWindow.h"
#include "reports/ReportPickerDialog.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

// The reports as the user starts them: from the main window and from the key issue chart
// window, printed to a recording printer.
class tst_reportprinting : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Created per test by openMain and destroyed in cleanup, so every window is built with the
    // permissions that test set.
    std::unique_ptr<MainWindow> main_;
    int system_ = 0;

    // Aborts the run with qFatal when no descendant has that object name.
    template <typename T> T* find(QObject* in, const char* name) {
        T* found = in->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // Sets one pattern's label and description. The label is padded to 12 characters, so A1 is
    // stored as A1 followed by ten blanks.
    void label(int page, int position, const QString& label, const QString& description) {
        temp_->db().exec(QStringLiteral("UPDATE Patterns SET Label = ?, Description = ? WHERE "
                                        "SystemNumber = ? AND PageNumber = ? AND Position = ?"),
                         {label.leftJustified(12), description, system_, page, position});
    }
    // loadSystem must succeed and the window must be exposed before clicks and action triggers are
    // sent to it.
    void openMain() {
        state_.currentSystem = system_;
        main_ = std::make_unique<MainWindow>(temp_->db(), state_, services());
        QVERIFY(main_->loadSystem());
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    }
    // The date every printout should carry, taken from the same clock the windows use.
    QString today() const { return reportDate(clock_.date); }

private Q_SLOTS:
    // Generates the system from its name, address and lock brand, then labels positions 0 and 1 of
    // page 1 as A1 and A2. These are the rows the key list and pickers show.
    void initTestCase() {
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Town Hall");
        entries.systemAddress = QStringLiteral("1 High Street");
        entries.lockBrand = QStringLiteral("Schlage");
        system_ = generateSystem(temp_->db(), entries);
        label(1, 0, QStringLiteral("A1"), QStringLiteral("Front door"));
        label(1, 1, QStringLiteral("A2"), QStringLiteral("Back door"));
    }
    // Also resets accepts, which keyIssueChartsFromTheirWindow turns off partway through.
    void init() {
        state_ = AppState{};
        state_.permissions = Permissions::all();
        state_.applicationTitle = QStringLiteral("Brassmark for Acme");
        printer_.reports.clear();
        printer_.reportNames.clear();
        printer_.reportDates.clear();
        printer_.accepts = true;
    }
    // Any prompt the scripted prompter did not expect fails the test that caused it.
    void cleanup() {
        main_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // Print Page needs RunReports and ReadPrintPinning; the Print items RunReports.
    void enabledByPermissions_data() {
        QTest::addColumn<bool>("runReports");
        QTest::addColumn<bool>("readPrintPinning");
        QTest::newRow("both") << true << true;
        QTest::newRow("reports only") << true << false;
        QTest::newRow("pinning only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    // Covers all four combinations of the two rights. The chart item only emits
    // keyIssueChartRequested, and the spy counts that emission.
    void enabledByPermissions() {
        QFETCH(bool, runReports);
        QFETCH(bool, readPrintPinning);
        state_.permissions.runReports = runReports;
        state_.permissions.readPrintPinning = readPrintPinning;
        openMain();
        auto* printPage = find<QPushButton>(main_.get(), "cmdPrintPage");
        QCOMPARE(printPage->isEnabled(), runReports && readPrintPinning);
        QCOMPARE(find<QAction>(main_.get(), "mnuPrintKeys")->isEnabled(), runReports);
        QCOMPARE(find<QAction>(main_.get(), "mnuPrintKeyChart")->isEnabled(), runReports);
        QSignalSpy chartWindow(main_.get(), &MainWindow::keyIssueChartRequested);
        find<QAction>(main_.get(), "mnuPrintKeyChart")->trigger();
        QCOMPARE(chartWindow.count(), runReports ? 1 : 0);
        // Triggered anyway (a shortcut, automation), nothing is printed without the right.
        find<QAction>(main_.get(), "mnuPrintKeys")->trigger();
        QCOMPARE(int(printer_.reports.size()), runReports ? 1 : 0);
    }

    void printPageFromTheMainWindow() {
        openMain();
        QTest::mouseClick(find<QPushButton>(main_.get(), "cmdPrintPage"), Qt::LeftButton);
        QCOMPARE(int(printer_.reports.size()), 1);
        QCOMPARE(printer_.reportDates, QStringList{today()});
        const TextReportWriter& report = *printer_.reports.front();
        QCOMPARE(int(report.documents().size()), 2);
        // Headers are indented in 14-blank zones; the system, brand and date line sits two zones
        // in.
        const QString zone(14, u' ');
        QCOMPARE(report.lines(0)[3], zone + QStringLiteral("  Page View for Page 1"));
        QCOMPARE(report.lines(0)[4],
                 zone + zone + QStringLiteral("  Town Hall    Schlage ") + today());
        QCOMPARE(report.lines(1)[3], zone + QStringLiteral("  Pinning Chart for Page 1"));
        // Key A1 (cell 0, cuts 010103) against the Grand Master 654321 of cell 107.
        QCOMPARE(report.lines(1)[10].left(30),
                 QString(8, u' ') + QStringLiteral("A1      644222") + QString(8, u' '));
    }

    void keyListChartFromTheMainWindow() {
        openMain();
        find<QAction>(main_.get(), "mnuPrintKeys")->trigger();
        QCOMPARE(int(printer_.reports.size()), 1);
        const QStringList lines = printer_.reports.front()->lines(0);
        QCOMPARE(lines[3], QString(14, u' ') + QStringLiteral("  Key List for Town Hall"));
        // A1's row shows its label and page 1. A2's row, two lines lower, ends with its
        // description.
        QCOMPARE(lines[11].left(22), QStringLiteral("   A1               1 "));
        QVERIFY(lines[13].startsWith(QStringLiteral("   A2 ")));
        QVERIFY(lines[13].endsWith(QStringLiteral("Back door")));
        // The footer is the page number after 45 blanks.
        QCOMPARE(lines.last(), QString(45, u' ') + QStringLiteral("Page # 1 "));
    }

    void keyIssueChartsFromTheirWindow() {
        // Gives A2 a unit, so A2 is the only key with a chart to print.
        insertUnit(temp_->db(), system_, 1, QStringLiteral("1"), QStringLiteral("A2"));
        state_.currentSystem = system_;
        ReportPickerDialog window(PickedReport::KeyIssueCharts, temp_->db(), state_, services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brassmark - Print Key Issue Charts"));
        auto* candidates = find<QListWidget>(&window, "lstAllKeys");
        // Both labelled patterns are offered, with A1 first.
        QCOMPARE(candidates->count(), 2);
        QCOMPARE(candidates->item(0)->text().left(22), QStringLiteral("A1          Front door"));
        QTest::mouseClick(find<QPushButton>(&window, "cmdAddAll"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(&window, "cmdPrint"), Qt::LeftButton);
        // A1 has no unit and prints nothing; A2's chart is one page.
        QCOMPARE(int(printer_.reports.size()), 1);
        const TextReportWriter& report = *printer_.reports.front();
        QCOMPARE(int(report.documents().size()), 1);
        QCOMPARE(report.lines(0)[3],
                 QString(14, u' ') + QStringLiteral("        Key Issue Chart - Town Hall - "
                                                    "Key A2          "));
        QCOMPARE(report.lines(0)[7], QStringLiteral(" 1"));
        // No printer to be had: nothing is printed and the list stays for another try.
        printer_.accepts = false;
        QTest::mouseClick(find<QPushButton>(&window, "cmdPrint"), Qt::LeftButton);
        QCOMPARE(int(printer_.reports.size()), 1);
        QCOMPARE(find<QListWidget>(&window, "lstPrintKeys")->count(), 2);
    }
};

BRASSMARK_TEST_MAIN(tst_reportprinting)
#include "tst_reportprinting.moc"
