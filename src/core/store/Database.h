#pragma once

#include "platform/Permissions.h"
#include "store/Dialect.h"
#include "store/Files.h"
#include "store/Location.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class QSqlError;
struct sqlite3;
struct pg_conn;

namespace brassmark {

// What an open does with a database of an older schema version.
enum class OlderSchema {
    // A file is upgraded at the open (one workstation has it). A server's database is refused
    // with nothing written, the message naming brassmark-cli upgrade: the workstations that
    // share it must never change its schema under each other, so it is upgraded once, by that
    // command. What the program and every other command open with.
    UpgradeFile,
    // Refused, file or server, with nothing written (a copy only reads its source).
    Refuse,
    // Opened as it is, for upgradeTheDatabase() once the user has logged on; nothing else may
    // be done with it before.
    Keep,
};

struct OpenOptions {
    int busyTimeoutMs = 3000; // a second instance waits this long for a lock, then reports
    OlderSchema olderSchema = OlderSchema::UpgradeFile;
};

// One open database: a file, or a database on a PostgreSQL server. Move-only; the connection
// closes with the object.
class Database {
public:
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // The file's path, or the server's address.
    const QString& path() const { return location_.text(); }
    const Location& location() const { return location_; }
    const Dialect& dialect() const;
    QSqlDatabase connection() const;
    const QString& connectionName() const { return connectionName_; }
    // The raw SQLite handle of the same connection, for bulk work QtSql is too slow for; null
    // for a database on a server.
    sqlite3* handle() const;
    // The client library's handle of the same connection on a server (a PGconn), for the bulk
    // loads; null for a file.
    pg_conn* serverHandle() const;
    // Whether a transaction is open on the connection.
    bool inTransaction() const;

    // How many times the connection to the server has been made again after it was lost (see
    // exec()); whoever keeps something of a session (a LISTEN) makes it again when this grows.
    int reconnects() const { return reconnects_; }
    // Whether the connection to the server is known to be lost (always false for a file).
    bool connectionLost() const;

    // Runs one statement with bound values; throws DatabaseError naming the file. On a server
    // whose connection was lost the statement fails with "the connection to the server was
    // lost"; the next statement outside a transaction connects again first (the same checks as
    // at the open), so the user's next try works once the server is back.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) const;
    // A statement prepared once and run many times with run(), for work that writes many rows
    // (a copy); both throw DatabaseError as exec() does.
    QSqlQuery prepare(const QString& sql) const;
    void run(QSqlQuery& query, const QVariantList& binds) const;
    // Why the last statement run on the raw handle failed, for the reason of a DatabaseError:
    // a read-only file or folder, a full disk or a file deleted or replaced while open said in
    // plain words (as exec() says them), any other failure as SQLite words it.
    QString failureReason() const;
    // Throws DatabaseError "<file or address>: <what>: <reason>".
    [[noreturn]] void fail(const QString& what, const QString& reason) const;
    // Throws the DatabaseError of a statement that failed with `error`, in exec()'s words: a
    // busy database, a fault of the file, or the reason the store gives.
    [[noreturn]] void failStatement(const QSqlError& error) const;

    // The permissions of the account logged on through this connection (logOn() sets them,
    // logging off clears them). The core's writers ask them before they change anything (see
    // require() in users/Rights), so that a window and a command cannot disagree. Nothing
    // before a log-on, when every guarded writer refuses.
    const std::optional<Permissions>& loggedOn() const { return loggedOn_; }
    void logOnAs(const Permissions& permissions) const { loggedOn_ = permissions; }
    void logOff() const { loggedOn_.reset(); }

private:
    friend Database openTheDatabase(const QString&, OpenOptions);
    friend Database createTheDatabaseWith(const QString&,
                                          const std::function<void(const Database&)>&);
    Database(Location location, QString connectionName);
    void close();

    Location location_;
    // How messages name a database built under a hidden name: by the name it is given when done.
    QString shownAs_;
    QString connectionName_;
    FileLock lock_; // held shared for as long as the file is open
    // Whether WriteTransaction or ReadTransaction opened a transaction on a server connection.
    mutable bool serverTransaction_ = false;
    int busyTimeoutMs_ = OpenOptions{}.busyTimeoutMs; // set again at each new connection
    mutable int reconnects_ = 0;
    mutable std::optional<Permissions> loggedOn_;
    // A server connection that was lost is made again, outside a transaction.
    void reconnectIfLost() const;
    // Throws the lost connection's DatabaseError when the connection to the server is lost.
    void failIfLost(const QSqlError& error) const;
    friend class WriteTransaction;
    friend class ReadTransaction;
};

// The file name the store is kept in, and its default place (the user's data folder).
inline constexpr const char* kDatabaseFileName = "KeySystem.mdb";
QString defaultDatabasePath();

// Opens an existing database file for reading and writing. A file the program may only read (a
// read-only file, or one on read-only media) is opened for reading: each change is then refused
// with a DatabaseError that says the file is read-only. A missing, locked or damaged file,
// or one that is not ours or newer than this program, throws DatabaseError naming the file and
// the reason; the file is never created, changed or overwritten by a failed open. A file of an
// older schema version is upgraded as upgradeTheDatabase() does (see OlderSchema).
// The lock beside the file (FileLock) is held shared until the database is closed.
// Given a PostgreSQL server's address (Location) in place of a path, opens that database and
// checks it as a file is (ours, not newer than this program); an older schema is refused unless
// options keep it for upgradeTheDatabase(). A server address needs Qt's PostgreSQL driver:
// without it the message names the package that brings it.
Database openTheDatabase(const QString& path, OpenOptions options = {});

// upgradeTheDatabase() (store/Upgrade.h) brings an open database up to this program's schema.

// Checks a file without writing to it, as an open does: ours, not newer than this program, and
// intact. Returns its schema version; throws DatabaseError "<file>: <what>: <reason>".
int inspectDatabaseFile(const QString& path, const QString& what);

// Prepares a new database file: the eleven tables, their indexes and the seed account
// "Administrator" with every permission. Refuses (DatabaseError) when the file exists. Given a
// server's address, prepares the same in that database, in one transaction, when it holds no
// table; it refuses a database that holds any.
Database createTheDatabase(const QString& path, const QString& adminPassword);

// Prepares a new database as createTheDatabase does, with the same refusals, but in place of the
// seed account `fill` writes the rows: it is given the new database inside the transaction that
// makes its tables and mark, and may throw. The new database holds the whole of it or nothing:
// a file is built beside its name and moved into place only when done (a failure leaves no
// file), and a server's transaction undoes its tables too (a failure leaves no table).
Database createTheDatabaseWith(const QString& path,
                               const std::function<void(const Database&)>& fill);

// A write transaction opened with BEGIN IMMEDIATE: it happens whole or not at all. Rolled back
// on destruction unless committed. Refused (DatabaseError) when the file was deleted or replaced
// since it was opened. Opened while another is open on the same connection, it is
// a savepoint within it: committing it keeps its work for the outer transaction to decide.
class WriteTransaction {
public:
    explicit WriteTransaction(const Database& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    const Database& db_;
    QString savepoint_; // empty for the outermost transaction
    bool open_ = false;
};

} // namespace brassmark
