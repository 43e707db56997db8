/*
 * Drives the doors window the way a user would, on a fresh temporary database, with prompts
 * answered from a scripted prompter and help requests recorded. initTestCase builds one small door
 * system once, with labelled change keys and a master. init then resets the Doors table to three
 * rows, resets the state, prompter and help record, and opens a new window, so every test starts
 * from the same lists. cleanup destroys the window and then requires the prompter's unexpected
 * count to be zero. Second connections opened on the same file act as another program, and the
 * last test goes from logon through the shell's main window into the doors window.
 */
#include "keysystem/LabelText.h"
#include "platform/Controls.h"
#include "platform/HelpWindow.h"
#include "shell/Shell.h"
#include "store/ChangeWatcher.h"
#include "support/DoorFixtures.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/Doors.h"
#include "tracking/DoorsWindow.h"
#include "users/Rights.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The four change-key labels given to the system. listsAtOpening relies on this order already
// being the sorted order of the key list, and the tests pick keys from it by label.
const QStringList kKeys = {QStringLiteral("A1"), QStringLiteral("A10"), QStringLiteral("B"),
                           QStringLiteral("C-2")};

// Collects each row's display text in list order, so a whole list can be compared in one QCOMPARE.
// An empty list gives an empty QStringList.
QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Reads only the combo's items, not its edit text, which the tests read through currentText
// instead.
QStringList comboTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Builds a row as the Assigned Doors list shows it: the padded label followed at once by the
// description, with no key column. For example, entryOf("d2", "Small store") is A10's only row in
// deleteAsks.
QString entryOf(const char* label, const char* description) {
    return paddedLabel(QString::fromUtf8(label)) + QString::fromUtf8(description);
}

// A row of All Doors: the label, the key it is keyed to (blank for none), the description.
QString doorRow(const char* label, const char* key, const char* description) {
    // The key column is left-justified to one more than kLabelWidth so the description lines up.
    // An empty key gives a column of blanks only.
    return paddedLabel(QString::fromUtf8(label)) +
           QString::fromUtf8(key).leftJustified(kLabelWidth + 1, u' ') +
           QString::fromUtf8(description);
}

// Whether a list holds a row for the door of exactly this label ending in the description.
bool listsDoor(const QListWidget* list, const QString& label, const QString& description) {
    // Matches on the row's kRecordRole data rather than its text, so a door is found by its exact,
    // case-sensitive label. The description is matched as a suffix because the text carries the
    // key column before it.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(kRecordRole).toString() == label &&
            list->item(i)->text().endsWith(description))
            return true;
    return false;
}

// Turns a brace list of UTF-8 literals into a QStringList, used for expected focus orders and
// combo contents.
QStringList texts(std::initializer_list<const char*> list) {
    QStringList all;
    for (const char* text : list)
        all << QString::fromUtf8(text);
    return all;
}

} // namespace

