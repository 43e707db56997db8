/*
 * Drives the real brassmark-cli exposure command as a child process against one temporary
 * database, and compares what it prints with what the report code in this process writes for the
 * same data. initTestCase builds that database once: a company name, a system made by create, then
 * keys, doors, users and units imported from CSV into system 1, and two accounts that each hold
 * only one of the two permissions the report needs. Later slots only run exposure and read its
 * output. Text output is compared in full, PDF output through pdftotext, and refusals by exit
 * code, error text and the absence of the output file.
 */
#include "reports/ExposureReport.h"
#include "reports/ReportWriter.h"
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/Exposure.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;

using Result = brassmark::test::CliResult;

namespace {

// Reads the whole file as UTF-8. A file that cannot be opened gives an empty string, so a report
// that was never written fails the comparison instead of stopping the test.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The exposure command of the real brassmark-cli: the lost key report as text or PDF, under the
// permission flags the report needs.
class TestCliExposure : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, and the files it reads and writes
    // Constructed with "pw", the password cli gives the Administrator; it lives for the whole test
    // case, so every slot runs against the same data.
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    // Puts --database and --user before the given arguments. The Administrator logs on with "pw";
    // every other account uses "desk", the password initTestCase sets through
    // BRASSMARK_NEW_PASSWORD when it adds Clerk and Reader. dir_ is the program's home, and
    // environment holds extra entries passed on to runCli.
    Result cli(const QString& user, const QStringList& arguments,
               const QStringList& environment = {}) {
        return test::runCli(
            QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"), user} +
                arguments,
            user == QLatin1String("Administrator") ? QStringLiteral("pw") : QStringLiteral("desk"),
            dir_.path(), environment);
    }
    // Every exposure run targets key system 1, the system the imports fill. Callers add --key,
    // --unit and the output option, and the run is the Administrator's unless another user is
    // given.
    Result exposure(const QStringList& arguments,
                    const QString& user = QStringLiteral("Administrator")) {
        return cli(user, QStringList{QStringLiteral("exposure"), QStringLiteral("--system"),
                                     QStringLiteral("1")} +
                             arguments);
    }
    // The same name always gives the same path in the temporary folder, so slots that write a
    // report remove the file first.
    QString file(const char* name) const { return dir_.filePath(QLatin1String(name)); }

private Q_SLOTS:
    // Stops at once when BRASSMARK_CLI is empty, before any fixture is built.
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
        {
            // The braces close this connection before the first run of the program.
            Database db = openTheDatabase(database_);
            // The company name reaches the report title, which textIsTheReport expects as
            // "Brassmark for Acme Locks".
            db.exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme Locks')"));
        }
        const Result made = cli(QStringLiteral("Administrator"),
                                {QStringLiteral("create"), QStringLiteral("--name"),
                                 QStringLiteral("Plant"), QStringLiteral("--yes")});
        QCOMPARE(made.code, 0);
        // Each pair is an import kind and its CSV. Keys come first, because doors and units name
        // keys by label; BM has no department and is used as the master key below.
        const std::pair<const char*, const char*> imports[] = {
            {"keys", "PageNumber,Position,Label,Department,Description,Cuts\n"
                     "1,0,A1,Office,Front office door,010103\n"
                     "1,1,A2,Office,Back office,010105\n"
                     "1,4,BM,,Block master,010101\n"},
            {"doors", "DoorLabel,DoorLocation,DoorDescription,KeyLabel\n"
                      "D1,Lobby,Glass,A1\nD2,North,Oak,A1\nD3,,Steel,A2\n"},
            {"users", "Lastname,Firstname,Department\nSmith,Ann,Office\nLee,Al,Plant\n"},
            {"units", "KeyID,UnitID,Holder\nA1,0001,Smith Ann - OFFICE\n"
                      "A1,0002,Lee Al - PLANT\n"}};
        // The single file import.csv is rewritten for each kind; Truncate drops any longer content
        // from the kind before.
        for (const auto& [what, rows] : imports) {
            QFile csv(file("import.csv"));
            QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
            csv.write(rows);
            csv.close();
            const Result imported =
                cli(QStringLiteral("Administrator"),
                    {QStringLiteral("import"), QLatin1String(what), QStringLiteral("--system"),
                     QStringLiteral("1"), csv.fileName()});
            QVERIFY2(imported.code == 0, qPrintable(imported.err));
        }
        // Clerk gets RunReports alone and Reader ReadPrintPinning alone, so each lacks one of the
        // two permissions refusalsWriteNothing checks. The environment entry gives both the
        // password "desk" that cli uses for them.
        for (const char* account : {"Clerk:RunReports", "Reader:ReadPrintPinning"}) {
            // "Clerk:RunReports" splits into the account name in parts[0] and the permission to
            // grant in parts[1].
            const QStringList parts = QString::fromLatin1(account).split(QLatin1Char(':'));
            const Result added = cli(QStringLiteral("Administrator"),
                                     {QStringLiteral("accounts"), QStringLiteral("add"), parts[0],
                                      QStringLiteral("--grant"), parts[1]},
                                     {QStringLiteral("BRASSMARK_NEW_PASSWORD=desk")});
            QVERIFY2(added.code == 0, qPrintable(added.err));
        }
    }

    // --text writes what the report prints for the key (and unit) asked for, pinning included.
    void textIsTheReport_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unit");
        // The whole key A1, with no unit; the unit column is a null string, so findExposure is
        // asked about no unit.
        QTest::newRow("change key") << QStringList{QStringLiteral("--key"), QStringLiteral("A1")}
                                    << QStringLiteral("A1") << QString();
        // A single lost unit, 0002 of key A1; the unit is passed to findExposure as well.
        QTest::newRow("lost unit") << QStringList{QStringLiteral("--key"), QStringLiteral("A1"),
                                                  QStringLiteral("--unit"), QStringLiteral("0002")}
                                   << QStringLiteral("A1") << QStringLiteral("0002");
        // The label is given with spaces around it, yet the output must equal the report for the
        // plain label BM.
        QTest::newRow("master") << QStringList{QStringLiteral("--key"), QStringLiteral(" BM ")}
                                << QStringLiteral("BM") << QString();
    }
    void textIsTheReport() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, key);
        QFETCH(QString, unit);
        const QString path = file("exposure.txt");
        QFile::remove(path); // the row before wrote it, and a report never writes over a file
        const Result printed = exposure(arguments + QStringList{QStringLiteral("--text"), path});
        QVERIFY2(printed.code == 0, qPrintable(printed.err));
        // The expected text is written by the report writer in this process, from the same
        // database and with today's date, so the comparison checks the command's arguments,
        // permissions and output, not the report layout.
        Database db = openTheDatabase(database_);
        TextReportWriter expected(reportDate(QDate::currentDate()));
        writeExposureReport(expected, findExposure(db, 1, key, unit),
                            QStringLiteral("Brassmark for Acme Locks"), true);
        QCOMPARE(readText(path), expected.text());
        // The expected text must itself hold the pin section, so an empty or pinning-free report
        // on both sides cannot pass.
        QVERIFY(expected.text().contains(QStringLiteral("Bottom Pins")));
    }

    // "-" in place of a file name sends the text report to standard output.
    void standardOutputAndPdf() {
        const Result shown =
            exposure({QStringLiteral("--key"), QStringLiteral("A1"), QStringLiteral("--unit"),
                      QStringLiteral("0001"), QStringLiteral("--text"), QStringLiteral("-")});
        QVERIFY2(shown.code == 0, qPrintable(shown.err));
        // Asking about unit 0001 of A1, the output must list the other unit, 0002, with its holder
        // on an indented line.
        QVERIFY(shown.out.contains(QStringLiteral("      Unit # 0002 - Lee Al - PLANT\n")));

        const QString pdf = file("exposure.pdf");
        const Result painted =
            exposure({QStringLiteral("--key"), QStringLiteral("BM"), QStringLiteral("--pdf"), pdf});
        QVERIFY2(painted.code == 0, qPrintable(painted.err));
        // pdftotext must be installed; -layout keeps each printed line together so the title is
        // found as one string, and "-" writes the text to standard output.
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Gives pdftotext up to 60 seconds.
        QVERIFY(text.waitForFinished(60000));
        // The title carries the system name Plant given to create in initTestCase.
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput())
                    .contains(QStringLiteral("Lost Key Exposure - Plant")));
    }

    // Refusals name what is wrong and write nothing.
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString admin = QStringLiteral("Administrator");
        // Unknown key and unknown unit are data errors and exit with 1; a missing --key is a usage
        // error and exits with 2.
        QTest::newRow("unknown key")
            << admin << QStringList{QStringLiteral("--key"), QStringLiteral("ZZ9")} << 1
            << QStringLiteral("There is no key labelled \"ZZ9\" in key system 1.");
        QTest::newRow("unknown unit") << admin
                                      << QStringList{QStringLiteral("--key"), QStringLiteral("A1"),
                                                     QStringLiteral("--unit"), QStringLiteral("77")}
                                      << 1 << QStringLiteral("Key A1 has no unit \"77\".");
        QTest::newRow("no key") << admin << QStringList{} << 2
                                << QStringLiteral("Give the lost key with --key LABEL.");
        // Reader has ReadPrintPinning but not RunReports; the message names both permissions
        // either way.
        QTest::newRow("no RunReports")
            << QStringLiteral("Reader")
            << QStringList{QStringLiteral("--key"), QStringLiteral("A1")} << 1
            << QStringLiteral("Reader: Printing key cuts needs the RunReports and ReadPrintPinning "
                              "permissions.");
        // Clerk has RunReports but not ReadPrintPinning, and gets the same message under its own
        // name.
        QTest::newRow("no ReadPrintPinning")
            << QStringLiteral("Clerk") << QStringList{QStringLiteral("--key"), QStringLiteral("A1")}
            << 1
            << QStringLiteral("Clerk: Printing key cuts needs the RunReports and ReadPrintPinning "
                              "permissions.");
    }
    void refusalsWriteNothing() {
        QFETCH(QString, user);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString path = file("refused.txt");
        // Removing the file first lets the check at the end show that the refused run created
        // nothing.
        QFile::remove(path);
        const Result refused =
            exposure(arguments + QStringList{QStringLiteral("--text"), path}, user);
        QCOMPARE(refused.code, code);
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        QVERIFY(!QFile::exists(path));
    }

    // Without --pdf or --text the command refuses with a usage error, exit code 2.
    void oneOutput() {
        const Result refused = exposure({QStringLiteral("--key"), QStringLiteral("A1")});
        QCOMPARE(refused.code, 2);
        QVERIFY(refused.err.contains(QStringLiteral("Give one of --pdf FILE and --text FILE.")));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliExposure)
#include "tst_cli_exposure.moc"
