#include "tracking/Schedules.h"

#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "store/ReadTransaction.h"
#include "store/RowReader.h"
#include "store/Scramble.h"
#include "store/TextRules.h"
#include "tracking/Doors.h"
#include "tracking/KeyLabelImport.h"
#include "tracking/KeyUsers.h"
#include "tracking/TextViewIndex.h"
#include "users/Rights.h"

#include <QIODevice>
#include <QSqlQuery>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

namespace brassmark {

namespace {

// The whole import runs in one transaction. A dry run writes nothing: it only reads, under no
// write lock.
class ImportRun {
public:
    ImportRun(const Database& db, bool dryRun) {
        if (dryRun)
            read_.emplace(db);
        else
            write_.emplace(db);
    }
    void finish() {
        if (write_)
            write_->commit();
    }

private:
    std::optional<WriteTransaction> write_;
    std::optional<ReadTransaction> read_;
};

void checkHeader(Schedule schedule, const QStringList& header) {
    // The header names the columns; a file with other columns is some other file.
    Permissions withCuts;
    withCuts.readPrintPinning = true;
    const QStringList expected = scheduleHeader(schedule, withCuts);
    const QStringList shorter = schedule == Schedule::Keys ? expected.mid(0, 5) : expected;
    if (header != expected && header != shorter)
        throw ImportRefusal(
            1, QStringLiteral("the header must be %1%2")
                   .arg(csvLine(expected).trimmed(), schedule == Schedule::Keys
                                                         ? QStringLiteral(" (Cuts may be left out)")
                                                         : QString()));
}

// The rows of a schedule, from a table already read or from a file read as they are imported,
// each checked as it is taken: no record keeps a control character, so a row that holds one
// refuses the file, with the line and the column named. A key's description may break its
// lines, as its box does.
class ScheduleRows {
public:
    // Rows whose text was checked already are not checked again.
    enum class Text { Unchecked, Checked };
    ScheduleRows(Schedule schedule, const CsvTable& table, Text text = Text::Unchecked)
        : table_(&table), header_(table.header), checked_(text == Text::Checked) {
        start(schedule);
    }
    ScheduleRows(Schedule schedule, QIODevice& file) : reader_(std::in_place, file) {
        header_ = reader_->header();
        start(schedule);
    }
    const QStringList& header() const { return header_; }
    bool next(CsvRow& row) {
        if (table_) {
            if (index_ == table_->rows.size())
                return false;
            row = table_->rows[index_++];
            if (checked_)
                return true;
        } else if (!reader_->next(row)) {
            return false;
        }
        for (qsizetype column = 0; column < row.fields.size(); ++column)
            if (const QString code = controlCharacterCode(
                    row.fields[column],
                    column == keyDescription_ ? LineBreaks::Allowed : LineBreaks::Refused);
                !code.isEmpty())
                throw ImportRefusal(
                    row.line,
                    QStringLiteral("the %1 field holds a control character (%2), which cannot "
                                   "be stored")
                        .arg(column < header_.size() ? header_[column]
                                                     : QString::number(column + 1),
                             code));
        return true;
    }
    // Takes every row, for their checks alone.
    void checkAll() {
        CsvRow row;
        while (next(row)) {
        }
    }
    // Takes every row into a table.
    CsvTable takeAll() {
        CsvTable table{header_, {}};
        CsvRow row;
        while (next(row))
            table.rows.push_back(std::move(row));
        return table;
    }

private:
    void start(Schedule schedule) {
        checkHeader(schedule, header_);
        keyDescription_ =
            schedule == Schedule::Keys ? header_.indexOf(QStringLiteral("Description")) : -1;
    }

