/*
 * Stores a new key system in one write transaction. After the rights check, it picks a system
 * number that neither KeySystem nor the key ledger has used. It writes the KeySystem row with
 * depth numbers taken either from the entries' boxes or from a parsed bitting array, then streams
 * every generated Patterns row, plus any special row, into a bulk insert. One lambda chooses
 * between the array generator and the parameter generator, so an optional progress pass can count
 * the rows before the storing pass. Every Error raised inside reaches the caller as a
 * GenerationError.
 */
#include "create/GenerateSystem.h"

#include "create/Checks.h"
#include "create/Patterns.h"
#include "store/BulkInsert.h"
#include "store/Scramble.h"
#include "users/Rights.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

namespace brassmark {

namespace {

// Blank fixed-width values for the Label, Department and Description columns of each new pattern;
// only the special row is given another label.
const QByteArray kNoLabel(20, ' ');
const QByteArray kNoDepartment(34, ' ');
const QByteArray kNoDescription(80, ' ');

// Patterns rows go through the store's bulk insert: QtSql costs more than the whole rest of
// generation for the 27,000 rows of a 7-pin system.
const QStringList kPatternColumns = {QStringLiteral("SystemNumber"), QStringLiteral("PageNumber"),
                                     QStringLiteral("Position"),     QStringLiteral("Cuts"),
                                     QStringLiteral("Master"),       QStringLiteral("Label"),
                                     QStringLiteral("Department"),   QStringLiteral("Description")};

// Appends the row's eight values in the order of kPatternColumns; only the cut text is scrambled,
// and the label and both blank fields are stored as text.
void addPattern(BulkInsert& patterns, int system, const PatternRow& row, const QByteArray& label) {
    const QByteArray cuts = scrambleText(row.cutText);
    patterns.addInteger(system);
    patterns.addInteger(row.page);
    patterns.addInteger(row.position);
    patterns.addBlob(cuts);
    patterns.addInteger(row.master ? 1 : 0);
    patterns.addText(label);
    patterns.addText(kNoDepartment);
    patterns.addText(kNoDescription);
    patterns.endRow();
}

int nextSystemNumber(const Database& db) {
    QSqlQuery last =
        db.exec(QStringLiteral("SELECT SystemId FROM KeySystem ORDER BY rowid DESC LIMIT 1"));
    const int next = last.next() ? last.value(0).toInt() + 1 : 1;
    // The key ledger keeps the events of deleted systems under their numbers: a new system
    // never takes such a number, or it would show their history as its own.
    QSqlQuery recorded = db.exec(QStringLiteral("SELECT MAX(SystemNumber) FROM KeyLedger"));
    // The base is the last inserted row by rowid, not the largest SystemId, and an empty table
    // starts at 1. For example, last SystemId 4 and ledger maximum 7 give 8; an empty ledger makes
    // MAX null and leaves 5.
    return recorded.next() && !recorded.value(0).isNull()
               ? std::max(next, recorded.value(0).toInt() + 1)
               : next;
}

// The numbers the KeySystem row keeps of the system's depths, as texts.
struct KeySystemNumbers {
    QString minimum, maximum, pins, increment;
};

KeySystemNumbers numbersOf(const CreateEntries& entries) {
    return {plainNumberText(entries.minimumPin), plainNumberText(entries.maximumPin),
            plainNumberText(entries.numberOfPins), plainNumberText(entries.increment)};
}

// An array has no one increment; its smallest and largest depths, master cuts among them, stand
// for the range.
KeySystemNumbers numbersOf(const BittingArray& array) {
    // Starts from the widest single-digit bounds so that any depth narrows them. Chambers with
    // depths 0,4,8 (master 2) and 1,5,9 (master 3) give 0 and 9; the increment is stored empty.
    int lowest = 9;
    int highest = 0;
    for (int chamber = 0; chamber < array.chamberCount(); ++chamber) {
        std::vector<int> depths = array.chambers[size_t(chamber)].depths;
        depths.push_back(array.masterCut(chamber));
        lowest = std::min(lowest, *std::min_element(depths.cbegin(), depths.cend()));
        highest = std::max(highest, *std::max_element(depths.cbegin(), depths.cend()));
    }
    return {QString::number(lowest), QString::number(highest),
            QString::number(array.chamberCount()), QString()};
}

// Empty array text means a depth-range system; otherwise the array is parsed with the safety
// factor rounded the same way the generator reads it.
std::optional<BittingArray> arrayOf(const CreateEntries& entries) {
    if (entries.bittingArray.isEmpty())
        return std::nullopt;
    return parseBittingArray(entries.masterKey, entries.bittingArray, entries.progressionOrder,
                             roundedValue(entries.safetyFactor));
}

} // namespace

GenerationError::GenerationError(QString detail)
    : Error(QStringLiteral("There has been an error in Creation Process")),
      detail_(std::move(detail)) {}

bool hasKeySystems(const Database& db) {
    return db.exec(QStringLiteral("SELECT 1 FROM KeySystem LIMIT 1")).next();
}

QString specialRowLabel() { return QStringLiteral("\u00e9ZZZZZZ\u00e9"); }

int generateSystem(const Database& db, const CreateEntries& entries,
                   const GenerationProgress& progress) {
    // The rights check runs before the transaction opens, so a refused user starts no write.
    require(db, Action::CreateSystem);
    try {
        WriteTransaction transaction(db);
        const int system = nextSystemNumber(db);
        const PatternParams params = patternParams(entries, system);
        const std::optional<BittingArray> array = arrayOf(entries);
        const KeySystemNumbers numbers = array ? numbersOf(*array) : numbersOf(entries);
        // Systems without an array store SQL NULL, typed as a string, in the BittingArray and
        // ProgressionOrder columns.
        db.exec(
            QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName, Address, LockBrand, "
                           "minimumpin, MaximumPin, SafetyFactor, NumberOfPins, PinIncrement, "
                           "MasterKey, BittingArray, ProgressionOrder) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {system, entries.systemName, entries.systemAddress, entries.lockBrand, numbers.minimum,
             numbers.maximum, plainNumberText(entries.safetyFactor), numbers.pins,
             numbers.increment, scrambleText(entries.masterKey),
             array ? QVariant(bittingArrayText(*array)) : QVariant(QMetaType::fromType<QString>()),
             array ? QVariant(progressionOrderText(*array))
                   : QVariant(QMetaType::fromType<QString>())});

        {
            auto generate = [&](const std::function<void(const PatternRow&)>& sink) {
                return array ? generatePatterns(*array, system, sink)
                             : generatePatterns(params, sink);
            };
            // With a progress callback the rows are generated twice: once only counting them for
            // the total, then again for storing, so both passes must yield the same rows.
            int total = 0;
            if (progress) // counting costs a fraction of storing
                generate([&](const PatternRow&) { ++total; });
            int done = 0;
            BulkInsert patterns(db, QStringLiteral("Patterns"), kPatternColumns);
            const int lastPage = generate([&](const PatternRow& row) {
                addPattern(patterns, system, row, kNoLabel);
                // done counts rows handed to the bulk insert, so after the 2048th row the callback
                // gets (2048, total); without a callback nothing is flushed early.
                if (progress && ++done % 1024 == 0) {
                    patterns.flush(); // the report may read the database
                    progress(done, total);
                }
            });
            // The special row uses the last page number returned by generation and is added after
            // every generated row, with the special label instead of blanks.
            if (const auto special = specialRow(entries.type, entries.angleValues,
                                                entries.controlKey, system, lastPage))
                addPattern(patterns, system, *special, specialRowLabel().toUtf8());
            patterns.finish();
        }
        transaction.commit();
        return system;
    } catch (const GenerationError&) {
        throw;
    } catch (const DatabaseError& error) {
        throw GenerationError(error.cause()); // told with the file's name by the caller
    } catch (const Error& error) {
        throw GenerationError(error.message());
    }
}

} // namespace brassmark
