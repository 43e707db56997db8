#pragma once

#include "keysystem/LabelText.h"
#include "store/BulkInsert.h"
#include "store/Database.h"
#include "store/EditOutcome.h"
#include "store/Errors.h"
#include "tracking/TextViewIndex.h"
#include "users/Rights.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brassmark {

// The doors of a key system and the key each is keyed to. Every function works on one system of
// an open file, reads and writes it at once and throws DatabaseError when the file fails; a write
// of several statements is one WriteTransaction, so that an importer may run many of them inside
// one transaction of its own.

// A door the rules refuse to store (no label, no door number left, a text too long); nothing was
// stored. The message is meant for the user.
class DoorError : public Error {
public:
    using Error::Error;
};

// Stored texts of a door keyed to no key: a new door, and one whose assignment was removed.
inline const QString kNewDoorCutsLabel = QStringLiteral("        ");    // 8 blanks
inline const QString kRemovedDoorCutsLabel = QStringLiteral("       "); // 7 blanks

// The longest location and description a door keeps.
inline constexpr int kDoorLocationLength = 50;
inline constexpr int kDoorDescriptionLength = 60;

// ---- Keys doors can be keyed to

// A change key with a label: masters, unlabelled keys and the angle or control-key row are never
// keyed to a door.
struct KeyableKey {
    QString label; // as stored (blank-padded)
    QString description;
};

// The keyable keys of the system in page and position order.
std::vector<KeyableKey> keyableKeys(const Database& db, int system);
// The entry of a key in a list: its label padded (or cut) to 12 columns, then its description.
QString keyEntry(const KeyableKey& key);
// The keyable keys sorted as a list shows their entries.
std::vector<KeyableKey> keyableKeysForList(const Database& db, int system);
// Their entries, in that order.
QStringList keyableKeyEntries(const Database& db, int system);
// Whether a keyable key of the system has the label (matched on its 12 columns).
bool isKeyableKey(const Database& db, int system, const QString& label);
// The labels of every keyable key, padded to 12: a label is keyable when the set holds
// paddedLabel(label). For checking many labels at once (an import).
QSet<QString> keyableKeyLabels(const Database& db, int system);

// ---- Doors

struct DoorRecord {
    qint64 doorId = 0; // system x 10000 + door number
    QString label;
    QString location;
    QString description;
    QString cutsLabel; // the key's label padded to 12, or blanks when keyed to no key
};

// Every door row of the system, in stored order.
std::vector<DoorRecord> doorRecords(const Database& db, int system);
// Whether a door with the label is shown in the lists: its label followed by two blanks must not
// begin with two blanks (an empty label, a single blank or a label beginning with two blanks is
// never listed, and so could never be picked, keyed or deleted).
bool isListedDoorLabel(const QString& label);
// The listed doors of the system, in stored order.
std::vector<DoorRecord> listedDoors(const Database& db, int system);
// Door labels are matched whole, so a list shows them whole: the label column of a list is 12
// wide, or one wider than the longest label when a label is longer.
int doorLabelColumns(const std::vector<DoorRecord>& doors);
// The entry of a door in a list: its whole label padded to `columns`, then its description.
QString doorEntry(const DoorRecord& door, int columns = kLabelWidth);
// The key a door is keyed to, as a list shows it beside the door: "keyed to A1", or "not
// keyed".
QString doorKeyNote(const DoorRecord& door);
// A row of the list of all doors: the whole label padded to `columns`, the key it is keyed to
// (blank for none) on the key's 12 columns and a blank, then the description.
QString doorEntryWithKey(const DoorRecord& door, int columns);
// The same in words, as a screen reader says it: "Store, keyed to A1, Back door".
QString doorInWords(const DoorRecord& door);
// Doors in the order of their own entries (label, then description), whatever their keys.
void sortDoorsForList(std::vector<DoorRecord>& doors);
// The doors keyed to the key named by a label (matched on its 12 columns), sorted as a list
// shows them.
std::vector<DoorRecord> keyedDoors(const Database& db, int system, const QString& keyLabel);
// Their entries, in the same order.
QStringList keyedDoorEntries(const Database& db, int system, const QString& keyLabel);

// ---- Door numbers

// A door number runs from 1 to 9999 within its system; the next number would be the first door
// id of the next system.
inline constexpr int kDoorNumberLimit = 9999;
inline constexpr qint64 kDoorIdsPerSystem = 10000;

qint64 doorIdOf(int system, int doorNumber);
// The door number within the system of a door id; 0 when the id lies outside the system's range.
int doorNumberOf(int system, qint64 doorId);
// The run-wide door counter raised to the highest door number among the doors listed; never
// lowered.
int raisedDoorCounter(int counter, int system, const std::vector<DoorRecord>& listed);
// The number a new door of the system takes: one above the counter and above every door number
// the system holds (listed or not), so that no two doors share a Doorid. Past 9999 it takes the
// lowest number no door of the system has; throws DoorError when all 9999 are taken.
int nextDoorNumber(const Database& db, int system, int counter);

// ---- Writing doors

struct DoorFields {
    QString label;
    QString location;
    QString description;
};

