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
    qint64 number(int column) const;

private:
    [[noreturn]] void fail();

    const Database& db_;
    QString what_;
    sqlite3_stmt* statement_ = nullptr; // a file
    QSqlQuery query_;                   // a server
};

} // namespace brassmark
