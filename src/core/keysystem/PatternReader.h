#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace brassmark {

// One row of the Patterns table: a key of a system, at its page and position. Only the columns
// a reader asked for are filled.
struct PatternRecord {
    qint64 rowId = 0;
    int page = 0;
    int position = 0;
    QByteArray scrambledCuts; // as stored; unscrambleText gives the cuts
    bool master = false;
    QString label;
    QString department;
    QString description;
};

// The one reader of the Patterns table: every part of the program that reads a system's keys
// names the columns it needs, the rows it wants and their order here, so that the table's rules
// (which rows are labelled, which are change keys, what a key label matches) are written once.
//
//     PatternReader(db, system, PatternReader::Label | PatternReader::Description)
//         .labelledOnly()
//         .orderedBy(PatternReader::Order::ByLabel)
//         .forEach([&](const PatternRecord& row) { ... });
//
// Reading throws DatabaseError (with the words given to `failing`, when given).
class PatternReader {
public:
    enum Column : unsigned {
        RowId = 1u << 0,
        Page = 1u << 1,
        Position = 1u << 2,
        Cuts = 1u << 3,
        Master = 1u << 4,
        Label = 1u << 5,
        Department = 1u << 6,
        Description = 1u << 7,
    };
    enum class Order {
        Stored,     // as the rows were stored
        ByLabel,    // by label, rows of the same label as stored
        ByPlace,    // by page, then position
        ByPosition, // by position (one page's rows)
        LastStored, // the row stored last first
        Any,        // whatever order the store finds them in (a lookup)
    };

    PatternReader(const Database& db, int system, unsigned columns);

    // Only the rows of one page.
    PatternReader& onPage(int page);
    // Only keys with a label: not empty and not beginning with a blank.
    PatternReader& labelledOnly();
    // Only the cells of the pages (no angle or control-key row).
    PatternReader& inCells();
    // Only change keys: the cells of a page, no level master.
    PatternReader& changeKeysOnly();
    // Only the rows at one of these positions (the special rows, for example).
    PatternReader& atPositions(const std::vector<int>& positions);
    // Only the key labelled `label`, compared as key labels are: on their first 12 columns,
    // without the blanks at the end.
    PatternReader& withKeyLabel(const QString& label);
    // Only the rows whose label begins with `stem`.
    PatternReader& labelBeginningWith(const QString& stem);
    PatternReader& orderedBy(Order order);
    PatternReader& limitedTo(int rows);
    // The words of the DatabaseError when the rows cannot be read ("cannot read the keys").
    PatternReader& failing(const QString& what);

    // Every row asked for, in order; the row passed is reused for the next one.
    void forEach(const std::function<void(const PatternRecord&)>& each) const;
    std::vector<PatternRecord> rows() const;
    std::optional<PatternRecord> first() const;

private:
    const Database& db_;
    int system_;
    unsigned columns_;
    QStringList conditions_;
    QVariantList binds_;
    Order order_ = Order::Stored;
    int limit_ = 0;
    QString what_;
};

// Whether the system has any key.
bool hasPatterns(const Database& db, int system);
// The system's last page; 0 when it has no key.
int lastPatternPage(const Database& db, int system);

} // namespace brassmark
