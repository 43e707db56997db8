#pragma once

#include "store/BulkInsert.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "tracking/KeyLedger.h"
#include "tracking/TextViewIndex.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace brassmark {

// A key user or key unit change that cannot be made (no key, unit or user chosen, an empty
// unit ID, no unit number left); the message says why. Nothing was stored.
class KeyUserRefused : public Error {
public:
    using Error::Error;
};

inline constexpr int kKeyUserNameLength = 50;  // last and first names
inline constexpr int kUnitIdLength = 8;        // the unit ID stamped on an issued key
inline constexpr int kAssignedUserLength = 49; // a user's entry as an assignment keeps it
inline constexpr int kUnitsPerSystem = 100000; // unit numbers: system x 100000 + n

// The key list: one entry per labelled key of the system (masters included), the label
// padded to 12 columns, "-  " and the description; sorted.
QStringList keyEntries(const Database& db, int system);
QString keyEntry(const QString& label, const QString& description);
// The key an entry of the key list names: its first 12 columns, whatever the description holds.
QString keyOfEntry(const QString& entry);
// The keys the key list names, as keyOfEntry gives them (padded to 12), in no order: for checking
// many labels at once (an import).
QSet<QString> keyLabels(const Database& db, int system);

// A key user's entry, as the user list shows it and assignments name the user by:
// Lastname + " " + Firstname + " - " + Department.
QString userEntry(const QString& lastname, const QString& firstname, const QString& department);
// Every key user of the system, sorted.
QStringList userEntries(const Database& db, int system);
// The same in stored order, for looking them up rather than listing them.
QStringList storedUserEntries(const Database& db, int system);

struct NewKeyUser {
    QString lastname;
    QString firstname;
    QString department; // as typed
};
// Adds a key user with the next UserID of the system; the department is stored in capitals,
// cut to 34, and added to the department list unless a listed department begins the typed
// text. Names may be empty. Returns the new UserID. One transaction.
int addKeyUser(const Database& db, int system, const NewKeyUser& user);

// Key users added many in a row, as an import adds them, by the rules of addKeyUser (a book of
// one): the next UserID and the department list are read once.
class KeyUserBook {
public:
    KeyUserBook(const Database& db, int system, BatchWrites writes);
    ~KeyUserBook();
    KeyUserBook(const KeyUserBook&) = delete;
    KeyUserBook& operator=(const KeyUserBook&) = delete;

    int add(const NewKeyUser& user);
    // The department a user typed as it is stored (departmentName).
    const QString& storedDepartment(const QString& typed);
    void finish();

private:
    // A department text typed, as it is stored, and whether it is settled: listed, or covered
    // by a listed department.
    struct Typed {
        QString text; // kept here for the index, which views it
        QString stored;
        bool settled = false;
    };
    Typed& typed(const QString& text);
    void addDepartmentOf(const QString& typed);

    const Database& db_;
    int system_;
    bool store_;
    qint64 next_;
    std::unique_ptr<BulkInsert> users_;
    bool departmentsRead_ = false;
    // The listed departments by their name as they cover typed text (capitals, no trailing
    // blanks), and the typed texts met.
    QHash<QString, QStringList> departments_;
    std::deque<Typed> typed_;
    TextViewIndex typedIndex_;
};

// An issued unit of a key and its holder: the user's entry as the assignment stored it.
struct UnitHolder {
    QString unitId;
    QString holder;
};

// The key user an assignment's text names: the first user whose entry, cut as assignments cut
// it, is the text.
struct KeyUserName {
    QString lastname;
    QString firstname;
    QString department;
};
std::optional<KeyUserName> userNamedBy(const Database& db, int system, const QString& holder);
// A holder as questions name people: "Lastname Firstname" of the user the text names, or the
// text before its department when no user is named by it any more.
QString holderName(const Database& db, int system, const QString& holder);

