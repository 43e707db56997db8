#include "store/PasswordHash.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "users/Accounts.h"
#include "users/ProgramUsers.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

Permissions only(std::initializer_list<bool Permissions::*> flags) {
    Permissions p;
    for (auto flag : flags)
        p.*flag = true;
    return p;
}

const Permissions kIssue = only({&Permissions::issueKeys});
const Permissions kIssueAndReports = only({&Permissions::issueKeys, &Permissions::runReports});

} // namespace

Q_DECLARE_METATYPE(brassmark::Permissions)

// An edit of an account shown to the user while another program (a second connection to the
// same file, or to the same database on a server) changes or deletes that account: nothing the
// user has not seen is replaced, and no password is told. Run on a file, and by ctest on a
// throw-away server.
class TestProgramUsersChanged : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<Database> other_; // the other program's connection

    Database& db() { return temp_->db(); }
    QStringList accounts() {
        QStringList all;
        for (const ProgramUser& user : programUsers(db()))
            all << QStringLiteral("%1 %2 %3")
                       .arg(user.programUserId)
                       .arg(user.userName)
                       .arg(user.permissions == kIssueAndReports ? QStringLiteral("IK,RR")
                            : user.permissions == kIssue         ? QStringLiteral("IK")
                                                                 : QStringLiteral("other"));
        return all;
    }

private Q_SLOTS:
    void initTestCase() { useTestHashLimits(); }
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        other_ = std::make_unique<Database>(openLoggedOn(temp_->path()));
        QCOMPARE(saveProgramUser(db(), {0, QStringLiteral("Clerk"), QStringLiteral("desk"),
                                        QStringLiteral("desk"), kIssue}),
                 2);
    }
    void cleanup() {
        other_.reset();
        temp_.reset();
    }

    // The clerk (2, "desk", IssueKeys) is shown here; the other program stores its own edit of
    // it (or deletes it, when its name is null); then this program stores the clerk with Run
    // Reports ticked too, and maybe a new password. Refused, nothing is stored and the refusal
    // holds the account as it now is; stored again with that account as shown, the edit
    // replaces it (a deleted account is added anew).
    void editOfAnAccountChangedElsewhere_data() {
        QTest::addColumn<QString>("otherName"); // null: the other program deletes the account
        QTest::addColumn<Permissions>("otherPermissions");
        QTest::addColumn<QString>("otherPassword"); // empty: kept
        QTest::addColumn<QString>("ourPassword");   // empty: kept
        QTest::addColumn<QString>("message");       // empty: stored at once
        const QString changed = QStringLiteral(
            "Another program has changed this account since it was shown here: it now reads "
            "name \"%1\", permissions \"%2\"%3. Nothing was stored; store again to replace that "
            "with what you typed.");
        QTest::newRow("renamed") << "Till" << kIssue << ""
                                 << ""
                                 << changed.arg(QStringLiteral("Till"),
                                                QStringLiteral("Alter Door Assignment Information"),
                                                QString());
        QTest::newRow("permissions changed")
            << "Clerk" << Permissions{} << ""
            << "" << changed.arg(QStringLiteral("Clerk"), QStringLiteral("none"), QString());
        QTest::newRow("deleted") << QString() << kIssue << ""
                                 << "till"
                                 << "Another program has deleted this account since it was shown "
                                    "here. Nothing was stored; store again to add it anew with "
                                    "what you typed.";
        QTest::newRow("changed into what was typed") << "Clerk" << kIssueAndReports << ""
                                                     << "" << QString();
        QTest::newRow("a new password there, ours kept") << "Clerk" << kIssue << "gate"
                                                         << "" << QString();
        QTest::newRow("a new password on both sides")
            << "Clerk" << kIssue << "gate"
            << "till"
            << changed.arg(QStringLiteral("Clerk"),
                           QStringLiteral("Alter Door Assignment Information"),
                           QStringLiteral(", and its password was changed there"));
        QTest::newRow("the same new password on both sides") << "Clerk" << kIssue << "till"
                                                             << "till" << QString();
    }
    void editOfAnAccountChangedElsewhere() {
        QFETCH(QString, otherName);
        QFETCH(Permissions, otherPermissions);
        QFETCH(QString, otherPassword);
        QFETCH(QString, ourPassword);
        QFETCH(QString, message);
        const std::optional<ProgramUser> shown = programUserNamed(db(), QStringLiteral("Clerk"));
        QVERIFY(shown);
        if (otherName.isNull())
            deleteProgramUser(*other_, 2);
        else
            saveProgramUser(*other_,
                            {2, otherName, otherPassword, otherPassword, otherPermissions});
        const QStringList before = accounts();
        const QByteArray stored = fingerprint(db());

        AccountEdit edit{2,           QStringLiteral("Clerk"), ourPassword,
                         ourPassword, kIssueAndReports,        shown};
        const QString expected = QStringLiteral("Clerk IK,RR");
        const QString password = !ourPassword.isEmpty()     ? ourPassword
                                 : !otherPassword.isEmpty() ? otherPassword
                                                            : QStringLiteral("desk");
        if (message.isEmpty()) {
            QCOMPARE(saveProgramUser(db(), edit), 2);
            QCOMPARE(accounts().last(), QStringLiteral("2 ") + expected);
            QVERIFY(logOn(db(), QStringLiteral("Clerk"), password));
            return;
        }
        try {
            saveProgramUser(db(), edit);
            QFAIL("the edit was stored");
        } catch (const AccountChangedElsewhere& refusal) {
            QCOMPARE(refusal.message(), message);
            QCOMPARE(bool(refusal.now()), !otherName.isNull());
            if (refusal.now()) {
                QCOMPARE(refusal.now()->userName, otherName);
                QCOMPARE(refusal.now()->permissions, otherPermissions);
            }
            edit.shown = refusal.now();
        }
        QCOMPARE(fingerprint(db()), stored);
        QCOMPARE(accounts(), before);

        const int id = saveProgramUser(db(), edit);
        QCOMPARE(accounts().last(), QStringLiteral("%1 ").arg(id) + expected);
        QVERIFY(logOn(db(), QStringLiteral("Clerk"), password));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestProgramUsersChanged)

#include "tst_programusers_changed.moc"
