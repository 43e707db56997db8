/*
 * Drives the window for creating a key system through its named controls, on a temporary database,
 * with every message box answered from a script and recorded. Before each test, init makes a fresh
 * database, an empty AppState with all permissions, an empty prompter and help record, and opens
 * the window. Each test sets box texts, clicks a button or leaves a box, and then checks four
 * things: the prompt texts recorded, where the focus went, the window's outcome, and the row
 * counts in KeySystem, Patterns and Manufacturer. state_, prompter_, help_, random_, clock_ and
 * printer_ come from WindowServices and reach the window through services(); cleanup then requires
 * that no prompt went unanswered by the script.
 */
#include "create/CreateSystemDialog.h"
#include "store/RecordSet.h"
#include "store/Scramble.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The OK/Cancel warning raised when the master key's left side has no 9 or 8. The "\r\n" is part
// of the expected text, because the prompter's texts are compared exactly.
const QString kLeftWarning =
    QStringLiteral("You should have a 9 or 8 in the left side of your Master Key \r\n Press OK "
                   "to Continue, Cancel to Reenter Master.");

} // namespace

// The create window driven as a user would: boxes found by their names, prompts scripted.
class TestCreateWindow : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Rebuilt by open() and destroyed in cleanup; reassigning it destroys any window opened
    // earlier in the same test.
    std::unique_ptr<CreateSystemDialog> window_;

    // Looks a control up by objectName anywhere below the window, defaulting to a line edit.
    // qFatal stops the whole run on a missing name, so a renamed control fails loudly instead of
    // giving a null pointer.
    template <typename T = QLineEdit> T* find(const char* name) {
        T* widget = window_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Moving the focus to cmdRandomMaster with TabFocusReason makes the box lose focus as it would
    // on Tab. processEvents then runs its focus-out handling (upper-casing, angle and brand
    // checks) before the caller looks at the result; box is never used and only names the box at
    // the call site.
    void leave(QWidget* box) { // the user tabs on to the next box
        find<QPushButton>("cmdRandomMaster")->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        Q_UNUSED(box);
    }
    void open() {
        // Built on the temporary database, the shared state_ and the fake services. Tests that
        // insert rows first call open() again, because the window reads what it lists when it is
        // built.
        window_ = std::make_unique<CreateSystemDialog>(temp_->db(), state_, services());
        window_->show();
        // Waiting for activation lets focus changes and key clicks reach the window's widgets.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

private Q_SLOTS:
    // Runs before every test function and before every data row, so no row sees another's
    // database, prompts or window.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        state_ = AppState{};
        // Tests narrow single permissions after this and then reopen the window to see the effect.
        state_.permissions = Permissions::all();
        prompter_ = ScriptedPrompter{};
        help_.contexts.clear();
        open();
    }
    // The window is destroyed before the check, so anything it raised up to then counts too.
    void cleanup() {
        window_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // The defaults: pins 0 to 9, safety factor 7, six pins, increment 2, master 654321 within a
    // 12-character box, and the standard type chosen.
    void startsWithTheDefaults() {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Create Master Key "));
        QCOMPARE(find("txtMinimumPin")->text(), QStringLiteral("0"));
        QCOMPARE(find("txtMaximumPin")->text(), QStringLiteral("9"));
        QCOMPARE(find("txtSafetyFactor")->text(), QStringLiteral("7"));
        QCOMPARE(find("txtNumberofPins")->text(), QStringLiteral("6"));
        QCOMPARE(find("txtIncrement")->text(), QStringLiteral("2"));
        QCOMPARE(find("txtMasterKey")->text(), QStringLiteral("654321"));
        QCOMPARE(find("txtMasterKey")->maxLength(), 12);
        QCOMPARE(find("txtSystemName")->maxLength(), 50);
        QVERIFY(find<QRadioButton>("opType(0)")->isChecked());
        // Both boxes of the special types stay hidden while the standard type is chosen.
        for (const char* hidden : {"txtAngle", "txtControlKey"})
            QVERIFY(!find(hidden)->isVisible());
        QVERIFY(!find<QLabel>("lblAngle")->isVisible());
        QCOMPARE(find("txtSystemName")->accessibleName(), QStringLiteral("Name of Key System"));
        QVERIFY(find<QPushButton>("cmdCreate")->isEnabled());
    }

    // The number boxes keep their ranges as the user edits them.
    void boxRules_data() {
        // Each row gives the box, a text inserted as one edit, and what the box must hold
        // afterwards. For example, 12 typed into the maximum becomes 9, 7 into the minimum becomes
        // 4, an emptied minimum becomes 0, and the letter x in the increment leaves its 2.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("max 12") << "txtMaximumPin"
                                << "12"
                                << "9";
        QTest::newRow("max 3") << "txtMaximumPin"
                               << "3"
                               << "5";
        QTest::newRow("min emptied") << "txtMinimumPin"
                                     << ""
                                     << "0";
        QTest::newRow("min 7") << "txtMinimumPin"
                               << "7"
                               << "4";
        QTest::newRow("min 3 stays") << "txtMinimumPin"
                                     << "3"
                                     << "3";
        QTest::newRow("safety 1") << "txtSafetyFactor"
                                  << "1"
                                  << "2";
        QTest::newRow("pins 8") << "txtNumberofPins"
                                << "8"
                                << "7";
        QTest::newRow("increment x") << "txtIncrement"
                                     << "x"
                                     << "2";
    }
    void boxRules() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // find takes a const char*; the temporary QByteArray lives until the end of this
        // statement, so constData stays valid for the call.
        QLineEdit* edit = find(box.toLatin1().constData());
        edit->setFocus();
        edit->selectAll();
        // After selectAll, insert replaces the whole text in one change, so the box judges the
        // final value at once rather than key by key.
        edit->insert(typed); // one edit, as a paste or a fast overtype
        QCOMPARE(edit->text(), kept);
    }

    // Each failing check shows its message and puts the focus where the user must mend it;
    // nothing is stored.
    void checksInOrder_data() {
        // Each row fills the name, the maximum pin and the master key so that exactly one check
        // fails. The row gives that single message and the box that must then hold the focus; a
        // leading blank counts as no name, and "9x1234" is stopped by the safety factor before its
        // letter matters.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << ""
                                 << "9"
                                 << "654321"
                                 << "You Must enter a System name before continuing!"
                                 << "txtSystemName";
        QTest::newRow("name begins with a blank")
            << " Depot"
            << "9"
            << "654321"
            << "You Must enter a System name before continuing!"
            << "txtSystemName";
        QTest::newRow("5 digits for 6 pins")
            << "Depot"
            << "9"
            << "65432"
            << "You have selected a 6 Pin System so must enter 6 Digits"
            << "txtMasterKey";
        QTest::newRow("safety before letter")
            << "Depot"
            << "9"
            << "9x1234"
            << "You have selected a 7 cut Safety Factor, You cannot use a  9 cut differance "
               "between adjoining cuts in the Master Key"
            << "txtMasterKey";
        QTest::newRow("cut above max 8") << "Depot"
                                         << "8"
                                         << "694321"
                                         << "You have selected an 8 as the maximum Pin Size so you "
                                            "can not use 9 as a master pin!"
                                         << "txtMasterKey";
    }
    void checksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, maximum);
        QFETCH(QString, master);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        find("txtSystemName")->setText(name);
        find("txtMaximumPin")->setText(maximum);
        find("txtMasterKey")->setText(master);
        // One Ok answers the one expected message; a second prompt would not be scripted and would
        // fail cleanup.
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(find<QPushButton>("cmdCreate"), Qt::LeftButton);
        QCOMPARE(prompter_.texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Open);
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM KeySystem")), 0);
        QCOMPARE(find("txtMasterKey")->text(), master); // entries stay as typed
    }

    // With the default master 654321 only the left-side warning comes up, and Cancel at it must
    // leave the window open with no patterns written.
    void cancelOnWarningStoresNothing() {
        find("txtSystemName")->setText(QStringLiteral("Depot"));
        prompter_.script = {PromptAnswer::Cancel};
        QTest::mouseClick(find<QPushButton>("cmdCreate"), Qt::LeftButton);
        QCOMPARE(prompter_.texts(), QStringList{kLeftWarning});
        // asked keeps each prompt's details in order, so first() is the warning just answered.
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::OkCancel);
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Open);
        QVERIFY(window_->isVisible());
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Patterns")), 0);
    }

    // With master 654343 the right-side warning is asked first and the left-side one second. Two
    // Oks let the creation go through as system 1, with the pattern count given below, after which
    // the window hides.
    void bothWarningsThenCreate() {
        find("txtSystemName")->setText(QStringLiteral("Depot"));
        find("txtMasterKey")->setText(QStringLiteral("654343"));
        prompter_.script = {PromptAnswer::Ok, PromptAnswer::Ok};
        QTest::mouseClick(find<QPushButton>("cmdCreate"), Qt::LeftButton);
        QCOMPARE(prompter_.texts(),
                 (QStringList{QStringLiteral("You should have a 0 or 1 in the right side of your "
                                             "Master Key \r\n Press OK to Continue, Cancel to "
                                             "Reenter Master."),
                              kLeftWarning}));
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Created);
        QCOMPARE(state_.currentSystem, 1);
        QCOMPARE(count(temp_->db(),
                       QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE SystemNumber = 1")),
                 6741);
        QVERIFY(!window_->isVisible());
    }

    // A store that fails says so with the file and the cause; the window stays open with the
    // entries as typed, and no part of the system is left in the file.
    void failedStoreNamesTheFileAndCause() {
        // From here on, inserts into Patterns fail with the cause "no room for patterns".
        refuseChanges(temp_->db(), QStringLiteral("refuse"), QStringLiteral("Patterns"),
                      QStringLiteral("INSERT"), QStringLiteral("no room for patterns"));
        find("txtSystemName")->setText(QStringLiteral("Depot"));
        // Master 854321 has 8 on the left and 1 on the right, so neither warning comes up and the
        // single Ok answers the error message.
        find("txtMasterKey")->setText(QStringLiteral("854321"));
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(find<QPushButton>("cmdCreate"), Qt::LeftButton);
        QCOMPARE(prompter_.texts().size(), 1);
        const QString text = prompter_.texts().first();
        // The message is a fixed heading, then the database file's path and ": ", and then the
        // cause.
        QVERIFY2(text.startsWith(QStringLiteral("There has been an error in Creation Process\n\n") +
                                 temp_->path() + QStringLiteral(": ")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("no room for patterns")), qPrintable(text));
        QCOMPARE(prompter_.asked.first().icon, PromptIcon::Critical);
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Open);
        QVERIFY(window_->isVisible());
        QCOMPARE(find("txtSystemName")->text(), QStringLiteral("Depot"));
        // No KeySystem row either, so the failed insert left no part of the system behind.
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM KeySystem")), 0);
    }

    // Only the type chosen when Create succeeds is stored, through its special row.
    // An interchangeable core needs its control key: one that is not one digit per pin is
    // refused with the focus in its box, and nothing is stored.
    void controlKeyOfTheCore() {
        find("txtSystemName")->setText(QStringLiteral("Depot"));
        // Choosing the interchangeable core type shows the control key box.
        QTest::mouseClick(find<QRadioButton>("opType(2)"), Qt::LeftButton);
        // Five digits where six pins need six.
        find("txtControlKey")->setText(QStringLiteral("21212"));
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(find<QPushButton>("cmdCreate"), Qt::LeftButton);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("You have selected a 6 Pin System so "
                                            "the Control Key must be 6 Digits")});
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtControlKey"));
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Open);
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM KeySystem")), 0);
    }

    void systemTypes_data() {
        // clicks are the opType indices clicked in turn; position is the Position of the special
        // Patterns row, and clear is its Cuts column unscrambled.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("position"); // 0: no special row
        QTest::addColumn<QString>("clear");
        QTest::newRow("angled") << QList<int>{1} << 190 << "ABCDEF 1";
        QTest::newRow("ic core") << QList<int>{2} << 200 << "212121 1";
        // Only the type chosen last counts, so choosing angled and then standard leaves no special
        // row.
        QTest::newRow("angled then standard") << QList<int>{1, 0} << 0 << "";
    }
    void systemTypes() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, position);
        QFETCH(QString, clear);
        find("txtSystemName")->setText(QStringLiteral("Depot"));
        for (int type : clicks) {
            QTest::mouseClick(
                find<QRadioButton>(QStringLiteral("opType(%1)").arg(type).toLatin1().constData()),
                Qt::LeftButton);
            if (type == 1) {
                QVERIFY(find("txtAngle")->isVisible());
                QVERIFY(!find("txtControlKey")->isVisible());
                find("txtAngle")->setFocus();
                // Typed in lower case; the box must hold upper case once it is left.
                QTest::keyClicks(find("txtAngle"), QStringLiteral("abcdef"));
                leave(find("txtAngle"));
                QCOMPARE(find("txtAngle")->text(), QStringLiteral("ABCDEF"));
            } else if (type == 2) {
                QVERIFY(find("txtControlKey")->isVisible());
                QVERIFY(!find("txtAngle")->isVisible());
                find("txtControlKey")->setText(QStringLiteral("212121"));
            } else {
                QVERIFY(!find("txtAngle")->isVisible());
            }
        }
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(find<QPushButton>("cmdCreate"), Qt::LeftButton);
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Created);
        // Special rows are looked for at Position 190 and above; the standard case expects none.
        QSqlQuery special = temp_->db().exec(
            QStringLiteral("SELECT Position, Cuts, Label FROM Patterns WHERE Position >= 190"));
        if (position == 0) {
            QVERIFY(!special.next());
            return;
        }
        QVERIFY(special.next());
        QCOMPARE(special.value(0).toInt(), position);
        // Cuts are stored scrambled. Unscrambled, they read as the value entered, a blank and 1.
        QCOMPARE(unscrambleText(special.value(1).toByteArray()), clear);
        QCOMPARE(special.value(2).toString(), QStringLiteral("\u00e9ZZZZZZ\u00e9"));
    }

    void wrongNumberOfAnglesIsShown() {
        QTest::mouseClick(find<QRadioButton>("opType(1)"), Qt::LeftButton);
        find("txtAngle")->setFocus();
        // Five angles where six pins need six; the message comes when the box is left.
        QTest::keyClicks(find("txtAngle"), QStringLiteral("abcde"));
        prompter_.script = {PromptAnswer::Ok};
        leave(find("txtAngle"));
        QCOMPARE(prompter_.texts(), QStringList{QStringLiteral(
                                        "You have not entered the correct values for all Angles")});
        QCOMPARE(prompter_.asked.first().title, QStringLiteral("Angled Cuts"));
        QCOMPARE(find("txtAngle")->text(), QStringLiteral("ABCDE"));
        // QTRY_COMPARE turns the event loop until the focus is back in the angle box.
        QTRY_COMPARE(QApplication::focusWidget(), find("txtAngle"));
    }

    // A brand that is the start of a stored one (any case) is known; a new one is added once
    // and its pin sizes window opens over this one; left without Save, the brand goes again.
    void brandCheck() {
        // Inserted before reopening, so that the brand list holds this entry at index 0.
        temp_->db().exec(QStringLiteral("INSERT INTO Manufacturer (Name) VALUES ('Schlage')"));
        open(); // the brand list is read when the window opens
        QComboBox* brand = find<QComboBox>("txtLockBrand");
        QCOMPARE(brand->findText(QStringLiteral("Schlage")), 0);
        brand->setFocus();
        QTest::keyClicks(brand, QStringLiteral("sch")); // typed, never completed to "Schlage"
        QCOMPARE(brand->currentText(), QStringLiteral("sch"));
        leave(brand);
        // The brand kept is "sch" as typed. The Manufacturer count stays 1, since "sch" is the
        // start of "Schlage" in any case.
        QCOMPARE(state_.currentLockBrand, QStringLiteral("sch"));
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Manufacturer")), 1);

        bool sizesShown = false;
        int blankRows = 0;
        // A zero-delay timer fires inside the event loop of the pin sizes window once it is shown
        // modal; the lambda records what it saw and closes it. The lambda captures locals by
        // reference, so it must have run before this test returns.
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            sizesShown = modal && modal->objectName() == QLatin1String("frmManufacturer");
            // Counted while the pin sizes window is open: the new brand is already stored once,
            // with blank sizes.
            blankRows =
                count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Manufacturer WHERE Name = "
                                                  "'Medeco' AND Bottom0 = ' ' AND Top9 = ' '"));
            if (modal)
                modal->close();
        });
        brand->setFocus();
        brand->setCurrentText(QStringLiteral("Medeco"));
        leave(brand);
        QVERIFY(sizesShown);
        QCOMPARE(blankRows, 1);
        // Closed without Save: the new brand had no size and is gone again.
        QCOMPARE(count(temp_->db(),
                       QStringLiteral("SELECT COUNT(*) FROM Manufacturer WHERE Name = 'Medeco'")),
                 0);
        QVERIFY(window_->isVisible());
    }

    // The first draw (000000) has no high cut on the left and is rejected; the second passes.
    void randomMasterFillsTheBox() {
        // The second draw is expected to fill the box with 865421. That has 8 on the left and 1 on
        // the right, so Create raises neither warning and needs no script.
        random_.draws = {0.0, 865421.0 / 8999998.0};
        QTest::mouseClick(find<QPushButton>("cmdRandomMaster"), Qt::LeftButton);
        // The fake generator must be seeded from the fake clock's seconds.
        QCOMPARE(random_.seededWith, quint32(clock_.seconds));
        QCOMPARE(random_.drawn, 2);
        QCOMPARE(find("txtMasterKey")->text(), QStringLiteral("865421"));
        find("txtSystemName")->setText(QStringLiteral("Depot"));
        QTest::mouseClick(find<QPushButton>("cmdCreate"), Qt::LeftButton); // and no warning
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Created);
    }

    void helpCancelAndPermission() {
        QTest::mouseClick(find<QPushButton>("cmdHelp"), Qt::LeftButton);
        // The Help button asks for context 70.
        QCOMPARE(help_.contexts, QList<int>{70});

        // With no key system stored, Cancel asks whether to end the program; Yes ends it.
        prompter_.script = {PromptAnswer::Yes};
        QTest::mouseClick(find<QPushButton>("cmdCancel"), Qt::LeftButton);
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::EndProgram);

        // Once a system exists and the user may not create one, Create is disabled and Cancel just
        // cancels without asking.
        temp_->db().exec(
            QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName) VALUES (1, 'A')"));
        state_.permissions.createSystem = false;
        open();
        QVERIFY(!find<QPushButton>("cmdCreate")->isEnabled());
        QTest::mouseClick(find<QPushButton>("cmdCancel"), Qt::LeftButton);
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Cancelled);
        // asked is not cleared by open(), so its single entry is the question from the first
        // window.
        QCOMPARE(prompter_.asked.size(), 1); // only the end of the program is asked about
    }

    // With no key system, Cancel (or the close box) ends the program only when the user says
    // so. Leaving a typed brand for Cancel adds no brand and opens no pin sizes window.
    void cancelWithoutSystemsAsks_data() {
        // closeBox picks the window's close box over the Cancel button; answer is the reply to the
        // end-program question.
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<PromptAnswer>("answer");
        QTest::newRow("Cancel, stays") << false << PromptAnswer::No;
        QTest::newRow("Cancel, ends") << false << PromptAnswer::Yes;
        QTest::newRow("close box, stays") << true << PromptAnswer::No;
        QTest::newRow("close box, ends") << true << PromptAnswer::Yes;
    }
    void cancelWithoutSystemsAsks() {
        QFETCH(bool, closeBox);
        QFETCH(PromptAnswer, answer);
        QComboBox* brand = find<QComboBox>("txtLockBrand");
        brand->setFocus();
        QTest::keyClicks(brand, QStringLiteral("Medeco"));
        QString modalSeen;
        // Records any modal window that opens and closes it; none may open, because leaving a
        // typed brand by Cancel must not start the brand check.
        QTimer::singleShot(0, this, [&modalSeen] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modalSeen = modal->objectName();
                modal->close();
            }
        });
        prompter_.script = {answer};
        if (closeBox)
            window_->close();
        else
            QTest::mouseClick(find<QPushButton>("cmdCancel"), Qt::LeftButton);
        // Lets the zero-delay timer fire even when no modal loop ran.
        QCoreApplication::processEvents();
        QCOMPARE(modalSeen, QString());
        QCOMPARE(prompter_.texts(), QStringList{CreateSystemDialog::endProgramQuestion()});
        QCOMPARE(prompter_.asked.first().buttons, PromptButtons::YesNo);
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Manufacturer")), 0);
        const bool ends = answer == PromptAnswer::Yes;
        QCOMPARE(window_->outcome(), ends ? CreateSystemDialog::Outcome::EndProgram
                                          : CreateSystemDialog::Outcome::Open);
        QCOMPARE(window_->isVisible(), !ends);
        QCOMPARE(brand->currentText(), QStringLiteral("Medeco"));
    }

    // Escape closes the open brand list, and with no list open it does nothing at all.
    void escapeOnlyClosesTheList_data() {
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("list open") << true;
        QTest::newRow("no list open") << false;
    }
    void escapeOnlyClosesTheList() {
        QFETCH(bool, listOpen);
        // Gives the brand list one entry, so that it has something to pop up.
        temp_->db().exec(QStringLiteral("INSERT INTO Manufacturer (Name) VALUES ('Schlage')"));
        open();
        QComboBox* brand = find<QComboBox>("txtLockBrand");
        brand->setFocus();
        if (listOpen) {
            brand->showPopup();
            QTRY_VERIFY(QApplication::activePopupWidget());
        }
        // Through the window system, as a key pressed reaches the open list first.
        QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->outcome(), CreateSystemDialog::Outcome::Open);
        QCOMPARE(prompter_.asked.size(), 0);
    }
};

BRASSMARK_TEST_MAIN(TestCreateWindow)
#include "tst_createsystemdialog.moc"
