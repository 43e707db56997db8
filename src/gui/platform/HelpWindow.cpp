/*
 * Provides a help window with a Contents list and a keyword Index beside a topic pane, plus the
 * viewer and F1 plumbing that open it. setDocument fills both lists from a HelpDocument. display
 * shows a topic by its context number, falls back to the first topic, and records a back history.
 * bringForward lends the window to an active modal as its child so it stays usable, and
 * eventFilter gives it back when the modal hides. FileHelpViewer reads the help file on every open
 * and reuses one window. Widgets carry help context numbers that F1Help resolves through the
 * parent chain of the focused widget.
 */
#include "platform/HelpWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// Outside the namespace: the resource initialiser is a global function.
static void initBrassmarkResources() { Q_INIT_RESOURCE(brassmark); }

namespace brassmark {

void loadEmbeddedResources() {
    // The static local makes the resources load once; the wrapper sits outside the namespace
    // because Q_INIT_RESOURCE cannot be used inside one.
    static const bool loaded = (initBrassmarkResources(), true);
    Q_UNUSED(loaded);
}

// The Qt::Window flag keeps it a top-level window even when it has a parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setHelpContext(*this, helpcontext::contents);
    setWindowTitle(QStringLiteral("Brassmark Help"));
    // Help open beside the program must not keep it running once its own windows have closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The widgets are created without parents; the layouts below reparent them to this window.
    lstTopics_ = new QListWidget;
    lstTopics_->setObjectName(QStringLiteral("lstTopics"));
    lstTopics_->setAccessibleName(QStringLiteral("Contents"));
    lstTopics_->setSpacing(1);

    auto* keywordCaption = new QLabel(QStringLiteral("&Type the first letters of a keyword"));
    keywordCaption->setWordWrap(true);
    txtKeyword_ = new QLineEdit;
    txtKeyword_->setObjectName(QStringLiteral("txtKeyword"));
    txtKeyword_->setAccessibleName(QStringLiteral("Type the first letters of a keyword"));
    keywordCaption->setBuddy(txtKeyword_);
    lstKeywords_ = new QTreeWidget;
    lstKeywords_->setObjectName(QStringLiteral("lstKeywords"));
    lstKeywords_->setHeaderHidden(true);
    lstKeywords_->setRootIsDecorated(false);
    lstKeywords_->setIndentation(14);
    lstKeywords_->setAccessibleName(QStringLiteral("Keywords"));
    cmdDisplay_ = new QPushButton(QStringLiteral("&Display"));
    cmdDisplay_->setObjectName(QStringLiteral("cmdDisplay"));
    cmdDisplay_->setAutoDefault(false);

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(keywordCaption);
    indexLayout->addWidget(txtKeyword_);
    indexLayout->addWidget(lstKeywords_, 1);
    indexLayout->addWidget(cmdDisplay_, 0, Qt::AlignRight);

    tabHelp_ = new QTabWidget;
    tabHelp_->setObjectName(QStringLiteral("tabHelp"));
    tabHelp_->addTab(lstTopics_, QStringLiteral("&Contents"));
    tabHelp_->addTab(indexPage, QStringLiteral("&Index"));

    txtTopic_ = new QTextBrowser;
    txtTopic_->setObjectName(QStringLiteral("txtTopic"));
    txtTopic_->setAccessibleName(QStringLiteral("Help topic"));
    txtTopic_->setOpenLinks(false);
    cmdBack_ = new QPushButton(QStringLiteral("&Back"));
    cmdBack_->setObjectName(QStringLiteral("cmdBack"));
    cmdBack_->setAutoDefault(false);
    cmdBack_->setEnabled(false);
    auto* topicPane = new QWidget;
    auto* topicLayout = new QVBoxLayout(topicPane);
    topicLayout->setContentsMargins(0, 0, 0, 0);
    topicLayout->addWidget(txtTopic_, 1);
    topicLayout->addWidget(cmdBack_, 0, Qt::AlignLeft);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabHelp_);
    splitter->addWidget(topicPane);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 620});
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resize(940, 620);

    // A click can arrive as both activated and clicked; the second display of the same topic adds
    // nothing to the history, because the context is already current.
    connect(lstTopics_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { display(item->data(Qt::UserRole).toInt(), true); });
    connect(lstTopics_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { display(item->data(Qt::UserRole).toInt(), true); });
    connect(lstKeywords_, &QTreeWidget::itemActivated, this, &HelpWindow::showKeyword);
    connect(lstKeywords_, &QTreeWidget::itemDoubleClicked, this, &HelpWindow::showKeyword);
    // textEdited fires only for the user's typing, not for text set by the program.
    connect(txtKeyword_, &QLineEdit::textEdited, this, &HelpWindow::findKeyword);
    connect(txtKeyword_, &QLineEdit::returnPressed, this,
            [this] { showKeyword(lstKeywords_->currentItem()); });
    connect(cmdDisplay_, &QPushButton::clicked, this,
            [this] { showKeyword(lstKeywords_->currentItem()); });
    // With setOpenLinks off, the browser never navigates by itself; followLink decides what a link
    // does.
    connect(txtTopic_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(cmdBack_, &QPushButton::clicked, this, &HelpWindow::goBack);
}

