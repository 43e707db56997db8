#include "pageview/MainWindow.h"

#include "keysystem/LabelText.h"
#include "pageview/PageView.h"
#include "pinning/PinningChartWindow.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/ListOrder.h"
#include "platform/StatusLine.h"
#include "reports/KeyListChart.h"
#include "reports/PagePrint.h"
#include "reports/PrintReport.h"
#include "store/ChangeWatcher.h"
#include "store/Errors.h"
#include "store/TextRules.h"
#include "tracking/QuickLists.h"
#include "users/Rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace brassmark {

namespace {

// The quick lists show at least this many rows, on the smallest screen the window is made for.
constexpr int kQuickListRows = 8;

// A quick list keeps room for kQuickListRows rows of its font.
void keepRowsShown(QListWidget* list) {
    list->setMinimumHeight(list->fontMetrics().lineSpacing() * kQuickListRows +
                           2 * list->frameWidth() + 4);
}

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QAction* addItem(QMenu* menu, const char* name, const QString& text,
                 const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QPushButton* button(const char* name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

MainWindow::MainWindow(const Database& db, AppState& state, Services services, QWidget* parent)
    : QMainWindow(parent), db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmMain"));
    setHelpContext(*this, helpcontext::mainWindow);
    buildMenus();
    buildWindow();
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this,
            &MainWindow::showChangesMadeElsewhere);
}

MainWindow::~MainWindow() = default;

const OpenSystemHeader& MainWindow::header() const {
    static const OpenSystemHeader none;
    return open_ ? open_->header() : none;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew_ =
        addItem(file, "mnuFileNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* open =
        addItem(file, "mnuFileOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFilePrint_ = file->addMenu(QStringLiteral("&Print"));
    mnuFilePrint_->setObjectName(QStringLiteral("mnuFilePrint"));
    QAction* printDoors = addItem(mnuFilePrint_, "mnuPrintDoors", QStringLiteral("&Doors by Key"));
    QAction* keysByUsers =
        addItem(mnuFilePrint_, "mnuKeysByUsers", QStringLiteral("Keys by &Users"));
    mnuPrintKeyChart_ =
        addItem(mnuFilePrint_, "mnuPrintKeyChart", QStringLiteral("&Key Issue Chart"));
    mnuPrintKeys_ = addItem(mnuFilePrint_, "mnuPrintKeys", QStringLiteral("Key List &Chart"));
    mnuPrintChart_ = addItem(mnuFilePrint_, "mnuPrintChart", QStringLiteral("&Pinning Charts"));
    QAction* printerSetup = addItem(file, "mnuFilePrinter", QStringLiteral("Printer &Setup"));
    connect(mnuPrintKeyChart_, &QAction::triggered, this, [this] {
        if (state_.permissions.runReports)
            leave(&MainWindow::keyIssueChartRequested);
    });
    connect(mnuPrintKeys_, &QAction::triggered, this, &MainWindow::printKeyList);
    file->addSeparator();
    QAction* logOff = addItem(file, "mnuFileLogOff", QStringLiteral("&Log Off"));
    QAction* exit = addItem(file, "mnuFileExit", QStringLiteral("E&xit"));

    mnuUsers_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuUsers_->setObjectName(QStringLiteral("mnuUsers"));
    QAction* company = addItem(mnuUsers_, "mnuCompanyInfo", QStringLiteral("&Company Info"));
    QAction* departments = addItem(mnuUsers_, "mnuEditDepartment", QStringLiteral("&Departments"));
    QAction* usersAdd = addItem(mnuUsers_, "mnuUsersAdd", QStringLiteral("&Permissions"));

    QMenu* assignments = menuBar()->addMenu(QStringLiteral("&Assignments"));
    assignments->setObjectName(QStringLiteral("mnuAssign"));
    QAction* doors = addItem(assignments, "mnuAssignDoors", QStringLiteral("&Doors"));
    QAction* keyUsers = addItem(assignments, "mnuAssignUsers", QStringLiteral("&Key Users"));
    QAction* keyControl = addItem(assignments, "mnuKeyControl", QStringLiteral("Key &Control"));
    QAction* pinSizes = addItem(assignments, "mnuPinSizes", QStringLiteral("&Pin Sizes"));
    assignments->addSeparator();
    // Labelling a run of keys from the keyboard: Enter in the Key ID box goes on to the next key
    // (see eventFilter), this to the next key still without a Key ID.
    QAction* nextUnlabelled =
        addItem(assignments, "mnuNextUnlabelled", QStringLiteral("Next &Unlabelled Key"),
                QKeySequence(Qt::CTRL | Qt::Key_Return));
    nextUnlabelled->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(nextUnlabelled, &QAction::triggered, this, &MainWindow::goToNextUnlabelledKey);
    QAction* find = menuBar()->addAction(QStringLiteral("&Search"));
    find->setObjectName(QStringLiteral("mnuFind"));

    // A command the account may not use says why when the pointer rests on it.
    for (QMenu* menu : {file, mnuFilePrint_, mnuUsers_})
        menu->setToolTipsVisible(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = addItem(help, "mnuHelpContents", QStringLiteral("&Contents"));
    QAction* index = addItem(help, "mnuHelpIndex", QStringLiteral("&Index"));
    QAction* license = addItem(help, "mnuLicense", QStringLiteral("&License Agreement"));
    QAction* about = addItem(help, "mnuHelpAbout", QStringLiteral("&About Brassmark"));

    connect(mnuFileNew_, &QAction::triggered, this, [this] {
        if (state_.permissions.createSystem)
            Q_EMIT newRequested(); // pending key edits are not kept
    });
    connect(open, &QAction::triggered, this, [this] { leave(&MainWindow::openRequested); });
    connect(logOff, &QAction::triggered, this, [this] { leave(&MainWindow::logOffRequested); });
    connect(exit, &QAction::triggered, this, [this] { leave(&MainWindow::exitRequested); });
    connect(company, &QAction::triggered, this, [this] {
        if (state_.permissions.addEditProgramUsers)
            Q_EMIT companyInfoRequested();
    });
    connect(pinSizes, &QAction::triggered, this, &MainWindow::pinSizesRequested);
    connect(printerSetup, &QAction::triggered, this, &MainWindow::printerSetupRequested);
    // The report windows list labelled keys: a label still being typed is stored first.
    connect(printDoors, &QAction::triggered, this, [this] {
        if (state_.permissions.runReports)
            leave(&MainWindow::printDoorsRequested);
    });
    connect(keysByUsers, &QAction::triggered, this, [this] {
        if (state_.permissions.runReports)
            leave(&MainWindow::printKeysByUsersRequested);
    });
    connect(mnuPrintChart_, &QAction::triggered, this, [this] {
        if (state_.permissions.runReports && state_.permissions.readPrintPinning)
            leave(&MainWindow::printPinningRequested);
    });
    // The doors window lists labelled keys: a label still being typed is stored first.
    connect(doors, &QAction::triggered, this, [this] { leave(&MainWindow::doorsRequested); });
    connect(keyUsers, &QAction::triggered, this, [this] { leave(&MainWindow::keyUsersRequested); });
    connect(keyControl, &QAction::triggered, this,
            [this] { leave(&MainWindow::keyControlRequested); });
    // A rename there carries over to the key shown here: what is typed for it is stored first.
    connect(departments, &QAction::triggered, this, [this] {
        if (state_.permissions.addEditProgramUsers)
            leave(&MainWindow::departmentsRequested);
    });
    // A find changes the current key: what was typed for the key shown is stored first.
    connect(find, &QAction::triggered, this, [this] { leave(&MainWindow::findRequested); });
    connect(usersAdd, &QAction::triggered, this, [this] {
        if (state_.permissions.addEditProgramUsers)
            Q_EMIT permissionsRequested();
        else
            services_.prompter.ask(
                QStringLiteral("You Do Not Have Permission to Set User Paramiters"));
    });
    connect(contents, &QAction::triggered, this, [this] { services_.help.showContents(); });
    connect(index, &QAction::triggered, this, [this] { services_.help.showIndex(); });
    connect(license, &QAction::triggered, this, &MainWindow::licenseRequested);
    connect(about, &QAction::triggered, this, &MainWindow::aboutRequested);
}

void MainWindow::buildWindow() {
    // Header of the open system
    lblSystem_ = newValueField("lblSystem", QStringLiteral("System Name"));
    lblAddress_ = newValueField("lblAddress", QStringLiteral("Address"));
    lblBrand_ = newValueField("lblBrand", QStringLiteral("Lock Brand & Type"));
    lblNumofPins_ = newValueField("lblNumofPins", QStringLiteral("# of Pins"));
    lblIncrement_ = newValueField("lblIncrement", QStringLiteral("Increment"));
    lblSafety_ = newValueField("lblSafety", QStringLiteral("Safety"));
    for (QLineEdit* centred : {lblNumofPins_, lblIncrement_, lblSafety_})
        centred->setAlignment(Qt::AlignCenter);
    lblAngleLabel_ = caption(QStringLiteral("Angle Cuts"));
    lblAngleLabel_->setObjectName(QStringLiteral("lblAngleLabel"));
    lblAngle_ = newValueField("lblAngle", lblAngleLabel_->text());
    lblAngleLabel_->setBuddy(lblAngle_);
    lblControlKeyLabel_ = caption(QStringLiteral("Control Key"));
    lblControlKeyLabel_->setObjectName(QStringLiteral("lblControlKeyLabel"));
    lblControlKey_ = newValueField("lblControlKey", lblControlKeyLabel_->text());
    lblControlKeyLabel_->setBuddy(lblControlKey_);

    auto* left = new QVBoxLayout;
    auto addField = [&](const QString& text, QWidget* field) {
        QLabel* label = caption(text);
        label->setBuddy(field);
        if (field->accessibleName().isEmpty())
            field->setAccessibleName(
                QString(text).replace(QLatin1String("&&"), QLatin1String("&")));
        left->addWidget(label);
        left->addWidget(field);
    };
    addField(QStringLiteral("System Name"), lblSystem_);
    addField(QStringLiteral("Address"), lblAddress_);
    addField(QStringLiteral("Lock Brand && Type"), lblBrand_);
    left->addWidget(caption(QStringLiteral("# of Pins    Increment   Safety")));
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(lblNumofPins_);
    numbers->addWidget(lblIncrement_);
    numbers->addWidget(lblSafety_);
    left->addLayout(numbers);
    auto* special = new QHBoxLayout;
    special->addWidget(lblAngleLabel_);
    special->addWidget(lblAngle_, 1);
    special->addWidget(lblControlKeyLabel_);
    special->addWidget(lblControlKey_, 1);
    left->addLayout(special);
    left->addSpacing(8);

    // The selected key
    txtKeyID_ = new QLineEdit;
    txtKeyID_->setObjectName(QStringLiteral("txtKeyID"));
    txtKeyID_->setMaxLength(kLabelWidth);
    QPalette red = txtKeyID_->palette();
    red.setColor(QPalette::Text, Qt::red);
    txtKeyID_->setPalette(red);
    txtKeyID_->setToolTip(QStringLiteral("Enter stores the Key ID and goes on to the next key, "
                                         "Shift+Enter to the previous one, Ctrl+Enter to the "
                                         "next key without a Key ID"));
    txtKeyID_->setAccessibleDescription(txtKeyID_->toolTip());
    lblCuts_ = newValueField("lblCuts", QStringLiteral("Key Cuts"));
    QFont bold = lblCuts_->font();
    bold.setBold(true);
    bold.setStyleHint(QFont::Monospace);
    bold.setFamily(QStringLiteral("Liberation Mono"));
    lblCuts_->setFont(bold);
    QPalette redText = lblCuts_->palette();
    redText.setColor(QPalette::Text, Qt::red);
    lblCuts_->setPalette(redText);
    cmbDepartment_ = newTypedComboBox("cmbDepartment");
    cmbDepartment_->setDuplicatesEnabled(false);
    txtDescription_ = new QPlainTextEdit;
    txtDescription_->setObjectName(QStringLiteral("txtDescription"));
    txtDescription_->setTabChangesFocus(true);
    txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 12);
    addField(QStringLiteral("Key ID"), txtKeyID_);
    addField(QStringLiteral("Key Cuts"), lblCuts_);
    addField(QStringLiteral("Department"), cmbDepartment_);
    addField(QStringLiteral("Description of Use"), txtDescription_);
    // Under the box: how many characters the description may still take.
    left->addWidget(newCharactersLeft(txtDescription_, kDescriptionLength));
    left->addSpacing(8);

    // The page
    page_ = new PageView; // holds the "Page View" frame itself
    page_->setObjectName(QStringLiteral("pageView"));

    // Quick lists: filled only when their List button is pressed. All Key IDs fills the rest of
    // the left column; the selected key's doors and users sit side by side under the level
    // master panel. All of them grow with the window, and show at least eight rows on a laptop
    // screen without the column having to scroll.
    const auto quickList = [](QBoxLayout* column, const char* listName, const char* buttonName,
                              const QString& title, const QString& buttonAccessibleName) {
        auto* list = new QListWidget;
        list->setObjectName(QLatin1String(listName));
        list->setSortingEnabled(true);
        list->setAccessibleName(title);
        keepRowsShown(list);
        auto* listButton = button(buttonName, QStringLiteral("List"));
        listButton->setAccessibleName(buttonAccessibleName);
        auto* head = new QHBoxLayout;
        QLabel* label = caption(title);
        label->setBuddy(list);
        head->addWidget(label);
        head->addStretch(1);
        head->addWidget(listButton);
        column->addLayout(head);
        column->addWidget(list, 1);
        return std::pair{list, listButton};
    };
    auto* doorsColumn = new QVBoxLayout;
    auto* usersColumn = new QVBoxLayout;
    QPushButton* cmdListDoors = nullptr;
    QPushButton* cmdListUsers = nullptr;
    std::tie(lstActiveDoors_, cmdListDoors) =
        quickList(doorsColumn, "lstActiveDoors", "cmdListDoors", QStringLiteral("Doors"),
                  QStringLiteral("List Doors"));
    std::tie(lstKeyUsers_, cmdListUsers) =
        quickList(usersColumn, "lstKeyUsers", "cmdListUsers", QStringLiteral("Key Users"),
                  QStringLiteral("List Key Users"));
    auto* keyLists = new QHBoxLayout(page_->belowPanel());
    keyLists->setContentsMargins(0, 8, 0, 0);
    keyLists->addLayout(doorsColumn, 1);
    keyLists->addLayout(usersColumn, 1);

    QPushButton* cmdKeyList = nullptr;
    std::tie(lstAllIDs_, cmdKeyList) =
        quickList(left, "lstAllIDs", "cmdKeyList", QStringLiteral("All Key IDs"),
                  QStringLiteral("List all key IDs"));
    // Every labelled key of the system: shown at once, laid out while the window waits.
    lstAllIDs_->setLayoutMode(QListView::Batched);
    QFont fixed(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::Monospace);
    lstAllIDs_->setFont(fixed);
    keepRowsShown(lstAllIDs_);

    // The current page number is an input: typed over, Enter goes to that page.
    lblCurrentPage_ = new QLineEdit;
    lblCurrentPage_->setObjectName(QStringLiteral("lblCurrentPage"));
    lblCurrentPage_->setAccessibleName(QStringLiteral("Page"));
    lblMaxPage_ = newValueField("lblMaxPage", QStringLiteral("of"));
    for (QLineEdit* number : {lblCurrentPage_, lblMaxPage_}) {
        number->setMaximumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
        number->setAlignment(Qt::AlignCenter);
    }
    lblCurrentPage_->setValidator(new QIntValidator(1, 99999, lblCurrentPage_));
    lblCurrentPage_->setToolTip(QStringLiteral("Type a page number and press Enter to go there"));
    scrlPage_ = new QScrollBar(Qt::Horizontal);
    scrlPage_->setObjectName(QStringLiteral("scrlPage"));
    scrlPage_->setAccessibleName(QStringLiteral("Page"));
    scrlPage_->setRange(1, 1);
    scrlPage_->setSingleStep(1);
    scrlPage_->setPageStep(3);
    // Dragging shows the page number; the page is filled when the drag ends.
    scrlPage_->setTracking(false);
    // Reachable with Tab: the arrow keys then turn the pages one by one.
    scrlPage_->setFocusPolicy(Qt::StrongFocus);
    auto* pageNumber = new QHBoxLayout;
    pageNumber->addWidget(caption(QStringLiteral("Page")));
    pageNumber->addWidget(lblCurrentPage_);
    pageNumber->addWidget(caption(QStringLiteral("of")));
    pageNumber->addWidget(lblMaxPage_);
    pageNumber->addSpacing(12);
    pageNumber->addWidget(scrlPage_, 1);

    cmdPinning_ = button("cmdPinning", QStringLiteral("&Pinning"));
    cmdPrintPage_ = button("cmdPrintPage", QStringLiteral("P&rint Page"));
    // Alt+H opens the Help menu; the button has its own access key.
    auto* cmdHelp = button("cmdHelp", QStringLiteral("He&lp"));
    auto* cmdExit = button("cmdExit", QStringLiteral("E&xit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPinning_);
    buttons->addWidget(cmdPrintPage_);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);

    auto* right = new QVBoxLayout;
    // The page takes the room the window gives: its cells grow with it.
    right->addWidget(page_, 1);
    right->addLayout(pageNumber);
    right->addLayout(buttons);

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    auto* leftBox = new QWidget;
    leftBox->setObjectName(QStringLiteral("keyDetails"));
    left->setContentsMargins(0, 0, 0, 0);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);
    layout->addWidget(leftBox);
    layout->addLayout(right, 1);
    setCentralWidget(central);
    status_ = new StatusLine;
    statusBar()->addWidget(status_, 1);

    connect(page_, &PageView::cellClicked, this, [this](int cell) { selectKey(cell); });
    connect(cmdHelp, &QPushButton::clicked, this,
            [this] { services_.help.showContext(helpcontext::mainWindow); });
    connect(cmdPinning_, &QPushButton::clicked, this, &MainWindow::showPinning);
    connect(cmdPrintPage_, &QPushButton::clicked, this, &MainWindow::printPage);
    connect(cmdExit, &QPushButton::clicked, this, [this] { leave(&MainWindow::exitRequested); });
    connect(cmdKeyList, &QPushButton::clicked, this, &MainWindow::fillKeyList);
    connect(cmdListDoors, &QPushButton::clicked, this, [this] {
        if (!open_)
            return;
        BusyCursor busy;
        lstActiveDoors_->clear();
        tellErrors(services_.prompter, [&] {
            lstActiveDoors_->addItems(doorEntries(*open_, state_.currentCell, typedKeyId()));
        });
    });
    connect(cmdListUsers, &QPushButton::clicked, this, [this] {
        if (!open_)
            return;
        BusyCursor busy;
        lstKeyUsers_->clear();
        tellErrors(services_.prompter,
                   [&] { lstKeyUsers_->addItems(keyUserEntries(*open_, typedKeyId())); });
    });
    connect(lstAllIDs_, &QListWidget::itemClicked, this, &MainWindow::chooseListedKey);
    connect(scrlPage_, &QScrollBar::sliderMoved, this, [this](int value) {
        state_.currentPage = value;
        showPageNumber();
    });
    connect(scrlPage_, &QScrollBar::valueChanged, this, &MainWindow::changePage);
    connect(lblCurrentPage_, &QLineEdit::returnPressed, this,
            [this] { goToPage(lblCurrentPage_->text().toInt()); });
    connect(txtKeyID_, &QLineEdit::textChanged, this, &MainWindow::markEdited);
    connect(txtKeyID_, &QLineEdit::textChanged, this, &MainWindow::enableKeyDetails);
    connect(cmbDepartment_, &QComboBox::currentTextChanged, this, &MainWindow::markEdited);
    connect(txtDescription_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtDescription_->toPlainText();
        if (text.size() > kDescriptionLength) {
            QTextCursor cursor = txtDescription_->textCursor();
            const int position = cursor.position();
            txtDescription_->setPlainText(text.left(kDescriptionLength));
            cursor.setPosition(qMin(position, kDescriptionLength));
            txtDescription_->setTextCursor(cursor);
            return;
        }
        markEdited();
    });
    txtKeyID_->installEventFilter(this);
    txtDescription_->installEventFilter(this);
    cmbDepartment_->installEventFilter(this);
    page_->installEventFilter(this);
}

void MainWindow::markEdited() {
    if (filling_)
        return;
    edited_ = true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtKeyID_) {
            // The label is shown and edited without the blanks that pad it when stored, so
            // that typing at its end continues the label itself.
            QTimer::singleShot(0, txtKeyID_, [this] { txtKeyID_->selectAll(); });
        } else if (watched == txtDescription_) {
            const QString text = txtDescription_->toPlainText();
            const int i = leadingLength(text, 40);
            if (i > 0 && i < text.size())
                txtDescription_->setPlainText(text.left(i));
            QTimer::singleShot(0, txtDescription_, [this] { txtDescription_->selectAll(); });
        } else if (watched == cmbDepartment_) {
            QTimer::singleShot(0, cmbDepartment_, [this] {
                if (cmbDepartment_->lineEdit())
                    cmbDepartment_->lineEdit()->selectAll();
            });
        }
    }
    if (watched == txtKeyID_ && isEnterPress(event)) {
        // Enter stores the key and goes on to the next key of the page, Shift+Enter back to the
        // previous one; the focus stays here for the next Key ID.
        const Qt::KeyboardModifiers mods =
            static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
            stepToKey(mods == Qt::ShiftModifier ? -1 : 1);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == txtKeyID_ || watched == txtDescription_ || watched == cmbDepartment_) &&
        pageKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::Wheel && watched == page_ && open_) {
        // One notch of the wheel over the page turns one page: up for back, down for on.
        wheelTurned_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int pages = wheelTurned_ / 120;
        wheelTurned_ %= 120;
        if (pages != 0)
            goToPage(state_.currentPage - pages);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (!pageKey(event))
        QMainWindow::keyPressEvent(event);
}

