/*
 * Tests program accounts managed through brassmark-cli's accounts command, adding, changing,
 * listing and deleting them, along with the refusals the account rules impose and the permission
 * check every command makes. All slots share one fixture database with password "pw", made in
 * initTestCase with one system, so accounts added by one slot or row stay for the rest. New
 * passwords reach the program only through BRASSMARK_NEW_PASSWORD in the environment. Refusals are
 * shown to change nothing by comparing the accounts listing, or a database digest, before and
 * after the refused command.
 */
#include "store/Database.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "users/ProgramUsers.h"
#include "users/Rights.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace brassmark;
using Result = brassmark::test::CliResult;

namespace {

// Builds argument lists from UTF-8 literals, keeping the long command lines short.
QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

// Program accounts from the command line, and every command's own permission flag.
class TestCliAccounts : public QObject {
    Q_OBJECT

    QTemporaryDir dir_; // the program's home, and the files it reads and writes
    std::unique_ptr<test::TempDatabase> temp_;
    QString database_;

    // An empty password means the fixture's "pw", so an empty password cannot be sent through this
    // helper.
    Result cli(const QString& user, const QStringList& arguments, const QString& password = {},
               const QStringList& environment = {}) {
        return test::runCli(
            QStringList{QStringLiteral("--database"), database_, QStringLiteral("--user"), user} +
                arguments,
            password.isEmpty() ? QStringLiteral("pw") : password, dir_.path(), environment);
    }
    Result admin(const QStringList& arguments, const QStringList& environment = {}) {
        return cli(QStringLiteral("Administrator"), arguments, {}, environment);
    }
    // Reads the account straight from the database, with its name compared without regard to case.
    std::optional<ProgramUser> stored(const QString& name) {
        Database db = openTheDatabase(database_);
        return programUserNamed(db, name);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariable("BRASSMARK_CLI").isEmpty());
        temp_ = std::make_unique<test::TempDatabase>(QStringLiteral("pw"));
        database_ = temp_->path();
        // Makes the one system that the rows of everyCommandChecksItsFlags name, whose master
        // 54321 is also the key used by the pinning and exposure rows.
        QCOMPARE(
            admin(texts({"create", "--name", "Depot", "--pins", "5", "--master", "54321", "--yes"}))
                .code,
            0);
    }

    void addSetListDelete() {
        const Result added =
            admin(texts({"accounts", "add", "Clerk", "--grant", "IssueKeys,alterkeyinformation"}),
                  {QStringLiteral("BRASSMARK_NEW_PASSWORD=desk")});
        QCOMPARE(added.err, QString());
        QCOMPARE(
            added.out,
            QStringLiteral("Added Clerk (2): AlterKeyInformation,ReadPrintPinning,IssueKeys\n"));
        // Logging on as "clerk" in lower case finds the account "Clerk".
        QCOMPARE(cli(QStringLiteral("clerk"), texts({"systems"}), QStringLiteral("desk")).code, 0);

        // --password takes no value here; the new password comes from BRASSMARK_NEW_PASSWORD.
        const Result set = admin(
            texts({"accounts", "set", "clerk", "--revoke", "AlterKeyInformation,ReadPrintPinning",
                   "--grant", "RunReports", "--password"}),
            {QStringLiteral("BRASSMARK_NEW_PASSWORD=counter")});
        QCOMPARE(set.out, QStringLiteral("Saved Clerk: IssueKeys,RunReports\n"));
        // After the change, the old password fails with exit 1.
        QCOMPARE(cli(QStringLiteral("Clerk"), texts({"systems"}), QStringLiteral("desk")).code, 1);
        QCOMPARE(cli(QStringLiteral("Clerk"), texts({"systems"}), QStringLiteral("counter")).code,
                 0);

        const Result list = admin(texts({"accounts"}));
        QCOMPARE(list.code, 0);
        // Each account is listed as tab-separated fields: number, name, and flags in the
        // permission table's order.
        QCOMPARE(list.out,
                 QStringLiteral("1\tAdministrator\tAddEditProgramUsers,CreateSystem,"
                                "AlterKeyInformation,ReadPrintPinning,AddEditKeyUsers,"
                                "IssueKeys,RunReports\n2\tClerk\tIssueKeys,RunReports\n"));
        QVERIFY(!list.out.contains(QStringLiteral("argon")));

        QCOMPARE(admin(texts({"accounts", "delete", "Clerk"})).out,
                 QStringLiteral("Deleted Clerk\n"));
        // The deletion is confirmed in the database itself, not only from the output.
        QVERIFY(!stored(QStringLiteral("Clerk")));
    }

