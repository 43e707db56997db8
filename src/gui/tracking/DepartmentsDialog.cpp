/*
 * Lists the open key system's departments and lets the user rename or delete one. Two stacked
 * widgets switch together between browsing (the list with Rename) and renaming (a name box with
 * Save); renaming reads the list stack's page. Save and Delete call the store, set changed_ and
 * refill the list by name. A change watcher refills the list whenever another program commits.
 * Every change is checked against the ChangeDepartments permission, both when the buttons are
 * built and again when the action runs.
 */
#include "tracking/DepartmentsDialog.h"

#include "keysystem/Departments.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/Logo.h"
#include "platform/WindowPlacement.h"
#include "store/ChangeWatcher.h"
#include "tracking/DepartmentChanges.h"
#include "users/Rights.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brassmark {

namespace {

// Builds a button with newButton, passing an empty third argument, then sets the given tooltip.
QPushButton* button(const char* name, const QString& caption, const QString& tip, QWidget* parent) {
    QPushButton* push = newButton(name, caption, {}, parent);
    push->setToolTip(tip);
    return push;
}

} // namespace

DepartmentsDialog::DepartmentsDialog(const Database& db, AppState& state, Services services,
                                     QWidget* parent)
    : QDialog(parent), db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmDepartments"));
    // The title bar stays empty; the logo heads the window. An empty title would make the
    // window system show the program's name, a blank one shows nothing. Screen readers still
    // hear a name.
    setWindowTitle(QStringLiteral(" "));
    setAccessibleName(QStringLiteral("Departments"));
    setHelpContext(*this, helpcontext::departments);
    buildControls();
    fillList();
    // Another program's commits show at once: the list as it now is, the department chosen
    // kept; a rename under way goes on.
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this, [this] {
        // Nothing is refilled unless isUpFront holds for this window; a commit missed then shows
        // at the next refill after a save or delete.
        if (!isUpFront(*this))
            return;
        // The focused widget is held in a QPointer so the focus is restored only if that widget
        // still exists after the refill.
        const QPointer<QWidget> focused = QApplication::focusWidget();
        // The selection is kept by name. A department renamed or deleted elsewhere leaves nothing
        // selected. A rename under way keeps its page, its box and renamed_, because fillList
        // touches only the list.
        fillList(chosen());
        if (focused)
            focused->setFocus(Qt::OtherFocusReason);
    });
}

