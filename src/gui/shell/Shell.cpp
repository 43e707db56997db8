/*
 * Drives the program through its top-level windows: the splash, opening the database (or making it
 * on a first start), the welcome and company details, the log-on, choosing or creating a key
 * system, then the main window and every window reached from it. Each step builds a window, hands
 * it to replaceCurrent, which hides and schedules deletion of whatever was in front before, and
 * connects the window's finished signal to the next step. The main window and a kept find window
 * are tracked apart from current_ so they can outlive the windows shown over them. All windows
 * share state_, db_ and services_, and endProgram ends the run once, reporting the code through
 * programEnded.
 */
#include "shell/Shell.h"

#include "create/CreateSystemDialog.h"
#include "pageview/MainWindow.h"
#include "pinning/PinSizesDialog.h"
#include "platform/Activity.h"
#include "platform/BusyCursor.h"
#include "platform/DraftKeeper.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBoxPrompter.h"
#include "platform/QtProgramPrinter.h"
#include "platform/WindowPlacement.h"
#include "reports/ReportPickerDialog.h"
#include "shell/AboutDialog.h"
#include "shell/Company.h"
#include "shell/CompanyInfoDialog.h"
#include "shell/ExitDialog.h"
#include "shell/FirstStart.h"
#include "shell/KeySystems.h"
#include "shell/LicenseDialog.h"
#include "shell/OpenSystemDialog.h"
#include "shell/SplashWindow.h"
#include "shell/WelcomeDialog.h"
#include "store/Backup.h"
#include "store/Errors.h"
#include "tracking/DepartmentsDialog.h"
#include "tracking/DoorsWindow.h"
#include "tracking/FindKeyDialog.h"
#include "tracking/KeyControlWindow.h"
#include "tracking/KeyUsersWindow.h"
#include "users/Accounts.h"
#include "users/Inactivity.h"
#include "users/LogOffDialog.h"
#include "users/LogOnDialog.h"
#include "users/PermissionsDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace brassmark {

struct Shell::Owned {
    // printer is built from prompter, so prompter must stay declared above printer: members are
    // initialised in declaration order.
    explicit Owned(AppState& state)
        : prompter(state), help(state, helpFilePath()), printer(prompter) {}
    MessageBoxPrompter prompter;
    FileHelpViewer help;
    SystemClock clock;
    StdRandomSource random;
    QtProgramPrinter printer;
};

// owned_ must exist before services_ is emplaced, because the Services value holds references into
// it; owned_ must also live as long as services_.
Shell::Shell(Options options) : options_(std::move(options)) {
    owned_ = std::make_unique<Owned>(state_);
    services_.emplace(
        Services{owned_->prompter, owned_->help, owned_->clock, owned_->random, owned_->printer});
    state_.logoffMinutes = logoffMinutesSetting();
    watchTheKeyboard();
}

// No Owned is made here: the caller's service objects must outlive the shell.
Shell::Shell(Options options, Services services)
    : options_(std::move(options)), services_(services) {
    state_.logoffMinutes = logoffMinutesSetting();
    watchTheKeyboard();
}

// Program-wide keys and activity are watched once, here, rather than by each window.
void Shell::watchTheKeyboard() {
    // Both constructors call this only after services_ and state_ are ready, since F1Help takes
    // the help viewer and ActivityWatch the shared state.
    f1Help_ = std::make_unique<F1Help>(services_->help);
    activity_ = std::make_unique<ActivityWatch>(state_);
}

Shell::~Shell() {
    if (main_)
        main_->setLeaving();
    // The find window may also be current_ (shown and not yet hidden by a found key); deleting it
    // only when it differs keeps it from being deleted twice.
    if (findKey_.data() != current_.data())
        delete findKey_;
    delete current_;
    delete main_;
}

