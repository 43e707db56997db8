#include "store/Database.h"

#include "store/Errors.h"
#include "store/Files.h"
#include "store/Migrations.h"
#include "store/PasswordHash.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <utility>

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
    // SQLite's own tables (statistics, sequences) are not the file's schema.
    QSqlQuery objects(connection);
    if (!objects.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT "
                                     "NULL AND NOT (type = 'table' AND substr(name, 1, 7) = "
                                     "'sqlite_')")))
        refuse(reasonOf(objects.lastError()));
    QList<SchemaObject> found;
    while (objects.next())
        found.append({objects.value(0).toString(), objects.value(1).toString(),
                      objects.value(2).toString()});
    if (const QString difference = schemaDifference(found, version); !difference.isEmpty())
        refuse(difference);
    return version;
}

// A word of a command line as the user can paste it into a shell: a server's address holds ?
// and & often.
QString commandLineWord(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9@%+=:,./_-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Why a database of an older schema version is refused at its open: a file is upgraded by the
// program's open, a server's database only by brassmark-cli upgrade, once, from one workstation.
QString olderVersion(const Location& where, int version) {
    const QString older = QStringLiteral("it has schema version %1, older than this program's %2")
                              .arg(version)
                              .arg(kSchemaVersion);
    if (!where.isServer())
        return older + QStringLiteral("; open it once with this program, which upgrades it");
    return older + QStringLiteral("; upgrade it once, from one workstation, as a user who may "
                                  "manage program users: brassmark-cli --database %1 --user NAME "
                                  "upgrade")
                       .arg(commandLineWord(where.shown()));
}

// The program's flags are INTEGER columns, which a server does not fill from a boolean (SQLite
// stores it as 1 or 0 by itself).
QVariant boundOnServer(const QVariant& value) {
    return value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0) : value;
}

// A server address needs Qt's PostgreSQL driver, which is a package of its own.
void requireDriver(const Dialect& dialect, const std::function<void(const QString&)>& refuse) {
    if (!QSqlDatabase::isDriverAvailable(dialect.driverName()))
        refuse(QStringLiteral("Qt's driver for it (%1) is not installed; the package %2 brings it")
                   .arg(dialect.driverName(), dialect.driverPackage()));
}

// The password is left to the client library (PGPASSWORD, the password file): it is never part
// of the address, nor of anything this program keeps.
QSqlDatabase openServerConnection(const Location& where, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(Dialect::postgresql().driverName(), name);
    db.setHostName(where.host());
    if (where.port() > 0)
        db.setPort(where.port());
    db.setUserName(where.user());
    db.setDatabaseName(where.databaseName());
    // A server that does not answer is reported instead of waited for without end.
    QString options = QStringLiteral("connect_timeout=10");
    if (!where.connectOptions().isEmpty())
        options += QLatin1Char(';') + where.connectOptions();
    db.setConnectOptions(options);
    return db;
}

// The checks of a server database before it is used, which only read, as for a file: ours and
// not newer than this program. Returns the schema version; `refuse` throws.
int checkServerContents(const Database& db, const std::function<void(const QString&)>& refuse) {
    const Dialect& dialect = db.dialect();
    const QStringList tables = db.connection().tables(QSql::Tables);
    if (tables.isEmpty())
        refuse(QStringLiteral("the database is empty (brassmark-cli init prepares it)"));
    if (!tables.contains(dialect.markTable(), Qt::CaseInsensitive))
        refuse(QStringLiteral("it is not a Brassmark database"));
    QSqlQuery ours = db.exec(dialect.applicationIdQuery());
    if (!ours.next() || ours.value(0).toInt() != kApplicationId)
        refuse(QStringLiteral("it is not a Brassmark database"));
    QSqlQuery version = db.exec(dialect.schemaVersionQuery());
    const int found = version.next() ? version.value(0).toInt() : 0;
    if (found > kSchemaVersion)
        refuse(QStringLiteral("it was written by a newer version of Brassmark"));
    // What can change what the program's statements do: triggers, views, rules, and the
    // program's own trigger functions.
    auto objects = [&](const QString& sql) {
        QList<SchemaObject> list;
        QSqlQuery query = db.exec(sql);
        while (query.next())
            list.append(
                {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
        return list;
    };
    const QList<SchemaObject> triggers = objects(QStringLiteral(
        "SELECT 'trigger', t.tgname, pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class c "
        "ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT "
        "t.tgisinternal AND n.nspname = current_schema() ORDER BY t.tgname"));
    const QList<SchemaObject> functions = objects(QStringLiteral(
        "SELECT 'function', p.proname, p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = "
        "p.pronamespace WHERE n.nspname = current_schema() AND p.proname IN "
        "('brassmark_refuse', 'brassmark_count_change')"));
    const QList<SchemaObject> others = objects(QStringLiteral(
        "SELECT 'view', viewname, '' FROM pg_views WHERE schemaname = current_schema() UNION ALL "
        "SELECT 'rule', rulename, '' FROM pg_rules WHERE schemaname = current_schema() "
        "ORDER BY 1, 2"));
    if (const QString difference =
            serverSchemaDifference(tables, triggers, functions, others, found);
        !difference.isEmpty())
        refuse(difference);
    return found;
}

Database openOnServer(Database db, const OpenOptions& options,
                      const std::function<void(const QString&)>& refuse) {
    requireDriver(Dialect::postgresql(), refuse);
    QSqlDatabase connection = openServerConnection(db.location(), db.connectionName());
    if (!connection.open())
        refuse(reasonOf(connection.lastError()));
    for (const QString& sql : db.dialect().sessionSetup(options.busyTimeoutMs))
        db.exec(sql);
    // Never upgraded at the open: the other workstations may be working on it.
    if (const int version = checkServerContents(db, refuse);
        version < kSchemaVersion && options.olderSchema != OlderSchema::Keep)
        refuse(olderVersion(db.location(), version));
    return db;
}

} // namespace

QString defaultDatabasePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QLatin1String(kDatabaseFileName));
}

