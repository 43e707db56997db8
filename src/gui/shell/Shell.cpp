#include "shell/Shell.h"

#include "create/frmCreateFile.h"
#include "pageview/frmMain.h"
#include "pinning/frmManufacturer.h"
#include "platform/Activity.h"
#include "platform/BusyCursor.h"
#include "platform/DraftKeeper.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBoxPrompter.h"
#include "platform/QtProgramPrinter.h"
#include "platform/WindowPlacement.h"
#include "reports/frmDoorsList.h"
#include "reports/frmKeysbyUsers.h"
#include "reports/frmPrintKeyPages.h"
#include "reports/frmPrintPinning.h"
#include "shell/Company.h"
#include "shell/FirstStart.h"
#include "shell/KeySystems.h"
#include "shell/frmAbout.h"
#include "shell/frmCompanyInfo.h"
#include "shell/frmExit.h"
#include "shell/frmFirst.h"
#include "shell/frmLicense.h"
#include "shell/frmOpenFile.h"
#include "shell/frmStart.h"
#include "store/Backup.h"
#include "store/Errors.h"
#include "tracking/frmDepartments.h"
#include "tracking/frmDoors.h"
#include "tracking/frmFindKey.h"
#include "tracking/frmKeyControl.h"
#include "tracking/frmKeyUsers.h"
#include "users/Accounts.h"
#include "users/Inactivity.h"
#include "users/frmLogoff.h"
#include "users/frmLogon.h"
#include "users/frmPermissions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace brassmark {

struct Shell::Owned {
    explicit Owned(AppState& state)
        : prompter(state), help(state, helpFilePath()), printer(prompter) {}
    MessageBoxPrompter prompter;
    FileHelpViewer help;
    SystemClock clock;
    StdRandomSource random;
    QtProgramPrinter printer;
};

Shell::Shell(Options options) : options_(std::move(options)) {
    owned_ = std::make_unique<Owned>(state_);
    services_.emplace(
        Services{owned_->prompter, owned_->help, owned_->clock, owned_->random, owned_->printer});
    state_.logoffMinutes = logoffMinutesSetting();
    watchTheKeyboard();
}

Shell::Shell(Options options, Services services)
    : options_(std::move(options)), services_(services) {
    state_.logoffMinutes = logoffMinutesSetting();
    watchTheKeyboard();
}

// Program-wide keys and activity are watched once, here, rather than by each window.
void Shell::watchTheKeyboard() {
    f1Help_ = std::make_unique<F1Help>(services_->help);
    activity_ = std::make_unique<ActivityWatch>(state_);
}

Shell::~Shell() {
    if (main_)
        main_->setLeaving();
    if (findKey_.data() != current_.data())
        delete findKey_;
    delete current_;
    delete main_;
}

void Shell::start() {
    auto* splash = new frmStart(options_.splashFrameMs);
    replaceCurrent(splash);
    splash->showFrame(frmStart::kOpeningFrame);
    placeAtQuarter(*splash);
    splash->show();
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
    drafts_ = std::make_unique<DraftKeeper>(DraftStore(options_.draftsFolder.isEmpty()
                                                           ? DraftStore::defaultFolder()
                                                           : options_.draftsFolder,
                                                       db_->path()),
                                            state_, services_->prompter);
}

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

