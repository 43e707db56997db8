/*
 * Tests the company-information code from start to end: reading the stored record at start-up and
 * applying it to the application state, saving it into the CompanyInfo table, and the dialog that
 * edits it. The helpers in the anonymous namespace use raw SQL on the table, so each check sees
 * what really reached the file rather than what the code under test reports. Before every test
 * function and data row, init builds a fresh TempDatabase, AppState and ScriptedPrompter.
 * Afterwards, cleanup destroys the dialog and then fails the test if the prompter was asked
 * anything its script did not cover. Dialog tests go through open, which must come after any rows
 * or state the test wants the dialog to see, because the dialog reads them when it is built.
 */
#include "platform/Activity.h"
#include "shell/Company.h"
#include "shell/CompanyInfoDialog.h"
#include "store/Errors.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Returns -1 when the query yields no row, so a failed query cannot pass for an empty table (0).
int rowCount(const Database& db) {
    QSqlQuery query = db.exec(QStringLiteral("SELECT COUNT(*) FROM CompanyInfo"));
    return query.next() ? query.value(0).toInt() : -1;
}

// Inserts directly, bypassing saveCompanyInfo, so tests can set up several rows or a record the
// code under test never wrote. The values bind by position in the order name, address, slogan,
// memo.
void addRow(const Database& db, const CompanyInfo& info) {
    db.exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName, CompanyAddress, CompanySlogan, "
                           "CompanyMemo) VALUES (?, ?, ?, ?)"),
            {info.name, info.address, info.slogan, info.memo});
}

// Orders by rowid so that first() is the row inserted first, the one start-up reads, and last() is
// the latest added.
QList<CompanyInfo> allRows(const Database& db) {
    QList<CompanyInfo> rows;
    QSqlQuery query = db.exec(QStringLiteral(
        "SELECT CompanyName, CompanyAddress, CompanySlogan, CompanyMemo FROM CompanyInfo "
        "ORDER BY rowid"));
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(),
                     query.value(2).toString(), query.value(3).toString()});
    return rows;
}

// The file refuses every change to the company table, as a full disk or a read-only file would.
void refuseWrites(const Database& db) {
    // Installs one refusing trigger per event, named refuse_INSERT and refuse_UPDATE.
    // failedSaveChangesNothing drops them again by those exact names, so the two places must stay
    // in step.
    for (const char* event : {"INSERT", "UPDATE"})
        test::refuseChanges(db, QStringLiteral("refuse_%1").arg(QLatin1String(event)),
                            QStringLiteral("CompanyInfo"), QLatin1String(event),
                            QStringLiteral("database or disk is full"));
}

// Every field of kAcme differs from the same field of kOther, so a row comparison always tells
// which of the two a row holds.
const CompanyInfo kAcme{QStringLiteral("Acme Locks"), QStringLiteral("1 High St"),
                        QStringLiteral("555-0100"), QStringLiteral("since 1921")};
const CompanyInfo kOther{QStringLiteral("Other"), QStringLiteral("2 Low Rd"),
                         QStringLiteral("555-0199"), QStringLiteral("memo")};

} // namespace

