/*
 * Keeps the open system's key users: adds and deletes users, issues and deletes units of a key,
 * assigns users to units and ends those assignments, prints the holder's receipt and opens the key
 * control window as History. Choosing an entry in the Key IDs list sets selectedKey_. fillUnits,
 * fillAssignments and each action on a unit read that one shared value, so the two right-hand
 * lists always belong to it. Every database call runs inside attempt, which shows a refusal or
 * error through the prompter and returns whether the whole step ran, so later steps are skipped
 * after a failure. A ChangeWatcher reads the lists again when another program commits, with the
 * same entries chosen.
 */
#include "tracking/KeyUsersWindow.h"

#include "keysystem/Departments.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/HelpWindow.h"
#include "platform/StatusLine.h"
#include "platform/WindowPlacement.h"
#include "reports/KeyReceipt.h"
#include "reports/PrintReport.h"
#include "store/ChangeWatcher.h"
#include "tracking/KeyControlWindow.h"
#include "tracking/KeyUsers.h"
#include "users/Rights.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace brassmark {

namespace {

// Uniform sizes let the list lay out thousands of entries without measuring each one.
QListWidget* list(const char* name, const QString& accessible, QWidget* parent) {
    auto* box = new QListWidget(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessible);
    box->setUniformItemSizes(true); // thousands of keys lay out at once
    return box;
}

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// fillWindow runs before the watcher is connected, so the window is filled once before any outside
// change can arrive.
KeyUsersWindow::KeyUsersWindow(const Database& db, AppState& state, Services services,
                               QWidget* parent)
    : QDialog(parent), db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmKeyUsers"));
    setWindowTitle(QStringLiteral("Brassmark - Key Users"));
    setHelpContext(*this, helpcontext::keyUsers);
    buildControls();
    fillWindow();
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this,
            &KeyUsersWindow::showChangesMadeElsewhere);
}

