/*
 * Makes test databases in a file or on one throw-away server shared by the test program, opens
 * them logged on with every permission, rewinds their schema, makes tables refuse changes, and
 * compares whole databases by hashing every row. testsOnServer reads the store from the
 * environment; TempDatabase then takes either a temporary file path or a database from
 * newServerDatabase. fingerprint takes its table names and their spelling from storedTables.
 */
#include "support/TestSupport.h"

#include "store/PasswordHash.h"
#include "store/Schema.h"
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
    // This is -1 when no row comes back, so a test can tell no row from a count of zero.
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
    // Both statics live until the program ends: the first call starts the server, and its
    // destruction at exit takes the cluster down.
    static PgTestServer server;
    // The lambda runs on the first call only; its result, empty or the reason the cluster did not
    // start, serves every later call.
    static const QString failure = [] {
        if (const QString missing = PgCluster::missingPrograms(); !missing.isEmpty()) {
            std::fprintf(stderr, "Skipped on a server: %s\n", qPrintable(missing));
            // Ends the whole program with the skip code, instead of failing each case.
            std::exit(kSkippedExitCode);
        }
        return server.start();
    }();
    const QString address = failure.isEmpty() ? server.newDatabase() : QString();
    // Getting no database is fatal; the message is the start failure if there was one, otherwise
    // the server's own failure text.
    if (address.isEmpty())
        qFatal("No database on the test server: %s",
               qPrintable(failure.isEmpty() ? server.failure() : failure));
    return address;
}

} // namespace

// dir_ is declared before path_, so the temporary folder already exists when path_ is built from
// it; on a server the folder goes unused.
TempDatabase::TempDatabase(const QString& adminPassword)
    : path_(testsOnServer() ? newServerDatabase()
                            : QDir(dir_.path()).filePath(QStringLiteral("KeySystem.mdb"))) {
    // This is set before the database is made, so any hashing while it is made runs at the
    // cheapest limits.
    useTestHashLimits();
    db_ = std::make_unique<Database>(createLoggedOn(path_, adminPassword));
}

void TempDatabase::reopen() {
    // The old connection goes before the new one opens, so the two never hold the database at
    // once.
    db_.reset();
    db_ = std::make_unique<Database>(openLoggedOn(path_));
}

Database openLoggedOn(const QString& database, OpenOptions options) {
    Database db = openTheDatabase(database, options);
    db.logOnAs(Permissions::all());
    return db;
}

Database createLoggedOn(const QString& database, const QString& adminPassword) {
    Database db = createTheDatabase(database, adminPassword);
    db.logOnAs(Permissions::all());
    return db;
}

void makeSchemaVersionOne(const QString& database) {
    const Database db = openTheDatabase(database);
    // Every step runs in one write transaction, committed after the last step.
    WriteTransaction transaction(db);
    db.exec(QStringLiteral("DROP TABLE KeyLedger"));
    db.exec(QStringLiteral("DROP TABLE LogonFailures"));
    db.exec(QStringLiteral("ALTER TABLE KeySystem DROP COLUMN BittingArray"));
    db.exec(QStringLiteral("ALTER TABLE KeySystem DROP COLUMN ProgressionOrder"));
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

void refuseChanges(const Database& db, const QString& trigger, const QString& table,
                   const QString& event, const QString& message, const QString& condition) {
    const bool server = db.location().isServer();
    QStringList statements = db.dialect().refuseChanges(trigger, table, event, message);
    if (!condition.isEmpty()) {
        // The condition goes before the trigger's action: SQLite's "WHEN x BEGIN ...", a
        // server's "WHEN (x) EXECUTE FUNCTION ...".
        QString& create = statements.last();
        // The last statement from the dialect is the one that creates the trigger; the assert
        // checks that it holds the action keyword.
        const QString action =
            server ? QStringLiteral(" EXECUTE FUNCTION ") : QStringLiteral(" BEGIN ");
        const qsizetype at = create.indexOf(action);
        Q_ASSERT(at >= 0);
        // For example, the condition OLD.Name = 'SCHLAGE' on a server yields "... WHEN (OLD.Name =
        // 'SCHLAGE') EXECUTE FUNCTION ...".
        create.insert(at, server ? QStringLiteral(" WHEN (%1)").arg(condition)
                                 : QStringLiteral(" WHEN %1").arg(condition));
    }
    for (const QString& statement : statements)
        db.exec(statement);
}

void dropTrigger(const Database& db, const QString& trigger, const QString& table) {
    // A server's DROP TRIGGER must name the table; SQLite's takes the trigger name alone.
    db.exec(db.location().isServer() ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(trigger, table)
                                     : QStringLiteral("DROP TRIGGER %1").arg(trigger));
}

QStringList storedTables(const Database& db) {
    const QStringList ours = schemaTables();
    QStringList names;
    for (const QString& table : db.connection().tables(QSql::Tables)) {
        if (table.startsWith(QLatin1String("sqlite_")) ||
            table.compare(db.dialect().markTable(), Qt::CaseInsensitive) == 0)
            continue;
        // A server lists unquoted names in lower case.
        QString name = table;
        // A name that matches one of schemaTables() without regard to case takes the program's
        // spelling, so patterns becomes Patterns; any other name stays as listed.
        for (const QString& our : ours)
            if (our.compare(table, Qt::CaseInsensitive) == 0)
                name = our;
        names << name;
    }
    names.sort();
    return names;
}

QByteArray fingerprint(const Database& db, const QStringList& leftOut) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList names = storedTables(db);
    names.removeIf(
        [&](const QString& name) { return leftOut.contains(name, Qt::CaseInsensitive); });
    // The mark table is hashed whenever the database has one, even when leftOut names it, and it
    // comes after the sorted tables.
    if (db.connection()
            .tables(QSql::Tables)
            .contains(db.dialect().markTable(), Qt::CaseInsensitive))
        names << db.dialect().markTable();
    for (const QString& table : names) {
        hash.addData(table.toUtf8() + '\x1d');
        // The mark of a server database is one row with no row number.
        const bool mark = table.compare(db.dialect().markTable(), Qt::CaseInsensitive) == 0;
        QSqlQuery rows = db.exec(QStringLiteral("SELECT * FROM %1%2")
                                     .arg(db.dialect().quotedName(table),
                                          mark ? QString() : QStringLiteral(" ORDER BY rowid")));
        while (rows.next()) {
            for (int c = 0; c < rows.record().count(); ++c) {
                const QVariant value = rows.value(c);
                // A null adds the single byte 0x01, so it differs from an empty text, and blobs go
                // in as hex. The bytes 0x1d, 0x1f and 0x1e end a table name, a field and a row, so
                // values shifted between fields cannot give the same hash.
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
