#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace brassmark {

// Every report is fixed-pitch text: lines of runs at character columns, a few font sizes, three
// colours, the logo at each page's corner. A report is a function that calls these operations;
// the backend decides whether they become paper, a PDF or text for a test or a terminal.

// A date as printDate writes it: the short date format of the user's locale.
QString reportDate(const QDate& date);

enum class ReportColour { Black, Green, Blue };

// A colour as paper shows it, each part 0 to 255. Green and blue are dark enough to read on
// white paper: a contrast of at least 4.5 to 1, as for text on a screen.
struct PaperRgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};
PaperRgb paperRgb(ReportColour colour);

struct ReportFont {
    int points = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const ReportFont&) const = default;
};

// One piece of text written at a column of a line.
struct ReportRun {
    int column = 0;
    QString text;
    ReportFont font;
    ReportColour colour = ReportColour::Black;
};

class TextReportWriter;

class ReportWriter {
public:
    // `today` is today's date as printDate writes it (the short date format of the user's
    // locale, from the clock seam).
    explicit ReportWriter(QString today);
    virtual ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    static constexpr int kZoneWidth = 14;
    // Cells of 10 points across the printable width of A4 and of letter paper: a line that
    // must not run off the page's edge keeps within them.
    static constexpr int kPageCells = 96;
    // The logo's height and width on paper, in inches.
    static constexpr double kLogoInches = 1.2;
    // The height of a line of the fixed-pitch face at `points` (its line spacing), and the width
    // of a character cell, in points: what a report needs to keep its text clear of the logo.
    static constexpr double lineHeightPoints(int points) { return points * 1.1328; }
    static constexpr double cellWidthPoints(int points) { return points * 0.6; }
    // The first column at `points` right of the logo, with one cell between.
    static int columnPastLogo(int points);
    // The smallest zone start (0, 14, 28, ...) greater than the column.
    static int nextZoneColumn(int column) { return (column / kZoneWidth + 1) * kZoneWidth; }

    void setFont(int points, bool bold = false, bool italic = false);
    void setColour(ReportColour colour);
    // Writes the text unchanged at the current column; the column advances by its length.
    void printText(const QString& text);
    void nextZone();
    // A blank (where a minus sign would go), the digits, a blank.
    void printNumber(qint64 value);
    void printDate();
    // Ends the line; a line with nothing written is an empty line of the font in force.
    void endLine();
    // The text at the current column, then the end of the line.
    void printLine(const QString& text) {
        printText(text);
        endLine();
    }
    // The logo at the top-left corner of the page; the text position does not move.
    void drawLogo();
    // Finishes the document; what is written next starts a new document on a new page.
    void endDocument();

    int column() const { return column_; }
    const ReportFont& font() const { return font_; }
    ReportColour colour() const { return colour_; }

    // Whether the writer should stop: a cancelled print. Reports check it between pages.
    virtual bool cancelled() const { return false; }

    // Writes again, document by document, what a recorder kept: the lines with their runs and
    // fonts, the logo where it was drawn. A document the recorder has not finished is left out.
    void writeRecorded(const TextReportWriter& recording);

protected:
    // The backend's part: a line with its runs (in the order written) and the font in force
    // when it ended, which gives its height; the logo on the current page; the end of a
    // document. A document ended with nothing in it is not passed on.
    virtual void writeLine(const std::vector<ReportRun>& runs, const ReportFont& lineFont) = 0;
    virtual void writeLogo() = 0;
    virtual void finishDocument() = 0;

private:
    QString today_;
    ReportFont font_;
    ReportColour colour_ = ReportColour::Black;
    int column_ = 0;
    std::vector<ReportRun> runs_;
    bool documentHasContent_ = false;
};

// Records a report as text: each line with its runs at their columns (blanks between), and the
// documents it was sent as. Reports are checked with it, and `brassmark-cli print --text`
// prints with it: columns are character cells, so the text is the report on paper.
class TextReportWriter final : public ReportWriter {
public:
    struct Line {
        std::vector<ReportRun> runs;
        ReportFont font;      // in force when the line ended
        bool logo = false;    // the logo was drawn on the page before this line
        QString text() const; // the runs at their columns, blanks between
    };
    struct Document {
        std::vector<Line> lines;
        bool logo = false; // drawn on this page
    };

    explicit TextReportWriter(QString today);

    // Asked each time a report checks cancelled(): true stops the report (a user's Cancel).
    void setCancelCheck(std::function<bool()> cancel) { cancel_ = std::move(cancel); }
    bool cancelled() const override { return cancel_ && cancel_(); }

    const std::vector<Document>& documents() const { return documents_; }
    // Every line followed by a newline, and a form feed directly after each document's last
    // newline.
    QString text() const;
    // One document's lines as text.
    QStringList lines(int document) const;

protected:
    void writeLine(const std::vector<ReportRun>& runs, const ReportFont& lineFont) override;
    void writeLogo() override;
    void finishDocument() override;

private:
    std::vector<Document> documents_;
    Document current_;
    bool logoPending_ = false;
    std::function<bool()> cancel_;
};

} // namespace brassmark
