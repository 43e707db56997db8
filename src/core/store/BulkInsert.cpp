#include "store/BulkInsert.h"

#include "store/Database.h"
#include "store/Errors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace brassmark {

namespace {

// Rows are sent once this many bytes of them wait: the server reads them while the next ones are
// made, and few are held in memory.
constexpr qsizetype kSendBytes = 64 * 1024;

// A failed command of the server as QtSql would report it: the server's words and its SQLSTATE,
// from which a busy database is told apart.
QSqlError serverError(const PGconn* connection, const PGresult* result) {
    QString reason;
    if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
        reason = QString::fromUtf8(primary);
    else if (const char* message = PQresultErrorMessage(result); message && *message)
        reason = QString::fromUtf8(message).simplified(); // the client library's own, on lines
    else
        reason = QString::fromUtf8(PQerrorMessage(connection)).simplified();
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return QSqlError(QString(), reason, QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

// SQLite stores a value without bytes as null; an empty one is stored empty, as on a server.
const char* present(QByteArrayView bytes) { return bytes.data() ? bytes.data() : ""; }

// Said as the rows' own failure (a full disk, a read-only file), in the words a statement's
// failure uses, without the statement.
[[noreturn]] void failRows(const Database& db) {
    const QString reason = db.failureReason();
    throw DatabaseError(
        QStringLiteral("%1: cannot write to the database: %2").arg(db.location().shown(), reason),
        reason);
}

} // namespace

QByteArrayView Utf8Texts::utf8(int column, QStringView text) {
    if (buffers_.size() <= size_t(column))
        buffers_.resize(size_t(column) + 1);
    QByteArray& buffer = buffers_[size_t(column)];
    buffer.resize(encoder_.requiredSpace(text.size()));
    char* const end = encoder_.appendToBuffer(buffer.data(), text);
    return QByteArrayView(buffer.constData(), end - buffer.constData());
}

BulkInsert::BulkInsert(const Database& db, const QString& table, const QStringList& columns,
                       Connection connection)
    : db_(db), shared_(connection == Connection::Shared) {
    const QByteArray sql = db.dialect().bulkInsert(table, columns).toUtf8();
    if (db.location().isServer()) {
        server_ = db.serverHandle();
        if (!server_)
            db.fail(QStringLiteral("cannot write to the database"),
                    QStringLiteral("the connection to the server is not PostgreSQL's"));
        copy_ = sql;
        batch_.reserve(kSendBytes + 4096);
        return;
    }
    sqlite3* handle = db.handle();
    if (!handle)
        db.fail(QStringLiteral("cannot write to the database"),
                QStringLiteral("the connection to the file is not SQLite's"));
    checkFile(sqlite3_prepare_v2(handle, sql.constData(), -1, &statement_, nullptr));
}

BulkInsert::~BulkInsert() {
    sqlite3_finalize(statement_);
    // Left part-way (the rows could not all be made): the server drops the COPY, and the
    // connection is idle again for the rollback.
    if (copying_) {
        PQputCopyEnd(server_, "the rows were abandoned");
        QSqlError ignored;
        takeResults(ignored);
    }
}

void BulkInsert::addInteger(qint64 value) {
    if (statement_) {
        checkFile(sqlite3_bind_int64(statement_, ++index_, value));
        return;
    }
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    batch_.append(digits, end - digits);
}

void BulkInsert::addText(QByteArrayView utf8) {
    if (statement_) {
        checkFile(sqlite3_bind_text(statement_, ++index_, present(utf8), int(utf8.size()),
                                    SQLITE_STATIC));
        return;
    }
    separate();
    appendEscaped(utf8);
}

void BulkInsert::addString(const QString& text) {
    if (statement_) {
        if (text.isNull()) {
            checkFile(sqlite3_bind_null(statement_, ++index_));
            return;
        }
        const QByteArrayView utf8 = texts_.utf8(index_, text);
        checkFile(sqlite3_bind_text(statement_, ++index_, present(utf8), int(utf8.size()),
                                    SQLITE_STATIC));
        return;
    }
    separate();
    if (text.isNull())
        batch_.append("\\N", 2);
    else
        appendEscaped(text.toUtf8());
}

void BulkInsert::addBlob(QByteArrayView bytes) {
    if (statement_) {
        checkFile(sqlite3_bind_blob(statement_, ++index_, present(bytes), int(bytes.size()),
                                    SQLITE_STATIC));
        return;
    }
    separate();
    // bytea's hex form, its backslash doubled for COPY: every byte arrives as it was.
    static constexpr char kHex[] = "0123456789abcdef";
    batch_.append("\\\\x", 3);
    qsizetype at = batch_.size();
    batch_.resize(at + 2 * bytes.size());
    char* out = batch_.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out[at++] = kHex[byte >> 4];
        out[at++] = kHex[byte & 0xf];
    }
}

void BulkInsert::endRow() {
    if (statement_) {
        if (sqlite3_step(statement_) != SQLITE_DONE)
            failFile();
        sqlite3_reset(statement_);
        index_ = 0;
        return;
    }
    batch_.append('\n');
    rowStarted_ = false;
    if (batch_.size() >= kSendBytes)
        send();
}

void BulkInsert::flush() {
    if (!server_)
        return;
    if (!batch_.isEmpty())
        send();
    if (copying_)
        endCopy(nullptr);
}

void BulkInsert::finish() { flush(); }

void BulkInsert::checkFile(int rc) const {
    if (rc != SQLITE_OK)
        failFile();
}

void BulkInsert::failFile() const { failRows(db_); }

void BulkInsert::separate() {
    if (rowStarted_)
        batch_.append('\t');
    rowStarted_ = true;
}

void BulkInsert::appendEscaped(QByteArrayView text) {
    // COPY's text form ends a value at a tab and a row at a line end, and reads a backslash as
    // the start of an escape.
    auto special = [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; };
    if (std::none_of(text.begin(), text.end(), special)) {
        batch_.append(text);
        return;
    }
    for (const char c : text) {
        switch (c) {
        case '\\': batch_.append("\\\\", 2); break;
        case '\t': batch_.append("\\t", 2); break;
        case '\n': batch_.append("\\n", 2); break;
        case '\r': batch_.append("\\r", 2); break;
        default: batch_.append(c);
        }
    }
}

void BulkInsert::send() {
    if (!copying_) {
        PGresult* started = PQexec(server_, copy_.constData());
        if (PQresultStatus(started) != PGRES_COPY_IN) {
            // PQexec has read every result: the connection is idle again.
            const QSqlError error = serverError(server_, started);
            PQclear(started);
            db_.failStatement(error);
        }
        PQclear(started);
        copying_ = true;
    }
    const bool sent = PQputCopyData(server_, batch_.constData(), int(batch_.size())) == 1;
    batch_.resize(0);
    if (!sent)
        endCopy("the rows could not be sent");
    else if (shared_)
        endCopy(nullptr);
}

void BulkInsert::endCopy(const char* abandoned) {
    copying_ = false;
    // A COPY ended with a reason is dropped whole by the server, which then reports it failed.
    PQputCopyEnd(server_, abandoned);
    QSqlError failure;
    if (takeResults(failure))
        db_.failStatement(failure);
}

bool BulkInsert::takeResults(QSqlError& failure) {
    // Every result is read, so that the connection is idle for the next statement (the rollback
    // of a failed transaction among them); the first failure is the one reported.
    bool failed = false;
    int stillCopying = 0;
    while (PGresult* result = PQgetResult(server_)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COPY_IN) {
            // The end did not reach the server; it is asked once more, then given up on.
            if (++stillCopying > 1 || PQputCopyEnd(server_, "the rows could not be sent") < 0) {
                if (!failed)
                    failure = serverError(server_, result);
                PQclear(result);
                return true;
            }
        } else if (status != PGRES_COMMAND_OK && !failed) {
            failure = serverError(server_, result);
            failed = true;
        }
        PQclear(result);
    }
    return failed;
}

