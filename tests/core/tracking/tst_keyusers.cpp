/*
 * Tests for key users, the key units issued to them and the assignments that link the two. Each
 * test function and each data row runs on a fresh temporary database made in init and dropped in
 * cleanup. The private helpers read whole tables back as joined strings in rowid order, so a test
 * can compare everything stored with one expected list. insertAssignment writes UsertoUnit rows
 * directly, skipping the one-holder checks that assignUser applies. refusal turns a thrown
 * KeyUserRefused into its message, so refusals can be compared like any other result.
 */
#include "platform/Prompt.h"
#include "store/Dialect.h"
#include "store/Errors.h"
#include "store/Migrations.h"
#include "support/KeyUserRows.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/KeyUsers.h"
#include "tracking/Schedules.h"

#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// A list of texts from literals and QStrings alike.
QString text(const char* s) { return QString::fromUtf8(s); }
// Hands a QString through unchanged, so a texts() pack can mix QStrings with the const char*
// overload above, which reads UTF-8.
QString text(const QString& s) { return s; }
// Expands the pack in order: texts("A1", s) gives a two-item list, and texts() gives an empty one.
template <typename... T> QStringList texts(const T&... items) {
    return QStringList{text(items)...};
}
// The system the tests work on. kOther is a second system in the same database; its rows must
// never show up in kSystem's results or change its numbering.
constexpr int kSystem = 3;
constexpr int kOther = 4;
} // namespace

// Key users, issued units and their assignments, as the key users window and the importer
// store them.
class TestKeyUsers : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Valid only between init and cleanup, since temp_ is empty outside them.
    const Database& db() { return temp_->db(); }

    // Each user reads as "UserID:Lastname,Firstname,Department". SQLite's || yields NULL if any
    // operand is NULL, so these strings match only when empty names are stored as empty strings.
    QStringList users(int system = kSystem) {
        return column(db(),
                      QStringLiteral("SELECT UserID || ':' || Lastname || ',' || Firstname || ','"
                                     " || Department FROM KeyUsers WHERE SystemNumber = ? "
                                     "ORDER BY rowid"),
                      {system});
    }
    // Department rows come in insertion order, so an added department shows up last.
    QStringList departments(int system = kSystem) {
        return column(db(),
                      QStringLiteral("SELECT Department FROM Department WHERE SystemNumber = ? "
                                     "ORDER BY rowid"),
                      {system});
    }
    // Each unit reads as "UnitIDNumber:UnitID:KeyID". The expected lists show KeyID stored padded
    // to 12 columns, for example "A1          ".
    QStringList units(int system = kSystem) {
        return column(db(),
                      QStringLiteral("SELECT UnitIDNumber || ':' || UnitID || ':' || KeyID FROM "
                                     "KeyUnit WHERE SystemNumber = ? ORDER BY rowid"),
                      {system});
    }
    // Each assignment reads as "UTUID:KeyID:UnitID:UserID", where UserID holds the user's entry
    // text rather than a number.
    QStringList assignments(int system = kSystem) {
        return column(db(),
                      QStringLiteral("SELECT UTUID || ':' || KeyID || ':' || UnitID || ':' || "
                                     "UserID FROM UsertoUnit WHERE SystemNumber = ? ORDER BY "
                                     "rowid"),
                      {system});
    }
    // An assignment row as a file from before the one-holder rule may hold it.
    void insertAssignment(int number, const QString& key, const QString& unit,
                          const QString& user) {
        // leftJustified(12) pads the key with blanks to the stored 12-column form, so these raw
        // rows match rows written by assignUser. A longer key is not cut.
        db().exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                 "SystemNumber) VALUES (?, ?, ?, ?, ?)"),
                  {number, key.leftJustified(12), unit, user, kSystem});
    }
    // Keeps only each line's display text. The entry field, which removal takes, is checked on its
    // own in unitWithTwoHolders.
    QStringList lineTexts(const QString& key) {
        QStringList shown;
        for (const AssignmentLine& line : assignmentLines(db(), kSystem, key))
            shown << line.text;
        return shown;
    }
    // Ledger events of all systems as "Event UnitID Holder", used to check what a call added and
    // that a refused call added nothing.
    QStringList ledger() {
        return column(db(), QStringLiteral("SELECT Event || ' ' || UnitID || ' ' || Holder FROM "
                                           "KeyLedger ORDER BY rowid"));
    }
    // Only KeyUserRefused is caught. Any other exception leaves the test as a failure. An empty
    // result means nothing was refused, so comparing it with an expected message also checks that
    // the refusal happened.
    template <typename F> QString refusal(F&& action) {
        try {
            action();
        } catch (const KeyUserRefused& refused) {
            return refused.message();
        }
        return {};
    }