bool MainWindow::pageKey(const QKeyEvent* event) {
    if (!open_)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int last = scrlPage_->maximum();
    int target = 0;
    if (mods == Qt::NoModifier && event->key() == Qt::Key_PageUp)
        target = state_.currentPage - 1;
    else if (mods == Qt::NoModifier && event->key() == Qt::Key_PageDown)
        target = state_.currentPage + 1;
    else if (mods == Qt::ControlModifier && event->key() == Qt::Key_Home)
        target = 1;
    else if (mods == Qt::ControlModifier && event->key() == Qt::Key_End)
        target = last;
    else
        return false;
    goToPage(target);
    return true;
}

void MainWindow::goToPage(int page) {
    if (!open_)
        return;
    page = qBound(scrlPage_->minimum(), page, scrlPage_->maximum());
    if (page == state_.currentPage) {
        showPageNumber(); // a number typed beyond the last page shows the page kept
        return;
    }
    scrlPage_->setValue(page); // fills the page, storing pending edits first
}

void MainWindow::stepToKey(int step) {
    // A Key ID that could not be stored (taken by another key, refused) keeps the key selected,
    // so that the next key is not labelled in its place.
    if (!open_ || !allStored(settlePendingEdits()))
        return;
    if (const std::optional<int> cell = open_->neighbourCell(state_.currentCell, step)) {
        selectKey(*cell);
        return;
    }
    // Past the page's last key the run goes on with the first key of the next page; before its
    // first key, with the last key (the master key) of the page before.
    const int page = state_.currentPage + step;
    if (page < scrlPage_->minimum() || page > scrlPage_->maximum()) {
        txtKeyID_->selectAll(); // the system's first or last key: the key stays
        return;
    }
    state_.currentCell = step > 0 ? 0 : masterKeyCellOf(open_->header());
    scrlPage_->setValue(page); // fills the page and selects the key
}

