#include "shell/OpenSystemDialog.h"

#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/ErrorReport.h"
#include "platform/HelpWindow.h"
#include "platform/WindowPlacement.h"
#include "shell/KeySystems.h"
#include "store/ChangeWatcher.h"
#include "store/Errors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace brassmark {

namespace {

// The list item's role that carries the system number behind the name.
constexpr int kSystemIdRole = Qt::UserRole;

QPushButton* button(const char* name, const QString& caption, const QString& accessible) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(accessible);
    return b;
}

} // namespace

OpenSystemDialog::OpenSystemDialog(const Database& db, AppState& state, Services services,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmOpenFile"));
    setHelpContext(*this, helpcontext::openingSystems);
    setWindowTitle(QStringLiteral("Brassmark - Open File"));
    buildControls();
    cmdNew_->setEnabled(state_.permissions.createSystem);
    cmdDelete_->setEnabled(state_.permissions.createSystem);
    if (fillList() && !hasSystems())
        outcome_ = Outcome::Create;
    lstSystemFiles_->setFocus();
    connect(new ChangeWatcher(db_, this), &ChangeWatcher::changedElsewhere, this,
            &OpenSystemDialog::showChangesMadeElsewhere);
}

void OpenSystemDialog::buildControls() {
    label1_ = new QLabel(
        QStringLiteral("Select the Key System you wish to access   Then click on Open or Delete"));
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setTextFormat(Qt::PlainText);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setWordWrap(true);

    lstSystemFiles_ = new QListWidget;
    lstSystemFiles_->setObjectName(QStringLiteral("lstSystemFiles"));
    lstSystemFiles_->setSortingEnabled(false); // stored order is the order the user knows
    lstSystemFiles_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSystemFiles_->setAccessibleName(label1_->text());
    label1_->setBuddy(lstSystemFiles_);

    cmdDelete_ = button("cmdDelete", QStringLiteral("&Delete"), QStringLiteral("Delete"));
    cmdOpen_ = button("cmdOpen", QStringLiteral("&Open"), QStringLiteral("Open"));
    cmdNew_ = button("cmdNew", QStringLiteral("&New"), QStringLiteral("New"));
    // Enter on the list opens the chosen system, the everyday errand here.
    cmdOpen_->setDefault(true);

    // Delete stands apart from the other two so that it is not pressed in passing.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete_);
    buttons->addStretch(1);
    buttons->addWidget(cmdOpen_);
    buttons->addWidget(cmdNew_);

    // The caption is two sentences on one line of text; as wide as the first sentence, the label
    // breaks at the blanks between them and reads as two centred lines.
    const QFontMetrics metrics = label1_->fontMetrics();
    label1_->setFixedWidth(
        metrics.horizontalAdvance(QStringLiteral("Select the Key System you wish to access   ")) +
        metrics.averageCharWidth());
    lstSystemFiles_->setMinimumHeight(lstSystemFiles_->fontMetrics().height() * 8);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_, 0, Qt::AlignHCenter);
    layout->addWidget(lstSystemFiles_, 1);
    layout->addLayout(buttons);

    setTabOrder(lstSystemFiles_, cmdDelete_);
    setTabOrder(cmdDelete_, cmdOpen_);
    setTabOrder(cmdOpen_, cmdNew_);

    connect(lstSystemFiles_, &QListWidget::itemDoubleClicked, this,
            &OpenSystemDialog::openSelected);
    connect(cmdOpen_, &QPushButton::clicked, this, &OpenSystemDialog::openSelected);
    connect(cmdNew_, &QPushButton::clicked, this, &OpenSystemDialog::newSystem);
    connect(cmdDelete_, &QPushButton::clicked, this, &OpenSystemDialog::deleteSelected);
}

bool OpenSystemDialog::hasSystems() const { return lstSystemFiles_->count() > 0; }

