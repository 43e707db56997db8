/*
 * Builds the two-list picking window and moves entries between the lists: the candidate list shows
 * candidates_, each row holding the index of its candidate, while the print list holds chosen
 * candidates' print entries as plain text. Add To, Add All, Remove, double-clicks and the Enter
 * and Delete keys edit the print list, and enablePrinting keeps Remove and Print in step with it.
 * readCandidates fills the candidates and, on its first call, starts a ChangeWatcher whose signal
 * re-reads them through the stored reader. Print hands the print list, in its row order, to the
 * action set by the caller or a derived window.
 */
#include "reports/ReportSelection.h"

#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/HelpWindow.h"
#include "platform/StatusLine.h"
#include "platform/WindowPlacement.h"
#include "store/ChangeWatcher.h"
#include "store/Errors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace brassmark {

namespace {

// Both lists keep their entries in alphabetical order without regard to case.
class SelectionItem final : public QListWidgetItem {
public:
    explicit SelectionItem(const QString& text) : QListWidgetItem(text) {}
    // Used by the sorting list widgets to place each item; the rule is selectionOrder's.
    bool operator<(const QListWidgetItem& other) const override {
        return selectionOrder(text(), other.text());
    }
};

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(name);
    // The accessible name drops the mnemonic marker: "&Add To >" is read as "Add To >".
    push->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    // Keeps each button from becoming the dialog's default, which Enter would press.
    push->setAutoDefault(false);
    return push;
}

