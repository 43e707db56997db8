#include "store/Database.h"

#include "store/Backup.h"
#include "store/Errors.h"
#include "store/Files.h"
#include "store/Migrations.h"
#include "store/PasswordHash.h"
#include "store/Schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <sqlite3.h>

namespace brassmark {

namespace {

QString newConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("brassmark-%1").arg(counter.fetchAndAddRelaxed(1));
}

// SQLite is opened through a file: URI so that the open mode is explicit: "rw" never creates a
// missing file, "rwc" is only used for a file we have just created ourselves.
QString sqliteUri(const QString& path, const char* mode) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + QLatin1String(mode);
}

QString reasonOf(const QSqlError& error) {
    QString reason = error.databaseText();
    if (reason.isEmpty())
        reason = error.text();
    return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

// The faults of the file that keep a change from being stored, each with its own words for the
// user; every other failure is told as SQLite words it.
enum class FileFault { None, ReadOnlyFile, ReadOnlyFolder, DiskFull, Moved };

FileFault fileFaultOf(int extendedCode, int systemError) {
    if (extendedCode == SQLITE_READONLY_DBMOVED)
        return FileFault::Moved;
    if (extendedCode == SQLITE_READONLY_DIRECTORY)
        return FileFault::ReadOnlyFolder;
    switch (extendedCode & 0xff) {
    case SQLITE_READONLY:
        // SQLite opens a file it may not write read-only and says so at the first change.
        return FileFault::ReadOnlyFile;
    case SQLITE_FULL: return FileFault::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // A write cut short by the disk, the user's quota or the largest file allowed.
        if (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG)
            return FileFault::DiskFull;
        return FileFault::None;
    default: return FileFault::None;
    }
}

QString faultText(FileFault fault) {
    switch (fault) {
    case FileFault::ReadOnlyFile: return QStringLiteral("the file is read-only");
    case FileFault::ReadOnlyFolder:
        return QStringLiteral("the folder it is in is read-only, so changes cannot be written");
    case FileFault::DiskFull: return QStringLiteral("the disk is full");
    case FileFault::Moved:
        return QStringLiteral("the file was deleted or replaced while it was open");
    case FileFault::None: break;
    }
    return {};
}

const char* const kCannotWrite = "cannot write to the database";

// A refused change leaves the file as it was: the transaction it belongs to is rolled back.
QString unchanged(FileFault fault) {
    return faultText(fault) + QStringLiteral(". Nothing was changed.");
}

// Whether the file at the database's name is no longer the one this connection has open (it was
// deleted, or another file was renamed over it): a change made now would go to a file nobody
// can open again, and be lost.
bool hasMoved(sqlite3* handle) {
    int moved = 0;
    return handle &&
           sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

QSqlDatabase openConnection(const QString& path, const QString& name, const char* mode,
                            int busyTimeoutMs) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(sqliteUri(path, mode));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1%2")
            .arg(busyTimeoutMs)
            .arg(qstrcmp(mode, "ro") == 0 ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    return db;
}

// How every connection that writes keeps the file safe, stated rather than left to the defaults:
// - a rollback journal (DELETE), never WAL: the database is one file, so a copy, a backup or a
//   restore of that file is the whole of it, and a file on a network share (where WAL's shared
//   memory does not work) behaves as on a local disk;
// - synchronous FULL: the journal and the file are synced at every commit, so a commit that was
//   reported survives a power cut, and one that was not is rolled back at the next open.
// A file another tool switched to WAL is switched back here (only a file already checked as ours).
void keepFileDurable(const QSqlDatabase& connection) {
    QSqlQuery query(connection);
    query.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    query.exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

// The checks of a file before it is used, which only read: a file that fails them is left exactly
// as it was. Returns the schema version; `refuse` throws.
int checkContents(const QSqlDatabase& connection, qint64 size,
                  const std::function<void(const QString&)>& refuse) {
    auto pragma = [&](const char* name) -> QVariant {
        QSqlQuery query(connection);
        if (!query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)))) {
            // A file cut short or overwritten in part is reported by SQLite as corrupt.
            const QSqlError error = query.lastError();
            if ((error.nativeErrorCode().toInt() & 0xff) == SQLITE_CORRUPT)
                refuse(QStringLiteral("the file is damaged (%1)").arg(reasonOf(error)));
            refuse(reasonOf(error));
        }
        return query.next() ? query.value(0) : QVariant();
    };
    if (pragma("application_id").toInt() != kApplicationId)
        refuse(size == 0 ? QStringLiteral("the file is empty")
                         : QStringLiteral("it is not a Brassmark database"));
    const int version = pragma("user_version").toInt();
    if (version > kSchemaVersion)
        refuse(QStringLiteral("it was written by a newer version of Brassmark"));
    QString check = pragma("quick_check").toString();
    if (check != QLatin1String("ok")) {
        check.replace(QLatin1String("*** in database main ***"), QString());
        refuse(QStringLiteral("the file is damaged (%1)").arg(check.simplified()));
    }
    return version;
}

} // namespace

