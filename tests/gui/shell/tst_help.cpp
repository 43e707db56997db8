/*
 * Tests the help system: the text format of help files and its parser, the help file embedded in
 * the program, and installing that file beside the database. It also covers the FileHelpViewer
 * window and the F1 key filter. The small text kSmallHelp drives the parser and viewer tests. The
 * shipped file, read from embedded resources, is checked for a topic per window, links that
 * resolve and an index that reaches every topic. Viewer tests write a file into dir_, build a
 * FileHelpViewer over it and drive its window through named child controls. F1 tests install an
 * F1Help filter over a RecordingHelp, or over a real viewer, and check which context numbers reach
 * it.
 */
#include "create/CreateSystemDialog.h"
#include "create/Entries.h"
#include "create/GenerateSystem.h"
#include "pinning/PinSizesDialog.h"
#include "platform/HelpWindow.h"
#include "shell/AboutDialog.h"
#include "shell/CompanyInfoDialog.h"
#include "shell/ExitDialog.h"
#include "shell/LicenseDialog.h"
#include "shell/OpenSystemDialog.h"
#include "shell/WelcomeDialog.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/DepartmentsDialog.h"
#include "tracking/DoorsWindow.h"
#include "tracking/FindKeyDialog.h"
#include "tracking/KeyControlWindow.h"
#include "tracking/KeyUsersWindow.h"
#include "users/LogOnDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// A minimal help file. Text before the first "== number title" line is dropped, and each such line
// opens a topic whose body runs up to the next marker. The "== index" section holds "keyword:
// context, context" lines. Topic 1 links to 20 through "#20", and "company name" names two topics
// in the order 190, 1.
const QString kSmallHelp = QStringLiteral("A heading for the editor, not shown.\n"
                                          "== 1 Contents\n"
                                          "<p>See <a href=\"#20\">users</a>.</p>\n"
                                          "== 20 Key users\n"
                                          "<p>People who hold keys.</p>\n"
                                          "== 190 Company\n"
                                          "<p>Your company.</p>\n"
                                          "== index Keyword Index\n"
                                          "key users: 20\n"
                                          "company name: 190, 1\n");

// Returns the full path. A failed open or a short write ends the run, so no test ever reads a
// partly written file.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Registers the embedded resources first, because kEmbeddedHelpFile is read from them. A file that
// cannot be read ends the run rather than failing one check.
HelpDocument shipped() {
    loadEmbeddedResources();
    std::optional<HelpDocument> document = readHelpFile(QString::fromLatin1(kEmbeddedHelpFile));
    if (!document)
        qFatal("the shipped help file cannot be read");
    return *document;
}

// Collects every href="#N" number in document order, duplicates included. For kSmallHelp's
// contents body this gives {20}; hrefs not of the form "#digits" are skipped.
QList<int> linkedTopics(const QString& html) {
    static const QRegularExpression link(QStringLiteral("href=\"#(\\d+)\""));
    QList<int> contexts;
    for (const QRegularExpressionMatch& m : link.globalMatch(html))
        contexts << m.captured(1).toInt();
    return contexts;
}

// Lists visible top-level widgets, so a test can prove that nothing, not even a message box,
// appeared.
QList<QWidget*> visibleWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

} // namespace