// The doors window driven as a user would: controls found by their names, prompts scripted.
class tst_doorswindow : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Id of the door system created once in initTestCase. Every insert, lookup and save below is
    // made against it, and init puts it in state_.currentSystem.
    int system_ = 0;
    // Each open() assigns a new window here. The new one is built first and then the previous one
    // is destroyed. cleanup resets it before checking the prompter.
    std::unique_ptr<DoorsWindow> window_;

    const Database& db() { return temp_->db(); }

    // Looks a control up by object name among the window's descendants. A missing name aborts the
    // whole run with qFatal, because every later step would dereference the null pointer.
    template <typename T> T* find(const char* name) {
        T* widget = window_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QComboBox* labelBox() { return find<QComboBox>("cmbDoorLabel"); }
    QLineEdit* location() { return find<QLineEdit>("txtDoorLocation"); }
    QLineEdit* description() { return find<QLineEdit>("txtDoorDescription"); }
    QListWidget* keys() { return find<QListWidget>("lstKeyIDs"); }
    QListWidget* allDoors() { return find<QListWidget>("lstAllDoors"); }
    QListWidget* keyedDoors() { return find<QListWidget>("lstKeyedDoors"); }
    QPushButton* push(const char* name) { return find<QPushButton>(name); }

    // The window is built on the fixture's state, prompter and help record, so tests change
    // permissions or scripts before calling this. Waiting until the window is active lets focus
    // and key events reach it.
    void open() {
        window_ = std::make_unique<DoorsWindow>(db(), state_, prompter_, help_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // Sets the text directly, without key events and without the combo's activated signal.
    // pickFillsTheBoxes emits that signal by hand when it wants a pick.
    void typeDoor(const QString& label, const QString& where, const QString& what) {
        labelBox()->setEditText(label);
        location()->setText(where);
        description()->setText(what);
    }
    // The mouse click goes through the button's enabled state, unlike the forced click() calls in
    // gating.
    void saveDoorTyped(const QString& label, const QString& where, const QString& what) {
        typeDoor(label, where, what);
        QTest::mouseClick(push("cmdSave"), Qt::LeftButton);
    }
    // Selects the row of a list whose record is the door of exactly this label, or the key of
    // this label.
    QListWidgetItem* select(QListWidget* list, const QString& label) {
        // Stops at the first row whose record is the plain label or its paddedLabel form, so one
        // helper serves the key list as well as both door lists.
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const QString record = item->data(kRecordRole).toString();
            if (record == label || record == paddedLabel(label)) {
                // Scrolling first gives the row a visible rect, which doubleClick needs for its
                // click point.
                list->scrollToItem(item);
                list->setCurrentItem(item);
                return item;
            }
        }
        // Returns null with only a warning. Callers that go on to use the item therefore need the
        // row to exist.
        qWarning("no entry %s", qPrintable(label));
        return nullptr;
    }
    // As the mouse does it: the first click selects, the second is the double-click.
    void doubleClick(QListWidget* list, QListWidgetItem* item) {
        // The centre of the row in viewport coordinates. The events go to the viewport because
        // that is where a list view receives mouse input.
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Acts on the door selected in a list as the user chooses to.
    void act(const QString& how, QListWidget* list, const char* button) {
        // The value comes from the assignAndRemove data rows. Anything other than "button" or
        // "double-click" falls through to Enter on the list.
        if (how == QLatin1String("button")) {
            QTest::mouseClick(push(button), Qt::LeftButton);
        } else if (how == QLatin1String("double-click")) {
            // Acts on the list's current row, so the caller must have selected one first.
            doubleClick(list, list->currentItem());
        } else {
            // The list is given focus first so the Return key is handled as if the user pressed it
            // there.
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        }
    }

private Q_SLOTS:
    // Runs once. The key and master labels set here persist across tests, because init clears only
    // the Doors table.
    void initTestCase() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = smallDoorSystem(db());
        labelChangeKeys(db(), system_, kKeys);
        labelFirstMaster(db(), system_, QStringLiteral("M"));
    }
    void init() {
        // Every test starts from the same doors. Door 3 is "D2" with a blank key, door 1 is "d2"
        // keyed to A10, and door 9's label begins with two blanks. The numbers are out of order so
        // the counter can be checked: listsAtOpening expects 3, and the first save gets 10.
        db().exec(QStringLiteral("DELETE FROM Doors"));
        insertDoorRow(db(), system_, doorIdOf(system_, 3), QStringLiteral("D2"),
                      QStringLiteral("        "), QStringLiteral("Store"));
        insertDoorRow(db(), system_, doorIdOf(system_, 1), QStringLiteral("d2"),
                      QStringLiteral("A10         "), QStringLiteral("Small store"));
        insertDoorRow(db(), system_, doorIdOf(system_, 9), QStringLiteral("  hidden"));
        // Fresh state with every permission. gating and deleteNeedsDoorRows change this and call
        // open again.
        state_ = AppState{};
        state_.currentSystem = system_;
        state_.permissions = Permissions::all();
        // A new prompter with no script, so answers and recorded prompts do not carry over from
        // the previous test.
        prompter_ = ScriptedPrompter{};
        help_.contexts.clear();
        open();
    }
    void cleanup() {
        window_.reset();
        // Runs after the window is gone. A test that raised a prompt it did not script fails here.
        QCOMPARE(prompter_.unexpected, 0);
    }

    // Rows of label object name and the exact caption the user reads.
    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("door label") << "lblDoorLabel"
                                    << "Door Label";
        QTest::newRow("location") << "lblDoorLocation"
                                  << "Door Location";
        QTest::newRow("description") << "lblDoorDescription"
                                     << "Door Description";
        QTest::newRow("keys") << "lblKeyIDs"
                              << "All keyable Key ID's";
        QTest::newRow("doors") << "lblAllDoors"
                               << "All Doors";
        QTest::newRow("assigned") << "lblKeyedDoors"
                                  << "Assigned Doors";
        QTest::newRow("instruction") << "Label3"
                                     << "Assign Doors to Key IDs by Selecting a Key ID, a Door "
                                        "ID and then Clicking the Add To >> button.";
    }
    // Every caption as the user reads it, and each names its control for screen readers.
    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto* label = window_->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QVERIFY(label->isVisible());
        // A label with a buddy must pass its caption to the buddy as its accessible name. Only
        // Label3, the instruction line, may have no buddy.
        if (label->buddy())
            QCOMPARE(label->buddy()->accessibleName(), text);
        else
            QCOMPARE(name, QStringLiteral("Label3"));
    }

    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessible");
        QTest::newRow("delete") << "cmdDelete"
                                << "&Delete"
                                << "Delete";
        QTest::newRow("save") << "cmdSave"
                              << "&Save"
                              << "Save";
        QTest::newRow("add to") << "cmdAssignTo"
                                << "Add &To >>"
                                << "Add To";
        QTest::newRow("remove") << "cmdRemoveFrom"
                                << "<< &Remove"
                                << "Remove";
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
        auto* button = window_->findChild<QPushButton*>(name);
        QVERIFY(button);
        // Captions carry & for the keyboard mnemonic, while accessible names are the plain words.
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->accessibleName(), accessible);
        QVERIFY(!button->autoDefault()); // Enter in a box presses nothing behind the user's back
    }

    void window() {
        QCOMPARE(window_->objectName(), QStringLiteral("frmDoors"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Doors"));
        // The limits the stored columns are typed to, checked on the boxes themselves.
        QCOMPARE(location()->maxLength(), 50);
        QCOMPARE(description()->maxLength(), 60);
        // The description says what is left of its 60 characters as it is typed.
        auto* left = find<QLabel>("txtDoorDescriptionLeft");
        QCOMPARE(left->text(), QStringLiteral("60 characters left"));
        // Types 65 characters, five more than the limit. This proves maxLength cuts the typing at
        // 60 and the counter stops at "No characters left".
        QTest::keyClicks(description(), QString(65, u'x'));
        QCOMPARE(description()->text().size(), 60);
        QCOMPARE(left->text(), QStringLiteral("No characters left"));
        description()->clear();
        QVERIFY(labelBox()->isEditable());
        // The whole frame must fit a 1366 by 768 screen with 60 pixels of height to spare. The
        // failure message shows the measured size.
        const QSize size = window_->frameGeometry().size();
        QVERIFY2(size.width() <= 1366 && size.height() <= 768 - 60,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Every control is reached with Tab, in reading order.
        QStringList reached;
        // Focus starts on the label box. An editable combo hands focus to its inner line edit,
        // which is why the loop maps that edit back to the combo's name.
        labelBox()->setFocus(Qt::TabFocusReason);
        // Twelve presses, one per expected control. Each Tab is sent to whichever widget holds
        // focus at that step.
        for (int i = 0; i < 12; ++i) {
            QWidget* focused = QApplication::focusWidget();
            reached << (focused == labelBox()->lineEdit() ? labelBox()->objectName()
                                                          : focused->objectName());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(reached, texts({"cmbDoorLabel", "txtDoorLocation", "txtDoorDescription", "cmdSave",
                                 "cmdDelete", "lstKeyIDs", "lstAllDoors", "cmdAssignTo",
                                 "cmdRemoveFrom", "lstKeyedDoors", "cmdHelp", "cmdDone"}));
    }

    // The lists at opening: sorted without regard to capitals, keys without masters or unlabelled
    // keys, doors without the one whose label begins with two blanks; the label box empty.
    void listsAtOpening() {
        // Each key row is the padded label followed by "Key " and the label again.
        QStringList keyEntries;
        for (const QString& key : kKeys)
            keyEntries << paddedLabel(key) + QStringLiteral("Key ") + key;
        QCOMPARE(itemTexts(keys()), keyEntries); // already in sorted order
        QCOMPARE(itemTexts(allDoors()),
                 (QStringList{doorRow("d2", "A10", "Small store"), doorRow("D2", "", "Store")}));
        QCOMPARE(comboTexts(labelBox()), texts({"D2", "d2"}));
        QCOMPARE(labelBox()->currentText(), QString());
        QVERIFY(keyedDoors()->count() == 0);
        QCOMPARE(state_.doorCounter, 3); // the listed doors' highest number, not the hidden 9
    }

    // Save adds a door with the next number and keyed to no key; saving its label again
    // updates it with what was typed (leaving the label box does not refill the boxes). The
    // lists show it, the boxes empty and the label box takes the focus.
    void saveAddsThenUpdates() {
        saveDoorTyped(QStringLiteral("Gate"), QStringLiteral("North"), QStringLiteral("Iron"));
        // findDoor gives an empty optional when no row has this exact label.
        std::optional<DoorRecord> door = findDoor(db(), system_, QStringLiteral("Gate"));
        QVERIFY(door);
        QCOMPARE(door->doorId, doorIdOf(system_, 10)); // above the hidden door's 9
        // A new door is stored with a blank cuts label, meaning it is keyed to no key.
        QCOMPARE(door->cutsLabel, QStringLiteral("        "));
        QVERIFY(itemTexts(allDoors()).contains(doorRow("Gate", "", "Iron")));
        QCOMPARE(comboTexts(labelBox()), texts({"D2", "d2", "Gate"})); // capitals do not sort
        QCOMPARE(labelBox()->currentText(), QString());
        QCOMPARE(location()->text(), QString());
        QVERIFY(labelBox()->hasFocus());

        saveDoorTyped(QStringLiteral("Gate"), QStringLiteral("South"), QStringLiteral("Steel"));
        // The second save of "Gate" must update the row, so exactly one row has that label.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Doors WHERE DoorLabel = ?"),
                       {QStringLiteral("Gate")}),
                 1);
        door = findDoor(db(), system_, QStringLiteral("Gate"));
        QCOMPARE(door->location, QStringLiteral("South"));
        // The update keeps the door number it got on the first save.
        QCOMPARE(door->doorId, doorIdOf(system_, 10));
        // No prompt appears, because nothing changed the door between the two saves.
        QVERIFY(prompter_.asked.isEmpty());
    }

    // Picking a door fills its boxes: labels differing in capitals are different doors.
    void pickFillsTheBoxes_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        QTest::newRow("D2") << "D2"
                            << "Store";
        QTest::newRow("d2") << "d2"
                            << "Small store";
    }
    void pickFillsTheBoxes() {
        QFETCH(QString, label);
        QFETCH(QString, description);
        // The search is exact and case-sensitive, because D2 and d2 are both items and must each
        // pick their own door.
        const int index = labelBox()->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY(index >= 0);
        // setCurrentIndex does not emit activated, which Qt emits only for user picks. The test
        // emits it so the window's pick handling runs.
        labelBox()->setCurrentIndex(index);
        Q_EMIT labelBox()->activated(index);
        QCOMPARE(this->description()->text(), description);
    }

    // The door being edited was changed or deleted by another program since it was picked: the
    // user is told what it now reads and nothing is stored; the lists show the doors as they
    // are, the typed values stay, and saving them again stores them (a deleted door anew). A
    // change into just what was typed replaces nothing: stored at once.
    void anEditOfADoorChangedElsewhereIsNotStoredUnseen_data() {
        QTest::addColumn<QString>("otherLocation"); // null: the other program deletes the door
        QTest::addColumn<QString>("otherDescription");
        QTest::addColumn<QString>("message"); // empty: stored without a word
        QTest::newRow("location changed")
            << "Attic"
            << "Store"
            << "Another program has changed this door since it was shown here: it now reads "
               "location \"Attic\", description \"Store\". Nothing was stored; store again to "
               "replace that with what you typed.";
        QTest::newRow("description changed")
            << ""
            << "Shop"
            << "Another program has changed this door since it was shown here: it now reads "
               "location \"\", description \"Shop\". Nothing was stored; store again to "
               "replace that with what you typed.";
        // A null location and description mark the row where the other program deletes the door.
        QTest::newRow("deleted") << QString() << QString()
                                 << "Another program has deleted this door since it was shown "
                                    "here. Nothing was stored; store again to add it anew with "
                                    "what you typed.";
        // The other program stores exactly Cellar/Wine, the values typed below, so no message is
        // expected.
        QTest::newRow("changed into what was typed") << "Cellar"
                                                     << "Wine" << QString();
    }
    void anEditOfADoorChangedElsewhereIsNotStoredUnseen() {
        QFETCH(QString, otherLocation);
        QFETCH(QString, otherDescription);
        QFETCH(QString, message);
        // "D2" is the door with the blank key and description Store, as init stores it.
        const QString label = QStringLiteral("D2");
        const int index = labelBox()->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
        labelBox()->setCurrentIndex(index);
        Q_EMIT labelBox()->activated(index);
        QCOMPARE(description()->text(), QStringLiteral("Store"));
        // These typed values are what the window will try to store, and what the last data row's
        // other program also writes.
        location()->setText(QStringLiteral("Cellar"));
        description()->setText(QStringLiteral("Wine"));
        {
            // A second connection logged on to the same file. The block closes it before the
            // window saves. counter is a throwaway door counter for saveDoor.
            const Database other = openLoggedOn(temp_->path());
            int counter = 0;
            if (otherLocation.isNull())
                QVERIFY(deleteDoor(other, system_, label));
            else
                saveDoor(other, system_, {label, otherLocation, otherDescription}, counter);
        }
        // Only rows that expect the warning script an answer. The silent row must store without
        // any prompt.
        if (!message.isEmpty())
            prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(push("cmdSave"), Qt::LeftButton);

        // Reads the stored door as "location/description", or an empty string when the door no
        // longer exists.
        const auto stored = [this, &label] {
            const std::optional<DoorRecord> door = findDoor(db(), system_, label);
            return door ? door->location + u'/' + door->description : QString();
        };
        if (!message.isEmpty()) {
            QCOMPARE(prompter_.texts(), QStringList{message});
            QCOMPARE(prompter_.asked.first().icon, PromptIcon::Warning);
            // After the refusal, the stored row is whatever the other program left.
            QCOMPARE(stored(),
                     otherLocation.isNull() ? QString() : otherLocation + u'/' + otherDescription);
            // All Doors now shows the other program's description, or no D2 row at all after a
            // deletion.
            QCOMPARE(listsDoor(allDoors(), label, otherDescription), !otherLocation.isNull());
            QCOMPARE(labelBox()->currentText(), label);
            QCOMPARE(location()->text(), QStringLiteral("Cellar"));
            QCOMPARE(description()->text(), QStringLiteral("Wine"));
            // Saving again stores the typed values, either over the changed door or as a new door
            // after the deletion.
            QTest::mouseClick(push("cmdSave"), Qt::LeftButton);
        }
        // Across both saves there is at most one warning, and none when the other change matched
        // the typing.
        QCOMPARE(prompter_.asked.size(), message.isEmpty() ? 0 : 1);
        QCOMPARE(stored(), QStringLiteral("Cellar/Wine"));
        QCOMPARE(
            count(db(), QStringLiteral("SELECT COUNT(*) FROM Doors WHERE DoorLabel = ?"), {label}),
            1);
        // The refreshed list shows the stored description.
        QVERIFY(listsDoor(allDoors(), QStringLiteral("D2"), QStringLiteral("Wine")));
        // A successful save empties the boxes.
        QCOMPARE(location()->text(), QString());
    }

    // Another program's commits show in the lists while the window waits: a door it added and
    // keyed to the chosen key. The entries chosen, the focus and what was typed stay.
    void anotherProgramsCommitsShowWhileWaiting() {
        select(keys(), QStringLiteral("A1"));
        select(allDoors(), QStringLiteral("D2"));
        typeDoor(QStringLiteral("D9"), QStringLiteral("Typed"), QStringLiteral("Not yet stored"));
        location()->setFocus();
        // A1's assigned list before the other program keys its new door to A1.
        const QStringList keyedBefore = itemTexts(keyedDoors());
        {
            const Database other = openLoggedOn(temp_->path());
            int counter = 0;
            saveDoor(other, system_,
                     {QStringLiteral("D7"), QStringLiteral("Roof"), QStringLiteral("Hatch")},
                     counter);
            // assignDoors reports one door keyed.
            QCOMPARE(assignDoors(other, system_, QStringLiteral("D7"), QStringLiteral("A1")), 1);
        }
        // Waits up to three polling intervals of the change watcher, plus two seconds, for the
        // other program's commit to appear.
        QTRY_VERIFY_WITH_TIMEOUT(itemTexts(allDoors()).contains(doorRow("D7", "A1", "Hatch")),
                                 3 * ChangeWatcher::kPollMs + 2000);
        // A1's assigned list gains exactly the door the other program keyed.
        QCOMPARE(itemTexts(keyedDoors()).size(), keyedBefore.size() + 1);
        QVERIFY(comboTexts(labelBox()).contains(QStringLiteral("D7")));
        // The key and door chosen before the refresh are still the current rows.
        QVERIFY(sameLabel(keys()->currentItem()->text(), QStringLiteral("A1")));
        QVERIFY(sameLabel(allDoors()->currentItem()->text(), QStringLiteral("D2")));
        QCOMPARE(labelBox()->currentText(), QStringLiteral("D9"));
        QCOMPARE(location()->text(), QStringLiteral("Typed"));
        QCOMPARE(description()->text(), QStringLiteral("Not yet stored"));
        // Focus is still in the location box where the test put it.
        QCOMPARE(QApplication::focusWidget(), location());
        QVERIFY(prompter_.asked.isEmpty());
    }

    // Labels no list could show: empty, all blanks, and two leading blanks, the form that hides
    // door 9.
    void saveRefusals_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("two blanks first") << "  Gate";
    }
    // A door no list could show is refused with the reason; nothing is stored.
    void saveRefusals() {
        QFETCH(QString, label);
        prompter_.script = {PromptAnswer::Ok};
        saveDoorTyped(label, QStringLiteral("North"), QStringLiteral("Iron"));
        // doorLabelRefusal builds the expected reason text for each label.
        QCOMPARE(prompter_.texts(), QStringList{doorLabelRefusal(label)});
        // Still only the three doors from init.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Doors")), 3);
        QCOMPARE(location()->text(), QStringLiteral("North")); // the typing is kept
    }

    void deleteAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Delete asks first; Yes deletes the door with its assignment, No leaves everything.
    void deleteAsks() {
        QFETCH(bool, yes);
        select(keys(), QStringLiteral("A10"));
        // Precondition: d2 is the one door keyed to A10.
        QCOMPARE(itemTexts(keyedDoors()), QStringList{entryOf("d2", "Small store")});
        // The label is typed rather than picked.
        labelBox()->setEditText(QStringLiteral("d2"));
        prompter_.script = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        QTest::mouseClick(push("cmdDelete"), Qt::LeftButton);
        QCOMPARE(prompter_.asked.size(), 1);
        QCOMPARE(prompter_.asked[0].text, QStringLiteral("Are you sure you want to delete d2?"));
        QCOMPARE(prompter_.asked[0].buttons, PromptButtons::YesNo);
        // d2 is gone only after Yes. D2, which differs only in capitals, is left in place either
        // way.
        QCOMPARE(bool(findDoor(db(), system_, QStringLiteral("d2"))), !yes);
        QVERIFY(findDoor(db(), system_, QStringLiteral("D2")));
        // All Doors and A10's assigned list lose d2 only after Yes.
        QCOMPARE(itemTexts(allDoors()).size(), yes ? 1 : 2);
        QCOMPARE(keyedDoors()->count(), yes ? 0 : 1);
    }

    void deleteNeedsADoor_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << DoorsWindow::noDoorToDeleteMessage();
        QTest::newRow("unknown") << "Gate"
                                 << DoorsWindow::noSuchDoorMessage(QStringLiteral("Gate"));
        // "D2 " with a trailing blank is not D2: the label is matched exactly, without trimming.
        QTest::newRow("exactly the label")
            << "D2 " << DoorsWindow::noSuchDoorMessage(QStringLiteral("D2 "));
    }
    void deleteNeedsADoor() {
        QFETCH(QString, label);
        QFETCH(QString, message);
        labelBox()->setEditText(label);
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(push("cmdDelete"), Qt::LeftButton);
        QCOMPARE(prompter_.texts(), QStringList{message});
        // A refused delete leaves all three doors.
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Doors")), 3);
    }

    void assignAndRemove_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("buttons") << "button";
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("Enter") << "Enter";
    }
    // A door keyed to A1 shows in A1's list only; it moves when keyed to A10; removing it
    // leaves it keyed to no key.
    void assignAndRemove() {
        QFETCH(QString, how);
        select(keys(), QStringLiteral("A1"));
        select(allDoors(), QStringLiteral("D2"));
        // Each data row keys the door by a different path: the button, a double-click, or Enter on
        // All Doors.
        act(how, allDoors(), "cmdAssignTo");
        QCOMPARE(itemTexts(keyedDoors()), QStringList{entryOf("D2", "Store")});
        // The key is stored as its padded label in the door's cuts label.
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D2")), QStringLiteral("A1          "));

        // The All Doors row now shows A1 in its key column.
        QCOMPARE(select(allDoors(), QStringLiteral("D2"))->text(), doorRow("D2", "A1", "Store"));

        // Moving it to A10 asks first; No leaves it on A1.
        const QString question = QStringLiteral("The door \"D2\" is keyed to A1. Key it to A10 "
                                                "instead?");
        // With A10 chosen and D2 already keyed to A1, the same action asks before moving the door.
        select(keys(), QStringLiteral("A10"));
        select(allDoors(), QStringLiteral("D2"));
        prompter_.script = {PromptAnswer::No};
        act(how, allDoors(), "cmdAssignTo");
        QCOMPARE(prompter_.texts(), QStringList{question});
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D2")), QStringLiteral("A1          "));
        // A fresh prompter clears the recorded question, so the next check sees only the question
        // asked for the Yes answer.
        prompter_ = ScriptedPrompter{};
        prompter_.script = {PromptAnswer::Yes};
        // The same key and door are still selected, so this repeats the move and is answered Yes.
        act(how, allDoors(), "cmdAssignTo");
        QCOMPARE(prompter_.texts(), QStringList{question});
        prompter_ = ScriptedPrompter{};
        // A10's list now holds d2 from init and the moved D2.
        QCOMPARE(itemTexts(keyedDoors()),
                 (QStringList{entryOf("d2", "Small store"), entryOf("D2", "Store")}));
        select(keys(), QStringLiteral("A1"));
        // The move leaves D2 in no other key's list.
        QCOMPARE(keyedDoors()->count(), 0);

        select(keys(), QStringLiteral("A10"));
        select(keyedDoors(), QStringLiteral("D2"));
        act(how, keyedDoors(), "cmdRemoveFrom");
        QCOMPARE(itemTexts(keyedDoors()), QStringList{entryOf("d2", "Small store")});
        // Removing stores a blank cuts label.
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D2")), QStringLiteral("       "));
        // The prompter was reset after the Yes, so this shows that removing asked nothing.
        QVERIFY(prompter_.asked.isEmpty());
    }

    // Two doors whose labels share their first 12 columns are two doors: each shows whole, is
    // keyed alone and loses its key alone.
    void doorsAlikeOnTwelveColumnsAreTwoDoors() {
        // Two labels that share their first 12 columns and differ only after them.
        saveDoorTyped(QStringLiteral("Building A Room 101"), QString(), QStringLiteral("Office"));
        saveDoorTyped(QStringLiteral("Building A Room 102"), QString(), QStringLiteral("Office"));
        // The row shows the whole label, then a blank, then a blank key column of kLabelWidth + 1
        // characters.
        QVERIFY(itemTexts(allDoors())
                    .contains(QStringLiteral("Building A Room 101 ") +
                              QString(kLabelWidth + 1, u' ') + QStringLiteral("Office")));
        select(keys(), QStringLiteral("B"));
        // select returns the row so it can be double-clicked. With key B chosen, the double-click
        // keys only Room 101.
        doubleClick(allDoors(), select(allDoors(), QStringLiteral("Building A Room 101")));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 101")),
                 QStringLiteral("B           "));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 102")),
                 QStringLiteral("        "));
        // An assigned row is the whole label, one blank and the description.
        QCOMPARE(itemTexts(keyedDoors()),
                 QStringList{QStringLiteral("Building A Room 101 Office")});

        // Room 102 goes to C-2, then Room 101 is taken off B by a double-click in B's assigned
        // list.
        select(keys(), QStringLiteral("C-2"));
        doubleClick(allDoors(), select(allDoors(), QStringLiteral("Building A Room 102")));
        select(keys(), QStringLiteral("B"));
        doubleClick(keyedDoors(), select(keyedDoors(), QStringLiteral("Building A Room 101")));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 101")),
                 QStringLiteral("       "));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("Building A Room 102")),
                 QStringLiteral("C-2         "));
        QVERIFY(prompter_.asked.isEmpty());
    }

    void oneCharacterLabels() {
        // A one-character label is padded to the label column in the assigned list, and is keyed
        // and unkeyed like any other.
        saveDoorTyped(QStringLiteral("X"), QString(), QStringLiteral("Side"));
        select(keys(), QStringLiteral("B"));
        doubleClick(allDoors(), select(allDoors(), QStringLiteral("X")));
        QCOMPARE(itemTexts(keyedDoors()), QStringList{QStringLiteral("X           Side")});
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("X")), QStringLiteral("B           "));
        doubleClick(keyedDoors(), select(keyedDoors(), QStringLiteral("X")));
        QCOMPARE(keyedDoors()->count(), 0);
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("X")), QStringLiteral("       "));
    }

    void needsSelections_data() {
        QTest::addColumn<bool>("key");
        QTest::addColumn<bool>("door");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("add: no key")
            << false << true << "cmdAssignTo" << DoorsWindow::noKeySelectedMessage();
        QTest::newRow("add: no door")
            << true << false << "cmdAssignTo" << DoorsWindow::noDoorSelectedMessage();
        QTest::newRow("remove: no door")
            << true << false << "cmdRemoveFrom" << DoorsWindow::noAssignedDoorSelectedMessage();
    }
    // Without a key the door would silently lose its key: every action says what it misses.
    void needsSelections() {
        QFETCH(bool, key);
        QFETCH(bool, door);
        QFETCH(QString, button);
        QFETCH(QString, message);
        // Each row leaves out the key or the door selection before pressing the button.
        if (key)
            select(keys(), QStringLiteral("A10"));
        if (door)
            select(allDoors(), QStringLiteral("d2"));
        prompter_.script = {PromptAnswer::Ok};
        // toLatin1 yields a temporary that lives to the end of this statement, long enough for
        // push's const char* lookup.
        QTest::mouseClick(push(button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(prompter_.texts(), QStringList{message});
        // Every refusal leaves d2 keyed to A10, as init stored it.
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("d2")), QStringLiteral("A10         "));
    }

    void gating_data() {
        QTest::addColumn<bool>("issueKeys");
        QTest::addColumn<bool>("keyUsers");
        QTest::newRow("both") << true << true;
        QTest::newRow("IssueKeys only") << true << false;
        QTest::newRow("AddEditKeyUsers only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    // IssueKeys: Save, Delete and both double-clicks, and the four buttons are enabled with it;
    // Add To and Remove also need AddEditKeyUsers. Refused actions show nothing.
    void gating() {
        QFETCH(bool, issueKeys);
        QFETCH(bool, keyUsers);
        // Every permission cleared, then only the two under test set.
        state_.permissions = Permissions{};
        state_.permissions.issueKeys = issueKeys;
        state_.permissions.addEditKeyUsers = keyUsers;
        // Reopens the window so its enabled states are computed from these permissions.
        open();
        for (const char* name : {"cmdSave", "cmdDelete"}) {
            QCOMPARE(push(name)->isEnabled(), issueKeys);
            // A disabled button's tooltip carries the rights note for editing doors, and an
            // enabled one has none.
            QCOMPARE(push(name)->toolTip(), issueKeys ? QString() : rightsNote(Action::EditDoors));
        }
        // Add To and Remove would do nothing without both: they are off and say so.
        for (const char* name : {"cmdAssignTo", "cmdRemoveFrom"}) {
            QCOMPARE(push(name)->isEnabled(), issueKeys && keyUsers);
            QCOMPARE(push(name)->toolTip(),
                     issueKeys && keyUsers ? QString() : rightsNote(Action::KeyDoorsByButton));
        }
        // The door's fields cannot be typed in without the permission.
        QCOMPARE(location()->isReadOnly(), !issueKeys);
        QCOMPARE(description()->isReadOnly(), !issueKeys);
        QVERIFY(push("cmdHelp")->isEnabled());
        QVERIFY(push("cmdDone")->isEnabled());

        // Stores "Gate" directly through the library, advancing the state's door counter, so the
        // delete at the end has a door.
        saveDoor(db(), system_, {QStringLiteral("Gate"), {}, {}}, state_.doorCounter);
        // Save, and Delete without the question, straight through the handlers.
        typeDoor(QStringLiteral("Hatch"), QString(), QString());
        // Save stays disabled without IssueKeys, and click() on a disabled button does nothing, so
        // no Hatch is stored then.
        push("cmdSave")->click();
        QCOMPARE(bool(findDoor(db(), system_, QStringLiteral("Hatch"))), issueKeys);

        // Add To, by button: both flags.
        select(keys(), QStringLiteral("B"));
        select(allDoors(), QStringLiteral("D2"));
        push("cmdAssignTo")->setEnabled(true); // even if enabled, the action checks
        push("cmdAssignTo")->click();
        // Without both flags, D2 keeps the blank cuts label init gave it.
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D2")),
                 issueKeys && keyUsers ? QStringLiteral("B           ")
                                       : QStringLiteral("        "));
        // Double-click on All Doors: IssueKeys.
        select(keys(), QStringLiteral("C-2"));
        // d2 is already keyed to A10, so with IssueKeys the move question is answered Yes. Without
        // it, no question may appear.
        if (issueKeys)
            prompter_.script = {PromptAnswer::Yes}; // d2 is keyed to A10
        doubleClick(allDoors(), select(allDoors(), QStringLiteral("d2")));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("d2")),
                 issueKeys ? QStringLiteral("C-2         ") : QStringLiteral("A10         "));
        // Remove by button and by double-click.
        db().exec(QStringLiteral("UPDATE Doors SET CutsLabel = 'A10         '"));
        // Choosing A1 first makes choosing A10 a change of current row, so A10's list is shown
        // after the update.
        select(keys(), QStringLiteral("A1"));
        select(keys(), QStringLiteral("A10"));
        push("cmdRemoveFrom")->setEnabled(true);
        // Remove is forced on above, so the handler itself must refuse when a flag is missing.
        select(keyedDoors(), QStringLiteral("D2"));
        push("cmdRemoveFrom")->click();
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("D2")),
                 issueKeys && keyUsers ? QStringLiteral("       ")
                                       : QStringLiteral("A10         "));
        // Removing by double-click in the assigned list needs only IssueKeys.
        doubleClick(keyedDoors(), select(keyedDoors(), QStringLiteral("d2")));
        QCOMPARE(cutsLabelOf(db(), system_, QStringLiteral("d2")),
                 issueKeys ? QStringLiteral("       ") : QStringLiteral("A10         "));
        // Delete: the question only with IssueKeys.
        labelBox()->setEditText(QStringLiteral("Gate"));
        // A fresh prompter, so the count below sees only the delete's question.
        prompter_ = ScriptedPrompter{};
        if (issueKeys)
            prompter_.script = {PromptAnswer::Yes};
        // Forced on so the delete handler itself is tested without IssueKeys.
        push("cmdDelete")->setEnabled(true);
        push("cmdDelete")->click();
        QCOMPARE(bool(findDoor(db(), system_, QStringLiteral("Gate"))), !issueKeys);
        QCOMPARE(prompter_.asked.size(), issueKeys ? 1 : 0);
    }

    // Delete is offered only while the system has a door.
    void deleteNeedsDoorRows() {
        // Empties the table and reopens, so the window starts with no doors.
        db().exec(QStringLiteral("DELETE FROM Doors"));
        open();
        QVERIFY(!push("cmdDelete")->isEnabled());
        select(keys(), QStringLiteral("A1"));
        // Choosing a key does not enable Delete.
        QVERIFY(!push("cmdDelete")->isEnabled());
        saveDoorTyped(QStringLiteral("Gate"), QString(), QString());
        // Saving the first door enables Delete.
        QVERIFY(push("cmdDelete")->isEnabled());
    }

    void help() {
        QTest::mouseClick(push("cmdHelp"), Qt::LeftButton);
        // The Help button asks for the doors context exactly once.
        QCOMPARE(help_.contexts, QList<int>{helpcontext::doors});
        // While f1 exists, F1 in a box of the window records the doors context a second time.
        F1Help f1(help_);
        location()->setFocus();
        QTest::keyClick(location(), Qt::Key_F1);
        QCOMPARE(help_.contexts, (QList<int>{helpcontext::doors, helpcontext::doors}));
    }

    void doneCloses() {
        // Done must finish the window as a dialog does, exactly once, and hide it.
        QSignalSpy finished(window_.get(), &QDialog::finished);
        QTest::mouseClick(push("cmdDone"), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!window_->isVisible());
    }

    // From the main window's Assignments > Doors: the main window hides while the doors window
    // is open and comes back after Done, its quick list showing the door just keyed.
    void reachedFromTheMainWindow() {
        // The fixture's window is destroyed first, so only the shell's windows are top level.
        window_.reset();
        db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme')"));
        // The clock, random source and printer are fakes handed to the shell with the prompter and
        // help record.
        FixedClock clock;
        ScriptedRandom random;
        RecordingPrinter printer;
        Shell shell(Shell::Options{temp_->path(), 0, false, {}},
                    Services{prompter_, help_, clock, random, printer});
        // The shell opens the file itself; this connection must not hold a write open.
        shell.start();
        // Polls the top-level widgets up to 300 times, 10 ms apart, and returns the first visible
        // one with this name, or null.
        auto current = [&](const char* name) -> QWidget* {
            for (int i = 0; i < 300; ++i) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String(name) && w->isVisible())
                        return w;
                QTest::qWait(10);
            }
            return nullptr;
        };
        QWidget* logon = current("frmLogon");
        QVERIFY(logon);
        logon->findChild<QLineEdit*>(QStringLiteral("txtUserName"))
            ->setText(QStringLiteral("Administrator"));
        logon->findChild<QLineEdit*>(QStringLiteral("txtPassword"))
            ->setText(QStringLiteral("admin"));
        // Logs on with the text set in both boxes, then waits for the open-file window.
        QTest::mouseClick(logon->findChild<QPushButton*>(QStringLiteral("cmdLogon")),
                          Qt::LeftButton);
        QWidget* openFile = current("frmOpenFile");
        QVERIFY(openFile);
        QTest::mouseClick(openFile->findChild<QPushButton*>(QStringLiteral("cmdOpen")),
                          Qt::LeftButton);
        QWidget* main = current("frmMain");
        QVERIFY(main);
        auto* item = main->findChild<QAction*>(QStringLiteral("mnuAssignDoors"));
        QVERIFY(item);
        // The menu item must be enabled for this user before it is triggered.
        QVERIFY(item->isEnabled());
        item->trigger();
        QWidget* doors = current("frmDoors");
        QVERIFY(doors);
        // The main window is hidden while the doors window is open.
        QVERIFY(!main->isVisible());

        // The first key of page 1 (the current cell) is A1: key door D2 to it.
        auto* keyList = doors->findChild<QListWidget*>(QStringLiteral("lstKeyIDs"));
        auto* doorList = doors->findChild<QListWidget*>(QStringLiteral("lstAllDoors"));
        // The prefix "A1 " with its blank matches A1's padded row but not A10's. The first match
        // is taken.
        keyList->setCurrentItem(keyList->findItems(QStringLiteral("A1 "), Qt::MatchStartsWith)[0]);
        // A case-sensitive prefix match finds D2 and not d2. With A1 current, the double-click
        // keys D2 to A1.
        doubleClick(doorList, doorList->findItems(QStringLiteral("D2"),
                                                  Qt::MatchStartsWith | Qt::MatchCaseSensitive)[0]);
        QTest::mouseClick(doors->findChild<QPushButton*>(QStringLiteral("cmdDone")),
                          Qt::LeftButton);
        // Waits until the main window is shown again after Done.
        QTRY_VERIFY(main->isVisible());
        // The main window's key box holds A1, the key just used.
        QCOMPARE(main->findChild<QLineEdit*>(QStringLiteral("txtKeyID"))->text().trimmed(),
                 QStringLiteral("A1"));
        // Listing the doors fills the quick list, which must show exactly D2 and its description.
        QTest::mouseClick(main->findChild<QPushButton*>(QStringLiteral("cmdListDoors")),
                          Qt::LeftButton);
        auto* quick = main->findChild<QListWidget*>(QStringLiteral("lstActiveDoors"));
        QCOMPARE(itemTexts(quick), QStringList{QStringLiteral("D2 Store")});
    }
};

BRASSMARK_TEST_MAIN(tst_doorswindow)
#include "tst_doorswindow.moc"