private Q_SLOTS:
    // QtTest calls init before each test function and each data row, so UserIDs, unit numbers and
    // UTUIDs always start from an empty database.
    void init() { temp_ = std::make_unique<TempDatabase>(); }
    void cleanup() { temp_.reset(); }

    // Every labelled key of the system, masters included, the angle row and keys without a
    // label left out; sorted.
    void keyList() {
        // B7 goes in before A1, yet the expected list has A1 first, which shows the entries are
        // sorted by label.
        insertKey(db(), kSystem, 2, 0, QStringLiteral("B7"), QStringLiteral("Store room"));
        insertKey(db(), kSystem, 1, 0, QStringLiteral("A1"), QStringLiteral("Front door"));
        // A key with an empty label is not in the expected list.
        insertKey(db(), kSystem, 1, 1, QString());
        // A label that starts with a blank is also missing from the expected list.
        insertKey(db(), kSystem, 1, 2, QStringLiteral(" lead blank"));
        insertKey(db(), kSystem, 1, 104, QStringLiteral("PM1"), QStringLiteral("Page master"));
        // The label is exactly 12 characters, so "-  " follows it with no padding. Shorter labels
        // are padded to 12 first.
        insertKey(db(), kSystem, 1, 3, QStringLiteral("LONGLABEL123"), QStringLiteral("x"));
        insertKey(db(), kSystem, 1, 190, QStringLiteral("\u00e9ZZZZZZ\u00e9"));
        // The other system's key A0 would sort first if system numbers were not filtered.
        insertKey(db(), kOther, 1, 0, QStringLiteral("A0"), QStringLiteral("other system"));
        // The entry format is the label left-justified to 12 columns, then "-  ", then the
        // description.
        QCOMPARE(keyEntries(db(), kSystem), (texts(QStringLiteral("A1          -  Front door"),
                                                   QStringLiteral("B7          -  Store room"),
                                                   QStringLiteral("LONGLABEL123-  x"),
                                                   QStringLiteral("PM1         -  Page master"))));
    }

    // A key is named by the first 12 columns of its entry, whatever hyphens the label and the
    // description hold; its units and users are found by that name.
    void hyphensInLabelAndDescription_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        QTest::newRow("hyphen in both") << "A-1"
                                        << "B-2 wing";
        QTest::newRow("hyphen first in description") << "C-"
                                                     << "-";
        // Exactly 12 characters with hyphens at 3 and 6, so the key cannot be found by splitting
        // the entry at its first hyphen.
        QTest::newRow("twelve columns") << "AB-CD-EF-GHI"
                                        << "a-b-c";
    }
    void hyphensInLabelAndDescription() {
        QFETCH(QString, label);
        QFETCH(QString, description);
        insertKey(db(), kSystem, 1, 0, label, description);
        // A second key whose label begins with the first. Its entry sorts after the first, so
        // entries.first() is the unsuffixed key.
        insertKey(db(), kSystem, 1, 1, label + QStringLiteral("X"), description);
        const QStringList entries = keyEntries(db(), kSystem);
        QCOMPARE(entries.size(), 2);
        // The key is taken back from the displayed entry and must equal the padded label.
        const QString key = keyOfEntry(entries.first());
        QCOMPARE(key, label.leftJustified(12));
        // Issuing and assigning by that parsed key must find the same key again, which unitIds and
        // assignmentEntries confirm.
        QCOMPARE(issueUnit(db(), kSystem, key, QStringLiteral("7"), testStamp()),
                 IssueOutcome::Issued);
        QVERIFY(assignUser(db(), kSystem, key, QStringLiteral("7"),
                           userEntry(QStringLiteral("Lee"), QStringLiteral("Al"), {}),
                           testStamp()));
        QCOMPARE(unitIds(db(), kSystem, key), texts(QStringLiteral("7")));
        // An assignment entry is "unit - user entry". userEntry("Lee", "Al", {}) gives "Lee Al -
        // ", with the blank after the hyphen kept.
        QCOMPARE(assignmentEntries(db(), kSystem, key), texts(QStringLiteral("7 - Lee Al - ")));
    }

    void userEntries() {
        insertKeyUser(db(), kSystem, 1, QStringLiteral("Smith"), QStringLiteral("Jo"),
                      QStringLiteral("SALES"));
        // An empty first name leaves two blanks between the names in the expected "Adams  - ".
        insertKeyUser(db(), kSystem, 2, QStringLiteral("Adams"), QString(), QString());
        insertKeyUser(db(), kOther, 1, QStringLiteral("Other"), QStringLiteral("X"), QString());
        // Sorted by last name: Adams was inserted after Smith but comes first, and the other
        // system's user is left out.
        QCOMPARE(brassmark::userEntries(db(), kSystem),
                 (texts(QStringLiteral("Adams  - "), QStringLiteral("Smith Jo - SALES"))));
    }

    // The department is stored in capitals, cut to 34; it joins the department list unless a
    // listed name begins it, or it is a single character.
    void addUserDepartment_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("after");
        const QStringList none;
        QTest::newRow("small letters") << none << "sales"
                                       << "SALES" << texts("SALES");
        // "ADMIN" begins "ADMINISTRATION", so the typed department is stored in full but not added
        // to the list.
        QTest::newRow("begins with a listed name") << texts("ADMIN") << "Administration"
                                                   << "ADMINISTRATION" << texts("ADMIN");
        // The listed "Admin" still covers "ADMINISTRATION", so the prefix check ignores case.
        QTest::newRow("listed name in small letters") << texts("Admin") << "ADMINISTRATION"
                                                      << "ADMINISTRATION" << texts("Admin");
        // The check goes one way only. A typed name that is the start of a listed one is still
        // added.
        QTest::newRow("the start of a listed name is new")
            << texts("ADMINISTRATION") << "admin"
            << "ADMIN" << texts("ADMINISTRATION", "ADMIN");
        QTest::newRow("one character") << none << "x"
                                       << "X" << none;
        QTest::newRow("none") << none << ""
                              << "" << none;
        // Blanks are stored unchanged and add no department.
        QTest::newRow("blanks") << none << "   "
                                << "   " << none;
        // A listed row of 34 blanks begins no typed name, so SALES is still added after it.
        QTest::newRow("a blank row covers nothing") << texts(QString(34, u' ')) << "sales"
                                                    << "SALES" << texts(QString(34, u' '), "SALES");
        // 40 characters are cut to 34, and the cut name is also what joins the list.
        QTest::newRow("cut to 34")
            << none << QString(40, u'q') << QString(34, u'Q') << texts(QString(34, u'Q'));
        // Capitals are made beyond ASCII (ü becomes Ü), and the listed ZÜRICH covers the typed
        // name.
        QTest::newRow("other alphabets")
            << texts(QStringLiteral("ZÜRICH")) << QStringLiteral("zürich-nord")
            << QStringLiteral("ZÜRICH-NORD") << texts(QStringLiteral("ZÜRICH"));
    }
    void addUserDepartment() {
        QFETCH(QStringList, listed);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, after);
        for (const QString& name : listed)
            insertDepartment(db(), kSystem, name);
        // addKeyUser returns the new UserID, which is 1 in an empty system.
        QCOMPARE(addKeyUser(db(), kSystem, {QStringLiteral("Lee"), QStringLiteral("Al"), typed}),
                 1);
        QCOMPARE(users(), texts(QStringLiteral("1:Lee,Al,") + stored));
        QCOMPARE(departments(), after);
        // The department goes only to the user's own system.
        QVERIFY(departments(kOther).isEmpty());
    }

    // UserID: 1 + the largest of the system, whatever other systems hold. Names are kept
    // exactly, quotes and all; longer ones than the window allows are refused.
    void addUserNumbersAndNames() {
        // UserID 40 in the other system must not raise this system's next number.
        insertKeyUser(db(), kOther, 40, QStringLiteral("Other"), QString(), QString());
        // Empty names and department are accepted and take UserID 1.
        QCOMPARE(addKeyUser(db(), kSystem, {}), 1);
        // A stored 7 makes the next UserID 8, not 3: the number is the largest plus one, not the
        // count plus one.
        insertKeyUser(db(), kSystem, 7, QStringLiteral("Old"), QString(), QString());
        const QString awkward = QStringLiteral("O'Brien, \"Jr\" Łukasz");
        // 50 characters of first name are accepted, and the department "sales" is stored in
        // capitals.
        QCOMPARE(addKeyUser(db(), kSystem, {awkward, QString(50, u'f'), QStringLiteral("sales")}),
                 8);
        QCOMPARE(users().last(), QStringLiteral("8:") + awkward + u',' + QString(50, u'f') +
                                     QStringLiteral(",SALES"));
        // One character past the 50 allowed for a last name is refused.
        QCOMPARE(refusal([&] {
                     addKeyUser(db(), kSystem, {QString(51, u'l'), {}, {}});
                 }),
                 QStringLiteral("A last name has at most 50 characters."));
        QCOMPARE(refusal([&] {
                     // A BEL character in the department is refused, and the message names its
                     // code point.
                     addKeyUser(db(), kSystem, {QStringLiteral("Lee"), {}, QStringLiteral("A\aB")});
                 }),
                 QStringLiteral("The department holds a control character (U+0007), which "
                                "cannot be stored; please type it without."));
        // Users 1, 7 and 8 only: neither refused call stored a row.
        QCOMPARE(users().size(), 3);
    }

    // Unit numbers run system x 100000 + 1, 2, 3 ...; a number stored below the system's range
    // is moved into it.
    void unitNumbers_data() {
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<QList<qint64>>("issued");
        // For system 3 the range starts at 3 x 100000 + 1 = 300001.
        QTest::newRow("first units of system 3")
            << QList<qint64>{} << QList<qint64>{300001, 300002, 300003};
        // Numbering continues after the largest stored number (300009), not after the last one
        // inserted (300004).
        QTest::newRow("after the largest")
            << QList<qint64>{300001, 300009, 300004} << QList<qint64>{300010, 300011};
        // The expected numbers go on as if the stored 5 were 300005 (3 x 100000 + 5), so issuing
        // starts at 300006.
        QTest::newRow("an old number below the range")
            << QList<qint64>{5} << QList<qint64>{300006, 300007};
    }
    void unitNumbers() {
        QFETCH(QList<qint64>, stored);
        QFETCH(QList<qint64>, issued);
        // 400050 lies in system 4's range and must not push system 3's numbers up.
        insertUnit(db(), kOther, 400050, QStringLiteral("o"), QStringLiteral("A1"));
        for (qint64 number : stored)
            insertUnit(db(), kSystem, number, QStringLiteral("s%1").arg(number),
                       QStringLiteral("Z9"));
        // The expected list starts from what is already stored, so the test also checks that
        // existing rows stay as they were and new units are added after them.
        QStringList expected = units();
        for (int i = 0; i < issued.size(); ++i) {
            const QString unit = QString::number(i + 1);
            QCOMPARE(issueUnit(db(), kSystem, QStringLiteral("A1"), unit, testStamp()),
                     IssueOutcome::Issued);
            // Each issued unit reads back as its number, the unit ID "1", "2" ... and the key
            // padded to 12 columns.
            expected << QStringLiteral("%1:%2:A1          ").arg(issued[i]).arg(unit);
        }
        QCOMPARE(units(), expected);
    }

    // A unit ID the key already has adds nothing, also when it differs by trailing blanks; the
    // same ID on another key is another unit.
    void issueSameUnitTwice_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("added");
        QTest::newRow("same") << "12"
                              << "12"
                              << "A1" << false;
        // Trailing blanks on the unit ID are ignored when looking for an existing unit.
        QTest::newRow("trailing blanks") << "12"
                                         << "12  "
                                         << "A1" << false;
        // Trailing blanks on the key and on the stored unit ID are ignored as well.
        QTest::newRow("stored with blanks") << "12 "
                                            << "12"
                                            << "A1 " << false;
        // A10 is its own key, so "A1" is not matched as a prefix of it.
        QTest::newRow("another key") << "12"
                                     << "12"
                                     << "A10" << true;
        // Unit IDs are compared with regard to capitals.
        QTest::newRow("capitals differ") << "a"
                                         << "A"
                                         << "A1" << true;
        // Leading blanks do count, unlike trailing ones.
        QTest::newRow("leading blank differs") << "12"
                                               << " 12"
                                               << "A1" << true;
    }
    void issueSameUnitTwice() {
        QFETCH(QString, first);
        QFETCH(QString, again);
        QFETCH(QString, key);
        QFETCH(bool, added);
        QCOMPARE(issueUnit(db(), kSystem, QStringLiteral("A1"), first, testStamp()),
                 IssueOutcome::Issued);
        QCOMPARE(issueUnit(db(), kSystem, key, again, testStamp()),
                 added ? IssueOutcome::Issued : IssueOutcome::AlreadyIssued);
        // Only a unit actually issued adds a row.
        QCOMPARE(units().size(), added ? 2 : 1);
    }

    void issueRefusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("message");
        // An empty key is refused first, even with a valid unit ID.
        QTest::newRow("no key") << ""
                                << "1"
                                << "You Must Select a Key ID First!";
        QTest::newRow("no unit ID") << "A1"
                                    << ""
                                    << "Please type the Unit ID of the unit to issue.";
        // A unit ID of blanks only counts as none.
        QTest::newRow("blank unit ID") << "A1"
                                       << "   "
                                       << "Please type the Unit ID of the unit to issue.";
        // Nine characters is one over the 8 allowed for a Unit ID.
        QTest::newRow("too long") << "A1"
                                  << "123456789"
                                  << "A Unit ID has at most 8 characters.";
        // An ESC character is refused, and the message names its code point.
        QTest::newRow("control character") << "A1"
                                           << "1\x1b"
                                           << "The Unit ID holds a control character (U+001B), "
                                              "which cannot be stored; please type it without.";
    }
    void issueRefusals() {
        QFETCH(QString, key);
        QFETCH(QString, unit);
        QFETCH(QString, message);
        QCOMPARE(refusal([&] { issueUnit(db(), kSystem, key, unit, testStamp()); }), message);
        // No refusal stores a unit.
        QVERIFY(units().isEmpty());
    }

    // Unit numbers never reach the next system's range.
    void unitNumbersRunOut() {
        // 399999 is system 3's last number (3 x 100000 + 99999). The next, 400000, would be system
        // 4's first.
        insertUnit(db(), kSystem, 399999, QStringLiteral("last"), QStringLiteral("A1"));
        // Only the start of the message is checked.
        QVERIFY(refusal([&] {
                    issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("1"),
                              testStamp());
                }).startsWith(QStringLiteral("No more units can be issued")));
        QCOMPARE(units().size(), 1);
    }

    // The user's entry is kept cut to 49 characters; the same user on the same unit once.
    void assign() {
        // The entry is 30 + 1 + 20 + " - SALES" = 59 characters, so 49 are kept.
        const QString longUser =
            userEntry(QString(30, u'L'), QString(20, u'F'), QStringLiteral("SALES"));
        const QString shortUser = userEntry(QStringLiteral("Lee"), QStringLiteral("Al"), {});
        QVERIFY(assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("b"), longUser,
                           testStamp()));
        // The same key with trailing blanks, the same unit and the same user make no change, so
        // the call returns false.
        QVERIFY(!assignUser(db(), kSystem, QStringLiteral("A1  "), QStringLiteral("b"), longUser,
                            testStamp()));
        // Unit IDs "A" and "b" are separate units of A1, and each may take the same user.
        QVERIFY(assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("A"), shortUser,
                           testStamp()));
        QVERIFY(assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("C"), shortUser,
                           testStamp()));
        QVERIFY(assignUser(db(), kSystem, QStringLiteral("A10"), QStringLiteral("b"), shortUser,
                           testStamp()));
        // UTUIDs count 1 to 4 in the order of the successful calls. The refused repeat took no
        // number.
        QCOMPARE(assignments(), (texts(QStringLiteral("1:A1          :b:") + longUser.left(49),
                                       QStringLiteral("2:A1          :A:Lee Al - "),
                                       QStringLiteral("3:A1          :C:Lee Al - "),
                                       QStringLiteral("4:A10         :b:Lee Al - "))));
        // The listing for A1 is sorted without regard to capitals (A, b, C), and A10's assignment
        // is not part of it.
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A1")),
                 (texts(QStringLiteral("A - Lee Al - "), QStringLiteral("b - ") + longUser.left(49),
                        QStringLiteral("C - Lee Al - ")))); // without regard to capitals
    }

    void assignRefusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        // Each row leaves one input empty and expects the message for that input.
        QTest::newRow("no user") << "A1"
                                 << "12"
                                 << ""
                                 << "Please select a user in the All Users list first.";
        QTest::newRow("no unit") << "A1"
                                 << ""
                                 << "Lee Al - "
                                 << "Please select a unit of the key first.";
        QTest::newRow("no key") << ""
                                << "12"
                                << "Lee Al - "
                                << "You Must Select a Key ID First!";
    }
    void assignRefusals() {
        QFETCH(QString, key);
        QFETCH(QString, unit);
        QFETCH(QString, user);
        QFETCH(QString, message);
        QCOMPARE(refusal([&] { assignUser(db(), kSystem, key, unit, user, testStamp()); }),
                 message);
        // No refused call stores an assignment.
        QVERIFY(assignments().isEmpty());
    }

    // A unit has one holder at a time: another user gets it only once the holder's return is
    // recorded, and then the return, the new issue and the new assignment are stored together.
    void oneHolderAtATime() {
        addKeyUser(db(), kSystem,
                   {QStringLiteral("Brennan"), QStringLiteral("Kate"), QStringLiteral("sales")});
        addKeyUser(db(), kSystem, {QStringLiteral("Patel"), QStringLiteral("Raj"), {}});
        const QString kate = QStringLiteral("Brennan Kate - SALES");
        const QString raj = QStringLiteral("Patel Raj - ");
        const QString key = QStringLiteral("A1");
        const QString unit = QStringLiteral("101-1");
        // Kate holds the unit before Raj's attempts. The tables and ledger are saved as a baseline
        // for the checks after the refusals.
        issueUnit(db(), kSystem, key, unit, testStamp());
        QVERIFY(assignUser(db(), kSystem, key, unit, kate, testStamp()));
        const QStringList before = assignments();
        const QStringList events = ledger();

        try {
            // The call must throw UnitHeld. If it returns, QFAIL ends the test.
            assignUser(db(), kSystem, key, unit, raj, testStamp());
            QFAIL("the unit got a second holder");
        } catch (const UnitHeld& held) {
            // holders() lists the current holder's full entry, department included.
            QCOMPARE(held.holders(), texts(kate));
            // The question names people without their departments, for example "Brennan Kate"
            // rather than "Brennan Kate - SALES".
            QCOMPARE(reassignQuestion(db(), kSystem, held, raj),
                     QStringLiteral("Unit 101-1 is held by Brennan Kate. Record its return and "
                                    "issue it to Patel Raj?"));
        }
        // A return recorded for someone else is not the holder's.
        QVERIFY_THROWS_EXCEPTION(UnitHeld,
                                 assignUser(db(), kSystem, key, unit, raj, testStamp(), {raj}));
        // Neither refused call changed an assignment or added a ledger event.
        QCOMPARE(assignments(), before);
        QCOMPARE(ledger(), events);

        // Kate's return is named, so Raj gets the unit even though the key has trailing blanks.
        QVERIFY(assignUser(db(), kSystem, QStringLiteral("A1  "), unit, raj, testStamp(), {kate}));
        // Kate's row is gone and Raj's is a new row with UTUID 2.
        QCOMPARE(assignments(), texts(QStringLiteral("2:A1          :101-1:Patel Raj - ")));
        // The return is logged before the new issue, both after the baseline events.
        QCOMPARE(ledger().mid(events.size()),
                 texts("returned 101-1 Brennan Kate - SALES", "issued 101-1 Patel Raj - "));
        // The holder once more changes nothing.
        QVERIFY(!assignUser(db(), kSystem, key, unit, raj, testStamp()));
        // Only the return and the new issue were logged; the repeat added nothing.
        QCOMPARE(ledger().size(), events.size() + 2);
    }

    // A file from before the rule may hold a unit with two holders: the list shows both,
    // marked, until one is removed; a third is refused naming both (by their text, once the
    // user is gone).
    void unitWithTwoHolders() {
        // Raw rows give unit 12 two holders, which assignUser would refuse.
        insertAssignment(1, QStringLiteral("A1"), QStringLiteral("12"),
                         QStringLiteral("Lee Al - "));
        insertAssignment(2, QStringLiteral("A1"), QStringLiteral("12"),
                         QStringLiteral("Ray Bo - X"));
        insertAssignment(3, QStringLiteral("A1"), QStringLiteral("13"),
                         QStringLiteral("Ray Bo - X"));
        // Each line of a unit with two holders gets " (2 holders)" in its text; unit 13, with one
        // holder, gets no mark.
        QCOMPARE(
            lineTexts(QStringLiteral("A1")),
            texts("12 - Lee Al -  (2 holders)", "12 - Ray Bo - X (2 holders)", "13 - Ray Bo - X"));
        // The entry field has no mark, so removal can match it against the stored row.
        QCOMPARE(assignmentLines(db(), kSystem, QStringLiteral("A1")).front().entry,
                 QStringLiteral("12 - Lee Al - "));
        // The refusal names both holders without departments.
        QCOMPARE(refusal([&] {
                     assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                                QStringLiteral("Kim Jo - "), testStamp());
                 }),
                 QStringLiteral("Unit 12 is held by Lee Al and Ray Bo."));
        // Either holder again changes nothing.
        QVERIFY(!assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                            QStringLiteral("Ray Bo - X"), testStamp()));
        // Removing takes the line's entry as shown in the field above.
        removeAssignment(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12 - Lee Al - "),
                         AssignmentEnd::Returned, testStamp());
        // With one holder left, unit 12 loses its mark.
        QCOMPARE(lineTexts(QStringLiteral("A1")), texts("12 - Ray Bo - X", "13 - Ray Bo - X"));
    }

    // An import gives no held unit a second holder: the file is refused at that row, naming
    // the line and the holder; the holder named again is no change.
    void importKeepsOneHolder_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("refusal"); // empty: imported
        // Lee already holds 12 through the setup, so that row counts as unchanged; Ray's row for
        // unit 13 is imported.
        QTest::newRow("the holder again") << "A1,12,Lee Al - SALES\nA1,13,Ray Bo - "
                                          << "";
        QTest::newRow("another holder")
            << "A1,13,Ray Bo - \nA1,12,Ray Bo - "
            << "line 3: unit 12 of key A1 is held by \"Lee Al - SALES\"; a unit has one holder "
               "at a time (record its return first)";
        QTest::newRow("two holders in the file")
            << "A1,14,Ray Bo - \nA1,14,Lee Al - SALES"
            << "line 3: unit 14 of key A1 is held by \"Ray Bo - \"; a unit has one holder at a "
               "time (record its return first)";
    }
    void importKeepsOneHolder() {
        QFETCH(QString, rows);
        QFETCH(QString, refusal);
        insertKey(db(), kSystem, 1, 0, QStringLiteral("A1"));
        addKeyUser(db(), kSystem,
                   {QStringLiteral("Lee"), QStringLiteral("Al"), QStringLiteral("sales")});
        addKeyUser(db(), kSystem, {QStringLiteral("Ray"), QStringLiteral("Bo"), {}});
        issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), testStamp());
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                   QStringLiteral("Lee Al - SALES"), testStamp());
        const QStringList before = assignments();
        const CsvTable table = readCsv((QStringLiteral("KeyID,UnitID,Holder\n") + rows).toUtf8());
        QString refused;
        ImportSummary summary;
        try {
            // The result is kept only if no ImportRefusal is thrown. Other exceptions fail the
            // test.
            summary = importSchedule(db(), kSystem, Schedule::Units, table, Permissions::all(),
                                     false, testStamp());
        } catch (const ImportRefusal& error) {
            refused = error.message();
        }
        QCOMPARE(refused, refusal);
        if (refusal.isEmpty()) {
            // Of the two rows, only "the holder again" is counted unchanged. The assignments are
            // Lee's original row first, then Ray's new one.
            QCOMPARE(summary.unchanged, 1);
            QCOMPARE(assignments().size(), 2);
            QCOMPARE(assignments().first(), before.first());
        } else {
            // A refused file leaves every assignment as before, including rows from lines before
            // the refused one.
            QCOMPARE(assignments(), before);
        }
    }

    // Removing takes the rows the selected entry shows, and only the selected key's; a user
    // whose entry begins another's keeps their own assignment.
    void remove() {
        // "Lee Al - ADMIN" begins "Lee Al - ADMINISTRATION", the case where a prefix match could
        // take the wrong row.
        const QString admin =
            userEntry(QStringLiteral("Lee"), QStringLiteral("Al"), QStringLiteral("ADMIN"));
        const QString administration = userEntry(QStringLiteral("Lee"), QStringLiteral("Al"),
                                                 QStringLiteral("ADMINISTRATION"));
        // Unit 12 of A1 with two holders, as a file from before the one-holder rule holds it.
        insertAssignment(1, QStringLiteral("A1"), QStringLiteral("12"), admin);
        insertAssignment(2, QStringLiteral("A1"), QStringLiteral("12"), administration);
        // The same user on unit 12 of another key, which removing from A1 must not touch.
        assignUser(db(), kSystem, QStringLiteral("B2"), QStringLiteral("12"), administration,
                   testStamp());
        // Only the ADMINISTRATION row goes, and 1 is the count of rows removed. The ADMIN row,
        // whose entry begins the selected one, stays.
        QCOMPARE(removeAssignment(db(), kSystem, QStringLiteral("A1"),
                                  QStringLiteral("12 - ") + administration, AssignmentEnd::Returned,
                                  testStamp()),
                 1);
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A1")),
                 texts(QStringLiteral("12 - ") + admin));
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("B2")).size(), 1);
        // An empty entry removes nothing and returns 0.
        QCOMPARE(removeAssignment(db(), kSystem, QStringLiteral("A1"), QString(),
                                  AssignmentEnd::Returned, testStamp()),
                 0);
        // An entry longer than the stored text still removes the row it begins with.
        QCOMPARE(removeAssignment(db(), kSystem, QStringLiteral("A1"),
                                  QStringLiteral("12 - ") + admin + QStringLiteral(" (left)"),
                                  AssignmentEnd::Returned, testStamp()),
                 1);
        QVERIFY(assignmentEntries(db(), kSystem, QStringLiteral("A1")).isEmpty());
    }

    // A lost, stolen or destroyed unit is listed with its state and day in place of its holder,
    // who stays named in brackets, until it is found.
    void missingUnitIsListedSo() {
        // Two units with the same holder, so only the unit with an event changes its line.
        const QString lee = userEntry(QStringLiteral("Lee"), QStringLiteral("Al"), {});
        for (const char* unit : {"12", "13"}) {
            issueUnit(db(), kSystem, QStringLiteral("A1"), QLatin1String(unit), testStamp());
            assignUser(db(), kSystem, QStringLiteral("A1"), QLatin1String(unit), lee, testStamp());
        }
        // Once 12 is stolen, its line shows the state and day, and the holder's entry moves into
        // brackets.
        recordUnitEvent(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                        UnitEvent::Stolen, Permissions::all(), testStamp());
        QCOMPARE(lineTexts(QStringLiteral("A1")),
                 texts("12 STOLEN 2026-12-12 (Lee Al - )", "13 - Lee Al - "));
        // Found brings back the ordinary "unit - holder" line.
        recordUnitEvent(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), UnitEvent::Found,
                        Permissions::all(), testStamp());
        QCOMPARE(lineTexts(QStringLiteral("A1")), texts("12 - Lee Al - ", "13 - Lee Al - "));
    }

    // Opening a file whose department changes left assignments naming nobody mends them: each
    // goes to the one key user of its system with that last and first name, and no further.
    void migrationMendsAssignmentsNamingNobody() {
        // Lee's department is STORES, so assignment rows naming him with another department name
        // nobody.
        insertKeyUser(db(), kSystem, 1, QStringLiteral("Lee"), QStringLiteral("Al"),
                      QStringLiteral("STORES"));
        // Two users named Kim Jo, so an assignment with that name but an unknown department has
        // more than one candidate.
        insertKeyUser(db(), kSystem, 2, QStringLiteral("Kim"), QStringLiteral("Jo"),
                      QStringLiteral("X"));
        insertKeyUser(db(), kSystem, 3, QStringLiteral("Kim"), QStringLiteral("Jo"),
                      QStringLiteral("Y"));
        insertKeyUser(db(), kOther, 1, QStringLiteral("Ray"), QStringLiteral("Bo"),
                      QStringLiteral("NEW"));
        const QStringList rows{QStringLiteral("Lee Al - SALES"),   // renamed: mended
                               QStringLiteral("Lee Al - STORES"),  // names Lee already
                               QStringLiteral("Kim Jo - OLD"),     // two users of that name
                               QStringLiteral("Ray Bo - OLD"),     // a user of another system
                               QStringLiteral("Lee Alan - SALES"), // no user of that name
                               QStringLiteral("Kim Jo - X")};
        for (int i = 0; i < rows.size(); ++i)
            insertAssignment(i + 1, QStringLiteral("A1"), QString::number(i + 1), rows[i]);
        // Setting the schema to version 2 makes the upgrade to 3 run this mending step on the rows
        // inserted above.
        db().exec(db().dialect().setSchemaVersion(2));
        // The upgrade call is expected to return 2.
        QCOMPARE(upgradeSchema(db(), {}, migrationSteps(), 3), 2);
        QStringList mended = rows;
        // Only the first row changes. The other rows already name a user, have two candidates,
        // match only another system's user, or match no user.
        mended[0] = QStringLiteral("Lee Al - STORES");
        for (int i = 0; i < rows.size(); ++i)
            mended[i] = QStringLiteral("%1:A1          :%1:%2").arg(i + 1).arg(mended[i]);
        QCOMPARE(assignments(), mended);
        // Lee now owns both the mended row and the row that already named him, so deleting him
        // removes two assignments.
        deleteKeyUser(db(), kSystem, QStringLiteral("Lee Al - STORES"), testStamp());
        QCOMPARE(assignments().size(), rows.size() - 2);
    }

    // Deleting a unit removes its assignments with it; the same unit ID of another key stays.
    void deleteUnitWithItsUsers() {
        const QString user = userEntry(QStringLiteral("Lee"), QStringLiteral("Al"), {});
        for (const char* key : {"A1", "A10"}) {
            issueUnit(db(), kSystem, QLatin1String(key), QStringLiteral("12"), testStamp());
            assignUser(db(), kSystem, QLatin1String(key), QStringLiteral("12"), user, testStamp());
        }
        issueUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("13"), testStamp());
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("13"), user, testStamp());
        // The unit ID with trailing blanks still finds unit 12 of A1.
        deleteUnit(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12  "), testStamp());
        QCOMPARE(unitIds(db(), kSystem, QStringLiteral("A1")), texts(QStringLiteral("13")));
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A1")),
                 texts(QStringLiteral("13 - ") + user));
        // Unit 12 of A10, with its assignment, stays.
        QCOMPARE(unitIds(db(), kSystem, QStringLiteral("A10")), texts(QStringLiteral("12")));
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A10")).size(), 1);
        // The question uses the unit ID as typed.
        QCOMPARE(deleteUnitQuestion(QStringLiteral("12")),
                 QStringLiteral("Are you sure you want to delete Unit # 12?"));
    }

    // Deleting a user takes their assignments along, and the question names them first.
    void deleteUserWithHeldUnits() {
        addKeyUser(db(), kSystem, {QStringLiteral("Lee"), QStringLiteral("Al"), {}});
        addKeyUser(db(), kSystem, {QStringLiteral("Ray"), QStringLiteral("Bo"), {}});
        const QString lee = userEntry(QStringLiteral("Lee"), QStringLiteral("Al"), {});
        const QString ray = userEntry(QStringLiteral("Ray"), QStringLiteral("Bo"), {});
        // The B2 assignment is made before the A1 one, yet the question lists A1 first.
        assignUser(db(), kSystem, QStringLiteral("B2"), QStringLiteral("7"), lee, testStamp());
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), lee, testStamp());
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("13"), ray, testStamp());

        // Lee holds two units; Ray's unit 13 is not among them.
        const std::vector<HeldUnit> held = unitsHeldBy(db(), kSystem, lee);
        QCOMPARE(held.size(), size_t(2));
        // The question names the user's full entry, counts the held units and lists each as "Unit
        // # n of key K", ordered by key.
        QCOMPARE(deleteUserQuestion(lee, held),
                 QStringLiteral("Are you sure you want to delete Lee Al - ?\n\nThis user still "
                                "holds 2 units: Unit # 12 of key A1, Unit # 7 of key B2. "
                                "Deleting the user removes these assignments too."));
        deleteKeyUser(db(), kSystem, lee, testStamp());
        QCOMPARE(brassmark::userEntries(db(), kSystem), texts(ray));
        // Ray's assignment keeps its UTUID 3.
        QCOMPARE(assignments(), texts(QStringLiteral("3:A1          :13:Ray Bo - ")));

        // Without units the question is the plain one.
        QVERIFY(unitsHeldBy(db(), kSystem, QStringLiteral("Nobody - ")).empty());
        // With an empty held list, the question is the plain deletionQuestion.
        QCOMPARE(deleteUserQuestion(ray, {}), deletionQuestion(ray));
    }

    // Assignments keep 49 characters of an entry: while another user's entry begins the same,
    // they are that user's too and stay.
    void deleteUserSharingTheFirst49Characters() {
        // 45 K's + " Anne - " is 53 characters. The first 49 are the K's, a blank and "Ann", which
        // also begin Annette's entry.
        const QString last = QString(45, u'K');
        addKeyUser(db(), kSystem, {last, QStringLiteral("Anne"), {}});
        addKeyUser(db(), kSystem, {last, QStringLiteral("Annette"), {}});
        const QString anne = userEntry(last, QStringLiteral("Anne"), {});
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("1"), anne, testStamp());
        // The stored 49 characters fit both users, so none of the assignments is counted as Anne's
        // alone.
        QVERIFY(unitsHeldBy(db(), kSystem, anne).empty());
        // Anne is deleted, but the shared assignment stays for Annette.
        deleteKeyUser(db(), kSystem, anne, testStamp());
        QCOMPARE(users().size(), 1);
        QCOMPARE(assignments().size(), 1);
    }

    // A failure part-way leaves the user and the assignments as they were.
    void failedDeleteChangesNothing() {
        addKeyUser(db(), kSystem, {QStringLiteral("Lee"), QStringLiteral("Al"), {}});
        const QString lee = userEntry(QStringLiteral("Lee"), QStringLiteral("Al"), {});
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"), lee, testStamp());
        // Sets up a DELETE refusal on KeyUsers through the test support, so the user deletion
        // fails with DatabaseError.
        refuseChanges(db(), QStringLiteral("keep_users"), QStringLiteral("KeyUsers"),
                      QStringLiteral("DELETE"), QStringLiteral("users are kept"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, deleteKeyUser(db(), kSystem, lee, testStamp()));
        // Both counts are as before, so the assignments are not left removed when the user's
        // deletion fails.
        QCOMPARE(users().size(), 1);
        QCOMPARE(assignments().size(), 1);
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
BRASSMARK_TEST_GUILESS_MAIN(TestKeyUsers)
#include "tst_keyusers.moc"