QString defaultDatabasePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QLatin1String(kDatabaseFileName));
}

Database::Database(QString path, QString connectionName)
    : path_(std::move(path)), connectionName_(std::move(connectionName)) {}

Database::Database(Database&& other) noexcept
    : path_(std::move(other.path_)), connectionName_(std::move(other.connectionName_)),
      lock_(std::move(other.lock_)) {
    other.connectionName_.clear();
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        connectionName_ = std::move(other.connectionName_);
        other.connectionName_.clear();
        lock_ = std::move(other.lock_);
    }
    return *this;
}

Database::~Database() { close(); }

void Database::close() {
    if (connectionName_.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    connectionName_.clear();
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(connectionName_, false); }

sqlite3* Database::handle() const {
    const QVariant v = connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

void Database::fail(const QString& what, const QString& reason) const {
    const QString cause = QStringLiteral("%1: %2").arg(what, reason);
    throw DatabaseError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_), cause),
                        cause);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) const {
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(QStringLiteral("cannot read the database"), reasonOf(query.lastError()));
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec()) {
        // Another program holds the write lock for longer than the busy timeout: said as such,
        // as the user can simply try again; the statement and its transaction changed nothing.
        const int code = query.lastError().nativeErrorCode().toInt() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            fail(QStringLiteral("the database is busy"),
                 QStringLiteral("another program is writing to it. Nothing was changed; try "
                                "again in a moment."));
        const FileFault fault = fileFaultOf(query.lastError().nativeErrorCode().toInt(),
                                            sqlite3_system_errno(handle()));
        if (fault != FileFault::None)
            fail(QLatin1String(kCannotWrite), unchanged(fault));
        fail(QStringLiteral("cannot read or write the database"), reasonOf(query.lastError()));
    }
    return query;
}

QString Database::failureReason() const {
    sqlite3* raw = handle();
    if (!raw)
        return QStringLiteral("unknown error");
    const FileFault fault = fileFaultOf(sqlite3_extended_errcode(raw), sqlite3_system_errno(raw));
    return fault != FileFault::None ? unchanged(fault) : QString::fromUtf8(sqlite3_errmsg(raw));
}

Database openTheDatabase(const QString& path, OpenOptions options) {
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString& reason) -> Database {
        throw DatabaseError(QStringLiteral("%1: cannot open the database: %2").arg(shown, reason));
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return refuse(QStringLiteral("it is not a file"));

    Database db(path, newConnectionName());
    // Every program that has the file open holds the lock beside it; a restore takes it whole.
    bool busy = false;
    const QString unlocked =
        db.lock_.lock(path, FileLock::Mode::Shared, options.busyTimeoutMs, &busy);
    if (busy)
        return refuse(QStringLiteral("a backup is being restored into it; try again"));
    if (!unlocked.isEmpty() && QFileInfo(info.absolutePath()).isWritable())
        return refuse(QStringLiteral("the lock file beside it cannot be made (%1)").arg(unlocked));

    QSqlDatabase connection = openConnection(path, db.connectionName_, "rw", options.busyTimeoutMs);
    if (!connection.open())
        return refuse(reasonOf(connection.lastError()));
    const int version = checkContents(connection, info.size(), refuse);
    if (hasMoved(db.handle()))
        return refuse(faultText(FileFault::Moved));
    keepFileDurable(connection);
    // An older file is brought up to date in one transaction; the file as it was is kept in
    // backups/ first.
    if (version < kSchemaVersion)
        upgradeSchema(db, [&db](int from) { keepCopyBeforeUpgrade(db, from); });
    return db;
}

