/*
 * Shows the open system's key ledger and the units out now, records a unit's return, loss, theft,
 * find or destruction, and opens the lost key report. The constructor builds the controls, puts
 * the given key and unit in their boxes, fills the holder and department choices and then both
 * lists. Only after that is each filter box tied to fillLedger, so each edit from then on reads
 * the ledger again. Choosing a unit out now copies its key and unit into the boxes, which both
 * filters the ledger and names the unit that record() and showExposure() act on. A recorded event,
 * or a commit by another program reported by ChangeWatcher, reads both lists again.
 */
#include "tracking/KeyControlWindow.h"

#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/StatusLine.h"
#include "platform/WindowPlacement.h"
#include "store/ChangeWatcher.h"
#include "tracking/Exposure.h"
#include "tracking/ExposureWindow.h"
#include "tracking/KeyUsers.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace brassmark {

namespace {

// The pattern for the Since column of the units out now. The ledger's When text is cut to 16
// characters in data(), which is the width this pattern produces.
const QString kShownTime = QStringLiteral("yyyy-MM-dd HH:mm");

// The captions of the ledger's columns. columnCount takes its count from this list, so the 8
// entries must stay in step with the switch in LedgerModel::data, where the eighth column falls to
// the default case and shows the note.
const QStringList kLedgerColumns = {QStringLiteral("When"),   QStringLiteral("Account"),
                                    QStringLiteral("Key"),    QStringLiteral("Unit"),
                                    QStringLiteral("Holder"), QStringLiteral("Department"),
                                    QStringLiteral("Event"),  QStringLiteral("Note")};

// Both the ledger view and the units out table are flat lists of whole rows with one row chosen at
// a time. Uniform row heights let the view lay out long lists without measuring each row.
void shapeList(QTreeView* tree, const char* name, const QString& accessible) {
    tree->setObjectName(QLatin1String(name));
    tree->setAccessibleName(accessible);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
}

// A shop's whole ledger runs to tens of thousands of events: the list asks for the texts of the
// rows it shows, rather than holding an item for every event.
class LedgerModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The view is reset as a whole: it drops every row and asks for the new count and texts. The
    // vector is moved in, so the caller's copy is left empty.
    void setEvents(std::vector<LedgerEvent> events) {
        beginResetModel();
        events_ = std::move(events);
        endResetModel();
    }
    // Only the invisible root has rows. A valid parent gets 0, so the view never shows an expander
    // or child rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(events_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(kLedgerColumns.size());
    }
    // Only display text is given. Every other role gets an empty QVariant, so the view uses its
    // default font, colour and alignment.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const LedgerEvent& e = events_[size_t(index.row())];
        switch (index.column()) {
        // For example, a When text that runs past the minutes is shown as its first 16 characters.
        // A shorter text is shown as it is.
        case 0: return e.when.left(16);
        case 1: return e.account;
        case 2: return e.key;
        case 3: return e.unitId;
        case 4: return e.holder;
        case 5: return e.department;
        case 6: return unitEventName(e.event);
        default: return e.note;
        }
    }
    // value() returns an empty string for a section beyond the 8 captions instead of reading past
    // the list. Vertical headers get nothing.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return kLedgerColumns.value(section);
        return {};
    }

private:
    std::vector<LedgerEvent> events_;
};

// A QTreeWidget holds its own items, which suits the units out, a list that is rebuilt as a whole
// in fillUnitsOut.
QTreeWidget* table(const char* name, const QString& accessible, const QStringList& columns,
                   QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    shapeList(tree, name, accessible);
    tree->setHeaderLabels(columns);
    return tree;
}

// The buddy lets the caption's Alt+letter move the focus to that control.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// One record button per event. The order of kEventButtons sets the order of the buttons in the
// record row.
struct EventButton {
    UnitEvent event;
    const char* name;
    const char* caption;
    // noun is used both in the button's accessible name, "Record " + noun, and in the status line
    // after recording, through eventNoun.
    const char* noun; // "Record Return", and "Return of A1-7 recorded" once it is
};
constexpr EventButton kEventButtons[] = {
    {UnitEvent::Returned, "cmdReturned", "&Returned", "Return"},
    {UnitEvent::Lost, "cmdLost", "&Lost", "Loss"},
    {UnitEvent::Stolen, "cmdStolen", "&Stolen", "Theft"},
    {UnitEvent::Found, "cmdFound", "&Found", "Find"},
    {UnitEvent::Destroyed, "cmdDestroyed", "D&estroyed", "Destruction"},
};