// state_, prompter_, help_ and services() come from WindowServices and are handed to the dialog.
// init resets them, so no test sees another test's scripted answers or recorded help requests.
class TestCompany : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Reset in cleanup, before the next init replaces temp_, so no dialog outlives the database it
    // was built on.
    std::unique_ptr<CompanyInfoDialog> window_;

    // A missing name ends the whole run through qFatal instead of handing the test a null pointer.
    QLineEdit* box(const char* name) {
        auto* edit = window_->findChild<QLineEdit*>(QLatin1String(name));
        if (!edit)
            qFatal("no box %s", name);
        return edit;
    }
    QPushButton* button(const char* name) {
        auto* b = window_->findChild<QPushButton*>(QLatin1String(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    // Waits until the window is exposed so that later mouse and key clicks reach it. A failing
    // QVERIFY here returns only from open, so the caller's test carries on after it.
    void open() {
        window_ = std::make_unique<CompanyInfoDialog>(temp_->db(), state_, services());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Overwrites all four boxes, replacing whatever the dialog loaded into them.
    void fill(const CompanyInfo& info) {
        box("txtCompanyName")->setText(info.name);
        box("txtCompanyAddress")->setText(info.address);
        box("txtCompanySlogan")->setText(info.slogan);
        box("txtCompanyMemo")->setText(info.memo);
    }
    // Reads the boxes in CompanyInfo's field order, so the result compares directly with kAcme or
    // kOther.
    CompanyInfo shown() {
        return {box("txtCompanyName")->text(), box("txtCompanyAddress")->text(),
                box("txtCompanySlogan")->text(), box("txtCompanyMemo")->text()};
    }

private Q_SLOTS:
    // Runs before each data row as well, so every row starts with an empty CompanyInfo table and a
    // default state.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        state_ = AppState{};
        prompter_ = ScriptedPrompter{};
        help_.contexts.clear();
    }
    // The dialog goes first, so anything it prompts while closing is still counted before the
    // prompter check.
    void cleanup() {
        window_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // Core ---------------------------------------------------------------------------------

    void startUpWithoutRecordIsTheFirstRun() {
        // An empty table yields no record. Loading then sets firstRun and leaves the title exactly
        // as it was.
        QVERIFY(!readCompanyInfo(temp_->db()));
        state_.applicationTitle = QStringLiteral("unchanged");
        QVERIFY(!loadCompanyInfo(temp_->db(), state_));
        QVERIFY(state_.firstRun);
        QCOMPARE(state_.applicationTitle, QStringLiteral("unchanged"));
    }

    void startUpReadsTheFirstRecord() {
        addRow(temp_->db(), kAcme);
        addRow(temp_->db(), kOther);
        // Set beforehand so the test shows that loading clears the flag, not merely that it was
        // never set.
        state_.firstRun = true;
        QVERIFY(loadCompanyInfo(temp_->db(), state_));
        QVERIFY(!state_.firstRun);
        // The title is the fixed prefix followed by the first row's name: "Brassmark for " + "Acme
        // Locks". The second row, kOther, is ignored.
        QCOMPARE(state_.applicationTitle, QStringLiteral("Brassmark for Acme Locks"));
        QCOMPARE(state_.companyAddress, kAcme.address);
        QCOMPARE(state_.companySlogan, kAcme.slogan);
        QCOMPARE(state_.companyMemo, kAcme.memo);
    }

    // The name goes into the title untouched: an empty name leaves the trailing space, and a
    // single blank gives two spaces in a row.
    void titleFollowsTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("name") << "Acme Locks"
                              << "Brassmark for Acme Locks";
        QTest::newRow("empty") << ""
                               << "Brassmark for ";
        QTest::newRow("single blank") << " "
                                      << "Brassmark for  ";
    }
    void titleFollowsTheName() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        // Only the name is given; the other three fields are empty strings.
        applyCompanyInfo(state_, {name, {}, {}, {}});
        QCOMPARE(state_.applicationTitle, title);
    }

    // Saving adds the row only into an empty table and otherwise changes the first row, never
    // the others.
    void saveKeepsOneRecord_data() {
        QTest::addColumn<int>("rowsBefore");
        QTest::newRow("empty table") << 0;
        QTest::newRow("one row") << 1;
        QTest::newRow("two rows from elsewhere") << 2;
    }
    void saveKeepsOneRecord() {
        QFETCH(int, rowsBefore);
        // Row 0 is kOther, so the save must overwrite it. Any second row is kAcme already.
        for (int i = 0; i < rowsBefore; ++i)
            addRow(temp_->db(), i == 0 ? kOther : kAcme);
        saveCompanyInfo(temp_->db(), kAcme);
        const QList<CompanyInfo> rows = allRows(temp_->db());
        // qMax(1, rowsBefore) gives 0 rows → 1 (added), 1 → 1 and 2 → 2. A row is added only when
        // the table was empty.
        QCOMPARE(rows.size(), qMax(1, rowsBefore));
        QVERIFY(rows.first() == kAcme);
        if (rowsBefore == 2)
            QVERIFY(rows.last() == kAcme); // the second row was never the one edited
        // readCompanyInfo now returns the saved values, so the first row is the one that was
        // written.
        QVERIFY(*readCompanyInfo(temp_->db()) == kAcme);
    }

    void failedSaveChangesNothing_data() {
        QTest::addColumn<int>("rowsBefore");
        QTest::newRow("adding") << 0;
        QTest::newRow("editing") << 1;
    }
    void failedSaveChangesNothing() {
        QFETCH(int, rowsBefore);
        if (rowsBefore)
            addRow(temp_->db(), kOther);
        // The triggers go in after the setup row, so addRow itself is not refused.
        refuseWrites(temp_->db());
        // The trigger's refusal must come out as a DatabaseError rather than be swallowed.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, saveCompanyInfo(temp_->db(), kAcme));
        const QList<CompanyInfo> rows = allRows(temp_->db());
        // A refused insert leaves the table empty; a refused update leaves kOther in place
        // untouched.
        QCOMPARE(rows.size(), rowsBefore);
        if (rowsBefore)
            QVERIFY(rows.first() == kOther);
        // No transaction was left open: once the file takes writes again, a save goes through.
        for (const char* event : {"INSERT", "UPDATE"})
            dropTrigger(temp_->db(), QStringLiteral("refuse_%1").arg(QLatin1String(event)),
                        QStringLiteral("CompanyInfo"));
        // Once writes are accepted again, both rows end with exactly one kAcme row, whether it was
        // added to an empty table or written over kOther.
        saveCompanyInfo(temp_->db(), kAcme);
        QVERIFY(*readCompanyInfo(temp_->db()) == kAcme);
        QCOMPARE(rowCount(temp_->db()), 1);
    }

    // The dialog ---------------------------------------------------------------------------

    void firstRunStartsWithSingleBlanks() {
        addRow(temp_->db(), kAcme); // even a record present is not shown on the first run
        state_.firstRun = true;
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Your Company Info"));
        const std::pair<const char*, const char*> boxes[] = {
            {"txtCompanyName", "Company Name"},
            {"txtCompanyAddress", "Company Address"},
            {"txtCompanySlogan", "Phones or Slogan"},
            {"txtCompanyMemo", "Memo"}};
        for (const auto& [name, caption] : boxes) {
            QLineEdit* edit = box(name);
            // On the first run each box starts with one space, not empty text. Each box is also
            // limited to 50 characters, centred, and given its caption as its accessible name.
            QCOMPARE(edit->text(), QStringLiteral(" "));
            QCOMPARE(edit->maxLength(), 50);
            QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            QCOMPARE(edit->accessibleName(), QLatin1String(caption));
        }
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
                 QStringLiteral("Phones or Slogan"));
        // The ampersand marks the Alt shortcut letter in each button text.
        QCOMPARE(button("cmdSave")->text(), QStringLiteral("&Save Info"));
        QCOMPARE(button("cmdHelp")->text(), QStringLiteral("&Help"));
    }

    void firstRunSaveWithoutTyping() {
        state_.firstRun = true;
        open();
        QSignalSpy finished(window_.get(), &QDialog::finished);
        // Saving the untouched boxes must store four single spaces and accept the dialog exactly
        // once.
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(!window_->isVisible());
        const QList<CompanyInfo> rows = allRows(temp_->db());
        QCOMPARE(rows.size(), 1);
        const QString blank = QStringLiteral(" ");
        QVERIFY(rows.first() == (CompanyInfo{blank, blank, blank, blank}));
        // The title then ends in that blank: "Brassmark for " followed by " ".
        QCOMPARE(state_.applicationTitle, QStringLiteral("Brassmark for ") + blank);
        QCOMPARE(state_.companyAddress, blank);
        QVERIFY(!state_.firstRun);
    }

    void editFromMainKeepsOneRow() {
        addRow(temp_->db(), kOther);
        // Not the first run and opened from the main window, so the dialog shows the stored record
        // rather than blanks.
        state_.openedFromMain = true;
        open();
        QVERIFY(shown() == kOther);
        fill(kAcme);
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QCOMPARE(window_->result(), int(QDialog::Accepted));
        const QList<CompanyInfo> rows = allRows(temp_->db());
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first() == kAcme);
        QCOMPARE(state_.applicationTitle, QStringLiteral("Brassmark for Acme Locks"));
        QCOMPARE(state_.companySlogan, kAcme.slogan);
        QCOMPARE(state_.companyMemo, kAcme.memo);
    }

    // Another program has changed the record since the window showed it, stored one while the
    // first run showed none, or deleted it: the user is told what it now reads and nothing is
    // stored; the window stays open with what was typed, and saving again stores that (a
    // deleted record anew). A change into just what was typed replaces nothing: stored at once.
    void anEditOfTheRecordChangedElsewhereIsNotStoredUnseen_data() {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QStringList>("other"); // empty: the other program deletes the record
        QTest::addColumn<QString>("message");   // empty: stored without a word
        // The slogan is an empty QString, which the expected message shows as "".
        const QStringList changed{QStringLiteral("Elsewhere Ltd"), QStringLiteral("3 Mid Way"),
                                  QString(), QStringLiteral("new memo")};
        const QString changedMessage = QStringLiteral(
            "Another program has changed the company information since this window opened: it "
            "now reads name \"Elsewhere Ltd\", address \"3 Mid Way\", phones or slogan \"\", "
            "memo \"new memo\". Nothing was stored; save again to replace that with what you "
            "typed.");
        QTest::newRow("changed") << false << changed << changedMessage;
        // On the first run no row exists when the window opens, yet a record stored meanwhile by
        // the other program is still reported.
        QTest::newRow("stored on the first run") << true << changed << changedMessage;
        QTest::newRow("deleted") << false << QStringList()
                                 << "Another program has deleted the company information since "
                                    "this window opened. Nothing was stored; save again to store "
                                    "it anew with what you typed.";
        // The other program stores exactly kAcme, which fill then types. No prompt appears and the
        // first save goes through.
        QTest::newRow("changed into what was typed")
            << false << QStringList{kAcme.name, kAcme.address, kAcme.slogan, kAcme.memo}
            << QString();
    }
    void anEditOfTheRecordChangedElsewhereIsNotStoredUnseen() {
        QFETCH(bool, firstRun);
        QFETCH(QStringList, other);
        QFETCH(QString, message);
        // Only outside the first run is there a record for the window to show.
        if (!firstRun)
            addRow(temp_->db(), kOther);
        state_.firstRun = firstRun;
        open();
        fill(kAcme);
        {
            // A second connection on the same file plays the other program. Its scope closes it
            // before Save is clicked.
            const Database otherProgram = openLoggedOn(temp_->path());
            if (other.isEmpty())
                otherProgram.exec(QStringLiteral("DELETE FROM CompanyInfo"));
            else
                saveCompanyInfo(otherProgram, {other[0], other[1], other[2], other[3]});
        }
        // Snapshot of what the other program left, used to show that the refused save wrote
        // nothing.
        const QList<CompanyInfo> before = allRows(temp_->db());
        if (!message.isEmpty())
            prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);

        if (!message.isEmpty()) {
            QCOMPARE(prompter_.texts(), QStringList{message});
            QCOMPARE(prompter_.asked.first().icon, PromptIcon::Warning);
            QVERIFY(allRows(temp_->db()) == before);
            QVERIFY(window_->isVisible());
            QVERIFY(shown() == kAcme);
            QCOMPARE(state_.firstRun, firstRun);
            // The second Save stores what was typed, even where the record was deleted, and asks
            // nothing more.
            QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        }
        // At most one prompt in all: none when the change matched the typing, one otherwise.
        QCOMPARE(prompter_.asked.size(), message.isEmpty() ? 0 : 1);
        QCOMPARE(window_->result(), int(QDialog::Accepted));
        // Whatever happened elsewhere, the table ends with exactly one row, and it is kAcme.
        QVERIFY(allRows(temp_->db()) == QList<CompanyInfo>{kAcme});
        QCOMPARE(state_.applicationTitle, QStringLiteral("Brassmark for Acme Locks"));
        QVERIFY(!state_.firstRun);
    }

    void boxesTakeFiftyCharacters() {
        open();
        // Sixty typed characters are cut to the 50-character limit.
        QTest::keyClicks(box("txtCompanyName"), QString(60, QLatin1Char('x')));
        QCOMPARE(box("txtCompanyName")->text().size(), 50);
    }

    void databaseErrorKeepsTheDialogOpen() {
        addRow(temp_->db(), kOther);
        // The state already matches the stored row, so an unchanged title after the failure shows
        // the state was not updated.
        applyCompanyInfo(state_, kOther);
        refuseWrites(temp_->db());
        open();
        fill(kAcme);
        // The error is reported by one prompt with only an OK button, and the text includes the
        // database's own message.
        prompter_.script = {PromptAnswer::Ok};
        QSignalSpy finished(window_.get(), &QDialog::finished);
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QCOMPARE(prompter_.asked.size(), 1);
        QVERIFY2(prompter_.asked.first().text.contains(QStringLiteral("database or disk is full")),
                 qPrintable(prompter_.asked.first().text));
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::Ok);
        QVERIFY(window_->isVisible());
        QCOMPARE(finished.size(), 0);
        QVERIFY(shown() == kAcme); // the typing is kept for another try
        QCOMPARE(state_.applicationTitle, QStringLiteral("Brassmark for Other"));
        QVERIFY(allRows(temp_->db()).first() == kOther);
    }

    void closingWithoutSavingStoresNothing() {
        state_.firstRun = true;
        open();
        fill(kAcme);
        QSignalSpy finished(window_.get(), &QDialog::finished);
        // Escape rejects the dialog without saving anything.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QCOMPARE(rowCount(temp_->db()), 0);
        // The title carries no company name, because rejecting applies nothing to the state.
        QCOMPARE(state_.applicationTitle, QStringLiteral("Brassmark"));
    }

    // A record that cannot be read is not shown as blanks that Save would then write over it.
    void unreadableRecordIsNeverOverwritten() {
        addRow(temp_->db(), kAcme);
        // Renaming the table makes the read fail while open runs. It is renamed back before Save
        // is tried, so a write would now succeed if the dialog allowed one.
        temp_->db().exec(QStringLiteral("ALTER TABLE CompanyInfo RENAME TO Hidden"));
        prompter_.script = {PromptAnswer::Ok};
        open();
        QCOMPARE(prompter_.asked.size(), 1);
        // A failed read is reported with the Critical icon.
        QCOMPARE(prompter_.asked[0].icon, PromptIcon::Critical);
        temp_->db().exec(QStringLiteral("ALTER TABLE Hidden RENAME TO CompanyInfo"));
        QVERIFY(!button("cmdSave")->isEnabled());
        box("txtCompanyName")->setFocus();
        QTest::keyClick(box("txtCompanyName"), Qt::Key_Return); // the default button, if any
        // Save is disabled, so neither Return nor the click writes anything, and no second prompt
        // appears.
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        const QList<CompanyInfo> rows = allRows(temp_->db());
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first() == kAcme);
        QCOMPARE(prompter_.asked.size(), 1);
    }

    void helpShowsTheCompanyTopic() {
        open();
        // The Help button asks the help service for context 190 and leaves the dialog open.
        QTest::mouseClick(button("cmdHelp"), Qt::LeftButton);
        QCOMPARE(help_.contexts, QList<int>{190});
        QVERIFY(window_->isVisible());
    }

    void mouseOverTheDialogCountsAsActivity() {
        // The watch is constructed before the dialog exists. A mouse move over the dialog must
        // bring the count from 9 back to 0.
        ActivityWatch watch(state_);
        open();
        state_.inactivityCount = 9;
        QTest::mouseMove(window_.get(), QPoint(2, 2));
        QCOMPARE(state_.inactivityCount, 0);
    }
};

// Supplies main for this class. The moc include is needed because TestCompany declares Q_OBJECT
// inside a .cpp file.
BRASSMARK_TEST_MAIN(TestCompany)
#include "tst_company.moc"