    // The window's rules hold on the command line, and a refusal changes nothing.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // "abc" is one character short of the 4 a new account's password needs.
        QTest::newRow("short password") << texts({"accounts", "add", "Bench"}) << "abc" << 1
                                        << "You Must enter a longer Password for Bench";
        // A null password sets no BRASSMARK_NEW_PASSWORD at all.
        QTest::newRow("no password") << texts({"accounts", "add", "Bench"}) << QString() << 1
                                     << "A new password is needed for Bench";
        // The name clashes without regard to case, and the message gives the stored spelling.
        QTest::newRow("name taken") << texts({"accounts", "add", "administrator"}) << "abcd" << 1
                                    << "There is already a program user named Administrator";
        QTest::newRow("first account's flags")
            << texts({"accounts", "set", "Administrator", "--revoke", "RunReports"}) << QString()
            << 1 << "You Cannot Delete this Account or Change it's Permissions";
        QTest::newRow("first account deleted")
            << texts({"accounts", "delete", "Administrator"}) << QString() << 1
            << "You Cannot Delete this Account or Change it's Permissions";
        // An unknown flag name is a usage error, exit 2.
        QTest::newRow("unknown flag") << texts({"accounts", "add", "Bench", "--grant", "Pinning"})
                                      << "abcd" << 2 << "There is no permission flag \"Pinning\"";
        QTest::newRow("unknown account") << texts({"accounts", "delete", "Nobody"}) << QString()
                                         << 1 << "There is no program user named Nobody.";
        // A password given as an option value is a usage error; the empty message matches any
        // error text.
        QTest::newRow("password as an option")
            << texts({"accounts", "add", "Bench", "--password", "abcd"}) << QString() << 2 << "";
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, newPassword);
        QFETCH(int, code);
        QFETCH(QString, message);
        QStringList environment;
        // isNull rather than isEmpty, so only rows with no password leave the variable unset.
        if (!newPassword.isNull())
            environment << QStringLiteral("BRASSMARK_NEW_PASSWORD=") + newPassword;
        const Result before = admin(texts({"accounts"}));
        const Result result = admin(arguments, environment);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // The full listing, flags included, must be unchanged by the refusal.
        QCOMPARE(admin(texts({"accounts"})).out, before.out);
    }

    // Each command refuses an account that lacks any flag its action needs, by the one table of
    // rights the windows enable their controls by, with exit 1, before doing anything.
    void everyCommandChecksItsFlags_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("create") << int(Action::CreateSystem)
                                << texts({"create", "--name", "Other", "--pins", "5", "--master",
                                          "54321", "--yes"});
        QTest::newRow("pin sizes")
            << int(Action::ChangePinSizes)
            << texts({"pin-sizes", "--brand", "Acme", "--set", "Bottom0=.100"});
        QTest::newRow("patterns") << int(Action::ReadCuts) << texts({"patterns", "--system", "1"});
        QTest::newRow("pinning") << int(Action::ReadCuts)
                                 << texts({"pinning", "--system", "1", "--key", "54321"});
        QTest::newRow("accounts") << int(Action::ManageAccounts) << texts({"accounts"});
        QTest::newRow("import keys")
            << int(Action::ImportKeys) << texts({"import", "keys", "--system", "1", "KEYS"});
        QTest::newRow("rename a department")
            << int(Action::ChangeDepartments)
            << texts({"departments", "rename", "A", "B", "--system", "1"});
        QTest::newRow("export doors")
            << int(Action::ExportSchedule) << texts({"export", "doors", "--system", "1"});
        QTest::newRow("ledger") << int(Action::ReadLedger) << texts({"ledger", "--system", "1"});
        QTest::newRow("print") << int(Action::PrintReports)
                               << texts({"print", "keylist", "--system", "1", "--text", "-"});
        QTest::newRow("exposure") << int(Action::PrintCuts)
                                  << texts({"exposure", "--system", "1", "--key", "54321", "--text",
                                            "-"});
    }
    void everyCommandChecksItsFlags() {
        QFETCH(int, action);
        QFETCH(QStringList, arguments);
        // A valid one-key file is written for each row, so the import row is refused by its flags
        // and not by its input.
        const QString keys = dir_.filePath(QStringLiteral("keys.csv"));
        {
            QFile file(keys);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("PageNumber,Position,Label,Department,Description\n1,0,Z9,,\n");
        }
        // The placeholder KEYS in the import row becomes the path of this file.
        arguments.replaceInStrings(QStringLiteral("KEYS"), keys);
        const ActionRule& rule = ruleOf(Action(action));
        QVERIFY(!rule.needs.empty());
        // Each flag the action needs is tested alone, by an account holding every other flag.
        for (bool Permissions::*needed : rule.needs) {
            // An account with every flag but this one (and without the flag that brings it).
            QStringList others;
            QString lacking;
            for (const PermissionFlag& f : permissionFlags()) {
                if (f.member == needed)
                    lacking = QLatin1String(f.field);
                else if (!(needed == &Permissions::readPrintPinning &&
                           f.member == &Permissions::alterKeyInformation))
                    others << QLatin1String(f.field);
            }
            // Accounts stay in the shared database between rows, so the name includes both flag
            // and row, as in "Without IssueKeys import keys", to avoid a refusal for a name
            // already taken.
            const QString name = QStringLiteral("Without %1 %2")
                                     .arg(lacking, QString::fromUtf8(QTest::currentDataTag()));
            QCOMPARE(admin(texts({"accounts", "add"}) << name << QStringLiteral("--grant")
                                                      << others.join(QLatin1Char(',')),
                           {QStringLiteral("BRASSMARK_NEW_PASSWORD=pass")})
                         .code,
                     0);
            const QByteArray before = test::databaseDigest(database_);
            const Result refused = cli(name, arguments, QStringLiteral("pass"));
            QCOMPARE(refused.code, 1);
            // The refusal must carry the message rightRefusal gives for this action, and the
            // digest check below shows nothing was stored.
            QVERIFY2(refused.err.contains(rightRefusal(Action(action))), qPrintable(refused.err));
            QCOMPARE(test::databaseDigest(database_), before);
        }
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCliAccounts)
#include "tst_cli_accounts.moc"
