/*
 * Runs brassmark-cli's export, import, departments and systems commands against a temporary
 * database, the way scripts would call them. initTestCase creates key system Depot through the CLI
 * and adds a Clerk account by SQL. QtTest runs the slots in the order they are declared, and the
 * slots depend on that order: keysGoOutAndComeBack imports key A1 with department BOILER, which
 * departmentsAreKeptFromTheCommandLine then expects to find. systemIsDeletedOnlyWhenConfirmed
 * removes system 1, so it has to come last. Slots that need a system of their own create it and
 * delete it again.
 */
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;
using brassmark::test::openLoggedOn;
using Result = brassmark::test::CliResult;

namespace {

// Builds a QStringList from UTF-8 literals, so data rows can list arguments briefly.
QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

// Export and import of the real brassmark-cli executable, as a locksmith's scripts use them.
class TestCliSchedules : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, and the files it reads and writes
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    // Every account signs on with "pw": Clerk's row copies the Administrator's stored password.
    Result cli(const QString& user, const QStringList& arguments) {
        return test::runCli(
            QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"), user} +
                arguments,
            QStringLiteral("pw"), dir_.path());
    }
    Result admin(const QStringList& arguments) {
        return cli(QStringLiteral("Administrator"), arguments);
    }
    // Returns the file's path, or an empty string when the file cannot be opened or not all bytes
    // are written.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
        const Result created =
            admin({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Depot"),
                   QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                   QStringLiteral("54321"), QStringLiteral("--yes")});
        QCOMPARE(created.code, 0);
        // Opened straight on the database to add an account whose exact set of permission flags
        // the CLI is not asked to set here.
        Database db = openLoggedOn(database_);
        // A counter clerk: may issue keys but neither read cuts nor change key labels.
        db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                               "CreateSystem, ReadPrintPinning, IssueKeys, AddEditProgramUsers, "
                               "AddEditKeyUsers, AlterKeyInformation, RunReports) "
                               "SELECT 2, 'Clerk', Password, 0, 0, 1, 0, 1, 0, 1 "
                               "FROM ProgramUsers WHERE ProgramUserID = 1"));
    }

    void keysGoOutAndComeBack() {
        // CRLF line ends, a lowercase department, and a quoted description holding a comma and
        // doubled quotes exercise the CSV reader.
        const QString file = writeFile(QStringLiteral("keys.csv"),
                                       "PageNumber,Position,Label,Department,Description\r\n1,0,A1,"
                                       "boiler,\"East, \"\"old\"\"\"\r\n");
        const QStringList import{QStringLiteral("import"), QStringLiteral("keys"),
                                 QStringLiteral("--system"), QStringLiteral("1"), file};
        // The dry run reports what it would do; the real import that follows still counts 1 added,
        // which shows the dry run saved nothing.
        const Result dry = admin(import + QStringList{QStringLiteral("--dry-run")});
        QCOMPARE(dry.err, QString());
        QCOMPARE(dry.out, QStringLiteral("Would import keys: 1 added, 0 updated, 0 unchanged.\n"));
        const Result done = admin(import);
        QCOMPARE(done.code, 0);
        QCOMPARE(done.out, QStringLiteral("Imported keys: 1 added, 0 updated, 0 unchanged.\n"));

        const QStringList exportKeys{QStringLiteral("export"), QStringLiteral("keys"),
                                     QStringLiteral("--system"), QStringLiteral("1")};
        const Result all = admin(exportKeys);
        QCOMPARE(all.code, 0);
        // Export writes CRLF, stores the department in capitals, quotes the description again the
        // same way, and adds a Cuts column for an account that may read cuts.
        QVERIFY(all.out.startsWith(QStringLiteral(
            "PageNumber,Position,Label,Department,Description,Cuts\r\n1,0,A1,BOILER,\"East, "
            "\"\"old\"\"\",")));
        // Clerk lacks ReadPrintPinning, so the same export drops the Cuts column entirely, header
        // included.
        const Result clerk = cli(QStringLiteral("Clerk"), exportKeys);
        QCOMPARE(clerk.out, QStringLiteral("PageNumber,Position,Label,Department,Description\r\n"
                                           "1,0,A1,BOILER,\"East, \"\"old\"\"\"\r\n"));
        // The clerk may read the schedule but not change labels.
        const Result refused = cli(QStringLiteral("Clerk"), import);
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.err.contains(QStringLiteral("AlterKeyInformation")));
    }

    void badFilesAreRefusedWithTheirLine_data() {
        // In each row the file is refused as a whole, and the message names the line of the first
        // fault.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("unterminated quote")
            << QByteArray("PageNumber,Position,Label,Department,Description\n1,1,\"B,,\n")
            << "line 2: a quoted field is not closed; nothing was imported.";
        QTest::newRow("short row")
            << QByteArray("PageNumber,Position,Label,Department,Description\n1,1,B,,\n1,2\n")
            << "line 3: 2 fields where the header has 5; nothing was imported.";
        QTest::newRow("bad row after a good one")
            << QByteArray("PageNumber,Position,Label,Department,Description\n1,1,B,,\n1,2,B,,\n")
            << "line 3: the label \"B\" belongs to another key; nothing was imported.";
    }
    void badFilesAreRefusedWithTheirLine() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString file = writeFile(QStringLiteral("bad.csv"), bytes);
        const Result result = admin({QStringLiteral("import"), QStringLiteral("keys"),
                                     QStringLiteral("--system"), QStringLiteral("1"), file});
        QCOMPARE(result.code, 1);
        // The whole error output is exactly "file: message" and a newline.
        QCOMPARE(result.err, file + QStringLiteral(": ") + message + QLatin1Char('\n'));
        Database db = openLoggedOn(database_);
        // Labels are stored padded with blanks, so 'B %' finds a key B from any of these files;
        // none may exist.
        QCOMPARE(test::count(db, QStringLiteral("SELECT COUNT(*) FROM AllKeys WHERE KeyID LIKE "
                                                "'B %'")),
                 0);
    }

    void usageErrors_data() {
        // Each row is a usage error: exit code 2, some explanation, and nothing on standard
        // output.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown schedule") << texts({"export", "locks", "--system", "1"});
        QTest::newRow("no schedule") << texts({"export", "--system", "1"});
        QTest::newRow("no file") << texts({"import", "doors", "--system", "1"});
        QTest::newRow("no system") << texts({"export", "keys"});
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        const Result result = admin(arguments);
        QCOMPARE(result.code, 2);
        QVERIFY(!result.err.isEmpty());
        QCOMPARE(result.out, QString());
    }
    // Departments are listed, renamed and deleted from the command line with the window's
    // rules and permission; a deletion needs --yes.
    void departmentsAreKeptFromTheCommandLine() {
        const auto departments = [this](const QStringList& more) {
            return admin(QStringList{QStringLiteral("departments"), QStringLiteral("--system"),
                                     QStringLiteral("1")} +
                         more);
        };
        // BOILER is the department A1 got in keysGoOutAndComeBack, so this slot must run after it.
        QCOMPARE(departments({}).out, QStringLiteral("BOILER\n"));
        const Result clerk =
            cli(QStringLiteral("Clerk"),
                {QStringLiteral("departments"), QStringLiteral("rename"), QStringLiteral("BOILER"),
                 QStringLiteral("x"), QStringLiteral("--system"), QStringLiteral("1")});
        QCOMPARE(clerk.code, 1);
        QVERIFY(clerk.err.contains(
            QStringLiteral("Clerk: Renaming or deleting a department needs the AlterKeyInformation "
                           "and AddEditProgramUsers permissions.")));
        // Renaming a department that does not exist fails with code 1.
        QCOMPARE(
            departments({QStringLiteral("rename"), QStringLiteral("NOPE"), QStringLiteral("x")})
                .code,
            1);
        // The new name is stored in capitals as PLANT ROOM, and the key export shows A1 now
        // carries it.
        QCOMPARE(departments({QStringLiteral("rename"), QStringLiteral("BOILER"),
                              QStringLiteral("plant room")})
                     .code,
                 0);
        QCOMPARE(departments({}).out, QStringLiteral("PLANT ROOM\n"));
        QVERIFY(admin({QStringLiteral("export"), QStringLiteral("keys"), QStringLiteral("--system"),
                       QStringLiteral("1")})
                    .out.contains(QStringLiteral(",A1,PLANT ROOM,")));
        // Without --yes the deletion is refused and the department stays listed.
        const Result unconfirmed =
            departments({QStringLiteral("delete"), QStringLiteral("PLANT ROOM")});
        QCOMPARE(unconfirmed.code, 1);
        QCOMPARE(departments({}).out, QStringLiteral("PLANT ROOM\n"));
        QCOMPARE(departments({QStringLiteral("delete"), QStringLiteral("PLANT ROOM"),
                              QStringLiteral("--yes")})
                     .code,
                 0);
        // After a confirmed deletion the list is empty.
        QCOMPARE(departments({}).out, QString());
    }

    // The example line import --help gives of each schedule imports as it stands, in the order
    // the help gives them, into a system of its own (deleted again).
    void helpExamplesImport() {
        // The help text is read first; the example rows are taken from it below.
        const Result help = admin({QStringLiteral("import"), QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        const Result created =
            admin({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Examples"),
                   QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                   QStringLiteral("54321"), QStringLiteral("--yes")});
        QCOMPARE(created.code, 0);
        // create prints the new system's number, used for the imports and the deletion.
        const QString system = created.out.trimmed();
        const QStringList lines = help.out.split(u'\n');
        QStringList imported;
        // A help line of the form "  schedule  header" is taken with the line after it as the
        // example row, so the loop stops one line before the end to keep lines[i + 1] in range.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            static const QRegularExpression header(
                QStringLiteral("^  (keys|users|doors|units) +(\\S+)$"));
            const QRegularExpressionMatch match = header.match(lines[i]);
            if (!match.hasMatch())
                continue;
            const QString what = match.captured(1);
            const QString file =
                writeFile(what + QStringLiteral("-example.csv"),
                          (match.captured(2) + u'\n' + lines[i + 1].trimmed() + u'\n').toUtf8());
            const Result result =
                admin({QStringLiteral("import"), what, QStringLiteral("--system"), system, file});
            // Each example must import as it stands and add exactly one row.
            QVERIFY2(result.code == 0 && result.out.contains(QStringLiteral(": 1 added")),
                     qPrintable(what + u'\n' + result.out + result.err));
            imported << what;
        }
        // All four schedules must be found, and in this order; the units example can only hold
        // when its key, user and door are already in.
        QCOMPARE(imported, (QStringList{QStringLiteral("keys"), QStringLiteral("users"),
                                        QStringLiteral("doors"), QStringLiteral("units")}));
        QVERIFY2(help.out.contains(QStringLiteral("Holder is the key user")), qPrintable(help.out));
        QCOMPARE(admin({QStringLiteral("systems"), QStringLiteral("delete"), system,
                        QStringLiteral("--yes")})
                     .code,
                 0);
    }

    // A unit's holder may be given by name alone ("Last First", any capitals) when it names one
    // key user; it is stored as that user's entry. A name two users share is refused.
    void holderByName_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("stored"); // empty: refused, saying `refusal`
        QTest::addColumn<QString>("refusal");
        const QString kimBo = QStringLiteral("Kim Bo - SALES");
        QTest::newRow("whole entry") << kimBo << kimBo << QString();
        QTest::newRow("name alone") << QStringLiteral("Kim Bo") << kimBo << QString();
        QTest::newRow("other capitals") << QStringLiteral("kim BO") << kimBo << QString();
        QTest::newRow("two users of that name")
            << QStringLiteral("Lee Al") << QString()
            << QStringLiteral("line 2: \"Lee Al\" names 2 key users");
        QTest::newRow("nobody") << QStringLiteral("Kim") << QString()
                                << QStringLiteral("line 2: there is no key user \"Kim\"");
    }
    void holderByName() {
        QFETCH(QString, holder);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        // Each row creates its own system, so the units of one row never meet those of another.
        const Result created =
            admin({QStringLiteral("create"), QStringLiteral("--name"), QStringLiteral("Holders"),
                   QStringLiteral("--pins"), QStringLiteral("5"), QStringLiteral("--master"),
                   QStringLiteral("54321"), QStringLiteral("--yes")});
        QCOMPARE(created.code, 0);
        const QString system = created.out.trimmed();
        const auto import = [&](const QString& what, const QByteArray& text) {
            return admin({QStringLiteral("import"), what, QStringLiteral("--system"), system,
                          writeFile(what + QStringLiteral("-holders.csv"), text)});
        };
        QCOMPARE(import(QStringLiteral("keys"),
                        "PageNumber,Position,Label,Department,Description\n1,0,H-1,,\n")
                     .code,
                 0);
        // Lee Al appears twice, in SALES and STORES, so the name alone is ambiguous; Kim Bo
        // appears once.
        QCOMPARE(import(QStringLiteral("users"), "Lastname,Firstname,Department\nLee,Al,SALES\n"
                                                 "Lee,Al,STORES\nKim,Bo,SALES\n")
                     .code,
                 0);
        const Result units =
            import(QStringLiteral("units"), "KeyID,UnitID,Holder\nH-1,1," + holder.toUtf8() + '\n');
        const Result exported = admin({QStringLiteral("export"), QStringLiteral("units"),
                                       QStringLiteral("--system"), system});
        // The system is deleted before any check, so a failing check below, which returns early,
        // cannot leave it behind.
        QCOMPARE(admin({QStringLiteral("systems"), QStringLiteral("delete"), system,
                        QStringLiteral("--yes")})
                     .code,
                 0);
        if (stored.isEmpty()) {
            QCOMPARE(units.code, 1);
            QVERIFY2(units.err.contains(refusal), qPrintable(units.err));
            // A refused import leaves no unit for H-1 in the export.
            QVERIFY(!exported.out.contains(QStringLiteral("H-1")));
            return;
        }
        QVERIFY2(units.code == 0, qPrintable(units.err));
        // Every accepted form is stored as the full entry "Kim Bo - SALES".
        QCOMPARE(exported.out, QStringLiteral("KeyID,UnitID,Holder\r\nH-1,1,%1\r\n").arg(stored));
    }

    // Deleting a key system needs CreateSystem and --yes; the last test, as it takes the system.
    void systemIsDeletedOnlyWhenConfirmed() {
        const QStringList remove{QStringLiteral("systems"), QStringLiteral("delete"),
                                 QStringLiteral("1")};
        // Without --yes the deletion is refused with a hint to give it.
        const Result unconfirmed = admin(remove);
        QCOMPARE(unconfirmed.code, 1);
        QVERIFY2(unconfirmed.err.contains(QStringLiteral("give --yes")),
                 qPrintable(unconfirmed.err));
        // Clerk lacks CreateSystem, so even with --yes the deletion is refused.
        QCOMPARE(cli(QStringLiteral("Clerk"), remove + QStringList{QStringLiteral("--yes")}).code,
                 1);
        // The system is still listed after both refusals.
        QVERIFY(admin({QStringLiteral("systems")}).out.startsWith(QStringLiteral("1\tDepot\t")));
        const Result deleted = admin(remove + QStringList{QStringLiteral("--yes")});
        QCOMPARE(deleted.code, 0);
        QCOMPARE(deleted.out, QStringLiteral("Deleted key system 1 \"Depot\" with all its keys, "
                                             "doors, key users and issued units.\n"));
        // Once deleted, no system is listed, and a second deletion fails because system 1 is gone.
        QCOMPARE(admin({QStringLiteral("systems")}).out, QString());
        QCOMPARE(admin(remove + QStringList{QStringLiteral("--yes")}).code, 1); // no such system
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliSchedules)
#include "tst_cli_schedules.moc"
