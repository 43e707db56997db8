/*
 * Tests the open-system dialog by driving it the way a user would, through controls found by their
 * object names, against a temporary database seeded with three key systems. init rebuilds that
 * database and the shared AppState before each test. open() builds the dialog with the scripted
 * services and attaches a spy to its finished signal. Each test then clicks or types and checks
 * the outcome, the finished count and result, the stored rows and the list. cleanup fails a test
 * if a prompt came that was not scripted, if a prompt appeared while an override cursor was set,
 * or if an override cursor is still set.
 */
#include "platform/Activity.h"
#include "shell/OpenSystemDialog.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

using Outcome = OpenSystemDialog::Outcome;

// The exact text of the first delete confirmation, so a change to the wording fails every test
// that compares asked texts.
QString firstQuestion(const QString& name) {
    return QStringLiteral("Are You sure you want to delete the '") + name +
           QStringLiteral("' Master Key System?");
}
// The second confirmation, which the data rows show is asked only after Yes to the first.
QString secondQuestion(const QString& name) {
    return QStringLiteral("Are You realy sure? This will irrevocably remove the '") + name +
           QStringLiteral("' Master Key System?");
}

// Each system gets one KeySystem row plus one Patterns and one Doors row tied to it by
// SystemNumber, so delete tests can check that the related rows go too. The door id is id * 10000
// + 1, so system 7 gets door 70001 and the doors of different systems never share an id.
void addSystem(const Database& db, int id, const QString& name) {
    db.exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName, NumberOfPins) "
                           "VALUES (?, ?, '5')"),
            {id, name});
    db.exec(QStringLiteral("INSERT INTO Patterns (SystemNumber, PageNumber, Position, Label) "
                           "VALUES (?, 1, 0, ?)"),
            {id, name});
    db.exec(QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel) VALUES (?, ?, ?)"),
            {id * 10000 + 1, id, name});
}

// The system numbers left, in stored order.
QList<int> storedSystems(const Database& db) {
    QList<int> ids;
    // rowid order is insertion order, the order the list is expected to show; right after init
    // this returns 4, 2, 7.
    QSqlQuery query = db.exec(QStringLiteral("SELECT SystemId FROM KeySystem ORDER BY rowid"));
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

// Passes answers on from the script and notes whether the busy pointer was up while a message
// waited for the user.
class CursorWatchingPrompter final : public Prompter {
public:
    // Returns an empty name; only ask is scripted here.
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    ScriptedPrompter scripted;
    // Counts prompts raised while an override cursor was set; cleanup requires zero, so a dialog
    // that leaves a wait cursor up over a message fails the test.
    int askedWhileBusy = 0;
    PromptAnswer ask(const QString& text, PromptButtons buttons, PromptIcon icon,
                     const QString& title) override {
        // overrideCursor returns null when no override cursor is set, so any non-null value means
        // the busy pointer was up.
        if (QGuiApplication::overrideCursor())
            ++askedWhileBusy;
        // The scripted prompter both answers and records the question, so asked() and the
        // unexpected count include this call.
        return scripted.ask(text, buttons, icon, title);
    }
};

} // namespace