    const CsvTable* table_ = nullptr;
    size_t index_ = 0;
    std::optional<CsvReader> reader_;
    QStringList header_;
    bool checked_ = false;
    qsizetype keyDescription_ = -1;
};

// ---- keys

QString exportKeys(const Database& db, int system, const Permissions& permissions) {
    const bool cuts = permissions.readPrintPinning;
    const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    const int pins = header ? header->pins : 0;
    QString text = csvLine(scheduleHeader(Schedule::Keys, permissions));
    PatternReader(db, system,
                  PatternReader::Page | PatternReader::Position | PatternReader::Label |
                      PatternReader::Department | PatternReader::Description | PatternReader::Cuts)
        .orderedBy(PatternReader::Order::ByPlace)
        .forEach([&](const PatternRecord& row) {
            if (!hasLabel(row.label))
                return;
            QStringList fields{QString::number(row.page), QString::number(row.position),
                               withoutTrailingBlanks(row.label),
                               withoutTrailingBlanks(row.department),
                               withoutTrailingBlanks(row.description)};
            if (cuts)
                fields << unscrambleText(row.scrambledCuts).left(pins);
            text += csvLine(fields);
        });
    return text;
}

int readNumber(const QString& text, int line, const QString& column) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ImportRefusal(line, QStringLiteral("%1 \"%2\" is not a number").arg(column, text));
    return value;
}

ImportSummary importKeys(const Database& db, int system, ScheduleRows& rows,
                         const Permissions& permissions, bool dryRun) {
    requireRight(permissions, Action::ImportKeys);
    const bool withCuts = rows.header().size() == 6;
    if (withCuts)
        requireRight(permissions, Action::PlaceKeysByCuts);
    // The keys are read inside the import's transaction: what they are judged on is what the
    // import writes to.
    ImportRun run(db, dryRun);
    std::optional<KeyLabelImport> keys =
        KeyLabelImport::read(db, system, dryRun ? BatchWrites::DryRun : BatchWrites::Stored);
    if (!keys)
        throw Error(QStringLiteral("There is no key system %1.").arg(system));

    ImportSummary summary;
    CsvRow row;
    while (rows.next(row)) {
        const QStringList& f = row.fields;
        const QString label = f[2].trimmed();
        if (!hasLabel(label))
            throw ImportRefusal(row.line, QStringLiteral("the key has no label"));
        if (label.size() > kLabelWidth)
            throw ImportRefusal(row.line,
                                QStringLiteral("the label \"%1\" is longer than %2 characters")
                                    .arg(label)
                                    .arg(kLabelWidth));
        if (f[4].size() > kDescriptionLength)
            throw ImportRefusal(row.line, QStringLiteral("the description is longer than %1 "
                                                         "characters")
                                              .arg(kDescriptionLength));
        const QString cuts = withCuts ? f[5].trimmed() : QString();
        int page = 0;
        int position = 0;
        if (!f[0].trimmed().isEmpty() || !f[1].trimmed().isEmpty() || cuts.isEmpty()) {
            page = readNumber(f[0], row.line, QStringLiteral("PageNumber"));
            position = readNumber(f[1], row.line, QStringLiteral("Position"));
        } else {
            const std::optional<KeyLabelImport::Place> place = keys->placeOfCuts(cuts);
            if (!place)
                throw ImportRefusal(
                    row.line, QStringLiteral("no key of the system has the cuts %1").arg(cuts));
            page = place->page;
            position = place->position;
        }
        const std::optional<KeyLabelImport::Shown> cell = keys->cell(page, position);
        if (!cell)
            throw ImportRefusal(
                row.line,
                QStringLiteral("there is no key at page %1, position %2").arg(page).arg(position));
        if (!cuts.isEmpty() && cell->cuts.left(keys->pins()) != cuts.left(keys->pins()))
            throw ImportRefusal(row.line,
                                QStringLiteral("the key at page %1, position %2 does not have the "
                                               "cuts %3")
                                    .arg(page)
                                    .arg(position)
                                    .arg(cuts));

        const QString department = departmentName(f[3].trimmed());
        const QString description = withoutTrailingBlanks(f[4]);
        if (sameLabel(cell->label, label) &&
            withoutTrailingBlanks(cell->department) == department &&
            withoutTrailingBlanks(cell->description) == description) {
            ++summary.unchanged;
            continue;
        }
        const bool relabelled = !hasLabel(cell->label);
        if (keys->save(page, position, label, department, description) ==
            KeyLabelImport::Outcome::LabelTaken)
            throw ImportRefusal(
                row.line, QStringLiteral("the label \"%1\" belongs to another key").arg(label));
        ++(relabelled ? summary.added : summary.updated);
    }
    keys->finish();
    run.finish();
    return summary;
}

// ---- doors

// The labels of the keys of the system, read once for the labels a file names: every labelled
// key, masters included (the key list's), or only those a door may be keyed to (a change key).
// SQL leaves out keys without a label; hasLabel and the cell positions decide, as they do for
// the lists.
enum class KeysNamed { Labelled, Keyable };

LabelSet labelsOfKeys(const Database& db, int system, KeysNamed keys) {
    const bool keyable = keys == KeysNamed::Keyable;
    LabelSet labels;
    labels.reserve(30000);
    PatternReader reader(db, system, PatternReader::Label | PatternReader::Position);
    reader.labelledOnly().orderedBy(PatternReader::Order::Any);
    if (keyable)
        reader.changeKeysOnly();
    reader.forEach([&labels](const PatternRecord& row) {
        if (hasLabel(row.label) && isCellPosition(row.position))
            labels.insert(row.label);
    });
    return labels;
}

LabelSet keyableLabels(const Database& db, int system) {
    return labelsOfKeys(db, system, KeysNamed::Keyable);
}

QString exportDoors(const Database& db, int system) {
    QString text = csvLine(scheduleHeader(Schedule::Doors, {}));
    for (const DoorRecord& door : listedDoors(db, system))
        text +=
            csvLine({door.label, door.location, door.description,
                     hasLabel(door.cutsLabel) ? withoutTrailingBlanks(door.cutsLabel) : QString()});
    return text;
}

ImportSummary importDoors(const Database& db, int system, ScheduleRows& rows,
                          const Permissions& permissions, bool dryRun) {
    requireRight(permissions, Action::ImportDoors);
    ImportRun run(db, dryRun);
    const LabelSet keyable = keyableLabels(db, system);
    // What each door holds now, to tell changed rows from unchanged ones: the first door of
    // each label (labels are matched whole), found by its label as the record holds it.
    std::deque<DoorRecord> doors;
    TextViewIndex doorIndex;
    for (DoorRecord& door : doorRecords(db, system))
        if (doorIndex.value(door.label) < 0) {
            doors.push_back(std::move(door));
            doorIndex[doors.back().label] = int(doors.size() - 1);
        }
    ImportSummary summary;
    DoorBook book(db, system, dryRun ? BatchWrites::DryRun : BatchWrites::Stored);
    int counter = 0;
    CsvRow row;
    while (rows.next(row)) {
        const QStringList& f = row.fields;
        const QString& label = f[0];
        const QString key = f[3].trimmed();
        if (!key.isEmpty() && !keyable.contains(key))
            throw ImportRefusal(row.line, QStringLiteral("\"%1\" is not a keyable key of the "
                                                         "system (a change key with that label)")
                                              .arg(key));
        const int at = doorIndex.value(label);
        const DoorRecord* before = at >= 0 ? &doors[size_t(at)] : nullptr;
        const bool known = before != nullptr;
        const bool keyChanges = known ? !sameLabel(before->cutsLabel, key) : !key.isEmpty();
        if (keyChanges)
            requireRight(permissions, Action::KeyDoorsByImport);
        if (known && before->location == f[1] && before->description == f[2] && !keyChanges) {
            ++summary.unchanged;
            continue;
        }
        SavedDoor saved;
        try {
            saved = book.save({label, f[1], f[2]}, counter);
        } catch (const DoorError& error) {
            throw ImportRefusal(row.line, error.message());
        }
        if (!known)
            doorIndex[doors.emplace_back(DoorRecord{0, label, {}, {}, {}}).label] =
                int(doors.size() - 1);
        DoorRecord& now = known ? doors[size_t(at)] : doors.back();
        now.location = f[1];
        now.description = f[2];
        if (!saved.added && !keyChanges) {
            ++summary.updated;
            continue;
        }
        if (keyChanges) {
            if (key.isEmpty())
                book.removeAssignment(label);
            else
                book.assign(label, key);
            now.cutsLabel = key.isEmpty() ? kRemovedDoorCutsLabel : paddedLabel(key);
        } else if (saved.added) {
            now.cutsLabel = kNewDoorCutsLabel;
        }
        ++(saved.added ? summary.added : summary.updated);
    }
    book.finish();
    run.finish();
    return summary;
}

// ---- key users

// Texts met, each held once, compactly enough for the million rows a file may bring: their UTF-8
// one after another in blocks, found through a table of their places and hashes.
class TextSet {
public:
    // Adds the text made of the parts one after another; false when it is there already.
    bool insert(std::initializer_list<QStringView> parts) {
        // Made in one buffer that the next text reuses: a text met again costs no memory.
        qsizetype most = 0;
        for (const QStringView part : parts)
            most += encoder_.requiredSpace(part.size());
        utf8_.resize(most);
        char* end = utf8_.data();
        for (const QStringView part : parts)
            end = encoder_.appendToBuffer(end, part);
        const QByteArrayView utf8(utf8_.constData(), end - utf8_.constData());
        // FNV-1a: cheaper than QHash's for short texts, and as good for a table of places.
        quint64 h = 14695981039346656037ull;
        for (const char c : utf8) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        const auto hash = quint32(h ^ (h >> 32));
        if (slots_.empty() || (count_ + 1) * 10 > slots_.size() * 7)
            grow();
        Slot& slot = slots_[place(utf8, hash)];
        if (slot.at != 0)
            return false;
        // Each text whole in one block; a new block when the last has no room for it.
        const qsizetype need = qsizetype(sizeof(quint32)) + utf8.size();
        if (blocks_.empty() || blocks_.back().size() + need > kBlockBytes) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlockBytes, need));
        }
        QByteArray& block = blocks_.back();
        const quint64 at =
            quint64(blocks_.size() - 1) * quint64(kBlockBytes) + quint64(block.size());
        if (at + 1 >= UINT32_MAX)
            throw Error(QStringLiteral("The file holds too many texts to compare."));
        slot = {hash, quint32(at + 1)};
        const quint32 length = quint32(utf8.size());
        block.append(reinterpret_cast<const char*>(&length), sizeof length);
        block.append(utf8);
        ++count_;
        return true;
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 at = 0; // 1 + the text's place in the blocks; 0 for an empty slot
    };
    QByteArrayView textAt(quint32 at) const {
        const char* const text =
            blocks_[(at - 1) / kBlockBytes].constData() + (at - 1) % kBlockBytes;
        quint32 length = 0;
        std::memcpy(&length, text, sizeof length);
        return QByteArrayView(text + sizeof length, length);
    }
    // The slot that holds the text, or the empty one it would take.
    std::size_t place(QByteArrayView utf8, quint32 hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.at == 0 || (slot.hash == hash && textAt(slot.at) == utf8))
                return i;
        }
    }
    void grow() {
        std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.at == 0)
                continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].at != 0)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    // The texts, each after its length, in blocks that are never moved: a million texts take
    // their own bytes and no more, where one growing array would be copied whole, twice its
    // size, as it grows.
    static constexpr qsizetype kBlockBytes = 4 << 20;
    std::vector<QByteArray> blocks_;
    std::vector<Slot> slots_; // a power of two of them, at most 70% taken
    std::size_t count_ = 0;
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray utf8_;
};

