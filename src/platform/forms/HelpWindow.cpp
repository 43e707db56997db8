/*
 * Reads a plain-text help file into topics and a keyword index, installs the shipped copy from the
 * embedded resources, and shows it in a two-pane window. parseHelpText splits the text at marker
 * lines. HelpWindow::setDocument fills the contents list and keyword tree, and display renders one
 * topic and keeps a back history of contexts. FileHelpViewer rereads the file on each request,
 * creating the window on first use and reusing it after that. It does nothing when the file cannot
 * be read or holds no topic. installF1Help binds F1 in a window to a fixed context.
 */
#include "platform/forms/HelpWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

// Outside the namespace: the resource initialiser is a global function.
static void initBrassmarkResources() { Q_INIT_RESOURCE(brassmark); }

namespace brassmark {

namespace {

// Compared with the word captured after "==" to tell the index section from a numbered topic.
const QString kIndexMarker = QStringLiteral("index");

// Returns nothing only when the file cannot be opened; a readable empty file gives an empty array.
std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Empty parts and parts that are not whole numbers are dropped: "12, x, 40,," gives 12 and 40.
QList<int> contextList(const QString& text) {
    QList<int> contexts;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int context = part.trimmed().toInt(&ok);
        if (ok)
            contexts << context;
    }
    return contexts;
}

} // namespace

// The first topic with that context, or nullptr. The pointer stays valid only until topics
// changes, as when setDocument replaces the document.
const HelpTopic* HelpDocument::topic(int context) const {
    for (const HelpTopic& t : topics)
        if (t.context == context)
            return &t;
    return nullptr;
}

// A marker line is "==", one or more spaces, then a number or "index", then the title. For
// example, "== 210 Main Window" starts topic 210 titled "Main Window". Lines before the first
// marker are skipped. A topic's body is kept as raw text, and display later renders it as HTML.
HelpDocument parseHelpText(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("^== +(\\d+|index)\\b *(.*)$"));
    HelpDocument document;
    enum class In { Heading, Topic, Index } in = In::Heading;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Every '\r' is removed, so files with CRLF line ends give the same lines as LF files.
        const QString trimmedEnd = QString(line).remove(QLatin1Char('\r'));
        const QRegularExpressionMatch match = marker.match(trimmedEnd);
        if (match.hasMatch()) {
            const QString title = match.captured(2).trimmed();
            // A later index marker switches back to index lines and replaces indexTitle.
            if (match.captured(1) == kIndexMarker) {
                in = In::Index;
                document.indexTitle = title;
            } else {
                in = In::Topic;
                // Repeated context numbers are kept as separate topics, but topic() only ever
                // finds the first one.
                document.topics.append({match.captured(1).toInt(), title, {}});
            }
            continue;
        }
        if (in == In::Topic) {
            // last() always exists here, because the Topic state is entered only just after a
            // topic has been appended.
            document.topics.last().body += trimmedEnd + QLatin1Char('\n');
        } else if (in == In::Index) {
            // The last colon splits the line, so a keyword may itself hold colons: "Pins: sizes:
            // 30, 31" gives keyword "Pins: sizes" with contexts 30 and 31. A line with no colon, a
            // leading colon, an empty keyword or no valid number is skipped.
            const qsizetype colon = trimmedEnd.lastIndexOf(QLatin1Char(':'));
            const QString keyword = trimmedEnd.left(colon).trimmed();
            if (colon > 0 && !keyword.isEmpty()) {
                const QList<int> contexts = contextList(trimmedEnd.mid(colon + 1));
                if (!contexts.isEmpty())
                    document.index.append({keyword, contexts});
            }
        }
    }
    // The sort ignores case and is stable, so keywords that differ only in case keep their file
    // order.
    std::stable_sort(document.index.begin(), document.index.end(),
                     [](const HelpKeyword& a, const HelpKeyword& b) {
                         return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0;
                     });
    return document;
}

// The file is decoded as UTF-8. A file that parses to no topic is treated as if it could not be
// read.
std::optional<HelpDocument> readHelpFile(const QString& path) {
    const std::optional<QByteArray> bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    HelpDocument document = parseHelpText(QString::fromUtf8(*bytes));
    if (document.topics.isEmpty())
        return std::nullopt;
    return document;
}

