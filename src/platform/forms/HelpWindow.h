#pragma once

#include "platform/AppState.h"
#include "platform/Help.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace brassmark {

// The help file, Brassmark.hlp, is one UTF-8 text file of topics:
//
//   anything before the first marker is a heading for whoever edits the file and is not shown
//   == <context number> <title>      starts a topic; its body, up to the next marker, is HTML
//   == index <title>                 starts the keyword index: one line per keyword,
//                                    "keyword: 20, 150" names the topics it leads to
//
// The first topic is the contents. A link <a href="#150">...</a> in a body opens topic 150;
// links with a scheme (https:, mailto:) go to the desktop's browser or mail program. Windows ask
// for topics by the context numbers below; a number without a topic opens the contents.
namespace helpcontext {
inline constexpr int contents = 1;
inline constexpr int startingAndLogOn = 2;
inline constexpr int doors = 10;
inline constexpr int keyUsers = 20;
inline constexpr int openingSystems = 30;
inline constexpr int createSystem = 70;
inline constexpr int departments = 80;
inline constexpr int findKeyOrUser = 110;
inline constexpr int printing = 140;
inline constexpr int keysByUserReport = 150;
inline constexpr int keyIssueAndDoorsReports = 160;
inline constexpr int companyInfo = 190;
inline constexpr int mainWindow = 210;
inline constexpr int pageView = 220;
inline constexpr int labellingKeys = 230;
inline constexpr int quickLists = 240;
inline constexpr int programUsers = 290;
inline constexpr int autoLogoff = 295;
inline constexpr int pinningCharts = 300;
inline constexpr int pinSizes = 370;
inline constexpr int exitAboutLicense = 400;
inline constexpr int masterKeyingTerms = 500;
} // namespace helpcontext

struct HelpTopic {
    int context = 0;
    QString title;
    QString body; // HTML
};

struct HelpKeyword {
    QString keyword;
    QList<int> contexts;
};

struct HelpDocument {
    QList<HelpTopic> topics; // in file order; the first is the contents
    QString indexTitle;
    QList<HelpKeyword> index; // sorted by keyword, without regard to case
    const HelpTopic* topic(int context) const;
};

// Reads the help file format above. A text without a topic gives an empty document.
HelpDocument parseHelpText(const QString& text);
// Nothing when the file cannot be read or holds no topic.
std::optional<HelpDocument> readHelpFile(const QString& path);

// The copy of the help file shipped inside the program.
inline constexpr const char* kEmbeddedHelpFile = ":/help/Brassmark.hlp";
// The help file beside the database: the user's data folder + "/Brassmark.hlp".
QString helpFilePath();
// Start-up: writes the shipped help file to `target` when the file there is missing or older
// than the shipped one; a newer file (put there by hand) is kept. Returns whether a help file is
// in place; failures are not reported, as help never stops the program.
bool installHelpFile(const QString& target = helpFilePath());

// Makes the resources compiled into the window library (help file, licence) readable; the
// library is static, so nothing else would pull them into the program.
void loadEmbeddedResources();

// The help window: the list of topics and the keyword index beside the topic shown.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void setDocument(HelpDocument document);
    // Shows the topic; an unknown number shows the contents.
    void showTopic(int context);
    void showIndexTab();
    int currentTopic() const { return current_; }

private:
    void followLink(const QUrl& url);
    void showKeyword(QTreeWidgetItem* item);
    void findKeyword(const QString& typed);
    void goBack();
    void display(int context, bool remember);

    HelpDocument document_;
    int current_ = 0;
    QList<int> history_;
    QTabWidget* tabHelp_ = nullptr;
    QListWidget* lstTopics_ = nullptr;
    QLineEdit* txtKeyword_ = nullptr;
    QTreeWidget* lstKeywords_ = nullptr;
    QPushButton* cmdDisplay_ = nullptr;
    QPushButton* cmdBack_ = nullptr;
    QTextBrowser* txtTopic_ = nullptr;
};

// The help viewer of the running program: opens the help file in one help window, which stays
// open beside the program's windows. The file is read afresh for every request, and a missing
// or unreadable file is passed over without a word.
class FileHelpViewer final : public HelpViewer {
public:
    FileHelpViewer(AppState& state, QString helpFile);
    ~FileHelpViewer() override;

    void showContents() override;
    void showIndex() override;
    void showContext(int context) override;

    // The window, once a request has opened it.
    HelpWindow* window() const { return window_.get(); }

private:
    HelpWindow* open();

    AppState& state_;
    QString helpFile_;
    std::unique_ptr<HelpWindow> window_;
};

// F1 anywhere in the window asks for its topic. The viewer must outlive the window.
void installF1Help(QWidget& window, HelpViewer& help, int context);

} // namespace brassmark
