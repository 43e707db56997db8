#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;
struct sqlite3_stmt;
struct pg_conn;

namespace brassmark {

class Database;

// The UTF-8 of the texts of a row, each column's made in a buffer of its own that the next
// row reuses: the file keeps UTF-8, and a row of texts then costs no memory taken and given back.
// A text stays valid until its column's next one.
class Utf8Texts {
public:
    QByteArrayView utf8(int column, QStringView text);

private:
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::vector<QByteArray> buffers_;
};

// How a book of many changes in a row (an import) writes them: inside the caller's
// WriteTransaction, the rows of each table through one prepared statement and stored by
// finish() at the latest; or not at all, every rule still applied to what the book holds (a
// dry run, for which a ReadTransaction is enough).
enum class BatchWrites { Stored, DryRun };

// Many rows into one table, as fast as each store takes them, inside the caller's write
// transaction: on a file one prepared statement on the raw handle, row after row (QtSql costs
// more than the work that makes the rows); on a server the rows in COPY's text form, streamed in
// one COPY ... FROM STDIN that the server reads while the next rows are made.
//
// The values of a row are given column by column in the order of `columns`, then endRow(); the
// bytes given must stay valid until endRow(). On a server the COPY holds the connection from the
// first row to flush() or finish(): no other statement may run on it in between (flush() before
// anything that may read the database, such as a progress report). finish() stores the last rows
// and must come before the transaction is committed. A failure throws DatabaseError naming the
// file or the address; rolling the transaction back then leaves nothing of the rows. An inserter
// dropped part-way (an exception) ends its COPY, so the rollback can run.
//
// Several inserters, or an inserter and other statements, may take turns on one connection when
// it is made Shared: on a server each batch of rows is then a COPY of its own, ended as soon as
// it is sent, so that the connection is free after every row (rows made but not yet sent are
// stored only at the next batch or flush()).
class BulkInsert {
public:
    enum class Connection { Alone, Shared };
    BulkInsert(const Database& db, const QString& table, const QStringList& columns,
               Connection connection = Connection::Alone);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void addInteger(qint64 value);
    // Bound where they are: the bytes of addText and addBlob must stay until endRow().
    void addText(QByteArrayView utf8);
    // A text as QtSql binds it: a null text is stored as null.
    void addString(const QString& text);
    void addBlob(QByteArrayView bytes);
    void endRow();
    // Stores the rows so far and frees the connection until the next row.
    void flush();
    void finish();

private:
    void checkFile(int rc) const;
    [[noreturn]] void failFile() const;
    void separate();
    void appendEscaped(QByteArrayView text);
    void send();
    void endCopy(const char* abandoned);
    bool takeResults(QSqlError& failure);

    const Database& db_;
    // A file: the prepared INSERT and the next value's place in it.
    sqlite3_stmt* statement_ = nullptr;
    int index_ = 0;
    Utf8Texts texts_; // the row's texts, bound where they are
    // A server: the COPY statement and the rows made but not yet sent.
    pg_conn* server_ = nullptr;
    QByteArray copy_;
    QByteArray batch_;
    bool rowStarted_ = false;
    bool copying_ = false;
    bool shared_ = false;
};

// Many rows of one table changed by their row number, inside the caller's write transaction: on a
// file one prepared UPDATE on the raw handle, row after row; on a server one prepared statement
// run for each row. The new values are given column by column in the order of `columns`, then
// endRow() with the row's number, which changes the row at once. A failure throws DatabaseError.
class BulkUpdate {
public:
    BulkUpdate(const Database& db, const QString& table, const QStringList& columns);
    ~BulkUpdate();
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;

    void addInteger(qint64 value);
    // A text as QtSql binds it: a null text is stored as null.
    void addString(const QString& text);
    void addBlob(const QByteArray& bytes);
    void endRow(qint64 rowId);

private:
    void checkFile(int rc) const;

    const Database& db_;
    sqlite3_stmt* statement_ = nullptr; // a file
    int index_ = 0;
    Utf8Texts texts_;
    std::unique_ptr<QSqlQuery> query_; // a server
    QVariantList binds_;
};

} // namespace brassmark