void DepartmentsDialog::buildControls() {
    auto* picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setPixmap(brassmarkLogo(88));
    picLogo->setAlignment(Qt::AlignCenter);
    picLogo->setAccessibleName(QStringLiteral("Brassmark"));

    lstDepartment_ = new QListWidget(this);
    lstDepartment_->setObjectName(QStringLiteral("lstDepartment"));
    lstDepartment_->setAccessibleName(QStringLiteral("Departments"));
    lstDepartment_->installEventFilter(this);
    txtRename_ = new QLineEdit(this);
    txtRename_->setObjectName(QStringLiteral("txtRename"));
    txtRename_->setMaxLength(kDepartmentWidth);
    txtRename_->setAccessibleName(QStringLiteral("New Name"));
    // The rename box takes the list's place while renaming; it keeps its own height at the top.
    auto* renamePage = new QWidget(this);
    auto* renameLayout = new QVBoxLayout(renamePage);
    renameLayout->setContentsMargins(0, 0, 0, 0);
    auto* renameCaption = new QLabel(QStringLiteral("New Name"), renamePage);
    renameCaption->setBuddy(txtRename_);
    renameLayout->addWidget(renameCaption);
    renameLayout->addWidget(txtRename_);
    renameLayout->addStretch(1);
    // Page 0 of both stacks is the browsing state and page 1 the renaming state; startRenaming and
    // browse always switch both stacks together.
    listPlace_ = new QStackedWidget(this);
    listPlace_->addWidget(lstDepartment_);
    listPlace_->addWidget(renamePage);
    listPlace_->setMinimumSize(260, 220);

    cmdRename_ =
        button("cmdRename", QStringLiteral("&Rename"),
               QStringLiteral("This will allow you to rename the selected department"), this);
    cmdSave_ = button("cmdSave", QStringLiteral("&Save"),
                      QStringLiteral("This will save any changes to the current record."), this);
    buttonPlace_ = new QStackedWidget(this);
    buttonPlace_->addWidget(cmdRename_);
    buttonPlace_->addWidget(cmdSave_);
    buttonPlace_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    cmdDelete_ =
        button("cmdDelete", QStringLiteral("&Delete"),
               QStringLiteral("This will Delete the selected Department from the list"), this);
    cmdHelp_ = button("cmdHelp", QStringLiteral("&Help"),
                      QStringLiteral("Get Help on Department Editing"), this);
    cmdExit_ =
        button("cmdExit", QStringLiteral("E&xit"), QStringLiteral("Exit Department Editing"), this);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(buttonPlace_);
    buttons->addWidget(cmdDelete_);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdExit_);

    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    body->addWidget(listPlace_, 1);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(picLogo);
    layout->addLayout(body, 1);

    // The chain includes the widgets on the hidden pages; Qt skips widgets that are not visible,
    // so Tab moves only among those shown.
    setTabOrder(lstDepartment_, txtRename_);
    setTabOrder(txtRename_, cmdRename_);
    setTabOrder(cmdRename_, cmdSave_);
    setTabOrder(cmdSave_, cmdDelete_);
    setTabOrder(cmdDelete_, cmdHelp_);
    setTabOrder(cmdHelp_, cmdExit_);

    // Without the permission the buttons are off and say why; the rename box, reached by a
    // double-click, shows the name but cannot be typed in.
    const bool mayChange = allows(state_.permissions, Action::ChangeDepartments);
    const QString note = rightsNote(Action::ChangeDepartments);
    for (QPushButton* gated : {cmdRename_, cmdSave_, cmdDelete_})
        setAllowed(gated, mayChange, note);
    setFieldEditable(txtRename_, mayChange, note);

    // Rename checks the permission itself, even though the button is already disabled without it.
    connect(cmdRename_, &QPushButton::clicked, this, [this] {
        if (allows(state_.permissions, Action::ChangeDepartments))
            startRenaming();
    });
    // Double-click (or Enter) starts renaming for everyone; Save still asks for the permission.
    connect(lstDepartment_, &QListWidget::itemDoubleClicked, this,
            &DepartmentsDialog::startRenaming);
    connect(cmdSave_, &QPushButton::clicked, this, &DepartmentsDialog::save);
    connect(txtRename_, &QLineEdit::returnPressed, this, &DepartmentsDialog::save);
    connect(cmdDelete_, &QPushButton::clicked, this, &DepartmentsDialog::deleteChosen);
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { services_.help.showContext(helpcontext::departments); });
    connect(cmdExit_, &QPushButton::clicked, this, &QDialog::accept);
}

// Spontaneous shows come from the window system, such as restoring a minimised window. Only a show
// the program asks for moves the window and puts the focus on the list.
void DepartmentsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        placeAtQuarter(*this);
        lstDepartment_->setFocus(Qt::OtherFocusReason);
    }
}

