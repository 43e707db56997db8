/*
 * Checks the department rules of one system against a temporary database. It covers which typed
 * names match a listed department, which names addDepartment puts on the list, and how
 * departmentList and offeredDepartments read it. It also covers how renameDepartment and
 * deleteDepartment carry a change to the Patterns keys, KeyUsers rows and user assignments. Each
 * test gets a fresh database from init, and most fill it through fixture, which also stores a
 * department, key and user for a second system that must stay untouched. Refusals are read as
 * DepartmentRefused messages through refusal, and a snapshot of all six Department columns taken
 * before a refused or failed change must match the one after.
 */
#include "keysystem/Departments.h"
#include "store/Errors.h"
#include "support/KeyUserRows.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/DepartmentChanges.h"
#include "tracking/KeyUsers.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// A list of texts from literals and QStrings alike.
QString text(const char* s) { return QString::fromUtf8(s); }
QString text(const QString& s) { return s; }
// Builds a QStringList from any mix of C strings and QStrings, converting each through the
// matching text overload, so data rows can mix kBlank34 with literals.
template <typename... T> QStringList texts(const T&... items) {
    return QStringList{text(items)...};
}
// Two system numbers: changes under kSystem must leave every kOther row as it was.
constexpr int kSystem = 3;
constexpr int kOther = 4;
// 34 blanks: a key with no department holds this after a delete, and 34 is also the length a new
// name is cut to.
const QString kBlank34(34, u' ');
} // namespace

// Departments: which typed name joins the list, and renaming and deleting one with its keys
// and key users.
class TestDepartments : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    const Database& db() { return temp_->db(); }

    // Reads in rowid order, so the result lists every stored row, hidden and duplicate names
    // included, unlike departmentList.
    QStringList rows(int system = kSystem) {
        return column(db(),
                      QStringLiteral("SELECT Department FROM Department WHERE SystemNumber = ? "
                                     "ORDER BY rowid"),
                      {system});
    }
    // Key departments in key Position order, which is the order fixture inserts them in.
    QStringList keys(int system = kSystem) {
        return column(db(),
                      QStringLiteral("SELECT Department FROM Patterns WHERE SystemNumber = ? "
                                     "ORDER BY Position"),
                      {system});
    }
    // User departments in UserID order, which follows fixture's insertion order from 1.
    QStringList users(int system = kSystem) {
        return column(db(),
                      QStringLiteral("SELECT Department FROM KeyUsers WHERE SystemNumber = ? "
                                     "ORDER BY UserID"),
                      {system});
    }
    // All six columns of both systems in one list, so a single comparison detects a change
    // anywhere.
    QStringList snapshot() {
        return rows() + keys() + users() + rows(kOther) + keys(kOther) + users(kOther);
    }

    // Departments that share a beginning, a key typed in small letters, one with trailing
    // blanks, keys and users without a department, and another system with the same name.
    void fixture() {
        // ADMIN and ADMINISTRATION share a beginning, and the name starting with two blanks is
        // left off departmentList, as lists shows.
        for (const char* name : {"ADMIN", "ADMINISTRATION", "OFFICE", "SALES", "  HIDDEN"})
            insertDepartment(db(), kSystem, QLatin1String(name));
        // Keys 0 to 7 in order: two SALES spellings that match by SameName, ADMIN in two cases,
        // ADMINISTRATION and OFFICE, a key without department, and " SALES", whose leading blank
        // keeps it from matching SALES.
        const QStringList keyDepartments{QStringLiteral("sales"),
                                         QStringLiteral("SALES   "),
                                         QStringLiteral("ADMIN"),
                                         QStringLiteral("admin"),
                                         QStringLiteral("ADMINISTRATION"),
                                         QStringLiteral("OFFICE"),
                                         kBlank34,
                                         QStringLiteral(" SALES")};
        for (int i = 0; i < keyDepartments.size(); ++i)
            insertKey(db(), kSystem, 1, i, QStringLiteral("K%1").arg(i), {}, keyDepartments[i]);
        // Users 1 to 5 in order; the last has a null department.
        const QStringList userDepartments{QStringLiteral("SALES"), QStringLiteral("ADMIN"),
                                          QStringLiteral("ADMINISTRATION"),
                                          QStringLiteral("OFFICE"), QString()};
        for (int i = 0; i < userDepartments.size(); ++i)
            insertKeyUser(db(), kSystem, i + 1, QStringLiteral("U%1").arg(i), {},
                          userDepartments[i]);
        // The other system holds the same name SALES on a department, key and user, so a change
        // that ignored the system number would show up there.
        insertDepartment(db(), kOther, QStringLiteral("SALES"));
        insertKey(db(), kOther, 1, 0, QStringLiteral("K0"), {}, QStringLiteral("SALES"));
        insertKeyUser(db(), kOther, 1, QStringLiteral("U0"), {}, QStringLiteral("SALES"));
    }
    // Runs action and returns the message of a DepartmentRefused it throws, or an empty string
    // when it returns normally; any other exception passes through and fails the row.
    template <typename F> QString refusal(F&& action) {
        try {
            action();
        } catch (const DepartmentRefused& refused) {
            return refused.message();
        }
        return {};
    }

