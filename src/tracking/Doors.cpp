/*
 * Reads and writes a key system's doors and the keys that can be assigned to them. Labels are
 * compared on their first 12 columns through paddedLabel and sameLabel. Each query that matches
 * labels first narrows the rows in SQL by the label's stem and then lets sameLabel decide. Each
 * door gets a Doorid of system * kDoorIdsPerSystem + a door number from 1 to kDoorNumberLimit.
 * nextDoorNumber picks the number from the stored ids and a counter the caller keeps across saves.
 * A door's key assignment is its CutsLabel: either a padded key label or one of the new and
 * removed marker labels.
 */
#include "tracking/Doors.h"

#include "create/SystemLayout.h"
#include "pageview/LabelText.h"
#include "store/Statements.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace brassmark {

namespace {

// QtSql binds a null string as NULL; stored texts are never NULL.
QString stored(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// The label's 12 columns without the blanks that pad them: every text whose 12 columns match
// begins with it. SQL narrows the rows by this prefix (counting characters as SQLite does) and
// sameLabel decides.
QString labelStem(const QString& label) {
    // Example: a label A1 padded to 12 columns gives a stem of A1, which also prefixes a stored A1
    // followed by blanks. An empty or all-blank label gives an empty stem, and substr(x, 1, 0) =
    // '' then lets every row through to sameLabel.
    QString stem = paddedLabel(label);
    while (!stem.isEmpty() && stem.back() == u' ')
        stem.chop(1);
    return stored(stem);
}

// A matched door's rowid and its label as stored.
struct DoorRow {
    qint64 rowId;
    QString label;
};

// The rows of the system's doors whose label may match on 12 columns, then those that do.
std::vector<DoorRow> doorsMatching(const Database& db, int system, const QString& door) {
    const QString stem = labelStem(door);
    // Rows come in rowid order, the order in which the doors were added.
    QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, DoorLabel FROM Doors WHERE "
                                            "SystemNumber = ? AND substr(DoorLabel, 1, "
                                            "length(?)) = ? ORDER BY rowid"),
                             {system, stem, stem});
    std::vector<DoorRow> found;
    while (rows.next()) {
        const QString label = rows.value(1).toString();
        if (sameLabel(label, door))
            found.push_back({rows.value(0).toLongLong(), label});
    }
    return found;
}

// Every door matching on 12 columns gets the CutsLabel, in one transaction.
int setCutsLabel(const Database& db, int system, const QString& door, const QString& cutsLabel) {
    WriteTransaction transaction(db);
    const std::vector<DoorRow> doors = doorsMatching(db, system, door);
    for (const DoorRow& row : doors)
        db.exec(QStringLiteral("UPDATE Doors SET CutsLabel = ? WHERE rowid = ?"),
                {cutsLabel, row.rowId});
    transaction.commit();
    // The count is of doors that matched, and is 0 when none did; the transaction is still
    // committed then.
    return int(doors.size());
}

} // namespace

// ---- Keys

std::vector<KeyableKey> keyableKeys(const Database& db, int system) {
    // SQL leaves out masters and rows that cannot hold a label; hasLabel and the cell positions
    // decide.
    QSqlQuery rows = db.exec(
        QStringLiteral("SELECT Label, Description, Position FROM Patterns WHERE SystemNumber = ? "
                       "AND Master = 0 AND Position >= 0 AND Position < ? AND Label <> '' "
                       "ORDER BY PageNumber, Position, rowid"),
        {system, kCellCount});
    // Keys come in page and position order; rowid breaks ties between keys on the same cell.
    std::vector<KeyableKey> keys;
    while (rows.next()) {
        QString label = rows.value(0).toString();
        // The SQL filter is only a coarse filter: rows it lets through can still fail hasLabel or
        // isCellPosition and are skipped here.
        if (!hasLabel(label) || !isCellPosition(rows.value(2).toInt()))
            continue;
        keys.push_back({std::move(label), rows.value(1).toString()});
    }
    return keys;
}