void MainWindow::goToNextUnlabelledKey() {
    if (!open_ || !allStored(settlePendingEdits()))
        return;
    const std::optional<OpenKeySystem::Place> next =
        open_->nextUnlabelledKey({state_.currentPage, state_.currentCell});
    if (!next) {
        status_->showDone(QStringLiteral("Every other key recommended for use has a Key ID."));
        txtKeyID_->setFocus();
        return;
    }
    if (next->page == state_.currentPage) {
        selectKey(next->position);
        return;
    }
    state_.currentCell = next->position;
    scrlPage_->setValue(next->page); // fills the page and selects the key
}

QString MainWindow::typedKeyId() const { return txtKeyID_->text().trimmed(); }

bool MainWindow::keyDetailsPending() const {
    if (!edited_ || !open_)
        return false;
    // A Key ID typed, or one the key had and the user cleared.
    return !typedKeyId().isEmpty() || hasLabel(open_->cell(state_.currentCell).label);
}

void MainWindow::enableKeyDetails() {
    // Without the permission the details are values to read, never typing to be dropped.
    const bool mayEdit = allows(state_.permissions, Action::EditKeyInformation);
    const QString note = rightsNote(Action::EditKeyInformation);
    setFieldEditable(txtKeyID_, mayEdit, note);
    const bool named = !typedKeyId().isEmpty();
    for (QWidget* detail :
         {static_cast<QWidget*>(cmbDepartment_), static_cast<QWidget*>(txtDescription_)}) {
        detail->setEnabled(named);
        setFieldEditable(detail, mayEdit, note);
        if (!named)
            detail->setToolTip(QStringLiteral("Give the key a Key ID first: department and "
                                              "description belong to a labelled key"));
    }
}

