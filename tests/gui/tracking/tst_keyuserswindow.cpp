/*
 * Tests the key users window, where users are added, units of a key issued and deleted, and users
 * assigned to and removed from units. All tests run against a temporary database that init()
 * rebuilds. Helpers click list entries by their leading text, read list contents and read the
 * ledger in insertion order. userOnUnit() seeds the common case of Lee Al holding unit 12 of A-1,
 * with unit 13 issued but free. Prompts are answered from prompter_.script and their texts and
 * buttons compared; the last tests start the whole shell, log on and open windows from the main
 * menu.
 */
#include "create/GenerateSystem.h"
#include "platform/Activity.h"
#include "platform/HelpWindow.h"
#include "shell/Shell.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/LedgerStamps.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/KeyUsers.h"
#include "tracking/KeyUsersWindow.h"
#include "users/Rights.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {
// System number for every row the tests insert; the window is told it through
// state_.currentSystem.
constexpr int kSystem = 3;
// The six buttons that need AddEditKeyUsers. withoutPermission() checks that each is disabled and
// carries the rights note as its tooltip.
const char* const kGatedButtons[] = {"cmdAddUser",    "cmdAssign", "cmdDeleteUser",
                                     "cmdDeleteUnit", "cmdRemove", "cmdIssueKey"};
} // namespace

