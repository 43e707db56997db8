#include "store/Csv.h"

#include <QBuffer>
#include <algorithm>

namespace brassmark {

namespace {

// A spreadsheet takes a cell that begins with one of these as a formula to run (or, for a tab
// or carriage return, as a cell it may be tricked into running).
bool opensFormula(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at] == u'\'')
        ++at;
    if (at == text.size())
        return false;
    const QChar c = text[at];
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

} // namespace

QString guardedCell(const QString& value) {
    return opensFormula(value) ? QLatin1Char('\'') + value : value;
}

QString unguardedCell(const QString& cell) {
    return cell.startsWith(u'\'') && opensFormula(cell) ? cell.mid(1) : cell;
}

QString csvField(const QString& field) {
    const QString value = guardedCell(field);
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
    QStringList shown;
    shown.reserve(fields.size());
    for (const QString& field : fields)
        shown << csvField(field);
    return shown.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

namespace {

// Bytes are read this many at a time, then decoded and parsed up to their last line end.
constexpr qint64 kReadBytes = 64 * 1024;

CsvError notUtf8(int line) { return CsvError{line, QStringLiteral("the text is not UTF-8")}; }

} // namespace

CsvReader::CsvReader(QIODevice& device)
    : device_(device),
      // A byte-order mark that starts the file is passed over; anywhere else it is text.
      fileStart_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless),
      decoder_(QStringDecoder::Utf8,
               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom) {
    CsvRow first;
    if (!nextRow(first))
        throw CsvError{1, QStringLiteral("the file is empty; it needs a header row")};
    header_ = std::move(first.fields);
}

bool CsvReader::next(CsvRow& row) {
    if (!nextRow(row))
        return false;
    if (row.fields.size() != header_.size())
        throw CsvError{row.line, QStringLiteral("%1 fields where the header has %2")
                                     .arg(row.fields.size())
                                     .arg(header_.size())};
    return true;
}

bool CsvReader::nextRow(CsvRow& row) {
    while (ready_.empty())
        if (!readMore())
            return false;
    row = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

bool CsvReader::readMore() {
    if (atEnd_)
        return false;
    // The bytes are read into the end of what waits, and decoded into one text, both kept from
    // read to read: a large file costs no memory taken and given back per piece.
    const qsizetype waiting = pending_.size();
    pending_.resize(waiting + kReadBytes);
    const qint64 got = device_.read(pending_.data() + waiting, kReadBytes);
    pending_.resize(waiting + std::max<qint64>(got, 0));
    qsizetype take = 0;
    if (got <= 0) {
        atEnd_ = true; // the last line, which has no line end
        take = pending_.size();
    } else {
        const qsizetype lastEnd = pending_.lastIndexOf('\n');
        if (lastEnd < waiting)
            return true;
        take = lastEnd + 1;
    }
    const QByteArrayView bytes(pending_.constData(), take);
    // A line end is never inside a UTF-8 sequence: whole lines decode on their own.
    const bool first = !started_;
    started_ = true;
    QStringDecoder& decoder = first ? fileStart_ : decoder_;
    text_.resize(decoder.requiredSpace(take));
    const QChar* const end = decoder.appendToBuffer(text_.data(), bytes);
    text_.resize(end - text_.constData());
    if (decoder.hasError()) {
        // Name the first line that does not decode.
        const QList<QByteArray> lines = bytes.toByteArray().split('\n');
        for (qsizetype index = 0; index < lines.size(); ++index) {
            QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = probe.decode(lines[index]); // decoding happens on conversion
            Q_UNUSED(decoded);
            if (probe.hasError())
                throw notUtf8(bytesLine_ + int(index));
        }
        throw notUtf8(bytesLine_);
    }
    bytesLine_ += int(bytes.count('\n'));
    pending_.remove(0, take);
    QStringView text(text_);
    if (first && text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    parse(text);
    if (atEnd_) {
        if (quoteLine_)
            throw CsvError{quoteLine_, QStringLiteral("a quoted field is not closed")};
        endRow();
    }
    return true;
}

void CsvReader::endRow() {
    if (!rowHasText_ && field_.isEmpty()) { // a blank line holds no row
        row_ = CsvRow{line_, {}};
        return;
    }
    row_.fields << std::move(field_);
    field_ = QString();
    for (QString& field : row_.fields)
        if (field.startsWith(u'\''))
            field = unguardedCell(field);
    ready_.push_back(std::move(row_));
    row_ = CsvRow{line_, {}};
    row_.fields.reserve(header_.size());
    afterQuote_ = false;
    rowHasText_ = false;
}

void CsvReader::parse(QStringView text) {
    // Every piece but the last ends with a line end, so a character's successor is in the same
    // piece unless the file ends there. Text between the characters that matter is taken a run
    // at a time.
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (quoteLine_) {
            qsizetype end = i;
            for (; end < size && data[end] != u'"'; ++end)
                if (data[end] == u'\n')
                    ++line_;
            field_.append(data + i, end - i);
            if (end == size)
                break;
            if (end + 1 < size && data[end + 1] == u'"') {
                field_ += u'"';
                i = end + 2;
            } else {
                quoteLine_ = 0;
                afterQuote_ = true;
                i = end + 1;
            }
            continue;
        }
        const QChar c = data[i];
        if (c == u',') {
            row_.fields << std::move(field_);
            field_ = QString();
            afterQuote_ = false;
            rowHasText_ = true;
            ++i;
        } else if (c == u'\n' || (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')) {
            i += c == u'\r' ? 2 : 1;
            ++line_;
            endRow();
        } else if (afterQuote_) {
            throw CsvError{line_, QStringLiteral("there is text after a closing quote")};
        } else if (c == u'"' && field_.isEmpty()) {
            quoteLine_ = line_;
            rowHasText_ = true;
            ++i;
        } else {
            // Plain text up to the next comma, quote or line end.
            qsizetype end = i + 1;
            while (end < size && data[end] != u',' && data[end] != u'"' && data[end] != u'\n' &&
                   data[end] != u'\r')
                ++end;
            field_.append(data + i, end - i);
            rowHasText_ = true;
            i = end;
        }
    }
}

CsvTable readCsv(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    CsvTable table;
    table.header = reader.header();
    CsvRow row;
    while (reader.next(row))
        table.rows.push_back(std::move(row));
    return table;
}

} // namespace brassmark