bool MainWindow::storePendingKeyDetails() { return mayMoveOn(settlePendingEdits()); }

MainWindow::PendingEdits MainWindow::settlePendingEdits() {
    if (!state_.permissions.alterKeyInformation)
        edited_ = false; // without the permission edits are never kept
    if (!keyDetailsPending())
        return PendingEdits::None;
    const bool stored = saveKeyInfo();
    if (!open_)
        return PendingEdits::SystemGone;
    if (keyDetailsPending())
        return PendingEdits::Kept;
    return stored ? PendingEdits::Stored : PendingEdits::Dropped;
}

void MainWindow::leave(void (MainWindow::*signal)()) {
    if (!storePendingKeyDetails())
        return;
    Q_EMIT(this->*signal)();
}

void MainWindow::printPage() {
    const Permissions& p = state_.permissions;
    if (!open_ || !p.runReports || !p.readPrintPinning)
        return;
    BusyCursor busy;
    const PagePrintInput page{open_->cells(),         lblCurrentPage_->text().toInt(),
                              lblSystem_->text(),     lblAddress_->text(),
                              lblBrand_->text(),      lblNumofPins_->text().toInt(),
                              state_.applicationTitle};
    if (printReport(services_.printer, services_.clock, QStringLiteral("Page Print"),
                    [&page](ReportWriter& out) { brassmark::printPage(out, page); }))
        status_->showPrinted(services_.printer, QStringLiteral("Page Print"));
}

