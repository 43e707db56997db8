#include "create/Entries.h"
#include "create/GenerateSystem.h"
#include "pageview/MainWindow.h"
#include "pinning/PinSizesDialog.h"
#include "platform/MessageBoxPrompter.h"
#include "shell/Shell.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/ui/ShellSteps.h"
#include "tracking/DepartmentsDialog.h"
#include "users/Inactivity.h"
#include "users/LogOffDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace brassmark;
using namespace brassmark::test;

namespace {

template <typename T = QWidget> T* child(const QWidget* window, const char* name) {
    T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qWarning("no control %s", name);
    return found;
}

QString textOf(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentText();
    return {};
}

} // namespace

// The log-off warning on its own, its countdown driven tick by tick.
class TestLogoffWindow : public QObject {
    Q_OBJECT

    AppState state_;
    std::unique_ptr<LogOffDialog> window_;

    void open() {
        window_ = std::make_unique<LogOffDialog>(state_);
        window_->setCancelPause(20);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    QLabel* label(const char* name) { return child<QLabel>(window_.get(), name); }

private Q_SLOTS:
    void init() {
        state_ = AppState{};
        state_.autoLogoff = true;
        state_.inactivityCount = kCountAfterWarning;
        open();
    }
    void cleanup() { window_.reset(); }

    // The warning says the period after which it came, as set.
    void warningSaysThePeriod_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("said");
        QTest::newRow("one") << 1 << "over 1 Minute,";
        QTest::newRow("twenty") << 20 << "over 20 Minutes,";
    }
    void warningSaysThePeriod() {
        QFETCH(int, minutes);
        QFETCH(QString, said);
        state_.logoffMinutes = minutes;
        open();
        QVERIFY2(label("Label1")->text().contains(said), qPrintable(label("Label1")->text()));
    }