// The label is padded to 12 columns, so each description begins at the same column.
QString keyEntry(const KeyableKey& key) { return paddedLabel(key.label) + key.description; }

QStringList keyableKeyEntries(const Database& db, int system) {
    QStringList entries;
    const std::vector<KeyableKey> keys = keyableKeys(db, system);
    entries.reserve(qsizetype(keys.size()));
    for (const KeyableKey& key : keys)
        entries << keyEntry(key);
    // Because each entry begins with its padded label, sorting orders the entries by label, then
    // by description.
    entries.sort();
    return entries;
}

QSet<QString> keyableKeyLabels(const Database& db, int system) {
    QSet<QString> labels;
    for (const KeyableKey& key : keyableKeys(db, system))
        labels.insert(paddedLabel(key.label));
    return labels;
}

bool isKeyableKey(const Database& db, int system, const QString& label) {
    // The check is repeated here because a label without one can never match any key, so no query
    // is needed.
    if (!hasLabel(label))
        return false;
    const QString stem = labelStem(label);
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT Label, Position FROM Patterns WHERE SystemNumber = ? AND "
                               "Master = 0 AND Position >= 0 AND Position < ? AND substr(Label, 1, "
                               "length(?)) = ?"),
                {system, kCellCount, stem, stem});
    while (rows.next()) {
        const QString stored = rows.value(0).toString();
        // The first stored key that passes the same filters as keyableKeys and matches on 12
        // columns decides the answer; the rest of the rows are not read.
        if (hasLabel(stored) && isCellPosition(rows.value(1).toInt()) && sameLabel(stored, label))
            return true;
    }
    return false;
}

// ---- Doors

std::vector<DoorRecord> doorRecords(const Database& db, int system) {
    const Statement statement = statements::doors(system);
    QSqlQuery rows = db.exec(statement.sql, statement.binds);
    const QSqlRecord fields = rows.record();
    // Columns are looked up by name, so the order of columns in statements::doors does not matter
    // here.
    const int doorId = fields.indexOf(QStringLiteral("Doorid"));
    const int label = fields.indexOf(QStringLiteral("DoorLabel"));
    const int location = fields.indexOf(QStringLiteral("DoorLocation"));
    const int description = fields.indexOf(QStringLiteral("DoorDescription"));
    const int cutsLabel = fields.indexOf(QStringLiteral("CutsLabel"));
    std::vector<DoorRecord> doors;
    while (rows.next())
        doors.push_back({qint64(rows.value(doorId).toDouble()), rows.value(label).toString(),
                         rows.value(location).toString(), rows.value(description).toString(),
                         rows.value(cutsLabel).toString()});
    return doors;
}

bool isListedDoorLabel(const QString& label) {
    // Appending two blanks makes an empty label, a single blank, and any label starting with two
    // blanks all read as unlisted. Example: the empty label becomes two blanks and is hidden, A
    // becomes A followed by two blanks and is listed, and a label of one blank then X stays
    // listed.
    return !(label + QStringLiteral("  ")).startsWith(QStringLiteral("  "));
}

std::vector<DoorRecord> listedDoors(const Database& db, int system) {
    std::vector<DoorRecord> doors = doorRecords(db, system);
    std::erase_if(doors, [](const DoorRecord& door) { return !isListedDoorLabel(door.label); });
    return doors;
}

// Laid out like keyEntry, so door and key lists line up.
QString doorEntry(const DoorRecord& door) { return paddedLabel(door.label) + door.description; }

