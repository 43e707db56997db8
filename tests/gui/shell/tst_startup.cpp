/*
 * Qt Test cases that walk the shell from start-up to an open key system: missing and older
 * databases, the daily backup, the first-run welcome and company windows, log-on rules and
 * failures, opening a system, exit and log-off. TestStartup starts a real Shell on a temporary
 * database with the services from WindowServices, polls the shell's current window by object name
 * and drives it with simulated clicks and keys. Answers for the scripted prompter must be queued
 * before the action that asks, because cleanup() fails a case on any unscripted question.
 * TestTypicalRoad builds its own fakes and goes from log-on through creating and opening a system
 * to labelling a key and printing its pinning chart.
 */
#include "create/Entries.h"
#include "create/GenerateSystem.h"
#include "platform/Help.h"
#include "platform/Printer.h"
#include "shell/Shell.h"
#include "store/Errors.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "support/CliRunner.h"
#include "support/Fakes.h"
#include "support/PgCluster.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "users/Accounts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// Runs on both stores by itself: its cases of a server database start their own servers.

using namespace brassmark;
using namespace brassmark::test;

// The road from start-up to an open key system, one window after another, as a user walks it.
class TestStartup : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Shell of the current case; it is reset in cleanup() and before each new start, so windows of
    // an earlier run do not linger.
    std::unique_ptr<Shell> shell_;

    // Replaces any running shell and starts one on path; makeIfMissing lets the welcome window
    // create an absent database instead of reporting it, and the other option fields stay at 0,
    // false and empty.
    void startShell(const QString& path, bool makeIfMissing = false) {
        shell_ =
            std::make_unique<Shell>(Shell::Options{path, 0, false, {}, makeIfMissing}, services());
        shell_->start();
    }
    // Waits until the shell shows the named window and returns it.
    QWidget* waitFor(const char* name) {
        // Polls up to 200 times with 10 ms waits, about two seconds, letting the event loop run
        // between checks; on timeout it logs which window is showing and returns null.
        for (int i = 0; i < 200; ++i) {
            QWidget* window = shell_->currentWindow();
            if (window && window->objectName() == QLatin1String(name) && window->isVisible())
                return window;
            QTest::qWait(10);
        }
        qWarning("waited in vain for %s; showing %s", name,
                 shell_->currentWindow() ? qPrintable(shell_->currentWindow()->objectName())
                                         : "nothing");
        return nullptr;
    }
    // Returns null rather than failing when the window or the control is absent, so the callers'
    // checks do the failing; most lookups are buttons, hence the default type.
    template <typename T = QPushButton> T* child(QWidget* window, const char* name) {
        return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // Fills both boxes and clicks the log-on button, the three steps every log-on in these cases
    // repeats.
    void logOn(QWidget* logon, const QString& user, const QString& password) {
        child<QLineEdit>(logon, "txtUserName")->setText(user);
        child<QLineEdit>(logon, "txtPassword")->setText(password);
        QTest::mouseClick(child(logon, "cmdLogon"), Qt::LeftButton);
    }
    void addCompany(const QString& name) {
        // A company row makes the shell skip the welcome and company windows and go straight to
        // log-on.
        temp_->db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName, CompanyAddress, "
                                        "CompanySlogan, CompanyMemo) VALUES (?, '', '', '')"),
                         {name});
    }
    void addSystem(const QString& name) {
        // With a key system present, a good log-on leads to the open window instead of the create
        // window; the system has 5 pins and a fixed master key.
        CreateEntries entries;
        entries.systemName = name;
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("97531");
        generateSystem(temp_->db(), entries);
    }

