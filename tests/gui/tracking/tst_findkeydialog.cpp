/*
 * Drives the key find window from outside, the way a user would, against a temporary database
 * holding a generated 6-pin system. TestFindKeyWindow builds the dialog directly on the shared
 * state_, prompter_ and help_ from WindowServices, and rebuilds it in each init() so every test
 * starts from the same labels, users, departments and units. Its tests type into boxes, click or
 * double-click list rows, and then read back the dialog's lists, the keyFound signal count and the
 * current page and cell. TestFindKeyRoad instead starts the whole Shell, logs on, opens the file,
 * and reaches the dialog through the main window's Search menu. That class checks how the dialog
 * is hidden, reused and ended between searches.
 */
#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"
#include "pageview/PageView.h"
#include "platform/HelpWindow.h"
#include "shell/Shell.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/LedgerStamps.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/FindKeyDialog.h"
#include "tracking/KeyLedger.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// A 6-pin system of master key 654321: 64 pages, the master key at cell 107 of page 64.
int makeSystem(const Database& db) {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Town Hall");
    return generateSystem(db, entries);
}

// Writes a label and description straight into one pattern cell, padding the id with paddedLabel
// so it matches the stored form. A default (null) description becomes 16 spaces, while an
// explicitly empty string is written as empty.
void label(const Database& db, int system, int page, int position, const QString& id,
           const QString& description = {}) {
    db.exec(QStringLiteral("UPDATE Patterns SET Label = ?, Description = ? WHERE SystemNumber = ? "
                           "AND PageNumber = ? AND Position = ?"),
            {paddedLabel(id), description.isNull() ? QString(16, u' ') : description, system, page,
             position});
}

} // namespace