// A linear search of the five buttons. An event with no button gets an empty noun, and the status
// text then begins with " of".
QString eventNoun(UnitEvent event) {
    for (const EventButton& b : kEventButtons)
        if (b.event == event)
            return QLatin1String(b.noun);
    return {};
}

} // namespace

// The boxes are filled before the textChanged connections at the end are made, so building the
// window reads the ledger once instead of once per setText.
KeyControlWindow::KeyControlWindow(const Database& db, AppState& state, Services services,
                                   const QString& key, const QString& unit, QWidget* parent)
    : QDialog(parent), db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmKeyControl"));
    setWindowTitle(QStringLiteral("Brassmark - Key Control"));
    setHelpContext(*this, helpcontext::keyControl);
    buildControls();
    txtKey_->setText(withoutTrailingBlanks(key));
    txtUnit_->setText(withoutTrailingBlanks(unit));
    BusyCursor busy;
    // When the holders or departments cannot be read, tellErrors is given the prompter to report
    // it. Both lists are still filled below, and they show what can be read.
    tellErrors(services_.prompter, [&] {
        cmbHolder_->addItems(userEntries(db_, state_.currentSystem));
        cmbDepartment_->addItems(offeredDepartments(db_, state_.currentSystem));
    });
    // Adding the first item to an editable combo box makes it current, and its text would then
    // filter the ledger by the first holder or department. Clearing the text starts both filters
    // empty.
    cmbHolder_->setCurrentText(QString());
    cmbDepartment_->setCurrentText(QString());
    fillLedger();
    fillUnitsOut();
    // Filters apply as they are typed or chosen.
    for (QLineEdit* box : {txtKey_, txtUnit_, cmbHolder_->lineEdit(), cmbDepartment_->lineEdit()})
        connect(box, &QLineEdit::textChanged, this, &KeyControlWindow::fillLedger);
    // The watcher is a child of this window and goes with it. Its signal is answered only while
    // the window is up front.
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this,
            &KeyControlWindow::showChangesMadeElsewhere);
}