// The function-local static runs the resource initialiser once only, however often this is called.
void loadEmbeddedResources() {
    static const bool loaded = (initBrassmarkResources(), true);
    Q_UNUSED(loaded);
}

// The installed copy lives in the application's writable data folder, under the name
// Brassmark.hlp.
QString helpFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Brassmark.hlp");
}

// Returns true when an existing copy is kept or a new one is written. It returns false when the
// folder cannot be made or the file cannot be opened or committed. QSaveFile replaces the target
// only on commit, so a failed write leaves the old copy in place.
bool installHelpFile(const QString& target) {
    loadEmbeddedResources();
    const QResource shipped(QString::fromLatin1(kEmbeddedHelpFile));
    const QFileInfo installed(target);
    if (installed.exists()) {
        // The shipped file carries the time it was written; a copy at least as new stays. Without
        // that time, a copy that differs from the shipped text is replaced.
        const QDateTime shippedTime = shipped.lastModified();
        if (shippedTime.isValid() ? installed.lastModified() >= shippedTime
                                  : readAll(target) == shipped.uncompressedData())
            return true;
    }
    if (!QDir().mkpath(installed.absolutePath()))
        return false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(shipped.uncompressedData());
    if (!file.commit())
        return false;
    // The written copy is given the shipped time, so the time check in the next call keeps it. A
    // failure to set that time is not reported.
    if (shipped.lastModified().isValid()) {
        QFile written(target);
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(shipped.lastModified(), QFileDevice::FileModificationTime);
    }
    return true;
}

// Qt::Window makes this a top-level window even when it has a parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Brassmark Help"));
    // Help open beside the program must not keep it running once its own windows have closed.
    setAttribute(Qt::WA_QuitOnClose, false);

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
    // With link opening off, clicks reach followLink through anchorClicked instead of the browser
    // loading them itself.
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

    // A click on an item can fire both itemClicked and itemActivated. The second call shows the
    // same context again, and display adds no history entry for that.
    connect(lstTopics_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { display(item->data(Qt::UserRole).toInt(), true); });
    connect(lstTopics_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { display(item->data(Qt::UserRole).toInt(), true); });
    connect(lstKeywords_, &QTreeWidget::itemActivated, this, &HelpWindow::showKeyword);
    connect(lstKeywords_, &QTreeWidget::itemDoubleClicked, this, &HelpWindow::showKeyword);
    connect(txtKeyword_, &QLineEdit::textEdited, this, &HelpWindow::findKeyword);
    // Return and Display both show the keyword item that findKeyword last made current.
    connect(txtKeyword_, &QLineEdit::returnPressed, this,
            [this] { showKeyword(lstKeywords_->currentItem()); });
    connect(cmdDisplay_, &QPushButton::clicked, this,
            [this] { showKeyword(lstKeywords_->currentItem()); });
    connect(txtTopic_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(cmdBack_, &QPushButton::clicked, this, &HelpWindow::goBack);
}

// Replaces the document, rebuilds both lists, and forgets the history. current_ 0 stands for
// nothing shown yet. A keyword none of whose contexts has a topic is left out, and a keyword item
// opens the first of its topics that exists.
void HelpWindow::setDocument(HelpDocument document) {
    document_ = std::move(document);
    lstTopics_->clear();
    for (const HelpTopic& topic : document_.topics) {
        auto* item = new QListWidgetItem(topic.title, lstTopics_);
        item->setData(Qt::UserRole, topic.context);
    }
    // A keyword that leads to several topics lists their titles under it.
    lstKeywords_->clear();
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
    // The first keyword is preselected so that Display works before anything is typed.
    if (lstKeywords_->topLevelItemCount() > 0)
        lstKeywords_->setCurrentItem(lstKeywords_->topLevelItem(0));
    history_.clear();
    cmdBack_->setEnabled(false);
    current_ = 0;
}

// Switches to the Contents tab and records the move in the back history.
void HelpWindow::showTopic(int context) {
    tabHelp_->setCurrentIndex(0);
    display(context, true);
}

