#include "tracking/DoorsWindow.h"

#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/ListOrder.h"
#include "platform/WindowPlacement.h"
#include "store/ChangeWatcher.h"
#include "tracking/Doors.h"
#include "users/Rights.h"

#include <QApplication>
#include <QComboBox>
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
#include <algorithm>

namespace brassmark {

namespace {

QLabel* caption(const char* name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

// Entries are columns: the label's 12, then the description.
QListWidget* entryList(const char* name) {
    auto* list = new QListWidget;
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true); // thousands of keys fill at once
    QFont fixed(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::Monospace);
    list->setFont(fixed);
    const int columns = list->fontMetrics().horizontalAdvance(QString(30, u'M'));
    list->setMinimumWidth(columns + 24);
    list->setMinimumHeight(list->fontMetrics().lineSpacing() * 14);
    return list;
}

} // namespace

DoorsWindow::DoorsWindow(const Database& db, AppState& state, Prompter& prompter, HelpViewer& help,
                         QWidget* parent)
    : QDialog(parent), db_(db), state_(state), prompter_(prompter), help_(help) {
    setObjectName(QStringLiteral("frmDoors"));
    setWindowTitle(QStringLiteral("Brassmark - Doors"));
    setHelpContext(*this, helpcontext::doors);
    buildControls();
    fillKeys();
    refresh();
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this,
            &DoorsWindow::showChangesMadeElsewhere);
}

QString DoorsWindow::noDoorToDeleteMessage() {
    return QStringLiteral("Please type or pick the label of the door to delete.");
}

QString DoorsWindow::noSuchDoorMessage(const QString& label) {
    return QStringLiteral("There is no door labelled \"%1\" in this key system.").arg(label);
}

QString DoorsWindow::noKeySelectedMessage() {
    return QStringLiteral("Please select a Key ID in \"All keyable Key ID's\" first: the door "
                          "is keyed to the Key ID selected there.");
}

QString DoorsWindow::noDoorSelectedMessage() {
    return QStringLiteral("Please select a door in \"All Doors\" first.");
}

QString DoorsWindow::noAssignedDoorSelectedMessage() {
    return QStringLiteral("Please select a door in \"Assigned Doors\" first.");
}

QString DoorsWindow::pickErrorMessage() {
    return QStringLiteral("An Error has occured in trying to save a door record");
}

QString DoorsWindow::changedElsewhereMessage(const DoorRecord& now) {
    return QStringLiteral("Another program has changed this door since it was shown here: it now "
                          "reads location \"%1\", description \"%2\". Nothing was stored; store "
                          "again to replace that with what you typed.")
        .arg(now.location, now.description);
}

QString DoorsWindow::deletedElsewhereMessage() {
    return QStringLiteral("Another program has deleted this door since it was shown here. "
                          "Nothing was stored; store again to add it anew with what you typed.");
}