BulkUpdate::BulkUpdate(const Database& db, const QString& table, const QStringList& columns)
    : db_(db) {
    const Dialect& dialect = db.dialect();
    QStringList set;
    for (const QString& column : columns)
        set << dialect.quotedName(column) + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                            .arg(dialect.quotedName(table), set.join(QStringLiteral(", ")));
    if (db.location().isServer()) {
        query_ = std::make_unique<QSqlQuery>(db.prepare(sql));
        binds_.reserve(columns.size() + 1);
        return;
    }
    sqlite3* handle = db.handle();
    if (!handle)
        db.fail(QStringLiteral("cannot write to the database"),
                QStringLiteral("the connection to the file is not SQLite's"));
    checkFile(sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement_, nullptr));
}

BulkUpdate::~BulkUpdate() { sqlite3_finalize(statement_); }

void BulkUpdate::addInteger(qint64 value) {
    if (statement_)
        checkFile(sqlite3_bind_int64(statement_, ++index_, value));
    else
        binds_ << value;
}

void BulkUpdate::addString(const QString& text) {
    if (!statement_) {
        binds_ << text;
    } else if (text.isNull()) {
        checkFile(sqlite3_bind_null(statement_, ++index_));
    } else {
        const QByteArrayView utf8 = texts_.utf8(index_, text);
        checkFile(sqlite3_bind_text(statement_, ++index_, present(utf8), int(utf8.size()),
                                    SQLITE_STATIC));
    }
}

void BulkUpdate::addBlob(const QByteArray& bytes) {
    if (statement_)
        checkFile(sqlite3_bind_blob(statement_, ++index_, present(bytes), int(bytes.size()),
                                    SQLITE_TRANSIENT));
    else
        binds_ << bytes;
}

void BulkUpdate::endRow(qint64 rowId) {
    if (!statement_) {
        binds_ << rowId;
        db_.run(*query_, binds_);
        binds_.clear();
        return;
    }
    checkFile(sqlite3_bind_int64(statement_, ++index_, rowId));
    if (sqlite3_step(statement_) != SQLITE_DONE)
        failRows(db_);
    sqlite3_reset(statement_);
    index_ = 0;
}

void BulkUpdate::checkFile(int rc) const {
    if (rc != SQLITE_OK)
        failRows(db_);
}

} // namespace brassmark