// The find window on its own: what it offers, what it finds and what it tells.
class TestFindKeyWindow : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<FindKeyDialog> window_;
    std::unique_ptr<QSignalSpy> found_;
    int system_ = 0;

    // Looks a control up by object name and calls qFatal if it is missing, which aborts the whole
    // test run rather than failing one test; a misnamed control is caught on first use.
    template <typename T = QPushButton> T* find(const char* name) {
        T* widget = window_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void open() {
        // Reassigning window_ destroys any earlier dialog, so tests that change state_ call open()
        // again to get a window built with the new state. The spy is made after construction, so
        // it only counts keyFound emitted once the window is up.
        window_ = std::make_unique<FindKeyDialog>(temp_->db(), state_, prompter_, help_);
        found_ = std::make_unique<QSignalSpy>(window_.get(), &FindKeyDialog::keyFound);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // setText alone triggers no search; the Return key click is what makes the box act, just as a
    // typed Enter would.
    void typeAndPress(const char* box, const QString& text) {
        find<QLineEdit>(box)->setText(text);
        QTest::keyClick(find<QLineEdit>(box), Qt::Key_Return);
    }
    // Reads the rows top to bottom, so every comparison against this list also checks the order
    // the window sorted them into.
    QStringList entries(const char* name) {
        QStringList all;
        const auto* box = find<QListWidget>(name);
        for (int i = 0; i < box->count(); ++i)
            all << box->item(i)->text();
        return all;
    }
    // Clicks the centre of the matching row in the viewport, so the selection arrives through the
    // widget's own mouse handling, as a user's click would. Only an exact text match is accepted,
    // and the entry is named in the failure message when it is absent.
    void choose(const char* name, const QString& entry) {
        auto* box = find<QListWidget>(name);
        const QList<QListWidgetItem*> items = box->findItems(entry, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(entry));
        const QRect place = box->visualItemRect(items.first());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, place.center());
    }
    // Ties a unit to a key and a user; the user is stored as the display text the lists show (for
    // example "Smith John - SALES"), and the key is padded like the Patterns labels.
    void unit(const QString& key, const QString& unitId, const QString& user) {
        temp_->db().exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                        "SystemNumber) VALUES (1, ?, ?, ?, ?)"),
                         {paddedLabel(key), unitId, user, system_});
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = makeSystem(temp_->db());
        const Database& db = temp_->db();
        // Places A1 on page 3 cell 0 and A10 on page 1 cell 5, so an exact-match search for A1 can
        // be told from a prefix match that would stop on A10. PM2 sits at cell 104 of page 2.
        label(db, system_, 1, 5, QStringLiteral("A10"), QStringLiteral("Store room"));
        label(db, system_, 3, 0, QStringLiteral("A1"), QStringLiteral("Boiler room"));
        label(db, system_, 2, 104, QStringLiteral("PM2"), QStringLiteral("Boiler house"));
        // Users go in as Smith, Jones, Brown, which is the reverse of the order the user list is
        // expected to show.
        for (const auto& [last, first, department] :
             {std::tuple{"Smith", "John", "SALES"}, std::tuple{"Jones", "Ann", "PRESALES"},
              std::tuple{"Brown", "Bob", "All Staff"}})
            db.exec(
                QStringLiteral("INSERT INTO KeyUsers (UserID, Firstname, Lastname, "
                               "Department, SystemNumber) VALUES (1, ?, ?, ?, ?)"),
                {QLatin1String(first), QLatin1String(last), QLatin1String(department), system_});
        for (const char* department : {"SALES", "PRESALES", "All Staff"})
            db.exec(
                QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, ?)"),
                {QLatin1String(department), system_});
        // Only Smith and Jones get units; Brown has none, which the "user without units" row
        // relies on.
        unit(QStringLiteral("A1"), QStringLiteral("001"), QStringLiteral("Smith John - SALES"));
        unit(QStringLiteral("A10"), QStringLiteral("002"), QStringLiteral("Jones Ann - PRESALES"));

        // state_ is shared by reference with the dialog, so each test's search results are read
        // back from it. Starting at page 1 cell 0 also lets a failed search be checked as leaving
        // the page unchanged.
        state_ = AppState{};
        state_.permissions = Permissions::all();
        state_.currentSystem = system_;
        state_.numberOfPins = 6;
        state_.currentPage = 1;
        state_.currentCell = 0;
        prompter_ = ScriptedPrompter{};
        help_.contexts.clear();
        open();
    }
    void cleanup() {
        // The window is destroyed before the prompt count is checked, so any prompt raised while
        // it closes is counted too.
        window_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // Every control by its name, with its caption, read out by its caption.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessible");
        // The accessible column is the caption without its & mnemonic marker: "&Help" is read as
        // "Help", "E&xit" as "Exit".
        QTest::newRow("label Go") << "cmdFindLable"
                                  << "Go"
                                  << "Go";
        QTest::newRow("cuts Go") << "cmdFindCuts"
                                 << "Go"
                                 << "Go";
        QTest::newRow("description Go") << "Command1"
                                        << "Go"
                                        << "Go";
        QTest::newRow("help") << "Command3"
                              << "&Help"
                              << "Help";
        QTest::newRow("exit") << "cmdExit"
                              << "E&xit"
                              << "Exit";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, accessible);
        auto* button = window_->findChild<QPushButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->accessibleName(), accessible);
    }

    // A screen reader tells the three Go buttons apart by what each finds.
    void goButtonsAreToldApart() {
        // A QSet folds equal strings together, so a size of 3 shows the three descriptions all
        // differ. The check that follows shows none of them is blank.
        QSet<QString> described;
        for (const char* name : {"cmdFindLable", "cmdFindCuts", "Command1"})
            described << find(name)->accessibleDescription();
        QCOMPARE(described.size(), 3);
        QVERIFY(!described.contains(QString()));
    }

    void inputsAndLists() {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Find Key or User"));
        QCOMPARE(find<QLineEdit>("txtLabel")->maxLength(), 20);
        QCOMPARE(find<QLineEdit>("txtCuts")->maxLength(), 7);
        const QList<std::pair<const char*, const char*>> named{
            {"txtLabel", "Key Label"},          {"txtCuts", "Key Cuts"},
            {"lstDescriptions", "Description"}, {"lstUserList", "Key User"},
            {"lstDepartment", "Department"},    {"lstKeys", "Keys Issued to User"}};
        for (const auto& [name, caption] : named)
            QCOMPARE(find<QWidget>(name)->accessibleName(), QLatin1String(caption));
        QCOMPARE(find<QLabel>("lblListLabel")->text(), QStringLiteral("Keys Issued to User"));
        // Users are listed as "Last First - Department" and sorted, so Brown comes first although
        // inserted last.
        QCOMPARE(entries("lstUserList"), (QStringList{QStringLiteral("Brown Bob - All Staff"),
                                                      QStringLiteral("Jones Ann - PRESALES"),
                                                      QStringLiteral("Smith John - SALES")}));
        QCOMPARE(entries("lstDepartment"),
                 (QStringList{QStringLiteral("All Staff"), QStringLiteral("PRESALES"),
                              QStringLiteral("SALES")}));
        // Only the three descriptions written in init are listed, and they are sorted, not in page
        // order.
        QCOMPARE(entries("lstDescriptions"),
                 (QStringList{QStringLiteral("Boiler house"), QStringLiteral("Boiler room"),
                              QStringLiteral("Store room")}));
    }

    // Centred across the screen, a quarter of the free height from the top; it fits a 1366 x
    // 768 laptop screen, less a panel and its title bar.
    void placement() {
        const QRect free = window_->screen()->availableGeometry();
        const QRect frame = window_->frameGeometry();
        // 60 pixels of the 768 are left for a panel and the title bar, since frameGeometry
        // includes the frame.
        QVERIFY(frame.width() <= 1366 && frame.height() <= 768 - 60);
        QVERIFY(qAbs(frame.center().x() - free.center().x()) <= 1);
        // Expected top gap is a quarter of the spare height: with 728 free and a 400 high frame,
        // (728 - 400) / 4 = 82 pixels below the free area's top. One pixel of slack absorbs
        // rounding.
        QVERIFY(qAbs(frame.top() - free.top() - (free.height() - frame.height()) / 4) <= 1);
    }

    void byLabel_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("cell");
        // An exact search: typing A1 must land on page 3 cell 0, not on A10 at page 1 cell 5.
        QTest::newRow("A1 is not A10") << "A1" << 3 << 0;
        QTest::newRow("A10") << "A10" << 1 << 5;
        // An empty box finds page 1 cell 0, the first cell init left without a label.
        QTest::newRow("empty: first unlabelled") << "" << 1 << 0;
        QTest::newRow("page master") << "PM2" << 2 << 104;
    }
    // Enter in the box presses its Go: the key becomes the current one and the window hides.
    void byLabel() {
        QFETCH(QString, typed);
        QFETCH(int, page);
        QFETCH(int, cell);
        typeAndPress("txtLabel", typed);
        // Exactly one keyFound shows the search succeeded once and was not also repeated through
        // the default button.
        QCOMPARE(found_->count(), 1);
        QCOMPARE(state_.currentPage, page);
        QCOMPARE(state_.currentCell, cell);
        QVERIFY(!window_->isVisible());
        QVERIFY(prompter_.asked.isEmpty());
    }

    void labelNotFound() {
        prompter_.script = {PromptAnswer::Ok};
        // "A" begins both A1 and A10 but is neither, so the search fails, shows the message once
        // and changes nothing.
        find<QLineEdit>("txtLabel")->setText(QStringLiteral("A"));
        QTest::mouseClick(find("cmdFindLable"), Qt::LeftButton);
        QCOMPARE(prompter_.texts(), QStringList{FindKeyDialog::labelMissingMessage()});
        // The not-found message offers only an Ok button.
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::Ok);
        QCOMPARE(FindKeyDialog::labelMissingMessage(),
                 QStringLiteral("That Key ID does not exist in this system."));
        QCOMPARE(found_->count(), 0);
        QVERIFY(window_->isVisible());
        QCOMPARE(state_.currentPage, 1);
    }

    // The master key lies above every page: the user is told before its page is shown.
    void masterKeyByCuts() {
        prompter_.script = {PromptAnswer::Ok};
        // The master key cuts from makeSystem; one Ok is scripted for the notice shown before the
        // key's page is reported.
        typeAndPress("txtCuts", QStringLiteral("654321"));
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("This Key can be found on numerous pages!")});
        QCOMPARE(found_->count(), 1);
        QCOMPARE(state_.currentPage, 64);
        QCOMPARE(state_.currentCell, 107);
        QVERIFY(!window_->isVisible());
    }

    void cutsNotFound_data() {
        QTest::addColumn<QString>("typed");
        // Five digits on a 6-pin system is one pin short, so it cannot match even though it is a
        // prefix of the master key's cuts.
        QTest::newRow("shorter than the pins") << "65432";
        QTest::newRow("no such key") << "999999";
    }
    void cutsNotFound() {
        QFETCH(QString, typed);
        prompter_.script = {PromptAnswer::Ok};
        typeAndPress("txtCuts", typed);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("Those cuts do not exist in this system.")});
        QCOMPARE(found_->count(), 0);
        QVERIFY(window_->isVisible());
    }

    // Without ReadPrintPinning the cuts search is not offered and Enter does nothing.
    void cutsNeedReadPrintPinning() {
        // Permissions are changed before open(), so the window is built with the cuts search
        // withheld.
        state_.permissions.readPrintPinning = false;
        open();
        QVERIFY(!find("cmdFindCuts")->isEnabled());
        // Enter in the cuts box must not run the search either; no keyFound and no prompt follow.
        typeAndPress("txtCuts", QStringLiteral("654321"));
        QCOMPARE(found_->count(), 0);
        QVERIFY(prompter_.asked.isEmpty());
        QVERIFY(find("cmdFindLable")->isEnabled());
        QVERIFY(find("Command1")->isEnabled());
    }

    void byDescription_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("how"); // 0 Go, 1 double click, 2 Enter
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("cell");
        QTest::newRow("Go") << "Boiler room" << 0 << 3 << 0;
        QTest::newRow("double click") << "Store room" << 1 << 1 << 5;
        QTest::newRow("Enter") << "Boiler house" << 2 << 2 << 104;
        // With no row chosen, Go finds page 1 cell 0, not the first listed description ("Boiler
        // house" at page 2 cell 104).
        QTest::newRow("no entry chosen: the first key") << "" << 0 << 1 << 0;
    }
    void byDescription() {
        QFETCH(QString, entry);
        QFETCH(int, how);
        QFETCH(int, page);
        QFETCH(int, cell);
        auto* list = find<QListWidget>("lstDescriptions");
        // Every double-click row must name an entry, since the double click aims at the first
        // selected item.
        if (!entry.isEmpty())
            choose("lstDescriptions", entry);
        if (how == 0) {
            QTest::mouseClick(find("Command1"), Qt::LeftButton);
        } else if (how == 1) {
            const QRect place = list->visualItemRect(list->selectedItems().first());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
        } else {
            // Return is sent to the list itself, not to a line edit.
            QTest::keyClick(list, Qt::Key_Return);
        }
        QCOMPARE(found_->count(), 1);
        QCOMPARE(state_.currentPage, page);
        QCOMPARE(state_.currentCell, cell);
    }

    void unitsByUserAndDepartment_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("units");
        const QString a1 = paddedLabel(QStringLiteral("A1"));
        const QString a10 = paddedLabel(QStringLiteral("A10"));
        // A user's unit reads "user - padded key  unit number", two spaces before the number.
        QTest::newRow("user") << "lstUserList"
                              << "Smith John - SALES"
                              << QStringList{QStringLiteral("Smith John - SALES - ") + a1 +
                                             QStringLiteral("  001")};
        QTest::newRow("user without units") << "lstUserList"
                                            << "Brown Bob - All Staff" << QStringList{};
        // A department's unit reads the other way round: "padded key  unit number - user".
        QTest::newRow("department") << "lstDepartment"
                                    << "SALES"
                                    << QStringList{a1 + QStringLiteral("  001 - Smith John - "
                                                                       "SALES")};
        // Choosing All Staff lists the units of Smith in SALES and Jones in PRESALES, though
        // Brown, its only member, has none.
        QTest::newRow("All") << "lstDepartment"
                             << "All Staff"
                             << QStringList{a1 + QStringLiteral("  001 - Smith John - SALES"),
                                            a10 + QStringLiteral("  002 - Jones Ann - PRESALES")};
    }
    void unitsByUserAndDepartment() {
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QStringList, units);
        // The list name comes from test data as a QString and is converted for the const char*
        // helper.
        choose(list.toLatin1().constData(), entry);
        // The label above the units list and the list's accessible name both follow the chosen
        // entry.
        QCOMPARE(find<QLabel>("lblListLabel")->text(), QStringLiteral("Keys Assigned to ") + entry);
        QCOMPARE(find<QWidget>("lstKeys")->accessibleName(),
                 QStringLiteral("Keys Assigned to ") + entry);
        QCOMPARE(entries("lstKeys"), units);
        QVERIFY(window_->isVisible());
        QCOMPARE(found_->count(), 0);
    }

    // A lost unit is listed with its state and day; found again, it is listed as held.
    void missingUnitShowsSo() {
        // Each call appends one ledger event for unit 001 of A1 held by Smith, stamped with
        // testStamp().
        const auto record = [&](UnitEvent event) {
            appendLedgerEvent(temp_->db(), system_, QStringLiteral("A1"), QStringLiteral("001"),
                              QStringLiteral("Smith John - SALES"), event, testStamp());
        };
        const QString a1 = paddedLabel(QStringLiteral("A1"));
        record(UnitEvent::Lost);
        choose("lstUserList", QStringLiteral("Smith John - SALES"));
        // After Lost, the user's row ends with LOST and the stamp's day in place of a plain
        // listing.
        QCOMPARE(entries("lstKeys"), QStringList{QStringLiteral("Smith John - SALES - ") + a1 +
                                                 QStringLiteral("  001 LOST 2026-12-12")});
        record(UnitEvent::Found);
        // After Found, the department view shows the plain row with no state suffix.
        choose("lstDepartment", QStringLiteral("SALES"));
        QCOMPARE(entries("lstKeys"),
                 QStringList{a1 + QStringLiteral("  001 - Smith John - SALES")});
    }

    // Another program's commits show while the window waits, the user chosen and the units
    // shown read again; what is committed while the window is hidden shows when it is shown.
    void anotherProgramsCommitsShow() {
        choose("lstUserList", QStringLiteral("Smith John - SALES"));
        const auto commitElsewhere = [this](const QString& sql, const QVariantList& binds) {
            // A second connection to the same file, so the window learns of these rows only
            // through its change watching, not through its own connection.
            const Database other = openTheDatabase(temp_->path());
            WriteTransaction writing(other);
            other.exec(sql, binds);
            writing.commit();
        };
        commitElsewhere(
            QStringLiteral("INSERT INTO KeyUsers (UserID, Firstname, Lastname, "
                           "Department, SystemNumber) VALUES (4, ?, ?, ?, ?)"),
            {QStringLiteral("Gail"), QStringLiteral("Green"), QStringLiteral("SALES"), system_});
        commitElsewhere(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                       "SystemNumber) VALUES (3, ?, ?, ?, ?)"),
                        {paddedLabel(QStringLiteral("A10")), QStringLiteral("003"),
                         QStringLiteral("Smith John - SALES"), system_});
        // Allows three watcher polls plus two seconds for the new user to appear.
        QTRY_VERIFY_WITH_TIMEOUT(
            entries("lstUserList").contains(QStringLiteral("Green Gail - SALES")),
            3 * ChangeWatcher::kPollMs + 2000);
        // The list is reloaded but Smith stays the chosen user.
        QCOMPARE(find<QListWidget>("lstUserList")->currentItem()->text(),
                 QStringLiteral("Smith John - SALES"));
        // Smith's units are read again, now 001 and the 003 just committed.
        QCOMPARE(entries("lstKeys").size(), 2);
        QVERIFY(entries("lstKeys").last().endsWith(QStringLiteral("003")));

        window_->hide();
        commitElsewhere(QStringLiteral("UPDATE Patterns SET Description = ? WHERE SystemNumber = ? "
                                       "AND PageNumber = 1 AND Position = 5"),
                        {QStringLiteral("Gate house"), system_});
        // Two polls and a margin pass while hidden, and the descriptions must still show the old
        // text. The reload waits until the window is shown.
        QTest::qWait(2 * ChangeWatcher::kPollMs + 500); // the change is seen while hidden
        QVERIFY(!entries("lstDescriptions").contains(QStringLiteral("Gate house")));
        window_->show();
        QTRY_VERIFY(entries("lstDescriptions").contains(QStringLiteral("Gate house")));
        // The cell's description is replaced, so Store room is gone, not listed beside Gate house.
        QVERIFY(!entries("lstDescriptions").contains(QStringLiteral("Store room")));
        QCOMPARE(found_->count(), 0);
    }

    // Arrow keys choose as a click does; a user chosen again after a department lists again.
    void unitsFollowTheKeyboard() {
        auto* users = find<QListWidget>("lstUserList");
        users->setFocus();
        // Row 0 is Brown (sorted first); Down moves to Jones, whose one unit is A10 002.
        users->setCurrentRow(0);
        QTest::keyClick(users, Qt::Key_Down);
        QCOMPARE(find<QLabel>("lblListLabel")->text(),
                 QStringLiteral("Keys Assigned to Jones Ann - PRESALES"));
        QCOMPARE(entries("lstKeys").size(), 1);
        choose("lstDepartment", QStringLiteral("SALES"));
        // Jones is already the current user row, so the units list must follow the click itself,
        // not a change of current row.
        choose("lstUserList", QStringLiteral("Jones Ann - PRESALES"));
        QCOMPARE(find<QLabel>("lblListLabel")->text(),
                 QStringLiteral("Keys Assigned to Jones Ann - PRESALES"));
    }

    void help() {
        QTest::mouseClick(find("Command3"), Qt::LeftButton);
        // The Help button records one help context.
        QCOMPARE(help_.contexts, QList<int>{110});
        // While f1 exists, F1 in the window is routed to help_; the second, equal context shows F1
        // asks for the same help page as the button.
        F1Help f1(help_);
        QTest::keyClick(find<QLineEdit>("txtLabel"), Qt::Key_F1);
        QCOMPARE(help_.contexts, (QList<int>{110, 110}));
        QVERIFY(window_->isVisible());
    }

    void exitCloses() {
        // The dialog must finish once and emit no keyFound.
        QSignalSpy finished(window_.get(), &QDialog::finished);
        QTest::mouseClick(find("cmdExit"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window_->isVisible());
        QCOMPARE(found_->count(), 0);
    }
};