QString exportUsers(const Database& db, int system) {
    QString text = csvLine(scheduleHeader(Schedule::Users, {}));
    QSqlQuery rows = db.exec(QStringLiteral("SELECT Lastname, Firstname, Department FROM KeyUsers "
                                            "WHERE SystemNumber = ? ORDER BY UserID, rowid"),
                             {system});
    while (rows.next())
        text +=
            csvLine({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()});
    return text;
}

ImportSummary importUsers(const Database& db, int system, ScheduleRows& rows,
                          const Permissions& permissions, bool dryRun) {
    requireRight(permissions, Action::ImportUsers);
    ImportSummary summary;
    ImportRun run(db, dryRun);
    TextSet known;
    for (const QString& entry : storedUserEntries(db, system))
        known.insert({entry});
    KeyUserBook book(db, system, dryRun ? BatchWrites::DryRun : BatchWrites::Stored);
    CsvRow row;
    while (rows.next(row)) {
        const QStringList& f = row.fields;
        // A user already recorded (the same names and department) is not added twice, so that
        // a schedule can be imported again.
        // The entry, as userEntry makes it: "Lastname Firstname - Department".
        if (!known.insert({f[0], u" ", f[1], u" - ", book.storedDepartment(f[2])})) {
            ++summary.unchanged;
            continue;
        }
        try {
            book.add({f[0], f[1], f[2]});
        } catch (const KeyUserRefused& refusal) {
            throw ImportRefusal(row.line, refusal.message());
        }
        ++summary.added;
    }
    book.finish();
    run.finish();
    return summary;
}