void MainWindow::printKeyList() {
    // The chart lists the stored labels: a label still being typed is stored first.
    if (!open_ || !state_.permissions.runReports || !storePendingKeyDetails())
        return;
    BusyCursor busy;
    tellErrors(services_.prompter, [&] {
        const KeyListData data = readKeyList(db_, state_.currentSystem);
        if (printReport(
                services_.printer, services_.clock, QStringLiteral("Key List Chart"),
                [&](ReportWriter& out) { writeKeyListChart(out, state_.applicationTitle, data); }))
            status_->showPrinted(services_.printer, QStringLiteral("Key List Chart"));
    });
}

void MainWindow::applyPermissions() {
    const Permissions& p = state_.permissions;
    // Disabled commands say which permission they need, in their tooltips and status tips.
    const auto gate = [&p](QAction* action, Action needs) {
        const bool allowed = allows(p, needs);
        action->setEnabled(allowed);
        action->setToolTip(allowed ? action->text().remove(u'&') : rightsNote(needs));
        action->setStatusTip(allowed ? QString() : rightsNote(needs));
    };
    gate(mnuFilePrint_->menuAction(), Action::PrintReports);
    gate(mnuPrintChart_, Action::ReadCuts);
    mnuUsers_->setEnabled(p.addEditProgramUsers);
    gate(mnuUsers_->menuAction(), Action::ManageAccounts);
    gate(mnuFileNew_, Action::CreateSystem);
    setAllowed(cmdPinning_, allows(p, Action::ReadCuts), rightsNote(Action::ReadCuts));
    setAllowed(cmdPrintPage_, allows(p, Action::PrintCuts), rightsNote(Action::PrintCuts));
    gate(mnuPrintKeyChart_, Action::PrintReports);
    gate(mnuPrintKeys_, Action::PrintReports);
    enableKeyDetails();
    const SystemType type = header().type;
    const bool angled = type == SystemType::AngledCut && p.readPrintPinning;
    const bool ic = type == SystemType::IcCore && p.readPrintPinning;
    lblAngleLabel_->setVisible(angled);
    lblAngle_->setVisible(angled);
    lblControlKeyLabel_->setVisible(ic);
    lblControlKey_->setVisible(ic);
}