void Shell::start() {
    auto* splash = new SplashWindow(options_.splashFrameMs);
    replaceCurrent(splash);
    splash->showFrame(SplashWindow::kOpeningFrame);
    placeAtQuarter(*splash);
    splash->show();
    // Lets the splash paint before help installation and opening the database hold up the event
    // loop.
    QCoreApplication::processEvents();

    if (options_.installHelp) {
        loadEmbeddedResources();
        installHelpFile();
    }
    // The first start makes the database after the welcome window has asked for a password.
    if (options_.makeIfMissing && databaseMissing(options_.databasePath)) {
        splash->setWindowTitle(state_.applicationTitle);
        splash->play([this] { afterSplash(); });
        return;
    }
    try {
        // A failed open reports twice and ends with code 1; the splash, still current, is hidden
        // by endProgram.
        useDatabase(openTheDatabase(options_.databasePath));
    } catch (const DatabaseError& error) {
        services_->prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        services_->prompter.ask(QStringLiteral("Sorry - Brassmark could not be opened."));
        endProgram(1);
        return;
    }
    // The first start of a day keeps a copy before anything is written; without it the program
    // still runs.
    try {
        // Runs only once db_ has been set by useDatabase, so a missing or unopenable file never
        // gets here.
        dailyBackup(*db_, services_->clock);
    } catch (const DatabaseError& error) {
        services_->prompter.ask(
            QStringLiteral("The daily backup could not be written:\n%1").arg(error.message()),
            PromptButtons::Ok, PromptIcon::Warning);
    }
    splash->setWindowTitle(state_.applicationTitle);
    splash->play([this] { afterSplash(); });
}

void Shell::useDatabase(Database db) {
    db_ = std::make_unique<Database>(std::move(db));
    // The drafts are tied to this database's path; an empty drafts folder in the options means the
    // default folder.
    drafts_ = std::make_unique<DraftKeeper>(DraftStore(options_.draftsFolder.isEmpty()
                                                           ? DraftStore::defaultFolder()
                                                           : options_.draftsFolder,
                                                       db_->path()),
                                            state_, services_->prompter);
}

// Four ways on: no database yet leads to the first run; company details that cannot be read end
// with code 1; an existing database without company details is treated as a first run; otherwise
// the details are applied and the log-on follows.
void Shell::afterSplash() {
    if (!db_) { // still to be made
        state_.firstRun = true;
        showFirstRun();
        return;
    }
    std::optional<CompanyInfo> company;
    try {
        company = readCompanyInfo(*db_);
    } catch (const Error& error) {
        services_->prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        endProgram(1);
        return;
    }
    state_.firstRun = !company.has_value();
    if (company) {
        applyCompanyInfo(state_, *company);
        showLogon();
    } else {
        showFirstRun();
    }
}

// The welcome states the password: ChooseNow when the database is still to be made, Default when
// the shipped administrator password is still in force, Chosen otherwise, including when the check
// itself fails.
void Shell::showFirstRun() {
    WelcomeDialog::Password password = WelcomeDialog::Password::ChooseNow;
    if (db_) {
        password = WelcomeDialog::Password::Chosen;
        try {
            BusyCursor busy; // checking a password takes a moment
            if (defaultPasswordInForce(*db_))
                password = WelcomeDialog::Password::Default;
        } catch (const DatabaseError&) {
            // The log-on will say what is wrong with the file; the welcome states no password.
        }
    }
    auto* first = new WelcomeDialog(password, services_->prompter, defaultAdminPassword());
    replaceCurrent(first);
    connect(first, &QDialog::finished, this, [this, first](int result) {
        // Without a password there is no database to go on with: nothing is made.
        if (!db_ && (result != QDialog::Accepted || !makeTheDatabase(first->chosenPassword()))) {
            // Closing the welcome without accepting ends with 0; accepting and then failing to
            // make the database ends with 1.
            endProgram(result == QDialog::Accepted ? 1 : 0);
            return;
        }
        // However the welcome window is closed, the company details come next.
        showCompanyInfo();
    });
    first->show();
}

// On failure db_ stays empty, because useDatabase runs only after createTheDatabase returns, and
// the user has already seen why.
bool Shell::makeTheDatabase(const QString& adminPassword) {
    try {
        BusyCursor busy;
        useDatabase(createTheDatabase(options_.databasePath, adminPassword));
        return true;
    } catch (const DatabaseError& error) {
        services_->prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        services_->prompter.ask(QStringLiteral("Sorry - Brassmark could not be opened."));
        return false;
    }
}