// The unit IDs issued for a key, sorted.
QStringList unitIds(const Database& db, int system, const QString& key);
// The assignments of a key's units: UnitID + " - " + the user's entry as stored; sorted.
QStringList assignmentEntries(const Database& db, int system, const QString& key);
// A line of a key's "Key Users" list: an assignment and what the list tells of it.
struct AssignmentLine {
    UnitHolder held;
    QString entry; // UnitID + " - " + the holder: the assignment, as removeAssignment takes it
    // As the list shows it: the entry, or, for a unit lost, stolen or destroyed, the unit ID,
    // its state and day and the holder in brackets ("12 LOST 2026-12-14 (Lee Al - SALES)"); a
    // unit with more than one holder (a file from before the one-holder rule) is marked on
    // every line " (2 holders)" until all but one are removed.
    QString text;
};
// The lines of the key's assignments, in the order of their entries.
std::vector<AssignmentLine> assignmentLines(const Database& db, int system, const QString& key);

enum class IssueOutcome { Issued, AlreadyIssued };
// Issues a unit of a key with the next unit number of the system (system x 100000 + n). A
// unit ID the key already has (compared on 12 columns, so trailing blanks do not count) adds
// nothing. Throws KeyUserRefused without a key ("You Must Select a Key ID First!"), with an
// empty unit ID, or when the system's unit numbers are used up.
//
// Every change to a unit below appends its events to the key ledger in the same transaction,
// stamped with `by`: a new unit and an assignment are "issued", a removed assignment
// "returned", a deleted unit, and the assignments of a deleted user, "deleted".
IssueOutcome issueUnit(const Database& db, int system, const QString& key, const QString& unitId,
                       const LedgerStamp& by);
QString selectKeyFirstMessage();

// A unit has one holder at a time. Assigning a unit that someone else holds is refused with
// this, naming the holders, until the caller says their return is recorded. Files from before
// the rule may hold a unit with several holders; all of them are named.
class UnitHeld : public KeyUserRefused {
public:
    UnitHeld(const QString& unitId, const QStringList& holders, const QStringList& names);
    const QString& unitId() const { return unitId_; }
    // The holders as the assignments name them, and as people are named ("Lastname Firstname").
    const QStringList& holders() const { return holders_; }
    const QStringList& names() const { return names_; }

private:
    QString unitId_;
    QStringList holders_;
    QStringList names_;
};

// Assigns a user (by their entry) to a unit of a key; false when the user holds it already.
// When others hold the unit, it throws UnitHeld unless every one of them is in `returnedBy`
// (holders as the assignments name them): then their returns are recorded, their assignments
// end and the user's begins, in one transaction. Throws KeyUserRefused without a user or a
// unit.
bool assignUser(const Database& db, int system, const QString& key, const QString& unitId,
                const QString& user, const LedgerStamp& by, const QStringList& returnedBy = {});
// "Unit 101-1 is held by Brennan Kate. Record its return and issue it to Patel Raj?"
QString reassignQuestion(const Database& db, int system, const UnitHeld& held, const QString& user);

// The units and assignments of one system held in memory for many issues in a row, as an
// import makes them: the rules of issueUnit and assignUser (which use it), each change written
// to the file at once, without reading every unit or assignment of the system again for each
// one. Open it inside the WriteTransaction that holds the changes, so that no other writer
// changes the system's units meanwhile.
//
// Given BatchWrites, the changes are written as a batch (see BatchWrites), their ledger events
// included, and finish() must come before the commit.
class UnitBook {
public:
    UnitBook(const Database& db, int system);
    UnitBook(const Database& db, int system, BatchWrites writes);
    ~UnitBook();
    UnitBook(const UnitBook&) = delete;
    UnitBook& operator=(const UnitBook&) = delete;

    IssueOutcome issue(const QString& key, const QString& unitId, const LedgerStamp& by);
    bool assign(const QString& key, const QString& unitId, const QString& user,
                const LedgerStamp& by, const QStringList& returnedBy = {});
    // Whether some key user's entry, cut as assignments cut it, is the holder's text so cut.
    bool namesUser(const QString& holder);
    void finish();

private:
    // A unit as its key and unit ID are compared: both on their 12 columns.
    static QString unitKey(const QString& key, const QString& unitId);
    // A unit the book knows of: issued (a row of KeyUnit), or held (rows of UsertoUnit), or
    // both.
    struct Unit {
        QString key; // unitKey; kept here for the index, which views it
        bool issued = false;
        QStringList holders; // as the assignments name them
    };
    // The unit of a unitKey, or nothing; and the same, added when it is new.
    Unit* findUnit(QStringView key);
    Unit& unit(const QString& key);
    // unitKey made in a buffer the next call reuses.
    QStringView unitKeyView(const QString& key, const QString& unitId);
    void readUnits();
    void readAssignments();
    void readUsers(); // the system's key users, read once
    // Every row written so far is stored, so that statements may read and write beside them.
    void flush();
    bool stores() const;
    // The event of a change, as appendLedgerEvent records it.
    void record(const QString& key, const QString& unitId, const QString& holder, UnitEvent event,
                const LedgerStamp& by, const QString& detail = {});

