/*
 * Reads query rows one at a time, either by stepping a prepared SQLite statement when the database
 * has a file handle, or through a QSqlQuery otherwise. Every accessor checks statement_ to pick
 * the path. next() must return true before the column readers are called. Any SQLite error goes
 * through fail(), which releases the statement and throws through the database. Text from SQLite
 * is taken as raw UTF-8 and decoded once; text(column, earlier) can hand back an earlier row's
 * string when the bytes match.
 */
#include "store/RowReader.h"

#include <sqlite3.h>

namespace brassmark {

RowReader::RowReader(const Database& db, const QString& sql, const QVariantList& binds,
                     const QString& what)
    : db_(db), what_(what) {
    // Without a SQLite handle statement_ stays null, which sends every later call to query_.
    if (!db_.handle()) {
        query_ = db_.exec(sql, binds); // throws DatabaseError as every statement does
        return;
    }
    const QByteArray text = sql.toUtf8();
    // If prepare fails, the constructor throws and ~RowReader never runs, so fail() itself must
    // finalize the statement.
    if (sqlite3_prepare_v2(db_.handle(), text.constData(), int(text.size()), &statement_,
                           nullptr) != SQLITE_OK)
        fail();
    // SQLite parameters count from 1. An int is bound as a number. Any other value goes in as its
    // UTF-16 text, whose length in bytes is twice its code units. SQLITE_TRANSIENT makes SQLite
    // copy the text before the temporary string goes away.
    for (int i = 0; i < int(binds.size()); ++i) {
        const QVariant& value = binds.at(i);
        const int rc =
            value.typeId() == QMetaType::Int
                ? sqlite3_bind_int(statement_, i + 1, value.toInt())
                : sqlite3_bind_text16(statement_, i + 1, value.toString().utf16(),
                                      int(value.toString().size() * 2), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            fail();
    }
}

RowReader::~RowReader() { sqlite3_finalize(statement_); }

bool RowReader::next() {
    if (!statement_)
        return query_.next();
    // A step ends in SQLITE_ROW for a row and SQLITE_DONE after the last one; any other code is an
    // error.
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

namespace {

// A text as SQLite holds it in the file, UTF-8, without a conversion of SQLite's own.
QUtf8StringView utf8Text(sqlite3_stmt* statement, int column) {
    // A SQL NULL gives a null pointer and so a view with no data. The byte count is asked after
    // the text, so that it counts the UTF-8 form.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return data ? QUtf8StringView(data, sqlite3_column_bytes(statement, column))
                : QUtf8StringView();
}

// Whether UTF-8 text is the text: compared as it is while it is ASCII, decoded otherwise.
bool sameText(QUtf8StringView utf8, const QString& text) {
    const char* const data = utf8.data();
    const qsizetype size = utf8.size();
    // A UTF-8 text never has fewer bytes than its UTF-16 code units, so a shorter one cannot
    // match. Example: bytes "A1" against "A1" match unit by unit, while a first byte 0xC3 leaves
    // the loop for a full decode.
    if (size < text.size())
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte >= 0x80)
            return QString::fromUtf8(utf8) == text;
        if (i >= text.size() || text[i].unicode() != byte)
            return false;
    }
    return size == text.size();
}

} // namespace

QString RowReader::text(int column) const {
    if (!statement_)
        return query_.value(column).toString();
    const QUtf8StringView utf8 = utf8Text(statement_, column);
    return utf8.data() ? QString::fromUtf8(utf8) : QString();
}

QString RowReader::text(int column, const QString& earlier) const {
    if (!statement_)
        return query_.value(column).toString();
    const QUtf8StringView utf8 = utf8Text(statement_, column);
    if (!utf8.data())
        return QString();
    // A null earlier never matches, so the first row of a column is always decoded.
    return !earlier.isNull() && sameText(utf8, earlier) ? earlier : QString::fromUtf8(utf8);
}

qint64 RowReader::number(int column) const {
    if (!statement_)
        return query_.value(column).toLongLong();
    return sqlite3_column_int64(statement_, column);
}

QByteArray RowReader::bytes(int column) const {
    if (!statement_)
        return query_.value(column).toByteArray();
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return data ? QByteArray(data, sqlite3_column_bytes(statement_, column)) : QByteArray();
}

void RowReader::fail() {
    // The reason is read first. statement_ is then set to null, so the destructor's finalize has
    // nothing left to release.
    const QString reason = db_.failureReason();
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    db_.fail(what_, reason);
}

} // namespace brassmark