Database::Database(Location location, QString connectionName)
    : location_(std::move(location)), connectionName_(std::move(connectionName)) {}

Database::Database(Database&& other) noexcept
    : location_(std::move(other.location_)), shownAs_(std::move(other.shownAs_)),
      connectionName_(std::move(other.connectionName_)), lock_(std::move(other.lock_)),
      serverTransaction_(other.serverTransaction_), busyTimeoutMs_(other.busyTimeoutMs_),
      reconnects_(other.reconnects_), loggedOn_(std::move(other.loggedOn_)) {
    other.connectionName_.clear();
    other.loggedOn_.reset();
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        location_ = std::move(other.location_);
        shownAs_ = std::move(other.shownAs_);
        connectionName_ = std::move(other.connectionName_);
        other.connectionName_.clear();
        lock_ = std::move(other.lock_);
        serverTransaction_ = other.serverTransaction_;
        busyTimeoutMs_ = other.busyTimeoutMs_;
        reconnects_ = other.reconnects_;
        loggedOn_ = std::exchange(other.loggedOn_, std::nullopt);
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

const Dialect& Database::dialect() const {
    return location_.isServer() ? Dialect::postgresql() : Dialect::sqlite();
}

bool Database::inTransaction() const {
    // The server's client library cannot tell while the rows of a query are still being read;
    // every transaction is opened and ended by WriteTransaction or ReadTransaction, which note it.
    if (location_.isServer())
        return serverTransaction_;
    sqlite3* raw = handle();
    return raw && sqlite3_get_autocommit(raw) == 0;
}

sqlite3* Database::handle() const {
    const QVariant v = connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

void Database::fail(const QString& what, const QString& reason) const {
    const QString cause = QStringLiteral("%1: %2").arg(what, reason);
    throw DatabaseError(
        QStringLiteral("%1: %2").arg(shownAs_.isEmpty() ? location_.shown() : shownAs_, cause),
        cause);
}

pg_conn* Database::serverHandle() const {
    if (!location_.isServer())
        return nullptr;
    // Qt 6 names the type as the compiler sees it (pg_conn*, PGconn being a typedef of it);
    // "PGconn*" is the name it is declared under.
    const QVariant handle = connection().driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

bool Database::connectionLost() const {
    if (!location_.isServer())
        return false;
    const PGconn* server = serverHandle();
    return !server || PQstatus(server) == CONNECTION_BAD;
}

void Database::reconnectIfLost() const {
    if (serverTransaction_ || !connectionLost())
        return;
    QSqlDatabase server = connection();
    server.close();
    if (!server.open())
        fail(QStringLiteral("cannot connect to the server"), reasonOf(server.lastError()));
    ++reconnects_;
    for (const QString& sql : dialect().sessionSetup(busyTimeoutMs_))
        exec(sql);
    // The same checks as at the open: the database may have been replaced meanwhile.
    const auto refuse = [this](const QString& reason) {
        fail(QStringLiteral("cannot open the database"), reason);
    };
    if (const int version = checkServerContents(*this, refuse); version != kSchemaVersion)
        refuse(olderVersion(location_, version));
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) const {
    reconnectIfLost();
    // A server prepares only queries and row changes: a statement without values (a CREATE, a
    // BEGIN) is sent as it stands.
    if (binds.isEmpty() && location_.isServer()) {
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!query.exec(sql))
            failStatement(query.lastError());
        return query;
    }
    QSqlQuery query = prepare(sql);
    run(query, binds);
    return query;
}

QSqlQuery Database::prepare(const QString& sql) const {
    reconnectIfLost();
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        failIfLost(query.lastError());
        fail(QStringLiteral("cannot read the database"), reasonOf(query.lastError()));
    }
    return query;
}

void Database::run(QSqlQuery& query, const QVariantList& binds) const {
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, location_.isServer() ? boundOnServer(binds[i]) : binds[i]);
    if (!query.exec())
        failStatement(query.lastError());
}

