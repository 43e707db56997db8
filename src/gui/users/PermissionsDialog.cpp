/*
 * Runs the window where program accounts are listed, chosen, added, saved and deleted, and where
 * the automatic log-off is switched and timed. The constructor builds the controls, shows the
 * log-off state and fills the name list, then a ChangeWatcher refreshes the window whenever
 * another program commits. Choosing a name copies that account into shown_, the hidden id box and
 * the check boxes. Save and Delete hand what is on screen to the store and refill the list on
 * success. A refusal from the store moves the focus to the field it names. Every edit is gated on
 * the current user's addEditProgramUsers flag in the shared AppState.
 */
#include "users/PermissionsDialog.h"

#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/WindowPlacement.h"
#include "store/ChangeWatcher.h"
#include "store/Errors.h"
#include "users/Inactivity.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace brassmark {

namespace {

// The longest name or password the boxes accept.
constexpr int kTextLength = 50;

// The window's name for the check box of each flag.
QString checkBoxName(const char* field) {
    // The object names given here are what findChild looks up after the boxes are built, so a
    // renamed entry leaves ckAEPU_, ckAK_ or ckRP_ null. A field missing from the table keeps its
    // own name as the object name.
    static const std::array<std::pair<const char*, const char*>, 7> names{{
        {"AddEditProgramUsers", "ckAEPU"},
        {"CreateSystem", "ckCS"},
        {"AlterKeyInformation", "ckAK"},
        {"ReadPrintPinning", "ckRP"},
        {"AddEditKeyUsers", "ckAEKU"},
        {"IssueKeys", "ckIK"},
        {"RunReports", "ckRR"},
    }};
    for (const auto& [flag, name] : names)
        if (qstrcmp(flag, field) == 0)
            return QLatin1String(name);
    return QLatin1String(field);
}

// The accessible name drops the mnemonic marker, so "E&xit" is read as "Exit".
QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(QLatin1String(name));
    push->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    // Enter in a box must not press a button behind the user's back.
    push->setAutoDefault(false);
    return push;
}

// Making the box the caption's buddy lets the caption's mnemonic move the focus into the box.
QLineEdit* passwordBox(const char* name, QLabel* caption, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(kTextLength);
    box->setEchoMode(QLineEdit::Password);
    box->setAccessibleName(caption->text());
    caption->setBuddy(box);
    return box;
}

} // namespace

// The controls must exist before showAutoLogoff and fillAccountList write into them. The watcher
// is parented to the window, so it goes when the window does.
PermissionsDialog::PermissionsDialog(const Database& db, AppState& state, Prompter& prompter,
                                     HelpViewer& help, QWidget* parent)
    : QDialog(parent), db_(db), state_(state), prompter_(prompter), help_(help) {
    setObjectName(QStringLiteral("frmPermissions"));
    setWindowTitle(QStringLiteral("Brassmark - Permissions"));
    setHelpContext(*this, helpcontext::programUsers);
    buildControls();
    showAutoLogoff();
    fillAccountList();
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this,
            &PermissionsDialog::showChangesMadeElsewhere);
}

QString PermissionsDialog::addInstruction() {
    return QStringLiteral("Enter Unique User Name and Set Permissions then click Save");
}