// state_ is reset before each test. dir_ lives as long as the test object, so files from different
// tests share it and use distinct names.
class TestHelp : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    AppState state_;

    // A missing control ends the run instead of returning null.
    template <typename T> T* child(HelpWindow* window, const char* name) {
        T* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

private Q_SLOTS:
    void init() { state_ = AppState{}; }

    // The help file format --------------------------------------------------------------

    void parsesTopicsAndIndex_data() {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CRLF") << "\r\n";
    }
    void parsesTopicsAndIndex() {
        QFETCH(QString, lineEnd);
        // Every line end is rewritten, so a CRLF file must parse the same way and leave no '\r' in
        // any body.
        const HelpDocument document =
            parseHelpText(QString(kSmallHelp).replace(QStringLiteral("\n"), lineEnd));
        // Three topics: the index section is not counted as a topic, and the leading heading line
        // is dropped.
        QCOMPARE(document.topics.size(), 3);
        QCOMPARE(document.topics.first().context, 1);
        QCOMPARE(document.topics.first().title, QStringLiteral("Contents"));
        QVERIFY(!document.topics.first().body.contains(QStringLiteral("heading")));
        QVERIFY(!document.topics.first().body.contains(QLatin1Char('\r')));
        QCOMPARE(document.topic(20)->title, QStringLiteral("Key users"));
        QCOMPARE(document.topic(20)->body.trimmed(),
                 QStringLiteral("<p>People who hold keys.</p>"));
        // topic returns null for a number that has no topic.
        QVERIFY(!document.topic(99));
        QCOMPARE(document.indexTitle, QStringLiteral("Keyword Index"));
        QCOMPARE(document.index.size(), 2);
        QCOMPARE(document.index[0].keyword, QStringLiteral("company name")); // sorted
        // The contexts keep the order written in the file; only the keywords are sorted.
        QCOMPARE(document.index[0].contexts, (QList<int>{190, 1}));
        QCOMPARE(document.index[1].contexts, QList<int>{20});
    }

    void textWithoutTopicsIsNoHelpFile_data() {
        // No row holds a "== number title" topic marker: an empty file, a line of three equals
        // signs, raw bytes, and an index with no topic.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("just some notes\n=== not a marker\n");
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10);
        QTest::newRow("index only") << QByteArray("== index Index\nkeys: 1\n");
    }
    void textWithoutTopicsIsNoHelpFile() {
        QFETCH(QByteArray, bytes);
        // Each must make readHelpFile return no document at all, not an empty one.
        QVERIFY(!readHelpFile(write(dir_, QStringLiteral("notes.hlp"), bytes)));
    }

    // The shipped help file -------------------------------------------------------------

    void everyWindowHasItsTopic_data() {
        QTest::addColumn<int>("context");
        // Each row is a context number some window asks for; the row name says which windows.
        QTest::newRow("main window Contents and Index; doors") << 10;
        QTest::newRow("key users") << 20;
        QTest::newRow("key control") << 25;
        QTest::newRow("create dialog") << 70;
        QTest::newRow("departments") << 80;
        QTest::newRow("find key or user") << 110;
        QTest::newRow("keys by user report") << 150;
        QTest::newRow("key issue charts; doors by key") << 160;
        QTest::newRow("company dialog") << 190;
        QTest::newRow("main window Help button") << 210;
        QTest::newRow("program users and permissions") << 290;
        QTest::newRow("pinning charts") << 300;
        QTest::newRow("pin sizes") << 370;
    }
    void everyWindowHasItsTopic() {
        QFETCH(int, context);
        const HelpDocument document = shipped();
        const HelpTopic* topic = document.topic(context);
        QVERIFY2(topic, qPrintable(QString::number(context)));
        QVERIFY(!topic->title.isEmpty());
        // A real description, not a stub.
        QVERIFY2(QString(topic->body)
                         .remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                         .simplified()
                         .size() > 400,
                 qPrintable(topic->title));
    }

    void shippedFileHangsTogether() {
        const HelpDocument document = shipped();
        // The first topic must carry the contents number.
        QCOMPARE(document.topics.first().context, helpcontext::contents);

        // Gathers topic numbers one by one to catch any repeat, and checks at the same time that
        // each link in each body leads to an existing topic.
        QSet<int> seen;
        for (const HelpTopic& topic : document.topics) {
            QVERIFY2(!seen.contains(topic.context), qPrintable(topic.title)); // numbers unique
            seen.insert(topic.context);
            for (const int target : linkedTopics(topic.body))
                QVERIFY2(document.topic(target),
                         qPrintable(topic.title + QStringLiteral(" links to ") +
                                    QString::number(target)));
        }
        // The contents leads to every other topic.
        const QList<int> fromContents = linkedTopics(document.topics.first().body);
        // mid(1) skips the contents itself, which need not link to itself.
        for (const HelpTopic& topic : document.topics.mid(1))
            QVERIFY2(fromContents.contains(topic.context), qPrintable(topic.title));

        // At least 40 keywords, each pointing only at existing topics. After that, every topic but
        // the contents must appear under some keyword.
        QVERIFY(document.index.size() >= 40);
        for (const HelpKeyword& keyword : document.index)
            for (const int target : keyword.contexts)
                QVERIFY2(document.topic(target), qPrintable(keyword.keyword));
        for (const HelpTopic& topic : document.topics.mid(1)) {
            const bool indexed = std::any_of(
                document.index.cbegin(), document.index.cend(),
                [&](const HelpKeyword& k) { return k.contexts.contains(topic.context); });
            QVERIFY2(indexed, qPrintable(topic.title + QStringLiteral(" is not in the index")));
        }
    }

    void everyNamedTopicExists() {
        const HelpDocument document = shipped();
        // Each listed helpcontext constant must have a topic in the shipped file, so a window
        // asking for one is never left without it.
        for (const int context : {helpcontext::contents,
                                  helpcontext::startingAndLogOn,
                                  helpcontext::doors,
                                  helpcontext::keyUsers,
                                  helpcontext::keyControl,
                                  helpcontext::openingSystems,
                                  helpcontext::createSystem,
                                  helpcontext::departments,
                                  helpcontext::findKeyOrUser,
                                  helpcontext::printing,
                                  helpcontext::keysByUserReport,
                                  helpcontext::keyIssueAndDoorsReports,
                                  helpcontext::companyInfo,
                                  helpcontext::mainWindow,
                                  helpcontext::pageView,
                                  helpcontext::labellingKeys,
                                  helpcontext::quickLists,
                                  helpcontext::programUsers,
                                  helpcontext::autoLogoff,
                                  helpcontext::pinningCharts,
                                  helpcontext::pinSizes,
                                  helpcontext::exitAboutLicense,
                                  helpcontext::masterKeyingTerms})
            QVERIFY2(document.topic(context), qPrintable(QString::number(context)));
    }

    // Installing beside the database ----------------------------------------------------

    void installWritesTheShippedFile_data() {
        QTest::addColumn<QByteArray>("before"); // empty: no file yet
        QTest::addColumn<QDateTime>("stamped");
        QTest::addColumn<bool>("replaced");
        // Three rows: no file at all, a file with an old timestamp that install must replace, and
        // a file stamped five years ahead that install must keep.
        QTest::newRow("missing") << QByteArray() << QDateTime() << true;
        QTest::newRow("older") << QByteArray("== 1 Old\nold\n")
                               << QDateTime(QDate(2001, 1, 1), QTime(0, 0)) << true;
        QTest::newRow("newer, put there by hand")
            << QByteArray("== 1 Local\nlocal notes\n") << QDateTime::currentDateTime().addYears(5)
            << false;
    }
    void installWritesTheShippedFile() {
        QFETCH(QByteArray, before);
        QFETCH(QDateTime, stamped);
        QFETCH(bool, replaced);
        loadEmbeddedResources();
        QTemporaryDir dir;
        // The folders in this path do not exist yet, so in the "missing" row installHelpFile must
        // create them itself.
        const QString target = dir.filePath(QStringLiteral("data/Brassmark/Brassmark.hlp"));
        if (!before.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
            QVERIFY(file.flush()); // before the time is set, or the write would reset it
            QVERIFY(file.setFileTime(stamped, QFileDevice::FileModificationTime));
        }
        QVERIFY(installHelpFile(target));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        // The file is replaced exactly when its content now equals the embedded resource. A kept
        // file must be byte-for-byte what was written before.
        QCOMPARE(now == QResource(QString::fromLatin1(kEmbeddedHelpFile)).uncompressedData(),
                 replaced);
        if (!replaced)
            QCOMPARE(now, before);
        QVERIFY(QFileInfo(target).isWritable()); // a later version can replace it
        QVERIFY(installHelpFile(target));        // and a second start-up leaves it be
    }

    void helpFileLivesBesideTheDatabase() {
        // The help file sits in the default database's folder under the name Brassmark.hlp.
        QCOMPARE(QFileInfo(helpFilePath()).fileName(), QStringLiteral("Brassmark.hlp"));
        QCOMPARE(QFileInfo(helpFilePath()).absolutePath(),
                 QFileInfo(defaultDatabasePath()).absolutePath());
    }

    // The viewer -------------------------------------------------------------------------

    void viewerOpensTheRequestedTopic() {
        FileHelpViewer viewer(state_, write(dir_, QStringLiteral("a.hlp"), kSmallHelp.toUtf8()));
        // showContext records the number in state_.helpContext, opens the window and selects the
        // topic in the list. The list's 3 entries are kSmallHelp's three topics.
        viewer.showContext(190);
        HelpWindow* window = viewer.window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(state_.helpContext, 190);
        QCOMPARE(window->currentTopic(), 190);
        QVERIFY(child<QTextBrowser>(window, "txtTopic")
                    ->toPlainText()
                    .contains(QStringLiteral("Your company.")));
        QCOMPARE(child<QListWidget>(window, "lstTopics")->count(), 3);
        QCOMPARE(child<QListWidget>(window, "lstTopics")->currentItem()->text(),
                 QStringLiteral("Company"));

        viewer.showContext(20); // the same window, another topic
        // A later request reuses the existing window rather than opening another.
        QCOMPARE(viewer.window(), window);
        QCOMPARE(window->currentTopic(), 20);
        QCOMPARE(state_.helpContext, 20);

        viewer.showContext(4242); // a number without a topic opens the contents
        QCOMPARE(window->currentTopic(), 1);
        // state_ keeps 4242, the number asked for, even though topic 1 is what is shown.
        QCOMPARE(state_.helpContext, 4242);
    }

    // Help asked for from a modal window (a chart, a dialog) opens in front of it and takes
    // input there (a child window of the modal one is never blocked by it); when that window
    // closes help stays open, in front; Escape closes it.
    void helpOverAModalWindow() {
        FileHelpViewer viewer(state_, write(dir_, QStringLiteral("m.hlp"), kSmallHelp.toUtf8()));
        QDialog chart;
        HelpWindow* during = nullptr;
        QWidget* parentDuring = nullptr;
        bool shownDuring = false;
        // Runs only once chart's exec loop is going, so chart is modal at that point. The lambda
        // records what it sees and then closes chart.
        QTimer::singleShot(0, &chart, [&] {
            viewer.showContext(190);
            during = viewer.window();
            // A modal window blocks every window but its own children.
            parentDuring = during ? during->parentWidget() : nullptr;
            shownDuring = during && during->isVisible() && during->isWindow();
            chart.accept();
        });
        chart.exec();
        QVERIFY(during);
        // While the chart was modal, the help window was its child, and so the chart did not block
        // it.
        QCOMPARE(parentDuring, static_cast<QWidget*>(&chart));
        QVERIFY(shownDuring);
        // Lets pending events run; after that the help window must have no parent and still be
        // visible.
        QCoreApplication::processEvents();
        QCOMPARE(viewer.window(), during);
        QCOMPARE(during->parentWidget(), nullptr); // its own window again, not closed with it
        QVERIFY(during->isVisible());
        // The same laptop height limit that f1InEveryWindow applies to every window.
        QVERIFY(during->frameGeometry().height() <= 768 - 60);
        QTest::keyClick(during, Qt::Key_Escape);
        QVERIFY(!during->isVisible());
    }

    void viewerContentsAndIndex() {
        FileHelpViewer viewer(state_, write(dir_, QStringLiteral("b.hlp"), kSmallHelp.toUtf8()));
        // A context set by the caller beforehand, which showIndex must not overwrite.
        state_.helpContext = 10;
        viewer.showIndex();
        HelpWindow* window = viewer.window();
        QVERIFY(window);
        auto* tabs = child<QTabWidget>(window, "tabHelp");
        // showIndex switches the tabs to the second page, the keyword list.
        QCOMPARE(tabs->currentIndex(), 1);
        auto* keywords = child<QTreeWidget>(window, "lstKeywords");
        QStringList entries;
        for (QTreeWidgetItemIterator it(keywords); *it; ++it)
            entries << QString((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
        // Sorted; a keyword of several topics lists their titles under it.
        QCOMPARE(entries, (QStringList{QStringLiteral("company name"), QStringLiteral("  Company"),
                                       QStringLiteral("  Contents"), QStringLiteral("key users")}));
        QCOMPARE(state_.helpContext, 10); // the caller's number is left alone

        // Typing the first letters finds the keyword; Enter shows its topic.
        auto* typed = child<QLineEdit>(window, "txtKeyword");
        QTest::keyClicks(typed, QStringLiteral("KEY"));
        // Matching ignores case: "KEY" selects "key users".
        QCOMPARE(keywords->currentItem()->text(0), QStringLiteral("key users"));
        QTest::keyClick(typed, Qt::Key_Return);
        QCOMPARE(window->currentTopic(), 20);

        // Of a keyword with several topics, the one chosen under it is shown.
        keywords->setCurrentItem(keywords->topLevelItem(0)->child(0));
        QTest::mouseClick(child<QPushButton>(window, "cmdDisplay"), Qt::LeftButton);
        QCOMPARE(window->currentTopic(), 190);

        // showContents goes back to the first tab and shows topic 1.
        viewer.showContents();
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(window->currentTopic(), 1);
    }

    void linksAndBack() {
        FileHelpViewer viewer(state_, write(dir_, QStringLiteral("c.hlp"), kSmallHelp.toUtf8()));
        viewer.showContents();
        HelpWindow* window = viewer.window();
        auto* browser = child<QTextBrowser>(window, "txtTopic");
        auto* back = child<QPushButton>(window, "cmdBack");
        QVERIFY(!back->isEnabled());
        // Emitting anchorClicked directly plays a click on the "#20" link in topic 1.
        Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("#20")));
        QCOMPARE(window->currentTopic(), 20);
        QVERIFY(back->isEnabled());
        // Back returns to topic 1 and, with no history left, disables itself again.
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(window->currentTopic(), 1);
        QVERIFY(!back->isEnabled());
    }

    // A help file that is missing, unreadable or not a help file shows nothing and says nothing.
    void brokenHelpFileIsIgnoredSilently_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("not a help file") << "junk";
    }
    void brokenHelpFileIsIgnoredSilently() {
        QFETCH(QString, kind);
        // The default path names a file that is never created, which is the "missing" row.
        QString path = dir_.filePath(QStringLiteral("nothing-here.hlp"));
        if (kind == QLatin1String("folder")) {
            path = dir_.filePath(QStringLiteral("folder.hlp"));
            // A folder named like a help file.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("junk")) {
            // Twelve bytes that are not help text.
            path = write(dir_, QStringLiteral("junk.hlp"), QByteArray("PK\x03\x04 zipped", 12));
        }
        // Checked beforehand, so the later check can only be about windows this viewer might have
        // opened.
        QVERIFY(visibleWindows().isEmpty());
        FileHelpViewer viewer(state_, path);
        viewer.showContext(190);
        viewer.showContents();
        viewer.showIndex();
        QVERIFY(!viewer.window());
        QVERIFY(visibleWindows().isEmpty()); // no help window and no message box
        // state_ still records the asked number even though nothing is shown.
        QCOMPARE(state_.helpContext, 190);
    }

    // F1 ------------------------------------------------------------------------------------

    // One filter for the whole program: the focused widget's topic, else its nearest parent's
    // (a message box takes its window's), else the contents.
    void f1AsksForTheFocusedWindowsTopic_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("context");
        QTest::newRow("a box of the window") << "box" << helpcontext::companyInfo;
        QTest::newRow("a part with its own topic") << "part" << helpcontext::pageView;
        QTest::newRow("a message box over it") << "message" << helpcontext::companyInfo;
        QTest::newRow("a window without a topic") << "plain" << helpcontext::contents;
    }
    void f1AsksForTheFocusedWindowsTopic() {
        QFETCH(QString, focus);
        QFETCH(int, context);
        RecordingHelp help;
        F1Help f1(help);
        QDialog window;
        // The dialog and the edit named part each set a context. The edit named box sets none, so
        // F1 there must reach the dialog's context.
        setHelpContext(window, helpcontext::companyInfo);
        auto* box = new QLineEdit(&window);
        auto* part = new QLineEdit(&window);
        // Moved so the two edits do not overlap.
        part->move(0, 40);
        setHelpContext(*part, helpcontext::pageView);
        QDialog plain;
        auto* plainBox = new QLineEdit(&plain);
        // Only the window under test is shown, and it must be active before focus and keys are
        // sent.
        QWidget* target = focus == QLatin1String("plain") ? &plain : &window;
        target->show();
        QVERIFY(QTest::qWaitForWindowActive(target));
        QWidget* focused = focus == QLatin1String("part")    ? part
                           : focus == QLatin1String("plain") ? plainBox
                                                             : box;
        if (focus == QLatin1String("message")) {
            // A child dialog with no context of its own, playing a message box. F1 inside it must
            // reach companyInfo through its parent.
            auto* message = new QDialog(&window);
            focused = new QLineEdit(message);
            message->show();
            QVERIFY(QTest::qWaitForWindowActive(message));
        }
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_F1);
        QCOMPARE(help.contexts, QList<int>{context});
        QTest::keyClick(focused, Qt::Key_F1, Qt::ShiftModifier); // not F1 itself
        QCOMPARE(help.contexts.size(), 1);
    }

    // Every window names its topic, so that F1 in it shows that topic; and it fits a laptop.
    void f1InEveryWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("context");
        QTest::newRow("log-on") << "frmLogon" << helpcontext::startingAndLogOn;
        QTest::newRow("welcome") << "frmFirst" << helpcontext::startingAndLogOn;
        QTest::newRow("company") << "frmCompanyInfo" << helpcontext::companyInfo;
        QTest::newRow("open") << "frmOpenFile" << helpcontext::openingSystems;
        QTest::newRow("create") << "frmCreateFile" << helpcontext::createSystem;
        QTest::newRow("pin sizes") << "frmManufacturer" << helpcontext::pinSizes;
        QTest::newRow("about") << "frmAbout" << helpcontext::exitAboutLicense;
        QTest::newRow("exit") << "frmExit" << helpcontext::exitAboutLicense;
        QTest::newRow("licence") << "frmLicense" << helpcontext::exitAboutLicense;
        QTest::newRow("doors") << "frmDoors" << helpcontext::doors;
        QTest::newRow("key users") << "frmKeyUsers" << helpcontext::keyUsers;
        QTest::newRow("key control") << "frmKeyControl" << helpcontext::keyControl;
        QTest::newRow("departments") << "frmDepartments" << helpcontext::departments;
        QTest::newRow("find") << "frmFindKey" << helpcontext::findKeyOrUser;
    }
    void f1InEveryWindow() {
        QFETCH(QString, window);
        QFETCH(int, context);
        TempDatabase temp;
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        // A generated system, so windows that work on one have data; its id becomes
        // state_.currentSystem.
        const int system = generateSystem(temp.db(), entries);
        ScriptedPrompter prompter;
        RecordingHelp help;
        FixedClock clock;
        ScriptedRandom random;
        RecordingPrinter printer;
        const Services services{prompter, help, clock, random, printer};
        F1Help f1(help);
        state_ = AppState{};
        // Full permissions with the generated system as current, for the windows that read either
        // from the state.
        state_.permissions = Permissions::all();
        state_.currentSystem = system;
        std::unique_ptr<QWidget> shown;
        // Builds the window named by the row. A name with no branch leaves shown null, and the
        // check below then fails.
        if (window == QLatin1String("frmLogon"))
            shown = std::make_unique<LogOnDialog>(temp.db(), state_, services);
        else if (window == QLatin1String("frmFirst"))
            shown = std::make_unique<WelcomeDialog>(WelcomeDialog::Password::ChooseNow, prompter);
        else if (window == QLatin1String("frmCompanyInfo"))
            shown = std::make_unique<CompanyInfoDialog>(temp.db(), state_, services);
        else if (window == QLatin1String("frmOpenFile"))
            shown = std::make_unique<OpenSystemDialog>(temp.db(), state_, services);
        else if (window == QLatin1String("frmCreateFile"))
            shown = std::make_unique<CreateSystemDialog>(temp.db(), state_, services);
        else if (window == QLatin1String("frmManufacturer"))
            shown = std::make_unique<PinSizesDialog>(temp.db(), state_, prompter, help);
        else if (window == QLatin1String("frmAbout"))
            shown = std::make_unique<AboutDialog>(temp.db(), state_, services);
        else if (window == QLatin1String("frmExit"))
            shown = std::make_unique<ExitDialog>(state_);
        else if (window == QLatin1String("frmLicense"))
            shown = std::make_unique<LicenseDialog>(state_);
        else if (window == QLatin1String("frmDoors"))
            shown = std::make_unique<DoorsWindow>(temp.db(), state_, prompter, help);
        else if (window == QLatin1String("frmKeyUsers"))
            shown = std::make_unique<KeyUsersWindow>(temp.db(), state_, services);
        else if (window == QLatin1String("frmKeyControl"))
            shown = std::make_unique<KeyControlWindow>(temp.db(), state_, services);
        else if (window == QLatin1String("frmDepartments"))
            shown = std::make_unique<DepartmentsDialog>(temp.db(), state_, services);
        else if (window == QLatin1String("frmFindKey"))
            shown = std::make_unique<FindKeyDialog>(temp.db(), state_, prompter, help);
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), window);
        shown->show();
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        // F1 goes to the focused widget, or to the window itself when nothing inside it holds
        // focus.
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : shown.get();
        QTest::keyClick(focused, Qt::Key_F1);
        QCOMPARE(help.contexts, QList<int>{context});
        // No window may prompt, on opening or on F1, without a scripted answer.
        QCOMPARE(prompter.unexpected, 0);
        // Every window also fits a 1366 x 768 laptop screen, less a panel and its title bar.
        const QSize size = shown->frameGeometry().size();
        QVERIFY2(size.width() <= 1366 && size.height() <= 768 - 60,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void f1InTheCompanyDialogOpensItsTopic() {
        QTemporaryDir dir;
        const QString helpFile = dir.filePath(QStringLiteral("Brassmark.hlp"));
        loadEmbeddedResources();
        // The shipped file is installed into a temp folder, so the viewer reads genuine help.
        QVERIFY(installHelpFile(helpFile));
        TempDatabase temp;
        ScriptedPrompter prompter;
        FixedClock clock;
        ScriptedRandom random;
        RecordingPrinter printer;
        FileHelpViewer viewer(state_, helpFile);
        // One viewer serves both the F1 filter and the dialog's services, so F1 reaches a real
        // help window.
        F1Help f1(viewer);
        CompanyInfoDialog company(temp.db(), state_,
                                  Services{prompter, viewer, clock, random, printer});
        company.show();
        QVERIFY(QTest::qWaitForWindowActive(&company));
        QTest::keyClick(&company, Qt::Key_F1);
        QVERIFY(viewer.window());
        QCOMPARE(viewer.window()->currentTopic(), 190);
        QCOMPARE(state_.helpContext, 190);
        QVERIFY(company.isVisible()); // help stands beside the dialog, it does not replace it
        QVERIFY(prompter.asked.isEmpty());
    }
};

// Supplies main for this class. The moc include is needed because TestHelp declares Q_OBJECT
// inside a .cpp file.
BRASSMARK_TEST_MAIN(TestHelp)
#include "tst_help.moc"