void Shell::showCompanyInfo() {
    auto* company = new CompanyInfoDialog(*db_, state_, *services_);
    // The main window is hidden, not closed, so returnToMain can show it again with its key still
    // selected.
    if (main_)
        main_->hide();
    replaceCurrent(company);
    connect(company, &QDialog::finished, this, [this] {
        // From the main window it returns there; on the first run the log-on follows, saved or
        // not (the details are optional and the first-run path comes back next time).
        if (state_.openedFromMain && main_)
            returnToMain();
        else
            showLogon();
    });
    company->show();
}

void Shell::showLogon() {
    // A later company-details window is then taken to be part of the first run unless the main
    // window asks for it again.
    state_.openedFromMain = false;
    closeMain();
    auto* logon = new LogOnDialog(*db_, state_, *services_);
    replaceCurrent(logon);
    connect(logon, &QDialog::finished, this, [this, logon] {
        // LoggedOn goes on, TooManyFailures ends with code 1, and every other outcome ends with
        // code 0.
        switch (logon->outcome()) {
        case LogOnDialog::Outcome::LoggedOn: afterLogon(); break;
        case LogOnDialog::Outcome::TooManyFailures: endProgram(1); break;
        default: endProgram(0); break;
        }
    });
    logon->show();
}

void Shell::afterLogon() {
    bool any = false;
    try {
        any = !listKeySystems(*db_).empty();
    } catch (const Error& error) {
        // Neither the open nor the create window can work on a file that cannot be listed;
        // going on would send the user between the two for ever.
        services_->prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        endProgram(1);
        return;
    }
    // A database without any key system goes straight to creating one instead of showing an empty
    // list.
    if (any)
        showOpenFile();
    else
        showCreate();
}

void Shell::showOpenFile() {
    auto* open = new OpenSystemDialog(*db_, state_, *services_);
    replaceCurrent(open);
    // Connected before the hasSystems check so that the dialog's own Create outcome, raised when
    // it is shown over an empty table, is handled too.
    connect(open, &QDialog::finished, this, [this, open] {
        switch (open->outcome()) {
        case OpenSystemDialog::Outcome::Open: showMain(); break;
        case OpenSystemDialog::Outcome::New:
        case OpenSystemDialog::Outcome::Create: showCreate(); break;
        case OpenSystemDialog::Outcome::Closed: endProgram(0); break;
        }
    });
    // Nothing to choose, or the list could not be read (the dialog has then shown the error):
    // showCreate's replaceCurrent disposes of the unshown dialog.
    if (!open->hasSystems()) {
        showCreate();
        return;
    }
    open->show();
}

void Shell::showCreate() {
    auto* create = new CreateSystemDialog(*db_, state_, *services_);
    replaceCurrent(create);
    connect(create, &QDialog::finished, this, [this, create] {
        // Any other outcome returns to the open dialog, which forwards to creation again if the
        // table is still empty.
        if (create->outcome() == CreateSystemDialog::Outcome::EndProgram)
            endProgram(0);
        else
            showOpenFile();
    });
    create->show();
}

