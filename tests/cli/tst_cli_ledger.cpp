/*
 * Runs brassmark-cli's unit and ledger commands against one temporary database that initTestCase
 * fills once: key system 1 named Depot, key A1 with units 1, 2 and 3 (the first two with holders),
 * and two accounts inserted straight into ProgramUsers. The slots share and change that database
 * and QTest runs them in declaration order: recordAndReadBack adds two events, refusals checks
 * that failed commands leave the ledger as it was, and deletedSystem deletes the system last.
 * Ledger output is compared through rowsOf, which turns each CSV row into one string without its
 * time.
 */
#include "shell/KeySystems.h"
#include "store/Csv.h"
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;
using brassmark::test::openLoggedOn;
using Result = brassmark::test::CliResult;

namespace {

// Turns a literal into a QString as UTF-8.
QString text(const char* s) { return QString::fromUtf8(s); }

// The ledger's rows without their time: account, key, unit, holder, event, note.
QStringList rowsOf(const QString& csv) {
    // readCsv's rows hold no header row, since recordAndReadBack reads rows.front() as an event.
    // Each row keeps fields 1, 4, 5, 6, 8 and 9 of the header
    // When,Account,System,SystemName,KeyLabel,UnitID,Holder,Department,Event,Note joined with '|',
    // for example "Clerk|A1|2|Ray Bo - SALES|lost|on the bus"; time, system number, system name
    // and department are dropped.
    const CsvTable table = readCsv(csv.toUtf8());
    QStringList rows;
    for (const CsvRow& row : table.rows)
        rows << QStringList{row.fields[1], row.fields[4], row.fields[5],
                            row.fields[6], row.fields[8], row.fields[9]}
                    .join(u'|');
    return rows;
}

} // namespace

