#pragma once

#include "platform/Clock.h"
#include "platform/Permissions.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brassmark {

// What happened to an issued unit (a stamped copy of a key). Issued: the unit was stamped, or
// handed to a holder; Deleted: the unit, or the holder it was assigned to, was deleted;
// Corrected: an assignment was made by mistake and taken back (the copy never left the shop, so
// it is no return); Restored: the whole database was put back from a backup, and the events
// after the backup's day are gone (it names no key or unit).
enum class UnitEvent {
    Issued,
    Returned,
    Lost,
    Stolen,
    Found,
    Destroyed,
    Deleted,
    Corrected,
    Restored
};

// "issued", "returned", "lost", "stolen", "found", "destroyed", "deleted", "corrected",
// "restored".
QString unitEventName(UnitEvent event);
std::optional<UnitEvent> unitEventNamed(const QString& name);

// Who makes a change, the clock that dates it and a note for every event the change records.
// Every function that changes a unit takes one and appends its events to the key ledger in the
// same transaction as the change: the change and its events are stored together or not at all.
struct LedgerStamp {
    QString account;
    const Clock& clock;
    QString note;
};

// A row of the ledger, with the copies it keeps of the system, key, unit and holder.
struct LedgerEvent {
    QString when; // the local date and time as stored: "yyyy-MM-dd HH:mm:ss"
    QString account;
    int system = 0;
    QString systemName;
    QString key;    // the label without its trailing blanks
    QString unitId; // without trailing blanks
    QString holder; // the holder's entry as the assignment named them; empty for none
    QString department;
    UnitEvent event = UnitEvent::Issued;
    QString note;
};

// How an event's time is stored: the local date and time, "yyyy-MM-dd HH:mm:ss".
QString ledgerTime(const QDateTime& when);
// An event's note: what the change was (the detail) and the stamp's note, joined by "; " when
// both are given.
QString ledgerNote(const QString& detail, const QString& note);

// Appends one event of a unit of a key; its note is the detail (what the change was, when the
// event alone does not say) and the stamp's note. The holder's department and the system's
// name are copied from their records as they stand. Throws DatabaseError. The program never
// changes or deletes a ledger row.
void appendLedgerEvent(const Database& db, int system, const QString& key, const QString& unitId,
                       const QString& holder, UnitEvent event, const LedgerStamp& stamp,
                       const QString& detail = {});

// Records in every key system's ledger that the database was restored from a backup: one
// "restored" event per system, with `detail` (the backup's date, the kept copy), so that a
// ledger rolled back to the backup's day still says so. One transaction.
void recordRestore(const Database& db, const LedgerStamp& stamp, const QString& detail);

// How the holder filter names holders: by "Last First" or their whole entry (a script), or
// by the beginning of their entry (a window filtering as the user types).
enum class HolderMatch { Name, Beginning };

// Which events to list; an empty field does not filter.
struct LedgerFilter {
    QString key;                // a key label, compared on its first 12 columns
    QString unitId;             // a unit ID, trailing blanks ignored
    QString holder;             // compared without regard to case, as holderMatch says
    QString department;         // without regard to case or trailing blanks
    std::optional<QDate> since; // events on that day or later
    HolderMatch holderMatch = HolderMatch::Name;
};
bool holderMatches(const QString& holder, const QString& filter,
                   HolderMatch match = HolderMatch::Name);

// The system's events that pass the filter, newest (last recorded) first. Throws DatabaseError.
std::vector<LedgerEvent> ledgerEvents(const Database& db, int system, const LedgerFilter& filter);

// The ledger as CSV: a header row, then one line per event in the order given.
QStringList ledgerHeader();
QString ledgerCsv(const std::vector<LedgerEvent>& events);

// A unit out of use: the ledger's last word on it is a loss, a theft or a destruction, with no
// find, return or new issue recorded after it. Such a unit is not held, whatever assignment
// still names a holder.
struct MissingUnit {
    UnitEvent event = UnitEvent::Lost; // Lost, Stolen or Destroyed
    QDateTime since;                   // when the ledger recorded it
};
// "LOST 2026-12-14": the state and the day, as lists and reports show a missing unit.
QString missingUnitText(const MissingUnit& missing);

// The units of a system that are missing now, read from the ledger in one pass: every window,
// list and report that shows units as held asks here before it does.
class MissingUnits {
public:
    // The system's units, or only the units of `key` (compared on its 12 columns) when it is
    // not blank. One query either way. Throws DatabaseError.
    static MissingUnits read(const Database& db, int system, const QString& key = {});
    // Takes the next event of the ledger, in the order it was written: what read() does with
    // each row, for a reader that walks the ledger for more than the missing units. `when` is
    // the stored time.
    void follow(const QString& key, const QString& unitId, UnitEvent event, const QString& when);
    // The unit's state when it is missing; trailing blanks of the key and the unit ID do not
    // count.
    std::optional<MissingUnit> find(const QString& key, const QString& unitId) const;
    // The unit ID as a list or report prints it for a held unit: followed by the state and
    // the day when the unit is missing, "101-1 LOST 2026-12-14"; the ID alone otherwise.
    QString marked(const QString& key, const QString& unitId) const;

private:
    QHash<QString, MissingUnit> missing_; // key and unit ID, without trailing blanks -> state
};

// A unit out now: assigned to a holder. Since: when the ledger last recorded it issued to that
// holder (nothing for assignments older than the ledger). State: "lost", "stolen" or
// "destroyed" while the unit is missing (as MissingUnits has it), otherwise empty.
struct UnitOut {
    QString key; // without trailing blanks
    QString unitId;
    QString holder;
    std::optional<QDateTime> since;
    QString state;
};
// Every unit of the system out now, by key and unit ID; the ledger is read once. Throws
// DatabaseError.
std::vector<UnitOut> unitsOut(const Database& db, int system);

// An event that cannot be recorded (no unit chosen, a unit the key does not have, a missing
// permission); the message says why. Nothing was stored.
class LedgerRefused : public Error {
public:
    using Error::Error;
};

// Records a return, a loss, a theft, a find or a destruction of a unit of a key, with the
// stamp's note; one event per holder of the unit (one without a holder when nobody holds it).
// A return also ends the unit's assignments. Needs IssueKeys, and AddEditKeyUsers for a return
// that ends an assignment; refuses (LedgerRefused) otherwise and for Issued and Deleted, which
// only the key users' changes record. One transaction.
void recordUnitEvent(const Database& db, int system, const QString& key, const QString& unitId,
                     UnitEvent event, const Permissions& permissions, const LedgerStamp& stamp);

// The events a person may record by hand, in the order the window and the command line offer
// them.
inline constexpr UnitEvent kRecordableEvents[] = {UnitEvent::Returned, UnitEvent::Lost,
                                                  UnitEvent::Stolen, UnitEvent::Found,
                                                  UnitEvent::Destroyed};

} // namespace brassmark
