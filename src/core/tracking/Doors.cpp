/*
 * Looks up the keys a door can be keyed to, reads and formats the system's doors for lists, hands
 * out door numbers and writes door changes. Each public writer first checks the account's right
 * with require, opens a WriteTransaction, builds a DoorBook inside it and commits only after the
 * book's change has run. A DoorBook loads every door row of the system once, with its rowid,
 * Doorid and label. It chains the rows of each exact label in stored order and counts how many
 * rows hold each door number, so saves, deletes and assignments need no further reads. In batch
 * mode the book holds changes in held_ until finish() writes them before the caller commits.
 */
#include "tracking/Doors.h"

#include "keysystem/LabelText.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "platform/ListOrder.h"
#include "store/RowReader.h"
#include "store/Statements.h"
#include "store/TextRules.h"
#include "users/Rights.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <memory>

namespace brassmark {

namespace {

// QtSql binds a null string as NULL; stored texts are never NULL.
QString stored(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// The label's 12 columns without the blanks that pad them: every text whose 12 columns match
// begins with it. SQL narrows the rows by this prefix (counting characters as SQLite does) and
// sameLabel decides.
QString labelStem(const QString& label) {
    // A label padded to 12 columns, such as "A1" plus ten blanks, loses its trailing blanks and
    // leaves the stem "A1". The result goes through stored so that it is never bound as NULL.
    QString stem = paddedLabel(label);
    while (!stem.isEmpty() && stem.back() == u' ')
        stem.chop(1);
    return stored(stem);
}

// A door from a row of "SELECT Doorid, DoorLabel, DoorLocation, DoorDescription, CutsLabel".
DoorRecord doorOf(const QSqlQuery& row) {
    // Doorid is read as a double and truncated to an integer. The other four columns are taken by
    // position, so the SELECT must list them in this order.
    return {qint64(row.value(0).toDouble()), row.value(1).toString(), row.value(2).toString(),
            row.value(3).toString(), row.value(4).toString()};
}

} // namespace

// ---- Keys

namespace {

// The keyable keys, in page and position order or, for a lookup, in no order and without their
// descriptions.
enum class KeyableRead { Listed, LabelsOnly };

// Take is called with each qualifying key's label and description. With LabelsOnly the description
// is not requested from the reader.
template <typename Take>
void forEachKeyableKey(const Database& db, int system, KeyableRead read, Take take) {
    // SQL leaves out masters, rows that cannot hold a label and keys without one; hasLabel and
    // the cell positions decide.
    const bool listed = read == KeyableRead::Listed;
    PatternReader(db, system,
                  PatternReader::Label | PatternReader::Position |
                      (listed ? PatternReader::Description : 0u))
        .changeKeysOnly()
        .labelledOnly()
        .orderedBy(listed ? PatternReader::Order::ByPlace : PatternReader::Order::Any)
        .forEach([&](const PatternRecord& row) {
            // The reader only narrows the rows; a row counts as keyable only when its label passes
            // hasLabel and its position is a cell position.
            if (hasLabel(row.label) && isCellPosition(row.position))
                take(row.label, row.description);
        });
}

} // namespace

std::vector<KeyableKey> keyableKeys(const Database& db, int system) {
    std::vector<KeyableKey> keys;
    // Entries arrive in the reader's ByPlace order, so the vector is in page and position order.
    forEachKeyableKey(db, system, KeyableRead::Listed, [&](QString label, QString description) {
        keys.push_back({std::move(label), std::move(description)});
    });
    return keys;
}

QString keyEntry(const KeyableKey& key) { return paddedLabel(key.label) + key.description; }

std::vector<KeyableKey> keyableKeysForList(const Database& db, int system) {
    std::vector<KeyableKey> keys = keyableKeys(db, system);
    // A stable sort keeps page and position order among keys whose entries listsBefore ranks
    // equal.
    std::stable_sort(keys.begin(), keys.end(), [](const KeyableKey& a, const KeyableKey& b) {
        return listsBefore(keyEntry(a), keyEntry(b));
    });
    return keys;
}

QStringList keyableKeyEntries(const Database& db, int system) {
    QStringList entries;
    for (const KeyableKey& key : keyableKeysForList(db, system))
        entries << keyEntry(key);
    return entries;
}

QSet<QString> keyableKeyLabels(const Database& db, int system) {
    QSet<QString> labels;
    // Order does not matter for a set, so the cheaper unordered read without descriptions is used.
    forEachKeyableKey(
        db, system, KeyableRead::LabelsOnly,
        [&](const QString& label, const QString&) { labels.insert(paddedLabel(label)); });
    return labels;
}

bool isKeyableKey(const Database& db, int system, const QString& label) {
    // A label that fails hasLabel can never match, so no query is run.
    if (!hasLabel(label))
        return false;
    const QString stem = labelStem(label);
    bool found = false;
    PatternReader(db, system, PatternReader::Label | PatternReader::Position)
        .changeKeysOnly()
        .labelBeginningWith(stem)
        .orderedBy(PatternReader::Order::Any)
        .forEach([&](const PatternRecord& row) {
            // The SQL prefix on the stem narrows the rows, but only sameLabel decides a match.
            // forEach still visits every narrowed row after a match is found.
            found = found || (hasLabel(row.label) && isCellPosition(row.position) &&
                              sameLabel(row.label, label));
        });
    return found;
}

// ---- Doors

std::vector<DoorRecord> doorRecords(const Database& db, int system) {
    const Statement statement = statements::doors(system);
    QSqlQuery rows = db.exec(statement.sql, statement.binds);
    // Columns are found by name, so the order in which the statement lists them does not matter.
    const QSqlRecord fields = rows.record();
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
    // The label followed by two blanks begins with two blanks when each of its first two
    // columns is a blank or missing.
    const auto blank = [&label](qsizetype column) {
        // A column past the end counts as blank. This gives the same result as padding the label
        // with two blanks.
        return column >= label.size() || label[column] == u' ';
    };
    // Worked cases: "" and "  A" are not listed, while " A" and "A" are, because their second and
    // first columns respectively are not blank.
    return !(blank(0) && blank(1));
}

std::vector<DoorRecord> listedDoors(const Database& db, int system) {
    std::vector<DoorRecord> doors = doorRecords(db, system);
    std::erase_if(doors, [](const DoorRecord& door) { return !isListedDoorLabel(door.label); });
    return doors;
}

int doorLabelColumns(const std::vector<DoorRecord>& doors) {
    int longest = 0;
    for (const DoorRecord& door : doors)
        longest = std::max(longest, int(door.label.size()));
    // A longest label of 15 gives 16 columns, leaving one blank before the description. A longest
    // label of 12 or less gives kLabelWidth, with no extra blank.
    return longest > kLabelWidth ? longest + 1 : kLabelWidth;
}

QString doorEntry(const DoorRecord& door, int columns) {
    return door.label.leftJustified(columns, u' ') + door.description;
}

QString doorKeyNote(const DoorRecord& door) {
    return hasLabel(door.cutsLabel)
               ? QStringLiteral("keyed to %1").arg(withoutTrailingBlanks(door.cutsLabel))
               : QStringLiteral("not keyed");
}

QString doorEntryWithKey(const DoorRecord& door, int columns) {
    const QString key =
        hasLabel(door.cutsLabel) ? withoutTrailingBlanks(door.cutsLabel) : QString();
    // The key is stripped of trailing blanks and then padded to one column more than kLabelWidth,
    // so at least one blank separates it from the description.
    return door.label.leftJustified(columns, u' ') + key.leftJustified(kLabelWidth + 1, u' ') +
           door.description;
}

QString doorInWords(const DoorRecord& door) {
    // An empty description is left out together with its comma.
    return door.label + QStringLiteral(", ") + doorKeyNote(door) +
           (door.description.isEmpty() ? QString() : QStringLiteral(", ") + door.description);
}

void sortDoorsForList(std::vector<DoorRecord>& doors) {
    // Every entry is padded to the same width taken from the whole set, so the comparisons see
    // labels aligned the same way.
    const int columns = doorLabelColumns(doors);
    std::stable_sort(doors.begin(), doors.end(),
                     [columns](const DoorRecord& a, const DoorRecord& b) {
                         return listsBefore(doorEntry(a, columns), doorEntry(b, columns));
                     });
}

std::vector<DoorRecord> keyedDoors(const Database& db, int system, const QString& keyLabel) {
    // The SQL compares the first length(stem) characters of CutsLabel with the stem. An empty stem
    // makes that test true for every row of the system, leaving sameLabel to decide.
    const QString stem = labelStem(keyLabel);
    QSqlQuery rows = db.exec(QStringLiteral("SELECT Doorid, DoorLabel, DoorLocation, "
                                            "DoorDescription, CutsLabel FROM Doors WHERE "
                                            "SystemNumber = ? AND substr(CutsLabel, 1, length(?)) "
                                            "= ? ORDER BY rowid"),
                             {system, stem, stem});
    std::vector<DoorRecord> doors;
    while (rows.next())
        if (sameLabel(rows.value(4).toString(), keyLabel))
            doors.push_back(doorOf(rows));
    sortDoorsForList(doors);
    return doors;
}

QStringList keyedDoorEntries(const Database& db, int system, const QString& keyLabel) {
    const std::vector<DoorRecord> doors = keyedDoors(db, system, keyLabel);
    // The column width is taken from these doors only, not from every door of the system.
    const int columns = doorLabelColumns(doors);
    QStringList entries;
    for (const DoorRecord& door : doors)
        entries << doorEntry(door, columns);
    return entries;
}

// ---- Door numbers

qint64 doorIdOf(int system, int doorNumber) { return system * kDoorIdsPerSystem + doorNumber; }

int doorNumberOf(int system, qint64 doorId) {
    // With system 3, id 30042 gives 42. Ids 30000 and 40001 give 0 and 10001, which lie outside
    // 1..9999, so both yield 0. The product is computed in qint64.
    const qint64 number = doorId - system * kDoorIdsPerSystem;
    return number >= 1 && number <= kDoorNumberLimit ? int(number) : 0;
}

int raisedDoorCounter(int counter, int system, const std::vector<DoorRecord>& listed) {
    for (const DoorRecord& door : listed)
        counter = std::max(counter, doorNumberOf(system, door.doorId));
    return counter;
}

int nextDoorNumber(const Database& db, int system, int counter) {
    return DoorBook(db, system).nextNumber(counter);
}

// ---- Writing doors

QString doorLabelRefusal(const QString& label) {
    // The checks run in this order: control characters first, then a label of blanks only, which
    // gets the "please type" message rather than the two-spaces one, then the listing rule.
    if (const QString refusal = controlCharacterRefusal(QStringLiteral("door label"), label);
        !refusal.isEmpty())
        return refusal;
    if (label.trimmed().isEmpty())
        return QStringLiteral("Please type a label for the door: a door cannot be saved "
                              "without one.");
    if (!isListedDoorLabel(label))
        return QStringLiteral("A door label cannot begin with two spaces: such a door could "
                              "never be shown. Please type the label without them.");
    return {};
}

std::optional<DoorRecord> findDoor(const Database& db, int system, const QString& label) {
    // ORDER BY rowid with LIMIT 1 picks the same first stored row that DoorBook's label chain
    // starts with.
    QSqlQuery row = db.exec(QStringLiteral("SELECT Doorid, DoorLabel, DoorLocation, "
                                           "DoorDescription, CutsLabel FROM Doors WHERE "
                                           "SystemNumber = ? AND DoorLabel = ? ORDER BY rowid "
                                           "LIMIT 1"),
                            {system, stored(label)});
    if (!row.next())
        return std::nullopt;
    return doorOf(row);
}

SavedDoor saveDoor(const Database& db, int system, const DoorFields& door, int& counter) {
    // With no shown door, the conflict check is skipped and only the saved result is returned.
    return saveDoor(db, system, door, counter, std::nullopt).saved;
}

DoorSaveOutcome saveDoor(const Database& db, int system, const DoorFields& door, int& counter,
                         const std::optional<DoorRecord>& shown) {
    require(db, Action::EditDoors);
    WriteTransaction transaction(db);
    DoorSaveOutcome outcome;
    // The conflict check runs only when the edit keeps the shown label. A different label names
    // another door, so it is saved plainly.
    if (shown && shown->label == door.label) {
        // Read under the write lock: what another program stored is final until the commit.
        const DoorRecord stored{0, door.label, door.location, door.description, {}};
        const auto same = [](const DoorRecord& a, const DoorRecord& b) {
            return a.location == b.location && a.description == b.description;
        };
        outcome = {checkEdit(findDoor(db, system, door.label), shown, stored, same), {}};
        // Returning here skips the commit, so neither the check nor anything else is stored.
        if (outcome.kind != DoorSaveOutcome::Kind::Saved)
            return outcome;
    }
    // The book is built after the check inside the same transaction, so it reads the rows under
    // the writers' lock.
    outcome.saved = DoorBook(db, system).save(door, counter);
    transaction.commit();
    return outcome;
}

bool deleteDoor(const Database& db, int system, const QString& label) {
    require(db, Action::EditDoors);
    WriteTransaction transaction(db);
    // The book loads every door row of the system, even though only the first undeleted row of
    // this label is removed.
    const bool deleted = DoorBook(db, system).remove(label);
    transaction.commit();
    return deleted;
}

int assignDoors(const Database& db, int system, const QString& door, const QString& key,
                Action keying) {
    // The required right depends on the caller's keying action, not always EditDoors.
    require(db, keying);
    WriteTransaction transaction(db);
    const int changed = DoorBook(db, system).assign(door, key);
    transaction.commit();
    return changed;
}

QString moveDoorQuestion(const DoorRecord& door, const QString& key) {
    // A door keyed to no key, or already keyed to the same label on its 12 columns, needs no
    // question.
    if (!hasLabel(door.cutsLabel) || sameLabel(door.cutsLabel, key))
        return {};
    // The new key is shown padded (or cut) to 12 columns and then stripped of trailing blanks,
    // which is how it would be stored.
    return QStringLiteral("The door \"%1\" is keyed to %2. Key it to %3 instead?")
        .arg(door.label, withoutTrailingBlanks(door.cutsLabel),
             withoutTrailingBlanks(paddedLabel(key)));
}

int removeDoorAssignment(const Database& db, int system, const QString& door, Action keying) {
    require(db, keying);
    WriteTransaction transaction(db);
    const int changed = DoorBook(db, system).removeAssignment(door);
    transaction.commit();
    return changed;
}

// ---- The book

DoorBook::DoorBook(const Database& db, int system, BatchWrites writes) : DoorBook(db, system) {
    batch_ = writes;
}

DoorBook::~DoorBook() = default;

DoorBook::DoorBook(const Database& db, int system)
    : db_(db), system_(system), holders_(size_t(kDoorNumberLimit) + 1, 0) {
    QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, Doorid, DoorLabel FROM Doors WHERE "
                                            "SystemNumber = ? ORDER BY rowid"),
                             {system});
    while (rows.next()) {
        const qint64 doorId = qint64(rows.value(1).toDouble());
        // Rows are added in rowid order, so every label chain follows stored order.
        add({rows.value(0).toLongLong(), doorId, doorNumberOf(system, doorId)},
            rows.value(2).toString());
    }
}