    const Database& db_;
    int system_;
    std::optional<BatchWrites> batch_;
    struct Batch;
    std::unique_ptr<Batch> rows_; // the statements and what the ledger copies, for a batch
    bool unitsRead_ = false;
    bool assignmentsRead_ = false;
    std::deque<Unit> units_;
    TextViewIndex unitIndex_; // unitKey -> its place in units_
    QString unitKey_;
    // Every key user's entry as assignments cut it, and the department of the user an
    // assignment with that text names (userNamedBy), when it names one.
    struct NamedUser {
        QString named; // kept here for the index, which views it
        std::optional<QString> department;
    };
    struct Users {
        std::deque<NamedUser> named;
        TextViewIndex index; // text -> its place in named
    };
    std::optional<Users> users_;
    qint64 largestUnit_ = 0; // the largest unit number stored
    qint64 largestAssignment_ = 0;
};

// Why an assignment ends: the copy came back (a return), or the assignment was a mistake and
// the copy never left (a correction, which is no return).
enum class AssignmentEnd { Returned, Mistake };
// "Unit 12, held by Lee Al.\n\nDid the copy come back? ..." asked before an assignment ends.
QString assignmentEndQuestion(const Database& db, int system, const UnitHolder& held);

// Removes the assignments of a key that an entry of the key's assignment list shows: the rows
// whose UnitID + " - " + user is the entry, or, when none is, every row whose text begins the
// entry. Each is recorded as returned or, for a mistake, as corrected. Returns how many were
// removed.
int removeAssignment(const Database& db, int system, const QString& key, const QString& assignment,
                     AssignmentEnd end, const LedgerStamp& by);

// Deletes a unit of a key with its assignments. One transaction.
void deleteUnit(const Database& db, int system, const QString& key, const QString& unitId,
                const LedgerStamp& by);
QString deleteUnitQuestion(const QString& unitId);

// A unit held by a user, as the question before deleting the user names it.
struct HeldUnit {
    QString key; // the key's label, padded to 12
    QString unitId;
};
// The units a user still holds: the assignments that go when the user is deleted.
std::vector<HeldUnit> unitsHeldBy(const Database& db, int system, const QString& user);
// "Are you sure you want to delete <user>?", followed, when the user still holds units, by
// the units that go with them.
QString deleteUserQuestion(const QString& user, const std::vector<HeldUnit>& held);
// Deletes every key user whose entry is `user`, and their assignments, in one transaction, so
// that no assignment is left naming a user who no longer exists. Assignments that another
// remaining user's entry could also be named by (the same first 49 characters) stay.
void deleteKeyUser(const Database& db, int system, const QString& user, const LedgerStamp& by);

// A department of key users is renamed (or deleted, `replacement` empty): the assignments of
// the users whose department is one of the stored texts `departments` are made to name them by
// the entry they will have, so that no assignment is left naming nobody. Call it in the
// change's transaction, before the users' departments change. An assignment text another
// user's entry also begins with (the same first 49 characters) is left as it is.
void carryDepartmentToAssignments(const Database& db, int system, const QStringList& departments,
                                  const QString& replacement);

// Every assignment of the key's units, sorted by unit ID and holder.
std::vector<UnitHolder> unitHolders(const Database& db, int system, const QString& key);
// The assignment an entry of the key's assignment list (UnitID + " - " + holder) shows.
std::optional<UnitHolder> unitHolderOfEntry(const Database& db, int system, const QString& key,
                                            const QString& entry);

} // namespace brassmark
