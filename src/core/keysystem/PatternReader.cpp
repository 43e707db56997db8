/*
 * Builds and runs one SELECT on the Patterns table from the calls made on a PatternReader. Each
 * filter method adds a condition with ? marks and appends its bind values in the same order, so
 * conditions and binds must stay in step. forEach then puts the statement together: the columns
 * the mask names, the system number, every condition joined by AND, the order, and any limit. It
 * copies each result column back into one reused PatternRecord. rows and first are built on
 * forEach, and the two free functions run their own single queries.
 */
#include "keysystem/PatternReader.h"

#include "keysystem/LabelText.h"
#include "keysystem/SystemLayout.h"
#include "store/RowReader.h"

#include <QSqlQuery>

namespace brassmark {

namespace {

struct ColumnName {
    PatternReader::Column column;
    const char* name;
};
// This order fixes the order of the SELECT's columns; forEach records the same order in `read`, so
// result index i always matches the field it fills.
constexpr ColumnName kColumns[] = {
    {PatternReader::RowId, "rowid"},           {PatternReader::Page, "PageNumber"},
    {PatternReader::Position, "Position"},     {PatternReader::Cuts, "Cuts"},
    {PatternReader::Master, "Master"},         {PatternReader::Label, "Label"},
    {PatternReader::Department, "Department"}, {PatternReader::Description, "Description"},
};

} // namespace

PatternReader::PatternReader(const Database& db, int system, unsigned columns)
    : db_(db), system_(system), columns_(columns) {}

PatternReader& PatternReader::onPage(int page) {
    conditions_ << QStringLiteral("PageNumber = ?");
    binds_ << page;
    return *this;
}

PatternReader& PatternReader::labelledOnly() {
    // A label counts as present only when it is non-empty and its first character is not a blank,
    // so a label padded with blanks alone is treated as unlabelled.
    conditions_ << QStringLiteral("Label <> '' AND substr(Label, 1, 1) <> ' '");
    return *this;
}

PatternReader& PatternReader::inCells() {
    // kCellCount is bound rather than written into the text, so the upper bound stays exclusive:
    // positions 0 up to kCellCount - 1.
    conditions_ << QStringLiteral("Position >= 0 AND Position < ?");
    binds_ << kCellCount;
    return *this;
}

PatternReader& PatternReader::changeKeysOnly() {
    conditions_ << QStringLiteral("Master = 0 AND Position >= 0 AND Position < ?");
    binds_ << kCellCount;
    return *this;
}

// Adds one ? mark per position and binds the positions in the same order, which keeps them aligned
// with any binds added earlier.
PatternReader& PatternReader::atPositions(const std::vector<int>& positions) {
    QStringList marks;
    for (const int position : positions) {
        marks << QStringLiteral("?");
        binds_ << position;
    }
    conditions_ << QStringLiteral("Position IN (%1)").arg(marks.join(QStringLiteral(", ")));
    return *this;
}

PatternReader& PatternReader::withKeyLabel(const QString& label) {
    // Both sides are cut to kLabelWidth columns and lose their trailing blanks. A stored label
    // that holds "A1" in its first kLabelWidth columns, with text after them, therefore matches
    // the argument "A1".
    conditions_ << QStringLiteral("rtrim(substr(Label, 1, %1)) = ?").arg(kLabelWidth);
    binds_ << withoutTrailingBlanks(label.left(kLabelWidth));
    return *this;
}

PatternReader& PatternReader::labelBeginningWith(const QString& stem) {
    // The stem is bound twice: once for length() and once for the comparison.
    conditions_ << QStringLiteral("substr(Label, 1, length(?)) = ?");
    binds_ << stem << stem;
    return *this;
}

PatternReader& PatternReader::orderedBy(Order order) {
    order_ = order;
    return *this;
}

PatternReader& PatternReader::limitedTo(int rows) {
    limit_ = rows;
    return *this;
}

PatternReader& PatternReader::failing(const QString& what) {
    what_ = what;
    return *this;
}

void PatternReader::forEach(const std::function<void(const PatternRecord&)>& each) const {
    QStringList names;
    std::vector<Column> read;
    for (const ColumnName& c : kColumns)
        if (columns_ & c.column) {
            names << QLatin1StringView(c.name);
            read.push_back(c.column);
        }
    // With no column asked for, rowid is still selected so the statement stays valid, and `read`
    // stays empty, so each record passed keeps its defaults.
    if (names.isEmpty())
        names << QStringLiteral("rowid");
    QString sql = QStringLiteral("SELECT %1 FROM Patterns WHERE SystemNumber = ?")
                      .arg(names.join(QStringLiteral(", ")));
    for (const QString& condition : conditions_)
        sql += QStringLiteral(" AND ") + condition;
    switch (order_) {
    case Order::Stored: sql += QStringLiteral(" ORDER BY rowid"); break;
    case Order::ByLabel: sql += QStringLiteral(" ORDER BY Label, rowid"); break;
    case Order::ByPlace: sql += QStringLiteral(" ORDER BY PageNumber, Position, rowid"); break;
    case Order::ByPosition: sql += QStringLiteral(" ORDER BY Position, rowid"); break;
    case Order::LastStored: sql += QStringLiteral(" ORDER BY rowid DESC"); break;
    case Order::Any: break;
    }
    // A limit of 0 or less leaves the row count unlimited.
    if (limit_ > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit_);
    // The system number goes first because its ? comes before every condition's marks.
    QVariantList binds{system_};
    binds += binds_;
    RowReader query(db_, sql, binds,
                    what_.isEmpty() ? QStringLiteral("cannot read the keys") : what_);
    // The row is reused: a text the row before held too (the blanks of unlabelled keys) is
    // shared rather than copied again.
    PatternRecord row;
    while (query.next()) {
        for (int i = 0; i < int(read.size()); ++i) {
            switch (read[size_t(i)]) {
            case RowId: row.rowId = query.number(i); break;
            case Page: row.page = int(query.number(i)); break;
            case Position: row.position = int(query.number(i)); break;
            case Cuts: row.scrambledCuts = query.bytes(i); break;
            case Master: row.master = query.number(i) != 0; break;
            case Label: row.label = query.text(i, row.label); break;
            case Department: row.department = query.text(i, row.department); break;
            case Description: row.description = query.text(i, row.description); break;
            }
        }
        each(row);
    }
}

std::vector<PatternRecord> PatternReader::rows() const {
    std::vector<PatternRecord> rows;
    forEach([&rows](const PatternRecord& row) { rows.push_back(row); });
    return rows;
}

std::optional<PatternRecord> PatternReader::first() const {
    std::optional<PatternRecord> found;
    // The limit is set on a copy, so this reader keeps its own limit.
    PatternReader once = *this;
    once.limit_ = 1;
    once.forEach([&found](const PatternRecord& row) { found = row; });
    return found;
}

bool hasPatterns(const Database& db, int system) {
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM Patterns WHERE SystemNumber = ?)"), {system});
    // EXISTS always yields one row holding 0 or 1.
    return query.next() && query.value(0).toBool();
}

int lastPatternPage(const Database& db, int system) {
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT MAX(PageNumber) FROM Patterns WHERE SystemNumber = ?"), {system});
    // MAX over no rows yields NULL, which toInt turns into 0.
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace brassmark