void PermissionsDialog::buildControls() {
    auto* nameCaption = new QLabel(QStringLiteral("Program Users Name"), this);
    // The box's line edit is used at once, so the combo box made here must be editable.
    cmbUser_ = newTypedComboBox("cmbUser", this);
    cmbUser_->lineEdit()->setMaxLength(kTextLength);
    cmbUser_->setAccessibleName(nameCaption->text());
    cmbUser_->setMinimumContentsLength(24);
    cmbUser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    nameCaption->setBuddy(cmbUser_);

    auto* passwordCaption = new QLabel(QStringLiteral("Password"), this);
    txtPassword_ = passwordBox("txtPassword", passwordCaption, this);
    auto* confirmCaption = new QLabel(QStringLiteral("Confirm Password"), this);
    txtConfirmPassword_ = passwordBox("txtConfirmPassword", confirmCaption, this);
    const QString keepHint = QStringLiteral("Leave both password boxes empty to keep the "
                                            "account's password");
    txtPassword_->setToolTip(keepHint);
    txtConfirmPassword_->setToolTip(keepHint);

    // Holds, never shown, the id of the account on screen or the likely id of a new one;
    // editedAccount reads it back.
    txtUserID_ = new QLineEdit(this);
    txtUserID_->setObjectName(QStringLiteral("txtUserID"));
    txtUserID_->setVisible(false);

    auto* flagsPanel = new QFrame(this);
    flagsPanel->setFrameShape(QFrame::StyledPanel);
    auto* flags = new QVBoxLayout(flagsPanel);
    flags->setContentsMargins(14, 10, 14, 10);
    flags->setSpacing(6);
    // Fills flagBoxes_ in the order of permissionFlags(), which tickedPermissions and
    // showPermissions rely on; the array has room for seven.
    size_t index = 0;
    for (const PermissionFlag& flag : permissionFlags()) {
        auto* box = new QCheckBox(QLatin1String(flag.caption), flagsPanel);
        box->setObjectName(checkBoxName(flag.field));
        box->setAccessibleName(box->text());
        // What the box allows, in a line under it, so that nobody grants a right by its
        // caption alone; screen readers hear the same line as the box's description.
        const QString purpose = QLatin1String(flag.purpose);
        box->setAccessibleDescription(purpose);
        box->setToolTip(purpose);
        auto* line = new QLabel(purpose, flagsPanel);
        line->setObjectName(box->objectName() + QStringLiteral("Purpose"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        // Indents the purpose line by the indicator's width plus 6 pixels, so that it starts under
        // the caption rather than under the tick box.
        line->setContentsMargins(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 4);
        QFont small = line->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        line->setFont(small);
        line->setForegroundRole(QPalette::PlaceholderText);
        flags->addWidget(box);
        flags->addWidget(line);
        flagBoxes_[index++] = box;
    }
    // These lookups depend on the names from checkBoxName.
    ckAEPU_ = flagsPanel->findChild<QCheckBox*>(QStringLiteral("ckAEPU"));
    ckAK_ = flagsPanel->findChild<QCheckBox*>(QStringLiteral("ckAK"));
    ckRP_ = flagsPanel->findChild<QCheckBox*>(QStringLiteral("ckRP"));

    cmdAutoLog_ = button("cmdAutoLog", QStringLiteral("Auto &Logoff"), this);
    lblAutoLog_ = new QLabel(this);
    lblAutoLog_->setObjectName(QStringLiteral("lblAutoLog"));
    QFont bold = lblAutoLog_->font();
    bold.setPointSize(12);
    bold.setBold(true);
    lblAutoLog_->setFont(bold);
    // Reserves the width of "OFF" plus 8 pixels, so the label has room for either text.
    lblAutoLog_->setMinimumWidth(
        lblAutoLog_->fontMetrics().horizontalAdvance(QStringLiteral("OFF")) + 8);
    setValueCaption(*lblAutoLog_, QStringLiteral("Auto Logoff is"));

    // The quiet minutes before the warning, for this computer; only an administrator of the
    // accounts changes them.
    auto* minutesCaption = new QLabel(QStringLiteral("Warn after &minutes without activity"), this);
    spnLogoffMinutes_ = new QSpinBox(this);
    spnLogoffMinutes_->setObjectName(QStringLiteral("spnLogoffMinutes"));
    spnLogoffMinutes_->setRange(kMinimumLogoffMinutes, kMaximumLogoffMinutes);
    spnLogoffMinutes_->setValue(boundedLogoffMinutes(state_.logoffMinutes));
    spnLogoffMinutes_->setKeyboardTracking(false); // the number as typed whole, not each digit
    spnLogoffMinutes_->setAccessibleName(QString(minutesCaption->text()).remove(QLatin1Char('&')));
    // Only an administrator of the accounts may change the minutes; setLogoffMinutes checks the
    // same flag again.
    spnLogoffMinutes_->setEnabled(state_.permissions.addEditProgramUsers);
    minutesCaption->setBuddy(spnLogoffMinutes_);

    cmdAdd_ = button("cmdAdd", QStringLiteral("&Add"), this);
    cmdDelete_ = button("cmdDelete", QStringLiteral("&Delete"), this);
    cmdSave_ = button("cmdSave", QStringLiteral("&Save"), this);
    cmdHelp_ = button("cmdHelp", QStringLiteral("&Help"), this);
    cmdExit_ = button("cmdExit", QStringLiteral("E&xit"), this);

    auto* account = new QVBoxLayout;
    account->setSpacing(4);
    account->addWidget(nameCaption);
    account->addWidget(cmbUser_);
    account->addSpacing(8);
    account->addWidget(passwordCaption);
    account->addWidget(txtPassword_);
    account->addSpacing(8);
    account->addWidget(confirmCaption);
    account->addWidget(txtConfirmPassword_);
    account->addStretch(1);
    auto* autoLog = new QHBoxLayout;
    autoLog->addWidget(cmdAutoLog_);
    autoLog->addSpacing(8);
    autoLog->addWidget(lblAutoLog_);
    autoLog->addStretch(1);
    account->addLayout(autoLog);
    auto* minutes = new QHBoxLayout;
    minutes->addWidget(minutesCaption);
    minutes->addWidget(spnLogoffMinutes_);
    minutes->addStretch(1);
    account->addLayout(minutes);

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addLayout(account, 1);
    top->addWidget(flagsPanel);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd_);
    buttons->addWidget(cmdSave_);
    buttons->addWidget(cmdDelete_);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdExit_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The window takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes down the account, then the flags, then the buttons in the order shown.
    QWidget* previous = cmbUser_;
    // Each call links the last widget to the next and then moves on, so the order of the calls is
    // the tab order.
    const auto chain = [&previous, this](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    chain(txtPassword_);
    chain(txtConfirmPassword_);
    for (QCheckBox* box : flagBoxes_)
        chain(box);
    for (QWidget* next : std::initializer_list<QWidget*>{cmdAutoLog_, spnLogoffMinutes_, cmdAdd_,
                                                         cmdSave_, cmdDelete_, cmdHelp_, cmdExit_})
        chain(next);

    // activated fires only when the user picks a name, not when the code sets the index.
    connect(cmbUser_, &QComboBox::activated, this, &PermissionsDialog::accountChosen);
    // Altering key design means reading the cuts.
    connect(ckAK_, &QCheckBox::stateChanged, this, [this](int state) {
        if (state == Qt::Checked)
            ckRP_->setChecked(true);
    });
    connect(cmdAutoLog_, &QPushButton::clicked, this, &PermissionsDialog::toggleAutoLogoff);
    connect(spnLogoffMinutes_, &QSpinBox::valueChanged, this, &PermissionsDialog::setLogoffMinutes);
    connect(cmdAdd_, &QPushButton::clicked, this, &PermissionsDialog::addAccount);
    connect(cmdSave_, &QPushButton::clicked, this, &PermissionsDialog::saveAccount);
    connect(cmdDelete_, &QPushButton::clicked, this, &PermissionsDialog::deleteAccount);
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { help_.showContext(helpcontext::programUsers); });
    connect(cmdExit_, &QPushButton::clicked, this, &QDialog::accept);
}

void PermissionsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing places the window, so showing it again keeps where the user moved it.
    if (!placed_) {
        placed_ = true;
        placeAtQuarter(*this);
    }
}

