/*
 * Runs the brassmark-cli executable's print command against a temporary database and checks what
 * it writes. initTestCase builds the fixture once through the CLI itself: a company name, key
 * system Plant, four keys, two users, two units, and two extra accounts, Clerk and Reader, each
 * granted a single permission. Every later slot prints from that fixture into the shared temporary
 * directory. Text output is compared exactly with what the report functions linked into the test
 * produce for the same database, PDF output is turned back into text with pdftotext, and refusals
 * are judged by exit code, error text and the absence of any output file.
 */
#include "reports/DoorsByKey.h"
#include "reports/KeyIssueChart.h"
#include "reports/KeyListChart.h"
#include "reports/KeysByUser.h"
#include "reports/PinningReport.h"
#include "reports/ReportWriter.h"
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace brassmark;

using Result = brassmark::test::CliResult;

namespace {

// Returns the whole file decoded as UTF-8, or an empty string when it cannot be opened, so a
// missing report shows up as a failed comparison rather than an error here.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs pdftotext with -layout, so columns keep their horizontal positions, and "-" sends the text
// to standard output; pdftotext ends each page with a form feed. If the tool cannot start or takes
// over 60 seconds, the result is empty or partial and the checks that follow fail.
QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The print command of the real brassmark-cli: the reports of the windows written as text or as
// a PDF, for the keys and users asked for, under the windows' permission flags.
class TestCliPrint : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, and the files it reads and writes
    // Owns the temporary database for the life of the test object; database_ keeps its path, which
    // reportTargets shows need not be a regular file.
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    // Puts --database and --user in front of every command and picks the password: "pw" for
    // Administrator, the one TempDatabase was made with, and "desk" for everyone else, the
    // password given through BRASSMARK_NEW_PASSWORD when Clerk and Reader are added. dir_ is
    // passed as the program's home, and environment adds extra variables for that one run.
    Result cli(const QString& user, const QStringList& arguments,
               const QStringList& environment = {}) {
        return test::runCli(
            QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"), user} +
                arguments,
            user == QLatin1String("Administrator") ? QStringLiteral("pw") : QStringLiteral("desk"),
            dir_.path(), environment);
    }
    // Appends --system 1 after the caller's arguments, so every print targets key system 1, the
    // system made in initTestCase; the user defaults to Administrator.
    Result print(const QStringList& arguments,
                 const QString& user = QStringLiteral("Administrator")) {
        return cli(user, QStringList{QStringLiteral("print")} + arguments +
                             QStringList{QStringLiteral("--system"), QStringLiteral("1")});
    }
    QString file(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // What the report function writes for the same records, as text.
    QString
    expected(const std::function<void(ReportWriter&, const Database&, const QString&)>& report) {
        // Opens the same database directly rather than through the CLI and dates the writer with
        // today's date, as the CLI is expected to. A run that crosses midnight between the CLI
        // call and this one would therefore differ.
        Database db = openTheDatabase(database_);
        TextReportWriter writer(reportDate(QDate::currentDate()));
        // The title the CLI is expected to build from the CompanyName row inserted in
        // initTestCase.
        report(writer, db, QStringLiteral("Brassmark for Acme Locks"));
        return writer.text();
    }

private Q_SLOTS:
    void initTestCase() {
        // Fails the whole case at once when BRASSMARK_CLI is unset, before any database is made.
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
        {
            // The inner block closes this connection once the row is in, before the first CLI
            // process opens the same database.
            Database db = openTheDatabase(database_);
            // The company name ends up in every report title checked below as "Brassmark for Acme
            // Locks".
            db.exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Acme Locks')"));
        }
        // --yes answers the create command's confirmation, so the run needs no input; the new
        // system is the one every print addresses as system 1.
        const Result made =
            cli(QStringLiteral("Administrator"),
                {QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Plant"),
                 QStringLiteral("--brand"), QStringLiteral("Schlage"), QStringLiteral("--yes")});
        QCOMPARE(made.code, 0);
        // Imported in this order: keys first, then users, then units, whose rows refer to key
        // labels A1 and B1 and to a holder entry for Ann Smith. The fixture has some deliberate
        // features: a lowercase label a2, a gap at position 3, and AA with no department, which
        // the pinning refusal later names as a master key. The two Smith users share a prefix, so
        // a user lookup that matched by prefix would pick up both.
        const std::pair<const char*, const char*> imports[] = {
            {"keys", "PageNumber,Position,Label,Department,Description,Cuts\n"
                     "1,0,A1,Office,Front office door,010103\n"
                     "1,1,a2,Office,Back office,010105\n"
                     "1,2,B1,Plant,Boiler room,010107\n"
                     "1,4,AA,,Row master A,010101\n"},
            {"users", "Lastname,Firstname,Department\nSmith,Ann,Office\nSmith,Annabel,Plant\n"},
            {"units", "KeyID,UnitID,Holder\nA1,00100001,\nB1,00100002,Smith Ann - OFFICE\n"}};
        // Each schedule goes through the same import.csv, truncated before every write so no rows
        // of the previous schedule are left behind.
        for (const auto& [what, rows] : imports) {
            QFile csv(file("import.csv"));
            QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
            csv.write(rows);
            csv.close();
            const Result imported =
                cli(QStringLiteral("Administrator"),
                    {QStringLiteral("import"), QLatin1String(what), QStringLiteral("--system"),
                     QStringLiteral("1"), csv.fileName()});
            // Shows the CLI's error output when an import fails, since every later slot depends on
            // these rows.
            QVERIFY2(imported.code == 0, qPrintable(imported.err));
        }
        // Each entry is "account:permission": Clerk gets only RunReports and Reader gets only
        // ReadPrintPinning, which is what the permission refusals below rely on.
        for (const char* account : {"Clerk:RunReports", "Reader:ReadPrintPinning"}) {
            const QStringList parts = QString::fromLatin1(account).split(QLatin1Char(':'));
            const Result added = cli(QStringLiteral("Administrator"),
                                     {QStringLiteral("accounts"), QStringLiteral("add"), parts[0],
                                      QStringLiteral("--grant"), parts[1]},
                                     {QStringLiteral("BRASSMARK_NEW_PASSWORD=desk")});
            QVERIFY2(added.code == 0, qPrintable(added.err));
        }
    }

    // --text writes what the report function prints for the print list the window would have:
    // every candidate when none is named, the named ones sorted, pinning charts in the order
    // given, a label matched whatever blanks pad it.
    void textIsTheReport_data() {
        using Report = std::function<void(ReportWriter&, const Database&, const QString&)>;
        // Each row pairs the print arguments with a call to the report function that the CLI is
        // expected to make. Labels are handed to those functions padded with blanks to 12
        // characters.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Report>("report");
        // Every key of system 1, in the order the test expects when no --keys is given. Lowercase
        // a2 falls between A1 and AA, so the order ignores case.
        const QStringList all{QStringLiteral("A1"), QStringLiteral("a2"), QStringLiteral("AA"),
                              QStringLiteral("B1")};
        QTest::newRow("keylist") << QStringList{QStringLiteral("keylist")}
                                 << Report([](ReportWriter& w, const Database& db,
                                              const QString& title) {
                                        printKeyListChart(w, db, 1, title);
                                    });
        QTest::newRow("doors, every key")
            << QStringList{QStringLiteral("doors")}
            << Report([all](ReportWriter& w, const Database& db, const QString& title) {
                   QStringList padded;
                   for (const QString& label : all)
                       padded << label.leftJustified(12);
                   writeDoorsByKeyReport(db, 1, title, padded, w);
               });
        // The list names B1 twice and puts a blank after a comma. The expected call gets each
        // label once, trimmed and sorted: A1, then B1.
        QTest::newRow("keyissue, sorted")
            << QStringList{QStringLiteral("keyissue"), QStringLiteral("--keys"),
                           QStringLiteral("B1, A1,B1")}
            << Report([](ReportWriter& w, const Database& db, const QString& title) {
                   printKeyIssueCharts(w, db, 1, title,
                                       {QStringLiteral("A1").leftJustified(12),
                                        QStringLiteral("B1").leftJustified(12)});
               });
        // Unlike keyissue, pinning keeps the order given (B1, a2, A1) rather than sorting.
        QTest::newRow("pinning, order given")
            << QStringList{QStringLiteral("pinning"), QStringLiteral("--keys"),
                           QStringLiteral("B1,a2,A1")}
            << Report([](ReportWriter& w, const Database& db, const QString& title) {
                   writePinningReport(db, 1, title,
                                      {QStringLiteral("B1").leftJustified(12),
                                       QStringLiteral("a2").leftJustified(12),
                                       QStringLiteral("A1").leftJustified(12)},
                                      w);
               });
        // Only "Smith Ann" is expected, not Smith Annabel, whose name starts the same way.
        QTest::newRow("keysbyuser, one user")
            << QStringList{QStringLiteral("keysbyuser"), QStringLiteral("--users"),
                           QStringLiteral("Smith Ann")}
            << Report([](ReportWriter& w, const Database& db, const QString& title) {
                   writeKeysByUserReport(db, 1, title, {QStringLiteral("Smith Ann")}, w);
               });
    }
    void textIsTheReport() {
        using Report = std::function<void(ReportWriter&, const Database&, const QString&)>;
        QFETCH(QStringList, arguments);
        QFETCH(Report, report);
        const QString path = file("report.txt");
        // Removed first so a report left by an earlier row cannot satisfy the checks.
        QFile::remove(path);
        const Result printed = print(arguments + QStringList{QStringLiteral("--text"), path});
        QVERIFY2(printed.code == 0, qPrintable(printed.err));
        const QString text = readText(path);
        // Every report must finish its last page with a newline and a form feed.
        QVERIFY(text.endsWith(QStringLiteral("\n\f")));
        QVERIFY(text.contains(QStringLiteral("Brassmark for Acme Locks")));
        QCOMPARE(text, expected(report));
    }

    // The page print: the page asked for, its two documents, and the text on standard output.
    void pagePrint() {
        // "--text -" sends the text to standard output instead of a file.
        const Result printed =
            print({QStringLiteral("page"), QStringLiteral("--page"), QStringLiteral("1"),
                   QStringLiteral("--text"), QStringLiteral("-")});
        QVERIFY2(printed.code == 0, qPrintable(printed.err));
        // One form feed per document, so exactly two documents are printed for the page.
        QCOMPARE(printed.out.count(QLatin1Char('\f')), 2);
        QVERIFY(printed.out.contains(QStringLiteral("Page View for Page 1")));
        // A short label stands against its own key.
        QVERIFY(printed.out.contains(QStringLiteral("      A1 010103")));
        // Page 99 holds no keys, so the command fails with code 1 and prints nothing on standard
        // output.
        const Result beyond =
            print({QStringLiteral("page"), QStringLiteral("--page"), QStringLiteral("99"),
                   QStringLiteral("--text"), QStringLiteral("-")});
        QCOMPARE(beyond.code, 1);
        QVERIFY(beyond.out.isEmpty());
    }

    // --pdf writes one PDF holding every document, its columns lined up as in the text.
    void pdfHoldsEveryDocument() {
        const QString pdf = file("page.pdf");
        const Result printed = print({QStringLiteral("page"), QStringLiteral("--pdf"), pdf});
        QVERIFY2(printed.code == 0, qPrintable(printed.err));
        // pdftotext ends each page with a form feed, so two form feeds means the PDF holds both
        // documents of the page.
        const QString text = pdfText(pdf);
        QCOMPARE(text.count(QLatin1Char('\f')), 2);
        QVERIFY(text.contains(QStringLiteral("Page View for Page 1")));

        // The directory "missing" does not exist, so the write must fail, report "Cannot write",
        // and leave no file behind.
        const QString nowhere = file("missing/page.pdf");
        const Result refused = print({QStringLiteral("page"), QStringLiteral("--pdf"), nowhere});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("Cannot write")), qPrintable(refused.err));
        QVERIFY(!QFile::exists(nowhere));

