#include "store/Database.h"

#include "store/Errors.h"
#include "store/PasswordHash.h"
#include "store/Schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QStandardPaths>
#include <QUrl>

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

QSqlDatabase openConnection(const QString& path, const QString& name, const char* mode,
                            int busyTimeoutMs) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(sqliteUri(path, mode));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    return db;
}

} // namespace

QString defaultDatabasePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QLatin1String(kDatabaseFileName));
}

Database::Database(QString path, QString connectionName)
    : path_(std::move(path)), connectionName_(std::move(connectionName)) {}

Database::Database(Database&& other) noexcept
    : path_(std::move(other.path_)), connectionName_(std::move(other.connectionName_)) {
    other.connectionName_.clear();
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        connectionName_ = std::move(other.connectionName_);
        other.connectionName_.clear();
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
    throw DatabaseError(
        QStringLiteral("%1: %2: %3").arg(QDir::toNativeSeparators(path_), what, reason));
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) const {
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(QStringLiteral("cannot read the database"), reasonOf(query.lastError()));
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        fail(QStringLiteral("cannot read or write the database"), reasonOf(query.lastError()));
    return query;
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
    QSqlDatabase connection = openConnection(path, db.connectionName_, "rw", options.busyTimeoutMs);
    if (!connection.open())
        return refuse(reasonOf(connection.lastError()));

    // Checks that only read: a file that fails them is left exactly as it was.
    auto pragma = [&](const char* name) -> QVariant {
        QSqlQuery query(connection);
        if (!query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)))) {
            // A file cut short or overwritten in part is reported by SQLite as corrupt.
            constexpr int kSqliteCorrupt = 11;
            const QSqlError error = query.lastError();
            if ((error.nativeErrorCode().toInt() & 0xff) == kSqliteCorrupt)
                refuse(QStringLiteral("the file is damaged (%1)").arg(reasonOf(error)));
            refuse(reasonOf(error));
        }
        return query.next() ? query.value(0) : QVariant();
    };
    if (pragma("application_id").toInt() != kApplicationId)
        return refuse(info.size() == 0 ? QStringLiteral("the file is empty")
                                       : QStringLiteral("it is not a Brassmark database"));
    if (pragma("user_version").toInt() > kSchemaVersion)
        return refuse(QStringLiteral("it was written by a newer version of Brassmark"));
    QString check = pragma("quick_check").toString();
    if (check != QLatin1String("ok")) {
        check.replace(QLatin1String("*** in database main ***"), QString());
        return refuse(QStringLiteral("the file is damaged (%1)").arg(check.simplified()));
    }
    return db;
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
    if (!QDir().mkpath(info.absolutePath()))
        refuse(QStringLiteral("the folder cannot be created"));
    {
        // NewOnly creates the file atomically, so an existing file is never touched.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            refuse(file.errorString());
    }

    const QByteArray adminHash = hashPassword(adminPassword);
    try {
        Database db(path, newConnectionName());
        QSqlDatabase connection = openConnection(path, db.connectionName_, "rw", 3000);
        if (!connection.open())
            refuse(reasonOf(connection.lastError()));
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
        return db;
    } catch (...) {
        QFile::remove(path); // ours, created above; a half-made file must not be left behind
        throw;
    }
}

WriteTransaction::WriteTransaction(const Database& db) : db_(db) {
    db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    open_ = true;
}

WriteTransaction::~WriteTransaction() {
    if (open_) {
        QSqlQuery query(db_.connection());
        query.exec(QStringLiteral("ROLLBACK"));
    }
}

void WriteTransaction::commit() {
    db_.exec(QStringLiteral("COMMIT"));
    open_ = false;
}

} // namespace brassmark