void Shell::showMain() {
    // A main window already open is closed first, along with any find window kept for its system.
    closeMain();
    auto* main = new MainWindow(*db_, state_, *services_);
    main_ = main;
    // The main window is never current_; a null current_ means no other window stands in front of
    // it, which the log-off warning relies on when it closes.
    replaceCurrent(nullptr);
    watchInactivity(*main);
    connect(main, &MainWindow::newRequested, this, [this] {
        closeMain();
        showCreate();
    });
    connect(main, &MainWindow::openRequested, this, [this] {
        closeMain();
        showOpenFile();
    });
    connect(main, &MainWindow::exitRequested, this, &Shell::showExit);
    connect(main, &MainWindow::logOffRequested, this, &Shell::logOff);
    connect(main, &MainWindow::companyInfoRequested, this, [this] {
        state_.firstRun = false;
        state_.openedFromMain = true;
        showCompanyInfo();
    });
    connect(main, &MainWindow::pinSizesRequested, this, &Shell::showPinSizes);
    // main_ is read when the signal arrives, so the printer setup belongs to whichever main window
    // is open then.
    connect(main, &MainWindow::printerSetupRequested, this, [this] { runPrinterSetup(main_); });
    connect(main, &MainWindow::keyIssueChartRequested, this, &Shell::showKeyIssueCharts);
    connect(main, &MainWindow::doorsRequested, this, &Shell::showDoors);
    connect(main, &MainWindow::keyUsersRequested, this, &Shell::showKeyUsers);
    connect(main, &MainWindow::keyControlRequested, this, &Shell::showKeyControl);
    connect(main, &MainWindow::departmentsRequested, this, &Shell::showDepartments);
    connect(main, &MainWindow::findRequested, this, &Shell::showFindKey);
    connect(main, &MainWindow::permissionsRequested, this, &Shell::showPermissions);
    connect(main, &MainWindow::printDoorsRequested, this, [this] {
        showReportWindow(
            new ReportPickerDialog(PickedReport::DoorsByKey, *db_, state_, *services_));
    });
    connect(main, &MainWindow::printKeysByUsersRequested, this, [this] {
        showReportWindow(
            new ReportPickerDialog(PickedReport::KeysByUser, *db_, state_, *services_));
    });
    connect(main, &MainWindow::printPinningRequested, this, [this] {
        showReportWindow(
            new ReportPickerDialog(PickedReport::PinningCharts, *db_, state_, *services_));
    });
    connect(main, &MainWindow::aboutRequested, this, [this] {
        // About and License open modally over the main window, are deleted when closed and never
        // become current_, so the main window stays visible beneath them.
        auto* about = new AboutDialog(*db_, state_, *services_, main_);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
    });
    connect(main, &MainWindow::licenseRequested, this, [this] {
        auto* license = new LicenseDialog(state_, main_);
        license->setAttribute(Qt::WA_DeleteOnClose);
        license->open();
    });
    if (!main->loadSystem()) { // it said why; the user chooses again
        closeMain();
        // closeMain only schedules the deletion, so the pointer is cleared here at once before
        // choosing again.
        main_ = nullptr;
        showOpenFile();
        return;
    }
    main->show();
    main->reactivate();
    // Watched only after a successful load, so the draft key carries the system just opened.
    keepDraftsOf(*main);
}

void Shell::closeMain() {
    // A find window kept for the next search belongs to the system being closed.
    if (findKey_ && findKey_.data() != current_.data())
        findKey_->deleteLater();
    findKey_ = nullptr;
    if (!main_)
        return;
    // Told it is leaving before it is closed, as endProgram and the destructor also do.
    main_->setLeaving();
    main_->close();
    main_->deleteLater();
}

void Shell::returnToMain() {
    // Disposes of the window that just finished before the main window comes forward.
    replaceCurrent(nullptr);
    if (main_) {
        main_->show();
        main_->activateWindow();
        main_->reactivate();
    }
}

void Shell::showExit() {
    auto* exit = new ExitDialog(state_, main_);
    exit->setAttribute(Qt::WA_DeleteOnClose);
    connect(exit, &QDialog::finished, this, [this](int result) {
        // Only an accepted exit ends the program, with code 0; otherwise the main window carries
        // on.
        if (result == QDialog::Accepted)
            endProgram(0);
    });
    exit->open();
}

void Shell::logOff() {
    if (db_)
        db_->logOff();
    // Permissions, account and the inactivity count are cleared before the log-on, so the next
    // account starts with none of the previous one's rights.
    state_.permissions = Permissions{};
    state_.accountName.clear();
    state_.inactivityCount = 0;
    showLogon(); // closes the main window, and the find window kept with it
}

void Shell::showPinSizes() {
    auto* sizes = new PinSizesDialog(*db_, state_, services_->prompter, services_->help);
    // Every window below is reached only from signals of the main window connected in showMain, so
    // main_ is set when they are built: each hides it, becomes current and returns to it when
    // finished.
    main_->hide();
    replaceCurrent(sizes);
    connect(sizes, &QDialog::finished, this, &Shell::returnToMain);
    sizes->show();
}

void Shell::showKeyIssueCharts() {
    auto* charts = new ReportPickerDialog(PickedReport::KeyIssueCharts, *db_, state_, *services_);
    main_->hide();
    replaceCurrent(charts);
    connect(charts, &QDialog::finished, this, &Shell::returnToMain);
    charts->show();
}

// The window passed in is owned from here on: replaceCurrent disposes of it when the next window
// takes its place.
void Shell::showReportWindow(QDialog* window) {
    main_->hide();
    replaceCurrent(window);
    connect(window, &QDialog::finished, this, &Shell::returnToMain);
    window->show();
}

