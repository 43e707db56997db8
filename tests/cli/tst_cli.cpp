/*
 * Runs the brassmark-cli executable with arguments, a password and a temporary home folder through
 * test::runCli, then checks its exit code, its standard output and error text, and, by opening the
 * database directly, what it stored. initTestCase requires BRASSMARK_CLI to be set and makes one
 * fixture database with password "pw" that every slot shares, so systems created by one slot stay
 * for the slots after it. cli runs in the home folder dir_; admin adds the fixture database and
 * the administrator's name. Refusal checks compare database digests taken before and after the run
 * to show nothing was stored.
 */
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;

using brassmark::test::CliResult;
using brassmark::test::databaseDigest;
using Result = CliResult;

// Drives the real brassmark-cli executable, as scripts and installers do.
class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, with its default database
    // Held by pointer so the database is made only once the BRASSMARK_CLI check has passed, and
    // lives until the class is destroyed.
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    // Every run uses dir_ as the home, so a command without --database reaches the default
    // database inside dir_; the password is the fixture's "pw" unless another is given.
    Result cli(const QStringList& arguments, const QString& password = QStringLiteral("pw")) {
        return test::runCli(arguments, password, dir_.path());
    }
    // The user name is given in lower case while the stored account is "Administrator": log-on
    // compares names without regard to case.
    Result admin(const QStringList& arguments) {
        return cli(QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"),
                               QStringLiteral("administrator")} +
                   arguments);
    }

