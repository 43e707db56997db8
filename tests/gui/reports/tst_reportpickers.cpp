/*
 * Drives the three report picker windows that ReportPickerDialog builds (pinning charts, doors by
 * key and keys by user) against a temporary database seeded once in initTestCase. Each test checks
 * the window's object name, title and list captions, then fills the print list through addEntry or
 * Add All and presses Print. The printout the recording printer received is then compared with the
 * text the matching write function produces directly into a TextReportWriter. init empties the
 * printer's recorded reports before every test, so printed() only ever sees the current test's
 * report. state_ and clock_ give both paths the same system, permissions, title and report date.
 */
#include "platform/HelpWindow.h"
#include "reports/DoorsByKey.h"
#include "reports/KeysByUser.h"
#include "reports/PinningReport.h"
#include "reports/ReportPickerDialog.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/ReportRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

// The three report windows: what they offer, and that Print sends their report to the printer.
class TestPrintReportWindows : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Number of the report system created in initTestCase. Every key, door, user and issue is tied
    // to it, and expected passes it to the write functions.
    int system_ = 0;

    // Valid only after initTestCase has created temp_.
    Database& db() { return temp_->db(); }
    // Looks a control up by object name among the window's descendants. When it is missing, qFatal
    // aborts the whole run, so a renamed control fails loudly instead of being dereferenced as
    // null. T defaults to QPushButton because most lookups are buttons.
    template <typename T = QPushButton> static T* find(QWidget* window, const char* name) {
        T* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Collects a list widget's row texts in display order so whole lists can be compared with one
    // QCOMPARE.
    static QStringList texts(const QListWidget* list) {
        QStringList entries;
        for (int row = 0; row < list->count(); ++row)
            entries << list->item(row)->text();
        return entries;
    }
    // Clears the selection first so earlier picks are not added again, then selects every row
    // starting with start and presses Add To. Callers pass prefixes with a trailing blank, such as
    // "K2 ", so that a label the prefix merely begins cannot match.
    static void addEntry(QWidget* window, const char* list, const QString& start) {
        auto* widget = find<QListWidget>(window, list);
        widget->clearSelection();
        for (int row = 0; row < widget->count(); ++row)
            if (widget->item(row)->text().startsWith(start))
                widget->item(row)->setSelected(true);
        find(window, "cmdAddTo")->click();
    }
    // What the report prints for the entries, straight from the core.
    template <typename Write> QString expected(Write write, const QStringList& entries) {
        // Renders the report for the given entries with the same date the window uses. Any
        // difference from printed() then comes from what the window passes to the core, not from
        // the date.
        TextReportWriter out(reportDate(clock_.date));
        write(db(), system_, state_.applicationTitle, entries, out);
        return out.text();
    }
    // The placeholder makes a failed comparison show that nothing was printed, instead of showing
    // an empty string.
    QString printed() {
        if (printer_.reports.empty())
            return QStringLiteral("<nothing printed>");
        return printer_.reports.back()->text();
    }

private Q_SLOTS:
    // Seeds one system with two keyable keys, K2 (Office, department ADMIN) and K1 (Store), plus
    // BM, which the keyable list leaves out. It also adds a door on K2, two users with last names,
    // one user without a last name and one issue of K1.
    void initTestCase() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = reportSystem(db());
        addKey(db(), system_, 0, QStringLiteral("K2"), QStringLiteral("123456"),
               QStringLiteral("Office"), QStringLiteral("ADMIN"));
        addKey(db(), system_, 1, QStringLiteral("K1"), QStringLiteral("223456"),
               QStringLiteral("Store"));
        addKey(db(), system_, 4, QStringLiteral("BM"), QStringLiteral("154321"),
               QStringLiteral("Block"));
        addDoor(db(), system_, QStringLiteral("D1"), QStringLiteral("K2"));
        insertKeyUser(db(), system_, 1, QStringLiteral("Li"), QStringLiteral("Bo"),
                      QStringLiteral("IT"));
        insertKeyUser(db(), system_, 2, QStringLiteral("Smith"), QStringLiteral("Anna"),
                      QStringLiteral("FINANCE"));
        insertKeyUser(db(), system_, 3, QString(), QStringLiteral("Nobody"), QString());
        addIssue(db(), system_, QStringLiteral("Li Bo - IT"), QStringLiteral("K1"),
                 QStringLiteral("1"));
        // The windows read system, permissions and title from state_, and expected uses the same
        // title, so both sides print the same header.
        state_.currentSystem = system_;
        state_.permissions = Permissions::all();
        state_.applicationTitle = QStringLiteral("Brassmark for Acme");
    }
    // Empties the recorded printouts so printed() never returns a report left over from an earlier
    // test.
    void init() { printer_.reports.clear(); }

    // Keyable keys only; the print list sorts them, the report prints them in the order added,
    // and a key removed is left out.
    void pinningCharts() {
        ReportPickerDialog window(PickedReport::PinningCharts, db(), state_, services());
        QCOMPARE(window.objectName(), QStringLiteral("frmPrintPinning"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brassmark - Print Pinning Chart"));
        QCOMPARE(find<QLabel>(&window, "lstAllKeysCaption")->text(),
                 QStringLiteral("All Keyable Patterns with Labels"));
        QCOMPARE(find<QLabel>(&window, "lstPrintKeysCaption")->text(),
                 QStringLiteral("Print Pinning"));
        // Each candidate is the label padded to 12 characters followed by the description.
        const QStringList candidates = texts(find<QListWidget>(&window, "lstAllKeys"));
        QVERIFY(candidates.contains(QStringLiteral("K1          Store")));
        QVERIFY(!candidates.join(u'|').contains(QStringLiteral("BM ")));

        // K2 is added twice but ends up as one entry. The print list shows its entries sorted,
        // while keptEntries keeps them in the order first added.
        addEntry(&window, "lstAllKeys", QStringLiteral("K2 "));
        addEntry(&window, "lstAllKeys", QStringLiteral("K1 "));
        addEntry(&window, "lstAllKeys", QStringLiteral("K2 "));
        QCOMPARE(texts(find<QListWidget>(&window, "lstPrintKeys")),
                 (QStringList{QStringLiteral("K1          "), QStringLiteral("K2          ")}));
        QCOMPARE(window.keptEntries(),
                 (QStringList{QStringLiteral("K2          "), QStringLiteral("K1          ")}));
        // Because the report follows keptEntries, K2's Office is printed before K1's Store.
        find(&window, "cmdPrint")->click();
        QCOMPARE(printed(), expected(writePinningReport, window.keptEntries()));
        QVERIFY(printed().indexOf(QStringLiteral("Office")) <
                printed().indexOf(QStringLiteral("Store")));

        // Row 1 of the sorted print list is K2. Once it is removed, Add All must fill the print
        // list with every candidate.
        find<QListWidget>(&window, "lstPrintKeys")->item(1)->setSelected(true); // K2
        find(&window, "cmdRemove")->click();
        QCOMPARE(window.keptEntries(), QStringList{QStringLiteral("K1          ")});
        find(&window, "cmdAddAll")->click();
        QCOMPARE(window.keptEntries().size(),
                 texts(find<QListWidget>(&window, "lstAllKeys")).size());
        find(&window, "cmdHelp")->click();
        QCOMPARE(help_.contexts.last(), helpcontext::pinningCharts);
    }

    // Every labelled key, masters included; the note warns of masters.
    void doorsByKey() {
        ReportPickerDialog window(PickedReport::DoorsByKey, db(), state_, services());
        QCOMPARE(window.objectName(), QStringLiteral("frmDoorsList"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Print Doors by Key ID"));
        QCOMPARE(find<QLabel>(&window, "lstAllKeysCaption")->text(),
                 QStringLiteral("All Key Patterns with Labels"));
        QCOMPARE(find<QLabel>(&window, "lstPrintKeysCaption")->text(),
                 QStringLiteral("Print Chart"));
        QVERIFY(find<QLabel>(&window, "Label3")
                    ->text()
                    .startsWith(QStringLiteral("NOTE: When choosing Master Level Keys")));
        QVERIFY(texts(find<QListWidget>(&window, "lstAllKeys"))
                    .contains(QStringLiteral("BM          Block")));
        // BM is offered in this window even though it is a master, and both entries reach the
        // report.
        addEntry(&window, "lstAllKeys", QStringLiteral("K2 "));
        addEntry(&window, "lstAllKeys", QStringLiteral("BM "));
        find(&window, "cmdPrint")->click();
        const QStringList entries = texts(find<QListWidget>(&window, "lstPrintKeys"));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(printed(), expected(writeDoorsByKeyReport, entries));
        QVERIFY(printed().contains(QStringLiteral("assigned to key K2")));
        // The printout carries the date derived from clock_, the same one expected uses.
        QVERIFY(printed().contains(reportDate(clock_.date)));
        find(&window, "cmdHelp")->click();
        QCOMPARE(help_.contexts.last(), helpcontext::keyIssueAndDoorsReports);
    }

    // Users with a last name; entry the name + 12 blanks cut to 24, then the department.
    void keysByUsers() {
        ReportPickerDialog window(PickedReport::KeysByUser, db(), state_, services());
        QCOMPARE(window.objectName(), QStringLiteral("frmKeysbyUsers"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brassmark - Key List by User"));
        QCOMPARE(find<QLabel>(&window, "lstAllUsersCaption")->text(),
                 QStringLiteral("All Key Users"));
        QCOMPARE(find<QLabel>(&window, "lstPrintUsersCaption")->text(),
                 QStringLiteral("Print Chart"));
        // Only the two users with a last name are offered, each shown as name, 12 blanks, then
        // department. The print list keeps just the name, and that is what the report is asked
        // for.
        QCOMPARE(texts(find<QListWidget>(&window, "lstAllUsers")),
                 (QStringList{QStringLiteral("Li Bo") + QString(12, u' ') + QStringLiteral("IT"),
                              QStringLiteral("Smith Anna") + QString(12, u' ') +
                                  QStringLiteral("FINANCE")}));
        find(&window, "cmdAddAll")->click();
        QCOMPARE(texts(find<QListWidget>(&window, "lstPrintUsers")),
                 (QStringList{QStringLiteral("Li Bo"), QStringLiteral("Smith Anna")}));
        find(&window, "cmdPrint")->click();
        QCOMPARE(printed(), expected(writeKeysByUserReport,
                                     {QStringLiteral("Li Bo"), QStringLiteral("Smith Anna")}));
        QVERIFY(printed().contains(QStringLiteral("Li Bo - IT")));
        find(&window, "cmdHelp")->click();
        QCOMPARE(help_.contexts.last(), helpcontext::keysByUserReport);
    }

    // No printer (or a declined PDF file): nothing is printed and nothing fails.
    void noPrinterPrintsNothing() {
        // The printer declines here, so Print must neither record a report nor set a status text.
        // accepts is restored at the end because init only clears the recorded reports.
        printer_.accepts = false;
        ReportPickerDialog window(PickedReport::DoorsByKey, db(), state_, services());
        find(&window, "cmdAddAll")->click();
        find(&window, "cmdPrint")->click();
        QVERIFY(printer_.reports.empty());
        QCOMPARE(find<QLabel>(&window, "lblStatus")->text(), QString());
        printer_.accepts = true;
    }

    // Each printout is confirmed in the window: the printer it went to, or the file written
    // with a button that opens it.
    void printoutIsConfirmed_data() {
        // An empty file stands for the printer path. Otherwise the printout is saved to that file,
        // and the status shows only its file name.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("confirmed");
        QTest::newRow("printer") << QString() << "Doors by Key sent to the printer";
        QTest::newRow("file") << "/home/lee/doors by key.pdf"
                              << "Saved doors by key.pdf";
    }
    void printoutIsConfirmed() {
        QFETCH(QString, file);
        QFETCH(QString, confirmed);
        // The file is cleared right after Print so later tests are unaffected; the status label
        // must already hold its text by then.
        printer_.file = file;
        ReportPickerDialog window(PickedReport::DoorsByKey, db(), state_, services());
        // Shown so that the open button's isVisible reflects the window's own choice.
        window.show();
        find(&window, "cmdAddAll")->click();
        find(&window, "cmdPrint")->click();
        printer_.file.clear();
        QCOMPARE(find<QLabel>(&window, "lblStatus")->text(), confirmed);
        auto* open = find<QPushButton>(&window, "cmdOpenFile");
        // The open button appears only for a saved file, and its accessible name uses the bare
        // file name.
        QCOMPARE(open->isVisible(), !file.isEmpty());
        if (!file.isEmpty())
            QCOMPARE(open->accessibleName(), QStringLiteral("Open doors by key.pdf"));
    }
};

BRASSMARK_TEST_MAIN(TestPrintReportWindows)
#include "tst_reportpickers.moc"