    void looksAsItShould() {
        QCOMPARE(window_->objectName(), QStringLiteral("frmLogoff"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("System Inactivity Detected"));
        const Qt::WindowFlags flags = window_->windowFlags();
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
        QCOMPARE(window_->minimumSize(), window_->maximumSize());

        QCOMPARE(label("Label1")->text(),
                 QStringLiteral("Brassmark has detected no activity for over 11 Minutes, You "
                                "will be automatically Loged off and the program closed in 2 "
                                "Minutes, when the timer reaches 0:00."));
        QCOMPARE(label("Label1")->font().pointSize(), 12);
        QVERIFY(label("Label1")->font().bold());
        QLabel* timeout = label("lblTimeout");
        QCOMPARE(timeout->text(), QStringLiteral("2: 0 0"));
        QCOMPARE(timeout->font().pointSize(), 18);
        QVERIFY(timeout->font().bold());
        QCOMPARE(timeout->palette().color(QPalette::WindowText), QColor(Qt::red));
        auto* cancel = child<QPushButton>(window_.get(), "CancelButton");
        QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
        QCOMPARE(cancel->accessibleName(), QStringLiteral("Cancel"));

        auto* timer = child<QTimer>(window_.get(), "Timer1");
        QCOMPARE(timer->interval(), 980);
        QVERIFY(timer->isActive());

        // In the middle of the screen.
        const QPoint middle = window_->screen()->availableGeometry().center();
        QVERIFY((window_->frameGeometry().center() - middle).manhattanLength() < 8);
    }

    // The countdown shown in the window ends the program at its 121st tick, once.
    void countdownEndsTheProgram() {
        QSignalSpy ran(window_.get(), &LogOffDialog::timeRanOut);
        for (int tick = 1; tick <= 120; ++tick)
            window_->countdownTick();
        QCOMPARE(label("lblTimeout")->text(), QStringLiteral(" 0: 0 0"));
        QCOMPARE(ran.count(), 0);
        window_->countdownTick();
        QCOMPARE(ran.count(), 1);
        QVERIFY(!child<QTimer>(window_.get(), "Timer1")->isActive());
    }

    // Driven by its own timer, as in the running program.
    void timerDrivesTheCountdown() {
        QSignalSpy ran(window_.get(), &LogOffDialog::timeRanOut);
        child<QTimer>(window_.get(), "Timer1")->setInterval(1);
        QTRY_COMPARE_WITH_TIMEOUT(ran.count(), 1, 5000);
        QTest::qWait(20);
        QCOMPARE(ran.count(), 1);
        QCOMPARE(label("lblTimeout")->text(), QStringLiteral(" 0: 0 0"));
    }

    // Auto Logoff switched off while the warning is up: the time runs below zero, nothing ends.
    void autoLogoffOffNeverEnds() {
        QSignalSpy ran(window_.get(), &LogOffDialog::timeRanOut);
        state_.autoLogoff = false;
        for (int tick = 1; tick <= 300; ++tick)
            window_->countdownTick();
        QCOMPARE(ran.count(), 0);
        QVERIFY(label("lblTimeout")->text().startsWith(QLatin1String(" -")));
    }

    // A mouse move over any part of the window shows the message, then closes the window with
    // the count restarted; so does any other activity in the program while the warning is up.
    void activityCancels_data() {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("key");
        QTest::newRow("mouse over the message") << "Label1" << false;
        QTest::newRow("mouse over the countdown") << "lblTimeout" << false;
        QTest::newRow("mouse over the button") << "CancelButton" << false;
        QTest::newRow("a letter typed here") << "CancelButton" << true;
        QTest::newRow("mouse in another window") << "" << false;
        QTest::newRow("typing in another window") << "" << true;
    }
    void activityCancels() {
        QFETCH(QString, over);
        QFETCH(bool, key);
        QSignalSpy finished(window_.get(), &QDialog::finished);
        QLineEdit other;
        other.move(window_->frameGeometry().bottomRight() + QPoint(40, 40));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QWidget* target = over.isEmpty() ? &other : child(window_.get(), qPrintable(over));
        if (key) {
            QTest::keyClick(target, Qt::Key_A);
        } else {
            QTest::mouseMove(target, QPoint(4, 4));
            QTest::mouseMove(target, QPoint(6, 5));
        }
        QCOMPARE(label("Label1")->text(),
                 QStringLiteral(" Mouse Movement detected,  canceling Logoff"));
        QVERIFY(window_->isVisible()); // the message is read first
        QCOMPARE(state_.inactivityCount, kCountAfterWarning);
        QTRY_VERIFY(!window_->isVisible());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(state_.inactivityCount, 0);
        // Cancelled, the countdown ends nothing.
        QVERIFY(!child<QTimer>(window_.get(), "Timer1")->isActive());
    }

    // Events Qt makes up itself (a window appearing under a resting pointer) are no activity.
    void syntheticMovesAreNoActivity() {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label("Label1"), &move);
        QCOMPARE(label("Label1")->text(), LogOffDialog::warningText(state_.logoffMinutes));
        QVERIFY(window_->isVisible());
    }

    // Cancel, Escape or the close box: closed, the count left where it was.
    void cancelKeepsTheCount_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelKeepsTheCount() {
        QFETCH(int, how);
        QSignalSpy finished(window_.get(), &QDialog::finished);
        state_.inactivityCount = -3;
        auto* cancel = child<QPushButton>(window_.get(), "CancelButton");
        if (how == 0)
            cancel->click();
        else if (how == 1)
            QTest::keyClick(cancel, Qt::Key_Escape);
        else
            window_->close();
        QVERIFY(!window_->isVisible());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(state_.inactivityCount, -3);
        QCOMPARE(label("Label1")->text(), LogOffDialog::warningText(state_.logoffMinutes));
    }
};