QListWidget* list(const QString& name, const QString& heading, QLabel* caption, QWidget* parent) {
    auto* widget = new QListWidget(parent);
    widget->setObjectName(name);
    widget->setAccessibleName(heading);
    widget->setSortingEnabled(true);
    // A system's every key is tens of thousands of entries: the list is shown at once and laid
    // out while the window waits for the user.
    widget->setLayoutMode(QListView::Batched);
    // Single selection: selectedCandidate and removeSelected act on the first selected item only.
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    // Entries are fixed-pitch text laid out in columns (label, then description).
    widget->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Wide enough for 34 'M' glyphs and tall enough for 16 lines of the fixed font.
    widget->setMinimumWidth(widget->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 34);
    widget->setMinimumHeight(widget->fontMetrics().height() * 16);
    caption->setBuddy(widget);
    return widget;
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

ReportSelection::ReportSelection(const ReportSelectionSetup& setup, HelpViewer& help,
                                 QWidget* parent)
    : QDialog(parent), help_(help), helpContext_(setup.helpContext),
      beep_([] { QApplication::beep(); }) {
    setObjectName(setup.windowName);
    setWindowTitle(setup.caption);
    setHelpContext(*this, setup.helpContext);

    auto* candidateCaption = new QLabel(setup.candidateHeading, this);
    candidateCaption->setObjectName(setup.candidateListName + QStringLiteral("Caption"));
    auto* printCaption = new QLabel(setup.printHeading, this);
    printCaption->setObjectName(setup.printListName + QStringLiteral("Caption"));
    candidateList_ = list(setup.candidateListName, setup.candidateHeading, candidateCaption, this);
    printList_ = list(setup.printListName, setup.printHeading, printCaption, this);
    // Key presses in both lists go first to eventFilter below.
    candidateList_->installEventFilter(this);
    printList_->installEventFilter(this);

    cmdAddAll_ = button(QStringLiteral("cmdAddAll"), QStringLiteral("Add A&ll >>"), this);
    cmdAddTo_ = button(QStringLiteral("cmdAddTo"), QStringLiteral("&Add To >"), this);
    cmdRemove_ = button(QStringLiteral("cmdRemove"), QStringLiteral("< &Remove"), this);
    cmdHelp_ = button(QStringLiteral("cmdHelp"), QStringLiteral("&Help"), this);
    cmdPrint_ = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), this);
    cmdCancel_ = button(QStringLiteral("cmdCancel"), QStringLiteral("&Done"), this);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->setVisible(false);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(cmdAddAll_);
    middle->addWidget(cmdAddTo_);
    middle->addWidget(cmdRemove_);
    middle->addStretch(1);

    auto* lists = new QGridLayout;
    lists->addWidget(candidateCaption, 0, 0);
    lists->addWidget(printCaption, 0, 2);
    lists->addWidget(candidateList_, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(printList_, 1, 2);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdPrint_);
    buttons->addWidget(cmdCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    layout->addWidget(note_);
    status_ = new StatusLine(this);
    layout->addWidget(status_);

    setTabOrder(candidateList_, cmdAddAll_);
    setTabOrder(cmdAddAll_, cmdAddTo_);
    setTabOrder(cmdAddTo_, cmdRemove_);
    setTabOrder(cmdRemove_, printList_);
    setTabOrder(printList_, cmdHelp_);
    setTabOrder(cmdHelp_, cmdPrint_);
    setTabOrder(cmdPrint_, cmdCancel_);

    connect(cmdAddTo_, &QPushButton::clicked, this, &ReportSelection::addSelected);
    connect(candidateList_, &QListWidget::itemDoubleClicked, this, &ReportSelection::addSelected);
    connect(cmdAddAll_, &QPushButton::clicked, this, &ReportSelection::addAll);
    connect(cmdRemove_, &QPushButton::clicked, this, &ReportSelection::removeSelected);
    connect(printList_, &QListWidget::itemDoubleClicked, this, &ReportSelection::removeSelected);
    connect(cmdPrint_, &QPushButton::clicked, this, &ReportSelection::printReport);
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { help_.showContext(helpContext_); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Nothing is chosen yet, so Remove and Print start disabled; Add To and Add All are never
    // disabled.
    enablePrinting(false);
}

void ReportSelection::setCandidates(SelectionCandidates candidates) {
    candidates_ = std::move(candidates);
    fillCandidateList();
    // Emptying the print list here drops choices made from the old candidates.
    setPrintListEntries({});
    enablePrinting(false);
}

void ReportSelection::readCandidates(const Database& db,
                                     std::function<SelectionCandidates()> read) {
    setCandidates(read());
    // Only the first call starts a watcher; later calls just replace the reader. The watcher is a
    // child of the window, so it goes with it. If read throws, neither happens.
    if (!read_)
        connect(new ChangeWatcher(db, this), &ChangeWatcher::changedElsewhere, this,
                &ReportSelection::showChangesMadeElsewhere);
    read_ = std::move(read);
}

void ReportSelection::fillCandidateList() {
    candidateList_->clear();
    // Added one at a time, each entry would go before those it sorts equal to, moving the
    // whole list up for every entry. Sorted here once, last first to keep that order, the
    // entries are appended with the list's sorting held off. Each row carries the number of
    // its candidate: two users whose names begin alike are two rows, never one read back from
    // the text.
    std::vector<int> order(candidates_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(order.size() - 1 - i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return selectionOrder(candidates_[size_t(a)].entry, candidates_[size_t(b)].entry);
    });
    // Sorting is off while appending, so each item goes at the end, already in its place.
    candidateList_->setSortingEnabled(false);
    for (const int index : order) {
        auto* item = new SelectionItem(candidates_[size_t(index)].entry);
        item->setData(kRecordRole, index);
        candidateList_->addItem(item);
    }
    candidateList_->setSortingEnabled(true);
}

void ReportSelection::showChangesMadeElsewhere() {
    if (!isUpFront(*this)) // a question in front is answered first
        return;
    SelectionCandidates now;
    try {
        now = read_();
    } catch (const Error&) {
        return; // the lists stay as they are; printing reads the records again and tells
    }
    // Unchanged candidates leave both lists, the selection and the focus untouched.
    if (now == candidates_)
        return;
    // Read before candidates_ is replaced, as selectedCandidate looks its row's index up in
    // candidates_.
    const std::optional<SelectionCandidate> chosen = selectedCandidate();
    candidates_ = std::move(now);
    // QPointer becomes null if the refill deletes the focused widget, so focus is restored only to
    // one that still exists.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    fillCandidateList();
    // The same candidate, compared whole, is chosen again at its new row; the first equal one
    // wins.
    if (chosen)
        for (int row = 0; row < candidateList_->count(); ++row)
            if (candidates_[size_t(candidateList_->item(row)->data(kRecordRole).toInt())] ==
                *chosen) {
                candidateList_->setCurrentRow(row);
                break;
            }
    // Taken out one by one, so that a window keeping the order of the print list follows.
    QSet<QString> printable;
    for (const SelectionCandidate& candidate : candidates_)
        printable << candidate.printEntry;
    // Walked from the end, so taking a row out does not shift rows still to be checked.
    for (int row = printList_->count() - 1; row >= 0; --row)
        if (!printable.contains(printList_->item(row)->text()))
            delete printList_->takeItem(row);
    if (printList_->count() == 0)
        enablePrinting(false);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void ReportSelection::setNote(const QString& name, const QString& text) {
    note_->setObjectName(name);
    note_->setText(text);
    note_->setAccessibleName(text);
    // Empty text hides the note, so its space is not kept.
    note_->setVisible(!text.isEmpty());
}

// Rows are read top to bottom, so entries come in the list's sorted order, not the order they were
// added.
QStringList ReportSelection::printList() const {
    QStringList entries;
    for (int row = 0; row < printList_->count(); ++row)
        entries << printList_->item(row)->text();
    return entries;
}

void ReportSelection::setPrintListEntries(const QStringList& entries) {
    printList_->clear();
    for (const QString& entry : entries)
        printList_->addItem(new SelectionItem(entry));
}

void ReportSelection::enablePrinting(bool enabled) {
    // Remove and Print are enabled together: both need a non-empty print list to act.
    cmdRemove_->setEnabled(enabled);
    cmdPrint_->setEnabled(enabled);
}

std::optional<SelectionCandidate> ReportSelection::selectedCandidate() const {
    const QList<QListWidgetItem*> picked = candidateList_->selectedItems();
    if (picked.isEmpty())
        return std::nullopt;
    const QVariant index = picked.front()->data(kRecordRole);
    // A row without a valid index into candidates_ counts as no selection.
    if (!index.isValid() || index.toInt() < 0 || size_t(index.toInt()) >= candidates_.size())
        return std::nullopt;
    return candidates_[size_t(index.toInt())];
}

void ReportSelection::addSelected() {
    // Enabled even when nothing is chosen; removeSelected then beeps and turns them off again, and
    // printReport returns on an empty list.
    enablePrinting(true);
    const std::optional<SelectionCandidate> chosen = selectedCandidate();
    if (!chosen)
        return;
    // Two candidates with the same print entry give one row.
    if (!printList().contains(chosen->printEntry))
        printList_->addItem(new SelectionItem(chosen->printEntry));
}

void ReportSelection::addAll() {
    enablePrinting(true);
    QStringList entries;
    for (const SelectionCandidate& candidate : candidates_)
        entries << candidate.printEntry;
    // Replaces the whole print list with one row per candidate, in candidates_ order, so earlier
    // choices go.
    setPrintListEntries(entries);
}

void ReportSelection::removeSelected() {
    const QList<QListWidgetItem*> picked = printList_->selectedItems();
    // With nothing to remove it beeps; otherwise the row of the first selected item goes.
    if (printList_->count() == 0 || picked.isEmpty())
        beep_();
    else
        delete printList_->takeItem(printList_->row(picked.front()));
    if (printList_->count() == 0)
        enablePrinting(false);
}

void ReportSelection::printReport() {
    const QStringList entries = printList();
    // An empty list or no action set prints nothing and shows no busy pointer.
    if (entries.isEmpty() || !print_)
        return;
    // The busy pointer lasts as long as this object, until the action returns or throws.
    const BusyCursor busy;
    print_(entries);
}

bool ReportSelection::eventFilter(QObject* watched, QEvent* event) {
    // From the keyboard: Enter in the candidate list adds, Enter or Delete in the print list
    // removes, as a double-click does.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == candidateList_ && isEnter(key)) {
            addSelected();
            // Returning true consumes the key, so the list does not act on it as well.
            return true;
        }
        if (watched == printList_ && (isEnter(key) || key->key() == Qt::Key_Delete)) {
            removeSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportSelection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows the program asks for move the window.
    if (!event->spontaneous())
        placeAtQuarter(*this);
}

} // namespace brassmark