bool MainWindow::loadSystem() {
    BusyCursor busy;
    setWindowTitle(state_.applicationTitle);
    leaving_ = false;
    open_.reset(); // a system that cannot be read is not shown
    tellErrors(services_.prompter, [&] { open_ = OpenKeySystem::load(db_, state_.currentSystem); });
    if (!open_)
        return false;
    const OpenSystemHeader& h = open_->header();
    state_.numberOfPins = h.pins;
    showHeader();
    applyPermissions();
    loadDepartments();
    edited_ = false;

    lblMaxPage_->setText(QString::number(h.maxPage));
    {
        const QSignalBlocker quiet(scrlPage_);
        scrlPage_->setRange(1, qMax(1, h.maxPage));
        if (state_.currentPage < 1)
            state_.currentPage = 1;
        scrlPage_->setValue(state_.currentPage);
    }
    if (const QScreen* screen = this->screen()) {
        const QRect free = screen->availableGeometry();
        // Most of the screen: the page view's cells grow to be easy to read and to hit.
        // The frame and the title bar are not counted in the size given: room is left for them.
        const QSize wanted = minimumSizeHint().expandedTo(free.size() * 0.92);
        resize(qMin(free.width(), wanted.width()), qMin(free.height(), wanted.height()));
        move(free.center() - rect().center());
    }
    open_->clearCells();
    page_->setPins(h.pins);
    page_->resetCells();
    open_->fillPage(state_.currentPage, state_.permissions.readPrintPinning);
    page_->setCells(open_->cells());
    loadDepartments();
    showPageNumber();
    return true;
}

