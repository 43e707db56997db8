/*
 * Tests the store of program accounts: saving new and existing ones, each refusal and its message,
 * keeping or replacing a password, the protected first account, the rule that one account must
 * stay able to manage accounts, and the lookup of permission flags by name. Before each test, init
 * builds a fresh TempDatabase and adds the clerk, so ids restart at 2 for the clerk. The fixture's
 * connection stays logged on as the administrator. tryLogOn checks passwords through a second
 * connection to the same file. snapshot and storedPassword read the table back, so a refused save
 * can be shown to have changed nothing.
 */
#include "store/PasswordHash.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "users/Accounts.h"
#include "users/ProgramUsers.h"

#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Sets exactly the listed member flags on a default-constructed Permissions; for example,
// only({&Permissions::issueKeys}) sets that one flag and leaves the rest at their defaults.
Permissions only(std::initializer_list<bool Permissions::*> flags) {
    Permissions p;
    for (auto flag : flags)
        p.*flag = true;
    return p;
}

} // namespace

// Program accounts as the permissions window and the command line edit them. The database
// starts with the protected Administrator (password "admin") and a clerk.
class TestProgramUsers : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // The id saveProgramUser returned for the clerk in init; it follows the Administrator's 1, so
    // it is 2.
    int clerk_ = 0;

    const Database& db() { return temp_->db(); }
    // Returns the raw Password column, or an empty array when no row has that id, so a test can
    // compare the stored hash before and after a save.
    QByteArray storedPassword(int id) {
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT Password FROM ProgramUsers WHERE ProgramUserID = ?"), {id});
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }
    // The account the name and password log on to, through a connection of its own, so that
    // this one goes on acting for the administrator.
    std::optional<Account> tryLogOn(const QString& name, const QString& password) {
        // This connection is closed when the function returns; only the returned Account, a value,
        // outlives it.
        const Database other = openTheDatabase(temp_->path());
        return logOn(other, name, password);
    }
    // Builds one "id name flag|" entry per account, where the flag tells whether its permissions
    // equal Permissions::all(); two equal snapshots mean no account was added, removed, renamed or
    // regranted.
    QString snapshot() {
        QString all;
        for (const ProgramUser& u : programUsers(db()))
            all += QStringLiteral("%1 %2 %3|")
                       .arg(u.programUserId)
                       .arg(u.userName)
                       .arg(u.permissions == Permissions::all());
        return all;
    }

