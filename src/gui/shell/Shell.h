#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace brassmark {

class ActivityWatch;
class DraftKeeper;
class F1Help;
class DepartmentsDialog;
class FindKeyDialog;
class LogOffDialog;
class MainWindow;

// Leads the user from start-up through first run and log-on to the key systems and the main
// window, one window at a time, and ends the program where a window says so.
class Shell : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString databasePath;
        int splashFrameMs = 23; // about two seconds for the whole animation
        bool installHelp = true;
        QString draftsFolder; // empty: the program's own (DraftStore::defaultFolder)
        // A missing database file is made by the first start, the welcome window asking for
        // the Administrator's password (the program's own file; one named on the command line
        // must exist).
        bool makeIfMissing = false;
    };

    // The running program: message boxes, the help file, the wall clock and a real random source.
    explicit Shell(Options options);
    // Tests: the given seams.
    Shell(Options options, Services services);
    ~Shell() override;

    void start();
    AppState& state() { return state_; }
    QWidget* currentWindow() const { return current_; }
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }

Q_SIGNALS:
    void programEnded(int exitCode);

private:
    struct Owned;
    void afterSplash();
    void showFirstRun();
    // Makes the missing database with the Administrator's first password; false when that
    // failed, which was said and ends the program.
    bool makeTheDatabase(const QString& adminPassword);
    void useDatabase(Database db);
    void showCompanyInfo();
    void showLogon();
    void afterLogon();
    void showOpenFile();
    void showCreate();
    void showMain();
    void showExit();
    // Back to the log-on window, the account's permissions gone; the program goes on.
    void logOff();
    void showPinSizes();
    void showKeyIssueCharts();
    void showDoors();
    void showKeyUsers();
    void showKeyControl();
    void showDepartments();
    void showReportWindow(QDialog* window);
    // The find window stays, hidden, between searches, until Exit or the close box ends it.
    void showFindKey();
    void showPermissions();
    // The main window's inactivity tick (Timer1), for as long as the window exists.
    void watchInactivity(MainWindow& main);
    void showLogoff();
    // The key under which a window's typing is kept: the window in the open key system.
    QString draftKey(const QString& window) const;
    // The typing windows: what they had not saved when the program ended without the user.
    void keepDraftsOf(MainWindow& main);
    void keepDraftsOf(QWidget& window, const QString& title, const QStringList& fields);
    void keepDraftsOf(DepartmentsDialog& window);
    void endProgram(int code);
    void watchTheKeyboard();
    void replaceCurrent(QWidget* next);
    void returnToMain();
    // Closes the main window on the way to another window; the next system loads afresh.
    void closeMain();

    Options options_;
    AppState state_;
    std::unique_ptr<Owned> owned_; // the real seams, when the shell makes its own
    std::optional<Services> services_;
    std::unique_ptr<F1Help> f1Help_;
    std::unique_ptr<ActivityWatch> activity_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<DraftKeeper> drafts_;
    QPointer<QWidget> current_;
    QPointer<MainWindow> main_;
    QPointer<FindKeyDialog> findKey_;
    QPointer<LogOffDialog> logoff_;
    bool ended_ = false;
    int exitCode_ = 0;
};

} // namespace brassmark
