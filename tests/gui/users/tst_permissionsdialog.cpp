/*
 * Tests the permissions window, PermissionsDialog, over a temporary database holding three
 * accounts, and a second class reaches the same window through the running Shell's Edit menu. Each
 * TestPermissionsWindow case starts from init, which stores the Clerk and the Manager, resets
 * state_, prompter_ and help_ from WindowServices, and opens a fresh window. cleanup destroys the
 * window before its database and fails the case if prompter_ met a question outside its script.
 * The scripted answers are set before the click that raises the questions. prompter_.asked records
 * each question with its icon and buttons. The helpers accounts() and ticks() turn stored rows and
 * box states into short strings that the data rows compare against.
 */
#include "create/Entries.h"
#include "create/GenerateSystem.h"
#include "platform/HelpWindow.h"
#include "shell/Shell.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "support/ui/ShellSteps.h"
#include "users/Accounts.h"
#include "users/Inactivity.h"
#include "users/PermissionsDialog.h"
#include "users/ProgramUsers.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The seven permission boxes in the order accounts() and ticks() read them. accounts() pairs this
// list with permissionFlags() by position, so that list must hold these flags in this same order
// and at most seven of them.
const QStringList kBoxes{QStringLiteral("ckAEPU"), QStringLiteral("ckCS"),   QStringLiteral("ckAK"),
                         QStringLiteral("ckRP"),   QStringLiteral("ckAEKU"), QStringLiteral("ckIK"),
                         QStringLiteral("ckRR")};

// Builds a Permissions with just the named members set to true and every other member left as
// default construction gives it, e.g. only({&Permissions::issueKeys}) for the clerk.
Permissions only(std::initializer_list<bool Permissions::*> flags) {
    Permissions p;
    for (auto flag : flags)
        p.*flag = true;
    return p;
}

// The accounts as "id name flags", the flags by their boxes' names.
QStringList accounts(const Database& db) {
    // Each stored account becomes one string, e.g. "2 Clerk IK" or "1 Administrator
    // AEPU,CS,AK,RP,AEKU,IK,RR". The flag codes are the box names from kBoxes with "ck" cut off.
    // An account with no flags ends in a bare space.
    QStringList all;
    for (const ProgramUser& user : programUsers(db)) {
        QStringList flags;
        // Counts the flags in step with kBoxes, so the nth flag takes the nth box's code.
        size_t index = 0;
        for (const PermissionFlag& flag : permissionFlags()) {
            // PermissionFlag::member is a pointer to a bool member, applied to this user's
            // permissions.
            if (user.permissions.*flag.member)
                flags << kBoxes[qsizetype(index)].mid(2);
            ++index;
        }
        // The int argument fills %1, and the two-string arg fills %2 and %3 in one pass, so a name
        // holding "%" cannot be read as a marker.
        all << QStringLiteral("%1 %2 %3")
                   .arg(user.programUserId)
                   .arg(user.userName, flags.join(QLatin1Char(',')));
    }
    return all;
}

} // namespace

// Needed so Permissions can serve as a QTest data column, through addColumn<Permissions> and
// QFETCH.
Q_DECLARE_METATYPE(brassmark::Permissions)