int DoorBook::firstOfLabel(const QString& label) const {
    // A negative value from byLabel_ means no row has the label.
    const int at = byLabel_.value(label);
    return at < 0 ? -1 : labels_[size_t(at)].first;
}

void DoorBook::add(Row row, const QString& label) {
    const int index = int(rows_.size());
    int at = byLabel_.value(label);
    if (at < 0) {
        at = int(labels_.size());
        // A QString keeps its text where it is when the vector moves it.
        byLabel_[labels_.emplace_back(Label{label, index, index}).text] = at;
    } else {
        // The new row is linked after the label's current last row, so the chain keeps the order
        // in which the rows were added.
        Label& rows = labels_[size_t(at)];
        rows_[size_t(rows.last)].nextOfLabel = index;
        rows.last = index;
    }
    // Rows with number 0 are counted in slot 0 but never raise top_.
    ++holders_[size_t(row.number)];
    if (row.number > top_)
        top_ = row.number;
    rows_.push_back(row);
}

int DoorBook::nextNumber(int counter) const {
    // Counter 5 with top_ 12 gives 13. A negative counter counts as 0, so an empty system with
    // counter -3 gives 1.
    const int next = std::max(std::max(counter, 0), top_) + 1;
    if (next <= kDoorNumberLimit)
        return next;
    // The numbers above are used up (a long-lived system, or the run's counter raised by a
    // larger system): a number freed by a deleted door is taken, never one in use.
    for (int number = 1; number <= kDoorNumberLimit; ++number)
        if (holders_[size_t(number)] == 0)
            return number;
    throw DoorError(QStringLiteral("This key system already has %1 doors, the most a key system "
                                   "can hold. Delete a door before adding another.")
                        .arg(kDoorNumberLimit));
}

