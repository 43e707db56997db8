/*
 * Writes CSV fields and lines, quoting only where needed, and reads a whole CSV file into a header
 * and rows. readCsv decodes the bytes as UTF-8 (naming the first bad line), drops a leading
 * byte-order mark, then walks the text once, character by character. Three states are tracked:
 * inside a quote, just after a closing quote, and plain text. Each row keeps the physical line it
 * starts on, and every row after the first must match the header's field count.
 */
#include "store/Csv.h"

#include <QStringDecoder>

namespace brassmark {

// For example, a,b becomes "a,b" and say "hi" becomes "say ""hi""". Blanks at either end are
// quoted so that they stay part of the field.
QString csvField(const QString& value) {
    const bool quoted = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                        value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
                        (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace())) ||
                        // a byte-order mark that starts a file is passed over when it is read
                        value.startsWith(QChar(0xFEFF));
    if (!quoted)
        return value;
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString csvLine(const QStringList& fields) {
    // A row of one empty field would be an empty line, which a reader passes over at the end
    // of a file: quoted, it stays a row.
    if (fields.size() == 1 && fields.front().isEmpty())
        return QStringLiteral("\"\"\r\n");
    // Each field is quoted on its own, joined with commas and ended with CR LF.
    QStringList shown;
    shown.reserve(fields.size());
    for (const QString& field : fields)
        shown << csvField(field);
    return shown.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

namespace {

QString decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    // Name the first line that does not decode (a line break is never inside a UTF-8 sequence).
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = probe.decode(lines[index]); // decoding happens on conversion
        Q_UNUSED(decoded);
        if (probe.hasError())
            throw CsvError{int(index) + 1, QStringLiteral("the text is not UTF-8")};
    }
    throw CsvError{1, QStringLiteral("the text is not UTF-8")};
}

} // namespace

CsvTable readCsv(const QByteArray& bytes) {
    QString text = decodeUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    std::vector<CsvRow> rows;
    // line counts every physical line, including those inside quoted fields, and each row takes
    // the line it starts on.
    CsvRow row{1, {}};
    QString field;
    int line = 1;
    int quoteLine = 0; // the line an open quote began on; 0 when none is open
    bool afterQuote = false;
    bool rowHasText = false;
    const qsizetype size = text.size();
    auto endRow = [&] {
        // A line with nothing on it, and no comma, adds no row. A line holding just "" sets
        // rowHasText, so it stays a row with one empty field, as csvLine writes it.
        if (!rowHasText && field.isEmpty()) { // a blank line holds no row
            row = CsvRow{line, {}};
            return;
        }
        row.fields << field;
        field.clear();
        rows.push_back(row);
        row = CsvRow{line, {}};
        afterQuote = false;
        rowHasText = false;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote gives one quote, and a line break or CR is kept in the
        // field. A newline still advances the line count.
        if (quoteLine) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < size && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoteLine = 0;
                    afterQuote = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            row.fields << field;
            field.clear();
            afterQuote = false;
            rowHasText = true;
        } else if (c == QLatin1Char('\n') ||
                   (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))) {
            if (c == QLatin1Char('\r'))
                ++i;
            ++line;
            endRow();
        } else if (afterQuote) {
            // After a closing quote, only a comma or a line end may follow: "ab"c throws here.
            throw CsvError{line, QStringLiteral("there is text after a closing quote")};
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoteLine = line;
            rowHasText = true;
        } else {
            field += c;
            rowHasText = true;
        }
    }
    if (quoteLine)
        throw CsvError{quoteLine, QStringLiteral("a quoted field is not closed")};
    // This stores the last row when the file does not end with a line break. After a final line
    // break, the field is empty and no row is added.
    endRow();

    // This also covers a file of only blank lines.
    if (rows.empty())
        throw CsvError{1, QStringLiteral("the file is empty; it needs a header row")};
    CsvTable table;
    table.header = rows.front().fields;
    // For example, a header of 3 fields and a row a,b throw "2 fields where the header has 3" with
    // that row's line.
    for (size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].fields.size() != table.header.size())
            throw CsvError{rows[r].line, QStringLiteral("%1 fields where the header has %2")
                                             .arg(rows[r].fields.size())
                                             .arg(table.header.size())};
        table.rows.push_back(std::move(rows[r]));
    }
    return table;
}

} // namespace brassmark
