/*
 * Qt Test cases that drive the departments dialog for system 3 through its list, buttons, rename
 * box and keyboard, then check both the window and the department values stored in a temporary
 * database. Before each test, init builds a fresh database with five departments, three keys and
 * two key users, and resets the app state, the scripted prompter and the help log. Each test calls
 * open() to build and show the dialog. It then acts through helpers such as choose, press and
 * typeNewName, and uses browsing() and renaming() to tell which of the dialog's two modes is
 * showing. Data-driven tests pair a _data function that fills rows with a same-named test that
 * fetches them, and cleanup fails any test that left an unexpected prompt.
 */
#include "create/GenerateSystem.h"
#include "keysystem/Departments.h"
#include "pageview/MainWindow.h"
#include "pageview/PageView.h"
#include "platform/HelpWindow.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/KeyUserRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/DepartmentsDialog.h"
#include "users/Rights.h"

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
// The system number used by every row inserted in init, by both column queries and by the app
// state, so rows of any other system stay out of the checks.
constexpr int kSystem = 3;
} // namespace

// The departments window on system 3, driven through its controls.
class TestFrmDepartments : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Built anew by open() in each test, and reset in cleanup before temp_ so the dialog never
    // outlives its database.
    std::unique_ptr<DepartmentsDialog> window_;

    const Database& db() { return temp_->db(); }
    // Aborts the whole run with qFatal instead of returning null, so callers dereference the
    // result directly. The default type is QPushButton, so find("cmdSave") yields a button.
    template <typename T = QPushButton> T* find(const char* name) {
        T* widget = window_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QListWidget* listBox() { return find<QListWidget>("lstDepartment"); }
    QLineEdit* renameBox() { return find<QLineEdit>("txtRename"); }
    // Item texts in display order, so comparing against a sorted list checks the dialog's sorting
    // as well as its contents.
    QStringList listed() {
        QStringList texts;
        for (int i = 0; i < listBox()->count(); ++i)
            texts << listBox()->item(i)->text();
        return texts;
    }
    // Departments of the system's keys in Position order; after init, positions 0, 1 and 2 give
    // "sales", "OFFICE" and "ADMINISTRATION".
    QStringList keyDepartments() {
        return column(db(),
                      QStringLiteral("SELECT Department FROM Patterns WHERE SystemNumber = "
                                     "? ORDER BY Position"),
                      {kSystem});
    }
    // Departments of the system's key users in UserID order; after init that is SALES for user 1
    // and ADMINISTRATION for user 2.
    QStringList userDepartments() {
        return column(db(),
                      QStringLiteral("SELECT Department FROM KeyUsers WHERE SystemNumber = "
                                     "? ORDER BY UserID"),
                      {kSystem});
    }
    // Waits until the window is active so later clicks, key presses and focus checks reach it; a
    // failed wait is recorded but only returns from this helper.
    void open() {
        window_ = std::make_unique<DepartmentsDialog>(db(), state_, services());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void press(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    // Clicks the centre of the item's rectangle in the viewport, as a user would, so the dialog's
    // own selection handling runs. The exact match keeps "ADMIN" from finding "ADMINISTRATION".
    // The item is returned for doubleClick.
    QListWidgetItem* choose(const QString& name) {
        const QList<QListWidgetItem*> found = listBox()->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("no department %s", qPrintable(name));
        QTest::mouseClick(listBox()->viewport(), Qt::LeftButton, {},
                          listBox()->visualItemRect(found.first()).center());
        return found.first();
    }
    void doubleClick(QListWidgetItem* item) {
        QTest::mouseDClick(listBox()->viewport(), Qt::LeftButton, {},
                           listBox()->visualItemRect(item).center());
    }
    // Selecting everything first makes the typed text replace the current name instead of being
    // appended to it.
    void typeNewName(const QString& name) {
        renameBox()->selectAll();
        QTest::keyClicks(renameBox(), name);
    }
    // Both mode checks test all four controls, so a window showing both the list and the box, or
    // neither, passes neither check.
    bool browsing() {
        return listBox()->isVisible() && find("cmdRename")->isVisible() &&
               !renameBox()->isVisible() && !find("cmdSave")->isVisible();
    }
    bool renaming() {
        return !listBox()->isVisible() && !find("cmdRename")->isVisible() &&
               renameBox()->isVisible() && find("cmdSave")->isVisible();
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        // "  HIDDEN" begins with two blanks, which opening expects to be left out of the list;
        // ADMIN and ADMINISTRATION share a beginning for the merge test.
        for (const char* name : {"SALES", "OFFICE", "  HIDDEN", "ADMIN", "ADMINISTRATION"})
            insertDepartment(db(), kSystem, QLatin1String(name));
        // Key A1 carries lower-case "sales". renameThroughTheWindow still expects it to become
        // STORES, so department matching is expected to ignore case, and deleteAsks expects it
        // untouched after No.
        insertKey(db(), kSystem, 1, 0, QStringLiteral("A1"), {}, QStringLiteral("sales"));
        insertKey(db(), kSystem, 1, 1, QStringLiteral("A2"), {}, QStringLiteral("OFFICE"));
        insertKey(db(), kSystem, 1, 2, QStringLiteral("A3"), {}, QStringLiteral("ADMINISTRATION"));
        insertKeyUser(db(), kSystem, 1, QStringLiteral("Lee"), QStringLiteral("Al"),
                      QStringLiteral("SALES"));
        insertKeyUser(db(), kSystem, 2, QStringLiteral("Ray"), QStringLiteral("Bo"),
                      QStringLiteral("ADMINISTRATION"));
        // Every test starts with all permissions; only withoutPermission takes one away.
        state_ = AppState{};
        state_.currentSystem = kSystem;
        state_.permissions = Permissions::all();
        prompter_ = ScriptedPrompter{};
        // Cleared so helpAndF1 sees only the contexts its own presses log.
        help_.contexts.clear();
    }
    void cleanup() {
        window_.reset();
        temp_.reset();
        // Runs after the window and database are gone, so prompts raised while closing are counted
        // too.
        QCOMPARE(prompter_.unexpected, 0);
    }

    // Each row gives a button's object name, its caption with the & mnemonic marker, and its
    // expected tooltip.
    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        QTest::newRow("rename") << "cmdRename"
                                << "&Rename"
                                << "This will allow you to rename the selected department";
        QTest::newRow("save") << "cmdSave"
                              << "&Save"
                              << "This will save any changes to the current record.";
        QTest::newRow("delete") << "cmdDelete"
                                << "&Delete"
                                << "This will Delete the selected Department from the list";
        QTest::newRow("help") << "cmdHelp"
                              << "&Help"
                              << "Get Help on Department Editing";
        QTest::newRow("exit") << "cmdExit"
                              << "E&xit"
                              << "Exit Department Editing";
    }
    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        open();
        auto* button = find(name.toLatin1().constData());
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), tip);
        // The accessible name is the caption without the marker, so "E&xit" gives "Exit".
        QCOMPARE(button->accessibleName(), QString(caption).remove(u'&'));
    }

    // No title text, the logo on top, the departments sorted (names beginning with two blanks
    // left out), browsing.
    void opening() {
        open();
        // The title is blanks only: trimmed it is empty, yet the next line requires the raw text
        // not to be empty.
        QCOMPARE(window_->windowTitle().trimmed(), QString());
        QVERIFY(!window_->windowTitle().isEmpty()); // empty, the program name would show
        QVERIFY(!find<QLabel>("picLogo")->pixmap().isNull());
        // The logo's bottom edge must lie above the list's top, both in window coordinates.
        QVERIFY(find<QLabel>("picLogo")->geometry().bottom() <
                listBox()->mapTo(window_.get(), QPoint(0, 0)).y());
        QCOMPARE(listed(), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("ADMINISTRATION"),
                                        QStringLiteral("OFFICE"), QStringLiteral("SALES")}));
        QVERIFY(browsing());
        // 34 is also the number of blanks a key's department becomes after a delete in deleteAsks.
        QCOMPARE(renameBox()->maxLength(), 34);
        QCOMPARE(listBox()->accessibleName(), QStringLiteral("Departments"));
    }

    // Rename, type in small letters, Save: the new name in capitals everywhere, and browsing
    // again. The rename box takes the list's place.
    void renameThroughTheWindow() {
        open();
        choose(QStringLiteral("SALES"));
        press("cmdRename");
        QVERIFY(renaming());
        QCOMPARE(renameBox()->text(), QStringLiteral("SALES"));
        // The name opens fully selected with focus in the box, so typing "stores" below replaces
        // it without selectAll.
        QCOMPARE(renameBox()->selectedText(), QStringLiteral("SALES"));
        QCOMPARE(QApplication::focusWidget(), renameBox());
        QTest::keyClicks(renameBox(), QStringLiteral("stores"));
        press("cmdSave");
        QVERIFY(browsing());
        QCOMPARE(listed(), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("ADMINISTRATION"),
                                        QStringLiteral("OFFICE"), QStringLiteral("STORES")}));
        // Key A1's "sales" becomes STORES in place; the other keys keep their departments and
        // their order.
        QCOMPARE(keyDepartments(), (QStringList{QStringLiteral("STORES"), QStringLiteral("OFFICE"),
                                                QStringLiteral("ADMINISTRATION")}));
        QCOMPARE(userDepartments(),
                 (QStringList{QStringLiteral("STORES"), QStringLiteral("ADMINISTRATION")}));
        // The dialog reports that departments changed, which mainWindowShowsTheChange relies on
        // when it tells the main window.
        QVERIFY(window_->changedDepartments());
        QVERIFY(prompter_.asked.isEmpty());
    }

    // Another program's commits show while the window waits, in the list and while renaming:
    // the department chosen, the new name typed and the focus stay.
    void anotherProgramsCommitsShowWhileWaiting() {
        open();
        choose(QStringLiteral("OFFICE"));
        press("cmdRename");
        QTest::keyClicks(renameBox(), QStringLiteral("BACK OFFICE"));
        {
            // A second connection to the same file stands in for another program; the block closes
            // it once the commit is done.
            const Database other = openTheDatabase(temp_->path());
            WriteTransaction adding(other); // as the program adds one, with a key or a user
            addDepartment(other, kSystem, QStringLiteral("Workshop"), DepartmentCover::SameName);
            adding.commit();
        }
        // Polls until WORKSHOP appears, added as "Workshop" and expected in capitals, allowing
        // three change-watcher poll intervals plus two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(listed().contains(QStringLiteral("WORKSHOP")),
                                 3 * ChangeWatcher::kPollMs + 2000);
        QVERIFY(renaming());
        QCOMPARE(renameBox()->text(), QStringLiteral("BACK OFFICE"));
        QCOMPARE(QApplication::focusWidget(), renameBox());
        // The refresh must keep OFFICE as the current item, so the Save below renames OFFICE and
        // not another row.
        QCOMPARE(listBox()->currentItem()->text(), QStringLiteral("OFFICE"));
        press("cmdSave");
        QVERIFY(listed().contains(QStringLiteral("BACK OFFICE")));
        QVERIFY(!listed().contains(QStringLiteral("OFFICE")));
    }

    // A double-click starts renaming too; Enter in the box saves. Renaming onto another
    // department merges them; the longer name sharing the beginning stays.
    void doubleClickAndMerge() {
        open();
        // choose selects ADMIN with one click, and the double-click on the returned item then
        // starts renaming.
        doubleClick(choose(QStringLiteral("ADMIN")));
        QVERIFY(renaming());
        typeNewName(QStringLiteral("Office"));
        QTest::keyClick(renameBox(), Qt::Key_Return);
        QVERIFY(browsing());
        QCOMPARE(listed(), (QStringList{QStringLiteral("ADMINISTRATION"), QStringLiteral("OFFICE"),
                                        QStringLiteral("SALES")}));
        // Merging ADMIN into OFFICE must leave key A3's ADMINISTRATION alone, which would fail if
        // names were matched by their beginning.
        QCOMPARE(keyDepartments().last(), QStringLiteral("ADMINISTRATION"));
        // After the merge exactly one OFFICE row is left in the Department table, not two.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Department WHERE Department = "
                                            "'OFFICE'")),
                 1);
    }

    // From the keyboard: Enter on the list starts renaming, Escape gives it up; the window
    // stays.
    void escapeLeavesRenaming() {
        open();
        choose(QStringLiteral("SALES"));
        // Enter on the list starts renaming just as the Rename button does.
        QTest::keyClick(listBox(), Qt::Key_Return);
        QVERIFY(renaming());
        typeNewName(QStringLiteral("Lost"));
        QTest::keyClick(renameBox(), Qt::Key_Escape);
        QVERIFY(window_->isVisible());
        QVERIFY(browsing());
        QCOMPARE(listed().last(), QStringLiteral("SALES"));
        // Escape discards "Lost", so nothing counts as changed.
        QVERIFY(!window_->changedDepartments());
    }

    void refusals_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("rename with nothing selected")
            << "rename"
            << "Please select the department to rename in the list first.";
        QTest::newRow("delete with nothing selected")
            << "delete"
            << "Please select the department to delete in the list first.";
        QTest::newRow("save an empty name") << "save"
                                            << "Please type the new name of the department.";
    }
    void refusals() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        open();
        const QStringList keys = keyDepartments();
        // One Ok answer for the one expected message; any further prompt would count as unexpected
        // in cleanup.
        prompter_.script = {PromptAnswer::Ok};
        if (action == QLatin1String("save")) {
            choose(QStringLiteral("SALES"));
            press("cmdRename");
            // Two blanks count as an empty name.
            typeNewName(QStringLiteral("  "));
            press("cmdSave");
            QVERIFY(renaming()); // the user may type a name yet
        } else {
            press(action == QLatin1String("rename") ? "cmdRename" : "cmdDelete");
            QVERIFY(browsing());
        }
        QCOMPARE(prompter_.texts(), QStringList{message});
        // All four departments are still listed, so the refusal removed and renamed nothing.
        QCOMPARE(listed().size(), 4);
        QCOMPARE(keyDepartments(), keys);
    }

    // Delete asks first; Yes leaves the keys 34 blanks and the users no department.
    void deleteAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsks() {
        QFETCH(bool, yes);
        open();
        choose(QStringLiteral("SALES"));
        // The answer is scripted before the press because the question comes while Delete is
        // handled.
        prompter_.script = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        press("cmdDelete");
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("Are you sure you want to delete SALES?")});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::YesNo);
        QCOMPARE(listed().contains(QStringLiteral("SALES")), !yes);
        // After Yes, key A1's department is 34 blanks and user 1's is empty; after No both keep
        // their old text.
        QCOMPARE(keyDepartments().first(), yes ? QString(34, u' ') : QStringLiteral("sales"));
        QCOMPARE(userDepartments().first(), yes ? QString() : QStringLiteral("SALES"));
        QCOMPARE(window_->changedDepartments(), yes);
        // The busy cursor set during the delete must be restored whether the answer was Yes or No.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr); // the hourglass has gone
    }

    // Without AlterKeyInformation Rename, Save and Delete are off and do nothing; a double-click
    // still opens the rename box, which shows the name but takes no typing.
    void withoutPermission_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("rename") << "rename";
        QTest::newRow("delete") << "delete";
        QTest::newRow("double-click, then save") << "save";
    }
    void withoutPermission() {
        QFETCH(QString, action);
        // Only this one permission is removed; the rest of Permissions::all() stays.
        state_.permissions.alterKeyInformation = false;
        open();
        const QStringList keys = keyDepartments();
        QListWidgetItem* sales = choose(QStringLiteral("SALES"));
        if (action == QLatin1String("rename")) {
            press("cmdRename");
            QVERIFY(browsing());
        } else if (action == QLatin1String("delete")) {
            press("cmdDelete");
        } else {
            doubleClick(sales);
            // Even without the permission a double-click switches to the rename box, which still
            // shows SALES after the typing and Save.
            QVERIFY(renaming());
            typeNewName(QStringLiteral("Stores"));
            press("cmdSave");
        }
        QVERIFY(prompter_.asked.isEmpty());
        QCOMPARE(listed().size(), 4);
        QCOMPARE(keyDepartments(), keys);
        QVERIFY(!window_->changedDepartments());
        // The buttons are off and say why; the rename box takes no typing.
        for (const char* name : {"cmdRename", "cmdSave", "cmdDelete"}) {
            QVERIFY2(!find(name)->isEnabled(), name);
            // Each disabled button's tooltip ends with the rights note for changing departments.
            QVERIFY(find(name)->toolTip().endsWith(rightsNote(Action::ChangeDepartments)));
        }
        QVERIFY(renameBox()->isReadOnly());
        if (action == QLatin1String("save"))
            QCOMPARE(renameBox()->text(), QStringLiteral("SALES"));
    }

    void helpAndF1() {
        // f1 lives for the whole test so the F1 press below is caught; the button and F1 on the
        // list must each log the same context once.
        F1Help f1(help_);
        open();
        press("cmdHelp");
        QTest::keyClick(listBox(), Qt::Key_F1);
        QCOMPARE(help_.contexts, (QList<int>{80, 80}));
    }

    void exitCloses() {
        open();
        press("cmdExit");
        QVERIFY(!window_->isVisible());
    }

    // Back in the main window, the department box and the keys of its page show the new name.
    void mainWindowShowsTheChange() {
        // Builds a new system and points state_ at its page 1, cell 0, so the dialog opened later
        // works on this system rather than on kSystem.
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("97531");
        state_.currentSystem = generateSystem(db(), entries);
        state_.currentPage = 1;
        state_.currentCell = 0;
        MainWindow main(db(), state_, services());
        QVERIFY(main.loadSystem());
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.reactivate();
        main.findChild<QLineEdit*>(QStringLiteral("txtKeyID"))->setText(QStringLiteral("K1"));
        auto* department = main.findChild<QComboBox*>(QStringLiteral("cmbDepartment"));
        department->setCurrentText(QStringLiteral("stores"));
        // selectKey stores key K1 with the department typed in small letters; the box must then
        // list it in capitals, first.
        main.selectKey(1); // stores the key and its department
        QCOMPARE(department->findText(QStringLiteral("STORES")), 0);

        main.hide();
        open();
        choose(QStringLiteral("STORES"));
        press("cmdRename");
        typeNewName(QStringLiteral("Depot"));
        press("cmdSave");
        press("cmdExit");
        // The main window hears of the rename only through this call, made after the dialog has
        // closed and before the window is shown again.
        main.departmentsChanged();
        main.show();
        main.reactivate();
        QCOMPARE(department->findText(QStringLiteral("STORES")), -1);
        QVERIFY(department->findText(QStringLiteral("DEPOT")) >= 0);
        // Going back to the stored key must show its department under the new name.
        main.selectKey(0);
        QCOMPARE(department->currentText().trimmed(), QStringLiteral("DEPOT"));
    }
};

// The included moc file is needed because the Q_OBJECT class is declared in this .cpp file.
BRASSMARK_TEST_MAIN(TestFrmDepartments)
#include "tst_departmentsdialog.moc"