// The find window as the program uses it: from the main window's Search menu and back.
class TestFindKeyRoad : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<Shell> shell_;
    int system_ = 0;

    QWidget* waitFor(const char* name) {
        // Polls up to 300 times 10 ms, about three seconds, and returns null if the named window
        // never shows.
        for (int i = 0; i < 300; ++i) {
            QWidget* window = shell_->currentWindow();
            // Falls back to the application's active window when the shell's current window is not
            // the one wanted.
            if (!window || window->objectName() != QLatin1String(name))
                window = QApplication::activeWindow();
            if (window && window->objectName() == QLatin1String(name) && window->isVisible())
                return window;
            QTest::qWait(10);
        }
        return nullptr;
    }
    template <typename T = QPushButton> static T* child(QWidget* window, const char* name) {
        // A null window is handled here, so a failed waitFor ends in qFatal naming the control,
        // not a crash.
        T* widget = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QWidget* openMain() {
        temp_->db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme')"));
        // Each test gets its own Shell on its own temporary database, built after the CompanyInfo
        // row is written.
        shell_ = std::make_unique<Shell>(Shell::Options{temp_->path(), 0, false, {}}, services());
        shell_->start();
        // Logs on as Administrator, opens the file, and returns the main window; any step that
        // never appears makes it return null, which callers check.
        QWidget* logon = waitFor("frmLogon");
        if (!logon)
            return nullptr;
        child<QLineEdit>(logon, "txtUserName")->setText(QStringLiteral("Administrator"));
        child<QLineEdit>(logon, "txtPassword")->setText(QStringLiteral("admin"));
        QTest::mouseClick(child(logon, "cmdLogon"), Qt::LeftButton);
        QWidget* open = waitFor("frmOpenFile");
        if (!open)
            return nullptr;
        QTest::mouseClick(child(open, "cmdOpen"), Qt::LeftButton);
        return waitFor("frmMain");
    }
    FindKeyDialog* search(QWidget* main) {
        QAction* item = main->findChild<QAction*>(QStringLiteral("mnuFind"));
        // A missing or disabled Search item yields null, not a click on nothing.
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        // qobject_cast also yields null if the window named frmFindKey is not a FindKeyDialog.
        return qobject_cast<FindKeyDialog*>(waitFor("frmFindKey"));
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = makeSystem(temp_->db());
        // The key these tests search for: OFFICE at page 5 cell 17.
        label(temp_->db(), system_, 5, 17, QStringLiteral("OFFICE"), QStringLiteral("Office"));
        prompter_ = ScriptedPrompter{};
    }
    void cleanup() {
        // The shell goes before the prompt check, so prompts raised while it shuts down are
        // counted.
        shell_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // A found key is shown selected on its page; the window waits, hidden, with what the user
    // typed, for the next search. Exit ends it, and the next search starts afresh.
    void hiddenBetweenSearchesEndedByExit() {
        QWidget* main = openMain();
        QVERIFY(main);
        // QPointer turns null once the dialog is deleted, which lets the test tell a hidden dialog
        // from an ended one.
        QPointer<FindKeyDialog> first = search(main);
        QVERIFY(first);
        // The main window is hidden while the find window is open.
        QVERIFY(!main->isVisible());

        child<QLineEdit>(first, "txtLabel")->setText(QStringLiteral("OFFICE"));
        child<QLineEdit>(first, "txtCuts")->setText(QStringLiteral("12"));
        QTest::mouseClick(child(first, "cmdFindLable"), Qt::LeftButton);
        // After a find the main window returns and the dialog is hidden, not deleted.
        QVERIFY(waitFor("frmMain"));
        QVERIFY(first);
        QVERIFY(!first->isVisible());
        QCOMPARE(shell_->state().currentPage, 5);
        QCOMPARE(shell_->state().currentCell, 17);
        QCOMPARE(child<QLineEdit>(main, "lblCurrentPage")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(main, "txtKeyID")->text(), QStringLiteral("OFFICE"));
        // The cell at 17 must be in the kActive state, compared after taking the remainder by
        // kWithId.
        QCOMPARE(child<PageView>(main, "pageView")->stateOf(17) % kWithId, int(kActive));

        // A second search reuses the hidden dialog, with both boxes still holding what was typed.
        QCOMPARE(search(main), first.data());
        QCOMPARE(child<QLineEdit>(first, "txtLabel")->text(), QStringLiteral("OFFICE"));
        QCOMPARE(child<QLineEdit>(first, "txtCuts")->text(), QStringLiteral("12"));
        QVERIFY(!main->isVisible());

        QTest::mouseClick(child(first, "cmdExit"), Qt::LeftButton);
        QVERIFY(waitFor("frmMain"));
        // Exit deletes the dialog, possibly later, so the check is retried until the pointer
        // clears.
        QTRY_VERIFY(!first);
        FindKeyDialog* second = search(main);
        QVERIFY(second);
        // The new dialog starts with empty boxes.
        QVERIFY(child<QLineEdit>(second, "txtLabel")->text().isEmpty());
        second->close(); // the close box ends it as Exit does
        QVERIFY(waitFor("frmMain"));
    }

    // The hidden window belongs to the open system: opening another ends it.
    void leavingTheSystemEndsTheHiddenWindow() {
        QWidget* main = openMain();
        QVERIFY(main);
        QPointer<FindKeyDialog> find = search(main);
        QVERIFY(find);
        child<QLineEdit>(find, "txtLabel")->setText(QStringLiteral("OFFICE"));
        QTest::mouseClick(child(find, "cmdFindLable"), Qt::LeftButton);
        QVERIFY(waitFor("frmMain"));
        QVERIFY(find);
        // Opening another file while the dialog is hidden must delete it.
        main->findChild<QAction*>(QStringLiteral("mnuFileOpen"))->trigger();
        QVERIFY(waitFor("frmOpenFile"));
        QTRY_VERIFY(!find);
    }

    // A label typed in the main window belongs to the key it was typed for, whatever the
    // search finds next.
    void pendingLabelStaysWithItsKey() {
        QWidget* main = openMain();
        QVERIFY(main);
        // FRONT is typed in the main window for the current key, page 1 cell 0, and not saved
        // before the search.
        child<QLineEdit>(main, "txtKeyID")->setText(QStringLiteral("FRONT"));
        FindKeyDialog* find = search(main);
        QVERIFY(find);
        child<QLineEdit>(find, "txtLabel")->setText(QStringLiteral("OFFICE"));
        QTest::mouseClick(child(find, "cmdFindLable"), Qt::LeftButton);
        QVERIFY(waitFor("frmMain"));
        // FRONT is saved to page 1 cell 0, the key it was typed for, before the view moves to
        // OFFICE.
        QCOMPARE(test::count(temp_->db(),
                             QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE PageNumber = 1 "
                                            "AND Position = 0 AND Label = ?"),
                             {paddedLabel(QStringLiteral("FRONT"))}),
                 1);
        QCOMPARE(test::count(temp_->db(),
                             QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE PageNumber = 5 "
                                            "AND Position = 17 AND Label = ?"),
                             {paddedLabel(QStringLiteral("OFFICE"))}),
                 1);
        // The main window's box then shows the found key's label.
        QCOMPARE(child<QLineEdit>(main, "txtKeyID")->text(), QStringLiteral("OFFICE"));
    }
};

BRASSMARK_TEST_MAIN(TestFindKeyWindow)
BRASSMARK_TEST_MAIN(TestFindKeyRoad)

#include "tst_findkeydialog.moc"