SavedDoor DoorBook::save(const DoorFields& door, int& counter) {
    // All checks come before any write, so a DoorError leaves both the file and the book
    // unchanged.
    if (const QString refusal = doorLabelRefusal(door.label); !refusal.isEmpty())
        throw DoorError(refusal);
    for (const auto& [field, text] :
         {std::pair{QStringLiteral("door location"), door.location},
          std::pair{QStringLiteral("door description"), door.description}})
        if (const QString refusal = controlCharacterRefusal(field, text); !refusal.isEmpty())
            throw DoorError(refusal);
    // size() counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // as two.
    if (door.location.size() > kDoorLocationLength)
        throw DoorError(QStringLiteral("A door location can have at most %1 characters.")
                            .arg(kDoorLocationLength));
    if (door.description.size() > kDoorDescriptionLength)
        throw DoorError(QStringLiteral("A door description can have at most %1 characters.")
                            .arg(kDoorDescriptionLength));

    // Only the first undeleted row of the label is updated. Any later rows with the same label
    // keep their texts.
    for (int index = firstOfLabel(door.label); index >= 0;
         index = rows_[size_t(index)].nextOfLabel) {
        Row& row = rows_[size_t(index)];
        if (row.deleted)
            continue;
        if (batch_) {
            // In batch mode only the texts are recorded, and finish() writes them. SystemNumber is
            // rewritten with the book's system in both the batch write and the direct write.
            Held& changed = held(row);
            changed.door.location = stored(door.location);
            changed.door.description = stored(door.description);
            changed.fieldsChanged = true;
            return {false, row.doorId};
        }
        db_.exec(QStringLiteral("UPDATE Doors SET DoorDescription = ?, DoorLocation = ?, "
                                "SystemNumber = ? WHERE rowid = ?"),
                 {stored(door.description), stored(door.location), system_, row.rowId});
        return {false, row.doorId};
    }
    const int number = nextNumber(counter);
    const qint64 doorId = doorIdOf(system_, number);
    // With counter 5 and top_ 12, the door takes number 13 and the counter becomes 13. If the scan
    // reuses a lower free number, the counter is left as it was.
    counter = std::max(counter, number);
    if (batch_) {
        // rowId 0 marks the row as not yet stored. The held index is held_'s size before the
        // push_back that follows, so it points at that new entry.
        add({0, doorId, number, false, int(held_.size())}, door.label);
        held_.push_back({{doorId, door.label, stored(door.location), stored(door.description),
                          kNewDoorCutsLabel},
                         false,
                         false});
        return {true, doorId};
    }
    QSqlQuery added =
        db_.exec(QStringLiteral("INSERT INTO Doors (Doorid, SystemNumber, DoorLabel, DoorLocation, "
                                "DoorDescription, CutsLabel) VALUES (?, ?, ?, ?, ?, ?)") +
                     db_.dialect().returningRowid(),
                 {doorId, system_, door.label, stored(door.location), stored(door.description),
                  kNewDoorCutsLabel});
    // The book records the rowid the insert returned, so a later update, assignment or delete in
    // the same book reaches this row.
    add({db_.dialect().insertedRowid(added), doorId, number}, door.label);
    return {true, doorId};
}