int inspectDatabaseFile(const QString& path, const QString& what) {
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString& reason) {
        throw DatabaseError(QStringLiteral("%1: %2: %3").arg(shown, what, reason));
    };
    const QFileInfo info(path);
    if (!info.exists())
        refuse(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        refuse(QStringLiteral("it is not a file"));
    const QString name = newConnectionName();
    const auto removing = qScopeGuard([&] { QSqlDatabase::removeDatabase(name); });
    QSqlDatabase connection = openConnection(path, name, "ro", 3000);
    const auto closing = qScopeGuard([&] { connection.close(); });
    if (!connection.open())
        refuse(reasonOf(connection.lastError()));
    return checkContents(connection, info.size(), refuse);
}

Database createTheDatabase(const QString& path, const QString& adminPassword) {
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString& reason) {
        throw DatabaseError(
            QStringLiteral("%1: cannot create the database: %2").arg(shown, reason));
    };
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        refuse(QStringLiteral("the file already exists"));
    const QString folder = info.absolutePath();
    if (!makePrivateFolder(folder))
        refuse(QStringLiteral("the folder cannot be created"));

    // The database is built in a temporary file beside the target (readable by its owner only)
    // and moved into place whole: the target name never shows an empty or half-made database,
    // not even when the program is killed half-way.
    QTemporaryFile building(
        QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!building.open())
        refuse(building.errorString());
    building.close();
    const QString buildingPath = building.fileName();

    const QByteArray adminHash = hashPassword(adminPassword);
    {
        Database db(buildingPath, newConnectionName());
        QSqlDatabase connection = openConnection(buildingPath, db.connectionName_, "rw", 3000);
        if (!connection.open())
            refuse(reasonOf(connection.lastError()));
        keepFileDurable(connection);
        WriteTransaction transaction(db);
        for (const QString& sql : schemaStatements())
            db.exec(sql);
        db.exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                               "CreateSystem, ReadPrintPinning, IssueKeys, AddEditProgramUsers, "
                               "AddEditKeyUsers, AlterKeyInformation, RunReports) "
                               "VALUES (1, 'Administrator', ?, 1, 1, 1, 1, 1, 1, 1)"),
                {adminHash});
        transaction.commit();
    } // closed: SQLite has written and synced the file, and its journal is gone

    if (const QString failed = moveIntoPlace(buildingPath, path); !failed.isEmpty())
        refuse(failed);
    building.setAutoRemove(false); // its name is free again and may be someone else's now
    return openTheDatabase(path);
}

WriteTransaction::WriteTransaction(const Database& db) : db_(db) {
    // SQLite would go on writing to a file that was deleted or renamed over: the work would be
    // lost without a word. Refused before anything is written.
    if (hasMoved(db_.handle()))
        db_.fail(QLatin1String(kCannotWrite), unchanged(FileFault::Moved));
    // Inside a transaction already open on this connection (an import that runs the same
    // writers as the windows), a savepoint makes this part undoable on its own while the
    // outer transaction still decides whether anything is stored.
    if (sqlite3_get_autocommit(db_.handle()) == 0) {
        static int next = 0;
        savepoint_ = QStringLiteral("brassmark_%1").arg(++next);
        db_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    open_ = true;
}

WriteTransaction::~WriteTransaction() {
    if (!open_)
        return;
    QSqlQuery query(db_.connection());
    if (savepoint_.isEmpty()) {
        query.exec(QStringLiteral("ROLLBACK"));
    } else {
        query.exec(QStringLiteral("ROLLBACK TO ") + savepoint_);
        query.exec(QStringLiteral("RELEASE ") + savepoint_);
    }
}

void WriteTransaction::commit() {
    // Checked again at the end: a file replaced once the journal is open is not noticed by
    // SQLite, which would commit into the file that is gone.
    if (savepoint_.isEmpty() && hasMoved(db_.handle()))
        db_.fail(QLatin1String(kCannotWrite), unchanged(FileFault::Moved));
    db_.exec(savepoint_.isEmpty() ? QStringLiteral("COMMIT")
                                  : QStringLiteral("RELEASE ") + savepoint_);
    open_ = false;
}

} // namespace brassmark