void Shell::showFirstRun() {
    frmFirst::Password password = frmFirst::Password::ChooseNow;
    if (db_) {
        password = frmFirst::Password::Chosen;
        try {
            BusyCursor busy; // checking a password takes a moment
            if (defaultPasswordInForce(*db_))
                password = frmFirst::Password::Default;
        } catch (const DatabaseError&) {
            // The log-on will say what is wrong with the file; the welcome states no password.
        }
    }
    auto* first = new frmFirst(password, services_->prompter, defaultAdminPassword());
    replaceCurrent(first);
    connect(first, &QDialog::finished, this, [this, first](int result) {
        // Without a password there is no database to go on with: nothing is made.
        if (!db_ && (result != QDialog::Accepted || !makeTheDatabase(first->chosenPassword()))) {
            endProgram(result == QDialog::Accepted ? 1 : 0);
            return;
        }
        // However the welcome window is closed, the company details come next.
        showCompanyInfo();
    });
    first->show();
}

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
    auto* company = new frmCompanyInfo(*db_, state_, *services_);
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
    state_.openedFromMain = false;
    closeMain();
    auto* logon = new frmLogon(*db_, state_, *services_);
    replaceCurrent(logon);
    connect(logon, &QDialog::finished, this, [this, logon] {
        switch (logon->outcome()) {
        case frmLogon::Outcome::LoggedOn: afterLogon(); break;
        case frmLogon::Outcome::TooManyFailures: endProgram(1); break;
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
    if (any)
        showOpenFile();
    else
        showCreate();
}

void Shell::showOpenFile() {
    auto* open = new frmOpenFile(*db_, state_, *services_);
    replaceCurrent(open);
    connect(open, &QDialog::finished, this, [this, open] {
        switch (open->outcome()) {
        case frmOpenFile::Outcome::Open: showMain(); break;
        case frmOpenFile::Outcome::New:
        case frmOpenFile::Outcome::Create: showCreate(); break;
        case frmOpenFile::Outcome::Closed: endProgram(0); break;
        }
    });
    if (!open->hasSystems()) {
        showCreate();
        return;
    }
    open->show();
}

void Shell::showCreate() {
    auto* create = new frmCreateFile(*db_, state_, *services_);
    replaceCurrent(create);
    connect(create, &QDialog::finished, this, [this, create] {
        if (create->outcome() == frmCreateFile::Outcome::EndProgram)
            endProgram(0);
        else
            showOpenFile();
    });
    create->show();
}

void Shell::showMain() {
    closeMain();
    auto* main = new frmMain(*db_, state_, *services_);
    main_ = main;
    replaceCurrent(nullptr);
    watchInactivity(*main);
    connect(main, &frmMain::newRequested, this, [this] {
        closeMain();
        showCreate();
    });
    connect(main, &frmMain::openRequested, this, [this] {
        closeMain();
        showOpenFile();
    });
    connect(main, &frmMain::exitRequested, this, &Shell::showExit);
    connect(main, &frmMain::logOffRequested, this, &Shell::logOff);
    connect(main, &frmMain::companyInfoRequested, this, [this] {
        state_.firstRun = false;
        state_.openedFromMain = true;
        showCompanyInfo();
    });
    connect(main, &frmMain::pinSizesRequested, this, &Shell::showPinSizes);
    connect(main, &frmMain::printerSetupRequested, this, [this] { runPrinterSetup(main_); });
    connect(main, &frmMain::keyIssueChartRequested, this, &Shell::showKeyIssueCharts);
    connect(main, &frmMain::doorsRequested, this, &Shell::showDoors);
    connect(main, &frmMain::keyUsersRequested, this, &Shell::showKeyUsers);
    connect(main, &frmMain::keyControlRequested, this, &Shell::showKeyControl);
    connect(main, &frmMain::departmentsRequested, this, &Shell::showDepartments);
    connect(main, &frmMain::findRequested, this, &Shell::showFindKey);
    connect(main, &frmMain::permissionsRequested, this, &Shell::showPermissions);
    connect(main, &frmMain::printDoorsRequested, this,
            [this] { showReportWindow(new frmDoorsList(*db_, state_, *services_)); });
    connect(main, &frmMain::printKeysByUsersRequested, this,
            [this] { showReportWindow(new frmKeysbyUsers(*db_, state_, *services_)); });
    connect(main, &frmMain::printPinningRequested, this,
            [this] { showReportWindow(new frmPrintPinning(*db_, state_, *services_)); });
    connect(main, &frmMain::aboutRequested, this, [this] {
        auto* about = new frmAbout(*db_, state_, *services_, main_);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
    });
    connect(main, &frmMain::licenseRequested, this, [this] {
        auto* license = new frmLicense(state_, main_);
        license->setAttribute(Qt::WA_DeleteOnClose);
        license->open();
    });
    if (!main->loadSystem()) { // it said why; the user chooses again
        closeMain();
        main_ = nullptr;
        showOpenFile();
        return;
    }
    main->show();
    main->reactivate();
    keepDraftsOf(*main);
}

void Shell::closeMain() {
    // A find window kept for the next search belongs to the system being closed.
    if (findKey_ && findKey_.data() != current_.data())
        findKey_->deleteLater();
    findKey_ = nullptr;
    if (!main_)
        return;
    main_->setLeaving();
    main_->close();
    main_->deleteLater();
}

void Shell::returnToMain() {
    replaceCurrent(nullptr);
    if (main_) {
        main_->show();
        main_->activateWindow();
        main_->reactivate();
    }
}

void Shell::showExit() {
    auto* exit = new frmExit(state_, main_);
    exit->setAttribute(Qt::WA_DeleteOnClose);
    connect(exit, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            endProgram(0);
    });
    exit->open();
}

void Shell::logOff() {
    if (db_)
        db_->logOff();
    state_.permissions = Permissions{};
    state_.accountName.clear();
    state_.inactivityCount = 0;
    showLogon(); // closes the main window, and the find window kept with it
}

void Shell::showPinSizes() {
    auto* sizes = new frmManufacturer(*db_, state_, services_->prompter, services_->help);
    main_->hide();
    replaceCurrent(sizes);
    connect(sizes, &QDialog::finished, this, &Shell::returnToMain);
    sizes->show();
}

void Shell::showKeyIssueCharts() {
    auto* charts = new frmPrintKeyPages(*db_, state_, *services_);
    main_->hide();
    replaceCurrent(charts);
    connect(charts, &QDialog::finished, this, &Shell::returnToMain);
    charts->show();
}

void Shell::showReportWindow(QDialog* window) {
    main_->hide();
    replaceCurrent(window);
    connect(window, &QDialog::finished, this, &Shell::returnToMain);
    window->show();
}

void Shell::showDoors() {
    auto* doors = new frmDoors(*db_, state_, services_->prompter, services_->help);
    main_->hide();
    replaceCurrent(doors);
    connect(doors, &QDialog::finished, this, &Shell::returnToMain);
    doors->show();
    keepDraftsOf(*doors, QStringLiteral("Doors"),
                 {QStringLiteral("cmbDoorLabel"), QStringLiteral("txtDoorLocation"),
                  QStringLiteral("txtDoorDescription")});
}

void Shell::showKeyUsers() {
    auto* users = new frmKeyUsers(*db_, state_, *services_);
    main_->hide();
    replaceCurrent(users);
    connect(users, &QDialog::finished, this, [this] {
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
    auto* control = new frmKeyControl(*db_, state_, *services_);
    main_->hide();
    replaceCurrent(control);
    connect(control, &QDialog::finished, this, &Shell::returnToMain);
    control->show();
}

void Shell::showDepartments() {
    auto* departments = new frmDepartments(*db_, state_, *services_);
    main_->hide();
    replaceCurrent(departments);
    connect(departments, &QDialog::finished, this, [this, departments] {
        if (main_ && departments->changedDepartments())
            main_->departmentsChanged();
        returnToMain();
    });
    departments->show();
    keepDraftsOf(*departments);
}

void Shell::showFindKey() {
    if (!findKey_) {
        findKey_ = new frmFindKey(*db_, state_, services_->prompter, services_->help);
        connect(findKey_, &QDialog::finished, this, [this] {
            findKey_ = nullptr; // ended: the next search makes a new one
            returnToMain();
        });
        connect(findKey_, &frmFindKey::keyFound, this, [this] {
            current_ = nullptr; // hidden, not ended: the next search shows it as it is
            returnToMain();
        });
    }
    main_->hide();
    replaceCurrent(findKey_);
    findKey_->show();
    findKey_->raise();
    findKey_->activateWindow();
}

void Shell::showPermissions() {
    auto* permissions = new frmPermissions(*db_, state_, services_->prompter, services_->help);
    main_->hide();
    replaceCurrent(permissions);
    connect(permissions, &QDialog::finished, this, &Shell::returnToMain);
    permissions->show();
}

void Shell::watchInactivity(frmMain& main) {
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
    auto* logoff = new frmLogoff(state_, main_);
    logoff->setAttribute(Qt::WA_DeleteOnClose);
    logoff_ = logoff;
    connect(logoff, &frmLogoff::timeRanOut, this, [this, logoff] {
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
        if (ended_ || !main_)
            return;
        // Back to the main window, unless another window was open: that one stays in front
        // with the main window hidden behind it, as before the warning.
        if (!current_)
            returnToMain();
    });
    logoff->setUnsavedWindows(drafts_->unsavedWindows());
    logoff->showInFront();
}

QString Shell::draftKey(const QString& window) const {
    return QStringLiteral("%1/%2").arg(window).arg(state_.currentSystem);
}

// The key details belong to the key selected: the draft goes back to that key.
void Shell::keepDraftsOf(frmMain& main) {
    QPointer<frmMain> window = &main;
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
        return QStringList{QString::number(state_.currentPage),
                           QString::number(state_.currentCell)};
    };
    watched.reopen = [window](const QStringList& context) {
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
void Shell::keepDraftsOf(frmDepartments& window) {
    DraftKeeper::Window watched =
        watchedFields(window, draftKey(window.objectName()), QStringLiteral("Departments"),
                      {QStringLiteral("txtRename")});
    QPointer<frmDepartments> departments = &window;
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
    if (current_ && current_ != next) {
        current_->hide();
        current_->deleteLater();
    }
    current_ = next;
}

void Shell::endProgram(int code) {
    if (ended_)
        return;
    ended_ = true;
    exitCode_ = code;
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