// The open dialog driven as a user would: controls found by their names, prompts scripted.
class TestOpenFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // The state the dialog reads and changes: permissions, the current system, page and cell, and
    // the inactivity count.
    AppState state_;
    CursorWatchingPrompter prompter_;
    RecordingHelp help_;
    FixedClock clock_;
    ScriptedRandom random_;
    RecordingPrinter printer_;
    // The dialog and its spy are rebuilt by each open(), so every test starts with a fresh
    // finished count.
    std::unique_ptr<OpenSystemDialog> window_;
    std::unique_ptr<QSignalSpy> finished_;

    // Stops the whole run with qFatal instead of returning null, so a renamed control fails with
    // its name rather than crashing later on a null pointer. The default type lets button lookups
    // omit the template argument.
    template <typename T = QPushButton> T* find(const char* name) {
        T* widget = window_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QListWidget* list() { return find<QListWidget>("lstSystemFiles"); }
    // The visible text of each row, in row order.
    QStringList entries() {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i)
            names << list()->item(i)->text();
        return names;
    }
    QStringList selected() {
        QStringList names;
        for (const QListWidgetItem* item : list()->selectedItems())
            names << item->text();
        return names;
    }
    // Item rectangles are in viewport coordinates, which is where mouse events for a list item
    // have to go.
    QPoint entryPoint(int row) { return list()->visualItemRect(list()->item(row)).center(); }
    // Clicks as a user would, then checks that exactly that row is selected, so later steps start
    // from a known single selection.
    void choose(int row) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, entryPoint(row));
        QCOMPARE(selected(), QStringList{list()->item(row)->text()});
    }
    void open() {
        window_ = std::make_unique<OpenSystemDialog>(
            temp_->db(), state_, Services{prompter_, help_, clock_, random_, printer_});
        // The spy is attached before show, so a dialog that finishes as soon as it appears is
        // still counted.
        finished_ = std::make_unique<QSignalSpy>(window_.get(), &QDialog::finished);
        window_->show();
        // Waits for activation so that focus and key tests reach the dialog, and so that the page
        // and cell resets done on activation have already happened.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // Replaces whatever answers were left, so the next prompts get exactly these, in order.
    void script(const QList<PromptAnswer>& answers) { prompter_.scripted.script = answers; }
    QStringList asked() const { return prompter_.scripted.texts(); }
    // The dialog has finished once, with this result, and is gone from the screen.
    void expectFinished(Outcome outcome, int result) {
        QCOMPARE(window_->outcome(), outcome);
        QCOMPARE(finished_->count(), 1);
        // The first argument of the first finished signal is the dialog result, compared with
        // QDialog::Accepted or Rejected.
        QCOMPARE(finished_->first().first().toInt(), result);
        QVERIFY(!window_->isVisible());
    }
    void expectStillOpen() {
        // Closed is also the outcome after a window close, so only the zero spy count and the
        // visible window tell a waiting dialog apart from a closed one.
        QCOMPARE(window_->outcome(), Outcome::Closed);
        QCOMPARE(finished_->count(), 0);
        QVERIFY(window_->isVisible());
    }

private Q_SLOTS:
    // Runs before every test function and every data row. System 9 is not in the table, so a test
    // can see whether the dialog changed it; page 5 and cell 42 show whether they were reset.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        // Stored order is neither number nor name order; two systems share a name.
        addSystem(temp_->db(), 4, QStringLiteral("Zeta Works"));
        addSystem(temp_->db(), 2, QStringLiteral("Depot"));
        addSystem(temp_->db(), 7, QStringLiteral("Depot"));
        state_ = AppState{};
        state_.permissions = Permissions::all();
        state_.currentSystem = 9;
        state_.currentPage = 5;
        state_.currentCell = 42;
        // Clears the script, the record of questions and the busy count left by the previous test.
        prompter_ = CursorWatchingPrompter{};
    }
    void cleanup() {
        // The dialog is destroyed before the checks, so the cursor check sees the state after it
        // is gone.
        window_.reset();
        QCOMPARE(prompter_.scripted.unexpected, 0);
        QCOMPARE(prompter_.askedWhileBusy, 0);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Stored order 4, 2, 7 shows as Zeta Works, Depot, Depot: not sorted by name or by number, and
    // the first row starts selected.
    void listsSystemsInStoredOrder() {
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Open File"));
        QCOMPARE(find<QLabel>("Label1")->text(),
                 QStringLiteral("Select the Key System you wish to access   Then click on Open or "
                                "Delete"));
        QCOMPARE(entries(), (QStringList{QStringLiteral("Zeta Works"), QStringLiteral("Depot"),
                                         QStringLiteral("Depot")}));
        QCOMPARE(selected(), QStringList{QStringLiteral("Zeta Works")});
        QCOMPARE(list()->currentRow(), 0);
        QVERIFY(window_->hasSystems());
        QCOMPARE(state_.currentPage, 1);
        // Page and cell are back to 1 and 0 from init's 5 and 42 before any button is pressed.
        QCOMPARE(state_.currentCell, 0); // the dialog became active
        QCOMPARE(find("cmdDelete")->text(), QStringLiteral("&Delete"));
        QCOMPARE(find("cmdOpen")->text(), QStringLiteral("&Open"));
        QCOMPARE(find("cmdNew")->text(), QStringLiteral("&New"));
        QCOMPARE(list()->accessibleName(), find<QLabel>("Label1")->text());
        for (const char* name : {"cmdDelete", "cmdOpen", "cmdNew"})
            QCOMPARE(find(name)->accessibleName(), find(name)->text().remove(QLatin1Char('&')));
        expectStillOpen();
    }

    // After a system is created (or when the dialog comes from an open system) that system's
    // entry is the chosen one, even where a name is shared.
    void currentSystemIsChosen() {
        // System 7 is the second Depot, at row 2; choosing by name would have picked row 1.
        state_.currentSystem = 7;
        open();
        QCOMPARE(list()->currentRow(), 2);
        QCOMPARE(selected(), QStringList{QStringLiteral("Depot")});
        QTest::mouseClick(find("cmdOpen"), Qt::LeftButton);
        expectFinished(Outcome::Open, QDialog::Accepted);
        QCOMPARE(state_.currentSystem, 7);
    }

    // Systems another program adds or deletes show while the dialog waits; the entry chosen
    // stays chosen, even where a name is shared, and opens its own system.
    void anotherProgramsSystemsShowWhileWaiting() {
        open();
        // System 7 is chosen before the table changes, so the test can follow it.
        choose(2);
        {
            // A second connection to the same file writes as another program would; the block
            // closes it once the transaction is committed.
            const Database other = openTheDatabase(temp_->path());
            WriteTransaction writing(other);
            addSystem(other, 3, QStringLiteral("Annex"));
            other.exec(QStringLiteral("DELETE FROM KeySystem WHERE SystemId = 4"));
            writing.commit();
        }
        // The wait allows three change-watcher poll periods plus two seconds for the list to be
        // read again. With 4 deleted and 3 added, the stored order is 2, 7, 3.
        QTRY_COMPARE_WITH_TIMEOUT(entries(),
                                  (QStringList{QStringLiteral("Depot"), QStringLiteral("Depot"),
                                               QStringLiteral("Annex")}),
                                  3 * ChangeWatcher::kPollMs + 2000);
        // The selection followed system 7 from row 2 to row 1, rather than staying on row 2 or
        // moving to the first Depot.
        QCOMPARE(list()->currentRow(), 1);
        QCOMPARE(selected(), QStringList{QStringLiteral("Depot")});
        // Focus is still on the list, so Return reaches it.
        QCOMPARE(QApplication::focusWidget(), list());
        QTest::keyClick(list(), Qt::Key_Return);
        expectFinished(Outcome::Open, QDialog::Accepted);
        QCOMPARE(state_.currentSystem, 7);
    }

    // Open, by button or double click, opens the system of the chosen entry: with a shared
    // name the second entry is the second system, not the first of that name.
    void opensTheChosenSystem_data() {
        // Row indexes follow init's stored order, so row 1 is system 2 and row 2 is system 7,
        // although both show as Depot.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("system");
        QTest::newRow("first, button") << 0 << false << 4;
        QTest::newRow("shared name, first entry") << 1 << false << 2;
        QTest::newRow("shared name, second entry") << 2 << false << 7;
        QTest::newRow("shared name, second entry, double click") << 2 << true << 7;
        QTest::newRow("first, double click") << 0 << true << 4;
    }
    void opensTheChosenSystem() {
        QFETCH(int, row);
        QFETCH(bool, doubleClick);
        QFETCH(int, system);
        open();
        choose(row);
        // Page and cell are changed after the dialog is active, so their return to 1 and 0 comes
        // from opening and not from activation.
        state_.currentPage = 3;
        state_.currentCell = 17;
        if (doubleClick)
            QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, entryPoint(row));
        else
            QTest::mouseClick(find("cmdOpen"), Qt::LeftButton);
        expectFinished(Outcome::Open, QDialog::Accepted);
        QCOMPARE(state_.currentSystem, system);
        QCOMPARE(state_.currentPage, 1);
        QCOMPARE(state_.currentCell, 0);
        // Opening changes no stored rows and asks nothing.
        QCOMPARE(storedSystems(temp_->db()), (QList<int>{4, 2, 7}));
        QVERIFY(asked().isEmpty());
    }

    // Either No leaves the database and the list as they were.
    void noDeletesNothing_data() {
        QTest::addColumn<QList<PromptAnswer>>("answers");
        QTest::addColumn<QStringList>("questions");
        // One No to the first question ends the delete before the second is asked.
        QTest::newRow("no to the first") << QList<PromptAnswer>{PromptAnswer::No}
                                         << QStringList{firstQuestion(QStringLiteral("Depot"))};
        QTest::newRow("no to the second")
            << QList<PromptAnswer>{PromptAnswer::Yes, PromptAnswer::No}
            << QStringList{firstQuestion(QStringLiteral("Depot")),
                           secondQuestion(QStringLiteral("Depot"))};
    }
    void noDeletesNothing() {
        QFETCH(QList<PromptAnswer>, answers);
        QFETCH(QStringList, questions);
        open();
        choose(2);
        script(answers);
        QTest::mouseClick(find("cmdDelete"), Qt::LeftButton);
        QCOMPARE(asked(), questions);
        QCOMPARE(storedSystems(temp_->db()), (QList<int>{4, 2, 7}));
        // Three pattern rows means each system kept its own.
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Patterns")), 3);
        QCOMPARE(entries(), (QStringList{QStringLiteral("Zeta Works"), QStringLiteral("Depot"),
                                         QStringLiteral("Depot")}));
        QCOMPARE(selected(), QStringList{QStringLiteral("Depot")});
        // Declining keeps the chosen entry and its row.
        QCOMPARE(list()->currentRow(), 2);
        expectStillOpen();
    }

    // Yes to both deletes the chosen entry's system with its rows; the list is read again with
    // its first entry selected and the dialog stays.
    void yesDeletesTheChosenSystem_data() {
        QTest::addColumn<int>("row");
        // left holds the system numbers still stored, in stored order; listed holds the list text
        // after it is read again.
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("first entry")
            << 0 << QList<int>{2, 7}
            << QStringList{QStringLiteral("Depot"), QStringLiteral("Depot")};
        QTest::newRow("shared name, first entry")
            << 1 << QList<int>{4, 7}
            << QStringList{QStringLiteral("Zeta Works"), QStringLiteral("Depot")};
        QTest::newRow("shared name, second entry")
            << 2 << QList<int>{4, 2}
            << QStringList{QStringLiteral("Zeta Works"), QStringLiteral("Depot")};
    }
    void yesDeletesTheChosenSystem() {
        QFETCH(int, row);
        QFETCH(QList<int>, left);
        QFETCH(QStringList, listed);
        open();
        // The name is taken before the delete, because the list is rebuilt afterwards.
        const QString name = list()->item(row)->text();
        choose(row);
        // A page other than 1 shows whether the delete resets it.
        state_.currentPage = 6;
        script({PromptAnswer::Yes, PromptAnswer::Yes});
        QTest::mouseClick(find("cmdDelete"), Qt::LeftButton);

        QCOMPARE(asked(), (QStringList{firstQuestion(name), secondQuestion(name)}));
        for (const ScriptedPrompter::Asked& question : prompter_.scripted.asked) {
            // Both confirmations offer Yes and No.
            QCOMPARE(question.buttons, PromptButtons::YesNo);
            QVERIFY(question.title.isEmpty()); // the application title
        }
        QCOMPARE(storedSystems(temp_->db()), left);
        // A system's pattern and door rows remain only if the system does. For row 1, system 2
        // loses both, while 4 and 7 keep one of each.
        for (int system : {4, 2, 7}) {
            const int expected = left.contains(system) ? 1 : 0;
            QCOMPARE(count(temp_->db(),
                           QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE SystemNumber = ?"),
                           {system}),
                     expected);
            QCOMPARE(count(temp_->db(),
                           QStringLiteral("SELECT COUNT(*) FROM Doors WHERE SystemNumber = ?"),
                           {system}),
                     expected);
        }
        QCOMPARE(entries(), listed);
        QCOMPARE(selected(), QStringList{listed.first()});
        QCOMPARE(state_.currentPage, 1);
        expectStillOpen();

        // The entries left still carry their own systems.
        QTest::mouseClick(find("cmdOpen"), Qt::LeftButton);
        QCOMPARE(state_.currentSystem, left.first());
    }

    void deletingTheLastSystemLeadsToCreate() {
        // Only system 7 is left in KeySystem; the other systems' pattern and door rows stay, and
        // only KeySystem feeds the list.
        temp_->db().exec(QStringLiteral("DELETE FROM KeySystem WHERE SystemId <> 7"));
        open();
        QCOMPARE(entries(), QStringList{QStringLiteral("Depot")});
        script({PromptAnswer::Yes, PromptAnswer::Yes});
        QTest::mouseClick(find("cmdDelete"), Qt::LeftButton);
        QCOMPARE(asked().size(), 2);
        QVERIFY(storedSystems(temp_->db()).isEmpty());
        QVERIFY(!window_->hasSystems());
        // Removing the only system ends the dialog as accepted, with Create as the outcome.
        expectFinished(Outcome::Create, QDialog::Accepted);
    }

    // A database error while deleting is shown; the transaction leaves the system whole.
    void databaseErrorIsShownAndNothingDeleted() {
        // Deletes from KeySystem are made to fail with this text, which the error message must
        // then contain.
        refuseChanges(temp_->db(), QStringLiteral("keep"), QStringLiteral("KeySystem"),
                      QStringLiteral("DELETE"), QStringLiteral("the system row is locked"));
        open();
        choose(1);
        // The third answer acknowledges the error message.
        script({PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Ok});
        QTest::mouseClick(find("cmdDelete"), Qt::LeftButton);
        const QList<ScriptedPrompter::Asked>& questions = prompter_.scripted.asked;
        QCOMPARE(questions.size(), 3);
        QVERIFY2(questions[2].text.contains(QLatin1String("the system row is locked")),
                 qPrintable(questions[2].text));
        QCOMPARE(questions[2].buttons, PromptButtons::Ok);
        QCOMPARE(questions[2].icon, PromptIcon::Critical);
        // Patterns and Doors still hold all three rows, so nothing from the failed delete remains.
        QCOMPARE(storedSystems(temp_->db()), (QList<int>{4, 2, 7}));
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Patterns")), 3);
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Doors")), 3);
        QCOMPARE(entries(), (QStringList{QStringLiteral("Zeta Works"), QStringLiteral("Depot"),
                                         QStringLiteral("Depot")}));
        expectStillOpen();
    }

    // An empty table leaves nothing to choose: the dialog says so before it is shown and ends
    // on its own if it is shown anyway.
    void emptyTableLeadsToCreate() {
        temp_->db().exec(QStringLiteral("DELETE FROM KeySystem"));
        window_ = std::make_unique<OpenSystemDialog>(
            temp_->db(), state_, Services{prompter_, help_, clock_, random_, printer_});
        // The outcome is already Create after construction, before the dialog is ever shown.
        QVERIFY(!window_->hasSystems());
        QCOMPARE(window_->outcome(), Outcome::Create);
        finished_ = std::make_unique<QSignalSpy>(window_.get(), &QDialog::finished);
        window_->show();
        // Lets the dialog handle being shown; it finishes by itself and asks nothing.
        QCoreApplication::processEvents();
        expectFinished(Outcome::Create, QDialog::Accepted);
        QVERIFY(asked().isEmpty());
    }

    void newLeadsToCreate() {
        open();
        QTest::mouseClick(find("cmdNew"), Qt::LeftButton);
        // New ends the dialog and leaves the current system at init's 9.
        expectFinished(Outcome::New, QDialog::Accepted);
        QCOMPARE(state_.currentSystem, 9); // untouched
    }

    // Closing the window is the way out of the program; Escape is not, so that a stray key
    // does not end it.
    void closingEndsTheProgram() {
        open();
        // Escape, which ends a plain QDialog, is expected to leave this one open.
        QTest::keyClick(list(), Qt::Key_Escape);
        expectStillOpen();
        window_->close();
        // Closing the window ends the dialog as rejected.
        expectFinished(Outcome::Closed, QDialog::Rejected);
    }

    // Without the CreateSystem flag only Open is offered, and New and Delete do nothing even
    // if they are reached some other way.
    void withoutCreateSystemOnlyOpen() {
        state_.permissions.createSystem = false;
        open();
        QVERIFY(!find("cmdNew")->isEnabled());
        QVERIFY(!find("cmdDelete")->isEnabled());
        QVERIFY(find("cmdOpen")->isEnabled());
        // Alt+D and Alt+N are the mnemonics of &Delete and &New; with the buttons disabled they do
        // nothing.
        QTest::keyClick(window_.get(), Qt::Key_D, Qt::AltModifier);
        QTest::keyClick(window_.get(), Qt::Key_N, Qt::AltModifier);
        // Re-enabling the buttons by hand reaches their handlers directly, which must still ask
        // nothing and delete nothing.
        find("cmdDelete")->setEnabled(true);
        find("cmdNew")->setEnabled(true);
        script({PromptAnswer::Yes, PromptAnswer::Yes});
        QTest::mouseClick(find("cmdDelete"), Qt::LeftButton);
        QTest::mouseClick(find("cmdNew"), Qt::LeftButton);
        QVERIFY(asked().isEmpty());
        QCOMPARE(storedSystems(temp_->db()), (QList<int>{4, 2, 7}));
        expectStillOpen();
        // The unused answers are dropped before Open, which asks nothing.
        script({});
        choose(2);
        QTest::mouseClick(find("cmdOpen"), Qt::LeftButton);
        expectFinished(Outcome::Open, QDialog::Accepted);
        QCOMPARE(state_.currentSystem, 7);
    }

    void enterOnTheListOpens() {
        open();
        choose(1);
        // Return has to reach the list itself to open the chosen entry, system 2 at row 1.
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Return);
        expectFinished(Outcome::Open, QDialog::Accepted);
        QCOMPARE(state_.currentSystem, 2);
    }

    void mouseMovesCountAsActivity_data() {
        QTest::addColumn<QString>("over");
        // "frmOpenFile" names the dialog itself and is handled apart from the child lookup.
        QTest::newRow("window") << "frmOpenFile";
        QTest::newRow("list") << "lstSystemFiles";
        QTest::newRow("button") << "cmdOpen";
    }
    void mouseMovesCountAsActivity() {
        QFETCH(QString, over);
        open();
        QWidget* target = over == QLatin1String("frmOpenFile")
                              ? static_cast<QWidget*>(window_.get())
                              : window_->findChild<QWidget*>(over);
        QVERIFY(target);
        // A list receives its mouse events through its viewport.
        if (auto* view = qobject_cast<QListWidget*>(target))
            target = view->viewport();
        ActivityWatch watch(state_);
        // With the watch in place, two moves to different points over the target must bring the
        // count from 4 back to 0.
        state_.inactivityCount = 4;
        QTest::mouseMove(target, QPoint(2, 2));
        QTest::mouseMove(target, QPoint(5, 5));
        QCOMPARE(state_.inactivityCount, 0);
    }
};

BRASSMARK_TEST_MAIN(TestOpenFile)
#include "tst_opensystemdialog.moc"