// Reloads the names and forgets any account chosen or being added. If the read fails, the list
// stays empty and largestId_ stays 1. For example, ids 1, 4 and 2 give largestId_ 4, so Add shows
// 5.
void PermissionsDialog::fillAccountList() {
    BusyCursor busy;
    // Clearing also empties the edit text of the name box.
    cmbUser_->clear(); // the name box too
    txtUserID_->clear();
    adding_ = false;
    shown_.reset();
    users_.clear();
    largestId_ = 1;
    if (!tellErrors(prompter_, [&] { users_ = programUsers(db_); }))
        return;
    QStringList names;
    for (const ProgramUser& user : users_) {
        names << user.userName;
        largestId_ = std::max(largestId_, user.programUserId);
    }
    // Only the names shown are sorted; users_ keeps table order, and accountChosen finds an
    // account by its name, not by its index.
    names.sort(Qt::CaseInsensitive);
    cmbUser_->addItems(names);
    // Nothing selected and no text, so no account looks chosen.
    cmbUser_->setCurrentIndex(-1);
    cmbUser_->clearEditText();
}

// Undoes the greyed, partly ticked state that a protected account leaves behind.
void PermissionsDialog::clearAccount() {
    txtPassword_->clear();
    txtConfirmPassword_->clear();
    for (QCheckBox* box : flagBoxes_) {
        box->setToolTip(QString());
        box->setTristate(false);
        box->setChecked(false);
        box->setEnabled(true);
    }
}

