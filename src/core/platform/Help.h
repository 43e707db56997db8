#pragma once

#include <QList>
#include <QString>
#include <optional>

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
inline constexpr int keyControl = 25;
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

// Opens the help file at its contents, its index or a context number. A missing help file is
// passed over silently.
class HelpViewer {
public:
    virtual ~HelpViewer();
    virtual void showContents() = 0;
    virtual void showIndex() = 0;
    virtual void showContext(int context) = 0;
};

// Used until the help file exists: shows nothing.
class NoHelp final : public HelpViewer {
public:
    void showContents() override {}
    void showIndex() override {}
    void showContext(int) override {}
};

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

// The copy of the help file shipped inside the program (a resource of the window library, which
// must have made its resources readable first).
inline constexpr const char* kEmbeddedHelpFile = ":/help/Brassmark.hlp";
// The help file beside the database: the user's data folder + "/Brassmark.hlp".
QString helpFilePath();
// Start-up: writes the shipped help file to `target` when the file there is missing or older
// than the shipped one; a newer file (put there by hand) is kept. Returns whether a help file is
// in place; failures are not reported, as help never stops the program.
bool installHelpFile(const QString& target = helpFilePath(),
                     const QString& shipped = QString::fromLatin1(kEmbeddedHelpFile));

} // namespace brassmark