bool OpenSystemDialog::fillList() {
    lstSystemFiles_->clear();
    std::vector<KeySystemEntry> systems;
    if (!tellErrors(services_.prompter, [&] { systems = listKeySystems(db_); }))
        return false;
    const QFontMetrics metrics = lstSystemFiles_->fontMetrics();
    int widest = 0;
    for (const KeySystemEntry& system : systems) {
        auto* item = new QListWidgetItem(system.name, lstSystemFiles_);
        item->setData(kSystemIdRole, system.systemId);
        widest = qMax(widest, metrics.horizontalAdvance(system.name));
    }
    // Wide enough for the names a user types (up to 50 characters) without cutting them off;
    // an unusually wide one scrolls rather than stretching the window off the screen.
    const int frame = 2 * lstSystemFiles_->frameWidth() +
                      lstSystemFiles_->verticalScrollBar()->sizeHint().width() +
                      2 * metrics.averageCharWidth();
    lstSystemFiles_->setMinimumWidth(
        qMax(label1_->minimumWidth(), qMin(widest, 50 * metrics.averageCharWidth()) + frame));
    if (!systems.empty()) {
        // The system just created (or the one open until now) is the one the user most likely
        // wants next; otherwise the first.
        int row = 0;
        for (int i = 0; i < lstSystemFiles_->count(); ++i)
            if (lstSystemFiles_->item(i)->data(kSystemIdRole).toInt() == state_.currentSystem)
                row = i;
        lstSystemFiles_->setCurrentRow(row);
        lstSystemFiles_->scrollToItem(lstSystemFiles_->item(row));
        state_.currentPage = 1;
    }
    return true;
}

QListWidgetItem* OpenSystemDialog::selectedEntry() const {
    const QList<QListWidgetItem*> selected = lstSystemFiles_->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void OpenSystemDialog::showChangesMadeElsewhere() {
    if (!isUpFront(*this)) // a question in front is answered first
        return;
    const QListWidgetItem* entry = selectedEntry();
    const int selected = entry ? entry->data(kSystemIdRole).toInt() : 0;
    const int page = state_.currentPage; // reading the list is not opening a system
    const bool focused = lstSystemFiles_->hasFocus();
    if (!fillList())
        return;
    state_.currentPage = page;
    for (int row = 0; row < lstSystemFiles_->count(); ++row)
        if (lstSystemFiles_->item(row)->data(kSystemIdRole).toInt() == selected)
            lstSystemFiles_->setCurrentRow(row);
    if (focused)
        lstSystemFiles_->setFocus(Qt::OtherFocusReason);
}

void OpenSystemDialog::openSelected() {
    const QListWidgetItem* entry = selectedEntry();
    if (!entry)
        return;
    BusyCursor busy;
    state_.currentSystem = entry->data(kSystemIdRole).toInt();
    state_.currentPage = 1;
    state_.currentCell = 0;
    finish(Outcome::Open);
}

void OpenSystemDialog::newSystem() {
    if (!state_.permissions.createSystem)
        return;
    finish(Outcome::New);
}

void OpenSystemDialog::deleteSelected() {
    if (!state_.permissions.createSystem)
        return;
    const QListWidgetItem* entry = selectedEntry();
    if (!entry)
        return;
    const QString name = entry->text();
    const int system = entry->data(kSystemIdRole).toInt();

    if (services_.prompter.ask(QStringLiteral("Are You sure you want to delete the '") + name +
                                   QStringLiteral("' Master Key System?"),
                               PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    if (services_.prompter.ask(
            QStringLiteral("Are You realy sure? This will irrevocably remove the '") + name +
                QStringLiteral("' Master Key System?"),
            PromptButtons::YesNo) != PromptAnswer::Yes)
        return;

    // The deletion is one transaction: the system is still whole, and the user is told why.
    if (!tellErrors(services_.prompter, [&] {
            BusyCursor busy;
            deleteKeySystem(db_, system, {state_.accountName, services_.clock, {}});
        }))
        return;
    if (state_.currentSystem == system)
        state_.currentSystem = 0; // no window may go on reading a system that is gone

    if (fillList() && !hasSystems())
        finish(Outcome::Create);
}

void OpenSystemDialog::finish(Outcome outcome) {
    outcome_ = outcome;
    done(outcome == Outcome::Closed ? QDialog::Rejected : QDialog::Accepted);
}

void OpenSystemDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeAtQuarter(*this);
    }
    // Shown over an empty table: there is nothing to choose, so straight on to creating one.
    if (outcome_ == Outcome::Create)
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                finish(Outcome::Create);
        });
}

bool OpenSystemDialog::event(QEvent* event) {
    // An activation that arrives after the dialog was left (the window system may deliver it
    // late) is not the user coming back to choose a system: it must not move the key the main
    // window has gone on to.
    if (event->type() == QEvent::WindowActivate && isVisible())
        state_.currentCell = 0;
    return QDialog::event(event);
}

void OpenSystemDialog::keyPressEvent(QKeyEvent* event) {
    // Escape would end the program from this window; only the close box does that.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace brassmark