// When nothing has been shown yet, the first topic fills the pane without entering the history, so
// the topic pane is not blank beside the index.
void HelpWindow::showIndexTab() {
    if (current_ == 0 && !document_.topics.isEmpty())
        display(document_.topics.first().context, false);
    tabHelp_->setCurrentIndex(1);
    txtKeyword_->setFocus();
    txtKeyword_->selectAll();
}

// An unknown context falls back to the first topic, and with no topics nothing happens. History
// grows only when remember is set, a topic is already shown and the new one differs. Example:
// showing 10, then following a link to 210, leaves [10] in the history; Back then shows 10 and
// empties it.
void HelpWindow::display(int context, bool remember) {
    const HelpTopic* topic = document_.topic(context);
    if (!topic && !document_.topics.isEmpty())
        topic = &document_.topics.first();
    if (!topic)
        return;
    if (remember && current_ != 0 && current_ != topic->context) {
        history_.append(current_);
        cmdBack_->setEnabled(true);
    }
    current_ = topic->context;
    txtTopic_->setHtml(QStringLiteral("<h2>") + topic->title.toHtmlEscaped() +
                       QStringLiteral("</h2>\n") + topic->body);
    // Signals are blocked while the matching row is selected, so the change of row does not feed
    // back into the list's own signals.
    for (int row = 0; row < lstTopics_->count(); ++row) {
        if (lstTopics_->item(row)->data(Qt::UserRole).toInt() == current_) {
            const QSignalBlocker blocker(lstTopics_);
            lstTopics_->setCurrentRow(row);
        }
    }
}

// A link such as "#210" has no scheme and no path, so its fragment is read as a context. A
// fragment that is not a number does nothing. Any other link goes to the desktop's handler.
void HelpWindow::followLink(const QUrl& url) {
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

// Selects and scrolls to the first top-level keyword that starts with the trimmed text, ignoring
// case. Empty text matches the first keyword, and no match leaves the selection where it was.
void HelpWindow::findKeyword(const QString& typed) {
    for (int row = 0; row < lstKeywords_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lstKeywords_->topLevelItem(row);
        if (item->text(0).startsWith(typed.trimmed(), Qt::CaseInsensitive)) {
            lstKeywords_->setCurrentItem(item);
            lstKeywords_->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// remember is false so that going back does not push the topic being left.
void HelpWindow::goBack() {
    if (history_.isEmpty())
        return;
    display(history_.takeLast(), false);
    cmdBack_->setEnabled(!history_.isEmpty());
}

FileHelpViewer::FileHelpViewer(AppState& state, QString helpFile)
    : state_(state), helpFile_(std::move(helpFile)) {}

FileHelpViewer::~FileHelpViewer() = default;

// The file is read again on every call, so a newly installed copy shows at once. On failure, any
// window already open is left as it was. The window is placed on screen only when it is first
// made.
HelpWindow* FileHelpViewer::open() {
    std::optional<HelpDocument> document = readHelpFile(helpFile_);
    if (!document)
        return nullptr;
    if (!window_) {
        window_ = std::make_unique<HelpWindow>();
        // Centred on the screen at its own size (the shared placement shrinks a window to its
        // smallest size first, far too small to read a topic in).
        if (const QScreen* screen = window_->screen()) {
            QRect frame(QPoint(), window_->size());
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->setDocument(std::move(*document));
    window_->show();
    window_->raise();
    window_->activateWindow();
    return window_.get();
}

void FileHelpViewer::showContents() {
    if (HelpWindow* window = open())
        window->showTopic(helpcontext::contents);
}

void FileHelpViewer::showIndex() {
    if (HelpWindow* window = open())
        window->showIndexTab();
}

// The context is recorded even when the file cannot be read; showContents and showIndex record
// none.
void FileHelpViewer::showContext(int context) {
    state_.helpContext = context;
    if (HelpWindow* window = open())
        window->showTopic(context);
}

// The shortcut is owned by the window and fires while that window is active. help is captured by
// reference, so it must outlive the window.
void installF1Help(QWidget& window, HelpViewer& help, int context) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window,
                     [&help, context] { help.showContext(context); });
}

} // namespace brassmark
