/*
 * Steps through the rows of one query in one of two ways. On a file, a raw SQLite statement is
 * prepared and bound in the constructor and then stepped by next(). On a server, with no SQLite
 * handle, the query runs through Database::exec and its QSqlQuery is read instead. Each reader
 * method checks statement_ to choose the path, and every SQLite failure goes through fail(), which
 * finalizes the statement before it throws.
 */
#include "store/RowReader.h"

#include <sqlite3.h>

namespace brassmark {

RowReader::RowReader(const Database& db, const QString& sql, const QVariantList& binds,
                     const QString& what)
    : db_(db), what_(what) {
    // With no SQLite handle the database is a server, and statement_ stays null, which steers
    // every later call to query_.
    if (!db_.handle()) {
        query_ = db_.exec(sql, binds); // throws DatabaseError as every statement does
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_.handle(), text.constData(), int(text.size()), &statement_,
                           nullptr) != SQLITE_OK)
        fail();
    for (int i = 0; i < int(binds.size()); ++i) {
        const QVariant& value = binds.at(i);
        // Only an Int variant is bound as a number; every other value is bound as UTF-16 text. The
        // length is given in bytes (two per character), and SQLITE_TRANSIENT makes SQLite copy the
        // text before the temporary QString is destroyed.
        const int rc =
            value.typeId() == QMetaType::Int
                ? sqlite3_bind_int(statement_, i + 1, value.toInt())
                : sqlite3_bind_text16(statement_, i + 1, value.toString().utf16(),
                                      int(value.toString().size() * 2), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            fail();
    }
}

// sqlite3_finalize on a null statement does nothing, so this holds for server readers and after
// fail().
RowReader::~RowReader() { sqlite3_finalize(statement_); }

bool RowReader::next() {
    if (!statement_)
        return query_.next();
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    // Any result other than a row or the end of the rows, such as SQLITE_BUSY, is an error.
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

QString RowReader::text(int column) const {
    if (!statement_)
        return query_.value(column).toString();
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
    return data ? QString::fromUtf16(data, sqlite3_column_bytes16(statement_, column) / 2)
                : QString();
}

QString RowReader::text(int column, const QString& earlier) const {
    if (!statement_)
        return query_.value(column).toString();
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
    if (!data)
        return QString();
    const QStringView text(data, sqlite3_column_bytes16(statement_, column) / 2);
    // Returning earlier when the text is the same lets repeated values share one QString's data
    // instead of allocating a new copy for every row.
    return !earlier.isNull() && text == earlier ? earlier : text.toString();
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

// The statement is finalized here because the destructor does not run when the constructor throws.
// It is set to null so that the destructor cannot finalize it again, and the reason is read before
// finalizing.
void RowReader::fail() {
    const QString reason = db_.failureReason();
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    db_.fail(what_, reason);
}

} // namespace brassmark