struct SavedDoor {
    bool added = false; // false: an existing door was updated
    qint64 doorId = 0;
};

// What became of an edit of a door shown to the user (saveDoor with the door as shown).
struct DoorSaveOutcome : EditOutcome<DoorRecord> {
    SavedDoor saved; // when Saved
};

// The reason a label cannot be a door's, or an empty text when it can.
QString doorLabelRefusal(const QString& label);

// Saves a door: the first door of the system with exactly this label (capitals counting) takes
// the location and description; without one a new door is added with the next door number and
// keyed to no key, and `counter` is raised to that number. Throws DoorError (nothing stored) for
// a label no list could show, a location or description too long, or no door number left.
// Every writer of doors below throws RightRefused, storing nothing, unless the account logged on
// through `db` may change doors (see require()).
SavedDoor saveDoor(const Database& db, int system, const DoorFields& door, int& counter);
// The same for an edit of a door the user was shown (`shown`, as findDoor read it): when another
// program has since changed that door's location or description (and not into just what the
// edit holds) or deleted it, nothing is stored and the outcome says so; the next save of the
// edit, given the door as it is now (or none, when it was deleted), stores it knowingly. The
// check is made inside the write transaction, so that no other writer slips in between. With no
// door shown, or one of another label than the edit's, it saves as the plain saveDoor above.
DoorSaveOutcome saveDoor(const Database& db, int system, const DoorFields& door, int& counter,
                         const std::optional<DoorRecord>& shown);

// The first door with exactly this label, if any.
std::optional<DoorRecord> findDoor(const Database& db, int system, const QString& label);

// Deletes the first door with exactly this label, and with it its assignment. Returns whether a
// door was deleted.
bool deleteDoor(const Database& db, int system, const QString& label);

// Keys the door with exactly this label (every row of it, in a file that holds the label twice)
// to the key named by a label (its padded first 12 columns); an empty key keys it to no key (12
// blanks). Door labels are matched whole: "Building A Room 101" is not "Building A Room 102".
// Returns the number of door rows changed. `keying` is the action the account must be allowed:
// EditDoors for a door keyed from the list of doors, KeyDoorsByButton for Add To and Remove.
int assignDoors(const Database& db, int system, const QString& door, const QString& key,
                Action keying = Action::EditDoors);

// Removes the assignment of the door with exactly this label (7 blanks). Returns the number of
// door rows changed.
int removeDoorAssignment(const Database& db, int system, const QString& door,
                         Action keying = Action::EditDoors);

// The question asked before a door keyed to one key is keyed to another, or an empty text when
// the door is keyed to no key or already to `key`.
QString moveDoorQuestion(const DoorRecord& door, const QString& key);

// The doors of one system held in memory for many changes in a row, as an import makes them:
// the rules of the functions above (which use it), each change written to the file at once,
// without reading the file again for each change. Open it inside the WriteTransaction that holds
// the changes, so that no other writer changes the system's doors meanwhile.
//
// Given BatchWrites, the changes are held and written together by finish() (see BatchWrites):
// new doors through one prepared statement, changes of stored doors through one more per kind.
// Deleting a stored door is still written at once. finish() must come before the commit, and
// ends the book.
class DoorBook {
public:
    DoorBook(const Database& db, int system);
    DoorBook(const Database& db, int system, BatchWrites writes);
    ~DoorBook();
    DoorBook(const DoorBook&) = delete;
    DoorBook& operator=(const DoorBook&) = delete;

    int nextNumber(int counter) const;                    // nextDoorNumber
    SavedDoor save(const DoorFields& door, int& counter); // saveDoor
    bool remove(const QString& label);                    // deleteDoor
    int assign(const QString& door, const QString& key);  // assignDoors
    int removeAssignment(const QString& door);            // removeDoorAssignment
    void finish();

private:
    struct Row {
        qint64 rowId = 0; // 0 for a door of the batch not yet stored
        qint64 doorId = 0;
        int number = 0; // 0 outside the system's range
        bool deleted = false;
        int held = -1;        // its place in held_, when the batch holds a change of it
        int nextOfLabel = -1; // the next row of the same label, in stored order
    };
    // The rows of one exact label (at least one), linked through the rows.
    struct Label {
        QString text; // kept here for the index, which views it
        int first = 0;
        int last = 0;
    };
    // What the batch holds for a door until finish(): a new door whole, a stored door's changes.
    struct Held {
        DoorRecord door;
        bool fieldsChanged = false;
        bool cutsChanged = false;
    };
    void add(Row row, const QString& label);
    // The first row of the label, or -1; the rest follow through Row::nextOfLabel.
    int firstOfLabel(const QString& label) const;
    Held& held(Row& row);
    int setCutsLabel(const QString& door, const QString& cutsLabel);

    const Database& db_;
    int system_;
    std::optional<BatchWrites> batch_;
    std::vector<Held> held_;
    std::vector<Row> rows_; // stored order
    std::vector<Label> labels_;
    TextViewIndex byLabel_;    // exact label: its place in labels_
    std::vector<int> holders_; // door number: how many rows hold it
    int top_ = 0;              // the highest door number held
};

} // namespace brassmark
