#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace brassmark::test {

// A throw-away PostgreSQL cluster for the store's tests: made with initdb in a temporary folder,
// served by pg_ctl on a Unix socket in that folder only (no TCP port), and stopped and removed
// with the object. Run as root, the server runs as the unprivileged user "nobody", which owns
// the folder (PostgreSQL refuses to run as root). Connections log on as kUser with a password:
// start() puts it in PGPASSWORD for this process and the programs it starts, so that a database
// address never carries one.
class PgCluster {
public:
    static constexpr const char* kUser = "brassmark";

    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Why the cluster cannot be made here when the server's programs are not installed (for
    // QSKIP); empty when they are.
    static QString missingPrograms();

    // Makes and starts the cluster; returns the reason on failure.
    QString start();
    void stop();

    // Creates a new, empty database and returns its address
    // (postgresql://brassmark@%2FFOLDER:PORT/NAME). Empty on failure (see lastError).
    QString newDatabase();
    // Runs SQL in the database `name` with psql; returns the reason on failure (empty when done).
    QString runSql(const QString& name, const QString& sql) const;
    // The address of the database `name`.
    QString address(const QString& name) const;

    QString socketFolder() const { return folder_.path(); }
    int port() const { return kPort; }
    QString password() const { return QStringLiteral("throw-away-cluster"); }
    const QString& lastError() const { return lastError_; }

private:
    static constexpr int kPort = 5432; // only names the socket file in the private folder
    QString run(const QString& program, const QStringList& arguments, bool asServer) const;
    void watchThisProcess(const QString& data) const;

    QTemporaryDir folder_;
    QString bin_;
    bool running_ = false;
    int databases_ = 0;
    QString lastError_;
};

// The cluster that the cases of one test program share. initTestCase calls start(); a case takes
// a new database with BRASSMARK_NEW_PG_DATABASE, which skips the case when the server's programs
// are not installed and fails it when the cluster did not start or the database was not made.
class PgTestServer {
public:
    // Starts the cluster, unless the server's programs are missing; returns why it did not start
    // (empty when it runs, and when the programs are missing: the cases are skipped then).
    QString start();
    void stop() { cluster_.reset(); }

    // The address of a new, empty database; empty when there is none (see failure).
    QString newDatabase();
    const QString& failure() const { return failure_; }
    // The running cluster, once newDatabase has given an address.
    PgCluster& cluster() const { return *cluster_; }

private:
    std::unique_ptr<PgCluster> cluster_;
    QString failure_;
};

} // namespace brassmark::test

// In a test function (or init) of a file that includes <QTest>: sets the QString `address` to a
// new, empty database on the PgTestServer `server`; skips the case when the server's programs
// are not installed, fails it when there is no database. (This header leaves QtTest out: the
// benchmarks build PgCluster without it.)
#define BRASSMARK_NEW_PG_DATABASE(server, address)                                                 \
    do {                                                                                           \
        if (const QString missing_ = brassmark::test::PgCluster::missingPrograms();                \
            !missing_.isEmpty())                                                                   \
            QSKIP(qPrintable(missing_));                                                           \
        (address) = (server).newDatabase();                                                        \
        QVERIFY2(!(address).isEmpty(), qPrintable((server).failure()));                            \
    } while (false)