// The unit chosen in the units out list is remembered by its key, unit and holder columns, since
// the rows are rebuilt. After the refill, the first row that matches all three is chosen again.
void KeyControlWindow::showChangesMadeElsewhere() {
    // A message or question in front is answered first; the next change shows the rest.
    if (!isUpFront(*this))
        return;
    // The ledger and the units out as they now are, and the holders and departments offered;
    // the filters, the note, the unit chosen and the focus stay.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // With nothing chosen, chosen stays empty and no row is chosen again after the refill.
    QStringList chosen;
    if (const QList<QTreeWidgetItem*> selected = lstOut_->selectedItems(); !selected.isEmpty())
        chosen = {selected.first()->text(0), selected.first()->text(1), selected.first()->text(2)};
    try {
        const QStringList holders = userEntries(db_, state_.currentSystem);
        const QStringList departments = offeredDepartments(db_, state_.currentSystem);
        for (const auto& [box, entries] :
             {std::pair{cmbHolder_, &holders}, std::pair{cmbDepartment_, &departments}}) {
            // Clearing and refilling the combo box rewrites its line edit and would run fillLedger
            // once per step, each time with a passing text. Blocked here, the ledger is read once
            // at the end with the text that was typed.
            const QSignalBlocker quiet(box->lineEdit()); // the filter is unchanged
            const QString typed = box->currentText();
            box->clear();
            box->addItems(*entries);
            box->setCurrentText(typed);
        }
    } catch (const Error&) {
        // The lists below say why the database cannot be read.
    }
    // These run even when the combo boxes could not be read, and their own error reports say why.
    fillLedger();
    fillUnitsOut();
    if (!chosen.isEmpty()) {
        for (int i = 0; i < lstOut_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* unit = lstOut_->topLevelItem(i);
            if (unit->text(0) == chosen[0] && unit->text(1) == chosen[1] &&
                unit->text(2) == chosen[2]) {
                // Blocked so that unitOutChosen does not copy the unit back into the Key and Unit
                // boxes, which may have been edited since it was chosen.
                const QSignalBlocker quiet(lstOut_); // the unit was chosen already
                lstOut_->setCurrentItem(unit);
                break;
            }
        }
    }
    // QPointer is null if the focused widget has been destroyed in the meantime, and then the
    // focus is left where it is.
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void KeyControlWindow::buildControls() {
    // maxLength limits typing to what a key label, a unit ID or a note can hold (200 characters
    // for the note).
    auto lineEdit = [this](const char* name, const QString& accessible, int maxLength) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(accessible);
        box->setMaxLength(maxLength);
        return box;
    };
    txtKey_ = lineEdit("txtKey", QStringLiteral("Key"), kLabelWidth);
    txtUnit_ = lineEdit("txtUnit", QStringLiteral("Unit"), kUnitIdLength);
    cmbHolder_ = newTypedComboBox("cmbHolder", this);
    cmbHolder_->setAccessibleName(QStringLiteral("Holder"));
    cmbHolder_->setMinimumContentsLength(24);
    cmbHolder_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbDepartment_ = newTypedComboBox("cmbDepartment", this);
    cmbDepartment_->setAccessibleName(QStringLiteral("Department"));
    cmbDepartment_->setMinimumContentsLength(16);
    cmbDepartment_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    lstLedger_ = new QTreeView(this);
    shapeList(lstLedger_, "lstLedger", QStringLiteral("Ledger, newest first"));
    // The model is a child of the view, so both are deleted together.
    ledger_ = new LedgerModel(lstLedger_);
    lstLedger_->setModel(ledger_);
    lstOut_ = table("lstOut", QStringLiteral("Units Out Now"),
                    {QStringLiteral("Key"), QStringLiteral("Unit"), QStringLiteral("Holder"),
                     QStringLiteral("Since"), QStringLiteral("State")},
                    this);
    // The filter lets Enter in the units out list choose a unit; see eventFilter.
    lstOut_->installEventFilter(this);
    txtNote_ = lineEdit("txtNote", QStringLiteral("Note"), 200);

    // cmdRecord_ is keyed by the event, so record() and the enabling below find each button by its
    // event, whatever the order of kEventButtons.
    for (const EventButton& b : kEventButtons)
        cmdRecord_[b.event] = newButton(b.name, QLatin1String(b.caption),
                                        QStringLiteral("Record ") + QLatin1String(b.noun), this);
    cmdExposure_ = newButton("cmdExposure", QStringLiteral("E&xposure"),
                             QStringLiteral("Lost Key Exposure"), this);
    cmdHelp_ = newButton("cmdHelp", QStringLiteral("&Help"), QStringLiteral("Help"), this);
    cmdDone_ = newButton("cmdDone", QStringLiteral("&Done"), QStringLiteral("Done"), this);

    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(10);
    filters->addWidget(caption(QStringLiteral("&Key"), txtKey_, this), 0, 0);
    filters->addWidget(caption(QStringLiteral("U&nit"), txtUnit_, this), 0, 1);
    filters->addWidget(caption(QStringLiteral("H&older"), cmbHolder_, this), 0, 2);
    filters->addWidget(caption(QStringLiteral("De&partment"), cmbDepartment_, this), 0, 3);
    filters->addWidget(txtKey_, 1, 0);
    filters->addWidget(txtUnit_, 1, 1);
    filters->addWidget(cmbHolder_, 1, 2);
    filters->addWidget(cmbDepartment_, 1, 3);
    filters->setColumnStretch(2, 2);
    filters->setColumnStretch(3, 1);

    auto* recordRow = new QHBoxLayout;
    recordRow->addWidget(caption(QStringLiteral("No&te"), txtNote_, this));
    recordRow->addWidget(txtNote_, 1);
    for (const EventButton& b : kEventButtons)
        recordRow->addWidget(cmdRecord_[b.event]);

    auto* closing = new QHBoxLayout;
    closing->addWidget(cmdExposure_);
    closing->addStretch(1);
    closing->addWidget(cmdHelp_);
    closing->addWidget(cmdDone_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addLayout(filters);
    layout->addWidget(caption(QStringLiteral("Led&ger, newest first"), lstLedger_, this));
    layout->addWidget(lstLedger_, 3);
    layout->addWidget(caption(QStringLiteral("Units O&ut Now"), lstOut_, this));
    layout->addWidget(lstOut_, 2);
    layout->addLayout(recordRow);
    layout->addLayout(closing);
    status_ = new StatusLine(this);
    layout->addWidget(status_);
    resize(980, 640);

    QWidget* order[] = {txtKey_,
                        txtUnit_,
                        cmbHolder_,
                        cmbDepartment_,
                        lstLedger_,
                        lstOut_,
                        txtNote_,
                        cmdRecord_[UnitEvent::Returned],
                        cmdRecord_[UnitEvent::Lost],
                        cmdRecord_[UnitEvent::Stolen],
                        cmdRecord_[UnitEvent::Found],
                        cmdRecord_[UnitEvent::Destroyed],
                        cmdExposure_,
                        cmdHelp_,
                        cmdDone_};
    // Each widget is chained to the one before it, so the focus moves in the order of the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(lstOut_, &QTreeWidget::itemSelectionChanged, this, &KeyControlWindow::unitOutChosen);
    for (const auto& [event, button] : cmdRecord_)
        connect(button, &QPushButton::clicked, this, [this, e = event] { record(e); });
    connect(cmdExposure_, &QPushButton::clicked, this, &KeyControlWindow::showExposure);
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { services_.help.showContext(helpcontext::keyControl); });
    connect(cmdDone_, &QPushButton::clicked, this, &QDialog::accept);

    // The buttons only reflect the permissions. record() and showExposure() check them again, as a
    // disabled button is not the only way to reach them.
    for (const auto& [event, button] : cmdRecord_)
        button->setEnabled(state_.permissions.issueKeys);
    cmdExposure_->setEnabled(state_.permissions.runReports);
}