bool DoorBook::remove(const QString& label) {
    // Only the first undeleted row of the label is removed; each call removes at most one row.
    for (int index = firstOfLabel(label); index >= 0; index = rows_[size_t(index)].nextOfLabel) {
        Row& row = rows_[size_t(index)];
        if (row.deleted)
            continue;
        // A door of the batch not yet stored is left out when it is.
        if (row.rowId != 0 && (!batch_ || *batch_ == BatchWrites::Stored))
            db_.exec(QStringLiteral("DELETE FROM Doors WHERE rowid = ?"), {row.rowId});
        // The row is marked deleted in memory in every case. An unstored batch row is simply never
        // written, because finish() skips deleted rows.
        row.deleted = true;
        --holders_[size_t(row.number)];
        // top_ drops past numbers no longer held. Deleting door 13 when doors 1 to 13 exist sets
        // top_ to 12, so 13 can be handed out again if the counter is not higher.
        while (top_ > 0 && holders_[size_t(top_)] == 0)
            --top_;
        return true;
    }
    return false;
}

int DoorBook::assign(const QString& door, const QString& key) {
    // The key is padded to 12 columns, so an empty key stores blanks.
    return setCutsLabel(door, paddedLabel(key));
}

int DoorBook::removeAssignment(const QString& door) {
    return setCutsLabel(door, kRemovedDoorCutsLabel);
}