void KeyUsersWindow::buildControls() {
    txtLastName_ = new QLineEdit(this);
    txtLastName_->setObjectName(QStringLiteral("txtLastName"));
    txtLastName_->setMaxLength(kKeyUserNameLength);
    txtLastName_->setAccessibleName(QStringLiteral("Last Name"));
    txtFirstName_ = new QLineEdit(this);
    txtFirstName_->setObjectName(QStringLiteral("txtFirstName"));
    txtFirstName_->setMaxLength(kKeyUserNameLength);
    txtFirstName_->setAccessibleName(QStringLiteral("First Name"));
    cmbDepartment_ = newTypedComboBox("cmbDepartment", this);
    cmbDepartment_->setAccessibleName(QStringLiteral("Department"));
    cmbDepartment_->setMinimumContentsLength(20);
    cmbDepartment_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The filter puts the department typed into its stored form when the focus leaves the combo
    // box; see eventFilter.
    cmbDepartment_->installEventFilter(this);
    cmdAddUser_ =
        newButton("cmdAddUser", QStringLiteral("&Add User"), QStringLiteral("Add User"), this);

    // Entries are read by their columns: label, then description.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The fixed-pitch font keeps the labels and descriptions in columns.
    lstKeyIDs_ = list("lstKeyIDs", QStringLiteral("Key IDs"), this);
    lstKeyIDs_->setFont(fixed);
    // The width of 52 capital W's is about the widest 52-character entry in the fixed font, so a
    // full entry fits without being cut.
    lstKeyIDs_->setMinimumWidth(lstKeyIDs_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 52);
    txtUnitID_ = new QLineEdit(this);
    txtUnitID_->setObjectName(QStringLiteral("txtUnitID"));
    txtUnitID_->setMaxLength(kUnitIdLength);
    txtUnitID_->setAccessibleName(QStringLiteral("Unit ID"));
    cmdIssueKey_ =
        newButton("cmdIssueKey", QStringLiteral("&Issue Unit"), QStringLiteral("Issue Unit"), this);

    lstKeyHolders_ = list("lstKeyHolders", QStringLiteral("All Users"), this);
    lblKeyUnit_ = new QLabel(this);
    lblKeyUnit_->setObjectName(QStringLiteral("lblKeyUnit"));
    lblKeyUnit_->setFont(fixed);
    // The label is set to the chosen key by keyChosen, in the fixed font like the key entries.
    setValueCaption(*lblKeyUnit_, QStringLiteral("Units of Key"));
    lstUnitID_ = list("lstUnitID", QStringLiteral("Units of Key"), this);
    lblKeyUnit_->setBuddy(lstUnitID_);
    lstKeyUsers_ = list("lstKeyUsers", QStringLiteral("Key Users"), this);
    // These three lists are filtered so that Enter can assign or remove, as a double-click does.
    lstKeyHolders_->installEventFilter(this);
    lstUnitID_->installEventFilter(this);
    lstKeyUsers_->installEventFilter(this);

    cmdDeleteUser_ = newButton("cmdDeleteUser", QStringLiteral("&Delete User"),
                               QStringLiteral("Delete User"), this);
    cmdAssign_ = newButton("cmdAssign", QStringLiteral("A&ssign User >"),
                           QStringLiteral("Assign User"), this);
    cmdDeleteUnit_ = newButton("cmdDeleteUnit", QStringLiteral("Delete &Unit"),
                               QStringLiteral("Delete Unit"), this);
    cmdRemove_ = newButton("cmdRemove", QStringLiteral("<&Remove User"),
                           QStringLiteral("Remove User"), this);
    // The receipt of the assignment chosen in the Key Users list: the holder signs it when the
    // key is handed over, or later; a new assignment is chosen there at once.
    cmdReceipt_ =
        newButton("cmdReceipt", QStringLiteral("Re&ceipt"), QStringLiteral("Print Receipt"), this);
    // Alt+H is Help's: History takes the T.
    cmdHistory_ =
        newButton("cmdHistory", QStringLiteral("His&tory"), QStringLiteral("History"), this);
    cmdHelp_ = newButton("cmdHelp", QStringLiteral("&Help"), QStringLiteral("Help"), this);
    // Alt+D is Delete User's: Done takes the O.
    cmdDone_ = newButton("cmdDone", QStringLiteral("D&one"), QStringLiteral("Done"), this);

    // The user's name and department, with Add User beside them.
    auto* names = new QGridLayout;
    names->setHorizontalSpacing(10);
    names->addWidget(caption(QStringLiteral("Last Name"), txtLastName_, this), 0, 0);
    names->addWidget(caption(QStringLiteral("First Name"), txtFirstName_, this), 0, 1);
    names->addWidget(caption(QStringLiteral("Department"), cmbDepartment_, this), 0, 2);
    names->addWidget(txtLastName_, 1, 0);
    names->addWidget(txtFirstName_, 1, 1);
    names->addWidget(cmbDepartment_, 1, 2);
    names->addWidget(cmdAddUser_, 1, 3);
    names->setColumnStretch(0, 1);
    names->setColumnStretch(1, 1);
    names->setColumnStretch(2, 1);

    // The keys, and the unit to issue of the chosen one.
    auto* issue = new QVBoxLayout;
    issue->addWidget(caption(QStringLiteral("Unit ID"), txtUnitID_, this));
    issue->addWidget(txtUnitID_);
    issue->addWidget(cmdIssueKey_);
    issue->addStretch(1);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(12);
    keys->addWidget(lstKeyIDs_, 1);
    keys->addLayout(issue);

    // Users, the chosen key's units and who holds them, with the buttons between the lists
    // that move a user onto a unit and off it again.
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(10);
    lists->addWidget(caption(QStringLiteral("All Users"), lstKeyHolders_, this), 0, 0);
    lists->addWidget(lblKeyUnit_, 0, 2);
    lists->addWidget(caption(QStringLiteral("Key Users"), lstKeyUsers_, this), 0, 4);
    lists->addWidget(lstKeyHolders_, 1, 0);
    lists->addWidget(cmdAssign_, 1, 1, Qt::AlignVCenter);
    lists->addWidget(lstUnitID_, 1, 2);
    lists->addWidget(cmdRemove_, 1, 3, Qt::AlignVCenter);
    lists->addWidget(lstKeyUsers_, 1, 4);
    lists->addWidget(cmdDeleteUser_, 2, 0, Qt::AlignLeft);
    lists->addWidget(cmdDeleteUnit_, 2, 2, Qt::AlignLeft);
    lists->addWidget(cmdReceipt_, 2, 4, Qt::AlignLeft);
    // Receipt and History share one cell of the grid, one to the left and one to the right, under
    // the Key Users list.
    lists->addWidget(cmdHistory_, 2, 4, Qt::AlignRight);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(2, 1);
    lists->setColumnStretch(4, 3);
    lists->setRowStretch(1, 1);

    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(cmdHelp_);
    closing->addWidget(cmdDone_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addLayout(names);
    layout->addLayout(keys, 3);
    layout->addLayout(lists, 2);
    layout->addLayout(closing);
    status_ = new StatusLine(this);
    layout->addWidget(status_);
    resize(920, 640);

    // The keyboard follows the work: name a user, add; choose a key, issue; assign.
    QWidget* order[] = {txtLastName_, txtFirstName_, cmbDepartment_, cmdAddUser_,    lstKeyIDs_,
                        txtUnitID_,   cmdIssueKey_,  lstKeyHolders_, cmdAssign_,     lstUnitID_,
                        cmdRemove_,   lstKeyUsers_,  cmdDeleteUser_, cmdDeleteUnit_, cmdReceipt_,
                        cmdHistory_,  cmdHelp_,      cmdDone_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmdAddUser_, &QPushButton::clicked, this, &KeyUsersWindow::addUser);
    connect(lstKeyIDs_, &QListWidget::itemSelectionChanged, this, &KeyUsersWindow::keyChosen);
    connect(cmdIssueKey_, &QPushButton::clicked, this, &KeyUsersWindow::issueUnit);
    connect(txtUnitID_, &QLineEdit::returnPressed, this, &KeyUsersWindow::issueUnit);
    connect(cmdAssign_, &QPushButton::clicked, this, &KeyUsersWindow::assignUser);
    connect(lstUnitID_, &QListWidget::itemDoubleClicked, this, &KeyUsersWindow::assignUser);
    connect(cmdRemove_, &QPushButton::clicked, this, &KeyUsersWindow::removeUser);
    connect(lstKeyUsers_, &QListWidget::itemDoubleClicked, this, &KeyUsersWindow::removeUser);
    connect(cmdDeleteUser_, &QPushButton::clicked, this, &KeyUsersWindow::deleteUser);
    connect(cmdDeleteUnit_, &QPushButton::clicked, this, &KeyUsersWindow::deleteUnit);
    connect(cmdReceipt_, &QPushButton::clicked, this, &KeyUsersWindow::printReceipt);
    connect(cmdHistory_, &QPushButton::clicked, this, &KeyUsersWindow::showHistory);
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { services_.help.showContext(helpcontext::keyUsers); });
    connect(cmdDone_, &QPushButton::clicked, this, &QDialog::accept);

    // Without the permission the buttons are off and say why, and the boxes cannot be typed in.
    const bool allowed = allows(state_.permissions, Action::EditKeyUsers);
    const QString note = rightsNote(Action::EditKeyUsers);
    for (QPushButton* gated : {cmdAddUser_, cmdAssign_, cmdDeleteUser_, cmdDeleteUnit_, cmdRemove_,
                               cmdIssueKey_, cmdReceipt_})
        setAllowed(gated, allowed, note);
    for (QWidget* field :
         {static_cast<QWidget*>(txtLastName_), static_cast<QWidget*>(txtFirstName_),
          static_cast<QWidget*>(cmbDepartment_), static_cast<QWidget*>(txtUnitID_)})
        setFieldEditable(field, allowed, note);
}

