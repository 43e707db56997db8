#include "store/Location.h"
#include "support/CliRunner.h"
#include "support/PgCluster.h"
#include "support/ProgramRun.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

// brassmark-cli given a PostgreSQL server's address: init prepares an empty database and
// refuses any other, and the commands then work on it as on a file.
class TestCliPg : public QObject {
    Q_OBJECT

    PgTestServer server_;
    QTemporaryDir home_;

    CliResult cli(const QStringList& arguments) {
        return runCli(arguments, QStringLiteral("admin"), home_.path(),
                      {QStringLiteral("BRASSMARK_ADMIN_PASSWORD=admin")});
    }

private Q_SLOTS:
    void initTestCase() {
        const QString failed = server_.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { server_.stop(); }

    void initPreparesAnEmptyDatabaseOnce() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);

        CliResult result = cli({QStringLiteral("--database"), address, QStringLiteral("init")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, QStringLiteral("Created %1\n").arg(address));

        // The database is used as a file is: the seed account logs on, a system is created.
        result = cli({QStringLiteral("--database"), address, QStringLiteral("--user"),
                      QStringLiteral("Administrator"), QStringLiteral("systems")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, QString());

        // A second init changes nothing; with --if-missing that is no fault.
        result = cli({QStringLiteral("--database"), address, QStringLiteral("init")});
        QCOMPARE(result.code, 3);
        QVERIFY2(result.err.contains(QLatin1String("it holds a Brassmark database already")),
                 qPrintable(result.err));
        result = cli({QStringLiteral("--database"), address, QStringLiteral("init"),
                      QStringLiteral("--if-missing")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, QString());
    }

    void initRefusesADatabaseWithOtherTables() {
        QString address;
        BRASSMARK_NEW_PG_DATABASE(server_, address);
        const QString name = Location::parse(address).databaseName();
        QCOMPARE(
            server_.cluster().runSql(name, QStringLiteral("CREATE TABLE invoices (id integer)")),
            QString());
        for (const QStringList& extra :
             {QStringList{}, QStringList{QStringLiteral("--if-missing")}}) {
            const CliResult result = cli(
                QStringList{QStringLiteral("--database"), address, QStringLiteral("init")} + extra);
            QCOMPARE(result.code, 3);
            QVERIFY2(result.err.contains(QLatin1String("it holds other tables (invoices); it is "
                                                       "left as it is")),
                     qPrintable(result.err));
        }
        // The commands refuse it too, as they refuse a file that is not ours.
        const CliResult result =
            cli({QStringLiteral("--database"), address, QStringLiteral("--user"),
                 QStringLiteral("Administrator"), QStringLiteral("systems")});
        QCOMPARE(result.code, 3);
        QVERIFY2(result.err.contains(QLatin1String("it is not a Brassmark database")),
                 qPrintable(result.err));
    }

    // A machine without Qt's PostgreSQL driver: the program, given a qt.conf beside it that
    // points its plugins elsewhere, finds no driver and names the package that brings it.
    void missingDriverIsNamed() {
        QTemporaryDir folder;
        const QString program = QDir(folder.path()).filePath(QStringLiteral("brassmark-cli"));
        QVERIFY(QFile::copy(qEnvironmentVariable("BRASSMARK_CLI"), program));
        QFile conf(QDir(folder.path()).filePath(QStringLiteral("qt.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Paths]\nPlugins=" + QFile::encodeName(folder.path()) + "\n");
        conf.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("BRASSMARK_ADMIN_PASSWORD"), QStringLiteral("admin"));
        environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
        const CliResult result = runProgram(
            program,
            {QStringLiteral("--database"), QStringLiteral("postgresql://locksmith@db.example/keys"),
             QStringLiteral("init")},
            environment);
        QCOMPARE(result.code, 3);
        QVERIFY2(result.err.contains(QLatin1String("Qt's driver for it (QPSQL) is not installed; "
                                                   "the package libqt6sql6-psql brings it")),
                 qPrintable(result.err));
    }

    void passwordInTheAddressIsRefused() {
        const CliResult result =
            cli({QStringLiteral("--database"),
                 QStringLiteral("postgresql://locksmith:s3cret@localhost/keys"),
                 QStringLiteral("init")});
        QCOMPARE(result.code, 2); // bad usage: no connection is tried
        QVERIFY2(result.err.contains(QLatin1String("PGPASSWORD")), qPrintable(result.err));
        QVERIFY(!result.err.contains(QLatin1String("s3cret")));
        QVERIFY(!result.out.contains(QLatin1String("s3cret")));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliPg)
#include "tst_cli_pg.moc"