private Q_SLOTS:
    void initTestCase() {
        // If this check fails, QtTest skips every other slot of the class.
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        // A short fixture password, cheap to check at every log-on.
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
    }

    // Neither command is given --database or --user, and no default database exists in dir_ yet:
    // the slot that runs init at the default place is declared later, and QtTest runs slots in
    // declaration order.
    void helpAndVersionNeedNoDatabase() {
        const Result help = cli({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        // The help text must list the random-master command.
        QVERIFY(help.out.contains(QStringLiteral("random-master")));
        const Result version = cli({QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.startsWith(QStringLiteral("brassmark-cli ")));
    }

    // init leaves an existing database as it is. An existing file is refused before it is
    // opened (exit 1); a server database is refused by the creation itself, which finds it
    // holds a Brassmark database already, and so fails as the database (exit 3).
    void initNeverTouchesAnExistingDatabase() {
        // Taken before the refused init; the comparison at the end shows the database left exactly
        // as it was.
        const QByteArray before = databaseDigest(database_);
        const Result again = cli({QStringLiteral("--database"), database_, QStringLiteral("init")});
        QCOMPARE(again.code, test::testsOnServer() ? 3 : 1);
        // The message names the refused path, so the user can see which database was meant.
        QVERIFY2(again.err.contains(database_), qPrintable(again.err));
        QVERIFY2(again.err.contains(test::testsOnServer()
                                        ? QStringLiteral("holds a Brassmark database already")
                                        : QStringLiteral("the file already exists")),
                 qPrintable(again.err));
        QCOMPARE(databaseDigest(database_), before);
    }

    // The default database is a file, in the data folder of the program's home (in either run).
    void defaultDatabaseIsInTheDataFolder() {
        // No --database here: init makes the default database under dir_, the home runCli was
        // given.
        const Result init = cli({QStringLiteral("init")});
        QCOMPARE(init.code, 0);
        const QString expected = dir_.filePath(QStringLiteral("data/Brassmark/KeySystem.mdb"));
        QVERIFY2(QFile::exists(expected), qPrintable(init.out));
        // The new default database takes the password "brassmark", not the fixture's "pw".
        const Result systems = cli(
            {QStringLiteral("--user"), QStringLiteral("Administrator"), QStringLiteral("systems")},
            QStringLiteral("brassmark"));
        QCOMPARE(systems.code, 0);
        // the administrator password may come from the environment instead of the command line
        const QString other = dir_.filePath(QStringLiteral("other.mdb"));
        // Set only for the second init and removed at once, so it reaches no later command.
        qputenv("BRASSMARK_ADMIN_PASSWORD", "from env");
        const Result init2 = cli({QStringLiteral("--database"), other, QStringLiteral("init")});
        qunsetenv("BRASSMARK_ADMIN_PASSWORD");
        QCOMPARE(init2.code, 0);
        // Logging on with "from env" proves the variable's value became the administrator's
        // password.
        QCOMPARE(cli({QStringLiteral("--database"), other, QStringLiteral("--user"),
                      QStringLiteral("Administrator"), QStringLiteral("systems")},
                     QStringLiteral("from env"))
                     .code,
                 0);
    }

    // A missing database is never made by a command that needs one: it says how to make it.
    void missingDatabaseNamesInit_data() {
        // An empty file leaves out --database, so the command looks in the default place of the
        // fresh home.
        QTest::addColumn<QString>("file"); // empty: the default place
        QTest::addColumn<QString>("advice");
        QTest::newRow("default place") << QString() << QStringLiteral("brassmark-cli init");
        QTest::newRow("given") << QStringLiteral("shop.mdb")
                               << QStringLiteral("brassmark-cli --database %1 init");
        // A path containing a blank is shown in single quotes, so the advice can be pasted into a
        // shell as it stands.
        QTest::newRow("given, with a blank")
            << QStringLiteral("my shop.mdb")
            << QStringLiteral("brassmark-cli --database '%1' init");
    }
    void missingDatabaseNamesInit() {
        QFETCH(QString, file);
        QFETCH(QString, advice);
        // A fresh home for each row, so no database exists at the default place and the emptiness
        // check is meaningful.
        QTemporaryDir home;
        const QString path = file.isEmpty() ? QString() : home.filePath(file);
        QStringList arguments{QStringLiteral("--user"), QStringLiteral("Administrator"),
                              QStringLiteral("systems")};
        if (!path.isEmpty())
            arguments = QStringList{QStringLiteral("--database"), path} + arguments;
        // runCli is called directly rather than through cli because the home must be this fresh
        // folder, not dir_.
        const Result missing = test::runCli(arguments, QStringLiteral("pw"), home.path());
        QCOMPARE(missing.code, 3);
        // For the row "given", the advice becomes "brassmark-cli --database <home>/shop.mdb init",
        // with the full path filled into %1.
        QVERIFY2(missing.err.contains(QStringLiteral("To make a new database there, run: ") +
                                      (path.isEmpty() ? advice : advice.arg(path))),
                 qPrintable(missing.err));
        QVERIFY(QDir(home.path()).entryList(QDir::Files).isEmpty());
    }

    // Refusals print the system's own message and use the documented exit codes.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // A valid request with the warning accepted; each row appends the one option that makes it
        // fail.
        const QStringList create = {QStringLiteral("create"), QStringLiteral("--name"),
                                    QStringLiteral("Depot"), QStringLiteral("--yes")};
        // "PW" differs from the fixture's "pw" only in case, so passwords are compared with case.
        QTest::newRow("wrong password")
            << QStringList{QStringLiteral("systems")} << QStringLiteral("PW") << 1
            << "Invalid Entry, please check User Name and Password";
        QTest::newRow("box out of range")
            << create + QStringList{QStringLiteral("--max"), QStringLiteral("12")}
            << QStringLiteral("pw") << 1 << "--max must be a number from 5 to 9";
        // Without --pins the system has 6 pins, as the message says, so a 5-digit master is
        // refused.
        QTest::newRow("pin count check")
            << create + QStringList{QStringLiteral("--master"), QStringLiteral("65432")}
            << QStringLiteral("pw") << 1
            << "You have selected a 6 Pin System so must enter 6 Digits";
        QTest::newRow("no name") << QStringList{QStringLiteral("create"), QStringLiteral("--yes")}
                                 << QStringLiteral("pw") << 1
                                 << "You Must enter a System name before continuing!";
        // Five angle letters for a 6-pin system.
        QTest::newRow("angle count")
            << create + QStringList{QStringLiteral("--type"), QStringLiteral("angled"),
                                    QStringLiteral("--angles"), QStringLiteral("abcde")}
            << QStringLiteral("pw") << 1
            << "You have not entered the correct values for all Angles";
        QTest::newRow("warning not accepted")
            << QStringList{QStringLiteral("create"), QStringLiteral("--name"),
                           QStringLiteral("Depot")}
            << QStringLiteral("pw") << 1
            << "Nothing was created: give --yes to create the system despite the warning.";
        // A 5-digit control key for a 6-pin system.
        QTest::newRow("ic control key short")
            << create + QStringList{QStringLiteral("--type"), QStringLiteral("ic"),
                                    QStringLiteral("--control-key"), QStringLiteral("20315")}
            << QStringLiteral("pw") << 1
            << "You have selected a 6 Pin System so the Control Key must be 6 Digits";
        QTest::newRow("ic without control key")
            << create + QStringList{QStringLiteral("--type"), QStringLiteral("ic")}
            << QStringLiteral("pw") << 1
            << "You have selected a 6 Pin System so the Control Key must be 6 Digits";
        // One character over the 50 that createStoresWhatItChecked shows accepted.
        QTest::newRow("name of 51 characters")
            << QStringList{QStringLiteral("create"), QStringLiteral("--name"), QString(51, u'N'),
                           QStringLiteral("--yes")}
            << QStringLiteral("pw") << 1
            << "The name and the address may have at most 50 characters.";
        QTest::newRow("address of 51 characters")
            << create + QStringList{QStringLiteral("--address"), QString(51, u'A')}
            << QStringLiteral("pw") << 1
            << "The name and the address may have at most 50 characters.";
        // Usage errors, an unknown command or option, exit with 2; every other refusal here exits
        // with 1.
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << QStringLiteral("pw") << 2
            << QStringLiteral("Unknown command");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("systems"), QStringLiteral("--colour")}
            << QStringLiteral("pw") << 2 << QStringLiteral("colour");
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Both digests are taken before the run: the first for rows with the right password, the
        // second for the wrong-password row.
        const QByteArray before = databaseDigest(database_);
        const QByteArray records = test::recordsDigest(database_);
        const Result result =
            cli(QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"),
                            QStringLiteral("Administrator")} +
                    arguments,
                password);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // With the right password, any refusal must leave the database exactly as it was.
        if (password == QStringLiteral("pw")) {
            QCOMPARE(databaseDigest(database_), before); // nothing stored
            return;
        }
        // A failed log-on is counted, and that is all it stores.
        QCOMPARE(test::recordsDigest(database_), records);
        // The wrong-password row must leave exactly one failure counted.
        const Database db = openTheDatabase(database_);
        QCOMPARE(test::count(db, QStringLiteral("SELECT Failures FROM LogonFailures")), 1);
        // The count is removed so the shared database is as it was for the slots that follow.
        db.exec(QStringLiteral("DELETE FROM LogonFailures"));
    }

    // A settings file named by BRASSMARK_CONFIG that is not there is said, and the command
    // goes on.
    void missingSettingsFileIsReported() {
        // A path in dir_ where no file is ever made.
        const QString missing = dir_.filePath(QStringLiteral("nowhere.conf"));
        // The fourth argument of runCli lists NAME=value environment entries for the run.
        const Result result = test::runCli(
            {QStringLiteral("--database"), database_, QStringLiteral("--user"),
             QStringLiteral("Administrator"), QStringLiteral("systems")},
            QStringLiteral("pw"), dir_.path(), {QStringLiteral("BRASSMARK_CONFIG=") + missing});
        QCOMPARE(result.code, 0);
        // The warning must come first on standard error, while the command still succeeds with
        // exit 0.
        QVERIFY2(result.err.startsWith(QStringLiteral("warning: BRASSMARK_CONFIG names %1, which "
                                                      "is not a file")
                                           .arg(missing)),
                 qPrintable(result.err));
    }

    // A file that is not there is named and not made (in either run).
    void missingDatabaseNamesTheFile() {
        // Neither the file nor its folder "nowhere" exists; the last check shows the command did
        // not make the file.
        const QString missing = dir_.filePath(QStringLiteral("nowhere/KeySystem.mdb"));
        const Result result = cli({QStringLiteral("--database"), missing, QStringLiteral("--user"),
                                   QStringLiteral("Administrator"), QStringLiteral("systems")});
        QCOMPARE(result.code, 3);
        QVERIFY(result.err.contains(missing));
        QVERIFY(!QFile::exists(missing));
    }

    // The typical road: create (accepting the warning), list, export.
    void createListAndExport() {
        const Result created =
            admin({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Town Hall"),
                   QStringLiteral("--brand"), QStringLiteral("Acme"), QStringLiteral("--min"),
                   QStringLiteral("0"), QStringLiteral("--max"), QStringLiteral("9"),
                   QStringLiteral("--safety"), QStringLiteral("7"), QStringLiteral("--pins"),
                   QStringLiteral("6"), QStringLiteral("--increment"), QStringLiteral("2"),
                   QStringLiteral("--master"), QStringLiteral("654321"), QStringLiteral("--yes")});
        QCOMPARE(created.code, 0);
        // The output is the new system's number alone; anything else reads as 0 and fails the
        // check that follows.
        const int system = created.out.trimmed().toInt();
        QVERIFY(system >= 1);
        // The warning once, in a terminal's words: not the window's buttons.
        QCOMPARE(created.err, QStringLiteral("warning: You should have a 9 or 8 in the left side "
                                             "of your Master Key\n"));

        // Each system is listed as tab-separated fields: number, name, pin count, brand.
        const Result systems = admin({QStringLiteral("systems")});
        QCOMPARE(systems.code, 0);
        QVERIFY2(systems.out.contains(QStringLiteral("%1\tTown Hall\t6\tAcme").arg(system)),
                 qPrintable(systems.out));

        const Result patterns = admin(
            {QStringLiteral("patterns"), QStringLiteral("--system"), QString::number(system)});
        QCOMPARE(patterns.code, 0);
        const QStringList lines = patterns.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One header line plus 6741 pattern lines for this system's settings.
        QCOMPARE(lines.size(), 6741 + 1);
        QCOMPARE(lines[0],
                 QStringLiteral("PageNumber,Position,Cuts,Master,Label,Department,Description"));
        // The cuts alone, as export keys writes them.
        QCOMPARE(lines[1], QStringLiteral("1,4,010101,True,,,"));
        QCOMPARE(lines[5], QStringLiteral("1,3,010109,False,,,"));
        // The last line holds the master key 654321, marked True.
        QCOMPARE(lines.last(), QStringLiteral("64,107,654321,True,,,"));
    }

    // Name and address of 50 characters are taken; the number boxes are stored as the plain
    // numbers the system was generated from, whatever else the option held.
    void createStoresWhatItChecked() {
        // Exactly 50 characters, the limit the refusal rows exceed by one.
        const QString name(50, u'N');
        const QString address(50, u'A');
        const Result created = admin(
            {QStringLiteral("create"), QStringLiteral("--name"), name, QStringLiteral("--address"),
             address, QStringLiteral("--pins"), QStringLiteral("5x"), QStringLiteral("--master"),
             QStringLiteral("97531"), QStringLiteral("--safety"), QStringLiteral(" 2"),
             QStringLiteral("--max"), QStringLiteral("9.0"), QStringLiteral("--yes")});
        QCOMPARE(created.code, 0);
        const int system = created.out.trimmed().toInt();
        Database db = openTheDatabase(database_);
        // Read straight from the KeySystem table, not through the command line, to see what was
        // stored.
        QSqlQuery row = db.exec(QStringLiteral("SELECT SystemName, Address, NumberOfPins, "
                                               "SafetyFactor, MaximumPin FROM KeySystem "
                                               "WHERE SystemId = ?"),
                                {system});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), name);
        QCOMPARE(row.value(1).toString(), address);
        // "5x" from --pins is stored as the plain 5, just as " 2" and "9.0" below become 2 and 9.
        QCOMPARE(row.value(2).toString(), QStringLiteral("5"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("2"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("9"));
    }

    // The angles are given in lower case, "abcde".
    void angledSystemStoresCapitals() {
        const Result created =
            admin({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Angled"),
                   QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                   QStringLiteral("97531"), QStringLiteral("--safety"), QStringLiteral("2"),
                   QStringLiteral("--type"), QStringLiteral("angled"), QStringLiteral("--angles"),
                   QStringLiteral("abcde"), QStringLiteral("--yes")});
        QCOMPARE(created.code, 0);
        const QString system = created.out.trimmed();
        const Result patterns =
            admin({QStringLiteral("patterns"), QStringLiteral("--system"), system});
        // The last exported line must show the angles as "ABCDE"; on failure, the last 200
        // characters of the output are printed.
        QVERIFY2(patterns.out.trimmed().endsWith(
                     QStringLiteral(",190,ABCDE,False,\u00e9ZZZZZZ\u00e9,,")),
                 qPrintable(patterns.out.right(200)));
    }

    // Given no --database and no --user, the command must still succeed.
    void randomMasterNeedsNoLogOn() {
        const Result result =
            cli({QStringLiteral("random-master"), QStringLiteral("--pins"), QStringLiteral("7"),
                 QStringLiteral("--min"), QStringLiteral("1"), QStringLiteral("--max"),
                 QStringLiteral("8")});
        QCOMPARE(result.code, 0);
        // The whole output must be seven digits, each from 1 to 8, followed by a single newline.
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-8]{7}\n$")).match(result.out).hasMatch(),
                 qPrintable(result.out));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