void HelpWindow::setDocument(HelpDocument document) {
    document_ = std::move(document);
    lstTopics_->clear();
    for (const HelpTopic& topic : document_.topics) {
        auto* item = new QListWidgetItem(topic.title, lstTopics_);
        item->setData(Qt::UserRole, topic.context);
    }
    // A keyword that leads to several topics lists their titles under it.
    lstKeywords_->clear();
    // A keyword whose contexts match no topic is left out. A keyword with one topic is a plain
    // row; one with several leads to the first itself and lists every topic under it, expanded.
    for (const HelpKeyword& keyword : document_.index) {
        QList<const HelpTopic*> topics;
        for (const int context : keyword.contexts)
            if (const HelpTopic* topic = document_.topic(context))
                topics << topic;
        if (topics.isEmpty())
            continue;
        auto* item = new QTreeWidgetItem(lstKeywords_, {keyword.keyword});
        item->setData(0, Qt::UserRole, topics.first()->context);
        if (topics.size() > 1) {
            for (const HelpTopic* topic : topics) {
                auto* under = new QTreeWidgetItem(item, {topic->title});
                under->setData(0, Qt::UserRole, topic->context);
            }
            item->setExpanded(true);
        }
    }
    // The first keyword is made current so that Enter or Display works before anything is typed.
    if (lstKeywords_->topLevelItemCount() > 0)
        lstKeywords_->setCurrentItem(lstKeywords_->topLevelItem(0));
    // The history and the current topic are reset, since contexts from the previous document may
    // not exist in this one.
    history_.clear();
    cmdBack_->setEnabled(false);
    current_ = 0;
}

