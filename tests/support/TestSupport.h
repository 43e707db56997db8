#pragma once

#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

namespace brassmark::test {

// Whether the test program makes its databases on a server (BRASSMARK_TEST_STORE=server: ctest
// runs each test of the store's behaviour a second time so) rather than in files.
bool testsOnServer();
// What a test program exits with when it cannot run here (ctest counts it skipped).
inline constexpr int kSkippedExitCode = 77;

// A new database for a test, with the seed account (password `adminPassword`): a file in a
// temporary folder, or a new database on the test program's throw-away server when
// testsOnServer(). path() is the file's path or the server database's address. The folder goes
// with the object. Password hashing runs at its cheapest limits in tests. Its connection acts for
// an account with every permission (Database::logOnAs), as the seed account would after a
// log-on; a test of a refusal logs on as another account.
class TempDatabase {
public:
    explicit TempDatabase(const QString& adminPassword = QStringLiteral("admin"));
    Database& db() { return *db_; }
    QString path() const { return path_; }
    QString dir() const { return dir_.path(); }
    void close() { db_.reset(); }
    void reopen();

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Database> db_;
};

// The database opened (or made, with the seed account's password) as another program has it
// once an account with every permission has logged on to it: for a test that writes through a
// connection of its own, as a second workstation or an earlier run of the program.
Database openLoggedOn(const QString& database, OpenOptions options = {});
Database createLoggedOn(const QString& database, const QString& adminPassword);

// The first column of the first row of a query such as "SELECT COUNT(*) FROM ...", or -1 when
// it returns no row.
int count(const Database& db, const QString& sql, const QVariantList& binds = {});

// The tables the database holds, as the program names them (a server's as well as a file's;
// neither SQLite's own tables nor a server's mark), sorted.
QStringList storedTables(const Database& db);

// Every row of every table in stored order, hashed: two files with the same fingerprint hold
// the same records ("nothing was changed", "whole or not at all").
// Tables named in `leftOut` are not part of it.
QByteArray fingerprint(const Database& db, const QStringList& leftOut = {});

// Turns a database of this version, a file or a server's, back into what schema version 1 left:
// no key ledger, version 1 in its mark.
void makeSchemaVersionOne(const QString& database);

// Opens a database as it is, whatever its schema version (for a look at one the program
// refuses).
Database openAsItIs(const QString& database);

// Makes `table` refuse every `event` (INSERT, UPDATE or DELETE) with `message`, as a full disk or
// a locked row would, through a trigger named `trigger`; with a `condition` (such as
// "OLD.Name = 'SCHLAGE'") only the rows it holds for. Works on a file and on a server.
void refuseChanges(const Database& db, const QString& trigger, const QString& table,
                   const QString& event, const QString& message, const QString& condition = {});
// Removes a trigger made by refuseChanges().
void dropTrigger(const Database& db, const QString& trigger, const QString& table);

// Makes password hashing cheap for the whole test process.
void useTestHashLimits();

} // namespace brassmark::test
