/*
 * Builds the main window's menus and header labels once, in the constructor. loadSystem then fills
 * them from the current system's header and shows the angle-cut or control-key fields by system
 * type and permission. Menu items and buttons open no other window themselves: they emit signals
 * for the shell, and New and Company Info emit only when the permissions allow. Help items record
 * a context in the shared AppState before calling the help service. Closing by the close box
 * becomes an exit request unless setLeaving was called first.
 */
#include "pageview/forms/frmMain.h"

#include "shell/BusyCursor.h"
#include "store/Errors.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace brassmark {

namespace {

// The value label is a sunken panel at least 60 pixels wide whose text can be selected but not
// edited. It has no parent until a layout places it.
QLabel* valueLabel(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setMinimumWidth(60);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Bold caption text. When buddyOf is given, the value label takes the caption as its accessible
// name with every '&' dropped, so screen readers announce the field by its caption.
QLabel* caption(const QString& text, QLabel* buddyOf = nullptr) {
    auto* label = new QLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    if (buddyOf)
        buddyOf->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return label;
}

// The shortcut is set only when one is given. The object name lets each action be found by name.
QAction* addItem(QMenu* menu, const char* name, const QString& text,
                 const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

} // namespace

// db and state are held by reference, so both must outlive the window; services is held by value.
// Nothing is read here: the labels stay empty until loadSystem.
frmMain::frmMain(const Database& db, AppState& state, Services services, QWidget* parent)
    : QMainWindow(parent), db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmMain"));
    buildMenus();
    buildHeader();
}

// The Edit menu is kept in mnuUsers_, and the New action in mnuFileNew_, so that applyPermissions
// can disable them.
void frmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew_ = addItem(file, "mnuFileNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* open = addItem(file, "mnuFileOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    QAction* exit = addItem(file, "mnuFileExit", QStringLiteral("E&xit"));

    mnuUsers_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuUsers_->setObjectName(QStringLiteral("mnuUsers"));
    QAction* company = addItem(mnuUsers_, "mnuCompanyInfo", QStringLiteral("&Company Info"));

    QMenu* assignments = menuBar()->addMenu(QStringLiteral("&Assignments"));
    assignments->setObjectName(QStringLiteral("mnuAssign"));
    QAction* pinSizes = addItem(assignments, "mnuPinSizes", QStringLiteral("&Pin Sizes"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = addItem(help, "mnuHelpContents", QStringLiteral("&Contents"));
    QAction* index = addItem(help, "mnuHelpIndex", QStringLiteral("&Index"));
    QAction* license = addItem(help, "mnuLicense", QStringLiteral("License Agreement"));
    QAction* about = addItem(help, "mnuHelpAbout", QStringLiteral("&About Brassmark"));

    // The permission is read again when the item fires, as it stands at that moment, and no signal
    // goes out without it.
    connect(mnuFileNew_, &QAction::triggered, this, [this] {
        if (state_.permissions.createSystem)
            Q_EMIT newRequested();
    });
    connect(open, &QAction::triggered, this, &frmMain::openRequested);
    connect(exit, &QAction::triggered, this, &frmMain::exitRequested);
    connect(company, &QAction::triggered, this, [this] {
        if (state_.permissions.addEditProgramUsers)
            Q_EMIT companyInfoRequested();
    });
    connect(pinSizes, &QAction::triggered, this, &frmMain::pinSizesRequested);
    // Both help items record context 10. Contents shows that context, while Index opens the index
    // without using it.
    connect(contents, &QAction::triggered, this, [this] { requestHelp(10, false); });
    connect(index, &QAction::triggered, this, [this] { requestHelp(10, true); });
    connect(license, &QAction::triggered, this, &frmMain::licenseRequested);
    connect(about, &QAction::triggered, this, &frmMain::aboutRequested);
}

// The header is a grid whose rows 0 and 2 hold captions and rows 1 and 3 hold values, above the
// Page View box and a row of buttons.
void frmMain::buildHeader() {
    lblSystem_ = valueLabel("lblSystem");
    lblAddress_ = valueLabel("lblAddress");
    lblBrand_ = valueLabel("lblBrand");
    lblNumofPins_ = valueLabel("lblNumofPins");
    lblIncrement_ = valueLabel("lblIncrement");
    lblSafety_ = valueLabel("lblSafety");
    for (QLabel* centred : {lblNumofPins_, lblIncrement_, lblSafety_})
        centred->setAlignment(Qt::AlignCenter);
    lblAngleLabel_ = caption(QStringLiteral("Angle Cuts"));
    lblAngleLabel_->setObjectName(QStringLiteral("lblAngleLabel"));
    lblAngle_ = valueLabel("lblAngle");
    lblControlKeyLabel_ = caption(QStringLiteral("Control Key"));
    lblControlKeyLabel_->setObjectName(QStringLiteral("lblControlKeyLabel"));
    lblControlKey_ = valueLabel("lblControlKey");
    lblMaxPage_ = valueLabel("lblMaxPage");

    auto* grid = new QGridLayout;
    grid->addWidget(caption(QStringLiteral("System Name"), lblSystem_), 0, 0);
    grid->addWidget(lblSystem_, 1, 0);
    grid->addWidget(caption(QStringLiteral("Address"), lblAddress_), 0, 1);
    grid->addWidget(lblAddress_, 1, 1);
    grid->addWidget(caption(QStringLiteral("Lock Brand && Type"), lblBrand_), 0, 2);
    grid->addWidget(lblBrand_, 1, 2);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(lblNumofPins_);
    numbers->addWidget(lblIncrement_);
    numbers->addWidget(lblSafety_);
    // These three labels share one caption, so each gets its accessible name directly.
    lblNumofPins_->setAccessibleName(QStringLiteral("# of Pins"));
    lblIncrement_->setAccessibleName(QStringLiteral("Increment"));
    lblSafety_->setAccessibleName(QStringLiteral("Safety"));
    // A single caption spaced to sit over the three number labels of row 3.
    grid->addWidget(caption(QStringLiteral("# of Pins    Increment   Safety")), 2, 0);
    grid->addLayout(numbers, 3, 0);
    auto* special = new QHBoxLayout;
    special->addWidget(lblAngleLabel_);
    special->addWidget(lblAngle_);
    special->addWidget(lblControlKeyLabel_);
    special->addWidget(lblControlKey_);
    special->addStretch(1);
    grid->addLayout(special, 3, 1);
    auto* pages = new QHBoxLayout;
    pages->addWidget(caption(QStringLiteral("Pages")));
    pages->addWidget(lblMaxPage_);
    pages->addStretch(1);
    grid->addLayout(pages, 3, 2);

    // The Page View box takes all spare height (stretch 1) and is never smaller than 480 by 360.
    auto* frmPage = new QGroupBox(QStringLiteral("Page View"));
    frmPage->setObjectName(QStringLiteral("frmPage"));
    frmPage->setMinimumSize(480, 360);

    auto* cmdHelp = new QPushButton(QStringLiteral("&Help"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    auto* cmdExit = new QPushButton(QStringLiteral("E&xit"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // The Help button asks for context 210, unlike the Help menu's 10.
    connect(cmdHelp, &QPushButton::clicked, this, [this] { requestHelp(210, false); });
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::exitRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(grid);
    layout->addWidget(frmPage, 1);
    layout->addLayout(buttons);
    setCentralWidget(central);
}

// Both the Edit menu and its menu-bar action follow addEditProgramUsers. The angle fields show
// only for an AngledCut system and the control-key fields only for an IcCore one, each also
// needing readPrintPinning. The result depends on header_, so this runs only after a header has
// been loaded.
void frmMain::applyPermissions() {
    const Permissions& p = state_.permissions;
    mnuUsers_->setEnabled(p.addEditProgramUsers);
    mnuUsers_->menuAction()->setEnabled(p.addEditProgramUsers);
    mnuFileNew_->setEnabled(p.createSystem);
    const bool angled = header_.type == OpenSystemType::AngledCut && p.readPrintPinning;
    const bool ic = header_.type == OpenSystemType::IcCore && p.readPrintPinning;
    lblAngleLabel_->setVisible(angled);
    lblAngle_->setVisible(angled);
    lblControlKeyLabel_->setVisible(ic);
    lblControlKey_->setVisible(ic);
}

// The busy cursor is held for the whole call. leaving_ is reset so that the reloaded window again
// turns a close into an exit request.
bool frmMain::loadSystem() {
    BusyCursor busy;
    setWindowTitle(state_.applicationTitle);
    leaving_ = false;
    std::optional<OpenSystemHeader> loaded;
    try {
        loaded = loadOpenSystemHeader(db_, state_.currentSystem);
    } catch (const Error&) {
        // Only Error is caught. On failure the call returns false, and header_ and the labels keep
        // what they showed before.
        loaded.reset(); // a load that fails stops here, as an unreadable system shows nothing
    }
    if (!loaded)
        return false;
    header_ = *loaded;
    // The pin count goes into the shared state for the other windows before the labels are filled.
    state_.numberOfPins = header_.pins;
    lblSystem_->setText(header_.name);
    lblAddress_->setText(header_.address);
    lblBrand_->setText(header_.lockBrand);
    lblNumofPins_->setText(header_.numberOfPins);
    lblIncrement_->setText(header_.increment);
    lblSafety_->setText(header_.safetyFactor);
    // specialCuts appears in whichever of the two labels matches the type; the other label is
    // cleared.
    lblAngle_->setText(header_.type == OpenSystemType::AngledCut ? header_.specialCuts : QString());
    lblControlKey_->setText(header_.type == OpenSystemType::IcCore ? header_.specialCuts : QString());
    lblMaxPage_->setText(QString::number(header_.maxPage));
    applyPermissions();
    // Every load resizes the window to 1024 by 720 and centres it on its screen's free area.
    // rect() already has the new size here.
    resize(1024, 720);
    if (const QScreen* screen = this->screen()) {
        const QRect free = screen->availableGeometry();
        move(free.center() - rect().center());
    }
    return true;
}

// On each activation the brand shown here is copied into the shared state, so the other windows
// see the brand of this window as it was last activated.
bool frmMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        state_.currentLockBrand = lblBrand_->text();
    return QMainWindow::event(event);
}

// The context is stored before the viewer is asked. For the index, the viewer is given no context.
void frmMain::requestHelp(int context, bool index) {
    state_.helpContext = context;
    if (index)
        services_.help.showIndex();
    else
        services_.help.showContext(context);
}

// The close is accepted only after setLeaving. Otherwise it is refused and exitRequested goes out,
// leaving the shell to decide whether and how to exit.
void frmMain::closeEvent(QCloseEvent* event) {
    if (leaving_) {
        event->accept();
        return;
    }
    // Closing the window by its close box asks to exit, as File > Exit does.
    event->ignore();
    Q_EMIT exitRequested();
}

} // namespace brassmark