// The door of exactly this label gets the CutsLabel: every row of it, all or none.
int DoorBook::setCutsLabel(const QString& door, const QString& cutsLabel) {
    // In batch mode every undeleted row of the label is marked, new unstored rows included. The
    // count returned is the number of rows marked.
    if (batch_) {
        int changed = 0;
        for (int index = firstOfLabel(door); index >= 0; index = rows_[size_t(index)].nextOfLabel) {
            Row& row = rows_[size_t(index)];
            if (row.deleted)
                continue;
            Held& held = this->held(row);
            held.door.cutsLabel = cutsLabel;
            held.cutsChanged = true;
            ++changed;
        }
        return changed;
    }
    QList<qint64> matching;
    for (int index = firstOfLabel(door); index >= 0; index = rows_[size_t(index)].nextOfLabel)
        if (!rows_[size_t(index)].deleted)
            matching << rows_[size_t(index)].rowId;
    // A single UPDATE needs no transaction of its own. With two or more rows, the transaction
    // makes the updates take effect all together or not at all.
    std::optional<WriteTransaction> transaction; // one door is one statement
    if (matching.size() > 1)
        transaction.emplace(db_);
    for (qint64 rowId : std::as_const(matching))
        db_.exec(QStringLiteral("UPDATE Doors SET CutsLabel = ? WHERE rowid = ?"),
                 {cutsLabel, rowId});
    if (transaction)
        transaction->commit();
    return int(matching.size());
}