private Q_SLOTS:
    // init and cleanup run around each test function and each data row, so every row starts from
    // an empty database.
    void init() { temp_ = std::make_unique<TempDatabase>(); }
    void cleanup() { temp_.reset(); }

    // SameName compares names ignoring case and trailing blanks but not leading ones, on the first
    // 34 characters: 40 small q against 34 capital Q counts as the same. StartOfTyped also accepts
    // a typed name that begins with the listed one, as Salesmen with SALES, but never the reverse.
    // An empty or blank listed name covers nothing in either mode.
    void covers_data() {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<bool>("startOfTyped");
        QTest::newRow("small letters") << "SALES"
                                       << "sales" << true << true;
        QTest::newRow("trailing blanks") << "SALES "
                                         << "sales  " << true << true;
        QTest::newRow("typed begins with listed") << "SALES"
                                                  << "Salesmen" << false << true;
        QTest::newRow("listed begins with typed") << "SALESMEN"
                                                  << "sales" << false << false;
        QTest::newRow("leading blank differs") << "SALES"
                                               << " SALES" << false << false;
        QTest::newRow("empty row") << ""
                                   << "sales" << false << false;
        QTest::newRow("blank row") << kBlank34 << "sales" << false << false;
        QTest::newRow("other alphabets")
            << QStringLiteral("ЗАКУПКИ") << QStringLiteral("закупки") << true << true;
        QTest::newRow("first 34 of a longer text")
            << QString(34, u'Q') << QString(40, u'q') << true << true;
    }
    void covers() {
        QFETCH(QString, listed);
        QFETCH(QString, typed);
        QFETCH(bool, sameName);
        QFETCH(bool, startOfTyped);
        QCOMPARE(departmentCovers(listed, typed, DepartmentCover::SameName), sameName);
        QCOMPARE(departmentCovers(listed, typed, DepartmentCover::StartOfTyped), startOfTyped);
    }

    // The main window's rule: a name joins the list unless the same name is listed; single
    // characters and blanks never join.
    void addFromTheMainWindow_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("added");
        QTest::newRow("new") << "stores"
                             << "STORES";
        QTest::newRow("listed in other letters") << "Sales  "
                                                 << "";
        QTest::newRow("begins with a listed name") << "salesmen"
                                                   << "SALESMEN";
        QTest::newRow("one character") << "s"
                                       << "";
        QTest::newRow("blanks, as a key without a department holds") << QString(34, u' ') << "";
    }
    void addFromTheMainWindow() {
        QFETCH(QString, typed);
        QFETCH(QString, added);
        insertDepartment(db(), kSystem, QStringLiteral("SALES"));
        // Against the one listed SALES, addDepartment returns the name it stored, in capitals, or
        // an empty string when it stores nothing; "Sales  " is covered by SameName, while
        // "salesmen" only begins with SALES and is added.
        QCOMPARE(addDepartment(db(), kSystem, typed, DepartmentCover::SameName), added);
        // One row means nothing was stored; two means the new name was stored after SALES.
        QCOMPARE(rows().size(), added.isEmpty() ? 1 : 2);
        QCOMPARE(rows().last(), added.isEmpty() ? QStringLiteral("SALES") : added);
    }

    void lists() {
        for (const char* name : {"SALES", "  HIDDEN", " ONE BLANK", "", "ADMIN", "SALES"})
            insertDepartment(db(), kSystem, QLatin1String(name));
        insertDepartment(db(), kOther, QStringLiteral("OTHER"));
        // Of the six rows stored, the empty name and the one with two leading blanks are left off,
        // and the duplicate SALES appears once. The result comes as " ONE BLANK", ADMIN, SALES
        // rather than in insertion order. offeredDepartments also drops the name with one leading
        // blank.
        QCOMPARE(departmentList(db(), kSystem),
                 (texts(QStringLiteral(" ONE BLANK"), QStringLiteral("ADMIN"),
                        QStringLiteral("SALES"))));
        QCOMPARE(offeredDepartments(db(), kSystem),
                 (texts(QStringLiteral("ADMIN"), QStringLiteral("SALES"))));
    }

    // Renaming carries the new name, in capitals, to every key and user of the old department,
    // however its name was typed; a department whose name only begins like it is left alone;
    // renaming to a listed name merges the two into one row.
    void rename_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("users");
        const QString b = kBlank34;
        // Keys 0 and 1 ("sales", "SALES   ") and user 1 follow the rename, while " SALES" keeps
        // its leading blank and stays.
        QTest::newRow("small letters")
            << "SALES"
            << "stores" << texts("ADMIN", "ADMINISTRATION", "OFFICE", "STORES")
            << texts("STORES", "STORES", "ADMIN", "admin", "ADMINISTRATION", "OFFICE", b, " SALES")
            << texts("STORES", "ADMIN", "ADMINISTRATION", "OFFICE", "");
        QTest::newRow("merge into a listed name")
            << "SALES"
            << "office" << texts("ADMIN", "ADMINISTRATION", "OFFICE")
            << texts("OFFICE", "OFFICE", "ADMIN", "admin", "ADMINISTRATION", "OFFICE", b, " SALES")
            << texts("OFFICE", "ADMIN", "ADMINISTRATION", "OFFICE", "");
        // ADMIN takes keys 2 and 3 and user 2 along, but ADMINISTRATION, which only begins like
        // ADMIN, keeps its keys and user.
        QTest::newRow("the shorter of two sharing a beginning")
            << "ADMIN"
            << "Staff" << texts("ADMINISTRATION", "OFFICE", "SALES", "STAFF")
            << texts("sales", "SALES   ", "STAFF", "STAFF", "ADMINISTRATION", "OFFICE", b, " SALES")
            << texts("SALES", "STAFF", "ADMINISTRATION", "OFFICE", "");
        // ADMINISTRATION renamed to admin merges into ADMIN: the list keeps one ADMIN, and key 4
        // and user 3 read ADMIN.
        QTest::newRow("the longer into the shorter")
            << "ADMINISTRATION"
            << "admin" << texts("ADMIN", "OFFICE", "SALES")
            << texts("sales", "SALES   ", "ADMIN", "admin", "ADMIN", "OFFICE", b, " SALES")
            << texts("SALES", "ADMIN", "ADMIN", "OFFICE", "");
        // Renaming to the same name in other letters stores OFFICE again and changes nothing else.
        QTest::newRow("its own name")
            << "OFFICE"
            << "Office" << texts("ADMIN", "ADMINISTRATION", "OFFICE", "SALES")
            << texts("sales", "SALES   ", "ADMIN", "admin", "ADMINISTRATION", "OFFICE", b, " SALES")
            << texts("SALES", "ADMIN", "ADMINISTRATION", "OFFICE", "");
        // 40 small q become 34 capital Q on the list, on key 5 and on user 4.
        QTest::newRow("cut to 34")
            << "OFFICE" << QString(40, u'q')
            << texts("ADMIN", "ADMINISTRATION", QString(34, u'Q'), "SALES")
            << texts("sales", "SALES   ", "ADMIN", "admin", "ADMINISTRATION", QString(34, u'Q'), b,
                     " SALES")
            << texts("SALES", "ADMIN", "ADMINISTRATION", QString(34, u'Q'), "");
    }
    void rename() {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, users);
        fixture();
        // The other system's state is taken after fixture and before the rename, to be compared at
        // the end.
        const QStringList other = rows(kOther) + this->keys(kOther) + this->users(kOther);
        renameDepartment(db(), kSystem, oldName, newName);
        QCOMPARE(departmentList(db(), kSystem), listed);
        QCOMPARE(this->keys(), keys);
        QCOMPARE(this->users(), users);
        // The name as stored: capitals, cut to 34 characters; for "office" it is OFFICE and for 40
        // q it is 34 Q.
        const QString stored = newName.toUpper().left(34);
        // Exactly one row, so a rename onto a listed name merges rather than leaving two rows of
        // that name.
        QCOMPARE(rows().count(stored), 1);
        // The hidden department is not on departmentList but must still be stored after the
        // change.
        QVERIFY(rows().contains(QStringLiteral("  HIDDEN")));
        QCOMPARE(rows(kOther) + this->keys(kOther) + this->users(kOther), other);
    }

    // Deleting leaves the department's keys 34 blanks and its users an empty department.
    void remove_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("users");
        const QString b = kBlank34;
        // Keys of SALES, however spelled, become kBlank34 and user 1 an empty department; " SALES"
        // and the key already blank stay.
        QTest::newRow("sales") << "SALES" << texts("ADMIN", "ADMINISTRATION", "OFFICE")
                               << texts(b, b, "ADMIN", "admin", "ADMINISTRATION", "OFFICE", b,
                                        " SALES")
                               << texts("", "ADMIN", "ADMINISTRATION", "OFFICE", "");
        // Deleting ADMIN blanks keys 2 and 3 and user 2 only; deleting ADMINISTRATION blanks key 4
        // and user 3 only.
        QTest::newRow("the shorter of two sharing a beginning")
            << "ADMIN" << texts("ADMINISTRATION", "OFFICE", "SALES")
            << texts("sales", "SALES   ", b, b, "ADMINISTRATION", "OFFICE", b, " SALES")
            << texts("SALES", "", "ADMINISTRATION", "OFFICE", "");
        QTest::newRow("the longer")
            << "ADMINISTRATION" << texts("ADMIN", "OFFICE", "SALES")
            << texts("sales", "SALES   ", "ADMIN", "admin", b, "OFFICE", b, " SALES")
            << texts("SALES", "ADMIN", "", "OFFICE", "");
    }
    void remove() {
        QFETCH(QString, oldName);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, users);
        fixture();
        const QStringList other = rows(kOther) + this->keys(kOther) + this->users(kOther);
        deleteDepartment(db(), kSystem, oldName);
        QCOMPARE(departmentList(db(), kSystem), listed);
        QCOMPARE(this->keys(), keys);
        QCOMPARE(this->users(), users);
        QCOMPARE(rows(kOther) + this->keys(kOther) + this->users(kOther), other);
    }

    // Assignments name a user by their entry, department included: a rename or delete of the
    // department carries to them, so that deleting the user afterwards leaves none behind.
    void userDeletedAfterDepartmentChangeLeavesNoAssignment_data() {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("entry"); // the user's entry after the change
        // Lee's department "sales " matches SALES, so a rename stores STORES and the entry, built
        // as names, " - " and department, changes with it; a delete leaves the department empty.
        QTest::newRow("renamed") << true << "Lee Al - STORES";
        QTest::newRow("deleted") << false << "Lee Al - ";
    }
    void userDeletedAfterDepartmentChangeLeavesNoAssignment() {
        QFETCH(bool, rename);
        QFETCH(QString, entry);
        insertDepartment(db(), kSystem, QStringLiteral("SALES"));
        insertKeyUser(db(), kSystem, 1, QStringLiteral("Lee"), QStringLiteral("Al"),
                      QStringLiteral("sales "));
        // Ray's SALESROOM only begins like SALES, so neither Ray nor the assignment naming him
        // changes.
        insertKeyUser(db(), kSystem, 2, QStringLiteral("Ray"), QStringLiteral("Bo"),
                      QStringLiteral("SALESROOM"));
        // The assignment stores the user's entry with the department as typed, here "sales ".
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("12"),
                   QStringLiteral("Lee Al - sales "), testStamp());
        assignUser(db(), kSystem, QStringLiteral("A1"), QStringLiteral("13"),
                   QStringLiteral("Ray Bo - SALESROOM"), testStamp());
        if (rename)
            renameDepartment(db(), kSystem, QStringLiteral("SALES"), QStringLiteral("stores"));
        else
            deleteDepartment(db(), kSystem, QStringLiteral("SALES"));
        // Each entry comes prefixed with its own code and " - ", so "12 - Lee Al - STORES" shows
        // the assignment now names the changed entry.
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A1")),
                 texts(QStringLiteral("12 - ") + entry, "13 - Ray Bo - SALESROOM"));
        // Deleting the user by the new entry must also remove the assignment, which only happens
        // if the assignment was carried along; Ray's stays.
        deleteKeyUser(db(), kSystem, entry, testStamp());
        QCOMPARE(assignmentEntries(db(), kSystem, QStringLiteral("A1")),
                 texts("13 - Ray Bo - SALESROOM"));
    }

    // Each refusal comes with the text shown to the user: a missing selection, a new name empty or
    // only blanks, a control character reported by its code point, or an old name not on the list.
    // A hidden name counts as not listed and is named with its leading blanks dropped.
    void refusals_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("message");
        QTest::newRow("rename nothing selected")
            << "rename"
            << ""
            << "STAFF"
            << "Please select the department to rename in the list first.";
        QTest::newRow("rename to nothing") << "rename"
                                           << "SALES"
                                           << ""
                                           << "Please type the new name of the department.";
        QTest::newRow("rename to blanks") << "rename"
                                          << "SALES"
                                          << "   "
                                          << "Please type the new name of the department.";
        QTest::newRow("rename with a tab")
            << "rename"
            << "SALES"
            << "SALES\tEAST"
            << "The new name holds a control character (U+0009), which cannot be stored; please "
               "type it without.";
        QTest::newRow("delete nothing selected")
            << "delete"
            << ""
            << ""
            << "Please select the department to delete in the list first.";
        QTest::newRow("rename a name not listed") << "rename"
                                                  << "NOPE"
                                                  << "STAFF"
                                                  << "There is no department NOPE.";
        QTest::newRow("delete a hidden name") << "delete"
                                              << "  HIDDEN"
                                              << ""
                                              << "There is no department HIDDEN.";
    }
    void refusals() {
        QFETCH(QString, action);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, message);
        fixture();
        const QStringList before = snapshot();
        // An expected DepartmentRefused becomes its message here, and a missing refusal gives an
        // empty string that fails the comparison.
        QCOMPARE(refusal([&] {
                     if (action == QLatin1String("rename"))
                         renameDepartment(db(), kSystem, oldName, newName);
                     else
                         deleteDepartment(db(), kSystem, oldName);
                 }),
                 message);
        // A refusal must come before any write: the snapshot of both systems is unchanged.
        QCOMPARE(snapshot(), before);
    }

    // A failure part-way through stores nothing: the list, keys and users stay as they were.
    void failureChangesNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("rename") << "rename";
        QTest::newRow("delete") << "delete";
    }
    void failureChangesNothing() {
        QFETCH(QString, action);
        fixture();
        // The helper is given KeyUsers and UPDATE, and the change must then throw DatabaseError;
        // whatever it wrote to the list or keys before that must be undone, since the snapshot
        // after must equal the one before.
        refuseChanges(db(), QStringLiteral("keep_users"), QStringLiteral("KeyUsers"),
                      QStringLiteral("UPDATE"), QStringLiteral("users are kept"));
        const QStringList before = snapshot();
        if (action == QLatin1String("rename"))
            QVERIFY_THROWS_EXCEPTION(
                DatabaseError,
                renameDepartment(db(), kSystem, QStringLiteral("SALES"), QStringLiteral("X1")));
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     deleteDepartment(db(), kSystem, QStringLiteral("SALES")));
        QCOMPARE(snapshot(), before);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestDepartments)
#include "tst_departments.moc"
