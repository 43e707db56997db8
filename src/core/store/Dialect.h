#pragma once

#include <QString>
#include <QStringList>

class QSqlError;
class QSqlQuery;

namespace brassmark {

// The one place for what the SQL of the two stores does differently: the SQLite file and a
// PostgreSQL server. Everything else the program sends is written once, in the SQL both take.
// Both stores read unquoted names without regard to case (PostgreSQL keeps them in lower case),
// both take LIMIT, and both take INSERT ... ON CONFLICT (...) DO UPDATE SET x = excluded.x for an
// upsert, so none of those needs an entry here.
class Dialect {
public:
    enum class Engine { SQLite, PostgreSQL };

    static const Dialect& sqlite();
    static const Dialect& postgresql();
    static const Dialect& of(Engine engine);

    Engine engine() const { return engine_; }
    // The Qt driver and the package that brings it.
    QString driverName() const;
    QString driverPackage() const;

    // Column types that are spelled differently.
    QString blobType() const; // bytes kept exactly as given
    QString realType() const; // a double

    // A table of the program. Rows are read back in insertion order through a column "rowid":
    // SQLite's own row number, and on a server an identity column of that name, so that
    // "ORDER BY rowid" and "WHERE rowid = ?" read the same on both.
    QString createTable(const QString& name, const QString& columns) const;
    // What a SELECT of a whole row lists for rows to be written back: the row number and every
    // column (on a server the row number is one of the columns already).
    QString rowidAndAllColumns() const;

    // A table or column name quoted, so that any name can be used, and found however the
    // store keeps unquoted names (a server keeps them in lower case).
    QString quotedName(const QString& name) const;
    // The statement that takes many rows of `columns` into `table` (BulkInsert): an INSERT of one
    // row, run once for each (SQLite), or a COPY that reads them all in its text form (a server).
    QString bulkInsert(const QString& table, const QStringList& columns) const;

    // Added to an INSERT so that insertedRowid() can read the new row's number from its query.
    QString returningRowid() const;
    qint64 insertedRowid(QSqlQuery& query) const;
    // Run after rows were written to `table` with their own row numbers (a copy keeps them), so
    // that the next row added gets a number past the highest: a server's identity counts on
    // from where it stood; SQLite takes one past the highest by itself (empty for SQLite).
    QStringList continueRowids(const QString& table) const;

    // A trigger that refuses every `event` (UPDATE or DELETE) on `table` with `message`.
    QStringList refuseChanges(const QString& trigger, const QString& table, const QString& event,
                              const QString& message) const;

    // Statements run once on every new connection; `busyTimeoutMs` is how long a statement waits
    // for another program's lock before the database is reported busy.
    QStringList sessionSetup(int busyTimeoutMs) const;
    // A write transaction: writers follow one another as if alone. SQLite takes the file's write
    // lock at once; on a server each writer first takes one lock of the database's own, so a
    // second writer waits for the first to commit (up to the busy timeout) and then reads what
    // it wrote, as on a file.
    QStringList beginWrite() const;
    // A read of several tables as one snapshot.
    QString beginRead() const;

    // What marks a database as ours, and its schema version: SQLite's header fields
    // (application_id, user_version), a one-row table BrassmarkStore on a server.
    QStringList markAsOurs(int applicationId, int schemaVersion) const;
    // One row: the application id (no row, or a null, when the mark is missing).
    QString applicationIdQuery() const;
    // One row: the schema version.
    QString schemaVersionQuery() const;
    QString setSchemaVersion(int schemaVersion) const;
    // The table of the mark, listed among the tables of a server database; empty for SQLite.
    QString markTable() const;
    // One row: the bytes a database on a server takes up there; empty for SQLite, whose size is
    // its file's.
    QString databaseSizeQuery() const;

    // Counting the commits that change the database, as DataVersion reads them. SQLite counts
    // them itself (PRAGMA data_version), so its list is empty. On a server every change of one
    // of `tables` adds one to a counter kept with the mark, and one to a count of this
    // connection's own changes (a setting of the session): both are undone with a transaction
    // that is rolled back.
    QStringList countChanges(const QStringList& tables) const;
    // One row: the counter of every program's changes and the count of this connection's own.
    // SQLite's data_version counts only the changes of other connections: its second column
    // is always 0.
    QString changesQuery() const;
    // The channel a server announces each commit on (LISTEN/NOTIFY), and the statement that
    // announces it inside the committing transaction; both empty for a file, which has none.
    QString changesChannel() const;
    QString announceChanges() const;

    // Whether a statement failed only because another program held a lock it needed for longer
    // than the busy timeout, or collided with another's transaction: the statement and its
    // transaction changed nothing, and the user may simply try again.
    bool isBusy(const QSqlError& error) const;

private:
    explicit Dialect(Engine engine) : engine_(engine) {}
    Engine engine_;
};

} // namespace brassmark
