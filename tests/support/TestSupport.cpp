#include "support/TestSupport.h"

#include "store/PasswordHash.h"
#include "support/PgCluster.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <cstdlib>

namespace brassmark::test {

int count(const Database& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery query = db.exec(sql, binds);
    return query.next() ? query.value(0).toInt() : -1;
}

void useTestHashLimits() { setHashLimits(HashLimits::minimum()); }

bool testsOnServer() {
    return qEnvironmentVariable("BRASSMARK_TEST_STORE") == QLatin1String("server");
}

namespace {

// The server the databases of a test program on a server are made on: started at the first,
// stopped when the program ends. Without the server's programs the whole program is skipped.
QString newServerDatabase() {
    static PgTestServer server;
    static const QString failure = [] {
        if (const QString missing = PgCluster::missingPrograms(); !missing.isEmpty()) {
            std::fprintf(stderr, "Skipped on a server: %s\n", qPrintable(missing));
            std::exit(kSkippedExitCode);
        }
        return server.start();
    }();
    const QString address = failure.isEmpty() ? server.newDatabase() : QString();
    if (address.isEmpty())
        qFatal("No database on the test server: %s",
               qPrintable(failure.isEmpty() ? server.failure() : failure));
    return address;
}

} // namespace

TempDatabase::TempDatabase(const QString& adminPassword)
    : path_(testsOnServer() ? newServerDatabase()
                            : QDir(dir_.path()).filePath(QStringLiteral("KeySystem.mdb"))) {
    useTestHashLimits();
    db_ = std::make_unique<Database>(createTheDatabase(path_, adminPassword));
}

void TempDatabase::reopen() {
    db_.reset();
    db_ = std::make_unique<Database>(openTheDatabase(path_));
}

void makeSchemaVersionOne(const QString& database) {
    const Database db = openTheDatabase(database);
    WriteTransaction transaction(db);
    db.exec(QStringLiteral("DROP TABLE KeyLedger"));
    if (db.location().isServer())
        db.exec(QStringLiteral("DROP FUNCTION brassmark_refuse()"));
    db.exec(db.dialect().setSchemaVersion(1));
    transaction.commit();
}

Database openAsItIs(const QString& database) {
    OpenOptions asItIs;
    asItIs.olderSchema = OlderSchema::Keep;
    return openTheDatabase(database, asItIs);
}

QByteArray fingerprint(const Database& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The tables as the store lists them, a file's or a server's.
    QStringList names;
    for (const QString& table : db.connection().tables(QSql::Tables))
        if (!table.startsWith(QLatin1String("sqlite_")))
            names << table;
    names.sort();
    for (const QString& table : names) {
        hash.addData(table.toUtf8() + '\x1d');
        // The mark of a server database is one row with no row number.
        const bool mark = table.compare(db.dialect().markTable(), Qt::CaseInsensitive) == 0;
        QSqlQuery rows =
            db.exec(QStringLiteral("SELECT * FROM \"%1\"%2")
                        .arg(table, mark ? QString() : QStringLiteral(" ORDER BY rowid")));
        while (rows.next()) {
            for (int c = 0; c < rows.record().count(); ++c) {
                const QVariant value = rows.value(c);
                hash.addData(value.isNull()                            ? QByteArray("\x01")
                             : value.typeId() == QMetaType::QByteArray ? value.toByteArray().toHex()
                                                                       : value.toString().toUtf8());
                hash.addData(QByteArray("\x1f"));
            }
            hash.addData(QByteArray("\x1e"));
        }
    }
    return hash.result();
}

} // namespace brassmark::test