void Database::failIfLost(const QSqlError& error) const {
    // The server went away (restarted, the network dropped): its transaction ended with it,
    // undone. Said in plain words; the next statement connects again.
    if (!connectionLost())
        return;
    serverTransaction_ = false;
    QString reason = reasonOf(error).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (reason.startsWith(QLatin1String("FATAL:")))
        reason = reason.mid(6).trimmed();
    fail(QStringLiteral("the connection to the server was lost"),
         reason + QStringLiteral(". Nothing was changed; the next try connects again."));
}

void Database::failStatement(const QSqlError& error) const {
    failIfLost(error);
    // Another program holds the write lock for longer than the busy timeout: said as such, as
    // the user can simply try again; the statement and its transaction changed nothing.
    if (dialect().isBusy(error))
        fail(QStringLiteral("the database is busy"),
             QStringLiteral("another program is writing to it. Nothing was changed; try "
                            "again in a moment."));
    sqlite3* raw = handle();
    const FileFault fault =
        raw ? fileFaultOf(error.nativeErrorCode().toInt(), sqlite3_system_errno(raw))
            : FileFault::None;
    if (fault != FileFault::None)
        fail(QLatin1String(kCannotWrite), unchanged(fault));
    fail(QStringLiteral("cannot read or write the database"), reasonOf(error));
}

QString Database::failureReason() const {
    sqlite3* raw = handle();
    if (!raw)
        return QStringLiteral("unknown error");
    const FileFault fault = fileFaultOf(sqlite3_extended_errcode(raw), sqlite3_system_errno(raw));
    return fault != FileFault::None ? unchanged(fault) : QString::fromUtf8(sqlite3_errmsg(raw));
}

Database openTheDatabase(const QString& path, OpenOptions options) {
    Location where = Location::parse(path);
    const QString shown = where.shown();
    auto refuse = [&](const QString& reason) -> Database {
        throw DatabaseError(QStringLiteral("%1: cannot open the database: %2").arg(shown, reason));
    };
    if (where.isServer()) {
        Database db(std::move(where), newConnectionName());
        db.busyTimeoutMs_ = options.busyTimeoutMs;
        return openOnServer(std::move(db), options, [&](const QString& reason) { refuse(reason); });
    }
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return refuse(QStringLiteral("it is not a file"));

    // What a restore, init or backup killed half-way left beside the file goes, unless a
    // program still running may be building it.
    removeLeftoverCopies(path, oldestRunningProgramStart());

    Database db(std::move(where), newConnectionName());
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
    if (version < kSchemaVersion && options.olderSchema == OlderSchema::Refuse)
        return refuse(olderVersion(db.location(), version));
    keepFileDurable(connection);
    if (version < kSchemaVersion && options.olderSchema == OlderSchema::UpgradeFile)
        upgradeTheDatabase(db);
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

namespace {

// The tables and the mark of a Brassmark database, then the rows `fill` writes, inside the
// caller's transaction.
void fillNewDatabase(const Database& db, const std::function<void(const Database&)>& fill) {
    for (const QString& sql : schemaStatements(db.dialect()))
        db.exec(sql);
    QStringList tables = db.connection().tables(QSql::Tables);
    // A failed log-on is no change the other workstations need to read again.
    tables.removeIf([](const QString& table) {
        return table.compare(QLatin1String("LogonFailures"), Qt::CaseInsensitive) == 0;
    });
    for (const QString& sql : db.dialect().markAsOurs(kApplicationId, kSchemaVersion))
        db.exec(sql);
    for (const QString& sql : db.dialect().countChanges(tables))
        db.exec(sql);
    fill(db);
}

// A database on a server is prepared in place, in one transaction (a server's CREATE TABLE is
// part of it): it holds the whole schema or nothing. Only an empty database is used, so that
// nobody's tables are mixed with ours.
void createOnServer(const Database& db, const std::function<void(const Database&)>& fill,
                    const std::function<void(const QString&)>& refuse) {
    requireDriver(Dialect::postgresql(), refuse);
    QSqlDatabase connection = openServerConnection(db.location(), db.connectionName());
    if (!connection.open())
        refuse(reasonOf(connection.lastError()));
    const QStringList tables = connection.tables(QSql::Tables);
    if (tables.contains(db.dialect().markTable(), Qt::CaseInsensitive))
        refuse(QStringLiteral("it holds a Brassmark database already; it is left as it is"));
    if (!tables.isEmpty())
        refuse(QStringLiteral("it holds other tables (%1); it is left as it is")
                   .arg(tables.mid(0, 3).join(QStringLiteral(", ")) +
                        (tables.size() > 3 ? QStringLiteral(", ...") : QString())));
    WriteTransaction transaction(db);
    fillNewDatabase(db, fill);
    transaction.commit();
}

} // namespace

Database createTheDatabase(const QString& path, const QString& adminPassword) {
    return createTheDatabaseWith(path, [&adminPassword](const Database& db) {
        db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                               "CreateSystem, ReadPrintPinning, IssueKeys, AddEditProgramUsers, "
                               "AddEditKeyUsers, AlterKeyInformation, RunReports) "
                               "VALUES (1, 'Administrator', ?, 1, 1, 1, 1, 1, 1, 1)"),
                {hashPassword(adminPassword)});
    });
}