void MainWindow::showHeader() {
    const OpenSystemHeader& h = header();
    lblSystem_->setText(h.name);
    lblAddress_->setText(h.address);
    lblBrand_->setText(h.lockBrand);
    lblNumofPins_->setText(QString::number(h.pins));
    lblIncrement_->setText(h.increment);
    lblSafety_->setText(h.safetyFactor);
    lblAngle_->setText(h.type == SystemType::AngledCut ? h.specialCuts : QString());
    lblControlKey_->setText(h.type == SystemType::IcCore ? h.specialCuts : QString());
}

bool MainWindow::showWrittenElsewhere() {
    try {
        if (open_->reloadIfChanged(state_.currentPage, state_.permissions.readPrintPinning)) {
            showHeader();
            page_->setCells(open_->cells());
        }
    } catch (const SystemGone& error) {
        letSystemGo(error.message());
        return false;
    } catch (const Error& error) {
        // The page stays as it was read; the next store reads the file again.
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
    }
    return true;
}

void MainWindow::showChangesMadeElsewhere() {
    // Typed details are stored first, and that store reads the file again; a dialog in front
    // is this window's own work, and coming back to the window reads the file (reactivate()).
    if (!open_ || leaving_ || !isVisible() || keyDetailsPending() ||
        QApplication::activeModalWidget())
        return;
    BusyCursor busy;
    if (!showWrittenElsewhere())
        return;
    // The current key's fields and lists are read again; the user's place stays as it was.
    QPointer<QWidget> focused = QApplication::focusWidget();
    selectKey(state_.currentCell, false);
    loadDepartments();
    if (focused)
        focused->setFocus();
}

void MainWindow::letSystemGo(const QString& message) {
    services_.prompter.ask(message, PromptButtons::Ok, PromptIcon::Critical);
    open_.reset();
    edited_ = false;
    state_.currentSystem = 0;
    page_->resetCells();
    lstAllIDs_->clear();
    lstActiveDoors_->clear();
    lstKeyUsers_->clear();
    // Back to the choice of a system, as when none is open, once the caller has returned.
    QTimer::singleShot(0, this, [this] { Q_EMIT openRequested(); });
}

void MainWindow::reactivate() {
    if (!open_)
        return;
    BusyCursor busy;
    if (!showWrittenElsewhere())
        return;
    // A key found on another page is selected on its own page: the page changes first, so that
    // no question is asked about the cell of the page left behind.
    showPageNumber();
    if (scrlPage_->value() != state_.currentPage)
        scrlPage_->setValue(state_.currentPage); // fills that page and selects the key
    else
        selectKey(state_.currentCell);
    state_.currentLockBrand = lblBrand_->text();
    loadDepartments();
    // Selected once more as the window settles; the safety warning was already given.
    selectKey(state_.currentCell, false);
}

void MainWindow::departmentsChanged() {
    if (!open_)
        return;
    open_->reloadDepartments();
    open_->fillPage(state_.currentPage, state_.permissions.readPrintPinning);
    page_->setCells(open_->cells());
    loadDepartments();
}

void MainWindow::loadDepartments() {
    if (!open_)
        return;
    const bool wasFilling = filling_;
    filling_ = true;
    const QString text = cmbDepartment_->currentText();
    cmbDepartment_->clear();
    QStringList names = sortedForList(open_->departments());
    names.removeDuplicates();
    cmbDepartment_->addItems(names);
    cmbDepartment_->setCurrentText(text.toUpper());
    filling_ = wasFilling;
}

void MainWindow::showPageNumber() { lblCurrentPage_->setText(QString::number(state_.currentPage)); }

void MainWindow::selectKey(int cell, bool warn) {
    if (!open_ || cell < 0 || cell >= kCellCount)
        return;
    BusyCursor busy;
    if (!mayMoveOn(settlePendingEdits()))
        return;
    state_.currentCell = cell;

    const CellData& held = open_->cell(cell);
    filling_ = true;
    txtDescription_->setPlainText(held.description);
    cmbDepartment_->setCurrentText(held.department.toUpper());
    txtKeyID_->setText(hasLabel(held.label) ? held.label.trimmed() : QString());
    filling_ = false;
    enableKeyDetails();
    edited_ = false;

    page_->showRelations(open_->relations(cell));
    if (!isVisible())
        show();
    const bool cutsShown = state_.permissions.readPrintPinning;
    lblCuts_->setText(cutsShown ? held.cuts : QStringLiteral("********"));
    txtKeyID_->setFocus();
    lstActiveDoors_->clear();
    lstKeyUsers_->clear();

    const int pins = open_->pins();
    // Judged on the label as stored: the focus above has already trimmed the box.
    if (warn && !hasLabel(held.label) && carriesSafetyMark(held.cuts, pins))
        services_.prompter.ask(QStringLiteral("This Pattern is Not Recomended for use due to "
                                              "Safety Factor Limitation!"));
    txtKeyID_->selectAll();
}