// Spontaneous show events come from the window system, as when a minimised window is restored.
// Only the program's own show places the window and puts the focus in the Key box, so a restored
// window keeps its place and focus.
void KeyControlWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        placeAtQuarter(*this);
        txtKey_->setFocus(Qt::OtherFocusReason);
    }
}

// Returning true consumes the key, so the list does not also handle Enter itself.
bool KeyControlWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a unit out now chooses it, as a click does, and goes on to the note.
    if (watched == lstOut_ && isEnterPress(event)) {
        unitOutChosen();
        txtNote_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// An empty box does not narrow the ledger. The department is matched as chosen, and the holder by
// the start of the name, so typing "Sm" lists every holder whose name begins with it.
void KeyControlWindow::fillLedger() {
    // The holder's name is filtered on as far as it is typed.
    const LedgerFilter filter{txtKey_->text(),
                              txtUnit_->text(),
                              cmbHolder_->currentText(),
                              cmbDepartment_->currentText(),
                              std::nullopt,
                              HolderMatch::Beginning};
    // When the read fails, events stays empty and the ledger shows no rows, not the rows of the
    // previous filter.
    std::vector<LedgerEvent> events;
    tellErrors(services_.prompter, [&] {
        BusyCursor busy;
        events = ledgerEvents(db_, state_.currentSystem, filter);
    });
    const bool any = !events.empty();
    static_cast<LedgerModel*>(ledger_)->setEvents(std::move(events));
    // Only the first seven columns are sized to their contents. The note, the last column, takes
    // the width that is left.
    if (any) // an empty list keeps its columns
        for (int column : {0, 1, 2, 3, 4, 5, 6})
            lstLedger_->resizeColumnToContents(column);
}

void KeyControlWindow::fillUnitsOut() {
    std::vector<UnitOut> units;
    // On a failed read, units stays empty and the list is cleared below.
    tellErrors(services_.prompter, [&] { units = unitsOut(db_, state_.currentSystem); });
    // Every unit of a shop: the rows go into the list in one step, not one change at a time.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(units.size()));
    for (const UnitOut& u : units)
        rows << new QTreeWidgetItem(QStringList{
            u.key, u.unitId, u.holder,
            u.since ? u.since->toString(kShownTime) : QStringLiteral("not recorded"), u.state});
    // Without the blocker, clear() would change the selection and run unitOutChosen while the list
    // is half built.
    const QSignalBlocker quiet(lstOut_); // refilling chooses nothing
    lstOut_->clear();
    lstOut_->addTopLevelItems(rows);
    // The State column is not sized to its contents.
    if (!units.empty())
        for (int column : {0, 1, 2, 3})
            lstOut_->resizeColumnToContents(column);
}

// Setting the two boxes raises textChanged twice, so the ledger is read for the new key and then
// again for the key and unit together.
void KeyControlWindow::unitOutChosen() {
    const QList<QTreeWidgetItem*> chosen = lstOut_->selectedItems();
    if (chosen.isEmpty())
        return;
    txtKey_->setText(chosen.first()->text(0));
    txtUnit_->setText(chosen.first()->text(1));
}

// The boxes are trimmed, so a key or unit of blanks counts as not given, and the focus goes back
// to the Key box.
void KeyControlWindow::record(UnitEvent event) {
    if (!state_.permissions.issueKeys)
        return;
    const QString key = txtKey_->text().trimmed();
    const QString unit = txtUnit_->text().trimmed();
    if (key.isEmpty() || unit.isEmpty()) {
        services_.prompter.ask(QStringLiteral("Please type or choose the key and the unit "
                                              "first."),
                               PromptButtons::Ok, PromptIcon::Information);
        txtKey_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (services_.prompter.ask(
            QStringLiteral("Record unit %1 of key %2 as %3?").arg(unit, key, unitEventName(event)),
            PromptButtons::YesNoToRecord, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    // LedgerRefused, a refusal by the ledger, is shown for information. Any other Error is shown
    // as critical. Either way nothing changes on screen.
    try {
        recordUnitEvent(db_, state_.currentSystem, key, unit, event, state_.permissions,
                        {state_.accountName, services_.clock, txtNote_->text().trimmed()});
    } catch (const LedgerRefused& refused) {
        services_.prompter.ask(refused.message(), PromptButtons::Ok, PromptIcon::Information);
        return;
    } catch (const Error& error) {
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    // recorded_ tells the opener, the key users window's History, to read its assignments again,
    // as a return can end one.
    recorded_ = true;
    status_->showDone(QStringLiteral("%1 of %2-%3 recorded").arg(eventNoun(event), key, unit));
    // The note belongs to the event just recorded, so it is cleared. The Key and Unit boxes stay,
    // and the ledger stays filtered on that unit and shows the new event.
    txtNote_->clear();
    fillLedger();
    fillUnitsOut();
}

void KeyControlWindow::showExposure() {
    if (!state_.permissions.runReports)
        return;
    const QString key = txtKey_->text().trimmed();
    if (key.isEmpty()) {
        services_.prompter.ask(QStringLiteral("Please type or choose the lost key first."),
                               PromptButtons::Ok, PromptIcon::Information);
        txtKey_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The unit may be empty, so the report covers the key alone. exposure is always set once the
    // try block ends without an exception, which makes the dereference below safe to reach.
    std::optional<Exposure> exposure;
    try {
        const BusyCursor busy;
        exposure = findExposure(db_, state_.currentSystem, key, txtUnit_->text().trimmed());
    } catch (const ExposureRefused& refused) {
        services_.prompter.ask(refused.message(), PromptButtons::Ok, PromptIcon::Information);
        return;
    } catch (const Error& error) {
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    // The report window is modal and lives on the stack: this window waits until it is closed.
    ExposureWindow view(std::move(*exposure), state_.applicationTitle,
                        state_.permissions.readPrintPinning, services_, this);
    view.exec();
}

} // namespace brassmark