void DoorsWindow::buildControls() {
    cmbDoorLabel_ = newTypedComboBox("cmbDoorLabel");
    cmbDoorLabel_->setMinimumContentsLength(16);
    cmbDoorLabel_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Leaving the box with a stored door's label would otherwise pick that door and refill the
    // boxes over what the user typed there before Save; a door is shown when picked from the list.
    disconnect(cmbDoorLabel_->lineEdit(), &QLineEdit::editingFinished, cmbDoorLabel_, nullptr);
    txtDoorLocation_ = new QLineEdit;
    txtDoorLocation_->setObjectName(QStringLiteral("txtDoorLocation"));
    txtDoorLocation_->setMaxLength(kDoorLocationLength);
    txtDoorDescription_ = new QLineEdit;
    txtDoorDescription_->setObjectName(QStringLiteral("txtDoorDescription"));
    txtDoorDescription_->setMaxLength(kDoorDescriptionLength);
    const int wide = txtDoorDescription_->fontMetrics().horizontalAdvance(QString(36, u'x'));
    txtDoorLocation_->setMinimumWidth(wide);
    txtDoorDescription_->setMinimumWidth(wide);
    cmdDelete_ = newButton("cmdDelete", QStringLiteral("&Delete"), QStringLiteral("Delete"));
    cmdSave_ = newButton("cmdSave", QStringLiteral("&Save"), QStringLiteral("Save"));

    auto* door = new QGridLayout;
    door->setHorizontalSpacing(12);
    door->setVerticalSpacing(4);
    door->addWidget(caption("lblDoorLabel", QStringLiteral("Door Label"), cmbDoorLabel_), 0, 0);
    door->addWidget(caption("lblDoorLocation", QStringLiteral("Door Location"), txtDoorLocation_),
                    0, 1);
    {
        // The caption, and beside it how many characters the description may still take.
        auto* head = new QHBoxLayout;
        head->addWidget(
            caption("lblDoorDescription", QStringLiteral("Door Description"), txtDoorDescription_));
        head->addStretch(1);
        head->addWidget(newCharactersLeft(txtDoorDescription_));
        door->addLayout(head, 0, 2);
    }
    door->addWidget(cmbDoorLabel_, 1, 0);
    door->addWidget(txtDoorLocation_, 1, 1);
    door->addWidget(txtDoorDescription_, 1, 2);
    door->addWidget(cmdSave_, 1, 3);
    door->addWidget(cmdDelete_, 1, 4);
    door->setColumnStretch(1, 1);
    door->setColumnStretch(2, 1);

    auto* Label3 = new QLabel(QStringLiteral("Assign Doors to Key IDs by Selecting a Key ID, a "
                                             "Door ID and then Clicking the Add To >> button."));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);

    lstKeyIDs_ = entryList("lstKeyIDs");
    lstAllDoors_ = entryList("lstAllDoors");
    lstKeyedDoors_ = entryList("lstKeyedDoors");
    // All Doors shows a door's whole label, its key and its description: the widest list.
    lstAllDoors_->setMinimumWidth(lstAllDoors_->fontMetrics().horizontalAdvance(QString(52, u'M')) +
                                  24);
    cmdAssignTo_ = newButton("cmdAssignTo", QStringLiteral("Add &To >>"), QStringLiteral("Add To"));
    cmdRemoveFrom_ =
        newButton("cmdRemoveFrom", QStringLiteral("<< &Remove"), QStringLiteral("Remove"));
    cmdHelp_ = newButton("cmdHelp", QStringLiteral("&Help"), QStringLiteral("Help"));
    // Alt+D is Delete's: Done takes the O.
    cmdDone_ = newButton("cmdDone", QStringLiteral("D&one"), QStringLiteral("Done"));

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(12);
    lists->setVerticalSpacing(4);
    lists->addWidget(caption("lblKeyIDs", QStringLiteral("All keyable Key ID's"), lstKeyIDs_), 0,
                     0);
    lists->addWidget(caption("lblAllDoors", QStringLiteral("All Doors"), lstAllDoors_), 0, 1);
    lists->addWidget(caption("lblKeyedDoors", QStringLiteral("Assigned Doors"), lstKeyedDoors_), 0,
                     3);
    lists->addWidget(lstKeyIDs_, 1, 0);
    lists->addWidget(lstAllDoors_, 1, 1);
    // The two move buttons as one column of equal width.
    const int moveWidth =
        std::max(cmdAssignTo_->sizeHint().width(), cmdRemoveFrom_->sizeHint().width());
    cmdAssignTo_->setFixedWidth(moveWidth);
    cmdRemoveFrom_->setFixedWidth(moveWidth);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(cmdAssignTo_);
    moves->addWidget(cmdRemoveFrom_);
    moves->addStretch(1);
    lists->addLayout(moves, 1, 2);
    lists->addWidget(lstKeyedDoors_, 1, 3);
    lists->setRowStretch(1, 1);
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(1, 3);
    lists->setColumnStretch(3, 2);

    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(cmdHelp_);
    closing->addWidget(cmdDone_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(door);
    layout->addSpacing(6);
    layout->addWidget(Label3);
    layout->addLayout(lists, 1);
    layout->addLayout(closing);

    // The door first, then the assignment from left to right, then the way out.
    QWidget* order[] = {cmbDoorLabel_,  txtDoorLocation_, txtDoorDescription_,
                        cmdSave_,       cmdDelete_,       lstKeyIDs_,
                        lstAllDoors_,   cmdAssignTo_,     cmdRemoveFrom_,
                        lstKeyedDoors_, cmdHelp_,         cmdDone_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    lstAllDoors_->installEventFilter(this);
    lstKeyedDoors_->installEventFilter(this);

    connect(cmbDoorLabel_, &QComboBox::activated, this, &DoorsWindow::doorPicked);
    connect(cmdSave_, &QPushButton::clicked, this, &DoorsWindow::save);
    connect(cmdDelete_, &QPushButton::clicked, this, &DoorsWindow::deleteDoorShown);
    connect(lstKeyIDs_, &QListWidget::itemSelectionChanged, this, &DoorsWindow::showKeyedDoors);
    connect(lstAllDoors_, &QListWidget::itemDoubleClicked, this, [this] { assign(false); });
    connect(lstKeyedDoors_, &QListWidget::itemDoubleClicked, this, [this] { remove(false); });
    connect(cmdAssignTo_, &QPushButton::clicked, this, [this] { assign(true); });
    connect(cmdRemoveFrom_, &QPushButton::clicked, this, [this] { remove(true); });
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { help_.showContext(helpcontext::doors); });
    connect(cmdDone_, &QPushButton::clicked, this, &QDialog::accept);
}