// The key users window on a few labelled keys of system 3, driven through its controls.
class TestFrmKeyUsers : public QObject, public WindowServices {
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
    QListWidget* listBox(const char* name) { return find<QListWidget>(name); }
    // Displayed text of each item in list order, read fresh so the result follows any refresh.
    QStringList entries(const char* name) {
        QStringList texts;
        for (int i = 0; i < listBox(name)->count(); ++i)
            texts << listBox(name)->item(i)->text();
        return texts;
    }
    // Each ledger row as 'event unit holder' in insertion order. A test can snapshot it before
    // acting and compare, with mid(), only the rows added afterwards.
    QStringList ledger() {
        return column(db(), QStringLiteral("SELECT Event || ' ' || UnitID || ' ' || Holder FROM "
                                           "KeyLedger ORDER BY rowid"));
    }
    // The removal question with the user's name and the unit filled in. The double-click, the
    // Remove button and the two-holder case all expect this same wording.
    static QString removalQuestion(const QString& name, const char* unit) {
        return QStringLiteral("Remove %1 from unit %2.\n\nDid the copy come back? Yes records "
                              "its return; No records the assignment as a mistake (a "
                              "correction).")
            .arg(name, QLatin1String(unit));
    }
    void open() {
        window_ = std::make_unique<KeyUsersWindow>(db(), state_, services());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void press(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    // Clicks the entry of a list that begins with `text`.
    QListWidgetItem* choose(const char* name, const QString& text) {
        QListWidget* box = listBox(name);
        for (int i = 0; i < box->count(); ++i) {
            QListWidgetItem* item = box->item(i);
            if (item->text().startsWith(text)) {
                box->scrollToItem(item);
                QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                                  box->visualItemRect(item).center());
                return item;
            }
        }
        qFatal("no entry %s in %s", qPrintable(text), name);
    }
    // A single click makes the item current first, then the double-click at the same point
    // triggers the list's double-click action.
    void doubleClick(const char* name, QListWidgetItem* item) {
        QListWidget* box = listBox(name);
        const QPoint at = box->visualItemRect(item).center();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
    }
    // Selects all before typing, so the new ID replaces whatever the box held.
    void typeUnit(const QString& unit) {
        QLineEdit* box = find<QLineEdit>("txtUnitID");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, unit);
    }
    // A user, a key with unit 12 issued, and the user on it.
    void userOnUnit() {
        addKeyUser(db(), kSystem,
                   {QStringLiteral("Lee"), QStringLiteral("Al"), QStringLiteral("SALES")});
        issueUnit(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("12"), testStamp());
        // Unit 13 is issued and left free; several tests choose it as an unassigned unit.
        issueUnit(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("13"), testStamp());
        assignUser(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("12"),
                   QStringLiteral("Lee Al - SALES"), testStamp());
    }

private Q_SLOTS:
    // Four keys, B2, A-1, PM and one with an empty label, and three departments, one of them
    // written with leading spaces. opening() expects the empty-labelled key and the spaced
    // department to stay off their lists. No users are added here; each test adds its own.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        insertKey(db(), kSystem, 1, 0, QStringLiteral("B2"), QStringLiteral("Back door"));
        insertKey(db(), kSystem, 1, 1, QStringLiteral("A-1"), QStringLiteral("X-ray room"));
        insertKey(db(), kSystem, 1, 104, QStringLiteral("PM"), QStringLiteral("Page master"));
        insertKey(db(), kSystem, 1, 2, QString());
        insertDepartment(db(), kSystem, QStringLiteral("OFFICE"));
        insertDepartment(db(), kSystem, QStringLiteral("  HIDDEN"));
        insertDepartment(db(), kSystem, QStringLiteral("ADMIN"));
        state_ = AppState{};
        state_.currentSystem = kSystem;
        state_.permissions = Permissions::all();
        prompter_ = ScriptedPrompter{};
        help_.contexts.clear();
    }
    void cleanup() {
        window_.reset();
        temp_.reset();
        QVERIFY2(prompter_.unexpected == 0, qPrintable(prompter_.texts().join(u'|')));
    }

    // Object name, caption with '&' before the Alt letter, and accessible name for each of the
    // window's buttons.
    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessible");
        QTest::newRow("add user") << "cmdAddUser"
                                  << "&Add User"
                                  << "Add User";
        QTest::newRow("issue") << "cmdIssueKey"
                               << "&Issue Unit"
                               << "Issue Unit";
        QTest::newRow("delete user") << "cmdDeleteUser"
                                     << "&Delete User"
                                     << "Delete User";
        QTest::newRow("assign") << "cmdAssign"
                                << "A&ssign User >"
                                << "Assign User";
        QTest::newRow("delete unit") << "cmdDeleteUnit"
                                     << "Delete &Unit"
                                     << "Delete Unit";
        QTest::newRow("remove") << "cmdRemove"
                                << "<&Remove User"
                                << "Remove User";
        QTest::newRow("help") << "cmdHelp"
                              << "&Help"
                              << "Help";
        QTest::newRow("done") << "cmdDone"
                              << "D&one"
                              << "Done";
    }
    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, accessible);
        open();
        auto* button = find(name.toLatin1().constData());
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->accessibleName(), accessible);
        QVERIFY(button->isVisible());
    }

    // Inputs are named by their captions and take no more than the fields hold.
    void inputs_data() {
        // A maxLength of -1 marks widgets that are not line edits, for which inputs() skips the
        // length check.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessible");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("last name") << "txtLastName"
                                   << "Last Name" << 50;
        QTest::newRow("first name") << "txtFirstName"
                                    << "First Name" << 50;
        QTest::newRow("unit ID") << "txtUnitID"
                                 << "Unit ID" << 8;
        QTest::newRow("department") << "cmbDepartment"
                                    << "Department" << -1;
        QTest::newRow("users") << "lstKeyHolders"
                               << "All Users" << -1;
        QTest::newRow("key users") << "lstKeyUsers"
                                   << "Key Users" << -1;
    }
    void inputs() {
        QFETCH(QString, name);
        QFETCH(QString, accessible);
        QFETCH(int, maxLength);
        open();
        auto* widget = find<QWidget>(name.toLatin1().constData());
        QCOMPARE(widget->accessibleName(), accessible);
        if (maxLength > 0)
            QCOMPARE(qobject_cast<QLineEdit*>(widget)->maxLength(), maxLength);
    }

    // Opening: keys (masters too) and users sorted, the listed departments offered, the box
    // empty, no key chosen yet, and the cursor in the last name.
    void opening() {
        // Users added without a department show as 'Last First - ' with nothing after the dash.
        addKeyUser(db(), kSystem, {QStringLiteral("Ray"), QStringLiteral("Bo"), {}});
        addKeyUser(db(), kSystem, {QStringLiteral("Lee"), QStringLiteral("Al"), {}});
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Key Users"));
        // Keys are sorted by label whatever their insert order, with the ID padded to a fixed
        // width before ' -  ' and the description. The key with an empty label is not listed.
        QCOMPARE(entries("lstKeyIDs"), (QStringList{QStringLiteral("A-1         -  X-ray room"),
                                                    QStringLiteral("B2          -  Back door"),
                                                    QStringLiteral("PM          -  Page master")}));
        QCOMPARE(entries("lstKeyHolders"),
                 (QStringList{QStringLiteral("Lee Al - "), QStringLiteral("Ray Bo - ")}));
        auto* department = find<QComboBox>("cmbDepartment");
        // The department with leading spaces is left out, leaving ADMIN and OFFICE in sorted
        // order.
        QCOMPARE(department->count(), 2);
        QCOMPARE(department->itemText(0), QStringLiteral("ADMIN"));
        QCOMPARE(department->currentText(), QString());
        // The key-unit label, the unit list and the key-user list stay empty until a key is
        // chosen.
        QCOMPARE(find<QLabel>("lblKeyUnit")->text(), QString());
        QVERIFY(entries("lstUnitID").isEmpty());
        QVERIFY(entries("lstKeyUsers").isEmpty());
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtLastName"));
        // It fits a 1366 x 768 laptop screen, less a panel and its title bar.
        const QSize size = window_->frameGeometry().size();
        QVERIFY2(size.width() <= 1366 && size.height() <= 768 - 60,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    // Add User: the department leaves its box in capitals; it joins the list unless a listed
    // name begins it; the boxes empty for the next user.
    void addUser_data() {
        // typed goes into the department box, shown is the box text after Tab, and offered is the
        // combo's entry count after adding. 'sales' is new, so the count becomes 3.
        // 'administration' begins with the listed ADMIN and stays at 2. A single 'x' is not added
        // either, although no listed name begins it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("offered");
        QTest::newRow("new department") << "sales"
                                        << "SALES" << 3;
        QTest::newRow("begins with a listed one") << "administration"
                                                  << "ADMINISTRATION" << 2;
        QTest::newRow("one character") << "x"
                                       << "X" << 2;
    }
    void addUser() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, offered);
        open();
        // Tab from each box must reach the next, ending in the department combo, which checks the
        // tab order of the three inputs.
        QTest::keyClicks(find<QLineEdit>("txtLastName"), QStringLiteral("O'Neil"));
        QTest::keyClick(find<QLineEdit>("txtLastName"), Qt::Key_Tab);
        QTest::keyClicks(find<QLineEdit>("txtFirstName"), QStringLiteral("Sam"));
        QTest::keyClick(find<QLineEdit>("txtFirstName"), Qt::Key_Tab);
        auto* department = find<QComboBox>("cmbDepartment");
        QVERIFY(department->hasFocus());
        QTest::keyClicks(department->lineEdit(), typed);
        QTest::keyClick(department->lineEdit(), Qt::Key_Tab);
        // The department is capitalised when the box is left, before Add User is pressed.
        QCOMPARE(department->currentText(), shown);
        press("cmdAddUser");
        // The new user's entry reads 'Last First - DEPARTMENT'.
        QCOMPARE(entries("lstKeyHolders"), QStringList{QStringLiteral("O'Neil Sam - ") + shown});
        QCOMPARE(department->count(), offered);
        QCOMPARE(department->currentText(), QString());
        QCOMPARE(find<QLineEdit>("txtLastName")->text(), QString());
        QCOMPARE(find<QLineEdit>("txtFirstName")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtLastName"));
    }

    // Choosing a key shows its units and users; a unit is issued once, and the box is ready
    // for the next one; a user is assigned once and removed again.
    void issueAssignRemove() {
        addKeyUser(db(), kSystem, {QStringLiteral("Lee"), QStringLiteral("Al"), {}});
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        // The label shows the chosen key's ID padded with spaces to a fixed width, and
        // selectedKey() returns that same padded ID.
        QCOMPARE(find<QLabel>("lblKeyUnit")->text(), QStringLiteral("A-1         "));
        QCOMPARE(window_->selectedKey(), QStringLiteral("A-1         "));

        typeUnit(QStringLiteral("12"));
        press("cmdIssueKey");
        QCOMPARE(entries("lstUnitID"), QStringList{QStringLiteral("12")});
        QLineEdit* unitBox = find<QLineEdit>("txtUnitID");
        QCOMPARE(QApplication::focusWidget(), unitBox);
        // After an issue the unit box keeps focus with its text selected, so the next ID typed
        // replaces it.
        QCOMPARE(unitBox->selectedText(), QStringLiteral("12"));
        // '12 ' with a trailing space, issued by Enter, still leaves one unit listed, so the
        // trailing space does not make a second ID.
        QTest::keyClicks(unitBox, QStringLiteral("12 "));
        QTest::keyClick(unitBox, Qt::Key_Return); // Enter issues too; the same ID adds nothing
        QCOMPARE(entries("lstUnitID"), QStringList{QStringLiteral("12")});
        // The database holds a single KeyUnit row, so the repeat was refused there and not only in
        // the list.
        QCOMPARE(column(db(), QStringLiteral("SELECT UnitIDNumber FROM KeyUnit")),
                 QStringList{QStringLiteral("300001")});

        choose("lstKeyHolders", QStringLiteral("Lee Al"));
        QListWidgetItem* unit = choose("lstUnitID", QStringLiteral("12"));
        // With a user chosen, double-clicking the unit assigns it. Pressing Assign afterwards must
        // leave that single assignment.
        doubleClick("lstUnitID", unit);
        QCOMPARE(entries("lstKeyUsers"), QStringList{QStringLiteral("12 - Lee Al - ")});
        press("cmdAssign");
        QCOMPARE(entries("lstKeyUsers").size(), 1);

        prompter_.script = {PromptAnswer::Yes};
        // Double-clicking the assignment asks the removal question; the Yes answer removes the
        // entry and its UsertoUnit row.
        doubleClick("lstKeyUsers", listBox("lstKeyUsers")->item(0));
        QCOMPARE(prompter_.texts(), QStringList{removalQuestion(QStringLiteral("Lee Al"), "12")});
        QVERIFY(entries("lstKeyUsers").isEmpty());
        QVERIFY(column(db(), QStringLiteral("SELECT UTUID FROM UsertoUnit")).isEmpty());

        // Another key has its own units.
        choose("lstKeyIDs", QStringLiteral("B2"));
        QVERIFY(entries("lstUnitID").isEmpty());
    }

    // Assigning a unit someone holds asks first; Yes records the holder's return and the new
    // issue and moves the unit, No changes nothing. The same through the button and a
    // double-click.
    void assignHeldUnit_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("doubleClicked");
        QTest::newRow("yes, button") << true << false;
        QTest::newRow("yes, double-click") << true << true;
        QTest::newRow("no, button") << false << false;
        QTest::newRow("no, double-click") << false << true;
    }
    void assignHeldUnit() {
        QFETCH(bool, yes);
        QFETCH(bool, doubleClicked);
        userOnUnit();
        addKeyUser(db(), kSystem, {QStringLiteral("Patel"), QStringLiteral("Raj"), {}});
        // Ledger snapshot before the window opens, so only rows the assign adds are compared.
        const QStringList events = ledger();
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstKeyHolders", QStringLiteral("Patel Raj"));
        QListWidgetItem* unit = choose("lstUnitID", QStringLiteral("12"));
        prompter_.script = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        if (doubleClicked)
            doubleClick("lstUnitID", unit);
        else
            press("cmdAssign");
        QCOMPARE(prompter_.texts(), QStringList{QStringLiteral(
                                        "Unit 12 is held by Lee Al. Record its return and issue "
                                        "it to Patel Raj?")});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::YesNoToRecord);
        // Yes moves unit 12 to Patel Raj, who has no department; No leaves Lee Al's entry as it
        // was.
        QCOMPARE(entries("lstKeyUsers"), QStringList{yes ? QStringLiteral("12 - Patel Raj - ")
                                                         : QStringLiteral("12 - Lee Al - SALES")});
        // Yes adds exactly two ledger rows, the return and then the issue; No adds none.
        QCOMPARE(ledger().mid(events.size()),
                 yes ? (QStringList{QStringLiteral("returned 12 Lee Al - SALES"),
                                    QStringLiteral("issued 12 Patel Raj - ")})
                     : QStringList());
    }

    // Removing an assignment asks whether the copy came back: Yes records a return, No a
    // correction of a mistake, Cancel nothing.
    void removeAsksWhy_data() {
        // The answer is carried as an int and cast back to PromptAnswer in the test. The status
        // text names the key and unit for a return, the holder for a correction, and stays empty
        // on Cancel.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("event"); // empty: nothing removed
        QTest::addColumn<QString>("confirmed");
        QTest::newRow("came back") << int(PromptAnswer::Yes) << "returned 12 Lee Al - SALES"
                                   << "Return of A-1-12 recorded";
        QTest::newRow("a mistake") << int(PromptAnswer::No) << "corrected 12 Lee Al - SALES"
                                   << "Lee Al - SALES removed from unit 12";
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << ""
                                << "";
    }
    void removeAsksWhy() {
        QFETCH(int, answer);
        QFETCH(QString, event);
        QFETCH(QString, confirmed);
        userOnUnit();
        // Ledger snapshot after seeding, so only the event the removal records is compared.
        const QStringList events = ledger();
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstKeyUsers", QStringLiteral("12 - Lee Al"));
        prompter_.script = {PromptAnswer(answer)};
        press("cmdRemove");
        QCOMPARE(prompter_.texts(), QStringList{removalQuestion(QStringLiteral("Lee Al"), "12")});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::YesNoCancel);
        QCOMPARE(entries("lstKeyUsers").size(), event.isEmpty() ? 1 : 0);
        QCOMPARE(ledger().mid(events.size()), event.isEmpty() ? QStringList() : QStringList{event});
        QCOMPARE(find<QLabel>("lblStatus")->text(), confirmed);
    }

    // The Key Users list tells a unit with two holders (a file from before the one-holder
    // rule) and a lost one; removing one of two holders takes that one only and settles it.
    void unitStatesInTheList() {
        userOnUnit();
        // Written straight into UsertoUnit, so unit 12 gets a second holder. The KeyID is given
        // padded to the width selectedKey() returns.
        db().exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                 "SystemNumber) VALUES (9, 'A-1         ', '12', 'Ray Bo - ', ?)"),
                  {kSystem});
        assignUser(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("13"),
                   QStringLiteral("Lee Al - SALES"), testStamp());
        // Unit 13 is assigned and then lost, so its entry shows its state instead of a plain
        // holder line.
        recordUnitEvent(db(), kSystem, QStringLiteral("A-1"), QStringLiteral("13"), UnitEvent::Lost,
                        Permissions::all(), testStamp());
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        // Each holder of a two-holder unit is marked '(2 holders)'. The lost unit shows LOST and
        // the day of the loss, with its holder in brackets.
        QCOMPARE(entries("lstKeyUsers"),
                 (QStringList{QStringLiteral("12 - Lee Al - SALES (2 holders)"),
                              QStringLiteral("12 - Ray Bo -  (2 holders)"),
                              QStringLiteral("13 LOST 2026-12-12 (Lee Al - SALES)")}));
        // No records a correction for Ray Bo only; Lee Al stays, and the two-holder mark goes from
        // his entry.
        prompter_.script = {PromptAnswer::No};
        doubleClick("lstKeyUsers", choose("lstKeyUsers", QStringLiteral("12 - Ray")));
        QCOMPARE(prompter_.texts(), QStringList{removalQuestion(QStringLiteral("Ray Bo"), "12")});
        QCOMPARE(entries("lstKeyUsers"),
                 (QStringList{QStringLiteral("12 - Lee Al - SALES"),
                              QStringLiteral("13 LOST 2026-12-12 (Lee Al - SALES)")}));
        // The lost unit's assignment is still chosen by what it is, not by its text.
        prompter_.script = {PromptAnswer::Yes};
        doubleClick("lstKeyUsers", choose("lstKeyUsers", QStringLiteral("13 LOST")));
        QCOMPARE(entries("lstKeyUsers"), QStringList{QStringLiteral("12 - Lee Al - SALES")});
    }

    // Another program's commits show while the window waits: a user it added, a unit it issued
    // and assigned to the key chosen. The entries chosen, what was typed and the focus stay.
    void anotherProgramsCommitsShowWhileWaiting() {
        userOnUnit();
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstKeyHolders", QStringLiteral("Lee Al"));
        choose("lstUnitID", QStringLiteral("13"));
        // setText rather than typing, so the last-name box never takes focus. typeUnit then leaves
        // focus in the unit box, which must still have it after the refresh.
        find<QLineEdit>("txtLastName")->setText(QStringLiteral("Typed"));
        typeUnit(QStringLiteral("99"));
        {
            // A second connection to the same file makes these commits outside the window; it goes
            // out of scope before the wait.
            const Database other = openLoggedOn(temp_->path());
            addKeyUser(other, kSystem,
                       {QStringLiteral("Kim"), QStringLiteral("Jo"), QStringLiteral("OFFICE")});
            issueUnit(other, kSystem, QStringLiteral("A-1"), QStringLiteral("14"), testStamp());
            assignUser(other, kSystem, QStringLiteral("A-1"), QStringLiteral("14"),
                       QStringLiteral("Kim Jo - OFFICE"), testStamp());
        }
        // Unit 14 arriving makes three units of A-1; the timeout allows three polls plus two
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(entries("lstUnitID").size(), 3,
                                  3 * ChangeWatcher::kPollMs + 2000);
        // After the refresh A-1 has two assignments and two users are listed, Lee Al and Kim Jo.
        QCOMPARE(entries("lstKeyUsers").size(), 2);
        QCOMPARE(entries("lstKeyHolders").size(), 2);
        QVERIFY(listBox("lstKeyIDs")->currentItem()->text().startsWith(QLatin1String("A-1")));
        QVERIFY(listBox("lstKeyHolders")->currentItem()->text().startsWith(QLatin1String("Lee")));
        QCOMPARE(listBox("lstUnitID")->currentItem()->text(), QStringLiteral("13"));
        QCOMPARE(window_->selectedKey(), QStringLiteral("A-1         "));
        QCOMPARE(find<QLineEdit>("txtLastName")->text(), QStringLiteral("Typed"));
        QCOMPARE(find<QLineEdit>("txtUnitID")->text(), QStringLiteral("99"));
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtUnitID"));
    }

    void refusals_data() {
        // action picks the steps refusals() takes; message is the single Ok prompt expected.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("issue without a key") << "issue"
                                             << "You Must Select a Key ID First!";
        QTest::newRow("issue without a unit ID") << "issue with key"
                                                 << "Please type the Unit ID of the unit to "
                                                    "issue.";
        QTest::newRow("assign without a user")
            << "assign"
            << "Please select a user in the All Users list first.";
        QTest::newRow("delete without a user")
            << "delete user"
            << "Please select a user in the All Users list first.";
        QTest::newRow("delete unit without a key") << "delete unit"
                                                   << "You Must Select a Key ID First!";
        QTest::newRow("delete unit without a unit") << "delete unit with key"
                                                    << "Please select the unit to delete first.";
        QTest::newRow("remove without an assignment")
            << "remove"
            << "Please select a user in the Key Users list first.";
    }
    // Each branch stops at a refusal. The counts afterwards must still be two KeyUnit rows and one
    // UsertoUnit row, exactly what userOnUnit() created.
    void refusals() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        userOnUnit();
        open();
        prompter_.script = {PromptAnswer::Ok};
        // A unit typed with no key chosen.
        if (action == QLatin1String("issue")) {
            typeUnit(QStringLiteral("9"));
            press("cmdIssueKey");
        } else if (action == QLatin1String("issue with key")) {
            // B2 chosen but the unit box left empty; after the refusal, focus goes to the unit
            // box.
            choose("lstKeyIDs", QStringLiteral("B2"));
            press("cmdIssueKey");
            QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtUnitID"));
        } else if (action == QLatin1String("assign")) {
            // Key and unit chosen but no user.
            choose("lstKeyIDs", QStringLiteral("A-1"));
            choose("lstUnitID", QStringLiteral("13"));
            press("cmdAssign");
        } else if (action == QLatin1String("delete user")) {
            press("cmdDeleteUser");
        } else if (action == QLatin1String("delete unit with key")) {
            // Key chosen but no unit.
            choose("lstKeyIDs", QStringLiteral("A-1"));
            press("cmdDeleteUnit");
        } else if (action == QLatin1String("remove")) {
            // Key chosen but no entry in Key Users.
            choose("lstKeyIDs", QStringLiteral("A-1"));
            press("cmdRemove");
        } else {
            // Delete Unit with no key chosen.
            press("cmdDeleteUnit");
        }
        QCOMPARE(prompter_.texts(), QStringList{message});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::Ok);
        QCOMPARE(column(db(), QStringLiteral("SELECT COUNT(*) FROM KeyUnit")).first(),
                 QStringLiteral("2"));
        QCOMPARE(column(db(), QStringLiteral("SELECT COUNT(*) FROM UsertoUnit")).first(),
                 QStringLiteral("1"));
    }

    // Delete Unit asks first; Yes takes the unit and its users off both lists.
    void deleteUnit_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteUnit() {
        QFETCH(bool, yes);
        userOnUnit();
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstUnitID", QStringLiteral("12"));
        prompter_.script = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        press("cmdDeleteUnit");
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("Are you sure you want to delete Unit # 12?")});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::YesNo);
        QCOMPARE(prompter_.asked.first().title, QString()); // the application title
        // Yes deletes unit 12 and with it Lee Al's assignment, leaving unit 13 and an empty Key
        // Users list.
        QCOMPARE(entries("lstUnitID"),
                 yes ? QStringList{QStringLiteral("13")}
                     : (QStringList{QStringLiteral("12"), QStringLiteral("13")}));
        QCOMPARE(entries("lstKeyUsers").size(), yes ? 0 : 1);
    }

    // Delete User names the units the user holds; Yes removes the user and those assignments.
    void deleteUser_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteUser() {
        QFETCH(bool, yes);
        userOnUnit();
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstKeyHolders", QStringLiteral("Lee Al"));
        prompter_.script = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        press("cmdDeleteUser");
        // The question names the one unit the user holds, with the key ID shown without its
        // padding.
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("Are you sure you want to delete Lee Al - SALES?\n\n"
                                            "This user still holds one unit: Unit # 12 of key "
                                            "A-1. Deleting the user removes these assignments "
                                            "too.")});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::YesNo);
        // Yes removes the user, the Key Users entry and the UsertoUnit row; No keeps all three.
        QCOMPARE(entries("lstKeyHolders").size(), yes ? 0 : 1);
        QCOMPARE(entries("lstKeyUsers").size(), yes ? 0 : 1);
        QCOMPARE(column(db(), QStringLiteral("SELECT COUNT(*) FROM UsertoUnit")).first(),
                 yes ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // Without AddEditKeyUsers the six buttons are disabled and neither double-click changes
    // anything; nothing is said.
    void withoutPermission_data() {
        // Three ways of trying an assignment change: double-clicking free unit 13, double-clicking
        // the existing assignment, or Enter on unit 13.
        QTest::addColumn<QString>("action");
        QTest::newRow("double-click a unit") << "assign";
        QTest::newRow("double-click a key user") << "remove";
        QTest::newRow("Enter on a unit") << "enter";
    }
    void withoutPermission() {
        QFETCH(QString, action);
        userOnUnit();
        state_.permissions.addEditKeyUsers = false;
        open();
        for (const char* name : kGatedButtons) {
            QVERIFY2(!find(name)->isEnabled(), name);
            // Each gated button's tooltip is the rights note for the EditKeyUsers action.
            QCOMPARE(find(name)->toolTip(), rightsNote(Action::EditKeyUsers));
        }
        // The three text boxes are read-only, so nothing can be typed for an add or an issue.
        for (const char* name : {"txtLastName", "txtFirstName", "txtUnitID"})
            QVERIFY2(window_->findChild<QLineEdit*>(QLatin1String(name))->isReadOnly(), name);
        // Help and Done stay usable without the permission.
        QVERIFY(find("cmdHelp")->isEnabled());
        QVERIFY(find("cmdDone")->isEnabled());
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstKeyHolders", QStringLiteral("Lee Al"));
        const QStringList before = entries("lstKeyUsers");
        if (action == QLatin1String("assign")) {
            doubleClick("lstUnitID", choose("lstUnitID", QStringLiteral("13")));
        } else if (action == QLatin1String("remove")) {
            doubleClick("lstKeyUsers", listBox("lstKeyUsers")->item(0));
        } else {
            choose("lstUnitID", QStringLiteral("13"));
            QTest::keyClick(listBox("lstUnitID"), Qt::Key_Return);
        }
        // Neither the list nor the database changed, and no prompt was raised at all.
        QCOMPARE(entries("lstKeyUsers"), before);
        QCOMPARE(column(db(), QStringLiteral("SELECT COUNT(*) FROM UsertoUnit")).first(),
                 QStringLiteral("1"));
        QVERIFY(prompter_.asked.isEmpty());
    }

    // Enter on a unit assigns, as a double-click does, so the keyboard reaches it.
    void enterAssigns() {
        userOnUnit();
        open();
        choose("lstKeyIDs", QStringLiteral("A-1"));
        choose("lstKeyHolders", QStringLiteral("Lee Al"));
        choose("lstUnitID", QStringLiteral("13"));
        // Return on unit 13 adds Lee Al's second assignment beside the one on unit 12.
        QTest::keyClick(listBox("lstUnitID"), Qt::Key_Return);
        QCOMPARE(entries("lstKeyUsers"), (QStringList{QStringLiteral("12 - Lee Al - SALES"),
                                                      QStringLiteral("13 - Lee Al - SALES")}));
    }

    void helpAndF1() {
        // While f1 lives, F1 reaches the help recorder. The Help button and F1 in a text box must
        // record the same context once each, and the window stays open.
        F1Help f1(help_);
        open();
        press("cmdHelp");
        QTest::keyClick(find<QLineEdit>("txtUnitID"), Qt::Key_F1);
        QCOMPARE(help_.contexts, (QList<int>{20, 20}));
        QVERIFY(window_->isVisible());
    }

    void doneCloses() {
        open();
        press("cmdDone");
        QVERIFY(!window_->isVisible());
        // Done closes the dialog as accepted.
        QCOMPARE(window_->result(), int(QDialog::Accepted));
    }

    // Assignments > Key Users, Assignments > Key Control and Edit > Departments hide the main
    // window while their window is open and bring it back after; Edit is for AddEditProgramUsers
    // only.
    void menuOpensTheWindow_data() {
        // item is the menu action and window the object name of the window expected, or empty when
        // nothing may open. closer is the button that closes it, and programUsers is the
        // AddEditProgramUsers value given to every program user.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("closer");
        QTest::addColumn<bool>("programUsers");
        QTest::newRow("key users") << "mnuAssignUsers"
                                   << "frmKeyUsers"
                                   << "cmdDone" << true;
        QTest::newRow("key users without Edit") << "mnuAssignUsers"
                                                << "frmKeyUsers"
                                                << "cmdDone" << false;
        QTest::newRow("key control") << "mnuKeyControl"
                                     << "frmKeyControl"
                                     << "cmdDone" << false;
        QTest::newRow("departments") << "mnuEditDepartment"
                                     << "frmDepartments"
                                     << "cmdExit" << true;
        QTest::newRow("departments without Edit") << "mnuEditDepartment"
                                                  << ""
                                                  << "" << false;
    }
    void menuOpensTheWindow() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, closer);
        QFETCH(bool, programUsers);
        // A company row, the program users' rights and a generated system go into the database
        // before the shell starts on it.
        db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName, CompanyAddress, "
                                 "CompanySlogan, CompanyMemo) VALUES ('Acme', '', '', '')"));
        db().exec(QStringLiteral("UPDATE ProgramUsers SET AddEditProgramUsers = ?"),
                  {programUsers});
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("97531");
        generateSystem(db(), entries);
        // The shell shows the logon window, then the open-file window, then the main window; each
        // is waited for in turn.
        Shell shell(Shell::Options{temp_->path(), 0, false, {}}, services());
        shell.start();
        QWidget* logon = nullptr;
        QTRY_VERIFY((logon = shell.currentWindow()) &&
                    logon->objectName() == QLatin1String("frmLogon"));
        // Fills the logon boxes and clicks Log On.
        logon->findChild<QLineEdit*>(QStringLiteral("txtUserName"))
            ->setText(QStringLiteral("Administrator"));
        logon->findChild<QLineEdit*>(QStringLiteral("txtPassword"))
            ->setText(QStringLiteral("admin"));
        QTest::mouseClick(logon->findChild<QPushButton*>(QStringLiteral("cmdLogon")),
                          Qt::LeftButton);
        QWidget* open = nullptr;
        QTRY_VERIFY((open = shell.currentWindow()) &&
                    open->objectName() == QLatin1String("frmOpenFile"));
        QTest::mouseClick(open->findChild<QPushButton*>(QStringLiteral("cmdOpen")), Qt::LeftButton);
        QWidget* main = nullptr;
        // The main window is found as the active window rather than through currentWindow().
        QTRY_VERIFY((main = QApplication::activeWindow()) &&
                    main->objectName() == QLatin1String("frmMain"));
        auto* action = main->findChild<QAction*>(item);
        QVERIFY(action);
        // The action is enabled in every row, including the refused departments case, so the
        // refusal shows only on triggering.
        QVERIFY(action->isEnabled());
        action->trigger();
        // For the refused case, a short wait, then the main window must still be shown and no
        // window current.
        if (window.isEmpty()) {
            QTest::qWait(20);
            QVERIFY(main->isVisible());
            QCOMPARE(shell.currentWindow(), nullptr);
            return;
        }
        QWidget* shown = nullptr;
        QTRY_VERIFY((shown = shell.currentWindow()) && shown->objectName() == window &&
                    shown->isVisible());
        // While the opened window is up the main window is hidden. Its closer brings the main
        // window back and leaves no current window.
        QVERIFY(!main->isVisible());
        QTest::mouseClick(shown->findChild<QPushButton*>(closer), Qt::LeftButton);
        QTRY_VERIFY(main->isVisible());
        QCOMPARE(shell.currentWindow(), nullptr);
    }

    void mouseResetsInactivity() {
        open();
        // With an ActivityWatch on state_, a mouse move over the key list must bring the
        // inactivity count from 7 back to 0.
        ActivityWatch watch(state_);
        state_.inactivityCount = 7;
        QTest::mouseMove(listBox("lstKeyIDs"));
        QCOMPARE(state_.inactivityCount, 0);
    }
};

BRASSMARK_TEST_MAIN(TestFrmKeyUsers)
#include "tst_keyuserswindow.moc"