// The key ledger from the command line: units recorded lost or returned, and the ledger read
// back as CSV, filtered; with the permissions the key control window asks for.
class TestCliLedger : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, and the files it reads and writes
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    // Every account logs on with "pw": Clerk and Reader copy account 1's Password column in
    // initTestCase.
    Result cli(const QString& user, const QStringList& arguments) {
        return test::runCli(
            QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"), user} +
                arguments,
            QStringLiteral("pw"), dir_.path());
    }
    Result admin(const QStringList& arguments) {
        return cli(QStringLiteral("Administrator"), arguments);
    }
    // Writes csv to "<what>.csv" in the temporary folder and imports it into system 1. When the
    // file cannot be written in full, it returns a default-constructed Result without running the
    // program.
    Result import(const char* what, const QByteArray& csv) {
        const QString path = dir_.filePath(QLatin1String(what) + QStringLiteral(".csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
            return {};
        file.close();
        return admin({QStringLiteral("import"), QLatin1String(what), QStringLiteral("--system"),
                      QStringLiteral("1"), path});
    }
    // Records event on the given unit of key A1 in system 1.
    static QStringList unitArgs(const char* event, const char* unit) {
        return {QStringLiteral("unit"),  QLatin1String(event),     QStringLiteral("--system"),
                QStringLiteral("1"),     QStringLiteral("--unit"), QLatin1String(unit),
                QStringLiteral("--key"), QStringLiteral("A1")};
    }
    // Reads the ledger of system 1 with the given filters.
    static QStringList ledgerArgs(const QStringList& filters = {}) {
        return QStringList{QStringLiteral("ledger"), QStringLiteral("--system"),
                           QStringLiteral("1")} +
               filters;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
        QCOMPARE(admin({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Depot"),
                        QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                        QStringLiteral("54321"), QStringLiteral("--yes")})
                     .code,
                 0);
        QCOMPARE(
            import("keys", "PageNumber,Position,Label,Department,Description\n1,0,A1,,\n").code, 0);
        QCOMPARE(
            import("users", "Lastname,Firstname,Department\nLee,Ann,Admin\nRay,Bo,Sales\n").code,
            0);
        // Units 1 and 2 get holders; unit 3 has none. The import writes its own "issued" events,
        // which recordAndReadBack expects.
        QCOMPARE(import("units", "KeyID,UnitID,Holder\nA1,1,Lee Ann - ADMIN\nA1,2,Ray Bo - "
                                 "SALES\nA1,3,\n")
                     .code,
                 0);
        // Each SELECT copies account 1's row, so the new accounts take its Password; the listed
        // values set ID, name and the seven permission columns in the order of the INSERT: Clerk
        // gets IssueKeys alone, Reader AddEditKeyUsers alone.
        Database db = openLoggedOn(database_);
        // A counter clerk: may issue keys but not change key users; a reader: neither.
        for (const char* account : {"2, 'Clerk', Password, 0, 0, 1, 0, 0, 0, 0",
                                    "3, 'Reader', Password, 0, 0, 0, 0, 1, 0, 0"})
            db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                                   "CreateSystem, ReadPrintPinning, IssueKeys, "
                                   "AddEditProgramUsers, AddEditKeyUsers, AlterKeyInformation, "
                                   "RunReports) SELECT %1 FROM ProgramUsers WHERE "
                                   "ProgramUserID = 1")
                        .arg(QLatin1String(account)));
    }

    // Recorded events come back in the ledger, newest first, after the import's own.
    void recordAndReadBack() {
        const Result lost = cli(QStringLiteral("Clerk"),
                                unitArgs("lost", "2") + QStringList{QStringLiteral("--note"),
                                                                    QStringLiteral("on the bus")});
        // The error text is compared first, so a failure shows the program's message.
        QCOMPARE(lost.err, QString());
        QCOMPARE(lost.code, 0);
        QCOMPARE(lost.out, QStringLiteral("Unit 2 of key A1: lost.\n"));
        // Unit 1 has a holder, so this return ends its assignment; the Administrator has the
        // permission that needs.
        const Result returned = admin(unitArgs("return", "1"));
        QCOMPARE(returned.code, 0);

        const Result ledger = admin(ledgerArgs());
        QCOMPARE(ledger.code, 0);
        // The header ends in CRLF.
        QVERIFY(ledger.out.startsWith(QStringLiteral(
            "When,Account,System,SystemName,KeyLabel,UnitID,Holder,Department,Event,Note\r\n")));
        const QStringList rows = rowsOf(ledger.out);
        // Newest first: the two new events, then the import's, where each unit got an "issued" row
        // with "new unit; imported" and no holder, followed by one naming its holder; unit 3 has
        // no holder, so it has only the first.
        QCOMPARE(rows, (QStringList{
                           text("Administrator|A1|1|Lee Ann - ADMIN|returned|"),
                           text("Clerk|A1|2|Ray Bo - SALES|lost|on the bus"),
                           text("Administrator|A1|3||issued|new unit; imported"),
                           text("Administrator|A1|2|Ray Bo - SALES|issued|imported"),
                           text("Administrator|A1|2||issued|new unit; imported"),
                           text("Administrator|A1|1|Lee Ann - ADMIN|issued|imported"),
                           text("Administrator|A1|1||issued|new unit; imported"),
                       }));
        const CsvTable table = readCsv(ledger.out.toUtf8());
        // The time is written as YYYY-MM-DD HH:MM:SS.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(table.rows.front().fields[0])
                    .hasMatch());
        QCOMPARE(table.rows.front().fields[3], QStringLiteral("Depot"));

        // The return ended the assignment; the loss did not.
        const Result units = admin({QStringLiteral("export"), QStringLiteral("units"),
                                    QStringLiteral("--system"), QStringLiteral("1")});
        // After the return unit 1 has no holder, while the lost unit 2 still has Ray Bo.
        QCOMPARE(units.out, QStringLiteral("KeyID,UnitID,Holder\r\nA1,1,\r\nA1,2,Ray Bo - "
                                           "SALES\r\nA1,3,\r\n"));

        // Filters.
        QCOMPARE(
            rowsOf(admin(ledgerArgs({QStringLiteral("--holder"), QStringLiteral("Ray Bo")})).out),
            (QStringList{text("Clerk|A1|2|Ray Bo - SALES|lost|on the bus"),
                         text("Administrator|A1|2|Ray Bo - SALES|issued|imported")}));
        // Unit 3 has a single event, its import.
        QCOMPARE(
            rowsOf(admin(ledgerArgs({QStringLiteral("--unit"), QStringLiteral("3")})).out).size(),
            1);
        // A key label that exists nowhere gives an empty ledger, not an error.
        QCOMPARE(
            rowsOf(admin(ledgerArgs({QStringLiteral("--key"), QStringLiteral("B9")})).out).size(),
            0);
        // A date after every event gives no rows; one before them all gives every row seen above.
        QCOMPARE(
            rowsOf(admin(ledgerArgs({QStringLiteral("--since"), QStringLiteral("2999-01-01")})).out)
                .size(),
            0);
        QCOMPARE(
            rowsOf(admin(ledgerArgs({QStringLiteral("--since"), QStringLiteral("2000-01-01")})).out)
                .size(),
            rows.size());
    }

    // The permissions of the key control window, and what is not an event.
    void refusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        // Reader lacks IssueKeys, the permission every unit event needs.
        QTest::newRow("no IssueKeys")
            << "Reader" << unitArgs("stolen", "3") << 1
            << "Recording what happened to a unit needs the IssueKeys permission.\n";
        // Clerk has IssueKeys, but unit 2 has a holder, so its return also needs AddEditKeyUsers.
        QTest::newRow("return of an assigned unit without AddEditKeyUsers")
            << "Clerk" << unitArgs("return", "2") << 1
            << "A return that ends an assignment needs the AddEditKeyUsers permission.\n";
        // "issued" is written by imports but is not an event the unit command accepts: a usage
        // error, exit code 2.
        QTest::newRow("not an event")
            << "Administrator" << unitArgs("issued", "3") << 2
            << "unit takes return, lost, stolen, found or destroyed, not \"issued\".\n";
        // Unit 9 does not exist on A1: a data error, exit code 1.
        QTest::newRow("unknown unit")
            << "Administrator" << unitArgs("found", "9") << 1 << "Key A1 has no unit 9.\n";
        QTest::newRow("bad date") << "Administrator"
                                  << ledgerArgs({QStringLiteral("--since"), QStringLiteral("12/1")})
                                  << 2
                                  << "--since needs a date written YYYY-MM-DD, not \"12/1\".\n";
        // An unknown system number is a data error, exit code 1.
        QTest::newRow("no such system")
            << "Administrator"
            << QStringList{QStringLiteral("ledger"), QStringLiteral("--system"),
                           QStringLiteral("7")}
            << 1 << "There is no key system 7.\n";
    }
    void refusals() {
        QFETCH(QString, user);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, err);
        // The full ledger, times included, is read before and after, so any event added by the
        // refused command shows as a difference.
        const QString before = admin(ledgerArgs()).out;
        const Result result = cli(user, arguments);
        // Compared in full, trailing newline included.
        QCOMPARE(result.err, err);
        QCOMPARE(result.code, code);
        QCOMPARE(admin(ledgerArgs()).out, before);
    }

    // A deleted system's ledger stays readable by its number.
    void deletedSystem() {
        {
            // Deleted in this process; the expected rows show its ledger entry under the account
            // tester.
            Database db = openLoggedOn(database_);
            deleteKeySystem(db, 1, test::testStamp());
        }
        // System 1 no longer exists, yet its ledger is still read by number, and the deletion adds
        // its own "deleted" row for unit 3.
        const Result ledger = admin(ledgerArgs({QStringLiteral("--unit"), QStringLiteral("3")}));
        QCOMPARE(ledger.code, 0);
        QCOMPARE(rowsOf(ledger.out),
                 (QStringList{text("tester|A1|3||deleted|key system deleted"),
                              text("Administrator|A1|3||issued|new unit; imported")}));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliLedger)
#include "tst_cli_ledger.moc"
