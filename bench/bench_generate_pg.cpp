// Generating and storing a 7-pin system on a PostgreSQL server against a plain COPY of the same
// rows, on a throw-away cluster of its own. The plain COPY loads the pattern rows that generation
// stored (read back from the server) into a fresh database, in one transaction as generation
// uses. Prints the figures; exits 1 when the target is missed, 2 when it cannot measure.
#include "create/GenerateSystem.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "support/BenchSupport.h"
#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

using namespace brassmark;
using brassmark::test::PgCluster;

namespace {

// generateSystem's median time may be at most 1.5 times the plain COPY's median time.
constexpr double kMaxRatio = 1.5;
constexpr int kRounds = 5;

// COPY OUT and COPY IN share this list, so the text fields read back line up with the columns
// loaded.
const char* const kColumns =
    "SystemNumber, PageNumber, Position, Cuts, Master, Label, Department, Description";

// Exit status 2 marks a run that could not measure, as opposed to status 1 for a missed target.
[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "bench_generate_pg: %s\n", qPrintable(why));
    std::exit(2);
}

// Takes libpq's connection out of the Qt driver's handle. Either of two type names is accepted,
// and anything else ends the run.
PGconn* serverConnection(const Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        giveUp(QStringLiteral("the connection is not PostgreSQL's"));
    // The variant holds a pointer to the PGconn pointer, so dereferencing it once gives the
    // connection.
    return *static_cast<PGconn* const*>(handle.data());
}

void run(PGconn* connection, const char* sql) {
    // The result is cleared before any error is reported. PQerrorMessage reads the connection, not
    // the result, so the message is still available.
    PGresult* result = PQexec(connection, sql);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK)
        giveUp(QStringLiteral("%1: %2").arg(QLatin1String(sql),
                                            QString::fromUtf8(PQerrorMessage(connection))));
}

// Each call makes a new, empty database on the cluster. An empty address ends the run with the
// cluster's last error.
Database newDatabase(PgCluster& cluster) {
    const QString address = cluster.newDatabase();
    if (address.isEmpty())
        giveUp(cluster.lastError());
    Database db = createTheDatabase(address, QStringLiteral("x"));
    db.logOnAs(Permissions::all());
    return db;
}

// The pattern rows of system 1 in COPY's text form, in stored order.
QByteArray storedRows(const Database& db) {
    PGconn* connection = serverConnection(db);
    // Orders the rows by rowid, so the rows come back in the order they were stored.
    const QByteArray sql = QByteArray("COPY (SELECT ") + kColumns +
                           " FROM Patterns WHERE SystemNumber = 1 ORDER BY rowid) TO STDOUT";
    PGresult* result = PQexec(connection, sql.constData());
    const bool copying = PQresultStatus(result) == PGRES_COPY_OUT;
    PQclear(result);
    if (!copying)
        giveUp(QString::fromUtf8(PQerrorMessage(connection)));
    QByteArray rows;
    char* line = nullptr;
    int size = 0;
    // A blocking read of one row per call. The loop ends on the end-of-data value (-1) or an error
    // (-2). Each buffer is freed with PQfreemem.
    while ((size = PQgetCopyData(connection, &line, 0)) > 0) {
        rows.append(line, size);
        PQfreemem(line);
    }
    // Drains the remaining results so the connection is ready for its next command.
    while (PGresult* rest = PQgetResult(connection))
        PQclear(rest);
    return rows;
}

// The reference: the same rows, already in COPY's form, in one COPY in one transaction.
double timePlainCopy(const Database& db, const QByteArray& rows) {
    PGconn* connection = serverConnection(db);
    const QByteArray sql = QByteArray("COPY Patterns (") + kColumns + ") FROM STDIN";
    QElapsedTimer timer;
    // The timer covers BEGIN and COMMIT as well as the load.
    timer.start();
    run(connection, "BEGIN ISOLATION LEVEL SERIALIZABLE");
    PGresult* started = PQexec(connection, sql.constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        giveUp(QString::fromUtf8(PQerrorMessage(connection)));
    // The whole text is sent in one call. Any return other than 1 means the data or its end was
    // not queued.
    if (PQputCopyData(connection, rows.constData(), int(rows.size())) != 1 ||
        PQputCopyEnd(connection, nullptr) != 1)
        giveUp(QString::fromUtf8(PQerrorMessage(connection)));
    bool stored = true;
    // Every result is collected. A single result that is not COMMAND_OK fails the load.
    while (PGresult* result = PQgetResult(connection)) {
        stored = stored && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    if (!stored)
        giveUp(QString::fromUtf8(PQerrorMessage(connection)));
    run(connection, "COMMIT");
    return bench::msSince(timer);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    setHashLimits(HashLimits::minimum()); // the databases here are throwaway
    if (const QString missing = PgCluster::missingPrograms(); !missing.isEmpty())
        giveUp(missing);
    PgCluster cluster;
    if (const QString failed = cluster.start(); !failed.isEmpty())
        giveUp(failed);

    std::vector<double> generate, plain;
    QByteArray rows;
    // Each round uses two new databases: one for generation and one for the plain COPY.
    for (int round = 0; round < kRounds; ++round) {
        {
            const Database db = newDatabase(cluster);
            QElapsedTimer timer;
            timer.start();
            // storedRows reads SystemNumber 1, so any other system number would give it nothing to
            // read.
            if (bench::generateSevenPinSystem(db) != 1)
                giveUp(QStringLiteral("the system is not number 1"));
            generate.push_back(bench::msSince(timer));
            // The rows are read back only in the first round. Later rounds load the same text.
            if (rows.isEmpty())
                rows = storedRows(db);
        }
        // The generation database's scope has ended. The plain COPY gets a database of its own.
        const Database db = newDatabase(cluster);
        plain.push_back(timePlainCopy(db, rows));
    }
    const double g = bench::median(generate), p = bench::median(plain);
    const double ratio = g / p;
    const bool ok = ratio <= kMaxRatio;
    // COPY's text form ends each row with a newline, so the number of newlines is the number of
    // rows.
    std::printf("7-pin system on a PostgreSQL server, %lld rows (median of %d)\n",
                static_cast<long long>(rows.count('\n')), kRounds);
    std::printf("  generateSystem:     %8.1f ms\n", g);
    std::printf("  plain COPY:         %8.1f ms\n", p);
    std::printf("  ratio:              %8.2f   (target at most %.1f)  %s\n", ratio, kMaxRatio,
                ok ? "OK" : "SLOW");
    return ok ? 0 : 1;
}
