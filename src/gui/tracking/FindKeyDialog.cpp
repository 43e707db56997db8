/*
 * Finds a key in the current system by label, by cuts, or by a description chosen from a list, and
 * lists the units issued to a chosen user or department. A find that succeeds stores the key's
 * page and cell in AppState, then hides the dialog and emits keyFound. The dialog is only hidden,
 * so when shown again it keeps its lists, choices and position. A ChangeWatcher reports commits
 * made by other programs, and showChangesMadeElsewhere refills the three lists while keeping the
 * user's choices. Each database read runs inside tellErrors, so a failure becomes a prompt rather
 * than an exception.
 */
#include "tracking/FindKeyDialog.h"

#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/WindowPlacement.h"
#include "store/ChangeWatcher.h"
#include "store/Errors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brassmark {

namespace {

// Longest label and cut string the boxes take; setMaxLength cuts off further typing rather than
// refusing it.
constexpr int kLabelBoxLength = 20;
constexpr int kCutsBoxLength = 7;

QLabel* caption(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The heading names the list for accessibility and is its buddy, so the heading hands focus to the
// list.
QListWidget* list(const char* name, QLabel* heading, QWidget* parent) {
    auto* box = new QListWidget(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(heading->text());
    // The descriptions of every key: shown at once, laid out while the window waits.
    box->setLayoutMode(QListView::Batched);
    heading->setBuddy(box);
    return box;
}

// An empty string stands for "nothing chosen", and every caller tests for that rather than for a
// selection.
QString chosen(const QListWidget* box) {
    const QList<QListWidgetItem*> items = box->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

} // namespace

FindKeyDialog::FindKeyDialog(const Database& db, AppState& state, Prompter& prompter,
                             HelpViewer& help, QWidget* parent)
    : QDialog(parent), db_(db), state_(state), prompter_(prompter), help_(help) {
    setObjectName(QStringLiteral("frmFindKey"));
    setWindowTitle(QStringLiteral("Brassmark - Find Key or User"));
    setHelpContext(*this, helpcontext::findKeyOrUser);
    // The lists must exist before fillLists adds entries to them, so the controls are built first.
    buildControls();
    fillLists();
    // The watcher has the dialog as parent, so it reports changes only while the dialog exists.
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this,
            &FindKeyDialog::showChangesMadeElsewhere);
}

QString FindKeyDialog::labelMissingMessage() {
    return QStringLiteral("That Key ID does not exist in this system.");
}
QString FindKeyDialog::cutsMissingMessage() {
    return QStringLiteral("Those cuts do not exist in this system.");
}
QString FindKeyDialog::numerousPagesMessage() {
    return QStringLiteral("This Key can be found on numerous pages!");
}

void FindKeyDialog::buildControls() {
    // Finding a key: by label, by cuts, by description.
    QLabel* Label1 = caption("Label1", QStringLiteral("Key Label"), this);
    txtLabel_ = new QLineEdit(this);
    txtLabel_->setObjectName(QStringLiteral("txtLabel"));
    txtLabel_->setAccessibleName(Label1->text());
    txtLabel_->setMaxLength(kLabelBoxLength);
    Label1->setBuddy(txtLabel_);
    cmdFindLable_ = newButton("cmdFindLable", QStringLiteral("Go"), QStringLiteral("Go"), this);
    cmdFindLable_->setAccessibleDescription(QStringLiteral("Find the key by its label"));

    QLabel* Label2 = caption("Label2", QStringLiteral("Key Cuts"), this);
    txtCuts_ = new QLineEdit(this);
    txtCuts_->setObjectName(QStringLiteral("txtCuts"));
    txtCuts_->setAccessibleName(Label2->text());
    txtCuts_->setMaxLength(kCutsBoxLength);
    Label2->setBuddy(txtCuts_);
    cmdFindCuts_ = newButton("cmdFindCuts", QStringLiteral("Go"), QStringLiteral("Go"), this);
    cmdFindCuts_->setAccessibleDescription(QStringLiteral("Find the key by its cuts"));
    // Accounts without readPrintPinning get a disabled Go for cuts; findByCuts repeats the check.
    cmdFindCuts_->setEnabled(state_.permissions.readPrintPinning);

    QLabel* Label3 = caption("Label3", QStringLiteral("Description"), this);
    lstDescriptions_ = list("lstDescriptions", Label3, this);
    Command1_ = newButton("Command1", QStringLiteral("Go"), QStringLiteral("Go"), this);
    Command1_->setAccessibleDescription(QStringLiteral("Find the key by its description"));

    // The units of a user or a department.
    QLabel* Label4 = caption("Label4", QStringLiteral("Key User"), this);
    lstUserList_ = list("lstUserList", Label4, this);
    QLabel* Label5 = caption("Label5", QStringLiteral("Department"), this);
    lstDepartment_ = list("lstDepartment", Label5, this);
    lblListLabel_ = caption("lblListLabel", QStringLiteral("Keys Issued to User"), this);
    lstKeys_ = list("lstKeys", lblListLabel_, this);
    // Its entries are columns: the label padded to 12, the unit, the user.
    lstKeys_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Wide enough for 48 'M's in the fixed font, so the padded label, unit and user columns fit
    // without cutting off.
    lstKeys_->setMinimumWidth(lstKeys_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 48);

    Command3_ = newButton("Command3", QStringLiteral("&Help"), QStringLiteral("Help"), this);
    cmdExit_ = newButton("cmdExit", QStringLiteral("E&xit"), QStringLiteral("Exit"), this);

    // A box and its Go on one line; the boxes are as wide as the lists above them.
    auto boxRow = [this](QLineEdit* box, QPushButton* go) {
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(go);
        return row;
    };
    // The three choice lists share one minimum width of 14 'M's in the dialog's font.
    const int listWidth = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14;
    for (QListWidget* box : {lstDescriptions_, lstUserList_, lstDepartment_})
        box->setMinimumWidth(listWidth);

    auto* keys = new QVBoxLayout;
    keys->setSpacing(4);
    keys->addWidget(Label1);
    keys->addLayout(boxRow(txtLabel_, cmdFindLable_));
    keys->addSpacing(8);
    keys->addWidget(Label2);
    keys->addLayout(boxRow(txtCuts_, cmdFindCuts_));
    keys->addSpacing(8);
    keys->addWidget(Label3);
    keys->addWidget(lstDescriptions_, 1);
    auto* descriptionGo = new QHBoxLayout;
    descriptionGo->addStretch(1);
    descriptionGo->addWidget(Command1_);
    keys->addLayout(descriptionGo);

    auto* people = new QVBoxLayout;
    people->setSpacing(4);
    people->addWidget(Label4);
    people->addWidget(lstUserList_, 1);
    people->addSpacing(8);
    people->addWidget(Label5);
    people->addWidget(lstDepartment_, 1);

    auto* units = new QVBoxLayout;
    units->setSpacing(4);
    units->addWidget(lblListLabel_);
    units->addWidget(lstKeys_, 1);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addLayout(keys);
    columns->addLayout(people);
    columns->addLayout(units, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command3_);
    buttons->addWidget(cmdExit_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(12);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    connect(cmdFindLable_, &QPushButton::clicked, this, &FindKeyDialog::findByLabel);
    connect(cmdFindCuts_, &QPushButton::clicked, this, &FindKeyDialog::findByCuts);
    connect(Command1_, &QPushButton::clicked, this, &FindKeyDialog::findByDescription);
    // Return in either box clicks its Go button, so typing and clicking take the same path.
    connect(txtLabel_, &QLineEdit::returnPressed, cmdFindLable_, &QPushButton::click);
    connect(txtCuts_, &QLineEdit::returnPressed, cmdFindCuts_, &QPushButton::click);
    connect(lstDescriptions_, &QListWidget::itemDoubleClicked, this,
            &FindKeyDialog::findByDescription);
    // Enter on the description list is caught in eventFilter and starts a find.
    lstDescriptions_->installEventFilter(this);
    // A choice made by mouse or arrow keys lists its units; clicking the chosen entry again
    // lists them afresh after the other list was used.
    connect(lstUserList_, &QListWidget::itemSelectionChanged, this,
            &FindKeyDialog::showUnitsOfUser);
    connect(lstUserList_, &QListWidget::itemClicked, this, &FindKeyDialog::showUnitsOfUser);
    connect(lstDepartment_, &QListWidget::itemSelectionChanged, this,
            &FindKeyDialog::showUnitsOfDepartment);
    connect(lstDepartment_, &QListWidget::itemClicked, this, &FindKeyDialog::showUnitsOfDepartment);
    connect(Command3_, &QPushButton::clicked, this,
            [this] { help_.showContext(helpcontext::findKeyOrUser); });
    connect(cmdExit_, &QPushButton::clicked, this, &QDialog::reject);
}

void FindKeyDialog::fillLists() {
    // If findLists throws, no list gets entries and tellErrors shows the error.
    tellErrors(prompter_, [&] {
        const FindLists lists = findLists(db_, state_.currentSystem);
        lstDescriptions_->addItems(lists.descriptions);
        lstUserList_->addItems(lists.users);
        lstDepartment_->addItems(lists.departments);
    });
}

void FindKeyDialog::showChangesMadeElsewhere() {
    // A message in front is answered first, and a hidden window waits until it is shown again.
    if (!isUpFront(*this)) {
        stale_ = true;
        return;
    }
    stale_ = false;
    // QPointer becomes null if the focused widget is destroyed meanwhile, so focus is only handed
    // back to a widget that still exists.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // The choices are taken as text before the lists are cleared, so chooseEntry can select them
    // again in the refilled lists.
    const QString description = chosen(lstDescriptions_);
    const QString user = chosen(lstUserList_);
    const QString department = chosen(lstDepartment_);
    {
        // Choosing again shows no units yet: only those last shown are read again below.
        const QSignalBlocker quietDescriptions(lstDescriptions_);
        const QSignalBlocker quietUsers(lstUserList_);
        const QSignalBlocker quietDepartments(lstDepartment_);
        // The blockers last to the end of this block, so the units refresh below runs with signals
        // live again.
        lstDescriptions_->clear();
        lstUserList_->clear();
        lstDepartment_->clear();
        fillLists();
        chooseEntry(lstDescriptions_, description);
        chooseEntry(lstUserList_, user);
        chooseEntry(lstDepartment_, department);
    }
    // Only the list whose units lstKeys_ last showed is read again; if none has been used, nothing
    // more is reread.
    QListWidget* const shownFrom = unitsShown_ == UnitsShown::User         ? lstUserList_
                                   : unitsShown_ == UnitsShown::Department ? lstDepartment_
                                                                           : nullptr;
    // If units of a user were shown and another program deleted that user, chooseEntry finds no
    // entry and chosen is empty, so the stale units are cleared rather than reread.
    if (shownFrom && chosen(shownFrom).isEmpty())
        lstKeys_->clear(); // their user or department is gone
    else if (shownFrom == lstUserList_)
        showUnitsOfUser();
    else if (shownFrom == lstDepartment_)
        showUnitsOfDepartment();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void FindKeyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The refresh is queued, so it runs only after this show event has been handled.
    if (stale_)
        QMetaObject::invokeMethod(this, &FindKeyDialog::showChangesMadeElsewhere,
                                  Qt::QueuedConnection);
    // Shown again after a find, the window stays where the user left it.
    if (!placed_) {
        placed_ = true;
        placeCentredHigh(*this);
    }
}

bool FindKeyDialog::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the Enter press, so the list does nothing more with it.
    if (watched == lstDescriptions_ && isEnterPress(event)) {
        findByDescription();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FindKeyDialog::findByLabel() {
    std::optional<KeyPlace> place;
    // If the read fails, tellErrors has already told the user, and the empty place must not be
    // reported as "not found".
    if (!tellErrors(prompter_, [&] {
            BusyCursor busy;
            place = findKeyByLabel(db_, state_.currentSystem, txtLabel_->text());
        }))
        return;
    showFound(place, labelMissingMessage());
}

void FindKeyDialog::findByCuts() {
    // The check is repeated here, so no cut search runs for an account without readPrintPinning,
    // however the call is reached.
    if (!state_.permissions.readPrintPinning)
        return;
    std::optional<KeyPlace> place;
    if (!tellErrors(prompter_, [&] {
            BusyCursor busy;
            // The system's pin count goes with the typed cuts to findKeyByCuts.
            place = findKeyByCuts(db_, state_.currentSystem, state_.numberOfPins, txtCuts_->text());
        }))
        return;
    showFound(place, cutsMissingMessage());
}

void FindKeyDialog::findByDescription() {
    std::optional<KeyPlace> place;
    if (!tellErrors(prompter_, [&] {
            BusyCursor busy;
            place = findKeyByDescription(db_, state_.currentSystem, chosen(lstDescriptions_));
        }))
        return;
    // An empty message means a description that matches no key is passed over without a word.
    showFound(place, {});
}

void FindKeyDialog::showFound(const std::optional<KeyPlace>& place, const QString& missing) {
    if (!place) {
        // The missing message appears only when the system has patterns. A label not found in a
        // system with no patterns gives no message, and neither does a description, whose message
        // is empty.
        tellErrors(prompter_, [&] {
            if (!missing.isEmpty() && hasPatterns(db_, state_.currentSystem))
                tell(missing);
        });
        return;
    }
    // Page and cell are stored before keyFound is emitted, so whatever receives the signal reads
    // the new place.
    state_.currentPage = place->page;
    state_.currentCell = place->position;
    // A key on several pages is warned about, but the one place found is still used.
    if (isOnNumerousPages(*place))
        tell(numerousPagesMessage());
    // hide rather than close keeps the dialog's contents and its placed_ flag for the next show.
    hide();
    Q_EMIT keyFound();
}

void FindKeyDialog::showUnitsOfUser() {
    const QString user = chosen(lstUserList_);
    if (user.isEmpty())
        return;
    // unitsShown_ is set before the read, so a later refresh rereads this list even if this read
    // fails.
    unitsShown_ = UnitsShown::User;
    tellErrors(prompter_, [&] { showUnits(user, unitsOfUser(db_, state_.currentSystem, user)); });
}

void FindKeyDialog::showUnitsOfDepartment() {
    const QString department = chosen(lstDepartment_);
    if (department.isEmpty())
        return;
    unitsShown_ = UnitsShown::Department;
    tellErrors(prompter_, [&] {
        showUnits(department, unitsOfDepartment(db_, state_.currentSystem, department));
    });
}

void FindKeyDialog::showUnits(const QString& choice, const QStringList& units) {
    // The caption names the choice, and the list's accessible name follows it.
    lblListLabel_->setText(unitListCaption(choice));
    lstKeys_->setAccessibleName(lblListLabel_->text());
    // Clearing first replaces, rather than adds to, the units of the previous choice.
    lstKeys_->clear();
    lstKeys_->addItems(units);
}

void FindKeyDialog::tell(const QString& text, PromptIcon icon) {
    prompter_.ask(text, PromptButtons::Ok, icon);
}

} // namespace brassmark
