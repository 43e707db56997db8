#pragma once

#include "store/Database.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

struct sqlite3_stmt;

namespace brassmark {

// Reads the rows of one SELECT as text and numbers, for reads of many thousand rows. On a file
// the rows come through SQLite itself: QtSql's conversions of every value would take seconds
// for a shop's hundred thousand rows. On a server they come through QtSql, one row at a time.
// Values bound are whole numbers (int) or text. A failure throws DatabaseError
// "<file or address>: <what>: <reason>".
class RowReader {
public:
    RowReader(const Database& db, const QString& sql, const QVariantList& binds,
              const QString& what);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    bool next();
    // A column's text; a null reads as empty.
    QString text(int column) const;
    // The same, given the column's text of an earlier row: when this row holds that text too,
    // it is shared rather than copied, so that many rows of one text (the blanks of unlabelled
    // keys) take one string's memory.
    QString text(int column, const QString& earlier) const;
    qint64 number(int column) const;
    // A column's bytes (a blob); a null reads as empty.
    QByteArray bytes(int column) const;

private:
    [[noreturn]] void fail();

    const Database& db_;
    QString what_;
    sqlite3_stmt* statement_ = nullptr; // a file
    QSqlQuery query_;                   // a server
};

} // namespace brassmark