// ---- issued units

QString exportUnits(const Database& db, int system) {
    QString text = csvLine(scheduleHeader(Schedule::Units, {}));
    QHash<QString, QStringList> holders; // padded key + unit ID -> holders, stored order
    QSqlQuery assigned = db.exec(QStringLiteral("SELECT KeyID, UnitID, UserID FROM UsertoUnit "
                                                "WHERE SystemNumber = ? ORDER BY UTUID, rowid"),
                                 {system});
    while (assigned.next())
        holders[paddedLabel(assigned.value(0).toString()) + assigned.value(1).toString()]
            << assigned.value(2).toString();
    QSqlQuery units = db.exec(QStringLiteral("SELECT KeyID, UnitID FROM KeyUnit WHERE "
                                             "SystemNumber = ? ORDER BY UnitIDNumber, rowid"),
                              {system});
    while (units.next()) {
        const QString key = units.value(0).toString();
        const QString unit = units.value(1).toString();
        const QStringList held = holders.value(paddedLabel(key) + unit, {QString()});
        for (const QString& holder : held)
            text += csvLine({withoutTrailingBlanks(key), unit, holder});
    }
    return text;
}

namespace {

// The key users a holder given as "Lastname Firstname" may name, as the ledger's holder filter
// takes it (holderMatches): read once, when a file first names a holder so.
class HoldersByName {
public:
    HoldersByName(const Database& db, int system) : db_(db), system_(system) {}