bool DoorsWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a list acts as a double-click on its selected entry.
    if (isEnterPress(event) && (watched == lstAllDoors_ || watched == lstKeyedDoors_)) {
        if (watched == lstAllDoors_)
            assign(false);
        else
            remove(false);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DoorsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        placeAtQuarter(*this);
}

void DoorsWindow::fillKeys() {
    BusyCursor busy;
    lstKeyIDs_->clear();
    tellErrors(prompter_, [&] {
        for (const KeyableKey& key : keyableKeysForList(db_, state_.currentSystem))
            addRecordRow(lstKeyIDs_, keyEntry(key), paddedLabel(key.label));
    });
}

// The doors listed afresh; the key list and its selection stay, so the selected key's doors
// are listed again as they now are.
void DoorsWindow::refresh() {
    BusyCursor busy;
    cmbDoorLabel_->clear();
    lstAllDoors_->clear();
    txtDoorLocation_->clear();
    txtDoorDescription_->clear();
    shown_.reset();
    // Without the permission the door's fields are values to read, and the buttons say why
    // they are off.
    const bool mayEdit = allows(state_.permissions, Action::EditDoors);
    const QString note = rightsNote(Action::EditDoors);
    for (QWidget* field :
         {static_cast<QWidget*>(cmbDoorLabel_), static_cast<QWidget*>(txtDoorLocation_),
          static_cast<QWidget*>(txtDoorDescription_)})
        setFieldEditable(field, mayEdit, note);
    // Add To and Remove need the key users permission too: enabled only when they would act.
    const bool mayKey = allows(state_.permissions, Action::KeyDoorsByButton);
    setAllowed(cmdAssignTo_, mayKey, rightsNote(Action::KeyDoorsByButton));
    setAllowed(cmdRemoveFrom_, mayKey, rightsNote(Action::KeyDoorsByButton));
    setAllowed(cmdSave_, mayEdit, note);
    try {
        const std::vector<DoorRecord> doors = doorRecords(db_, state_.currentSystem);
        hasDoors_ = !doors.empty();
        std::vector<DoorRecord> listed;
        QStringList labels;
        for (const DoorRecord& door : doors) {
            if (!isListedDoorLabel(door.label))
                continue;
            labels << door.label;
            listed.push_back(door);
        }
        state_.doorCounter = raisedDoorCounter(state_.doorCounter, state_.currentSystem, listed);
        fillAllDoors(listed);
        cmbDoorLabel_->addItems(sortedForList(labels));
        // Adding to an empty box shows its first entry; the label box starts empty.
        cmbDoorLabel_->setCurrentIndex(-1);
        cmbDoorLabel_->clearEditText();
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
    }
    enableDelete();
    showKeyedDoors();
}

