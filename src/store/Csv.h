#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace brassmark {

// Comma-separated values as spreadsheets write them (RFC 4180): fields that hold a comma, a
// quote, a line break or blanks at either end are quoted, quotes inside doubled; lines end with
// CR LF. Text is UTF-8.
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

// Reads a whole file: the first row is the header, every other row must have as many fields.
// A byte-order mark at the start and an empty last line are passed over; CR LF and LF both end
// a line. Throws CsvError for text that is not UTF-8, a quote left open, characters after a
// closing quote, and a row with more or fewer fields than the header.
CsvTable readCsv(const QByteArray& bytes);

} // namespace brassmark