// Spontaneous show events come from the window system, as when a minimised window is restored.
// Only the program's own show places the window and starts the cursor at the front of the Last
// Name box.
void KeyUsersWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        placeAtQuarter(*this);
        txtLastName_->setFocus(Qt::OtherFocusReason);
        txtLastName_->setCursorPosition(0);
    }
}

// Leaving the department box puts its text in the stored form. This is skipped when the focus
// leaves only because another window became active or a popup opened, such as the combo box's own
// list, since the user has not moved on.
bool KeyUsersWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == cmbDepartment_) {
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            departmentLeft();
    } else if (isEnterPress(event)) {
        // Enter does what a double-click does, so that the keyboard reaches it too.
        if (watched == lstUnitID_) {
            assignUser();
            return true;
        }
        if (watched == lstKeyUsers_) {
            removeUser();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Everything is filled in one attempt. A failed read of the keys stops the rest, so the window
// opens with what was read so far.
void KeyUsersWindow::fillWindow() {
    BusyCursor busy;
    attempt([this] {
        lstKeyIDs_->clear();
        lstKeyIDs_->addItems(keyEntries(db_, state_.currentSystem));
        fillDepartments();
        cmbDepartment_->setCurrentText(QString());
        fillUsers();
        // No key is chosen yet, so the units and Key Users lists start empty.
        lstKeyUsers_->clear();
    });
}

// While the key list is refilled, its signals are blocked, so keyChosen does not run and
// selectedKey_ keeps the old key. The units and assignments are then read for that key even when
// its entry is no longer found in the list.
void KeyUsersWindow::showChangesMadeElsewhere() {
    // A message or question in front is answered first; the next change shows the rest.
    if (!isUpFront(*this))
        return;
    // The lists as they now are, with the same entries chosen; what was typed and the focus
    // stay. The key chosen keeps its units and assignments listed even when its entry reads
    // otherwise now (another program changed its description).
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QString key = current(lstKeyIDs_);
    const QString holder = current(lstKeyHolders_);
    const QString unit = current(lstUnitID_);
    // The assignment is remembered by the entry its row carries, not by its text, which may now
    // also tell a changed unit state.
    const QVariant assignment = selectedRecord(lstKeyUsers_);
    attempt([&] {
        {
            const QSignalBlocker quiet(lstKeyIDs_); // the same key stays chosen
            lstKeyIDs_->clear();
            lstKeyIDs_->addItems(keyEntries(db_, state_.currentSystem));
            chooseEntry(lstKeyIDs_, key);
        }
        // The order matters: each list is filled before its old entry is chosen again, and the
        // assignments follow the units of selectedKey_.
        fillDepartments();
        fillUsers();
        chooseEntry(lstKeyHolders_, holder);
        fillUnits();
        chooseEntry(lstUnitID_, unit);
        fillAssignments();
        chooseRecord(lstKeyUsers_, assignment);
    });
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

// Clearing an editable combo box also empties its text, so what was typed is kept and put back
// after the refill.
void KeyUsersWindow::fillDepartments() {
    const QString typed = cmbDepartment_->currentText();
    cmbDepartment_->clear();
    cmbDepartment_->addItems(offeredDepartments(db_, state_.currentSystem));
    cmbDepartment_->setCurrentText(typed);
}

void KeyUsersWindow::fillUsers() {
    lstKeyHolders_->clear();
    lstKeyHolders_->addItems(userEntries(db_, state_.currentSystem));
}

// With no key chosen, the list stays empty and no database read is made.
void KeyUsersWindow::fillUnits() {
    lstUnitID_->clear();
    if (!selectedKey_.isEmpty())
        lstUnitID_->addItems(unitIds(db_, state_.currentSystem, selectedKey_));
}

void KeyUsersWindow::fillAssignments() {
    lstKeyUsers_->clear();
    if (selectedKey_.isEmpty())
        return;
    // Each row carries its assignment's entry: the text may also tell a unit's state.
    for (const AssignmentLine& line : assignmentLines(db_, state_.currentSystem, selectedKey_))
        addRecordRow(lstKeyUsers_, line.text, line.entry);
}

// An empty entry, meaning nothing is selected, clears selectedKey_, and both lists on the right
// then empty. Otherwise the key is taken out of the entry, which also carries the key's
// description.
void KeyUsersWindow::keyChosen() {
    const QString entry = current(lstKeyIDs_);
    selectedKey_ = entry.isEmpty() ? QString() : keyOfEntry(entry);
    // The label shows the key as stored, blanks included. The accessible name trims it, for
    // example "Units of Key A1".
    lblKeyUnit_->setText(selectedKey_);
    lstUnitID_->setAccessibleName(selectedKey_.isEmpty()
                                      ? QStringLiteral("Units of Key")
                                      : QStringLiteral("Units of Key ") + selectedKey_.trimmed());
    attempt([this] {
        fillUnits();
        fillAssignments();
    });
}

// departmentName gives the stored form of what was typed. The text is written back only when it
// differs, so an unchanged name leaves the cursor and selection alone.
void KeyUsersWindow::departmentLeft() {
    const QString text = cmbDepartment_->currentText();
    const QString stored = departmentName(text);
    if (stored != text)
        cmbDepartment_->setCurrentText(stored);
}

// The names and department are passed as typed. When adding fails, the boxes keep their text so it
// can be corrected.
void KeyUsersWindow::addUser() {
    if (!allows(state_.permissions, Action::EditKeyUsers))
        return;
    const NewKeyUser user{txtLastName_->text(), txtFirstName_->text(),
                          cmbDepartment_->currentText()};
    if (!attempt([&] { brassmark::addKeyUser(db_, state_.currentSystem, user); }))
        return;
    txtLastName_->clear();
    txtFirstName_->clear();
    cmbDepartment_->setCurrentText(QString());
    // The departments are read again along with the users, and the department box is emptied
    // before that, so the refill keeps the empty text.
    attempt([this] {
        fillDepartments();
        fillUsers();
    });
    txtLastName_->setFocus(Qt::OtherFocusReason);
}

void KeyUsersWindow::issueUnit() {
    if (!allows(state_.permissions, Action::EditKeyUsers))
        return;
    // The trimmed ID is kept for the status line. issueUnit itself is given the text as typed.
    const QString unit = txtUnitID_->text().trimmed();
    const bool done = attempt([this] {
        brassmark::issueUnit(db_, state_.currentSystem, selectedKey_, txtUnitID_->text(), stamp());
        fillUnits();
    });
    if (done)
        status_->showDone(QStringLiteral("Unit %1 of key %2 issued").arg(unit, shownKey()));
    // Without a key chosen, a failed issue leaves the focus where it is: the key has to be chosen
    // first.
    if (!done && selectedKey_.isEmpty())
        return; // the key comes first
    // Ready for the next unit ID.
    txtUnitID_->setFocus(Qt::OtherFocusReason);
    // Selecting the old ID lets the next one be typed straight over it.
    txtUnitID_->selectAll();
}

// A unit held by someone else is refused with UnitHeld. That is caught inside the attempt, so done
// is still true and held is set. Once the user confirms, assignUser runs again with
// held->holders() passed, which records the return and makes the assignment.
void KeyUsersWindow::assignUser() {
    if (!allows(state_.permissions, Action::EditKeyUsers))
        return;
    const QString user = current(lstKeyHolders_);
    const QString unit = current(lstUnitID_);
    const int system = state_.currentSystem;
    // A unit held by someone else goes to the user only once its return is recorded.
    std::optional<UnitHeld> held;
    bool assigned = false;
    const bool done = attempt([&] {
        try {
            assigned = brassmark::assignUser(db_, system, selectedKey_, unit, user, stamp());
        } catch (const UnitHeld& refused) {
            held = refused;
        }
    });
    if (!done)
        return;
    if (held) {
        QString question;
        // The question records the unit's return: Yes is its default.
        if (!attempt([&] { question = reassignQuestion(db_, system, *held, user); }) ||
            !confirm(question, PromptButtons::YesNoToRecord))
            return;
        if (!attempt([&] {
                assigned = brassmark::assignUser(db_, system, selectedKey_, unit, user, stamp(),
                                                 held->holders());
            }))
            return;
    }
    // assignUser may return false without throwing; then nothing is shown and the lists stay as
    // they are.
    if (!assigned)
        return;
    status_->showDone(
        held ? QStringLiteral("Return of %1-%2 recorded; unit %2 assigned to %3")
                   .arg(shownKey(), unit, user)
             : QStringLiteral("Unit %1 of key %2 assigned to %3").arg(unit, shownKey(), user));
    attempt([&] {
        fillAssignments();
        // The new assignment stays chosen, ready for its receipt.
        chooseRecord(lstKeyUsers_,
                     QVariant(unit + QStringLiteral(" - ") + user.left(kAssignedUserLength)));
    });
}

void KeyUsersWindow::printReceipt() {
    if (!allows(state_.permissions, Action::EditKeyUsers))
        return;
    const QString assignment = selectedRecord(lstKeyUsers_).toString();
    if (assignment.isEmpty()) {
        tell(QStringLiteral("Please select a user in the Key Users list first."));
        return;
    }
    // The holder is looked up again from the entry, since another program may have ended the
    // assignment after the list was read. Then ReceiptRefused ends the attempt before anything
    // prints.
    attempt([&] {
        const std::optional<UnitHolder> held =
            unitHolderOfEntry(db_, state_.currentSystem, selectedKey_, assignment);
        if (!held)
            throw ReceiptRefused(QStringLiteral("\"%1\" is no longer stored.").arg(assignment));
        const KeyReceipt receipt =
            readKeyReceipt(db_, state_.currentSystem, selectedKey_, held->unitId, held->holder);
        // The status line reports the print only when printReport returns true.
        if (printReport(services_.printer, services_.clock, QStringLiteral("Key Receipt"),
                        [&](ReportWriter& out) { writeKeyReceipt(out, receipt); }))
            status_->showPrinted(services_.printer, QStringLiteral("Key Receipt"));
    });
}

void KeyUsersWindow::removeUser() {
    if (!allows(state_.permissions, Action::EditKeyUsers))
        return;
    const QString assignment = selectedRecord(lstKeyUsers_).toString();
    if (assignment.isEmpty()) {
        tell(QStringLiteral("Please select a user in the Key Users list first."));
        return;
    }
    // A copy that came back is a return; an assignment made by mistake is corrected, so that
    // the ledger never shows a return of a copy that never left.
    QString question;
    std::optional<UnitHolder> held;
    // question stays empty when the assignment is no longer stored. Then the list is read again,
    // and the method returns without asking.
    if (!attempt([&] {
            held = unitHolderOfEntry(db_, state_.currentSystem, selectedKey_, assignment);
            if (held)
                question = assignmentEndQuestion(db_, state_.currentSystem, *held);
            else
                fillAssignments(); // another program ended it meanwhile
        }) ||
        question.isEmpty())
        return;
    const PromptAnswer answer =
        services_.prompter.ask(question, PromptButtons::YesNoCancel, PromptIcon::Question);
    // Yes records a return and No corrects a mistake. Cancel, or any other answer, changes
    // nothing.
    if (answer != PromptAnswer::Yes && answer != PromptAnswer::No)
        return;
    const bool returned = answer == PromptAnswer::Yes;
    const bool done = attempt([&] {
        removeAssignment(db_, state_.currentSystem, selectedKey_, assignment,
                         returned ? AssignmentEnd::Returned : AssignmentEnd::Mistake, stamp());
        fillAssignments();
    });
    if (done)
        status_->showDone(
            returned ? QStringLiteral("Return of %1-%2 recorded").arg(shownKey(), held->unitId)
                     : QStringLiteral("%1 removed from unit %2").arg(held->holder, held->unitId));
}

void KeyUsersWindow::deleteUser() {
    if (!allows(state_.permissions, Action::EditKeyUsers))
        return;
    const QString user = current(lstKeyHolders_);
    if (user.isEmpty()) {
        tell(QStringLiteral("Please select a user in the All Users list first."));
        return;
    }
    // The units the user holds are read first, so that the question can name them before the
    // delete.
    std::vector<HeldUnit> held;
    if (!attempt([&] { held = unitsHeldBy(db_, state_.currentSystem, user); }))
        return;
    if (!confirm(deleteUserQuestion(user, held)))
        return;
    // The Key Users list is read again as well, since deleting a user also removes that user's
    // rows there.
    if (attempt([&] {
            deleteKeyUser(db_, state_.currentSystem, user, stamp());
            fillUsers();
            fillAssignments();
        }))
        status_->showDone(QStringLiteral("%1 deleted").arg(user.trimmed()));
}

void KeyUsersWindow::deleteUnit() {
    if (!allows(state_.permissions, Action::EditKeyUsers))
        return;
    const QString unit = current(lstUnitID_);
    if (unit.isEmpty()) {
        // With no key chosen, the Units list is empty, so the message asks for the key rather than
        // the unit.
        tell(selectedKey_.isEmpty() ? selectKeyFirstMessage()
                                    : QStringLiteral("Please select the unit to delete first."));
        return;
    }
    if (!confirm(deleteUnitQuestion(unit)))
        return;
    if (attempt([&] {
            brassmark::deleteUnit(db_, state_.currentSystem, selectedKey_, unit, stamp());
            // The assignments are read again as well, as deleting a unit takes its assignments
            // with it.
            fillUnits();
            fillAssignments();
        }))
        status_->showDone(QStringLiteral("Unit %1 of key %2 deleted").arg(unit, shownKey()));
}

void KeyUsersWindow::showHistory() {
    // The control window starts on the chosen key and unit, and either may be empty. It opens
    // window-modal and deletes itself when closed.
    auto* control =
        new KeyControlWindow(db_, state_, services_, selectedKey_, current(lstUnitID_), this);
    control->setAttribute(Qt::WA_DeleteOnClose);
    connect(control, &QDialog::finished, this, [this, control] {
        // Only when an event was recorded there are the assignments read again, since a return
        // ends them.
        if (control->recorded())
            attempt([this] { fillAssignments(); }); // a return ends assignments
    });
    control->open();
}

// The key without its trailing blanks, for messages.
QString KeyUsersWindow::shownKey() const { return selectedKey_.trimmed(); }

// Every change here is stamped with the account and the clock, with no note.
LedgerStamp KeyUsersWindow::stamp() const { return {state_.accountName, services_.clock, {}}; }

// Returns true only when change ran to the end. KeyUserRefused is shown for information and any
// other Error as critical. A change that fails halfway leaves the lists as its last finished step
// left them.
template <typename Change> bool KeyUsersWindow::attempt(Change&& change) {
    try {
        change();
        return true;
    } catch (const KeyUserRefused& refused) {
        tell(refused.message());
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
    }
    return false;
}

void KeyUsersWindow::tell(const QString& text, PromptIcon icon) {
    services_.prompter.ask(text, PromptButtons::Ok, icon);
}

// Only Yes confirms. No, Cancel or closing the prompt counts as no.
bool KeyUsersWindow::confirm(const QString& question, PromptButtons buttons) {
    return services_.prompter.ask(question, buttons, PromptIcon::Question) == PromptAnswer::Yes;
}

// The entry the user has chosen: a list's current row counts only while it is selected.
QString KeyUsersWindow::current(const QListWidget* list) {
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    // Only the first selected item is read, and an empty string means nothing is chosen.
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

} // namespace brassmark