private Q_SLOTS:
    void init() {
        // Each case's database carries the same Administrator password, which the log-on cases
        // type.
        temp_ = std::make_unique<TempDatabase>(QStringLiteral("Secret"));
        prompter_ = ScriptedPrompter{};
    }
    void cleanup() {
        // The shell is destroyed first, so its windows close before the prompter is checked and
        // before the next case replaces temp_.
        shell_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    void missingDatabaseEndsAfterTwoMessages() {
        // A path in a folder that does not exist; without makeIfMissing the shell must show two
        // messages, the second saying it could not be opened, and end with code 1 by the time
        // startShell returns.
        const QString missing = temp_->dir() + QStringLiteral("/elsewhere/KeySystem.mdb");
        prompter_.script = {PromptAnswer::Ok, PromptAnswer::Ok};
        startShell(missing);
        QVERIFY(shell_->ended());
        QCOMPARE(shell_->exitCode(), 1);
        QCOMPARE(prompter_.asked.size(), 2);
        QVERIFY(prompter_.asked[0].text.contains(missing));
        QCOMPARE(prompter_.asked[1].text, QStringLiteral("Sorry - Brassmark could not be opened."));
    }

    // The first start of a day copies the database to backups/ before anything is written; a
    // later start that day keeps that copy; a copy that cannot be written is reported and the
    // program goes on.
    void dailyBackupAtTheFirstStartOfADay() {
        // The copy sits in backups/ beside the database, named with the fake clock's ISO date, so
        // its name is fixed for the run.
        const QString copy = QStringLiteral("%1/backups/KeySystem-%2.mdb")
                                 .arg(temp_->dir(), clock_.date.toString(Qt::ISODate));
        temp_->close();
        startShell(temp_->path());
        QVERIFY(waitFor("frmFirst"));
        // The copy must itself open as a database at the current schema version.
        QCOMPARE(inspectDatabaseFile(copy, QStringLiteral("check")), kSchemaVersion);
        const QByteArray first = fileDigest(copy);
        shell_.reset();
        startShell(temp_->path());
        QVERIFY(waitFor("frmFirst"));
        // A second start on the same date must leave the copy byte for byte unchanged and ask
        // nothing.
        QCOMPARE(fileDigest(copy), first);
        QCOMPARE(prompter_.asked.size(), 0);
        shell_.reset();

        // The next day the backups folder is removed and a plain file takes its name, so the
        // folder and the copy cannot be made; the shell must warn once and still reach the welcome
        // window.
        clock_.date = clock_.date.addDays(1);
        QVERIFY(QDir(QFileInfo(copy).absolutePath()).removeRecursively());
        QFile blocker(QFileInfo(copy).absolutePath()); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        prompter_.script = {PromptAnswer::Ok};
        startShell(temp_->path());
        QVERIFY(waitFor("frmFirst"));
        QCOMPARE(prompter_.asked.size(), 1);
        QVERIFY2(prompter_.asked[0].text.startsWith(
                     QStringLiteral("The daily backup could not be written")),
                 qPrintable(prompter_.asked[0].text));
        QCOMPARE(prompter_.asked[0].icon, PromptIcon::Warning);
    }

    void firstRunWelcomesThenAsksForTheCompany() {
        startShell(temp_->path());
        QWidget* first = waitFor("frmFirst");
        QVERIFY(first);
        QTest::mouseClick(child(first, "Command1"), Qt::LeftButton);
        QWidget* company = waitFor("frmCompanyInfo");
        QVERIFY(company);
        QTest::mouseClick(child(company, "cmdSave"), Qt::LeftButton);
        QVERIFY(waitFor("frmLogon"));
        // Nothing was typed in the company window, so the title ends with an empty company name
        // and the trailing spaces shown.
        QCOMPARE(shell_->state().applicationTitle, QStringLiteral("Brassmark for  "));
    }

    // The welcome speaks to a desktop user: no commands, no variables. It states the
    // Administrator's password only when that is still the installation's default, which
    // anyone with the installation knows, and then says it must be changed.
    void welcomeSaysWhichPassword_data() {
        QTest::addColumn<QString>("password"); // the Administrator's
        QTest::addColumn<bool>("stated");
        QTest::newRow("chosen at set-up") << QStringLiteral("Secret") << false;
        QTest::newRow("the installation's default") << QStringLiteral("counter 12") << true;
    }
    void welcomeSaysWhichPassword() {
        QFETCH(QString, password);
        QFETCH(bool, stated);
        // Replaces the database from init() with one whose Administrator password is the row's;
        // the settings file names the installation's default, and only when the two match may the
        // welcome state it.
        temp_ = std::make_unique<TempDatabase>(password);
        const QString settings = temp_->dir() + QStringLiteral("/brassmark.conf");
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[init]\ndefaultAdminPassword=counter 12\n");
        file.close();
        // The settings file is passed through BRASSMARK_CONFIG; the scope guard unsets it on every
        // exit from the case, including the early return of a failed QVERIFY.
        qputenv("BRASSMARK_CONFIG", settings.toLocal8Bit());
        const auto restore = qScopeGuard([] { qunsetenv("BRASSMARK_CONFIG"); });
        startShell(temp_->path());
        QWidget* first = waitFor("frmFirst");
        QVERIFY(first);
        const QString welcome = child<QLabel>(first, "Label1")->text();
        QVERIFY(welcome.contains(QStringLiteral("\"Administrator\"")));
        QCOMPARE(welcome.contains(QStringLiteral("\"counter 12\"")), stated);
        QCOMPARE(welcome.contains(QStringLiteral("must be changed")), stated);
        QVERIFY(!welcome.contains(QStringLiteral("Secret")));
        for (const char* word : {"brassmark-cli", "BRASSMARK_", "--", "environment"})
            QVERIFY2(!welcome.contains(QLatin1String(word)), word);
        // The database exists: nothing to choose here.
        QVERIFY(!child<QLineEdit>(first, "txtPassword"));
    }

    // A first start without a database makes it, once the welcome window has the
    // Administrator's password, typed twice and hidden; the road then goes on as with a
    // prepared one, and the password chosen logs on.
    void firstStartMakesTheDatabase_data() {
        // refusal holds the one message expected when the password is refused; an empty one means
        // the database is made. The rows probe the 4-to-50 rule: 50 characters pass, 3 and 0 are
        // refused, and a differing confirmation is refused.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("refusal"); // empty: made
        QTest::newRow("chosen") << QStringLiteral("counter 12") << QStringLiteral("counter 12")
                                << QString();
        const QString longest(50, QLatin1Char('k'));
        QTest::newRow("50 characters") << longest << longest << QString();
        QTest::newRow("typed differently")
            << QStringLiteral("counter 12") << QStringLiteral("counter 13")
            << QStringLiteral("The two passwords differ.");
        QTest::newRow("too short")
            << QStringLiteral("abc") << QStringLiteral("abc")
            << QStringLiteral("The Administrator password must have 4 to 50 characters.");
        QTest::newRow("empty") << QString() << QString()
                               << QStringLiteral(
                                      "The Administrator password must have 4 to 50 characters.");
    }
    void firstStartMakesTheDatabase() {
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, refusal);
        const QString path = temp_->dir() + QStringLiteral("/fresh/KeySystem.mdb");
        // With makeIfMissing the welcome window appears without any message, and no file exists
        // until a password is accepted.
        startShell(path, true);
        QWidget* first = waitFor("frmFirst");
        QVERIFY(first);
        QCOMPARE(prompter_.asked.size(), 0);
        QVERIFY(!QFile::exists(path));
        auto* box = child<QLineEdit>(first, "txtPassword");
        auto* confirm = child<QLineEdit>(first, "txtConfirmPassword");
        QVERIFY(box && confirm);
        // Both boxes hide what is typed and stop at 50 characters, the upper bound of the rule.
        for (QLineEdit* hidden : {box, confirm}) {
            QCOMPARE(hidden->echoMode(), QLineEdit::Password);
            QCOMPARE(hidden->maxLength(), 50);
        }
        QCOMPARE(box->accessibleName(), QStringLiteral("Password"));
        QCOMPARE(confirm->accessibleName(), QStringLiteral("Confirm Password"));
        QTest::keyClicks(box, password);
        QTest::keyClicks(confirm, again);
        // A refusal asks exactly one question, so its answer is queued before Return is pressed.
        if (!refusal.isEmpty())
            prompter_.script = {PromptAnswer::Ok};
        // Return in the confirmation box submits the passwords.
        QTest::keyClick(confirm, Qt::Key_Return);
        if (!refusal.isEmpty()) {
            QCOMPARE(prompter_.texts(), QStringList{refusal});
            // After a refusal nothing moves: the same welcome window stays current and visible,
            // the shell keeps running and no file is made.
            QCOMPARE(shell_->currentWindow(), first);
            QVERIFY(first->isVisible());
            QVERIFY(!shell_->ended());
            QVERIFY(!QFile::exists(path));
            return;
        }
        QWidget* company = waitFor("frmCompanyInfo");
        QVERIFY(company);
        QVERIFY(QFile::exists(path));
        // The new file must give no read or write access to group or others; the owner's bits are
        // not checked.
        const QFile::Permissions others =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions{});
        QTest::mouseClick(child(company, "cmdSave"), Qt::LeftButton);
        // The chosen password must log the Administrator on; with no key system yet, the next
        // window is the create window.
        logOn(waitFor("frmLogon"), QStringLiteral("Administrator"), password);
        QVERIFY(waitFor("frmCreateFile"));
    }

    // Closed without a password, the welcome window ends the program and makes nothing; the
    // next start asks again.
    void closingTheWelcomeMakesNoDatabase() {
        const QString path = temp_->dir() + QStringLiteral("/fresh/KeySystem.mdb");
        startShell(path, true);
        QWidget* first = waitFor("frmFirst");
        QVERIFY(first);
        // Escape closes the welcome window; the shell then ends with code 0, unlike the error
        // exits with 1, and leaves no file behind.
        QTest::keyClick(first, Qt::Key_Escape);
        QVERIFY(shell_->ended());
        QCOMPARE(shell_->exitCode(), 0);
        QVERIFY(!QFile::exists(path));
    }

    void companyRecordLeadsStraightToLogOn() {
        addCompany(QStringLiteral("Acme Locksmiths"));
        startShell(temp_->path());
        QWidget* logon = waitFor("frmLogon");
        QVERIFY(logon);
        // Both the log-on window's title and the application title come from the company record.
        QCOMPARE(logon->windowTitle(), QStringLiteral("Brassmark   Log On"));
        QCOMPARE(shell_->state().applicationTitle, QStringLiteral("Brassmark for Acme Locksmiths"));
    }

    // User names match in any capitals, passwords only exactly; a good log-on leads to the
    // create window while there is no key system.
    void logOnCases_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << "Administrator"
                               << "Secret" << true;
        QTest::newRow("name in capitals") << "ADMINISTRATOR"
                                          << "Secret" << true;
        QTest::newRow("password in capitals") << "Administrator"
                                              << "SECRET" << false;
        QTest::newRow("unknown name") << "Admin"
                                      << "Secret" << false;
    }
    void logOnCases() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        addCompany(QStringLiteral("Acme"));
        startShell(temp_->path());
        QWidget* logon = waitFor("frmLogon");
        // The invalid-entry message is answered only in the refused rows.
        if (!accepted)
            prompter_.script = {PromptAnswer::Ok};
        logOn(logon, user, password);
        if (accepted) {
            QVERIFY(waitFor("frmCreateFile"));
            // A good log-on as Administrator grants system creation and turns automatic log-off
            // on.
            QVERIFY(shell_->state().permissions.createSystem);
            QVERIFY(shell_->state().autoLogoff);
        } else {
            QCOMPARE(prompter_.texts(), QStringList{QStringLiteral(
                                            "Invalid Entry, please check User Name and Password")});
            QCOMPARE(prompter_.asked.first().icon, PromptIcon::Information);
            // After a refusal the log-on window stays current, focus goes to the password box and
            // no permission is granted.
            QCOMPARE(shell_->currentWindow(), logon);
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(logon, "txtPassword"));
            QVERIFY(!shell_->state().permissions.createSystem);
        }
    }

    // The running program counts a key or a mouse move in any window as activity, and F1 in any
    // window asks for that window's topic.
    void keysAndMouseAnywhereAreWatched() {
        addCompany(QStringLiteral("Acme"));
        startShell(temp_->path());
        QWidget* logon = waitFor("frmLogon");
        QVERIFY(logon);
        auto* name = child<QLineEdit>(logon, "txtUserName");
        // A nonzero count is set before each action, so a reset to 0 shows that the key press in a
        // text box and the mouse move over a button were each seen.
        shell_->state().inactivityCount = 5;
        QTest::keyClick(name, Qt::Key_A);
        QCOMPARE(shell_->state().inactivityCount, 0);
        shell_->state().inactivityCount = 5;
        QTest::mouseMove(child(logon, "cmdExit"), QPoint(3, 3));
        QCOMPARE(shell_->state().inactivityCount, 0);
        // F1 in the user-name box must request the starting-and-log-on topic, which the fake help
        // service records.
        help_.contexts.clear();
        QTest::keyClick(name, Qt::Key_F1);
        QCOMPARE(help_.contexts, QList<int>{helpcontext::startingAndLogOn});
    }

    // A database of an older schema version: a file is upgraded as it is opened (a copy of it
    // kept first), and the program goes on; a server's is refused with the command that
    // upgrades it, once, for every workstation, and nothing is written to it.
    void olderDatabaseIsUpgradedOnlyWhenAFile_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void olderDatabaseIsUpgradedOnlyWhenAFile() {
        QFETCH(bool, server);
        // The server object lives for the whole case, though a server is started only in the
        // server row.
        PgTestServer servers;
        QString database = temp_->path();
        if (server) {
            const QString failed = servers.start();
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            BRASSMARK_NEW_PG_DATABASE(servers, database);
            createLoggedOn(database, QStringLiteral("Secret"));
        }
        temp_->close();
        // The database is rewritten to schema version 1, and its raw fingerprint is taken before
        // the shell touches it.
        makeSchemaVersionOne(database);
        const QByteArray before = fingerprint(openAsItIs(database));

        if (server)
            prompter_.script = {PromptAnswer::Ok, PromptAnswer::Ok};
        startShell(database);
        // File row: no message, the database is now at the current version, and exactly one copy
        // of the version-1 file is kept in backups/.
        if (!server) {
            QVERIFY(waitFor("frmFirst"));
            QCOMPARE(prompter_.asked.size(), 0);
            QCOMPARE(schemaVersionOf(openLoggedOn(database)), kSchemaVersion);
            QCOMPARE(QDir(temp_->dir() + QStringLiteral("/backups"))
                         .entryList({QStringLiteral("KeySystem-v1-*")})
                         .size(),
                     1);
            return;
        }
        // Server row: both scripted answers are used, the shell ends with code 1, and the first
        // message is a critical refusal carrying the upgrade command for this database.
        QVERIFY(shell_->ended());
        QCOMPARE(shell_->exitCode(), 1);
        QCOMPARE(prompter_.asked.size(), 2);
        QCOMPARE(prompter_.asked[0].text,
                 QStringLiteral("%1: cannot open the database: it has schema version 1, older "
                                "than this program's %2; upgrade it once, from one workstation, "
                                "as a user who may manage program users: brassmark-cli "
                                "--database %1 --user NAME upgrade")
                     .arg(database, QString::number(kSchemaVersion)));
        QCOMPARE(prompter_.asked[0].icon, PromptIcon::Critical);
        // Opened without migration, the database is still at version 1 with an unchanged
        // fingerprint, so nothing was written to it.
        const Database after = openAsItIs(database);
        QCOMPARE(schemaVersionOf(after), 1);
        QCOMPARE(fingerprint(after), before);
    }

    // A file whose key systems cannot be listed after the log-on: one message, then the end.
    void unlistableSystemsEndTheProgram() {
        addCompany(QStringLiteral("Acme"));
        startShell(temp_->path());
        QWidget* logon = waitFor("frmLogon");
        QVERIFY(logon);
        // The table is renamed while the log-on window is up, so listing the systems fails only
        // once the log-on succeeds.
        temp_->db().exec(QStringLiteral("ALTER TABLE KeySystem RENAME TO Hidden"));
        prompter_.script = {PromptAnswer::Ok};
        logOn(logon, QStringLiteral("Administrator"), QStringLiteral("Secret"));
        // Polled, because the shell may end only after further turns of the event loop.
        QTRY_VERIFY(shell_->ended());
        QCOMPARE(shell_->exitCode(), 1);
        QCOMPARE(prompter_.asked.size(), 1);
        QCOMPARE(prompter_.asked[0].icon, PromptIcon::Critical);
    }

    void thirdFailureEndsTheProgram() {
        addCompany(QStringLiteral("Acme"));
        startShell(temp_->path());
        QWidget* logon = waitFor("frmLogon");
        // Three answers in all: each of the first two failures shows one invalid-entry message and
        // the third only the exit notice, since cleanup() would fail on a fourth question.
        prompter_.script = {PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Ok};
        for (int i = 0; i < 3; ++i)
            logOn(logon, QStringLiteral("Administrator"), QStringLiteral("wrong"));
        QCOMPARE(prompter_.texts().last(),
                 QStringLiteral("Multiple Invalid Entries - Exiting Program"));
        QVERIFY(shell_->ended());
        QCOMPARE(shell_->exitCode(), 1);
    }

    void twoFailuresThenSuccess() {
        addCompany(QStringLiteral("Acme"));
        addSystem(QStringLiteral("Depot"));
        startShell(temp_->path());
        QWidget* logon = waitFor("frmLogon");
        prompter_.script = {PromptAnswer::Ok, PromptAnswer::Ok};
        logOn(logon, QStringLiteral("Administrator"), QStringLiteral("wrong"));
        logOn(logon, QStringLiteral("Administrator"), QStringLiteral("wrong"));
        // The third try succeeds with a lower-case name and must bring the failure count back to
        // 0.
        logOn(logon, QStringLiteral("administrator"), QStringLiteral("Secret"));
        QVERIFY(waitFor("frmOpenFile"));
        QCOMPARE(shell_->state().failedLogons, 0);
    }

    // Open leads to the main window of the chosen system; Exit there asks, and OK ends the run.
    // A system that cannot be read is not shown: the user reads why and chooses again.
    void unreadableSystemLeadsBackToTheChoice() {
        addCompany(QStringLiteral("Acme"));
        addSystem(QStringLiteral("Depot"));
        // A number of pins stored as text that is not a number makes the system unreadable; Open
        // must explain this and stay on the choice window.
        temp_->db().exec(QStringLiteral("UPDATE KeySystem SET NumberOfPins = 'five'"));
        startShell(temp_->path());
        logOn(waitFor("frmLogon"), QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QWidget* open = waitFor("frmOpenFile");
        QVERIFY(open);
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(child(open, "cmdOpen"), Qt::LeftButton);
        QVERIFY(waitFor("frmOpenFile"));
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("The key system \"Depot\" cannot be opened: its "
                                            "number of pins (\"five\") is not 5, 6 or 7.")});
        QVERIFY(!shell_->ended());
    }

    void openMainWindowAndExit() {
        addCompany(QStringLiteral("Acme"));
        addSystem(QStringLiteral("Depot"));
        startShell(temp_->path());
        logOn(waitFor("frmLogon"), QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QWidget* open = waitFor("frmOpenFile");
        QVERIFY(open);
        QTest::mouseClick(child(open, "cmdOpen"), Qt::LeftButton);
        QWidget* main = nullptr;
        // The main window is found as the active window and polled until it appears.
        QTRY_VERIFY((main = QApplication::activeWindow()) &&
                    main->objectName() == QLatin1String("frmMain"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Brassmark for Acme"));
        QCOMPARE(child<QLineEdit>(main, "lblSystem")->text(), QStringLiteral("Depot"));

        QTest::mouseClick(child(main, "cmdExit"), Qt::LeftButton);
        QWidget* exit = nullptr;
        // The exit question is modal; Cancel must keep the main window and the run, and the second
        // Exit answered with OK ends the run with code 0.
        QTRY_VERIFY((exit = QApplication::activeModalWidget()) &&
                    exit->objectName() == QLatin1String("frmExit"));
        QTest::mouseClick(child(exit, "cmdCancel"), Qt::LeftButton);
        QVERIFY(!shell_->ended());
        QVERIFY(main->isVisible());

        QTest::mouseClick(child(main, "cmdExit"), Qt::LeftButton);
        QTRY_VERIFY((exit = QApplication::activeModalWidget()) &&
                    exit->objectName() == QLatin1String("frmExit"));
        QTest::mouseClick(child(exit, "cmdExit"), Qt::LeftButton);
        QVERIFY(shell_->ended());
        QCOMPARE(shell_->exitCode(), 0);
    }

    // File > Log Off stores the key details being typed, as Exit does, and goes back to the
    // log-on window with no permission left; the program goes on, and the next log-on starts
    // at the choice of a system.
    void logOffReturnsToTheLogOnWindow() {
        addCompany(QStringLiteral("Acme"));
        addSystem(QStringLiteral("Depot"));
        startShell(temp_->path());
        logOn(waitFor("frmLogon"), QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QTest::mouseClick(child(waitFor("frmOpenFile"), "cmdOpen"), Qt::LeftButton);
        // QPointer turns null once the main window is deleted, which lets the case wait for
        // log-off to destroy it.
        QPointer<QWidget> main;
        QTRY_VERIFY((main = QApplication::activeWindow()) &&
                    main->objectName() == QLatin1String("frmMain"));
        // A key ID typed but not yet saved, which log-off must store.
        child<QLineEdit>(main, "txtKeyID")->setText(QStringLiteral("OFFICE-1"));
        auto* logOff = main->findChild<QAction*>(QStringLiteral("mnuFileLogOff"));
        QVERIFY(logOff);
        QCOMPARE(logOff->text(), QStringLiteral("&Log Off"));
        logOff->trigger();

        QWidget* logon = waitFor("frmLogon");
        QVERIFY(logon);
        QVERIFY(!shell_->ended());
        QTRY_VERIFY(!main);
        QCOMPARE(shell_->state().permissions, Permissions{});
        QVERIFY(shell_->state().accountName.isEmpty());
        // The query matches the ID with four trailing spaces, twelve characters in all, the form
        // in which it is stored.
        QSqlQuery stored = temp_->db().exec(
            QStringLiteral("SELECT COUNT(*) FROM AllKeys WHERE KeyID = 'OFFICE-1    '"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 1);

        // Logging on again must lead to the system choice and restore the permissions.
        logOn(logon, QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QVERIFY(waitFor("frmOpenFile"));
        QVERIFY(shell_->state().permissions.createSystem);
    }
};

// The typical road, end to end: log on to an empty database, create a system, open it, label a
// key, chart it and print the chart.
class TestTypicalRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createOpenLabelPinPrint() {
        // These fakes are declared before the shell, so they are destroyed after it; the company
        // row sends the shell straight to log-on.
        TempDatabase temp(QStringLiteral("Secret"));
        temp.db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme')"));
        ScriptedPrompter prompter;
        RecordingHelp help;
        FixedClock clock;
        ScriptedRandom random;
        RecordingPrinter printer;
        Shell shell(Shell::Options{temp.path(), 0, false, {}},
                    Services{prompter, help, clock, random, printer});
        shell.start();
        // Prefers the active modal dialog, then the shell's current window, then the active
        // window; polls up to 300 times with 10 ms waits and returns null on timeout.
        auto current = [&](const char* name) -> QWidget* {
            for (int i = 0; i < 300; ++i) {
                QWidget* w = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                               : shell.currentWindow();
                if (!w || w->objectName() != QLatin1String(name))
                    w = QApplication::activeWindow();
                if (w && w->objectName() == QLatin1String(name) && w->isVisible())
                    return w;
                QTest::qWait(10);
            }
            return nullptr;
        };
        auto child = [](QWidget* w, const char* name) {
            return w->findChild<QWidget*>(QLatin1String(name));
        };

        QWidget* logon = current("frmLogon");
        QVERIFY(logon);
        qobject_cast<QLineEdit*>(child(logon, "txtUserName"))
            ->setText(QStringLiteral("Administrator"));
        qobject_cast<QLineEdit*>(child(logon, "txtPassword"))->setText(QStringLiteral("Secret"));
        QTest::mouseClick(child(logon, "cmdLogon"), Qt::LeftButton);

        QWidget* create = current("frmCreateFile");
        QVERIFY(create);
        qobject_cast<QLineEdit*>(child(create, "txtSystemName"))
            ->setText(QStringLiteral("Town Hall"));
        prompter.script = {PromptAnswer::Ok}; // the left-side warning of the default master
        QTest::mouseClick(child(create, "cmdCreate"), Qt::LeftButton);

        QWidget* open = current("frmOpenFile");
        QVERIFY(open);
        QTest::mouseClick(child(open, "cmdOpen"), Qt::LeftButton);

        QWidget* main = current("frmMain");
        QVERIFY(main);
        qobject_cast<QLineEdit*>(child(main, "txtKeyID"))->setText(QStringLiteral("OFFICE-1"));
        QString chartName;
        // The chart is modal, so the click on cmdPinning returns only after it closes; this
        // zero-delay timer runs inside that modal loop, records the chart's name, prints and
        // closes it, and records nothing if no modal widget is up.
        QTimer::singleShot(0, this, [&] {
            QWidget* chart = QApplication::activeModalWidget();
            if (!chart)
                return;
            chartName = chart->objectName();
            QTest::mouseClick(child(chart, "cmdPrint"), Qt::LeftButton);
            QTest::mouseClick(child(chart, "cmdOK"), Qt::LeftButton);
        });
        QTest::mouseClick(child(main, "cmdPinning"), Qt::LeftButton);
        QCOMPARE(chartName, QStringLiteral("frmPinningChart"));
        // Exactly one print job, carrying a non-null image.
        QCOMPARE(printer.jobs.size(), 1);
        QVERIFY(!printer.jobs.first().image.isNull());

        // The labelled key must have been stored once, padded with trailing spaces to twelve
        // characters.
        QSqlQuery stored = temp.db().exec(
            QStringLiteral("SELECT COUNT(*) FROM AllKeys WHERE KeyID = 'OFFICE-1    '"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 1);
        QCOMPARE(prompter.unexpected, 0);
    }
};

BRASSMARK_TEST_MAIN(TestStartup)
BRASSMARK_TEST_MAIN(TestTypicalRoad)
#include "tst_startup.moc"