// The permissions window over a file with the protected Administrator (password "admin"), a
// clerk (2, "desk", IssueKeys) and a manager (3, "boss", AddEditProgramUsers).
class TestPermissionsWindow : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Rebuilt by open(). Tests that change state_ or the database before the window reads them
    // reset this and call open() again.
    std::unique_ptr<PermissionsDialog> window_;

    const Database& db() { return temp_->db(); }
    // A missing control ends the whole run through qFatal, not just the one case, because every
    // later step would act on a null pointer.
    template <typename T = QWidget> T* find(const QString& name) {
        T* widget = window_->findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QComboBox* userBox() { return find<QComboBox>(QStringLiteral("cmbUser")); }
    QLineEdit* password() { return find<QLineEdit>(QStringLiteral("txtPassword")); }
    QLineEdit* confirmation() { return find<QLineEdit>(QStringLiteral("txtConfirmPassword")); }
    QCheckBox* box(const QString& name) { return find<QCheckBox>(name); }
    void click(const char* name) { find<QPushButton>(QLatin1String(name))->click(); }
    // Builds the window with the shared state_, prompter_ and help_, then waits until it is
    // exposed so visibility and focus checks hold.
    void open() {
        window_ = std::make_unique<PermissionsDialog>(db(), state_, prompter_, help_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Picks the account from the list as the user does.
    void choose(const QString& name) {
        const int index = userBox()->findText(name, Qt::MatchExactly);
        QVERIFY2(index >= 0, qPrintable(name));
        userBox()->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which QComboBox raises only for a user's
        // pick. It is emitted here so the window reacts as it does to the user.
        Q_EMIT userBox()->activated(index);
    }
    // One character per box in kBoxes order: '1' ticked, '0' clear, '-' partly ticked. The clerk
    // with IssueKeys, the sixth box, reads "0000010".
    QString ticks() {
        QString shown;
        for (const QString& name : kBoxes)
            shown += box(name)->checkState() == Qt::Checked
                         ? QLatin1Char('1')
                         : (box(name)->checkState() == Qt::Unchecked ? QLatin1Char('0')
                                                                     : QLatin1Char('-'));
        return shown;
    }

private Q_SLOTS:
    // The temporary file already holds account 1, the Administrator. Saving with id 0 adds an
    // account, so the Clerk gets 2 and the Manager 3. The password is passed twice, once as typed
    // and once as confirmed.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        saveProgramUser(db(), {0, QStringLiteral("Clerk"), QStringLiteral("desk"),
                               QStringLiteral("desk"), only({&Permissions::issueKeys})});
        saveProgramUser(db(), {0, QStringLiteral("Manager"), QStringLiteral("boss"),
                               QStringLiteral("boss"), only({&Permissions::addEditProgramUsers})});
        state_ = AppState{};
        // The user running the window holds every permission unless a test takes one away.
        // autoLogoff true makes lblAutoLog start at "ON".
        state_.permissions = Permissions::all();
        state_.autoLogoff = true;
        prompter_ = ScriptedPrompter{};
        // Cleared so helpShowsItsTopic sees only the help contexts its own clicks ask for.
        help_.contexts.clear();
        open();
    }
    void cleanup() {
        // The window goes before the database it reads, then the prompter is checked for questions
        // no script answered.
        window_.reset();
        temp_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // One row per button or box: its object name and its caption, with '&' marking the mnemonic
    // letter.
    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Auto Logoff") << "cmdAutoLog"
                                     << "Auto &Logoff";
        QTest::newRow("Add") << "cmdAdd"
                             << "&Add";
        QTest::newRow("Delete") << "cmdDelete"
                                << "&Delete";
        QTest::newRow("Save") << "cmdSave"
                              << "&Save";
        QTest::newRow("Help") << "cmdHelp"
                              << "&Help";
        QTest::newRow("Exit") << "cmdExit"
                              << "E&xit";
        QTest::newRow("managing accounts") << "ckAEPU"
                                           << "Set Program User Permissions";
        QTest::newRow("creating systems") << "ckCS"
                                          << "Create and Delete Key Systems";
        QTest::newRow("altering keys") << "ckAK"
                                       << "Alter Key Design Information";
        QTest::newRow("reading cuts") << "ckRP"
                                      << "Read and Print Key Cuts";
        QTest::newRow("key users") << "ckAEKU"
                                   << "Alter Key Users Assignments";
        QTest::newRow("doors") << "ckIK"
                               << "Alter Door Assignment Information";
        QTest::newRow("reports") << "ckRR"
                                 << "Run Reports";
    }
    // Every button and box by its name, with its caption; screen readers hear the caption.
    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        auto* button = find<QAbstractButton>(name);
        QCOMPARE(button->text(), caption);
        // The accessible name is the caption without its mnemonic sign, e.g. "E&xit" is heard as
        // "Exit".
        QCOMPARE(button->accessibleName(), QString(caption).remove(QLatin1Char('&')));
        QVERIFY(button->isVisible());
        // Each permission box says in a line under it what it allows, heard as its description.
        if (name.startsWith(QLatin1String("ck"))) {
            // The purpose line is found by the box name plus "Purpose", e.g. "ckRRPurpose".
            auto* line = find<QLabel>(name + QStringLiteral("Purpose"));
            QVERIFY(line->isVisible());
            // More than 20 characters, so the line is a real sentence and not a stray word.
            QVERIFY(line->text().size() > 20);
            QCOMPARE(button->accessibleDescription(), line->text());
            // A greater top coordinate means the line sits lower in the window than its box.
            QVERIFY(line->geometry().top() > button->geometry().top());
        }
    }

    void textBoxes() {
        // Object names, the title, 50-character limits and password echo in one pass. txtUserID
        // exists but stays hidden, and lblAutoLog is 12 point bold.
        QCOMPARE(window_->objectName(), QStringLiteral("frmPermissions"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Brassmark - Permissions"));
        QCOMPARE(userBox()->accessibleName(), QStringLiteral("Program Users Name"));
        QVERIFY(userBox()->isEditable());
        QCOMPARE(userBox()->lineEdit()->maxLength(), 50);
        QCOMPARE(password()->accessibleName(), QStringLiteral("Password"));
        QCOMPARE(confirmation()->accessibleName(), QStringLiteral("Confirm Password"));
        for (QLineEdit* edit : {password(), confirmation()}) {
            QCOMPARE(edit->maxLength(), 50);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        }
        QVERIFY(!find(QStringLiteral("txtUserID"))->isVisible());
        auto* autoLog = find<QLabel>(QStringLiteral("lblAutoLog"));
        QCOMPARE(autoLog->font().pointSize(), 12);
        QVERIFY(autoLog->font().bold());
    }

    // After Add the name box holds its placeholder text and has the focus: a screen reader
    // hears it by its caption, not by that text.
    void nameBoxIsHeardByItsCaption() {
        // Add raises one question, the add instruction, so one Ok is scripted before the click.
        prompter_.script = {PromptAnswer::Ok};
        click("cmdAdd");
        QCOMPARE(userBox()->currentText(), newAccountPlaceholder());
        QWidget* focused = QApplication::focusWidget();
        // An editable combo box hands its focus to its own line edit, so either widget counts as
        // focused.
        QVERIFY(focused == userBox() || focused == userBox()->lineEdit());
        // Both the combo box and its line edit must report the caption, because a screen reader
        // may query either one.
        for (QWidget* box :
             {static_cast<QWidget*>(userBox()), static_cast<QWidget*>(userBox()->lineEdit())}) {
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(box);
            QVERIFY(heard);
            QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("Program Users Name"));
        }
    }

    // The list holds every account, sorted; nothing is chosen yet.
    void opensWithTheSortedList() {
        // Reads the items in list order, so the comparison checks the sorting as well as the
        // contents.
        QStringList listed;
        for (int i = 0; i < userBox()->count(); ++i)
            listed << userBox()->itemText(i);
        QCOMPARE(listed, (QStringList{QStringLiteral("Administrator"), QStringLiteral("Clerk"),
                                      QStringLiteral("Manager")}));
        QCOMPARE(userBox()->currentText(), QString());
        QCOMPARE(find<QLineEdit>(QStringLiteral("txtUserID"))->text(), QString());
        QCOMPARE(ticks(), QStringLiteral("0000000"));
    }

    // Choosing an account shows its flags; passwords are never shown, whatever was typed.
    // Account 1's boxes are grey and cannot be used; the next account's can again.
    void choosingAnAccount_data() {
        // chosen lists the names picked one after another. ticks, enabled and id describe the
        // window after the last pick.
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("id");
        QTest::newRow("clerk") << QStringList{QStringLiteral("Clerk")} << "0000010" << true << "2";
        QTest::newRow("account 1")
            << QStringList{QStringLiteral("Administrator")} << "-------" << false << "1";
        // After account 1's grey boxes, picking the Manager must enable them again and show its
        // single flag, "1000000".
        QTest::newRow("account 1, then the manager")
            << QStringList{QStringLiteral("Administrator"), QStringLiteral("Manager")} << "1000000"
            << true << "3";
    }
    void choosingAnAccount() {
        QFETCH(QStringList, chosen);
        QFETCH(QString, ticks);
        QFETCH(bool, enabled);
        QFETCH(QString, id);
        for (const QString& name : chosen) {
            // Text is typed before each pick to show that choosing an account clears both password
            // boxes.
            password()->setText(QStringLiteral("typed"));
            confirmation()->setText(QStringLiteral("typed"));
            choose(name);
        }
        QCOMPARE(this->ticks(), ticks);
        for (const QString& name : kBoxes)
            QCOMPARE(box(name)->isEnabled(), enabled);
        QCOMPARE(password()->text(), QString());
        QCOMPARE(confirmation()->text(), QString());
        QCOMPARE(find<QLineEdit>(QStringLiteral("txtUserID"))->text(), id);
    }

    // From the keyboard: the arrow keys in the name box go through the accounts.
    void keyboardChoosesAnAccount() {
        // From no choice, the first Down reaches the Administrator and the second the Clerk. The
        // window then shows the Clerk's id and flags as if picked with the mouse.
        userBox()->setFocus();
        QTest::keyClick(userBox(), Qt::Key_Down);
        QTest::keyClick(userBox(), Qt::Key_Down);
        QCOMPARE(userBox()->currentText(), QStringLiteral("Clerk"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("txtUserID"))->text(), QStringLiteral("2"));
        QCOMPARE(ticks(), QStringLiteral("0000010"));
    }

    void tickingAlterKeysTicksReadCuts() {
        // Ticking Alter Key Design must also tick Read and Print, as the stored "AK,RP" row in
        // accountCases shows.
        box(QStringLiteral("ckAK"))->click();
        QVERIFY(box(QStringLiteral("ckRP"))->isChecked());
    }

    // One account edited from the window: how it starts ("+" Add, "" nothing chosen, or the
    // account chosen), the name typed (null: left), the passwords, the boxes clicked, the
    // button, the answers to questions. Then the prompts, where the focus went, the accounts
    // stored and a log-on that must work.
    void accountCases_data() {
        // In each row, start is "+" for Add, empty for no choice, or a name to choose. A null name
        // leaves the name box as it stands. An empty focus skips the focus check, and an empty
        // logon skips the log-on check.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<PromptAnswer>>("answers");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("logon");

        // The instruction that Add shows, the first prompt of every row that starts with "+".
        const QString add = PermissionsDialog::addInstruction();
        const QString mismatch = QStringLiteral("Password must match ConfirmPassword");
        // The fixture's accounts as accounts() prints them, which rows extend or edit.
        const QStringList before{QStringLiteral("1 Administrator AEPU,CS,AK,RP,AEKU,IK,RR"),
                                 QStringLiteral("2 Clerk IK"), QStringLiteral("3 Manager AEPU")};
        const QString none;
        const QList<PromptAnswer> ok{PromptAnswer::Ok};
        const QList<PromptAnswer> yes{PromptAnswer::Yes};
        const QList<PromptAnswer> yesOk{PromptAnswer::Yes, PromptAnswer::Ok};

        // One Ok answers the add instruction. The new account takes number 4, and its password
        // works at once.
        QTest::newRow("new with Add")
            << "+"
            << "Porter"
            << "gate"
            << "gate" << QStringList{QStringLiteral("ckIK")} << "cmdSave" << ok << QStringList{add}
            << none << before + QStringList{QStringLiteral("4 Porter IK")} << "Porter/gate";
        // Typing a new name without Add makes a new account too, and asks nothing. Logging on as
        // "porter" shows the stored name is matched without regard to case.
        QTest::newRow("new by typing a name")
            << ""
            << "Porter"
            << "gate"
            << "gate" << QStringList{QStringLiteral("ckRR")} << "cmdSave" << QList<PromptAnswer>{}
            << QStringList{} << none << before + QStringList{QStringLiteral("4 Porter RR")}
            << "porter/gate";
        QTest::newRow("Alter Key Design brings Read and Print")
            << "+"
            << "Porter"
            << "gate"
            << "gate" << QStringList{QStringLiteral("ckAK")} << "cmdSave" << ok << QStringList{add}
            << none << before + QStringList{QStringLiteral("4 Porter AK,RP")} << "Porter/gate";
        // A three-letter password is refused after the instruction, focus goes back to the
        // password box, and nothing is stored.
        QTest::newRow("new, three characters")
            << "+"
            << "Porter"
            << "abc"
            << "abc" << QStringList{} << "cmdSave"
            << QList<PromptAnswer>{PromptAnswer::Ok, PromptAnswer::Ok}
            << QStringList{add, QStringLiteral("You Must enter a longer Password for Porter")}
            << "txtPassword" << before << "";
        // The placeholder left in the name box counts as no name. Focus goes to the name box.
        QTest::newRow("new, placeholder name left")
            << "+" << QString() << "gate"
            << "gate" << QStringList{} << "cmdSave"
            << QList<PromptAnswer>{PromptAnswer::Ok, PromptAnswer::Ok}
            << QStringList{add, QStringLiteral("You Must enter a Unique User Name")} << "cmbUser"
            << before << "";
        // "CLERK" clashes with "Clerk" regardless of case, and the message names the account in
        // its stored spelling.
        QTest::newRow("new, a name taken in other capitals")
            << "+"
            << "CLERK"
            << "gate"
            << "gate" << QStringList{} << "cmdSave"
            << QList<PromptAnswer>{PromptAnswer::Ok, PromptAnswer::Ok}
            << QStringList{add, QStringLiteral("There is already a program user named Clerk. You "
                                               "Must enter a Unique User Name")}
            << "cmbUser" << before << "";
        // Empty password boxes on an existing account keep its password, so "Clerk/desk" still
        // logs on while the ticked flag is added.
        QTest::newRow("existing, passwords left empty: kept")
            << "Clerk" << QString() << ""
            << "" << QStringList{QStringLiteral("ckRR")} << "cmdSave" << QList<PromptAnswer>{}
            << QStringList{} << none
            << QStringList{before[0], QStringLiteral("2 Clerk IK,RR"), before[2]} << "Clerk/desk";
        // The same number, 2, keeps the account under its new name and password.
        QTest::newRow("existing, renamed with a new password")
            << "Clerk"
            << "Till"
            << "cash"
            << "cash" << QStringList{} << "cmdSave" << QList<PromptAnswer>{} << QStringList{}
            << none << QStringList{before[0], QStringLiteral("2 Till IK"), before[2]}
            << "Till/cash";
        // Every password has at least 4 characters, an existing account's new one too.
        QTest::newRow("existing, a short new password")
            << "Clerk" << QString() << "ab"
            << "ab" << QStringList{} << "cmdSave" << ok
            << QStringList{QStringLiteral("You Must enter a longer Password for Clerk")}
            << "txtPassword" << before << "Clerk/desk";
        // Differing passwords are refused before anything is stored, with focus back in the
        // password box.
        QTest::newRow("save, passwords differ")
            << "Clerk" << QString() << "abcd"
            << "abce" << QStringList{} << "cmdSave" << ok << QStringList{mismatch} << "txtPassword"
            << before << "Clerk/desk";
        // Account 1 may take a new name and password. Its flags stay whole, and its boxes are
        // grey, so none are clicked.
        QTest::newRow("account 1 keeps its permissions")
            << "Administrator"
            << "Owner"
            << "keys"
            << "keys" << QStringList{} << "cmdSave" << QList<PromptAnswer>{} << QStringList{}
            << none
            << QStringList{QStringLiteral("1 Owner AEPU,CS,AK,RP,AEKU,IK,RR"), before[1], before[2]}
            << "Owner/keys";
        // Yes to the question deletes account 2 and leaves the others as they were.
        QTest::newRow("delete") << "Clerk" << QString() << ""
                                << "" << QStringList{} << "cmdDelete" << yes
                                << QStringList{QStringLiteral(
                                       "Are you sure you want to delete Clerk?")}
                                << none << QStringList{before[0], before[2]} << "";
        QTest::newRow("delete, answered No")
            << "Clerk" << QString() << ""
            << "" << QStringList{} << "cmdDelete" << QList<PromptAnswer>{PromptAnswer::No}
            << QStringList{QStringLiteral("Are you sure you want to delete Clerk?")} << none
            << before << "Clerk/desk";
        // The question comes first. After Yes the password mismatch still stops the delete.
        QTest::newRow("delete, passwords differ")
            << "Clerk" << QString() << "abcd"
            << "abce" << QStringList{} << "cmdDelete" << yesOk
            << QStringList{QStringLiteral("Are you sure you want to delete Clerk?"), mismatch}
            << "txtPassword" << before << "";
        // Yes is followed by the refusal, and account 1 stays, its password "admin" still working.
        QTest::newRow("delete account 1")
            << "Administrator" << QString() << ""
            << "" << QStringList{} << "cmdDelete" << yesOk
            << QStringList{QStringLiteral("Are you sure you want to delete Administrator?"),
                           QStringLiteral("You Cannot Delete this Account or Change it's "
                                          "Permissions")}
            << "" << before << "Administrator/admin";
    }
    void accountCases() {
        QFETCH(QString, start);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, confirmed);
        QFETCH(QStringList, clicked);
        QFETCH(QString, button);
        QFETCH(QList<PromptAnswer>, answers);
        QFETCH(QStringList, prompts);
        QFETCH(QString, focus);
        QFETCH(QStringList, stored);
        QFETCH(QString, logon);

        // The accounts as stored before the case, which decide below whether the window should
        // keep or clear what was typed.
        const QStringList before = accounts(db());

        // Set before any click, because Add itself raises the instruction.
        prompter_.script = answers;
        if (start == QLatin1String("+"))
            click("cmdAdd");
        else if (!start.isEmpty())
            choose(start);
        // After Add the placeholder is selected with focus in the box, so typing replaces it. The
        // id shown is the next free number, 4.
        if (start == QLatin1String("+")) {
            QCOMPARE(userBox()->currentText(), QStringLiteral("Add New User Name"));
            QCOMPARE(QApplication::focusWidget(), userBox());
            QCOMPARE(userBox()->lineEdit()->selectedText(), QStringLiteral("Add New User Name"));
            QCOMPARE(find<QLineEdit>(QStringLiteral("txtUserID"))->text(), QStringLiteral("4"));
        }
        // A null name leaves the text in the box, which is how the placeholder row keeps "Add New
        // User Name".
        if (!name.isNull())
            userBox()->setEditText(name);
        password()->setText(typed);
        confirmation()->setText(confirmed);
        for (const QString& ck : clicked)
            box(ck)->click();
        // Taken before the button, to compare with the box afterwards when nothing was stored.
        const QString nameShown = userBox()->currentText();
        click(qPrintable(button));

        QCOMPARE(prompter_.texts(), prompts);
        QCOMPARE(accounts(db()), stored);
        if (accounts(db()) == before) {
            // Nothing stored: the window keeps what the user typed.
            QCOMPARE(userBox()->currentText(), nameShown);
            QCOMPARE(password()->text(), typed);
            QCOMPARE(confirmation()->text(), confirmed);
        }
        // Focus may sit in the combo box's line edit, whose parent is cmbUser, so the widget or
        // its parent must carry the expected name.
        if (!focus.isEmpty()) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QVERIFY2(
                focused->objectName() == focus ||
                    (focused->parentWidget() && focused->parentWidget()->objectName() == focus),
                qPrintable(focused->objectName()));
        }
        if (accounts(db()) != before) {
            // Stored: the window is ready for the next account.
            QCOMPARE(userBox()->currentText(), QString());
            QCOMPARE(password()->text(), QString());
            QCOMPARE(ticks(), QStringLiteral("0000000"));
            QCOMPARE(find<QLineEdit>(QStringLiteral("txtUserID"))->text(), QString());
        }
        if (!logon.isEmpty()) {
            // "Name/password" split at the slash, e.g. "Clerk/desk" into "Clerk" and "desk".
            const QStringList parts = logon.split(QLatin1Char('/'));
            QVERIFY(brassmark::logOn(db(), parts[0], parts[1]));
        }
        // Every question asking "Are you sure" offers Yes and No and nothing else.
        for (const ScriptedPrompter::Asked& asked : prompter_.asked)
            if (asked.text.startsWith(QLatin1String("Are you sure")))
                QCOMPARE(asked.buttons, PromptButtons::YesNo);
    }

    // Another program adds an account while a new one is typed here: the new one takes the
    // next number free in the file, and the other program's account stays as it was stored.
    void newAccountTakesTheNumberFreeInTheFile() {
        // One Ok answers the add instruction, after which the window shows number 4 as the next
        // free one.
        prompter_.script = {PromptAnswer::Ok};
        click("cmdAdd");
        QCOMPARE(find<QLineEdit>(QStringLiteral("txtUserID"))->text(), QStringLiteral("4"));
        {
            // A second connection stores an account while this window waits. Within this block it
            // takes number 4, the same number the window is showing.
            const Database other = openLoggedOn(temp_->path());
            QCOMPARE(
                saveProgramUser(other, {0, QStringLiteral("Guard"), QStringLiteral("gate"),
                                        QStringLiteral("gate"), only({&Permissions::runReports})}),
                4);
        }
        userBox()->setEditText(QStringLiteral("Cashier"));
        password()->setText(QStringLiteral("till"));
        confirmation()->setText(QStringLiteral("till"));
        box(QStringLiteral("ckIK"))->click();
        click("cmdSave");
        // The first three accounts are skipped. The Cashier takes 5, the next number free when
        // saved, and the Guard keeps 4 as stored.
        QCOMPARE(accounts(db()).mid(3),
                 (QStringList{QStringLiteral("4 Guard RR"), QStringLiteral("5 Cashier IK")}));
        QVERIFY(brassmark::logOn(db(), QStringLiteral("Guard"), QStringLiteral("gate")));
    }

    // The account being edited was changed or deleted by another program since it was chosen:
    // the user is told what it now holds (never a password) and nothing is stored; the name,
    // passwords and ticks typed stay, and saving again stores them (a deleted account anew). A
    // change into just what was typed replaces nothing: stored at once.
    void anEditOfAnAccountChangedElsewhereIsNotStoredUnseen_data() {
        // Each row describes what the other program does to the Clerk, account 2, after it was
        // chosen here, and what the window must say.
        QTest::addColumn<QString>("otherName"); // null: the other program deletes the account
        QTest::addColumn<Permissions>("otherPermissions");
        QTest::addColumn<QString>("message"); // empty: stored without a word
        QTest::addColumn<int>("id");          // the account stored in the end
        const QString changed = QStringLiteral(
            "Another program has changed this account since it was shown here: it now reads "
            "name \"%1\", permissions \"%2\". Nothing was stored; store again to replace that "
            "with what you typed.");
        // Only the name differs from what was shown. The message reports the permissions by their
        // box captions.
        QTest::newRow("renamed") << "Till" << only({&Permissions::issueKeys})
                                 << changed.arg(QStringLiteral("Till"),
                                                QStringLiteral("Alter Door Assignment Information"))
                                 << 2;
        QTest::newRow("permissions changed")
            << "Clerk" << only({&Permissions::runReports})
            << changed.arg(QStringLiteral("Clerk"), QStringLiteral("Run Reports")) << 2;
        // The account is gone, so the second save adds it anew under the next free number, 4.
        QTest::newRow("deleted") << QString() << Permissions{}
                                 << "Another program has deleted this account since it was shown "
                                    "here. Nothing was stored; store again to add it anew with "
                                    "what you typed."
                                 << 4;
        // The other program stores exactly the name and flags ticked here, IssueKeys and
        // RunReports, so nothing of its change is replaced and the save goes through silently.
        QTest::newRow("changed into what was typed")
            << "Clerk" << only({&Permissions::issueKeys, &Permissions::runReports}) << QString()
            << 2;
    }
    void anEditOfAnAccountChangedElsewhereIsNotStoredUnseen() {
        QFETCH(QString, otherName);
        QFETCH(Permissions, otherPermissions);
        QFETCH(QString, message);
        QFETCH(int, id);
        // The edit under test: the Clerk with Run Reports ticked, "0000011", and a new password
        // "till".
        choose(QStringLiteral("Clerk"));
        box(QStringLiteral("ckRR"))->click();
        password()->setText(QStringLiteral("till"));
        confirmation()->setText(QStringLiteral("till"));
        {
            const Database other = openLoggedOn(temp_->path());
            if (otherName.isNull())
                deleteProgramUser(other, 2);
            else
                saveProgramUser(other, {2, otherName, {}, {}, otherPermissions});
        }
        const QStringList before = accounts(db());
        // A prompt is scripted only where a warning is expected, so any other prompt is counted as
        // unexpected.
        if (!message.isEmpty())
            prompter_.script = {PromptAnswer::Ok};
        click("cmdSave");

        // After the warning nothing is stored and the edit stays as typed. The second save then
        // stores it without another question.
        if (!message.isEmpty()) {
            QCOMPARE(prompter_.texts(), QStringList{message});
            QCOMPARE(prompter_.asked.first().icon, PromptIcon::Warning);
            QCOMPARE(accounts(db()), before);
            QCOMPARE(userBox()->currentText(), QStringLiteral("Clerk"));
            QCOMPARE(password()->text(), QStringLiteral("till"));
            QCOMPARE(confirmation()->text(), QStringLiteral("till"));
            QCOMPARE(ticks(), QStringLiteral("0000011"));
            click("cmdSave");
        }
        // One prompt in all for a warned row, none for the silent one, so the second save asks
        // nothing.
        QCOMPARE(prompter_.asked.size(), message.isEmpty() ? 0 : 1);
        QVERIFY(accounts(db()).contains(QStringLiteral("%1 Clerk IK,RR").arg(id)));
        // Still three accounts: in the deleted row the re-added Clerk, number 4, takes the place
        // of number 2.
        QCOMPARE(accounts(db()).size(), 3);
        QVERIFY(brassmark::logOn(db(), QStringLiteral("Clerk"), QStringLiteral("till")));
        QCOMPARE(userBox()->currentText(), QString()); // ready for the next account
    }

    // Another program's commits show while the window waits: the account chosen as it now
    // reads, or nothing when it is gone; an edit begun here stays as typed and ticked, and
    // saving it is still checked against what was shown.
    void anotherProgramsCommitsShowWhileWaiting_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("name");  // the name shown afterwards
        QTest::addColumn<QString>("boxes"); // the ticks shown afterwards
        // Without an edit, the window shows account 2 as the other program left it: "Till" with
        // Run Reports only.
        QTest::newRow("shown as it now reads") << false << false << "Till"
                                               << "0000001";
        // A deleted account clears the choice, its ticks and its id.
        QTest::newRow("gone") << false << true << ""
                              << "0000000";
        // An edit begun here keeps its name and ticks even though the account changed underneath.
        QTest::newRow("edit kept") << true << false << "Clerk"
                                   << "0000011";
    }
    void anotherProgramsCommitsShowWhileWaiting() {
        QFETCH(bool, editing);
        QFETCH(bool, deleted);
        QFETCH(QString, name);
        QFETCH(QString, boxes);
        choose(QStringLiteral("Clerk"));
        if (editing)
            box(QStringLiteral("ckRR"))->click();
        {
            const Database other = openLoggedOn(temp_->path());
            if (deleted)
                deleteProgramUser(other, 2);
            else
                saveProgramUser(
                    other, {2, QStringLiteral("Till"), {}, {}, only({&Permissions::runReports})});
            // The Guard's arrival in the list tells the test the window has taken in the other
            // program's commit.
            saveProgramUser(other, {0, QStringLiteral("Guard"), QStringLiteral("gate"),
                                    QStringLiteral("gate"), only({&Permissions::runReports})});
        }
        // The wait allows three polling periods of the change watcher plus two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(userBox()->findText(QStringLiteral("Guard")) >= 0,
                                 3 * ChangeWatcher::kPollMs + 2000);
        // In every row the list no longer holds "Clerk", whether account 2 was renamed or deleted.
        QCOMPARE(userBox()->findText(QStringLiteral("Clerk")), -1);
        QCOMPARE(userBox()->currentText(), name);
        QCOMPARE(ticks(), boxes);
        QCOMPARE(find<QLineEdit>(QStringLiteral("txtUserID"))->text(),
                 name.isEmpty() ? QString() : QStringLiteral("2"));
        // Saving the kept edit is still checked against the account as it was chosen, so it is
        // warned about and the other program's "2 Till RR" stays.
        if (editing) {
            prompter_.script = {PromptAnswer::Ok};
            click("cmdSave");
            QCOMPARE(prompter_.asked.size(), 1);
            QVERIFY(prompter_.texts().first().startsWith(
                QStringLiteral("Another program has changed this account")));
            QVERIFY(accounts(db()).contains(QStringLiteral("2 Till RR")));
        }
    }

    // The last account that may manage accounts can neither lose that nor go: no one could
    // manage accounts again. (Account 1 lost the flag behind the window's back.)
    void lastManagerStays_data() {
        // One row unticks the flag and saves; the other deletes after answering Yes.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<PromptAnswer>>("answers");
        QTest::addColumn<QString>("message");
        QTest::newRow("unticked") << "cmdSave" << QList<PromptAnswer>{PromptAnswer::Ok}
                                  << "it must keep that permission";
        QTest::newRow("deleted") << "cmdDelete"
                                 << QList<PromptAnswer>{PromptAnswer::Yes, PromptAnswer::Ok}
                                 << "it cannot be deleted";
    }
    void lastManagerStays() {
        QFETCH(QString, button);
        QFETCH(QList<PromptAnswer>, answers);
        QFETCH(QString, message);
        // Takes the flag from account 1 directly in the file, leaving the Manager as the only
        // holder. The window is then rebuilt over that state.
        db().exec(QStringLiteral(
            "UPDATE ProgramUsers SET AddEditProgramUsers = 0 WHERE ProgramUserID = 1"));
        window_.reset();
        open();
        const QStringList before = accounts(db());
        choose(QStringLiteral("Manager"));
        // The Manager's AEPU box starts ticked, so one click clears it.
        if (button == QLatin1String("cmdSave"))
            box(QStringLiteral("ckAEPU"))->click();
        prompter_.script = answers;
        click(qPrintable(button));
        // The refusal is the last prompt, after the delete question where there is one.
        QCOMPARE(prompter_.texts().last(),
                 QStringLiteral("Manager is the only account that may set program user "
                                "permissions (AddEditProgramUsers); %1, or no one could manage "
                                "accounts again.")
                     .arg(message));
        QCOMPARE(accounts(db()), before);
        // Focus is placed on the box for the permission that must stay.
        QCOMPARE(QApplication::focusWidget(), box(QStringLiteral("ckAEPU")));
    }

    void autoLogoffToggles() {
        auto* label = find<QLabel>(QStringLiteral("lblAutoLog"));
        // "ON" comes from init setting state_.autoLogoff.
        QCOMPARE(label->text(), QStringLiteral("ON"));
        click("cmdAutoLog");
        QCOMPARE(label->text(), QStringLiteral("OFF"));
        QVERIFY(!state_.autoLogoff);
        click("cmdAutoLog");
        QCOMPARE(label->text(), QStringLiteral("ON"));
        QVERIFY(state_.autoLogoff);
        // The window reads the setting when built, so after a reopen the label follows state_ set
        // from outside.
        state_.autoLogoff = false;
        window_.reset();
        open();
        QCOMPARE(find<QLabel>(QStringLiteral("lblAutoLog"))->text(), QStringLiteral("OFF"));
    }

    // The period before the log-off warning: shown as it runs, changed by an administrator of
    // the accounts for this run and the next ones; offered to no one else.
    void logoffPeriod_data() {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << true;
        QTest::newRow("without the flag") << false;
    }
    void logoffPeriod() {
        QFETCH(bool, administrator);
        // Test mode keeps QSettings away from the user's real settings. They are cleared before
        // and after so each row starts from the default.
        QStandardPaths::setTestModeEnabled(true); // the choice is kept in the test's settings
        QSettings().clear();
        state_.permissions.addEditProgramUsers = administrator;
        state_.logoffMinutes = 25;
        // Rebuilt so the window reads the permission and the 25 minutes at construction.
        window_.reset();
        open();
        auto* minutes = find<QSpinBox>(QStringLiteral("spnLogoffMinutes"));
        QCOMPARE(minutes->value(), 25);
        QCOMPARE(minutes->isEnabled(), administrator);
        // Set from code even on a disabled spin box. Without the flag the window must leave both
        // the running value and the stored setting alone: 25 and kDefaultLogoffMinutes.
        minutes->setValue(7);
        QCOMPARE(state_.logoffMinutes, administrator ? 7 : 25);
        QCOMPARE(logoffMinutesSetting(), administrator ? 7 : kDefaultLogoffMinutes);
        QSettings().clear();
    }

    // Without the flag to manage accounts, Add, Save and Delete do nothing and say nothing.
    void withoutPermissionNothingHappens() {
        // The window was opened in init with every permission, so this test requires the flag to
        // be checked against state_ at each click.
        state_.permissions.addEditProgramUsers = false;
        const QStringList before = accounts(db());
        click("cmdAdd");
        QCOMPARE(userBox()->currentText(), QString());
        userBox()->setEditText(QStringLiteral("Porter"));
        password()->setText(QStringLiteral("gate"));
        confirmation()->setText(QStringLiteral("gate"));
        click("cmdSave");
        choose(QStringLiteral("Clerk"));
        click("cmdDelete");
        QCOMPARE(prompter_.asked.size(), 0);
        QCOMPARE(accounts(db()), before);
    }

    void helpShowsItsTopic() {
        click("cmdHelp");
        // The Help button and F1 anywhere in the window both lead to help topic 290.
        QCOMPARE(help_.contexts, QList<int>{290});
        QCOMPARE(helpContextOf(password()), 290); // F1 in the window
    }

    // Exit, Escape and the close box all close the window.
    void exitCloses_data() {
        // 0 clicks Exit, 1 presses Escape in the password box, and 2 closes the window as the
        // close box does.
        QTest::addColumn<int>("how");
        QTest::newRow("Exit") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void exitCloses() {
        QFETCH(int, how);
        // finished must fire exactly once for each way of closing.
        QSignalSpy finished(window_.get(), &QDialog::finished);
        if (how == 0)
            click("cmdExit");
        else if (how == 1)
            QTest::keyClick(password(), Qt::Key_Escape);
        else
            window_->close();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window_->isVisible());
    }
};