    // The entries of the users the name names, without regard to case.
    QStringList named(const QString& name) {
        if (!byName_) {
            byName_.emplace();
            const QString separator = QStringLiteral(" - ");
            for (const QString& entry : storedUserEntries(db_, system_))
                for (qsizetype at = entry.indexOf(separator); at > 0;
                     at = entry.indexOf(separator, at + 1))
                    (*byName_)[entry.left(at).toCaseFolded()] << entry.left(kAssignedUserLength);
        }
        return byName_->value(name.trimmed().toCaseFolded());
    }

private:
    const Database& db_;
    int system_;
    std::optional<QHash<QString, QStringList>> byName_;
};

} // namespace

ImportSummary importUnits(const Database& db, int system, ScheduleRows& rows,
                          const Permissions& permissions, bool dryRun, const LedgerStamp& by) {
    requireRight(permissions, Action::ImportUnits);
    ImportRun run(db, dryRun);
    const LabelSet keys = labelsOfKeys(db, system, KeysNamed::Labelled);
    const QString imported = QStringLiteral("imported");
    const LedgerStamp stamp{by.account, by.clock, ledgerNote(imported, by.note)};
    ImportSummary summary;
    UnitBook book(db, system, dryRun ? BatchWrites::DryRun : BatchWrites::Stored);
    HoldersByName byName(db, system);
    CsvRow row;
    while (rows.next(row)) {
        const QStringList& f = row.fields;
        const QString key = f[0].trimmed();
        QString holder = f[2];
        if (!hasLabel(key) || !keys.contains(key))
            throw ImportRefusal(row.line,
                                QStringLiteral("the system has no key labelled \"%1\"").arg(key));
        // A holder may be given by name alone when the name is one key user's.
        const bool namesUser = !holder.isEmpty() && book.namesUser(holder);
        if (!holder.isEmpty() && !namesUser) {
            const QStringList named = byName.named(holder);
            if (named.size() > 1)
                throw ImportRefusal(row.line,
                                    QStringLiteral("\"%1\" names %2 key users; give the holder "
                                                   "as \"Lastname Firstname - Department\"")
                                        .arg(holder)
                                        .arg(named.size()));
            if (named.size() == 1)
                holder = named.first();
        }
        if (!holder.isEmpty() && !namesUser && !book.namesUser(holder))
            throw ImportRefusal(row.line, QStringLiteral("there is no key user \"%1\"; import "
                                                         "the key users first")
                                              .arg(holder));
        bool changed = false;
        try {
            changed = book.issue(key, f[1], stamp) == IssueOutcome::Issued;
            if (!holder.isEmpty())
                changed = book.assign(key, f[1], holder, stamp) || changed;
        } catch (const UnitHeld& held) {
            // A schedule records no returns: a second holder for a held unit is refused.
            throw ImportRefusal(
                row.line, QStringLiteral("unit %1 of key %2 is held by \"%3\"; a unit has "
                                         "one holder at a time (record its return first)")
                              .arg(f[1], key, held.holders().join(QStringLiteral("\" and \""))));
        } catch (const KeyUserRefused& refusal) {
            throw ImportRefusal(row.line, refusal.message());
        }
        ++(changed ? summary.added : summary.unchanged);
    }
    book.finish();
    run.finish();
    return summary;
}

} // namespace