// Returning true keeps Enter from the list and from the dialog's own key handling, which could
// otherwise close the window.
bool DepartmentsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the list starts renaming, as a double-click does.
    if (watched == lstDepartment_ && isEnterPress(event)) {
        startRenaming();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// While browsing, Escape goes on to QDialog, which rejects and closes the window.
void DepartmentsDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (renaming() && key == Qt::Key_Escape) {
        browse(); // Escape gives up the rename, not the window
        lstDepartment_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool DepartmentsDialog::renaming() const { return listPlace_->currentIndex() == 1; }

QString DepartmentsDialog::chosen() const {
    const QList<QListWidgetItem*> items = lstDepartment_->selectedItems();
    // An empty text means nothing is selected; startRenaming and deleteChosen treat it as "choose
    // a department first".
    return items.isEmpty() ? QString() : items.first()->text();
}

// The list is cleared before departmentList runs, so an error reported by tellErrors leaves it
// empty. The given name is reselected only on an exact match; an empty name selects nothing.
void DepartmentsDialog::fillList(const QString& shown) {
    tellErrors(services_.prompter, [&] {
        lstDepartment_->clear();
        lstDepartment_->addItems(departmentList(db_, state_.currentSystem));
        const QList<QListWidgetItem*> found = lstDepartment_->findItems(shown, Qt::MatchExactly);
        if (!shown.isEmpty() && !found.isEmpty())
            lstDepartment_->setCurrentItem(found.first());
    });
}

void DepartmentsDialog::startRenaming() {
    const QString name = chosen();
    if (name.isEmpty()) {
        tell(selectDepartmentMessage(DepartmentChange::Rename));
        return;
    }
    // renamed_ keeps the name exactly as listed, for the store to find. The box shows it
    // upper-cased, so the box's text can differ from renamed_ before the user types anything.
    BusyCursor busy;
    renamed_ = name;
    txtRename_->setText(name.toUpper());
    listPlace_->setCurrentIndex(1);
    buttonPlace_->setCurrentIndex(1);
    cmdDelete_->setEnabled(false); // one change at a time
    txtRename_->setFocus(Qt::OtherFocusReason);
    txtRename_->selectAll();
}

// Selects the department and goes through startRenaming, which needs no permission; Save still
// checks for it.
bool DepartmentsDialog::resumeRenaming(const QString& name) {
    const QList<QListWidgetItem*> found = lstDepartment_->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    lstDepartment_->setCurrentItem(found.first());
    startRenaming();
    return true;
}

void DepartmentsDialog::browse() {
    listPlace_->setCurrentIndex(0);
    buttonPlace_->setCurrentIndex(0);
    // Delete is re-enabled only with the permission, matching the setup in buildControls.
    cmdDelete_->setEnabled(allows(state_.permissions, Action::ChangeDepartments));
}

void DepartmentsDialog::save() {
    // Return in the rename box also comes here, so both the permission and the renaming state are
    // checked again.
    if (!allows(state_.permissions, Action::ChangeDepartments) || !renaming())
        return;
    {
        BusyCursor busy;
        try {
            renameDepartment(db_, state_.currentSystem, renamed_, txtRename_->text());
        } catch (const DepartmentRefused& refused) {
            tell(refused.message());
            txtRename_->setFocus(Qt::OtherFocusReason);
            return;
        } catch (const Error& error) {
            tell(error.message(), PromptIcon::Critical);
            return;
        }
        changed_ = true;
        // The list is refilled with the name departmentName gives for the typed text selected. The
        // inner block ends the busy cursor before returning to browsing.
        fillList(departmentName(txtRename_->text()));
    }
    browse();
    lstDepartment_->setFocus(Qt::OtherFocusReason);
}

void DepartmentsDialog::deleteChosen() {
    // Renaming already disables Delete; this guard also covers a call that bypasses the button.
    if (!allows(state_.permissions, Action::ChangeDepartments) || renaming())
        return;
    const QString name = chosen();
    if (name.isEmpty()) {
        tell(selectDepartmentMessage(DepartmentChange::Delete));
        return;
    }
    if (services_.prompter.ask(deletionQuestion(name), PromptButtons::YesNo,
                               PromptIcon::Question) != PromptAnswer::Yes)
        return;
    BusyCursor busy;
    // tellErrors returns false after reporting a failure; in that case changed_ stays as it was
    // and the list is not refilled.
    if (!tellErrors(services_.prompter, [&] { deleteDepartment(db_, state_.currentSystem, name); }))
        return;
    changed_ = true;
    // After a deletion the list is refilled with nothing selected.
    fillList();
}

// Every message goes out as a single-button Ok box, with the information icon unless the caller
// asks for another.
void DepartmentsDialog::tell(const QString& text, PromptIcon icon) {
    services_.prompter.ask(text, PromptButtons::Ok, icon);
}

} // namespace brassmark
