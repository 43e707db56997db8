#pragma once

#include "store/Database.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace brassmark {

// A SELECT over one table: the text (with ? for bound values) and the values.
struct Statement {
    QString table;
    QString sql; // selects "rowid, *" so that rows can be written back
    QVariantList binds;
};

// The rows of a table or statement, held in memory, with a current row. Changes are written to
// the file at once (update, deleteCurrent); a row added or deleted here is seen by record sets
// opened afterwards. Field names are matched without regard to case.
class RecordSet {
public:
    // The whole table in stored (insertion) order.
    static RecordSet table(const Database& db, const QString& table);
    static RecordSet select(const Database& db, const Statement& statement);

    bool isEmpty() const { return rows_.empty(); }
    int count() const { return int(rows_.size()); }
    bool atEnd() const { return current_ >= rows_.size(); }
    void moveFirst() { current_ = 0; }
    void moveNext() {
        if (current_ < rows_.size())
            ++current_;
    }
    void moveLast() { current_ = rows_.empty() ? 0 : rows_.size() - 1; }

    // The field of the current row; an invalid QVariant past the end or for an unknown name.
    QVariant field(const QString& name) const;

    // addNew starts a blank row, edit the current one; setField changes the pending row and
    // update stores it (the added row is appended and becomes the current row).
    void addNew();
    void edit();
    void setField(const QString& name, const QVariant& value);
    void update();
    void deleteCurrent(); // the next row becomes current

private:
    RecordSet(const Database& db, QString table) : db_(&db), table_(std::move(table)) {}
    void load(const QString& sql, const QVariantList& binds);

    enum class Pending { None, Add, Edit };
    const Database* db_;
    QString table_;
    QSqlRecord empty_;
    std::vector<QSqlRecord> rows_;
    size_t current_ = 0;
    Pending pending_ = Pending::None;
    QSqlRecord buffer_;
};

} // namespace brassmark
