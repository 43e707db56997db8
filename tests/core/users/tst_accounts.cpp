#include "store/PasswordHash.h"
#include "store/RecordSet.h"
#include "store/Scramble.h"
#include "support/Fakes.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "users/Accounts.h"

#include <QTest>

using namespace brassmark;
using brassmark::test::dropTrigger;
using brassmark::test::FixedClock;
using brassmark::test::refuseChanges;
using brassmark::test::TempDatabase;

namespace {
void addAccount(const Database& db, int id, const QString& name, const QByteArray& password,
                bool createSystem) {
    db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, "
                           "CreateSystem, ReadPrintPinning, IssueKeys, AddEditProgramUsers, "
                           "AddEditKeyUsers, AlterKeyInformation, RunReports) "
                           "VALUES (?, ?, ?, ?, 1, 0, 0, 0, 0, 1)"),
            {id, name, password, createSystem ? 1 : 0});
}
QByteArray storedPassword(const Database& db, int id) {
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT Password FROM ProgramUsers WHERE ProgramUserID = ?"), {id});
    return query.next() ? query.value(0).toByteArray() : QByteArray();
}
} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useTestHashLimits(); }

    // User names match without regard to case, passwords exactly.
    void seedAccountLogOn_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as created") << "Administrator"
                                    << "Open Sesame" << true;
        QTest::newRow("name in other capitals") << "ADMINISTRATOR"
                                                << "Open Sesame" << true;
        QTest::newRow("password in other capitals") << "Administrator"
                                                    << "open sesame" << false;
        QTest::newRow("unknown user") << "Admin"
                                      << "Open Sesame" << false;
        QTest::newRow("empty password") << "Administrator"
                                        << "" << false;
    }
    void seedAccountLogOn() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        TempDatabase temp(QStringLiteral("Open Sesame"));
        const std::optional<Account> account = logOn(temp.db(), user, password);
        QCOMPARE(account.has_value(), accepted);
        if (accepted) {
            QCOMPARE(account->programUserId, 1);
            QCOMPARE(account->permissions, Permissions::all());
        }
    }

    // An old file keeps passwords scrambled; the first good log-on replaces it with a hash.
    void legacyPasswordIsUpgraded() {
        TempDatabase temp;
        addAccount(temp.db(), 2, QStringLiteral("Locksmith"),
                   scrambleText(QStringLiteral("Key#42")), false);
        QVERIFY(!logOn(temp.db(), QStringLiteral("locksmith"), QStringLiteral("key#42")));
        QVERIFY(!isPasswordHash(storedPassword(temp.db(), 2)));

        const std::optional<Account> account =
            logOn(temp.db(), QStringLiteral("locksmith"), QStringLiteral("Key#42"));
        QVERIFY(account);
        QCOMPARE(account->programUserId, 2);
        QVERIFY(!account->permissions.createSystem);
        QVERIFY(account->permissions.readPrintPinning);
        QVERIFY(account->permissions.runReports);
        const QByteArray upgraded = storedPassword(temp.db(), 2);
        QVERIFY(isPasswordHash(upgraded));
        QVERIFY(logOn(temp.db(), QStringLiteral("Locksmith"), QStringLiteral("Key#42")));
    }

    // A right legacy password logs on even when its hash cannot be written; the next log-on
    // upgrades it.
    void legacyPasswordLogsOnWhenTheUpgradeCannotBeWritten() {
        TempDatabase temp;
        addAccount(temp.db(), 2, QStringLiteral("Locksmith"),
                   scrambleText(QStringLiteral("Key#42")), false);
        refuseChanges(temp.db(), QStringLiteral("refuse"), QStringLiteral("ProgramUsers"),
                      QStringLiteral("UPDATE"), QStringLiteral("database or disk is full"));
        const std::optional<Account> account =
            logOn(temp.db(), QStringLiteral("Locksmith"), QStringLiteral("Key#42"));
        QVERIFY(account);
        QCOMPARE(account->programUserId, 2);
        QVERIFY(!isPasswordHash(storedPassword(temp.db(), 2)));

        dropTrigger(temp.db(), QStringLiteral("refuse"), QStringLiteral("ProgramUsers"));
        QVERIFY(logOn(temp.db(), QStringLiteral("Locksmith"), QStringLiteral("Key#42")));
        QVERIFY(isPasswordHash(storedPassword(temp.db(), 2)));
    }

    // Accounts are tried in table order; the first whose name and password both match wins.
    void firstMatchingAccountWins() {
        TempDatabase temp;
        addAccount(temp.db(), 2, QStringLiteral("Clerk"), hashPassword(QStringLiteral("one")),
                   true);
        addAccount(temp.db(), 3, QStringLiteral("CLERK"), hashPassword(QStringLiteral("two")),
                   false);
        addAccount(temp.db(), 4, QStringLiteral("clerk"), hashPassword(QStringLiteral("two")),
                   true);
        QCOMPARE(logOn(temp.db(), QStringLiteral("clerk"), QStringLiteral("two"))->programUserId,
                 3);
        QCOMPARE(logOn(temp.db(), QStringLiteral("clerk"), QStringLiteral("one"))->programUserId,
                 2);
    }

    // An account stored without a password (an older program's file can hold one) never logs
    // on, whatever is typed, the empty password included, and is not given a hash of it.
    void accountWithoutPasswordIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("anything") << QStringLiteral("guess");
    }
    void accountWithoutPasswordIsRefused() {
        QFETCH(QString, typed);
        TempDatabase temp;
        addAccount(temp.db(), 2, QStringLiteral("Clerk"), QByteArray(), true);
        try {
            logOn(temp.db(), QStringLiteral("clerk"), typed);
            QFAIL("logged on");
        } catch (const AccountWithoutPassword& refused) {
            QCOMPARE(refused.message(),
                     QStringLiteral("This account has no password; an administrator must set "
                                    "one."));
        }
        QCOMPARE(storedPassword(temp.db(), 2), QByteArray());
    }

    // Guessing slows down after five failures in a row: a second, doubling up to 30.
    void waitGrowsWithFailures_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("wait");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("free") << 4 << 0;
        QTest::newRow("fifth") << 5 << 1;
        QTest::newRow("sixth") << 6 << 2;
        QTest::newRow("ninth") << 9 << 16;
        QTest::newRow("tenth") << 10 << 30;
        QTest::newRow("hundredth") << 100 << 30;
    }
    void waitGrowsWithFailures() {
        QFETCH(int, failures);
        QFETCH(int, wait);
        QCOMPARE(logOnWaitAfter(failures), wait);
    }

    // The wait holds for the name whatever its capitals and whether an account has it, is kept
    // in the file (another open of it sees it), and a good log-on clears it.
    void failedLogOnsAreThrottled_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("an account") << QStringLiteral("Administrator");
        QTest::newRow("no account") << QStringLiteral("Nobody");
    }
    void failedLogOnsAreThrottled() {
        QFETCH(QString, name);
        TempDatabase temp(QStringLiteral("Open Sesame"));
        FixedClock clock;
        auto attempt = [&](const QString& user, const QString& password) -> int {
            try {
                return logOn(temp.db(), user, password, clock) ? 1 : 0;
            } catch (const LogOnTooSoon& tooSoon) {
                return -tooSoon.secondsLeft();
            }
        };
        for (int i = 0; i < kFreeLogOnFailures; ++i)
            QCOMPARE(attempt(name, QStringLiteral("guess")), 0);
        // What was typed as a name is not kept readable.
        QCOMPARE(test::count(temp.db(),
                             QStringLiteral("SELECT COUNT(*) FROM LogonFailures WHERE "
                                            "NameDigest LIKE ?"),
                             {QStringLiteral("%%1%").arg(name.toLower())}),
                 0);
        QCOMPARE(test::count(temp.db(), QStringLiteral("SELECT Failures FROM LogonFailures")),
                 kFreeLogOnFailures);
        // Not even the right password is checked while the wait lasts.
        QCOMPARE(attempt(name.toUpper(), QStringLiteral("Open Sesame")), -1);
        temp.reopen();
        QCOMPARE(attempt(name.toLower(), QStringLiteral("guess")), -1);
        clock.seconds += 1;
        QCOMPARE(attempt(name, QStringLiteral("guess")), 0);
        QCOMPARE(attempt(name, QStringLiteral("guess")), -2);
        clock.seconds += 1;
        QCOMPARE(attempt(name, QStringLiteral("guess")), -1);
        // Another name is not held up by this one.
        QCOMPARE(attempt(QStringLiteral("Someone"), QStringLiteral("guess")), 0);
        clock.seconds += 1;
        if (name == QStringLiteral("Nobody"))
            return;
        QCOMPARE(attempt(name, QStringLiteral("Open Sesame")), 1);
        QCOMPARE(attempt(name, QStringLiteral("guess")), 0);
        QCOMPARE(attempt(name, QStringLiteral("guess")), 0);
    }

    // A file that cannot be written still lets its users log on; the count is then not kept.
    void logOnWorksWhenTheCountCannotBeWritten() {
        TempDatabase temp(QStringLiteral("Open Sesame"));
        refuseChanges(temp.db(), QStringLiteral("refuse"), QStringLiteral("LogonFailures"),
                      QStringLiteral("INSERT"), QStringLiteral("read only"));
        FixedClock clock;
        for (int i = 0; i <= kFreeLogOnFailures; ++i)
            QVERIFY(
                !logOn(temp.db(), QStringLiteral("Administrator"), QStringLiteral("guess"), clock));
        QVERIFY(logOn(temp.db(), QStringLiteral("Administrator"), QStringLiteral("Open Sesame"),
                      clock));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