// Matches the exact, case-sensitive name; if two accounts share a name, the first in table order
// wins. With no match, the window stays cleared and nothing is chosen.
void PermissionsDialog::accountChosen(int index) {
    const QString name = cmbUser_->itemText(index);
    clearAccount();
    adding_ = false;
    shown_.reset();
    const auto user = std::find_if(users_.begin(), users_.end(),
                                   [&name](const ProgramUser& u) { return u.userName == name; });
    if (user == users_.end())
        return;
    shown_ = *user;
    txtUserID_->setText(QString::number(user->programUserId));
    showPermissions(user->permissions, user->programUserId == kProtectedAccountId);
}

void PermissionsDialog::showPermissions(const Permissions& permissions, bool isProtected) {
    size_t index = 0;
    for (const PermissionFlag& flag : permissionFlags()) {
        QCheckBox* box = flagBoxes_[index++];
        box->setToolTip(isProtected ? QStringLiteral("The permissions of the first account "
                                                     "cannot be changed")
                                    : QString());
        if (isProtected) {
            // Its permissions cannot change here: neither ticked nor unticked, and not offered.
            box->setCheckState(Qt::PartiallyChecked);
            box->setEnabled(false);
        } else {
            box->setChecked(permissions.*flag.member);
        }
    }
}

Permissions PermissionsDialog::tickedPermissions() const {
    Permissions permissions;
    size_t index = 0;
    for (const PermissionFlag& flag : permissionFlags())
        permissions.*flag.member = flagBoxes_[index++]->checkState() == Qt::Checked;
    return permissions;
}

// toInt gives 0 for empty or non-numeric text as well.
int PermissionsDialog::editedAccount() const { return adding_ ? 0 : txtUserID_->text().toInt(); }

// clearAccount comes first because fillAccountList leaves the passwords and ticks alone. adding_
// is set after the refill, which would otherwise reset it.
void PermissionsDialog::addAccount() {
    if (!state_.permissions.addEditProgramUsers)
        return;
    clearAccount();
    fillAccountList();
    // The placeholder is selected below, so typing replaces it.
    cmbUser_->setEditText(newAccountPlaceholder());
    txtUserID_->setText(QString::number(largestId_ + 1));
    adding_ = true;
    tell(addInstruction(), PromptIcon::Information);
    cmbUser_->setFocus(Qt::OtherFocusReason);
    cmbUser_->lineEdit()->selectAll();
}