std::optional<Schedule> scheduleNamed(const QString& name) {
    for (Schedule s : {Schedule::Keys, Schedule::Doors, Schedule::Users, Schedule::Units})
        if (scheduleName(s) == name)
            return s;
    return std::nullopt;
}

QString scheduleName(Schedule schedule) {
    switch (schedule) {
    case Schedule::Keys: return QStringLiteral("keys");
    case Schedule::Doors: return QStringLiteral("doors");
    case Schedule::Users: return QStringLiteral("users");
    case Schedule::Units: return QStringLiteral("units");
    }
    return {};
}

QStringList scheduleHeader(Schedule schedule, const Permissions& permissions) {
    switch (schedule) {
    case Schedule::Keys: {
        QStringList header{QStringLiteral("PageNumber"), QStringLiteral("Position"),
                           QStringLiteral("Label"), QStringLiteral("Department"),
                           QStringLiteral("Description")};
        if (permissions.readPrintPinning)
            header << QStringLiteral("Cuts");
        return header;
    }
    case Schedule::Doors:
        return {QStringLiteral("DoorLabel"), QStringLiteral("DoorLocation"),
                QStringLiteral("DoorDescription"), QStringLiteral("KeyLabel")};
    case Schedule::Users:
        return {QStringLiteral("Lastname"), QStringLiteral("Firstname"),
                QStringLiteral("Department")};
    case Schedule::Units:
        return {QStringLiteral("KeyID"), QStringLiteral("UnitID"), QStringLiteral("Holder")};
    }
    return {};
}

QString exportSchedule(const Database& db, int system, Schedule schedule,
                       const Permissions& permissions) {
    requireRight(permissions, Action::ExportSchedule);
    switch (schedule) {
    case Schedule::Keys: return exportKeys(db, system, permissions);
    case Schedule::Doors: return exportDoors(db, system);
    case Schedule::Users: return exportUsers(db, system);
    case Schedule::Units: return exportUnits(db, system);
    }
    return {};
}

namespace {

ImportSummary importRows(const Database& db, int system, Schedule schedule, ScheduleRows& rows,
                         const Permissions& permissions, bool dryRun, const LedgerStamp& by) {
    switch (schedule) {
    case Schedule::Keys: return importKeys(db, system, rows, permissions, dryRun);
    case Schedule::Doors: return importDoors(db, system, rows, permissions, dryRun);
    case Schedule::Users: return importUsers(db, system, rows, permissions, dryRun);
    case Schedule::Units: return importUnits(db, system, rows, permissions, dryRun, by);
    }
    return {};
}

} // namespace

void checkScheduleFile(Schedule schedule, QIODevice& file) {
    ScheduleRows(schedule, file).checkAll();
}

ImportSummary importSchedule(const Database& db, int system, Schedule schedule,
                             const CsvTable& table, const Permissions& permissions, bool dryRun,
                             const LedgerStamp& by) {
    // The text of every row is checked before the database is touched.
    ScheduleRows(schedule, table).checkAll();
    ScheduleRows rows(schedule, table);
    return importRows(db, system, schedule, rows, permissions, dryRun, by);
}

ImportSummary importSchedule(const Database& db, int system, Schedule schedule, QIODevice& file,
                             const Permissions& permissions, bool dryRun, const LedgerStamp& by) {
    ScheduleRows rows(schedule, file);
    return importRows(db, system, schedule, rows, permissions, dryRun, by);
}

std::optional<CheckedSchedule> readScheduleFile(Schedule schedule, QIODevice& file,
                                                qint64 keptBytes) {
    // A device of no known size (a pipe) is not kept: it could be of any size.
    const bool kept = !file.isSequential() && file.size() - file.pos() <= keptBytes;
    ScheduleRows rows(schedule, file);
    if (!kept) {
        rows.checkAll();
        return std::nullopt;
    }
    return CheckedSchedule(schedule, rows.takeAll());
}

ImportSummary importSchedule(const Database& db, int system, const CheckedSchedule& file,
                             const Permissions& permissions, bool dryRun, const LedgerStamp& by) {
    ScheduleRows rows(file.schedule(), file.table(), ScheduleRows::Text::Checked);
    return importRows(db, system, file.schedule(), rows, permissions, dryRun, by);
}

} // namespace brassmark