void DoorsWindow::showChangesMadeElsewhere() {
    // A message or question in front is answered first; the next change or save shows the rest.
    if (!isUpFront(*this))
        return;
    // The lists show the keys and doors as they now are, with the same entries chosen; what the
    // user typed stays, and saving it still checks the door against what was shown when picked.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QVariant key = selectedRecord(lstKeyIDs_);
    const QVariant door = selectedRecord(lstAllDoors_);
    const QString label = cmbDoorLabel_->currentText();
    const QString location = txtDoorLocation_->text();
    const QString description = txtDoorDescription_->text();
    const std::optional<DoorRecord> shown = shown_;
    {
        const QSignalBlocker quiet(lstKeyIDs_); // refilling chooses nothing
        fillKeys();
        chooseRecord(lstKeyIDs_, key);
    }
    refresh(); // lists the chosen key's doors too
    chooseRecord(lstAllDoors_, door);
    cmbDoorLabel_->setEditText(label);
    txtDoorLocation_->setText(location);
    txtDoorDescription_->setText(description);
    shown_ = shown;
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void DoorsWindow::showKeyedDoors() {
    lstKeyedDoors_->clear();
    const QString key = selectedEntry(lstKeyIDs_);
    if (key.isNull())
        return;
    enableDelete();
    tellErrors(prompter_, [&] {
        const std::vector<DoorRecord> doors = keyedDoors(db_, state_.currentSystem, key);
        const int columns = doorLabelColumns(doors);
        for (const DoorRecord& door : doors)
            addRecordRow(lstKeyedDoors_, doorEntry(door, columns), door.label);
    });
}

// Delete is offered while there is a door to delete and the user may delete it.
void DoorsWindow::enableDelete() {
    const bool mayEdit = allows(state_.permissions, Action::EditDoors);
    setAllowed(cmdDelete_, mayEdit && hasDoors_,
               mayEdit ? QString() : rightsNote(Action::EditDoors));
}

void DoorsWindow::doorPicked() {
    shown_.reset();
    try {
        if (std::optional<DoorRecord> door =
                findDoor(db_, state_.currentSystem, cmbDoorLabel_->currentText())) {
            txtDoorDescription_->setText(door->description);
            txtDoorLocation_->setText(door->location);
            shown_ = std::move(door);
        }
    } catch (const Error&) {
        tell(pickErrorMessage(), PromptIcon::Critical);
    }
}

void DoorsWindow::save() {
    if (!allows(state_.permissions, Action::EditDoors))
        return;
    const DoorFields door{cmbDoorLabel_->currentText(), txtDoorLocation_->text(),
                          txtDoorDescription_->text()};
    DoorSaveOutcome outcome;
    try {
        outcome = saveDoor(db_, state_.currentSystem, door, state_.doorCounter, shown_);
    } catch (const DoorError& refusal) {
        tell(refusal.message(), PromptIcon::Warning);
        cmbDoorLabel_->setFocus(Qt::OtherFocusReason);
        return;
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    if (outcome.kind != DoorSaveOutcome::Kind::Saved) {
        // Nothing stored. The lists show the doors as they now are; what was typed stays in the
        // boxes, and saving it again replaces what the user has now been told of (or adds the
        // door anew, as for any label not stored).
        tell(outcome.now ? changedElsewhereMessage(*outcome.now) : deletedElsewhereMessage(),
             PromptIcon::Warning);
        refresh();
        cmbDoorLabel_->setEditText(door.label);
        txtDoorLocation_->setText(door.location);
        txtDoorDescription_->setText(door.description);
        shown_ = outcome.now;
        return;
    }
    hasDoors_ = true;
    refresh();
    cmbDoorLabel_->setFocus(Qt::OtherFocusReason);
}

void DoorsWindow::deleteDoorShown() {
    if (!allows(state_.permissions, Action::EditDoors))
        return;
    const QString label = cmbDoorLabel_->currentText();
    if (label.isEmpty()) {
        tell(noDoorToDeleteMessage(), PromptIcon::Information);
        cmbDoorLabel_->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        if (!findDoor(db_, state_.currentSystem, label)) {
            tell(noSuchDoorMessage(label), PromptIcon::Information);
            return;
        }
        if (prompter_.ask(deletionQuestion(label), PromptButtons::YesNo, PromptIcon::Question) !=
            PromptAnswer::Yes)
            return;
        deleteDoor(db_, state_.currentSystem, label);
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    refresh();
}

// Add To needs AddEditKeyUsers too (it is enabled only with IssueKeys); a double-click or
// Enter on All Doors needs IssueKeys.
void DoorsWindow::assign(bool byButton) {
    if (!allows(state_.permissions, byButton ? Action::KeyDoorsByButton : Action::EditDoors))
        return;
    const QString door = selectedEntry(lstAllDoors_);
    if (door.isNull()) {
        tell(noDoorSelectedMessage(), PromptIcon::Information);
        return;
    }
    // Without a key the door would silently lose the key it has: the user is asked to pick one.
    const QString key = selectedEntry(lstKeyIDs_);
    if (key.isNull()) {
        tell(noKeySelectedMessage(), PromptIcon::Information);
        return;
    }
    try {
        // A door keyed to another key is moved only when the user says so.
        if (const std::optional<DoorRecord> now = findDoor(db_, state_.currentSystem, door)) {
            const QString question = moveDoorQuestion(*now, key);
            if (!question.isEmpty() && prompter_.ask(question, PromptButtons::YesNo,
                                                     PromptIcon::Question) != PromptAnswer::Yes)
                return;
        }
        assignDoors(db_, state_.currentSystem, door, key,
                    byButton ? Action::KeyDoorsByButton : Action::EditDoors);
        refreshAllDoors();
    } catch (const Error& error) {
        tell(error.message(), PromptIcon::Critical);
        return;
    }
    showKeyedDoors();
}

void DoorsWindow::remove(bool byButton) {
    if (!allows(state_.permissions, byButton ? Action::KeyDoorsByButton : Action::EditDoors))
        return;
    const QString door = selectedEntry(lstKeyedDoors_);
    if (door.isNull()) {
        tell(noAssignedDoorSelectedMessage(), PromptIcon::Information);
        return;
    }
    if (!tellErrors(prompter_, [&] {
            removeDoorAssignment(db_, state_.currentSystem, door,
                                 byButton ? Action::KeyDoorsByButton : Action::EditDoors);
            refreshAllDoors();
        }))
        return;
    showKeyedDoors();
}

// The record of a list's selected row: a key's label padded to 12, a door's whole label.
QString DoorsWindow::selectedEntry(const QListWidget* list) const {
    const QVariant record = selectedRecord(list);
    return record.isValid() ? record.toString() : QString();
}

// All Doors: each door's whole label, the key it is keyed to, and its description; a screen
// reader and the tooltip say the key in words.
void DoorsWindow::fillAllDoors(std::vector<DoorRecord> doors) {
    lstAllDoors_->clear();
    const int columns = doorLabelColumns(doors);
    sortDoorsForList(doors);
    for (const DoorRecord& door : doors) {
        addRecordRow(lstAllDoors_, doorEntryWithKey(door, columns), door.label);
        QListWidgetItem* item = lstAllDoors_->item(lstAllDoors_->count() - 1);
        item->setData(Qt::AccessibleTextRole, doorInWords(door));
        item->setToolTip(doorInWords(door));
    }
}

// All Doors read again after a door was keyed, with the same door chosen.
void DoorsWindow::refreshAllDoors() {
    const QVariant door = selectedRecord(lstAllDoors_);
    fillAllDoors(listedDoors(db_, state_.currentSystem));
    chooseRecord(lstAllDoors_, door);
}

void DoorsWindow::tell(const QString& text, PromptIcon icon) {
    prompter_.ask(text, PromptButtons::Ok, icon);
}

} // namespace brassmark