// The scripted answers, except while `boxes` is on: then a question waits in a real message box.
class BoxesOrScript final : public Prompter {
public:
    explicit BoxesOrScript(ScriptedPrompter& script) : script_(script), boxes_(state_) {}
    bool boxes = false;
    PromptAnswer ask(const QString& text, PromptButtons buttons, PromptIcon icon,
                     const QString& title) override {
        return boxes ? boxes_.ask(text, buttons, icon, title)
                     : script_.ask(text, buttons, icon, title);
    }
    QString askSaveFileName(const QString& title, const QString& suggested,
                            const QString& filter) override {
        return script_.askSaveFileName(title, suggested, filter);
    }
    void answerOpenQuestionsSafely() override { boxes_.answerOpenQuestionsSafely(); }

private:
    ScriptedPrompter& script_;
    AppState state_;
    MessageBoxPrompter boxes_;
};

// The warning in the running program: the main window's 50-second tick brings it, and its end
// ends the program.
class TestInactivityLogoff : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<QTemporaryDir> drafts_;
    ScriptedPrompter prompter_;
    BoxesOrScript shellPrompter_{prompter_};
    RecordingHelp help_;
    FixedClock clock_;
    ScriptedRandom random_;
    RecordingPrinter printer_;
    std::unique_ptr<Shell> shell_;
    QWidget* main_ = nullptr;

    // Logs on and opens the one key system; main_ is its main window.
    void openMainWindow() {
        shell_ =
            std::make_unique<Shell>(Shell::Options{temp_->path(), 0, false, drafts_->path()},
                                    Services{shellPrompter_, help_, clock_, random_, printer_});
        shell_->start();
        main_ =
            logOnAndOpenSystem(*shell_, QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QVERIFY(main_);
    }
    QTimer* mainTimer() { return child<QTimer>(main_, "Timer1"); }
    LogOffDialog* logoff() { return main_ ? main_->findChild<LogOffDialog*>() : nullptr; }
    // Brings the warning at the next tick of the main window's timer.
    LogOffDialog* warn() {
        shell_->state().inactivityCount = quietTicks(shell_->state().logoffMinutes);
        QTimer* timer = mainTimer();
        // One quick tick, then the timer goes back to its own pace.
        const QMetaObject::Connection once = connect(
            timer, &QTimer::timeout, this, [timer] { timer->setInterval(kInactivityTickMs); });
        timer->setInterval(1);
        LogOffDialog* window = nullptr;
        for (int i = 0; i < 200 && !(window = logoff()); ++i)
            QTest::qWait(5);
        disconnect(once);
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->setCancelPause(10);
        return window;
    }
    // With a question open: the warning cancelled by its button, then a second one run out.
    void warnOverTheQuestion(bool& seen) {
        const QPointer<QWidget> box = QApplication::activeModalWidget();
        QVERIFY(qobject_cast<QMessageBox*>(box.data()));
        QPointer<LogOffDialog> window = warn();
        QVERIFY(window);
        QCOMPARE(QApplication::activeModalWidget(), window.data());
        // Through the window system, which holds back input from a window under a modal one.
        auto* cancel = child<QPushButton>(window, "CancelButton");
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          cancel->mapTo(window, cancel->rect().center()));
        QTRY_VERIFY(!window);
        QVERIFY(box && box->isVisible());
        QVERIFY(!shell_->ended());

        window = warn();
        QVERIFY(window);
        child<QTimer>(window, "Timer1")->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(shell_->ended(), 5000);
        QVERIFY(box && !box->isVisible()); // answered before the end
        seen = true;
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>(QStringLiteral("Secret"));
        drafts_ = std::make_unique<QTemporaryDir>();
        temp_->db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme')"));
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("97531");
        generateSystem(temp_->db(), entries);
        prompter_ = ScriptedPrompter{};
        shellPrompter_.boxes = false;
        openMainWindow();
    }
    void cleanup() {
        shell_.reset();
        main_ = nullptr;
        QCOMPARE(prompter_.unexpected, 0);
    }

    void mainWindowTicksEveryFiftySeconds() {
        QVERIFY(mainTimer()->isActive());
        QCOMPARE(mainTimer()->interval(), 50000);
        QVERIFY(shell_->state().autoLogoff); // switched on by the log-on
    }

    // The tick past the quiet ones shows the warning, which names the window with typing not
    // saved; at the end of its countdown the program ends without the exit question, and the
    // typing is not stored as a record.
    void warningThenTheEnd() {
        child<QLineEdit>(main_, "txtKeyID")->setText(QStringLiteral("BOILER"));
        LogOffDialog* window = warn();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(shell_->state().inactivityCount, kCountAfterWarning);
        QVERIFY(child<QLabel>(window, "Label1")
                    ->text()
                    .endsWith(QStringLiteral(
                        "Not saved yet: typing in the key details of the main window. It is "
                        "kept for you and offered back when you next log on.")));

        child<QTimer>(window, "Timer1")->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(shell_->ended(), 5000);
        QCOMPARE(shell_->exitCode(), 0);
        QVERIFY(!QApplication::activeModalWidget()); // no exit confirmation
        QCOMPARE(prompter_.asked.size(), 0);
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE Label "
                                                   "LIKE 'BOILER%'")),
                 0);
    }

    // Typing not saved when the time ran out comes back at the window's next opening after the
    // same account logs on again, if the user wants it; asked once, it never comes again.
    void typingKeptAsADraft_data() {
        QTest::addColumn<QString>("menu"); // empty: the main window
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("restore");
        QTest::newRow("main window, restored") << ""
                                               << "txtKeyID"
                                               << "the key details of the main window" << true;
        QTest::newRow("main window, let go") << ""
                                             << "txtKeyID"
                                             << "the key details of the main window" << false;
        QTest::newRow("doors, restored") << "mnuAssignDoors"
                                         << "cmbDoorLabel"
                                         << "Doors" << true;
        QTest::newRow("doors, let go") << "mnuAssignDoors"
                                       << "cmbDoorLabel"
                                       << "Doors" << false;
        QTest::newRow("key users") << "mnuAssignUsers"
                                   << "txtLastName"
                                   << "Key Users" << true;
        QTest::newRow("a department being renamed") << "mnuEditDepartment"
                                                    << "txtRename"
                                                    << "Departments" << true;
    }
    void typingKeptAsADraft() {
        QFETCH(QString, menu);
        QFETCH(QString, field);
        QFETCH(QString, title);
        QFETCH(bool, restore);
        const auto openWindow = [&]() -> QWidget* {
            if (menu.isEmpty())
                return main_;
            child<QAction>(main_, qPrintable(menu))->trigger();
            return shell_->currentWindow();
        };
        if (menu == QLatin1String("mnuEditDepartment"))
            temp_->db().exec(QStringLiteral("INSERT INTO Department (SystemNumber, Department) "
                                            "VALUES (?, 'STORES')"),
                             {shell_->state().currentSystem});
        QWidget* window = openWindow();
        QVERIFY(window);
        if (menu.isEmpty()) {
            // A key other than the first, so that the draft must find its way back to it.
            static_cast<MainWindow*>(main_)->selectKey(2);
        }
        // Typing goes into the rename box of a department being renamed.
        if (auto* departments = qobject_cast<DepartmentsDialog*>(window))
            QVERIFY(departments->resumeRenaming(QStringLiteral("STORES")));
        QWidget* box = child(window, qPrintable(field));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("BOILER"));
        LogOffDialog* warning = warn();
        QVERIFY(warning);
        QVERIFY(child<QLabel>(warning, "Label1")->text().contains(title));
        child<QTimer>(warning, "Timer1")->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(shell_->ended(), 5000);

        prompter_.script = {restore ? PromptAnswer::Yes : PromptAnswer::No};
        openMainWindow();
        window = openWindow();
        QCOMPARE(prompter_.asked.size(), 1);
        QVERIFY(prompter_.asked.first().text.contains(title));
        QVERIFY(prompter_.asked.first().text.contains(QStringLiteral("BOILER")));
        const QString typed = textOf(child(window, qPrintable(field)));
        QCOMPARE(typed.startsWith(QStringLiteral("BOILER")), restore);
        if (menu.isEmpty() && restore)
            QCOMPARE(shell_->state().currentCell, 2);
        // A rename draft goes back to renaming that department.
        if (auto* again = qobject_cast<DepartmentsDialog*>(window); again && restore)
            QCOMPARE(again->renamedDepartment(), QStringLiteral("STORES"));

        shell_.reset(); // asked once: not offered again
        openMainWindow();
        QVERIFY(openWindow());
        QCOMPARE(prompter_.asked.size(), 1);
    }

    // When the key details cannot be stored, nobody is there to read why: the program still
    // ends, with no message waiting for an answer.
    void endsEvenWhenTheDetailsCannotBeStored() {
        child<QLineEdit>(main_, "txtKeyID")->setText(QStringLiteral("BOILER"));
        temp_->db().exec(QStringLiteral("DROP TABLE AllKeys")); // every store now fails
        LogOffDialog* window = warn();
        QVERIFY(window);
        child<QTimer>(window, "Timer1")->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(shell_->ended(), 5000);
        QCOMPARE(prompter_.asked.size(), 0);
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE Label "
                                                   "LIKE 'BOILER%'")),
                 0);
    }

    // The mouse over the warning closes it, restarts the count and shows the main window.
    void mouseOverTheWarningReturnsToMain() {
        LogOffDialog* window = warn();
        QVERIFY(window);
        QPointer<LogOffDialog> guard(window);
        // Into the window's own surface: the offscreen screen hands a cursor move to whichever
        // window it finds first, not to the one on top.
        QTest::mouseMove(window->windowHandle(), QPoint(20, 20));
        QTest::mouseMove(window->windowHandle(), QPoint(24, 22));
        QTRY_VERIFY(!guard);
        QCOMPARE(shell_->state().inactivityCount, 0);
        QVERIFY(main_->isVisible());
        QVERIFY(!shell_->ended());
    }

    // A warning over another window, cancelled: that window stays in front and the main window
    // stays hidden behind it.
    void warningOverAnotherWindowLeavesItOpen() {
        child<QAction>(main_, "mnuPinSizes")->trigger();
        const QPointer<QWidget> sizes = shell_->currentWindow();
        QVERIFY(qobject_cast<PinSizesDialog*>(sizes.data()));
        QVERIFY(!main_->isVisible());
        LogOffDialog* window = warn();
        QVERIFY(window);
        QPointer<LogOffDialog> guard(window);
        child<QPushButton>(window, "CancelButton")->click();
        QTRY_VERIFY(!guard);
        QTest::qWait(10); // a window closed on the way would be gone by now
        QVERIFY(sizes);
        QCOMPARE(shell_->currentWindow(), sizes.data());
        QVERIFY(sizes->isVisible());
        QVERIFY(!main_->isVisible());
        QCOMPARE(shell_->state().inactivityCount, kCountAfterWarning);
    }

    // A question open when the warning comes: the warning goes above it and takes the mouse
    // (its Cancel works, and the question waits on); when the time runs out the question is
    // answered No and the program ends.
    void warningOverAnOpenQuestion() {
        bool seen = false;
        QTimer::singleShot(0, this, [this, &seen] {
            warnOverTheQuestion(seen);
            shellPrompter_.answerOpenQuestionsSafely(); // a failed check leaves nothing open
        });
        shellPrompter_.boxes = true;
        const PromptAnswer answer =
            shellPrompter_.ask(deletionQuestion(QStringLiteral("Boiler Room")),
                               PromptButtons::YesNo, PromptIcon::Question, {});
        shellPrompter_.boxes = false;
        QVERIFY(seen);
        QCOMPARE(answer, PromptAnswer::No);
    }

    // With Auto Logoff off no warning ever comes.
    void autoLogoffOffNeverWarns() {
        shell_->state().autoLogoff = false;
        shell_->state().inactivityCount = quietTicks(shell_->state().logoffMinutes);
        mainTimer()->setInterval(1);
        QTest::qWait(100);
        QVERIFY(!logoff());
        QCOMPARE(shell_->state().inactivityCount, 0);
    }
};

BRASSMARK_TEST_MAIN(TestLogoffWindow)
BRASSMARK_TEST_MAIN(TestInactivityLogoff)

#include "tst_logoffdialog.moc"
