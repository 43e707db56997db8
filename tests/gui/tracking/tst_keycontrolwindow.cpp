/*
 * Drives the key control window through its named widgets against a temporary database that init()
 * reseeds before every test. The tests cover the ledger and units-out lists, the filters,
 * recording of unit events, permission gating and refresh after commits made by another
 * connection. Each test calls open(), or builds a KeyUsersWindow itself, after init() has seeded
 * keys, users, departments and ledger rows. The prompter, help recorder, clock and application
 * state come from WindowServices and reach the window through services() and state_. cleanup()
 * destroys the window before the database, then fails if the scripted prompter counted any
 * unexpected prompt.
 */
#include "platform/Activity.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/KeyControlWindow.h"
#include "tracking/KeyLedger.h"
#include "tracking/KeyUsers.h"
#include "tracking/KeyUsersWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace brassmark;
using namespace brassmark::test;

namespace {
// System number under which every key, user, department and ledger row in these tests is stored;
// the window learns it from state_.currentSystem.
constexpr int kSystem = 3;
// The five event buttons whose enabled state gating() checks against the IssueKeys permission;
// Help and Done are left out.
const char* const kEventButtons[] = {"cmdReturned", "cmdLost", "cmdStolen", "cmdFound",
                                     "cmdDestroyed"};

// Builds a QStringList from UTF-8 literals so expected rows can be written inline in a comparison.
QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}
} // namespace