void Shell::showDoors() {
    auto* doors = new DoorsWindow(*db_, state_, services_->prompter, services_->help);
    main_->hide();
    replaceCurrent(doors);
    connect(doors, &QDialog::finished, this, &Shell::returnToMain);
    doors->show();
    // The draft names the listed fields of this window, filed under its object name and the
    // current system.
    keepDraftsOf(*doors, QStringLiteral("Doors"),
                 {QStringLiteral("cmbDoorLabel"), QStringLiteral("txtDoorLocation"),
                  QStringLiteral("txtDoorDescription")});
}

void Shell::showKeyUsers() {
    auto* users = new KeyUsersWindow(*db_, state_, *services_);
    main_->hide();
    replaceCurrent(users);
    connect(users, &QDialog::finished, this, [this] {
        // Reloads the main window's departments on every close, since a new user may have added
        // one.
        if (main_)
            main_->departmentsChanged(); // a new user's department joins the list
        returnToMain();
    });
    users->show();
    keepDraftsOf(*users, QStringLiteral("Key Users"),
                 {QStringLiteral("txtLastName"), QStringLiteral("txtFirstName"),
                  QStringLiteral("cmbDepartment"), QStringLiteral("txtUnitID")});
}

void Shell::showKeyControl() {
    auto* control = new KeyControlWindow(*db_, state_, *services_);
    main_->hide();
    replaceCurrent(control);
    connect(control, &QDialog::finished, this, &Shell::returnToMain);
    control->show();
}

void Shell::showDepartments() {
    auto* departments = new DepartmentsDialog(*db_, state_, *services_);
    main_->hide();
    replaceCurrent(departments);
    connect(departments, &QDialog::finished, this, [this, departments] {
        // Only a change made in this dialog makes the main window read its departments again.
        if (main_ && departments->changedDepartments())
            main_->departmentsChanged();
        returnToMain();
    });
    departments->show();
    keepDraftsOf(*departments);
}

void Shell::showFindKey() {
    // One find window is kept across searches as long as it is not ended.
    if (!findKey_) {
        findKey_ = new FindKeyDialog(*db_, state_, services_->prompter, services_->help);
        connect(findKey_, &QDialog::finished, this, [this] {
            findKey_ = nullptr; // ended: the next search makes a new one
            returnToMain();
        });
        connect(findKey_, &FindKeyDialog::keyFound, this, [this] {
            // Clearing current_ keeps returnToMain's replaceCurrent from hiding and deleting it;
            // it survives hidden in findKey_ and the next search shows it as it was left.
            current_ = nullptr; // hidden, not ended: the next search shows it as it is
            returnToMain();
        });
    }
    main_->hide();
    replaceCurrent(findKey_);
    findKey_->show();
    // A kept window may sit behind others, so it is raised and activated as well as shown.
    findKey_->raise();
    findKey_->activateWindow();
}

void Shell::showPermissions() {
    auto* permissions = new PermissionsDialog(*db_, state_, services_->prompter, services_->help);
    main_->hide();
    replaceCurrent(permissions);
    connect(permissions, &QDialog::finished, this, &Shell::returnToMain);
    permissions->show();
}

void Shell::watchInactivity(MainWindow& main) {
    // The timer is parented to the main window, so it stops with that window; each tick asks
    // inactivityTick whether the log-off warning is due.
    auto* timer = new QTimer(&main);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(kInactivityTickMs);
    connect(timer, &QTimer::timeout, this, [this] {
        if (inactivityTick(state_))
            showLogoff();
    });
    timer->start();
}

void Shell::showLogoff() {
    if (logoff_ || !main_)
        return; // one warning at a time
    // Owned by the main window and deleted when it closes.
    auto* logoff = new LogOffDialog(state_, main_);
    logoff->setAttribute(Qt::WA_DeleteOnClose);
    logoff_ = logoff;
    connect(logoff, &LogOffDialog::timeRanOut, this, [this, logoff] {
        // The order matters: open questions are answered and drafts kept while the windows still
        // exist, and only then does endProgram close them.
        logoff->hide();
        // Nobody is there to answer a question left open: it gets the answer that changes
        // nothing, before the program ends under it.
        services_->prompter.answerOpenQuestionsSafely();
        // What the windows had not saved is not stored behind the user's back: it is kept as a
        // draft, offered back when the same account comes again.
        drafts_->keepUnsaved();
        endProgram(0);
    });
    connect(logoff, &QDialog::finished, this, [this] {
        // Once the time-out path has ended the program, a late finished must not bring the main
        // window back.
        if (ended_ || !main_)
            return;
        // Back to the main window, unless another window was open: that one stays in front
        // with the main window hidden behind it, as before the warning.
        if (!current_)
            returnToMain();
    });
    // The warning is told which windows still hold unsaved typing.
    logoff->setUnsavedWindows(drafts_->unsavedWindows());
    logoff->showInFront();
}