void HelpWindow::bringForward() {
    // A modal window blocks every window but its own children: lent to it as a child window,
    // help stays in front of it and takes clicks and keys.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this)
        modal = nullptr;
    // The window is reparented only when it is not already that modal's child. setParent hides the
    // widget and moves it, so the position is saved and put back, and show() follows below.
    if (modal && parentWidget() != modal) {
        const QPoint at = pos();
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(modal, Qt::Window);
        move(at);
        // The filter on the modal catches its Hide, which eventFilter uses to give the window
        // back.
        modal->installEventFilter(this);
    }
    show();
    raise();
    activateWindow();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        // The modal window closes: help goes back to being a window of its own, still open and
        // in front of the window the user returns to.
        const bool shown = isVisible();
        const QPoint at = pos();
        watched->removeEventFilter(this);
        setParent(nullptr, Qt::Window);
        move(at);
        // The re-show is deferred to the event loop, after the modal's hide has been handled, so
        // that help comes up in front of the window the user returns to.
        if (shown)
            QTimer::singleShot(0, this, [this] {
                show();
                raise();
                activateWindow();
            });
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the window; Escape with modifiers goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showTopic(int context) {
    // Switches to the Contents tab before showing the topic.
    tabHelp_->setCurrentIndex(0);
    display(context, true);
}

void HelpWindow::showIndexTab() {
    // When nothing is shown yet, the first topic appears without a history entry. The keyword text
    // is then selected so that new typing replaces it.
    if (current_ == 0 && !document_.topics.isEmpty())
        display(document_.topics.first().context, false);
    tabHelp_->setCurrentIndex(1);
    txtKeyword_->setFocus();
    txtKeyword_->selectAll();
}

void HelpWindow::display(int context, bool remember) {
    const HelpTopic* topic = document_.topic(context);
    // An unknown context falls back to the first topic; with no topics at all, nothing changes.
    if (!topic && !document_.topics.isEmpty())
        topic = &document_.topics.first();
    if (!topic)
        return;
    // Example: with topic 10 shown, a link to 20 pushes 10 onto the history and enables Back.
    // Showing 10 again, or showing anything while remember is false, pushes nothing.
    if (remember && current_ != 0 && current_ != topic->context) {
        history_.append(current_);
        cmdBack_->setEnabled(true);
    }
    current_ = topic->context;
    // The title is escaped, but the body is inserted as HTML unchanged.
    txtTopic_->setHtml(QStringLiteral("<h2>") + topic->title.toHtmlEscaped() +
                       QStringLiteral("</h2>\n") + topic->body);
    for (int row = 0; row < lstTopics_->count(); ++row) {
        if (lstTopics_->item(row)->data(Qt::UserRole).toInt() == current_) {
            // Blocking the list's signals keeps the highlight change from being taken as a new
            // choice.
            const QSignalBlocker blocker(lstTopics_);
            lstTopics_->setCurrentRow(row);
        }
    }
}

void HelpWindow::followLink(const QUrl& url) {
    // A link with neither scheme nor path, such as "#42", is internal: its fragment is read as a
    // context number. A fragment that is not a number does nothing. Every other link goes to the
    // desktop's handler.
    if (url.scheme().isEmpty() && url.path().isEmpty()) {
        bool ok = false;
        const int context = url.fragment().toInt(&ok);
        if (ok)
            display(context, true);
        return;
    }
    QDesktopServices::openUrl(url);
}

void HelpWindow::showKeyword(QTreeWidgetItem* item) {
    if (item)
        display(item->data(0, Qt::UserRole).toInt(), true);
}

void HelpWindow::findKeyword(const QString& typed) {
    for (int row = 0; row < lstKeywords_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lstKeywords_->topLevelItem(row);
        // The first top-level keyword that starts with the trimmed text, ignoring case, becomes
        // current. Empty text matches the first row, and no match leaves the current item where it
        // was.
        if (item->text(0).startsWith(typed.trimmed(), Qt::CaseInsensitive)) {
            lstKeywords_->setCurrentItem(item);
            lstKeywords_->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void HelpWindow::goBack() {
    if (history_.isEmpty())
        return;
    // Going back is not itself remembered, so Back steps only backwards, and it is disabled once
    // the history runs out.
    display(history_.takeLast(), false);
    cmdBack_->setEnabled(!history_.isEmpty());
}

FileHelpViewer::FileHelpViewer(AppState& state, QString helpFile)
    : state_(state), helpFile_(std::move(helpFile)) {}

// The window is created without a parent, so the viewer deletes it. If the window is already gone,
// for instance destroyed with a modal it was lent to, the QPointer is null and the delete does
// nothing.
FileHelpViewer::~FileHelpViewer() { delete window_.data(); }

HelpWindow* FileHelpViewer::open() {
    // The file is read again on every open. If it cannot be read, no window is made or shown.
    std::optional<HelpDocument> document = readHelpFile(helpFile_);
    if (!document)
        return nullptr;
    // The window is centred only when it is first created; later opens leave it where the user put
    // it.
    if (!window_) {
        window_ = new HelpWindow;
        // Centred on the screen at its own size (the shared placement shrinks a window to its
        // smallest size first, far too small to read a topic in).
        if (const QScreen* screen = window_->screen()) {
            QRect frame(QPoint(), window_->size());
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->setDocument(std::move(*document));
    window_->bringForward();
    return window_.data();
}

void FileHelpViewer::showContents() {
    if (HelpWindow* window = open())
        window->showTopic(helpcontext::contents);
}

void FileHelpViewer::showIndex() {
    if (HelpWindow* window = open())
        window->showIndexTab();
}

void FileHelpViewer::showContext(int context) {
    // The context is stored in the state even when the help file cannot be read.
    state_.helpContext = context;
    if (HelpWindow* window = open())
        window->showTopic(context);
}

namespace {
const char* const kHelpContextProperty = "helpContext";
}

void setHelpContext(QWidget& widget, int context) {
    widget.setProperty(kHelpContextProperty, context);
}

int helpContextOf(const QWidget* widget) {
    // The nearest widget up the parent chain that carries a context wins. A null widget, or a
    // chain with no context, gives the contents topic.
    for (; widget; widget = widget->parentWidget()) {
        const QVariant context = widget->property(kHelpContextProperty);
        if (context.isValid())
            return context.toInt();
    }
    return helpcontext::contents;
}

F1Help::F1Help(HelpViewer& help) : help_(help) {
    // A filter on the application sees every object's events before they arrive.
    QCoreApplication::instance()->installEventFilter(this);
}

F1Help::~F1Help() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool F1Help::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets every other event through untouched.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // The focused widget is preferred. Failing that, the receiver is used if it is a widget;
    // otherwise the contents topic results. Returning true consumes F1, so no widget receives it.
    const QWidget* target = QApplication::focusWidget();
    if (!target)
        target = qobject_cast<const QWidget*>(watched);
    help_.showContext(helpContextOf(target));
    return true;
}

} // namespace brassmark