QStringList keyedDoorEntries(const Database& db, int system, const QString& keyLabel) {
    const QString stem = labelStem(keyLabel);
    QSqlQuery rows = db.exec(QStringLiteral("SELECT DoorLabel, DoorDescription, CutsLabel FROM "
                                            "Doors WHERE SystemNumber = ? AND substr(CutsLabel, "
                                            "1, length(?)) = ? ORDER BY rowid"),
                             {system, stem, stem});
    QStringList entries;
    while (rows.next()) {
        // CutsLabel holds a padded key label, so the same stem and sameLabel test as for door
        // labels finds the doors keyed to keyLabel.
        if (!sameLabel(rows.value(2).toString(), keyLabel))
            continue;
        DoorRecord door;
        door.label = rows.value(0).toString();
        door.description = rows.value(1).toString();
        entries << doorEntry(door);
    }
    entries.sort();
    return entries;
}

// ---- Door numbers

qint64 doorIdOf(int system, int doorNumber) { return system * kDoorIdsPerSystem + doorNumber; }

int doorNumberOf(int system, qint64 doorId) {
    // Ids of another system, or ids outside 1 to kDoorNumberLimit, give 0, which never raises a
    // counter.
    const qint64 number = doorId - system * kDoorIdsPerSystem;
    return number >= 1 && number <= kDoorNumberLimit ? int(number) : 0;
}

int raisedDoorCounter(int counter, int system, const std::vector<DoorRecord>& listed) {
    for (const DoorRecord& door : listed)
        counter = std::max(counter, doorNumberOf(system, door.doorId));
    return counter;
}

int nextDoorNumber(const Database& db, int system, int counter) {
    const qint64 first = doorIdOf(system, 1);
    const qint64 last = doorIdOf(system, kDoorNumberLimit);
    QSqlQuery highest = db.exec(QStringLiteral("SELECT MAX(Doorid) FROM Doors WHERE "
                                               "SystemNumber = ? AND Doorid BETWEEN ? AND ?"),
                                {system, first, last});
    int top = 0;
    if (highest.next() && !highest.value(0).isNull())
        top = doorNumberOf(system, qint64(highest.value(0).toDouble()));
    // Example: a counter of 5 and a highest stored number of 12 give 13; a negative counter counts
    // as 0.
    const int next = std::max(std::max(counter, 0), top) + 1;
    if (next <= kDoorNumberLimit)
        return next;
    // The numbers above are used up (a long-lived system, or the run's counter raised by a
    // larger system): a number freed by a deleted door is taken, never one in use.
    QSqlQuery used = db.exec(QStringLiteral("SELECT DISTINCT Doorid FROM Doors WHERE "
                                            "SystemNumber = ? AND Doorid BETWEEN ? AND ? "
                                            "ORDER BY Doorid"),
                             {system, first, last});
    // Scans the used numbers in ascending order for the first gap. Example: used numbers 1, 2 and
    // 4 move the candidate from 1 to 3, and 4 > 3 ends the scan with 3. DISTINCT keeps a
    // duplicated Doorid from being counted twice.
    int candidate = 1;
    while (used.next()) {
        const int number = doorNumberOf(system, qint64(used.value(0).toDouble()));
        if (number > candidate)
            break;
        if (number == candidate)
            ++candidate;
    }
    // Without a gap the candidate ends at kDoorNumberLimit + 1, and the system is full.
    if (candidate <= kDoorNumberLimit)
        return candidate;
    throw DoorError(QStringLiteral("This key system already has %1 doors, the most a key system "
                                   "can hold. Delete a door before adding another.")
                        .arg(kDoorNumberLimit));
}

// ---- Writing doors

QString doorLabelRefusal(const QString& label) {
    // A blank-only label is refused here, before the two-blank rule, so a single blank gets this
    // message.
    if (label.trimmed().isEmpty())
        return QStringLiteral("Please type a label for the door: a door cannot be saved "
                              "without one.");
    if (!isListedDoorLabel(label))
        return QStringLiteral("A door label cannot begin with two spaces: such a door could "
                              "never be shown. Please type the label without them.");
    // An empty string means the label is accepted.
    return {};
}

