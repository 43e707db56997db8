/*
 * Turns report operations into calls on a backend. printText gathers runs at character columns for
 * the open line. endLine passes them with the font in force to writeLine, and endDocument calls
 * finishDocument only after a line or a logo. TextReportWriter is one backend: it keeps each
 * finished document's lines and logo marks, which writeRecorded replays into another backend.
 */
#include "reports/ReportWriter.h"

#include <QLocale>
#include <cmath>

namespace brassmark {

PaperRgb paperRgb(ReportColour colour) {
    switch (colour) {
    case ReportColour::Green: return {0, 128, 0};
    case ReportColour::Blue: return {0, 0, 255};
    case ReportColour::Black: break;
    }
    // Black, and any value the switch does not name, is all zeros.
    return {};
}

QString reportDate(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }

ReportWriter::ReportWriter(QString today) : today_(std::move(today)) {}

ReportWriter::~ReportWriter() = default;

void ReportWriter::setFont(int points, bool bold, bool italic) { font_ = {points, bold, italic}; }

void ReportWriter::setColour(ReportColour colour) { colour_ = colour; }

void ReportWriter::printText(const QString& text) {
    // Empty text records no run and leaves the column where it is.
    if (text.isEmpty())
        return;
    // Each run keeps the font and colour in force now, so a later setFont or setColour changes
    // only later runs.
    runs_.push_back({column_, text, font_, colour_});
    column_ += int(text.size());
}

// Column 13 moves to 14, and column 14 moves to 28.
void ReportWriter::nextZone() { column_ = nextZoneColumn(column_); }

// 42 prints as " 42 " and -42 as "-42 ", both four columns wide.
void ReportWriter::printNumber(qint64 value) {
    // The sign's place is a blank for a number that has none.
    printText((value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) +
              QLatin1Char(' '));
}

void ReportWriter::printDate() { printText(today_); }

void ReportWriter::endLine() {
    writeLine(runs_, font_);
    runs_.clear();
    column_ = 0;
    documentHasContent_ = true;
}

int ReportWriter::columnPastLogo(int points) {
    // At 10 points, 1.2 × 72 = 86.4 points over 6-point cells is 14.4, which rounds up to 15; the
    // one cell between gives column 16.
    return int(std::ceil(kLogoInches * 72 / cellWidthPoints(points))) + 1;
}

void ReportWriter::drawLogo() {
    writeLogo();
    documentHasContent_ = true;
}

void ReportWriter::endDocument() {
    if (!runs_.empty())
        endLine(); // a line left open belongs to the document it was written in
    if (documentHasContent_)
        finishDocument();
    documentHasContent_ = false;
    column_ = 0;
}

// Goes straight to the backend's writeLine, writeLogo and finishDocument, so this writer's open
// line, column and content flag stay untouched.
void ReportWriter::writeRecorded(const TextReportWriter& recording) {
    for (const TextReportWriter::Document& document : recording.documents()) {
        bool logoDrawn = false;
        for (const TextReportWriter::Line& line : document.lines) {
            if (line.logo) {
                writeLogo();
                logoDrawn = true;
            }
            writeLine(line.runs, line.font);
        }
        if (document.logo && !logoDrawn) // drawn after the document's last line
            writeLogo();
        finishDocument();
    }
}

QString TextReportWriter::Line::text() const {
    QString line;
    for (const ReportRun& run : runs) {
        // Runs "Name" at column 0 and "Qty" at column 14 give "Name", ten blanks, then "Qty"; a
        // run that starts inside earlier text overwrites it.
        if (line.size() < run.column)
            line += QString(run.column - line.size(), u' ');
        line.replace(run.column, run.text.size(), run.text);
    }
    return line;
}

TextReportWriter::TextReportWriter(QString today) : ReportWriter(std::move(today)) {}

void TextReportWriter::writeLine(const std::vector<ReportRun>& runs, const ReportFont& lineFont) {
    // A logo drawn since the previous line marks this line, so a replay draws the logo before it.
    current_.lines.push_back({runs, lineFont, logoPending_});
    logoPending_ = false;
}

void TextReportWriter::writeLogo() {
    current_.logo = true;
    logoPending_ = true;
}

void TextReportWriter::finishDocument() {
    documents_.push_back(std::move(current_));
    current_ = Document{};
    logoPending_ = false;
}

QStringList TextReportWriter::lines(int document) const {
    QStringList all;
    if (document < 0 || document >= int(documents_.size()))
        return all;
    for (const Line& line : documents_[size_t(document)].lines)
        all << line.text();
    return all;
}

QString TextReportWriter::text() const {
    QString all;
    for (int d = 0; d < int(documents_.size()); ++d) {
        for (const QString& line : lines(d))
            all += line + QLatin1Char('\n');
        all += QLatin1Char('\f');
    }
    return all;
}

} // namespace brassmark
