/*
 * Checks that each writer in the core refuses when the connection's account lacks a permission its
 * action needs, or when no one is logged on. A refused writer throws RightRefused and leaves the
 * file byte-for-byte as it was. Given exactly the permissions that ruleOf lists for its action,
 * the same writer stores. writers() maps a name to a lambda that calls one writer with values that
 * would change the file. The data table pairs each name with its Action. init rebuilds the same
 * fixture before every test. Two more tests cover the first company record saved before any
 * log-on, and logOn setting or clearing the connection's account.
 */
#include "create/GenerateSystem.h"
#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "keysystem/OpenKeySystem.h"
#include "pinning/PinSizes.h"
#include "shell/Company.h"
#include "shell/KeySystems.h"
#include "support/DoorFixtures.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/DepartmentChanges.h"
#include "tracking/Doors.h"
#include "tracking/KeyUsers.h"
#include "users/Accounts.h"
#include "users/ProgramUsers.h"
#include "users/Rights.h"

#include <QTest>
#include <functional>
#include <map>
#include <string>

using namespace brassmark;
using namespace brassmark::test;

// Needed so Action can be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(brassmark::Action)

namespace {

// Every permission but the one given.
Permissions allBut(bool Permissions::*flag) {
    // Starts from every permission and clears one, so an account refused with this lacks only that
    // flag.
    Permissions p = Permissions::all();
    p.*flag = false;
    return p;
}

// Exactly the permissions the action needs.
Permissions onlyFor(Action action) {
    // Sets each flag the action's rule lists.
    Permissions p;
    for (bool Permissions::*flag : ruleOf(action).needs)
        p.*flag = true;
    return p;
}

} // namespace

// The writers of the core refuse, storing nothing, unless the account logged on through the
// connection may do what they do, in the words of the one table the windows explain their
// disabled controls with and the command line prints. The file holds a small system with a
// labelled key A1, the door "Front Door" keyed to it, the key user Brennan Kate of ADMIN holding
// unit 1 of A1, a second account, a brand and the company record.
class TestRights : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // The system made in init; writers() copies it into each lambda.
    int system_ = 0;
    // The Clerk account made in init; the deleteProgramUser writer deletes it.
    int clerkId_ = 0;

    const Database& db() { return temp_->db(); }

    // Each writer once, with what would be stored if it were allowed.
    std::map<std::string, std::function<void()>> writers() {
        // A copy, so each lambda holds the system id by value. this is captured only to reach db()
        // and clerkId_.
        const int s = system_;
        return {
            {"saveDoor",
             [this, s] {
                 int counter = 0;
                 saveDoor(db(), s, {QStringLiteral("Store Room"), {}, {}}, counter);
             }},
            {"deleteDoor", [this, s] { deleteDoor(db(), s, QStringLiteral("Front Door")); }},
            {"assignDoors",
             [this, s] {
                 // A2 was labelled in init, so the assignment has a key to go to.
                 assignDoors(db(), s, QStringLiteral("Front Door"), QStringLiteral("A2"));
             }},
            {"assignDoors by button",
             [this, s] {
                 // The same call given Action::KeyDoorsByButton, so it is checked against that
                 // rule rather than the one for editing doors.
                 assignDoors(db(), s, QStringLiteral("Front Door"), QStringLiteral("A2"),
                             Action::KeyDoorsByButton);
             }},
            {"removeDoorAssignment",
             [this, s] { removeDoorAssignment(db(), s, QStringLiteral("Front Door")); }},
            {"addKeyUser",
             [this, s] {
                 addKeyUser(db(), s, {QStringLiteral("Patel"), QStringLiteral("Raj"), {}});
             }},
            {"issueUnit",
             [this, s] {
                 // Unit 2, since unit 1 of A1 is already issued in init.
                 issueUnit(db(), s, QStringLiteral("A1"), QStringLiteral("2"), testStamp());
             }},
            {"deleteUnit",
             [this, s] {
                 // Deletes unit 1, the unit init issued and assigned to Brennan Kate.
                 deleteUnit(db(), s, QStringLiteral("A1"), QStringLiteral("1"), testStamp());
             }},
            {"deleteKeyUser",
             [this, s] {
                 // The first entry is Brennan Kate, the only key user init added.
                 const QString user = userEntries(db(), s).value(0);
                 QVERIFY(!user.isEmpty());
                 deleteKeyUser(db(), s, user, testStamp());
             }},
            {"renameDepartment",
             [this, s] {
                 // ADMIN is the department init gave Brennan Kate.
                 renameDepartment(db(), s, QStringLiteral("ADMIN"), QStringLiteral("OFFICE"));
             }},
            {"deleteDepartment", [this, s] { deleteDepartment(db(), s, QStringLiteral("ADMIN")); }},
            {"saveKeyInfo",
             [this, s] {
                 const std::unique_ptr<OpenKeySystem> open = OpenKeySystem::load(db(), s);
                 QVERIFY(open);
                 // Fills page 1 and then takes its first non-empty cell, so the save targets a key
                 // that exists.
                 open->fillPage(1, true);
                 int cell = 0;
                 while (open->cell(cell).isEmpty())
                     ++cell;
                 open->saveKeyInfo(cell, 1, {QStringLiteral("B7"), {}, QStringLiteral("Vault")},
                                   true);
             }},
            {"addBrand", [this] { addBrand(db(), QStringLiteral("ACME")); }},
            {"savePinSizes",
             [this] {
                 QStringList sizes = blankPinSizes();
                 // One entry differs from the blank list, so storing it changes the file.
                 sizes[3] = QStringLiteral(".145");
                 // YALE is the brand added in init.
                 savePinSizes(db(), QStringLiteral("YALE"), sizes);
             }},
            {"deleteBrand", [this] { deleteBrand(db(), QStringLiteral("YALE")); }},
            {"saveCompanyInfo",
             [this] {
                 saveCompanyInfo(db(), {QStringLiteral("Keys Ltd"), {}, {}, {}});
             }},
            {"saveProgramUser",
             [this] {
                 // Id 0 adds a new account, which needs the account-management permission.
                 saveProgramUser(db(), {0, QStringLiteral("Bench"), QStringLiteral("bench"),
                                        QStringLiteral("bench"), Permissions{}});
             }},
            {"deleteProgramUser", [this] { deleteProgramUser(db(), clerkId_); }},
            {"deleteKeySystem", [this, s] { deleteKeySystem(db(), s, testStamp()); }},
            {"generateSystem", [this] { smallDoorSystem(db()); }},
        };
    }