// Edit > Permissions from the main window of the running program.
class TestPermissionsFromMain : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // The running program under test, rebuilt by openAs for each case.
    std::unique_ptr<Shell> shell_;

    QWidget* openAs(const QString& user, const QString& password) {
        // Starts the program over the temporary file, then logs on and opens a key system. A null
        // result means that did not succeed.
        shell_ = std::make_unique<Shell>(Shell::Options{temp_->path(), 0, false, {}}, services());
        shell_->start();
        return logOnAndOpenSystem(*shell_, user, password);
    }

private Q_SLOTS:
    void init() {
        // The Administrator's password here is "Secret". The company row and the "Depot" system
        // give the main window something to open after log-on.
        temp_ = std::make_unique<TempDatabase>(QStringLiteral("Secret"));
        temp_->db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme')"));
        saveProgramUser(temp_->db(), {0, QStringLiteral("Clerk"), QStringLiteral("desk"),
                                      QStringLiteral("desk"), only({&Permissions::issueKeys})});
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("97531");
        generateSystem(temp_->db(), entries);
        prompter_ = ScriptedPrompter{};
    }
    void cleanup() {
        // The Shell goes before the database that TempDatabase owns, then unscripted prompts are
        // checked.
        shell_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // With the flag the window opens in place of the main window, which comes back on Exit.
    void opensAndReturns() {
        QWidget* main = openAs(QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QVERIFY(main);
        auto* item = main->findChild<QAction*>(QStringLiteral("mnuUsersAdd"));
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        QCOMPARE(item->text(), QStringLiteral("&Permissions"));
        // Opening Permissions hides the main window, and Exit in that window brings it back,
        // without a single prompt.
        item->trigger();
        QWidget* window = shell_->currentWindow();
        QVERIFY(window && window->objectName() == QLatin1String("frmPermissions"));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!main->isVisible());
        window->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
        QTRY_VERIFY(main->isVisible());
        QCOMPARE(prompter_.asked.size(), 0);
    }

    // Without it the menu is not offered, and the command refuses with its message.
    void refusedWithoutTheFlag() {
        QWidget* main = openAs(QStringLiteral("Clerk"), QStringLiteral("desk"));
        QVERIFY(main);
        auto* item = main->findChild<QAction*>(QStringLiteral("mnuUsersAdd"));
        QVERIFY(item);
        // For the Clerk the Users menu is disabled, yet triggering its action directly must still
        // refuse with one Ok-only message and open no window.
        QVERIFY(!main->findChild<QMenu*>(QStringLiteral("mnuUsers"))->isEnabled());
        prompter_.script = {PromptAnswer::Ok};
        item->trigger();
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("You Do Not Have Permission to Set User Paramiters")});
        QCOMPARE(prompter_.asked[0].buttons, PromptButtons::Ok);
        QVERIFY(main->isVisible());
        QVERIFY(!shell_->currentWindow());
    }
};

BRASSMARK_TEST_MAIN(TestPermissionsWindow)
BRASSMARK_TEST_MAIN(TestPermissionsFromMain)

#include "tst_permissionsdialog.moc"