bool MainWindow::saveKeyInfo() {
    if (!open_ || !edited_ || !state_.permissions.alterKeyInformation)
        return true;
    BusyCursor busy;
    OpenKeySystem::SaveOutcome outcome;
    QString added;
    try {
        outcome = open_->saveKeyInfo(
            state_.currentCell, state_.currentPage,
            {typedKeyId(), cmbDepartment_->currentText(), txtDescription_->toPlainText()},
            state_.permissions.readPrintPinning, &added);
    } catch (const SystemGone& error) {
        letSystemGo(error.message());
        return false;
    } catch (const TextRefused& refusal) {
        // Nothing was stored; the typed values stay in the fields to be mended.
        services_.prompter.ask(refusal.message(), PromptButtons::Ok, PromptIcon::Warning);
        return false;
    } catch (const Error& error) {
        // Nothing was stored; the typed values stay in the fields for another try.
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    if (outcome == OpenKeySystem::SaveOutcome::ChangedElsewhere) {
        // The typed details stay in the fields (still to be stored); the page shows the key
        // as the other program left it, and the message says what the next store replaces.
        const CellData& now = open_->cell(state_.currentCell);
        services_.prompter.ask(
            QStringLiteral("Another program has changed this key since it was shown here: it "
                           "now reads Key ID \"%1\", department \"%2\", description \"%3\". "
                           "Nothing was stored; store again to replace that with what you "
                           "typed.")
                .arg(now.label.trimmed(), now.department.trimmed(), now.description.trimmed()),
            PromptButtons::Ok, PromptIcon::Warning);
        showHeader();
        page_->setCells(open_->cells());
        return false;
    }
    if (outcome == OpenKeySystem::SaveOutcome::LabelTaken) {
        services_.prompter.ask(QStringLiteral("That Key Label is unavailable, Choose another one"));
        edited_ = false;
        // The page as the file holds it, with what another program may have written.
        showHeader();
        page_->setCells(open_->cells());
        loadDepartments();
        selectKey(state_.currentCell);
        scrlPage_->setValue(state_.currentPage);
        return false;
    }
    edited_ = false;
    showHeader();
    page_->setCells(open_->cells());
    if (!added.isEmpty()) {
        filling_ = true;
        cmbDepartment_->setCurrentText(added);
        filling_ = false;
    }
    loadDepartments();
    return true;
}

void MainWindow::changePage(int page) {
    if (!open_)
        return;
    BusyCursor busy;
    const PendingEdits pending = settlePendingEdits();
    if (pending == PendingEdits::SystemGone)
        return;
    if (pending == PendingEdits::Kept) {
        // Stay on the page with the typed details.
        const QSignalBlocker quiet(scrlPage_);
        scrlPage_->setValue(state_.currentPage);
        return;
    }
    state_.currentPage = page;
    showPageNumber();
    scrlPage_->setEnabled(false);
    open_->fillPage(page, state_.permissions.readPrintPinning);
    page_->setCells(open_->cells());
    loadDepartments();
    edited_ = false;
    selectKey(state_.currentCell);
    scrlPage_->setEnabled(true);
}

void MainWindow::fillKeyList() {
    if (!open_)
        return;
    BusyCursor busy;
    lstAllIDs_->clear();
    // Sorted once as the list sorts (by text), rather than by the list comparing its items.
    // Each row carries the place of its key: two labels alike on their first columns are two
    // keys.
    std::vector<OpenKeySystem::KeyEntry> entries = open_->allKeyEntries();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.text < b.text; });
    lstAllIDs_->setSortingEnabled(false);
    for (const OpenKeySystem::KeyEntry& entry : entries)
        addRecordRow(lstAllIDs_, entry.text, QPoint(entry.place.page, entry.place.position));
    lstAllIDs_->setSortingEnabled(true);
}

void MainWindow::chooseListedKey(QListWidgetItem* item) {
    if (!open_ || !item)
        return;
    const QPoint record = item->data(kRecordRole).toPoint();
    const std::optional<OpenKeySystem::Place> place = OpenKeySystem::Place{record.x(), record.y()};
    BusyCursor busy;
    if (!mayMoveOn(settlePendingEdits()))
        return;
    state_.currentPage = place->page;
    showPageNumber();
    scrlPage_->setValue(place->page); // fills the page when it changes
    scrlPage_->setEnabled(false);
    edited_ = false;
    selectKey(place->position);
    scrlPage_->setEnabled(true);
    open_->fillPage(state_.currentPage, state_.permissions.readPrintPinning);
    page_->setCells(open_->cells());
}

void MainWindow::showPinning() {
    if (!open_ || !state_.permissions.readPrintPinning)
        return;
    // The chart shows what the fields hold, stored or not (the user was told when not).
    if (settlePendingEdits() == PendingEdits::SystemGone)
        return;
    edited_ = false;
    const PinningRequest request{typedKeyId(), open_->cell(state_.currentCell).cuts,
                                 cmbDepartment_->currentText(), txtDescription_->toPlainText()};
    if (showPinningChart(this, db_, state_, services_, open_->header(), request))
        reactivate(); // the window is back from the chart
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (leaving_) {
        event->accept();
        return;
    }
    // Closing the window by its close box asks to exit, as File > Exit does.
    event->ignore();
    leave(&MainWindow::exitRequested);
}

} // namespace brassmark