private Q_SLOTS:
    // Runs once before any test, so every hash made by these tests uses the test limits.
    void initTestCase() { useTestHashLimits(); }
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        // The aggregate's fields are id, name, password, confirmation and permissions; id 0 adds a
        // new account.
        clerk_ = saveProgramUser(db(), {0, QStringLiteral("Clerk"), QStringLiteral("desk"),
                                        QStringLiteral("desk"), only({&Permissions::issueKeys})});
    }

    void newAccountGetsTheNextNumberAndAHash() {
        QCOMPARE(clerk_, 2);
        // The name is looked up as "CLERK" and found, so the lookup ignores case, as logOn does
        // with "clerk" below.
        const std::optional<ProgramUser> clerk = programUserNamed(db(), QStringLiteral("CLERK"));
        QVERIFY(clerk);
        QCOMPARE(clerk->permissions, only({&Permissions::issueKeys}));
        // The column holds a password hash, not the typed "desk".
        QVERIFY(isPasswordHash(storedPassword(clerk_)));
        QVERIFY(tryLogOn(QStringLiteral("clerk"), QStringLiteral("desk")));
    }

    // Every refusal names its reason and stores nothing.
    void refusals_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("message");
        // Each row's fields go to saveProgramUser in the same order. manager decides
        // addEditProgramUsers, and every row passes false.
        QTest::newRow("passwords differ")
            << 2 << "Clerk"
            << "abcd"
            << "abce" << false << "Password must match ConfirmPassword";
        QTest::newRow("placeholder name") << 0 << "Add New User Name"
                                          << "abcd"
                                          << "abcd" << false << "You Must enter a Unique User Name";
        // A name of one space counts as no name. With id 2 the empty password boxes are not what
        // is refused.
        QTest::newRow("empty name") << 2 << " "
                                    << ""
                                    << "" << false << "You Must enter a Unique User Name";
        // Rows with id 0 add an account, for which a password is required. Three characters is one
        // too few, since fourCharactersAreEnough passes with four.
        QTest::newRow("new, three characters")
            << 0 << "Bench"
            << "abc"
            << "abc" << false << "You Must enter a longer Password for Bench";
        QTest::newRow("new, no password")
            << 0 << "Bench"
            << ""
            << "" << false << "You Must enter a longer Password for Bench";
        // The message names the stored spelling "Clerk", not the typed "clerk", so the name check
        // ignores case.
        QTest::newRow("name taken, other capitals")
            << 0 << "clerk"
            << "abcd"
            << "abcd" << false
            << "There is already a program user named Clerk. You Must enter a Unique User Name";
        QTest::newRow("renamed to a taken name")
            << 2 << "ADMINISTRATOR"
            << ""
            << "" << false
            << "There is already a program user named Administrator. You Must enter a Unique "
               "User Name";
        // 51 characters, one over the limit the message states.
        QTest::newRow("password too long") << 2 << "Clerk" << QString(51, u'p') << QString(51, u'p')
                                           << false << "A password may have at most 50 characters.";
    }
    void refusals() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, manager);
        QFETCH(QString, message);
        // Taken before the save, so the two checks after the catch prove the refusal stored
        // nothing, not even a new hash for the clerk.
        const QString before = snapshot();
        const QByteArray hash = storedPassword(clerk_);
        Permissions asked = Permissions::all();
        asked.addEditProgramUsers = manager;
        try {
            saveProgramUser(db(), {id, name, password, confirmation, asked});
            // Reached only if saveProgramUser returned without throwing.
            QFAIL("the account was stored");
        } catch (const AccountRefusal& refusal) {
            QCOMPARE(refusal.message(), message);
        }
        QCOMPARE(snapshot(), before);
        QCOMPARE(storedPassword(clerk_), hash);
    }

    void fourCharactersAreEnough() {
        // The next id after the clerk's 2 is 3. An account with no permissions ({}) is accepted.
        QCOMPARE(
            saveProgramUser(
                db(),
                {0, QStringLiteral("Bench"), QStringLiteral("abcd"), QStringLiteral("abcd"), {}}),
            3);
    }

    // Both boxes empty keep the password; anything typed replaces it.
    void existingAccountKeepsOrReplacesItsPassword() {
        const QByteArray before = storedPassword(clerk_);
        saveProgramUser(db(), {clerk_,
                               QStringLiteral("Counter"),
                               {},
                               {},
                               only({&Permissions::issueKeys, &Permissions::runReports})});
        // Both boxes were empty, so the stored hash is byte-for-byte the same as before.
        QCOMPARE(storedPassword(clerk_), before);
        QVERIFY(tryLogOn(QStringLiteral("Counter"), QStringLiteral("desk")));
        // A second log-on, made only to read the stored permissions.
        QCOMPARE(tryLogOn(QStringLiteral("Counter"), QStringLiteral("desk"))->permissions,
                 only({&Permissions::issueKeys, &Permissions::runReports}));
        saveProgramUser(db(), {clerk_,
                               QStringLiteral("Counter"),
                               QStringLiteral("new pass"),
                               QStringLiteral("new pass"),
                               {}});
        // After the new password is stored, the old one no longer logs on.
        QVERIFY(!tryLogOn(QStringLiteral("Counter"), QStringLiteral("desk")));
        QVERIFY(tryLogOn(QStringLiteral("Counter"), QStringLiteral("new pass")));
    }

    void alteringKeysBringsReadingCuts() {
        saveProgramUser(
            db(),
            {clerk_, QStringLiteral("Clerk"), {}, {}, only({&Permissions::alterKeyInformation})});
        // Asking for alterKeyInformation alone also stores readPrintPinning.
        QCOMPARE(programUserNamed(db(), QStringLiteral("Clerk"))->permissions,
                 only({&Permissions::alterKeyInformation, &Permissions::readPrintPinning}));
    }

    // The first account keeps its permissions and cannot be deleted; its name and password
    // may change.
    void theFirstAccountIsProtected() {
        // The save asks for no permissions at all, yet the owner still logs on with
        // Permissions::all(). The new name and password are kept.
        saveProgramUser(
            db(),
            {1, QStringLiteral("Owner"), QStringLiteral("s3cret"), QStringLiteral("s3cret"), {}});
        const std::optional<Account> owner =
            tryLogOn(QStringLiteral("owner"), QStringLiteral("s3cret"));
        QVERIFY(owner);
        QCOMPARE(owner->permissions, Permissions::all());
        try {
            // Deleting the first account is refused. The count of 2 below shows the Administrator
            // and the clerk both remain.
            deleteProgramUser(db(), 1);
            QFAIL("the first account was deleted");
        } catch (const AccountRefusal& refusal) {
            QCOMPARE(refusal.message(),
                     QStringLiteral("You Cannot Delete this Account or Change it's Permissions"));
        }
        QCOMPARE(int(programUsers(db()).size()), 2);
    }

    // Someone must always be able to manage accounts.
    void theLastManagerStays() {
        // Clears the first account's manage flag directly in SQL, so the clerk, once granted it,
        // is the only account that can manage accounts.
        db().exec(QStringLiteral("UPDATE ProgramUsers SET AddEditProgramUsers = 0 WHERE "
                                 "ProgramUserID = 1")); // an old file's first account
        saveProgramUser(
            db(),
            {clerk_, QStringLiteral("Clerk"), {}, {}, only({&Permissions::addEditProgramUsers})});
        // Taking the flag from the only manager is refused, as is deleting that manager. The check
        // after them shows the clerk kept the flag.
        QVERIFY_THROWS_EXCEPTION(
            AccountRefusal,
            saveProgramUser(
                db(), {clerk_, QStringLiteral("Clerk"), {}, {}, only({&Permissions::issueKeys})}));
        QVERIFY_THROWS_EXCEPTION(AccountRefusal, deleteProgramUser(db(), clerk_));
        QVERIFY(programUserNamed(db(), QStringLiteral("Clerk"))->permissions.addEditProgramUsers);
        // With a second manager the first may go.
        const int second = saveProgramUser(db(), {0, QStringLiteral("Owner"),
                                                  QStringLiteral("pass"), QStringLiteral("pass"),
                                                  only({&Permissions::addEditProgramUsers})});
        // A new account gets an id above every existing one, here above the clerk's.
        QVERIFY(second > clerk_);
        deleteProgramUser(db(), clerk_);
        QVERIFY(!programUserNamed(db(), QStringLiteral("Clerk")));
    }

    void flagsAreNamedAsTheirFields() {
        // The lookup matches the field name regardless of case, and only as a whole; "Pinning"
        // alone finds nothing.
        QCOMPARE(permissionFlagNamed(QStringLiteral("readprintpinning"))->member,
                 &Permissions::readPrintPinning);
        QCOMPARE(permissionFlagNamed(QStringLiteral("Pinning")), nullptr);
        // Sets each listed flag in turn. A flag listed twice would already be set and fail the
        // check, and reaching Permissions::all() shows every flag is listed.
        Permissions each;
        for (const PermissionFlag& flag : permissionFlags()) {
            QVERIFY(!(each.*flag.member));
            each.*flag.member = true;
        }
        QCOMPARE(each, Permissions::all()); // seven flags, none twice
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestProgramUsers)
#include "tst_programusers.moc"