QString Shell::draftKey(const QString& window) const {
    // For example window "Doors" on system 12 gives "Doors/12", so a draft comes back only in the
    // same window of the same system.
    return QStringLiteral("%1/%2").arg(window).arg(state_.currentSystem);
}

// The key details belong to the key selected: the draft goes back to that key.
void Shell::keepDraftsOf(MainWindow& main) {
    // The callbacks hold a QPointer so that, run after the window is gone, they find null instead
    // of a dangling window.
    QPointer<MainWindow> window = &main;
    DraftKeeper::Window watched{&main,
                                draftKey(main.objectName()),
                                QStringLiteral("the key details of the main window"),
                                {},
                                {},
                                {},
                                {}};
    for (const char* name : {"txtKeyID", "cmbDepartment", "txtDescription"})
        watched.fields << main.findChild<QWidget*>(QLatin1String(name));
    watched.context = [this] {
        // The page and the cell are kept as text, for example page 3 and cell 7 as {"3", "7"}.
        return QStringList{QString::number(state_.currentPage),
                           QString::number(state_.currentCell)};
    };
    watched.reopen = [window](const QStringList& context) {
        // Nothing is restored unless the window still exists and the context has exactly the two
        // entries written above.
        if (!window || context.size() != 2)
            return;
        window->goToPage(context.at(0).toInt());
        window->selectKey(context.at(1).toInt());
    };
    watched.unsaved = [window] { return window && window->edited(); };
    drafts_->watch(std::move(watched));
}

namespace {

// A window whose typing is kept as a draft: its fields, found by their names.
DraftKeeper::Window watchedFields(QWidget& window, const QString& key, const QString& title,
                                  const QStringList& fields) {
    // Each field is looked up by object name among the window's children.
    DraftKeeper::Window watched{&window, key, title, {}, {}, {}, {}};
    for (const QString& name : fields)
        watched.fields << window.findChild<QWidget*>(name);
    return watched;
}

} // namespace

void Shell::keepDraftsOf(QWidget& window, const QString& title, const QStringList& fields) {
    drafts_->watch(watchedFields(window, draftKey(window.objectName()), title, fields));
}

// A department being renamed: the draft goes back to renaming it.
void Shell::keepDraftsOf(DepartmentsDialog& window) {
    DraftKeeper::Window watched =
        watchedFields(window, draftKey(window.objectName()), QStringLiteral("Departments"),
                      {QStringLiteral("txtRename")});
    QPointer<DepartmentsDialog> departments = &window;
    // An empty list when no department is being renamed, so reopen does nothing for such a draft.
    watched.context = [departments] {
        const QString renamed = departments ? departments->renamedDepartment() : QString();
        return renamed.isEmpty() ? QStringList{} : QStringList{renamed};
    };
    watched.reopen = [departments](const QStringList& context) {
        if (departments && !context.isEmpty())
            departments->resumeRenaming(context.first());
    };
    drafts_->watch(std::move(watched));
}

void Shell::replaceCurrent(QWidget* next) {
    // Passing the window that is already current keeps it; deleteLater, not delete, because this
    // often runs inside that window's own finished signal.
    if (current_ && current_ != next) {
        current_->hide();
        current_->deleteLater();
    }
    current_ = next;
}

void Shell::endProgram(int code) {
    // Runs once: a second call, say the log-off time-out after an exit, keeps the first code.
    if (ended_)
        return;
    ended_ = true;
    exitCode_ = code;
    // Windows are closed or hidden but not deleted here; the destructor deletes the main, current
    // and kept find windows.
    if (main_) {
        main_->setLeaving();
        main_->close();
    }
    if (current_)
        current_->hide();
    if (findKey_)
        findKey_->hide();
    Q_EMIT programEnded(code);
}

} // namespace brassmark