void PermissionsDialog::saveAccount() {
    if (!state_.permissions.addEditProgramUsers)
        return;
    if (ckAK_->checkState() == Qt::Checked)
        ckRP_->setChecked(true);
    // shown_ goes with the edit so that the store can compare the account with what the window
    // showed.
    const AccountEdit edit{editedAccount(),      cmbUser_->currentText(),
                           txtPassword_->text(), txtConfirmPassword_->text(),
                           tickedPermissions(),  shown_};
    // Every catch returns before the refill, so what was typed and ticked stays for another try.
    try {
        BusyCursor busy;
        saveProgramUser(db_, edit);
    } catch (const AccountChangedElsewhere& refusal) {
        changedElsewhere(refusal);
        return;
    } catch (const AccountRefusal& refusal) {
        refuse(refusal);
        return;
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    // On success the refill resets adding_, shown_ and the name box.
    clearAccount();
    fillAccountList();
}

// Asks first, then reads the accounts again. An id no longer there, such as 0 while adding,
// returns without touching the window, and that return skips the refill below.
void PermissionsDialog::deleteAccount() {
    if (!state_.permissions.addEditProgramUsers)
        return;
    if (prompter_.ask(deletionQuestion(cmbUser_->currentText()), PromptButtons::YesNo,
                      PromptIcon::Question) != PromptAnswer::Yes)
        return;
    try {
        checkPasswordsMatch(txtPassword_->text(), txtConfirmPassword_->text());
        const int id = editedAccount();
        BusyCursor busy;
        const std::vector<ProgramUser> users = programUsers(db_);
        if (std::none_of(users.begin(), users.end(),
                         [id](const ProgramUser& u) { return u.programUserId == id; }))
            return; // no such account: nothing to do
        deleteProgramUser(db_, id);
    } catch (const AccountRefusal& refusal) {
        refuse(refusal);
        return;
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    clearAccount();
    fillAccountList();
}

// Flips the shared flag and redraws the ON or OFF label.
void PermissionsDialog::toggleAutoLogoff() {
    state_.autoLogoff = !state_.autoLogoff;
    showAutoLogoff();
}

void PermissionsDialog::showAutoLogoff() {
    lblAutoLog_->setText(state_.autoLogoff ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

// With keyboard tracking off, this runs once per finished number, not for each digit. The value
// goes into AppState and is also stored through saveLogoffMinutes.
void PermissionsDialog::setLogoffMinutes(int minutes) {
    if (!state_.permissions.addEditProgramUsers)
        return;
    state_.logoffMinutes = minutes;
    saveLogoffMinutes(minutes);
}

// Shows the message, then puts the focus on the field the refusal names. For the permissions, that
// is the first flag box, or the name box when that box is greyed for the protected account.
void PermissionsDialog::refuse(const AccountRefusal& refusal) {
    tell(refusal.message(), PromptIcon::Warning);
    switch (refusal.field()) {
    case AccountRefusal::Field::Name:
        cmbUser_->setFocus(Qt::OtherFocusReason);
        cmbUser_->lineEdit()->selectAll();
        break;
    case AccountRefusal::Field::Password:
        txtPassword_->setFocus(Qt::OtherFocusReason);
        txtPassword_->selectAll();
        break;
    case AccountRefusal::Field::Permissions:
        (ckAEPU_->isEnabled() ? static_cast<QWidget*>(ckAEPU_) : cmbUser_)
            ->setFocus(Qt::OtherFocusReason);
        break;
    }
}

// Nothing stored: the user is told what the account now holds, the list of names is read
// again, and what was typed and ticked stays, so that saving again replaces the account
// knowingly; one deleted meanwhile is then added anew, as after Add.
void PermissionsDialog::changedElsewhere(const AccountChangedElsewhere& refusal) {
    tell(refusal.message(), PromptIcon::Warning);
    // Name and id are kept aside because fillAccountList clears both.
    const QString name = cmbUser_->currentText();
    const QString id = txtUserID_->text();
    fillAccountList();
    cmbUser_->setEditText(name);
    shown_ = refusal.now();
    if (shown_) {
        txtUserID_->setText(id);
    } else {
        txtUserID_->setText(QString::number(largestId_ + 1));
        adding_ = true;
    }
    cmbUser_->setFocus(Qt::OtherFocusReason);
}

// For example, an account shown unchanged except for one box newly ticked counts as under way.
// With nothing chosen, any text in the name box counts.
bool PermissionsDialog::editUnderWay() const {
    if (adding_ || !txtPassword_->text().isEmpty() || !txtConfirmPassword_->text().isEmpty())
        return true;
    if (!shown_)
        return !cmbUser_->currentText().isEmpty();
    return cmbUser_->currentText() != shown_->userName ||
           (shown_->programUserId != kProtectedAccountId &&
            tickedPermissions() != shown_->permissions);
}

void PermissionsDialog::showChangesMadeElsewhere() {
    // With nothing under edit, the refreshed account is shown in place of the old one.
    if (!isUpFront(*this)) // a question in front is answered first
        return;
    // The QPointer turns null if the focused widget is destroyed meanwhile, so the focus is
    // restored only to a widget that still exists.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // Copied because fillAccountList resets shown_.
    const std::optional<ProgramUser> shown = shown_;
    if (!editUnderWay()) {
        // Nothing of the user's to keep: the account chosen as it now reads (renamed,
        // perhaps), or nothing chosen when it is gone.
        fillAccountList();
        if (shown) {
            clearAccount();
            const auto now = std::find_if(users_.begin(), users_.end(), [&](const ProgramUser& u) {
                return u.programUserId == shown->programUserId;
            });
            // Found by id first and then by its current name, so an account renamed elsewhere is
            // still chosen. findText matches exactly and case-sensitively by default.
            const int index = now == users_.end() ? -1 : cmbUser_->findText(now->userName);
            if (index >= 0) {
                cmbUser_->setCurrentIndex(index);
                // Called directly, because setCurrentIndex does not emit activated.
                accountChosen(index);
            }
        }
    } else {
        // The list of names as it now is; what was typed and ticked stays, and saving it still
        // checks the account against what was shown when it was chosen.
        const QString name = cmbUser_->currentText();
        const QString id = txtUserID_->text();
        // Saved because fillAccountList resets adding_.
        const bool adding = adding_;
        fillAccountList();
        cmbUser_->setEditText(name);
        // A new account's likely number follows the accounts added elsewhere meanwhile.
        txtUserID_->setText(adding ? QString::number(largestId_ + 1) : id);
        adding_ = adding;
        shown_ = shown;
    }
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

// One OK button; the answer is not used.
void PermissionsDialog::tell(const QString& text, PromptIcon icon) {
    prompter_.ask(text, PromptButtons::Ok, icon);
}

} // namespace brassmark