        const QString list = file("keylist.pdf");
        QCOMPARE(print({QStringLiteral("keylist"), QStringLiteral("--pdf"), list}).code, 0);
        // Only the Office keys A1 and a2 have rows containing OFFICE, since departments are shown
        // in capitals; exactly two such rows are expected.
        const QStringList lines = pdfText(list).split(QLatin1Char('\n'));
        QStringList rows;
        for (const QString& line : lines)
            if (line.contains(QStringLiteral("OFFICE")))
                rows << line;
        QCOMPARE(rows.size(), 2);
        // Equal offsets in both rows for the label, the department and the description show that
        // -layout kept the columns aligned across rows.
        QCOMPARE(rows[0].indexOf(QStringLiteral("A1")), rows[1].indexOf(QStringLiteral("a2")));
        QCOMPARE(rows[0].indexOf(QStringLiteral("OFFICE")),
                 rows[1].indexOf(QStringLiteral("OFFICE")));
        QCOMPARE(rows[0].indexOf(QStringLiteral("Front")), rows[1].indexOf(QStringLiteral("Back")));
    }

    // Refusals name what is wrong and write nothing: labels that do not exist, masters in the
    // pinning charts, the permission flags of the windows, options a report does not take.
    void refusalsWriteNothing_data() {
        // code is 1 for refusals of content or permission and 2 for usage errors, such as an
        // option a report does not take or an unknown report name.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString admin = QStringLiteral("Administrator");
        // A1 exists, but the unknown ZZ9 refuses the whole list, so nothing is written even for
        // A1.
        QTest::newRow("unknown label")
            << admin
            << QStringList{QStringLiteral("doors"), QStringLiteral("--keys"),
                           QStringLiteral("A1,ZZ9")}
            << 1 << QStringLiteral("There is no key labelled \"ZZ9\" in key system 1.");
        QTest::newRow("master in pinning")
            << admin
            << QStringList{QStringLiteral("pinning"), QStringLiteral("--keys"),
                           QStringLiteral("AA")}
            << 1 << QStringLiteral("\"AA\" is a master key");
        QTest::newRow("no RunReports")
            << QStringLiteral("Reader") << QStringList{QStringLiteral("keylist")} << 1
            << QStringLiteral("Reader: Printing reports needs the RunReports permission.");
        QTest::newRow("page without ReadPrintPinning")
            << QStringLiteral("Clerk") << QStringList{QStringLiteral("page")} << 1
            << QStringLiteral("Clerk: Printing key cuts needs the RunReports and ReadPrintPinning "
                              "permissions.");
        // Only the start of the message is checked; the full wording is fixed by the page row
        // above.
        QTest::newRow("pinning without ReadPrintPinning")
            << QStringLiteral("Clerk") << QStringList{QStringLiteral("pinning")} << 1
            << QStringLiteral("Clerk: Printing key cuts needs");
        QTest::newRow("keys for keylist")
            << admin
            << QStringList{QStringLiteral("keylist"), QStringLiteral("--keys"),
                           QStringLiteral("A1")}
            << 2 << QStringLiteral("The keylist report takes no --keys.");
        // Smith Anna is refused even though Smith Annabel exists, so user names must match in
        // full, not by prefix.
        QTest::newRow("unknown user")
            << admin
            << QStringList{QStringLiteral("keysbyuser"), QStringLiteral("--users"),
                           QStringLiteral("Smith Ann,Smith Anna")}
            << 1 << QStringLiteral("There is no key user \"Smith Anna\" in key system 1.");
        QTest::newRow("unknown report") << admin << QStringList{QStringLiteral("everything")} << 2
                                        << QStringLiteral("Unknown report: everything");
    }
    void refusalsWriteNothing() {
        QFETCH(QString, user);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString path = file("refused.txt");
        // Removed first so the check at the end sees only what this run wrote.
        QFile::remove(path);
        const Result refused = print(arguments + QStringList{QStringLiteral("--text"), path}, user);
        QCOMPARE(refused.code, code);
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        // No file may be left, not even an empty one.
        QVERIFY(!QFile::exists(path));
    }

    // A Clerk with RunReports alone prints the reports that show no key cuts.
    void runReportsAlonePrintsTheLists() {
        // keylist shows no key cuts, so RunReports alone is enough, unlike the page and pinning
        // reports refused to Clerk above.
        const Result printed =
            print({QStringLiteral("keylist"), QStringLiteral("--text"), QStringLiteral("-")},
                  QStringLiteral("Clerk"));
        QVERIFY2(printed.code == 0, qPrintable(printed.err));
        QVERIFY(printed.out.contains(QStringLiteral("Front office door")));
    }

    // Neither output option, or both together, is a usage error: exit code 2.
    void oneOutput_data() {
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("both") << QStringList{QStringLiteral("--text"), QStringLiteral("-"),
                                             QStringLiteral("--pdf"), QStringLiteral("x.pdf")};
    }
    void oneOutput() {
        QFETCH(QStringList, outputs);
        const Result refused = print(QStringList{QStringLiteral("keylist")} + outputs);
        QCOMPARE(refused.code, 2);
        QVERIFY(refused.err.contains(QStringLiteral("Give one of --pdf FILE and --text FILE.")));
    }

    // Where a report may go: a new file, or an existing one only with --replace; a symbolic
    // link, even a dangling one, counts as existing; the database is never written over, by
    // its own name or through a link, replace or not. What is written is its owner's alone.
    void reportTargets_data() {
        // new and existing name a plain file; symlink points at a real file; dangling points at a
        // file that does not exist; database is the database path itself; link is a new link to
        // the database.
        QTest::addColumn<QString>("target"); // new, existing, symlink, dangling, database, link
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("new") << "new" << false << true << "";
        QTest::newRow("existing") << "existing" << false << false << "the file already exists";
        QTest::newRow("existing, replaced") << "existing" << true << true << "";
        QTest::newRow("symbolic link") << "symlink" << false << false << "the file already exists";
        QTest::newRow("dangling link") << "dangling" << false << false << "the file already exists";
        // Without --replace the database path is refused by the existence check first; only with
        // --replace does the "that is the database" refusal show.
        QTest::newRow("the database") << "database" << false << false << "the file already exists";
        QTest::newRow("the database, replaced")
            << "database" << true << false << "that is the database";
        QTest::newRow("a link to the database, replaced")
            << "link" << true << false << "that is the database";
    }
    void reportTargets() {
        QFETCH(QString, target);
        QFETCH(bool, replace);
        QFETCH(bool, written);
        QFETCH(QString, refusal);
        // Database rows need a database stored as a regular file; otherwise there is no path to
        // aim at, so the row is skipped.
        if ((target == QLatin1String("database") || target == QLatin1String("link")) &&
            !QFileInfo(database_).isFile())
            QSKIP("the database is on a server");
        // A fresh folder for each row, so files and links from one row never affect another.
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("report.txt"));
        const QByteArray before = "kept\n";
        if (target == QLatin1String("existing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        } else if (target == QLatin1String("symlink")) {
            QFile file(folder.filePath(QStringLiteral("elsewhere.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
            file.close();
            QVERIFY(QFile::link(file.fileName(), path));
        } else if (target == QLatin1String("dangling")) {
            QVERIFY(QFile::link(folder.filePath(QStringLiteral("nowhere.txt")), path));
        } else if (target == QLatin1String("database")) {
            path = database_;
        } else if (target == QLatin1String("link")) {
            QVERIFY(QFile::link(database_, path));
        }
        // Taken before the print so every row, including the ones that write, can show the
        // database is unchanged.
        const QByteArray databaseBefore = test::databaseDigest(database_);
        QStringList arguments{QStringLiteral("keylist"), QStringLiteral("--text"), path};
        if (replace)
            arguments << QStringLiteral("--replace");
        const Result result = print(arguments);
        QCOMPARE(result.code, written ? 0 : 1);
        QVERIFY2(result.err.contains(refusal), qPrintable(result.err));
        QCOMPARE(test::databaseDigest(database_), databaseBefore);
        if (written) {
            QVERIFY(readText(path).contains(QStringLiteral("Key List")));
            // A written report must have no group or other read or write bits.
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                      QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        } else if (target == QLatin1String("existing") || target == QLatin1String("symlink")) {
            // canonicalFilePath follows the link to elsewhere.txt, so for both rows the bytes
            // checked are the ones the link's target held before.
            QFile file(QFileInfo(path).canonicalFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        } else if (target == QLatin1String("dangling")) {
            // Refusing a dangling link must not create the file it points to.
            QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("nowhere.txt"))));
        }
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliPrint)
#include "tst_cli_print.moc"