DoorBook::Held& DoorBook::held(Row& row) {
    if (row.held < 0) {
        // A Held entry is created on first use. For a stored row it starts with an empty
        // DoorRecord, and only the flags set by later calls decide which of its fields finish()
        // writes.
        row.held = int(held_.size());
        held_.push_back({});
    }
    return held_[size_t(row.held)];
}

void DoorBook::finish() {
    // With no batch, or with a batch mode other than Stored, nothing is written here.
    if (batch_ != BatchWrites::Stored)
        return;
    // The stored doors' changes first: on a server the new doors hold the connection from
    // their first row to the end.
    std::unique_ptr<BulkUpdate> fields;
    std::unique_ptr<BulkUpdate> cuts;
    for (const Row& row : rows_) {
        // This pass covers stored rows that have held changes and are not deleted. New rows (rowId
        // 0) wait for the second pass.
        if (row.held < 0 || row.deleted || row.rowId == 0)
            continue;
        const Held& held = held_[size_t(row.held)];
        if (held.fieldsChanged) {
            if (!fields)
                fields = std::make_unique<BulkUpdate>(db_, QStringLiteral("Doors"),
                                                      QStringList{QStringLiteral("DoorDescription"),
                                                                  QStringLiteral("DoorLocation"),
                                                                  QStringLiteral("SystemNumber")});
            fields->addString(held.door.description);
            // Location and description are always written together because save sets both, and the
            // column order matches the BulkUpdate's field list.
            fields->addString(held.door.location);
            fields->addInteger(system_);
            fields->endRow(row.rowId);
        }
        if (held.cutsChanged) {
            if (!cuts)
                cuts = std::make_unique<BulkUpdate>(db_, QStringLiteral("Doors"),
                                                    QStringList{QStringLiteral("CutsLabel")});
            cuts->addString(held.door.cutsLabel);
            cuts->endRow(row.rowId);
        }
    }
    // Then the new doors, in the order they were added: their stored order.
    std::unique_ptr<BulkInsert> added;
    for (const Row& row : rows_) {
        // Only new rows are inserted, in rows_ order, which is the order in which save added them.
        if (row.held < 0 || row.deleted || row.rowId != 0)
            continue;
        const DoorRecord& door = held_[size_t(row.held)].door;
        if (!added)
            added = std::make_unique<BulkInsert>(
                db_, QStringLiteral("Doors"),
                QStringList{QStringLiteral("Doorid"), QStringLiteral("SystemNumber"),
                            QStringLiteral("DoorLabel"), QStringLiteral("DoorLocation"),
                            QStringLiteral("DoorDescription"), QStringLiteral("CutsLabel")});
        added->addInteger(door.doorId);
        added->addInteger(system_);
        added->addString(door.label);
        added->addString(door.location);
        added->addString(door.description);
        added->addString(door.cutsLabel);
        added->endRow();
    }
    if (added)
        added->finish();
}

} // namespace brassmark
