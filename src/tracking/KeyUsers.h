#pragma once

#include "store/Database.h"
#include "store/Errors.h"
#include "tracking/KeyLedger.h"

#include <QSet>
#include <QString>
#include <QStringList>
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

// A key user's entry, as the user list shows it and assignments name the user by:
// Lastname + " " + Firstname + " - " + Department.
QString userEntry(const QString& lastname, const QString& firstname, const QString& department);
// Every key user of the system, sorted.
QStringList userEntries(const Database& db, int system);

struct NewKeyUser {
    QString lastname;
    QString firstname;
    QString department; // as typed
};
// Adds a key user with the next UserID of the system; the department is stored in capitals,
// cut to 34, and added to the department list unless a listed department begins the typed
// text. Names may be empty. Returns the new UserID. One transaction.
int addKeyUser(const Database& db, int system, const NewKeyUser& user);

// The unit IDs issued for a key, sorted.
QStringList unitIds(const Database& db, int system, const QString& key);
// The assignments of a key's units: UnitID + " - " + the user's entry as stored; sorted.
QStringList assignmentEntries(const Database& db, int system, const QString& key);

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

// Assigns a user (by their entry) to a unit of a key; false when that assignment exists.
// Throws KeyUserRefused without a user or a unit.
bool assignUser(const Database& db, int system, const QString& key, const QString& unitId,
                const QString& user, const LedgerStamp& by);
// The units and assignments of one system held in memory for many issues in a row, as an
// import makes them: the rules of issueUnit and assignUser (which use it), each change written
// to the file at once, without reading every unit or assignment of the system again for each
// one. Open it inside the WriteTransaction that holds the changes, so that no other writer
// changes the system's units meanwhile.
class UnitBook {
public:
    UnitBook(const Database& db, int system);

    IssueOutcome issue(const QString& key, const QString& unitId, const LedgerStamp& by);
    bool assign(const QString& key, const QString& unitId, const QString& user,
                const LedgerStamp& by);

private:
    // A unit as its key and unit ID are compared: both on their 12 columns.
    static QString unitKey(const QString& key, const QString& unitId);
    void readUnits();
    void readAssignments();

    const Database& db_;
    int system_;
    bool unitsRead_ = false;
    bool assignmentsRead_ = false;
    QSet<QString> units_;    // unitKey of every unit
    QSet<QString> assigned_; // unitKey + the user as the assignment names them
    qint64 largestUnit_ = 0; // the largest unit number stored
    qint64 largestAssignment_ = 0;
};

// Removes the assignments of a key that an entry of the key's assignment list shows: the rows
// whose UnitID + " - " + user is the entry, or, when none is, every row whose text begins the
// entry. Returns how many were removed.
int removeAssignment(const Database& db, int system, const QString& key, const QString& assignment,
                     const LedgerStamp& by);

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

// An issued unit of a key and its holder: the user's entry as the assignment stored it.
struct UnitHolder {
    QString unitId;
    QString holder;
};
// Every assignment of the key's units, sorted by unit ID and holder.
std::vector<UnitHolder> unitHolders(const Database& db, int system, const QString& key);
// The assignment an entry of the key's assignment list (UnitID + " - " + holder) shows.
std::optional<UnitHolder> unitHolderOfEntry(const Database& db, int system, const QString& key,
                                            const QString& entry);

} // namespace brassmark