private Q_SLOTS:
    void initTestCase() { useTestHashLimits(); }
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = smallDoorSystem(db());
        labelChangeKeys(db(), system_, {QStringLiteral("A1"), QStringLiteral("A2")});
        insertDoorRow(db(), system_, 1, QStringLiteral("Front Door"),
                      paddedLabel(QStringLiteral("A1")));
        addKeyUser(db(), system_,
                   {QStringLiteral("Brennan"), QStringLiteral("Kate"), QStringLiteral("ADMIN")});
        QCOMPARE(issueUnit(db(), system_, QStringLiteral("A1"), QStringLiteral("1"), testStamp()),
                 IssueOutcome::Issued);
        QVERIFY(assignUser(db(), system_, QStringLiteral("A1"), QStringLiteral("1"),
                           userEntries(db(), system_).value(0), testStamp(), {}));
        addBrand(db(), QStringLiteral("YALE"));
        saveCompanyInfo(db(), {QStringLiteral("Brass & Son"), {}, {}, {}});
        clerkId_ = saveProgramUser(db(), {0, QStringLiteral("Clerk"), QStringLiteral("desk"),
                                          QStringLiteral("desk"), Permissions{}});
    }

    void writersNeedTheirPermission_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<Action>("action");
        // Each name must match a key in writers(); the test's at() throws std::out_of_range for
        // any name that does not.
        const std::pair<const char*, Action> rows[] = {
            {"saveDoor", Action::EditDoors},
            {"deleteDoor", Action::EditDoors},
            {"assignDoors", Action::EditDoors},
            {"assignDoors by button", Action::KeyDoorsByButton},
            {"removeDoorAssignment", Action::EditDoors},
            {"addKeyUser", Action::EditKeyUsers},
            {"issueUnit", Action::EditKeyUsers},
            {"deleteUnit", Action::EditKeyUsers},
            {"deleteKeyUser", Action::EditKeyUsers},
            {"renameDepartment", Action::ChangeDepartments},
            {"deleteDepartment", Action::ChangeDepartments},
            {"saveKeyInfo", Action::EditKeyInformation},
            {"addBrand", Action::ChangePinSizes},
            {"savePinSizes", Action::ChangePinSizes},
            {"deleteBrand", Action::ChangePinSizes},
            {"saveCompanyInfo", Action::EditCompany},
            {"saveProgramUser", Action::ManageAccounts},
            {"deleteProgramUser", Action::ManageAccounts},
            {"deleteKeySystem", Action::DeleteSystem},
            {"generateSystem", Action::CreateSystem},
        };
        // Each writer's name doubles as the row's tag.
        for (const auto& [writer, action] : rows)
            QTest::newRow(writer) << QString::fromLatin1(writer) << action;
    }
    // Lacking any one flag the action needs, or with no one logged on, the writer refuses and
    // the file holds what it held; with exactly the flags the table names it stores.
    void writersNeedTheirPermission() {
        QFETCH(QString, writer);
        QFETCH(Action, action);
        const std::function<void()> write = writers().at(writer.toStdString());
        const QByteArray before = fingerprint(db());

        // The first entry, nullopt, means no one is logged on. Then comes one account per flag the
        // rule needs, each lacking just that flag; an action that needs two flags is tried three
        // times.
        std::vector<std::optional<Permissions>> refused{std::nullopt};
        for (bool Permissions::*flag : ruleOf(action).needs)
            refused.push_back(allBut(flag));
        for (const std::optional<Permissions>& account : refused) {
            // Sets the connection's permissions directly, with no account or password.
            if (account)
                db().logOnAs(*account);
            else
                db().logOff();
            try {
                write();
                QFAIL("the writer stored without the permission");
            } catch (const RightRefused& refusal) {
                // With an account the message is the table's refusal text for the action; with no
                // one logged on it names the rule's doing text.
                QCOMPARE(refusal.message(),
                         account ? rightRefusal(action)
                                 : QStringLiteral("%1 needs a user logged on to the program.")
                                       .arg(QLatin1String(ruleOf(action).doing)));
            }
            // Checked after every refusal, so any partial write made before the refusal would
            // show.
            QCOMPARE(fingerprint(db()), before);
        }

        // Exactly the listed flags, so a writer that also checked an unlisted flag would refuse
        // here.
        db().logOnAs(onlyFor(action));
        write();
        // The allowed write must change the file, or the refusals above would prove nothing.
        QVERIFY(fingerprint(db()) != before);
    }

    // The first start asks for the company details before anyone has logged on: the first
    // record needs no account, a change of it the permission.
    void theFirstCompanyRecordNeedsNoLogOn() {
        // A database without the fixture, so no company record exists yet.
        TempDatabase fresh;
        fresh.db().logOff();
        // Stored while logged off, because no record exists yet. The second save is refused, and
        // the name read afterwards is still the first.
        saveCompanyInfo(fresh.db(), {QStringLiteral("Keys Ltd"), {}, {}, {}});
        QCOMPARE(readCompanyInfo(fresh.db())->name, QStringLiteral("Keys Ltd"));
        QVERIFY_THROWS_EXCEPTION(
            RightRefused, saveCompanyInfo(fresh.db(), {QStringLiteral("Other"), {}, {}, {}}));
        QCOMPARE(readCompanyInfo(fresh.db())->name, QStringLiteral("Keys Ltd"));
    }

    // A log-on makes its account the connection's; a failed one leaves no one logged on, so
    // the writers refuse rather than act for whoever came before.
    void logOnSetsTheConnectionsAccount() {
        // The clerk was made with no permissions; the lower-case name still logs on.
        QVERIFY(logOn(db(), QStringLiteral("clerk"), QStringLiteral("desk")));
        QCOMPARE(db().loggedOn(), std::optional<Permissions>(Permissions{}));
        QVERIFY(logOn(db(), QStringLiteral("Administrator"), QStringLiteral("admin")));
        QCOMPARE(db().loggedOn(), std::optional<Permissions>(Permissions::all()));
        // A failed log-on also clears the Administrator's earlier one, so the connection acts for
        // no one.
        QVERIFY(!logOn(db(), QStringLiteral("Administrator"), QStringLiteral("wrong")));
        QVERIFY(!db().loggedOn());
        // Refused because no one is logged on, even though the Administrator was a moment before.
        QVERIFY_THROWS_EXCEPTION(RightRefused, addBrand(db(), QStringLiteral("ACME")));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