Database createTheDatabaseWith(const QString& path,
                               const std::function<void(const Database&)>& fill) {
    Location where = Location::parse(path);
    const QString shown = where.shown();
    auto refuse = [&](const QString& reason) {
        throw DatabaseError(
            QStringLiteral("%1: cannot create the database: %2").arg(shown, reason));
    };
    if (where.isServer()) {
        {
            const Database db(where, newConnectionName());
            createOnServer(db, fill, refuse);
        } // closed, then opened as any program opens it
        return openTheDatabase(path);
    }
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

    {
        Database db(Location::parse(buildingPath), newConnectionName());
        db.shownAs_ = shown;
        QSqlDatabase connection = openConnection(buildingPath, db.connectionName_, "rw", 3000);
        if (!connection.open())
            refuse(reasonOf(connection.lastError()));
        keepFileDurable(connection);
        WriteTransaction transaction(db);
        fillNewDatabase(db, fill);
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
    if (db_.inTransaction()) {
        static int next = 0;
        savepoint_ = QStringLiteral("brassmark_%1").arg(++next);
        db_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        const QStringList begin = db_.dialect().beginWrite();
        db_.exec(begin.first());
        db_.serverTransaction_ = db_.location().isServer();
        try {
            for (qsizetype i = 1; i < begin.size(); ++i)
                db_.exec(begin[i]);
        } catch (...) {
            // The writers' lock not granted in time: the transaction ends here, never half open.
            QSqlQuery(db_.connection()).exec(QStringLiteral("ROLLBACK"));
            db_.serverTransaction_ = false;
            throw;
        }
    }
    open_ = true;
}

WriteTransaction::~WriteTransaction() {
    if (!open_)
        return;
    QSqlQuery query(db_.connection());
    if (savepoint_.isEmpty()) {
        if (!db_.connectionLost()) // a lost connection took its transaction with it
            query.exec(QStringLiteral("ROLLBACK"));
        db_.serverTransaction_ = false;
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
    // Other workstations' windows hear of the commit (a hint: they check before they write).
    if (const QString announce = db_.dialect().announceChanges();
        savepoint_.isEmpty() && !announce.isEmpty())
        db_.exec(announce);
    try {
        db_.exec(savepoint_.isEmpty() ? QStringLiteral("COMMIT")
                                      : QStringLiteral("RELEASE ") + savepoint_);
    } catch (const DatabaseError&) {
        // Gone while the commit was on its way: the server may have stored it or not.
        if (savepoint_.isEmpty() && db_.connectionLost()) {
            open_ = false;
            db_.fail(QStringLiteral("the connection to the server was lost"),
                     QStringLiteral("it went as the change was being stored, so whether it was "
                                    "stored is not known; look before storing it again."));
        }
        throw;
    }
    open_ = false;
    if (savepoint_.isEmpty())
        db_.serverTransaction_ = false;
}

} // namespace brassmark
