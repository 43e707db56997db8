#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

struct sqlite3_stmt;
struct pg_conn;

namespace brassmark {

class Database;

// Many rows into one table, as fast as each store takes them, inside the caller's write
// transaction: on a file one prepared statement on the raw handle, row after row (QtSql costs
// more than the work that makes the rows); on a server the rows are gathered in COPY's text form
// and sent with COPY ... FROM STDIN, a batch at a time. Each batch is a COPY of its own, so the
// connection is free for other statements between the calls (a progress report may read).
//
// The values of a row are given column by column in the order of `columns`, then endRow(); the
// bytes given must stay valid until endRow(). finish() stores the rows still gathered and must
// come before the transaction is committed. A failure throws DatabaseError naming the file or the
// address; rolling the transaction back then leaves nothing of the rows.
class BulkInsert {
public:
    BulkInsert(const Database& db, const QString& table, const QStringList& columns);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void addInteger(int value);
    void addText(QByteArrayView utf8);
    void addBlob(QByteArrayView bytes);
    void endRow();
    void finish();

private:
    void checkFile(int rc) const;
    [[noreturn]] void failFile() const;
    void separate();
    void appendEscaped(QByteArrayView text);
    void sendBatch();
    void takeResults();

    const Database& db_;
    // A file: the prepared INSERT and the next value's place in it.
    sqlite3_stmt* statement_ = nullptr;
    int index_ = 0;
    // A server: the COPY statement and the rows gathered for it.
    pg_conn* server_ = nullptr;
    QByteArray copy_;
    QByteArray batch_;
    bool rowStarted_ = false;
};

} // namespace brassmark