std::optional<DoorRecord> findDoor(const Database& db, int system, const QString& label) {
    QSqlQuery row = db.exec(QStringLiteral("SELECT Doorid, DoorLabel, DoorLocation, "
                                           "DoorDescription, CutsLabel FROM Doors WHERE "
                                           "SystemNumber = ? AND DoorLabel = ? ORDER BY rowid "
                                           "LIMIT 1"),
                            {system, stored(label)});
    if (!row.next())
        return std::nullopt;
    return DoorRecord{qint64(row.value(0).toDouble()), row.value(1).toString(),
                      row.value(2).toString(), row.value(3).toString(), row.value(4).toString()};
}

SavedDoor saveDoor(const Database& db, int system, const DoorFields& door, int& counter) {
    // All checks run before the transaction starts, so a refused door writes nothing.
    if (const QString refusal = doorLabelRefusal(door.label); !refusal.isEmpty())
        throw DoorError(refusal);
    if (door.location.size() > kDoorLocationLength)
        throw DoorError(QStringLiteral("A door location can have at most %1 characters.")
                            .arg(kDoorLocationLength));
    if (door.description.size() > kDoorDescriptionLength)
        throw DoorError(QStringLiteral("A door description can have at most %1 characters.")
                            .arg(kDoorDescriptionLength));

    WriteTransaction transaction(db);
    QSqlQuery existing = db.exec(QStringLiteral("SELECT rowid, Doorid FROM Doors WHERE "
                                                "SystemNumber = ? AND DoorLabel = ? ORDER BY "
                                                "rowid LIMIT 1"),
                                 {system, door.label});
    if (existing.next()) {
        const qint64 rowId = existing.value(0).toLongLong();
        const qint64 doorId = qint64(existing.value(1).toDouble());
        // finish() ends the open SELECT before the UPDATE is run on the same connection.
        existing.finish();
        // An existing door keeps its Doorid, label and CutsLabel; only its description and
        // location are replaced.
        db.exec(QStringLiteral("UPDATE Doors SET DoorDescription = ?, DoorLocation = ?, "
                               "SystemNumber = ? WHERE rowid = ?"),
                {stored(door.description), stored(door.location), system, rowId});
        transaction.commit();
        return {false, doorId};
    }
    existing.finish();
    // The number is chosen inside the write transaction, so the ids read and the insert see the
    // same rows.
    const int number = nextDoorNumber(db, system, counter);
    const qint64 doorId = doorIdOf(system, number);
    db.exec(QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, DoorLocation, "
                           "DoorDescription, CutsLabel) VALUES (?, ?, ?, ?, ?, ?)"),
            {doorId, system, door.label, stored(door.location), stored(door.description),
             kNewDoorCutsLabel});
    transaction.commit();
    // The counter is raised only after the commit, so a failed insert leaves it unchanged.
    counter = std::max(counter, number);
    return {true, doorId};
}

bool deleteDoor(const Database& db, int system, const QString& label) {
    // Only the earliest row with exactly this label is deleted, even when several rows share the
    // label.
    const QSqlQuery deleted =
        db.exec(QStringLiteral("DELETE FROM Doors WHERE rowid = (SELECT rowid FROM Doors WHERE "
                               "SystemNumber = ? AND DoorLabel = ? ORDER BY rowid LIMIT 1)"),
                {system, stored(label)});
    return deleted.numRowsAffected() > 0;
}

int assignDoors(const Database& db, int system, const QString& door, const QString& key) {
    // The key label is stored padded to 12 columns, the form that keyedDoorEntries matches on; the
    // return value is the number of doors changed.
    return setCutsLabel(db, system, door, paddedLabel(key));
}

int removeDoorAssignment(const Database& db, int system, const QString& door) {
    // Every door matching on 12 columns gets the removed marker instead of a key label.
    return setCutsLabel(db, system, door, kRemovedDoorCutsLabel);
}

} // namespace brassmark
