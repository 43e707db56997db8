/*
 * Checks the Receipt button of the key users window. It prints the receipt of the chosen
 * assignment through the fake printer, refuses with a prompt when no assignment is chosen, and is
 * disabled without AddEditKeyUsers. init() gives each test key A-1 with unit 12 issued and one
 * user, Lee Al in SALES, and clears the printer's records. The expected receipt is built from the
 * database with readKeyReceipt and writeKeyReceipt, so the whole printed text can be compared.
 */
#include "reports/KeyReceipt.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/LedgerStamps.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/KeyUsers.h"
#include "tracking/KeyUsersWindow.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {
constexpr int kSystem = 3;
}

// The receipt of an assignment, printed from the key users window.
class TestFrmKeyUsersReceipt : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<KeyUsersWindow> window_;

    const Database& db() { return temp_->db(); }
    template <typename T = QPushButton> T* find(const char* name) {
        T* widget = window_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void open() {
        window_ = std::make_unique<KeyUsersWindow>(db(), state_, services());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // Makes the first entry that begins with the text current without a click. A missing entry
    // aborts the run, because the test cannot go on without it.
    void choose(const char* name, const QString& text) {
        QListWidget* box = find<QListWidget>(name);
        const QList<QListWidgetItem*> found = box->findItems(text, Qt::MatchStartsWith);
        if (found.isEmpty())
            qFatal("no entry %s in %s", qPrintable(text), name);
        box->setCurrentItem(found.first());
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        insertKey(db(), kSystem, 1, 1, QStringLiteral("A-1"), QStringLiteral("X-ray room"));
        addKeyUser(db(), kSystem,
                   {QStringLiteral("Lee"), QStringLiteral("Al"), QStringLiteral("SALES")});
        issueUnit(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("12"), test::testStamp());
        state_ = AppState{};
        state_.currentSystem = kSystem;
        state_.permissions = Permissions::all();
        prompter_ = ScriptedPrompter{};
        // Cleared so that each test sees only the reports, names and dates of its own printing.
        printer_.reports.clear();
        printer_.reportNames.clear();
        printer_.reportDates.clear();
    }
    void cleanup() {
        window_.reset();
        temp_.reset();
        QVERIFY2(prompter_.unexpected == 0, qPrintable(prompter_.texts().join(u'|')));
    }

    // Assigning leaves the new assignment chosen; Receipt prints its receipt, dated by the clock,
    // with no question asked.
    void receiptOfANewAssignment() {
        open();
        QPushButton* receipt = find("cmdReceipt");
        QCOMPARE(receipt->text(), QStringLiteral("Re&ceipt"));
        QCOMPARE(receipt->accessibleName(), QStringLiteral("Print Receipt"));
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstKeyHolders", QStringLiteral("Lee Al - SALES"));
        choose("lstUnitID", QStringLiteral("12"));
        // Assign, with key, holder and unit chosen, creates the assignment, which must be left
        // selected for Receipt to act on.
        QTest::mouseClick(find("cmdAssign"), Qt::LeftButton);
        QListWidget* assigned = find<QListWidget>("lstKeyUsers");
        QCOMPARE(assigned->count(), 1);
        QVERIFY(assigned->item(0)->isSelected());
        QTest::mouseClick(receipt, Qt::LeftButton);

        QCOMPARE(printer_.reportNames, QStringList{QStringLiteral("Key Receipt")});
        // The report is dated from the fixed clock's date. The expected text comes from the same
        // writer for the same key, unit and holder, so the comparison covers the whole receipt.
        QCOMPARE(printer_.reportDates, QStringList{reportDate(clock_.date)});
        TextReportWriter expected(reportDate(clock_.date));
        writeKeyReceipt(expected,
                        readKeyReceipt(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("12"),
                                       QStringLiteral("Lee Al - SALES")));
        QCOMPARE(printer_.reports.front()->text(), expected.text());
        // The Holder line shows the name without the department suffix.
        QVERIFY(expected.text().contains(QStringLiteral("Holder:       Lee Al\n")));
        QVERIFY(prompter_.texts().isEmpty());
    }

    // Without a chosen assignment the window says so and prints nothing.
    void nothingChosen() {
        // The assignment exists before the window opens, but the test chooses only the key, never
        // its entry in the Key Users list.
        assignUser(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("12"),
                   QStringLiteral("Lee Al - SALES"), test::testStamp());
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(find("cmdReceipt"), Qt::LeftButton);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("Please select a user in the Key Users list first.")});
        QVERIFY(printer_.reportNames.isEmpty());
    }

    // Receipts go with handing keys out: without Add/Edit Key Users the button is off.
    void gated() {
        // Set before open(), so the window starts with the button already disabled.
        state_.permissions.addEditKeyUsers = false;
        open();
        QVERIFY(!find("cmdReceipt")->isEnabled());
    }
};

BRASSMARK_TEST_MAIN(TestFrmKeyUsersReceipt)
#include "tst_keyusersreceipt.moc"