// The key control window on system 3: Lee holds unit 12 of A1, Ray unit 7 of B2, unit 13 of A1
// is in stock; driven through its controls.
class TestFrmKeyControl : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Held as a QDialog so that open() and historyFromKeyUsers() can both store their window here;
    // tests needing KeyControlWindow members cast it back.
    std::unique_ptr<QDialog> window_;

    const Database& db() { return temp_->db(); }
    // Looks a child up by object name, in the given widget or else in the current window. A
    // missing name aborts the whole run with qFatal, because every caller uses the returned
    // pointer straight away.
    template <typename T = QPushButton> T* find(const char* name, QWidget* in = nullptr) {
        T* widget = (in ? in : window_.get())->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Empty key and unit open the window with nothing chosen; gating() passes both so it opens
    // already on a unit. Waiting for activation lets later focus checks and key clicks reach the
    // window.
    void open(const QString& key = {}, const QString& unit = {}) {
        window_ = std::make_unique<KeyControlWindow>(db(), state_, services(), key, unit);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void press(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    // The rows of a list, their columns joined by '|'.
    QStringList rows(const char* name, QWidget* in = nullptr) {
        // Reads the model rather than the painted rows, so rows scrolled out of view still count.
        // Each cell is taken as its display text, and the row becomes one string that a test can
        // compare whole.
        const QAbstractItemModel* model = find<QTreeView>(name, in)->model();
        QStringList lines;
        for (int i = 0; i < model->rowCount(); ++i) {
            QStringList columns;
            for (int c = 0; c < model->columnCount(); ++c)
                columns << model->index(i, c).data().toString();
            lines << columns.join(u'|');
        }
        return lines;
    }
    // Clicks the centre of a top-level row of the units-out tree, as a user choosing a unit would.
    // Row 1 is the second unit listed, which in opening() is B2 unit 7.
    void chooseOut(int row) {
        auto* tree = find<QTreeWidget>("lstOut");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(row)).center());
    }
    // Counts ledger rows straight from the database, so a test can tell whether an action recorded
    // anything, whatever the window shows.
    int events() { return count(db(), QStringLiteral("SELECT COUNT(*) FROM KeyLedger")); }

private Q_SLOTS:
    // Rebuilds the fixture before each test: two keys, two users with their departments, then
    // three units issued in a loop. Each pass first advances clock_ by 60 seconds, so the A1-12
    // rows share the first minute, B2-7 the second and A1-13 the third.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        insertKey(db(), kSystem, 1, 0, QStringLiteral("A1"), QStringLiteral("Front"));
        insertKey(db(), kSystem, 1, 1, QStringLiteral("B2"), QStringLiteral("Back"));
        insertKeyUser(db(), kSystem, 1, QStringLiteral("Lee"), QStringLiteral("Ann"),
                      QStringLiteral("ADMIN"));
        insertKeyUser(db(), kSystem, 2, QStringLiteral("Ray"), QStringLiteral("Bo"),
                      QStringLiteral("SALES"));
        insertDepartment(db(), kSystem, QStringLiteral("ADMIN"));
        insertDepartment(db(), kSystem, QStringLiteral("SALES"));
        clock_ = FixedClock{};
        // Seeding is stamped as 'clerk', the name opening() expects in the ledger's second column;
        // events recorded later through the window carry the logged-on account instead.
        const LedgerStamp by{QStringLiteral("clerk"), clock_, {}};
        for (const auto& [key, unit, holder] :
             {std::tuple{"A1", "12", "Lee Ann - ADMIN"}, std::tuple{"B2", "7", "Ray Bo - SALES"},
              std::tuple{"A1", "13", ""}}) {
            clock_.seconds += 60;
            issueUnit(db(), kSystem, QLatin1String(key), QLatin1String(unit), by);
            // An empty holder leaves the unit issued but unassigned, so A1 unit 13 stays in stock
            // and is missing from the units-out list.
            if (*holder)
                assignUser(db(), kSystem, QLatin1String(key), QLatin1String(unit),
                           QLatin1String(holder), by);
        }
        // One more minute, so anything recorded during a test is stamped after every seeded row
        // and sorts first in the ledger.
        clock_.seconds += 60;
        state_ = AppState{};
        state_.currentSystem = kSystem;
        // Full permissions by default; gating() switches single permissions off before it calls
        // open().
        state_.permissions = Permissions::all();
        state_.accountName = QStringLiteral("Boss");
        prompter_ = ScriptedPrompter{};
        // Cleared so that helpAndDone() sees only the context its own Help press records.
        help_.contexts.clear();
    }
    // The window goes before the database it reads. The prompt texts are joined into the failure
    // message, so a stray question shows up in the test log.
    void cleanup() {
        window_.reset();
        temp_.reset();
        QVERIFY2(prompter_.unexpected == 0, qPrintable(prompter_.texts().join(u'|')));
    }

    // One row per control: object name, button caption with '&' before its Alt letter, and
    // accessible name. Controls that are not buttons carry an empty caption, which controls()
    // never compares.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessible");
        QTest::newRow("returned") << "cmdReturned"
                                  << "&Returned"
                                  << "Record Return";
        QTest::newRow("lost") << "cmdLost"
                              << "&Lost"
                              << "Record Loss";
        QTest::newRow("stolen") << "cmdStolen"
                                << "&Stolen"
                                << "Record Theft";
        QTest::newRow("found") << "cmdFound"
                               << "&Found"
                               << "Record Find";
        QTest::newRow("destroyed") << "cmdDestroyed"
                                   << "D&estroyed"
                                   << "Record Destruction";
        QTest::newRow("help") << "cmdHelp"
                              << "&Help"
                              << "Help";
        QTest::newRow("done") << "cmdDone"
                              << "&Done"
                              << "Done";
        QTest::newRow("key") << "txtKey"
                             << ""
                             << "Key";
        QTest::newRow("unit") << "txtUnit"
                              << ""
                              << "Unit";
        QTest::newRow("holder") << "cmbHolder"
                                << ""
                                << "Holder";
        QTest::newRow("department") << "cmbDepartment"
                                    << ""
                                    << "Department";
        QTest::newRow("ledger") << "lstLedger"
                                << ""
                                << "Ledger, newest first";
        QTest::newRow("out") << "lstOut"
                             << ""
                             << "Units Out Now";
        QTest::newRow("note") << "txtNote"
                              << ""
                              << "Note";
    }
    // Every control is named for screen readers; every button has its own Alt key.
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, accessible);
        open();
        auto* widget = find<QWidget>(name.toLatin1().constData());
        QCOMPARE(widget->accessibleName(), accessible);
        QVERIFY(widget->isVisible());
        // Only push buttons have a caption to check; line edits, combos and lists are checked for
        // name and visibility only.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), caption);
    }

    // The ledger newest first, the units out now, the boxes empty and the cursor in Key.
    void opening() {
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Key Control"));
        // Five ledger rows, newest first. Columns are time, by, key, unit, holder, department,
        // event and note. Each assigned unit has a bare issue row noted 'new unit', and then a
        // second issued row that carries holder and department.
        QCOMPARE(rows("lstLedger"),
                 texts({"2026-12-12 12:03|clerk|A1|13|||issued|new unit",
                        "2026-12-12 12:02|clerk|B2|7|Ray Bo - SALES|SALES|issued|",
                        "2026-12-12 12:02|clerk|B2|7|||issued|new unit",
                        "2026-12-12 12:01|clerk|A1|12|Lee Ann - ADMIN|ADMIN|issued|",
                        "2026-12-12 12:01|clerk|A1|12|||issued|new unit"}));
        // Only the two assigned units are out. The last column is the unit's state, which stays
        // empty until an event such as a loss is recorded.
        QCOMPARE(rows("lstOut"), texts({"A1|12|Lee Ann - ADMIN|2026-12-12 12:01|",
                                        "B2|7|Ray Bo - SALES|2026-12-12 12:02|"}));
        // Two holders are offered and none is chosen on opening.
        QCOMPARE(find<QComboBox>("cmbHolder")->count(), 2);
        QCOMPARE(find<QComboBox>("cmbHolder")->currentText(), QString());
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtKey"));
        // Frame geometry includes the title bar, so the whole window must fit the 1366 by 768
        // screen less 60 pixels of height.
        const QSize size = window_->frameGeometry().size();
        QVERIFY2(size.width() <= 1366 && size.height() <= 768 - 60,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    // The list follows the filters as they are typed or chosen.
    void filters_data() {
        // Each row types into one filter box and expects that many of the five ledger rows. 'A1'
        // shows A1's three rows and '7' shows B2-7's two. 'ray' and 'admin' each find the one
        // assignment row, so those two filters ignore case. 'bo' finds nothing, because the holder
        // must begin with what is typed.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("key") << "txtKey"
                             << "a1" << 0; // labels are compared as stored
        QTest::newRow("key as stored") << "txtKey"
                                       << "A1" << 3;
        QTest::newRow("unit") << "txtUnit"
                              << "7" << 2;
        QTest::newRow("holder as far as typed") << "cmbHolder"
                                                << "ray" << 1;
        QTest::newRow("holder of nothing") << "cmbHolder"
                                           << "bo" << 0;
        QTest::newRow("department") << "cmbDepartment"
                                    << "admin" << 1;
    }
    void filters() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        open();
        QWidget* widget = find<QWidget>(box.toLatin1().constData());
        // Typing into a combo goes through its line edit, so the keys are sent there rather than
        // to the combo.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            widget = combo->lineEdit();
        widget->setFocus();
        QTest::keyClicks(widget, typed);
        QCOMPARE(rows("lstLedger").size(), shown);
        // Backspacing every typed character must bring all five rows back, so clearing a filter by
        // editing undoes it.
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(widget, Qt::Key_Backspace);
        QCOMPARE(rows("lstLedger").size(), 5);
    }

    // Choosing a unit out now names it in the boxes; a loss is recorded with its note after
    // the question, by the account logged on, and shows as the unit's state.
    void recordLoss() {
        open();
        // Choosing B2 unit 7 fills the key and unit boxes, which in turn filter the ledger down to
        // that unit's two rows.
        chooseOut(1);
        QCOMPARE(find<QLineEdit>("txtKey")->text(), QStringLiteral("B2"));
        QCOMPARE(find<QLineEdit>("txtUnit")->text(), QStringLiteral("7"));
        QCOMPARE(rows("lstLedger").size(), 2);
        QTest::keyClicks(find<QLineEdit>("txtNote"), QStringLiteral("left on the bus"));
        // One Yes answers the confirmation; any further prompt would be counted as unexpected in
        // cleanup().
        prompter_.script = {PromptAnswer::Yes};
        press("cmdLost");
        QCOMPARE(prompter_.texts(), texts({"Record unit 7 of key B2 as lost?"}));
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::YesNoToRecord);
        QCOMPARE(find<QLabel>("lblStatus")->text(), QStringLiteral("Loss of B2-7 recorded"));
        // The new row is stamped one minute after the seeding, carries 'Boss' from
        // state_.accountName and the typed note. The unit stays in the out list with 'lost' as its
        // state.
        QCOMPARE(rows("lstLedger").first(),
                 QStringLiteral("2026-12-12 12:04|Boss|B2|7|Ray Bo - SALES|SALES|lost|left on "
                                "the bus"));
        QCOMPARE(rows("lstOut").last(),
                 QStringLiteral("B2|7|Ray Bo - SALES|2026-12-12 12:02|lost"));
        // The note box is emptied after recording, so the next event starts with no note.
        QCOMPARE(find<QLineEdit>("txtNote")->text(), QString());
        QVERIFY(static_cast<KeyControlWindow*>(window_.get())->recorded());

        // Answered No: nothing is recorded.
        prompter_.script = {PromptAnswer::No};
        // Ledger counts taken before and after show that a No leaves the database untouched.
        const int before = events();
        press("cmdStolen");
        QCOMPARE(events(), before);

        // Found: in its holder's hand again, the unit has no state.
        prompter_.script = {PromptAnswer::Yes};
        // Found after lost adds one ledger row and clears the state column, keeping holder and
        // issue time.
        press("cmdFound");
        QCOMPARE(events(), before + 1);
        QCOMPARE(rows("lstOut").last(), QStringLiteral("B2|7|Ray Bo - SALES|2026-12-12 12:02|"));
    }

    // Another program's commits show while the window waits: a unit it issued, a loss it
    // recorded and a key user it added. The unit chosen, the filters, the note and the focus
    // stay.
    void anotherProgramsCommitsShowWhileWaiting() {
        open();
        chooseOut(1);
        // Department SALES and the chosen unit both filter the ledger, and both must survive the
        // refresh.
        find<QComboBox>("cmbDepartment")->setCurrentText(QStringLiteral("SALES"));
        QTest::keyClicks(find<QLineEdit>("txtNote"), QStringLiteral("typed"));
        find<QLineEdit>("txtNote")->setFocus();
        QCOMPARE(rows("lstOut").size(), 2);
        const int ledgerBefore = rows("lstLedger").size();
        {
            // A second connection to the same database file makes these commits outside the
            // window; it goes out of scope before the wait begins.
            const Database other = openLoggedOn(temp_->path());
            const LedgerStamp by{QStringLiteral("counter"), clock_, {}};
            issueUnit(other, kSystem, QStringLiteral("B2"), QStringLiteral("8"), by);
            assignUser(other, kSystem, QStringLiteral("B2"), QStringLiteral("8"),
                       QStringLiteral("Ray Bo - SALES"), by);
            recordUnitEvent(other, kSystem, QStringLiteral("B2"), QStringLiteral("7"),
                            UnitEvent::Lost, Permissions::all(), by);
            addKeyUser(other, kSystem,
                       {QStringLiteral("Kim"), QStringLiteral("Jo"), QStringLiteral("SALES")});
        }
        // The window must pick the commits up by itself. The timeout allows three polls plus two
        // seconds, and three units out means B2 unit 8 has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(rows("lstOut").size(), 3, 3 * ChangeWatcher::kPollMs + 2000);
        QVERIFY(
            rows("lstOut").contains(QStringLiteral("B2|7|Ray Bo - SALES|2026-12-12 12:02|lost")));
        QVERIFY(rows("lstLedger").size() > ledgerBefore); // still of B2 unit 7 in SALES
        for (const QString& row : rows("lstLedger"))
            QVERIFY2(row.contains(QStringLiteral("|B2|7|")), qPrintable(row));
        // Selection, boxes, note and focus are checked after the refresh, because rebuilding the
        // lists must not reset what the user had chosen or typed.
        QCOMPARE(find<QTreeWidget>("lstOut")->currentItem()->text(1), QStringLiteral("7"));
        QCOMPARE(find<QLineEdit>("txtKey")->text(), QStringLiteral("B2"));
        QCOMPARE(find<QComboBox>("cmbDepartment")->currentText(), QStringLiteral("SALES"));
        QCOMPARE(find<QLineEdit>("txtNote")->text(), QStringLiteral("typed"));
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtNote"));
        const QComboBox* holders = find<QComboBox>("cmbHolder");
        // The new user Kim Jo is offered among the holders; the match is by prefix because the
        // entry also carries the department.
        QVERIFY(holders->findText(QStringLiteral("Kim"), Qt::MatchStartsWith) >= 0);
    }

    // Enter on a unit out now chooses it and goes on to the note.
    void keyboardChoosesAUnit() {
        open();
        auto* out = find<QTreeWidget>("lstOut");
        out->setFocus();
        // End and then Home leave the first unit, A1 unit 12, current without using the mouse;
        // Return then chooses it.
        QTest::keyClick(out, Qt::Key_End);
        QTest::keyClick(out, Qt::Key_Home);
        QTest::keyClick(out, Qt::Key_Return);
        QCOMPARE(find<QLineEdit>("txtKey")->text(), QStringLiteral("A1"));
        QCOMPARE(find<QLineEdit>("txtUnit")->text(), QStringLiteral("12"));
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtNote"));
    }

    // IssueKeys gates every button; a return of a held unit also needs AddEditKeyUsers, and
    // the refusal is told.
    void gating_data() {
        // Columns: the two permissions, the unit opened on, every prompt text expected in order,
        // and how many ledger rows the Return press should add. Without AddEditKeyUsers, held unit
        // 12 is asked about and then refused with a message, while stock unit 13 is recorded.
        // Without IssueKeys the disabled button raises no prompt at all.
        QTest::addColumn<bool>("issueKeys");
        QTest::addColumn<bool>("addEditKeyUsers");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("recorded");
        QTest::newRow("all") << true << true << "12"
                             << texts({"Record unit 12 of key A1 as returned?"}) << 1;
        QTest::newRow("no key users") << true << false << "12"
                                      << texts({"Record unit 12 of key A1 as returned?",
                                                "A return that ends an assignment needs the "
                                                "AddEditKeyUsers permission."})
                                      << 0;
        QTest::newRow("no key users, unit in stock")
            << true << false << "13" << texts({"Record unit 13 of key A1 as returned?"}) << 1;
        QTest::newRow("no issue keys") << false << true << "12" << QStringList() << 0;
    }
    void gating() {
        QFETCH(bool, issueKeys);
        QFETCH(bool, addEditKeyUsers);
        QFETCH(QString, unit);
        QFETCH(QStringList, told);
        QFETCH(int, recorded);
        state_.permissions.issueKeys = issueKeys;
        state_.permissions.addEditKeyUsers = addEditKeyUsers;
        // The key is passed with trailing spaces, in the form KeyUsersWindow::selectedKey()
        // returns, and the box must show it trimmed.
        open(QStringLiteral("A1          "), unit);
        QCOMPARE(find<QLineEdit>("txtKey")->text(), QStringLiteral("A1"));
        for (const char* name : kEventButtons)
            QCOMPARE(find(name)->isEnabled(), issueKeys);
        // Yes for the confirmation and Ok for any refusal that follows; answers a row does not
        // need are cleared at the end.
        prompter_.script = {PromptAnswer::Yes, PromptAnswer::Ok};
        const int before = events();
        find("cmdReturned")->click(); // does nothing while disabled
        QCOMPARE(prompter_.texts(), told);
        QCOMPARE(events(), before + recorded);
        // A1 loses its assignment only when a return was recorded on held unit 12. In every other
        // row, including the recorded return of stock unit 13, A1 keeps its one assignment.
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A1")).size(),
                 recorded && unit == QLatin1String("12") ? 0 : 1);
        prompter_.script.clear();
    }

    // Found with empty key and unit boxes is refused with a single Ok prompt, and focus goes back
    // to the key box.
    void noUnitChosen() {
        open();
        prompter_.script = {PromptAnswer::Ok};
        press("cmdFound");
        QCOMPARE(prompter_.texts(), texts({"Please type or choose the key and the unit first."}));
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("txtKey"));
    }

    // Help records the window's help context with the help recorder; Done hides the window.
    void helpAndDone() {
        open();
        press("cmdHelp");
        QCOMPARE(help_.contexts, QList<int>{helpcontext::keyControl});
        press("cmdDone");
        QVERIFY(!window_->isVisible());
    }

    // History in the key users window opens key control on the chosen key and unit; a return
    // recorded there shows in the key users window after.
    void historyFromKeyUsers() {
        // Opens the key users window instead, stored in the same window_ slot, and reaches key
        // control from it as a child window.
        window_ = std::make_unique<KeyUsersWindow>(db(), state_, services());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* keys = find<QListWidget>("lstKeyIDs");
        // Row 0 of the key list is A1, whose first unit listed is 12 and which has one key user.
        keys->setCurrentRow(0);
        auto* units = find<QListWidget>("lstUnitID");
        QCOMPARE(units->item(0)->text(), QStringLiteral("12"));
        units->setCurrentRow(0);
        QCOMPARE(find<QListWidget>("lstKeyUsers")->count(), 1);
        QCOMPARE(find("cmdHistory")->text(), QStringLiteral("His&tory"));
        press("cmdHistory");
        KeyControlWindow* control = nullptr;
        // Key control opens as a child of the key users window, so it is found with findChild,
        // retried until it is visible.
        QTRY_VERIFY((control = window_->findChild<KeyControlWindow*>()) && control->isVisible());
        QCOMPARE(find<QLineEdit>("txtKey", control)->text(), QStringLiteral("A1"));
        QCOMPARE(find<QLineEdit>("txtUnit", control)->text(), QStringLiteral("12"));
        // Opened on A1 unit 12, its ledger is already filtered to that unit's two rows.
        QCOMPARE(rows("lstLedger", control).size(), 2);
        prompter_.script = {PromptAnswer::Yes};
        find("cmdReturned", control)->click();
        find("cmdDone", control)->click();
        // After Done the key users window drops the returned assignment; retried, since that
        // refresh may come after the close.
        QTRY_COMPARE(find<QListWidget>("lstKeyUsers")->count(), 0);
    }

    void mouseResetsInactivity() {
        open();
        // With an ActivityWatch on state_, a mouse move over the ledger must bring the inactivity
        // count from a non-zero 7 back to 0.
        ActivityWatch watch(state_);
        state_.inactivityCount = 7;
        QTest::mouseMove(find<QTreeView>("lstLedger"));
        QCOMPARE(state_.inactivityCount, 0);
    }
};

BRASSMARK_TEST_MAIN(TestFrmKeyControl)
#include "tst_keycontrolwindow.moc"
