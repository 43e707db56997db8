#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <deque>
#include <vector>

class QIODevice;

namespace brassmark {

// Comma-separated values as spreadsheets write them (RFC 4180): fields that hold a comma, a
// quote, a line break or blanks at either end are quoted, quotes inside doubled; lines end with
// CR LF. Text is UTF-8.
// A cell that a spreadsheet would run as a formula (it begins with =, +, -, @, a tab or a
// carriage return, after any apostrophes) is written with an apostrophe before it, which tells
// the spreadsheet it is text; reading takes that apostrophe off again, so that what is exported
// imports unchanged.
QString guardedCell(const QString& value);
QString unguardedCell(const QString& cell);
QString csvField(const QString& value);
QString csvLine(const QStringList& fields);

struct CsvRow {
    int line = 0; // the line of the file the row starts on, from 1
    QStringList fields;
};

struct CsvTable {
    QStringList header;
    std::vector<CsvRow> rows;
};

// A file that cannot be read as CSV, with the line the fault is on.
struct CsvError {
    int line = 0;
    QString reason;
    QString message() const { return QStringLiteral("line %1: %2").arg(line).arg(reason); }
};

// Reads a file row by row, holding only the rows of the text read so far that were not yet
// taken: a file of any size is read in little memory. The first row is the header, every other
// row must have as many fields. A byte-order mark at the start and an empty last line are passed
// over; CR LF and LF both end a line. Throws CsvError for text that is not UTF-8, a quote left
// open, characters after a closing quote, a row with more or fewer fields than the header, and
// a file without a header; each fault is found when the reading reaches it.
class CsvReader {
public:
    // Reads from the device's current place; the header is read at once. The device stays open
    // and is read by nobody else while rows are taken.
    explicit CsvReader(QIODevice& device);
    const QStringList& header() const { return header_; }
    // The next row, or false after the last.
    bool next(CsvRow& row);

private:
    bool nextRow(CsvRow& row); // any row, the header included
    bool readMore();
    void parse(QStringView text);
    void endRow();

    QIODevice& device_;
    QStringList header_;
    QByteArray pending_; // bytes read after the last line end
    QString text_;       // the whole lines last decoded
    bool atEnd_ = false;
    int bytesLine_ = 1; // the line of the file the next bytes begin on
    QStringDecoder fileStart_;
    QStringDecoder decoder_;
    bool started_ = false;
    std::deque<CsvRow> ready_;
    // The row being read.
    CsvRow row_{1, {}};
    QString field_;
    int line_ = 1;
    int quoteLine_ = 0; // the line an open quote began on; 0 when none is open
    bool afterQuote_ = false;
    bool rowHasText_ = false;
};

// Reads a whole file, by the rules of CsvReader. When the file has several faults, the first one
// the reading meets is reported.
CsvTable readCsv(const QByteArray& bytes);

} // namespace brassmark
