/*
 * Loads a table's or a statement's rows into memory and changes them through one buffer. addNew or
 * edit fills the buffer, and setField marks the fields to write. update then sends only the marked
 * fields, as an INSERT or an UPDATE by rowid, and copies the buffer into the loaded rows.
 * deleteCurrent removes the current row from the table and from the set. Refusals go through
 * db_->fail.
 */
#include "store/RecordSet.h"

#include "store/Errors.h"

#include <QSqlField>
#include <QSqlQuery>

namespace brassmark {

namespace {
const QString kRowId = QStringLiteral("rowid");
} // namespace

RecordSet RecordSet::table(const Database& db, const QString& table) {
    RecordSet set(db, table);
    // Each row carries its rowid, which edit, update and deleteCurrent use to find it. Ordering by
    // rowid gives the rows in stored order.
    set.load(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                 .arg(db.dialect().rowidAndAllColumns(), db.dialect().quotedName(table)),
             {});
    return set;
}

RecordSet RecordSet::select(const Database& db, const Statement& statement) {
    RecordSet set(db, statement.table);
    set.load(statement.sql, statement.binds);
    return set;
}

void RecordSet::load(const QString& sql, const QVariantList& binds) {
    QSqlQuery query = db_->exec(sql, binds);
    // The empty record keeps the column names even when no row comes back, so addNew also works on
    // an empty table.
    empty_ = query.record();
    while (query.next())
        rows_.push_back(query.record());
    // The set always restarts at the first row after loading.
    current_ = 0;
}

QVariant RecordSet::field(const QString& name) const {
    // While an add or edit is pending, reads come from the buffer, so a value just set is seen
    // before update.
    if (pending_ != Pending::None)
        return buffer_.value(name);
    if (atEnd())
        return {};
    return rows_[current_].value(name);
}

void RecordSet::addNew() {
    buffer_ = empty_;
    // Every generated flag is cleared, so only the fields setField marks reach the INSERT. Columns
    // left unset take the table's defaults.
    buffer_.clearValues();
    for (int i = 0; i < buffer_.count(); ++i)
        buffer_.setGenerated(i, false);
    pending_ = Pending::Add;
}

void RecordSet::edit() {
    if (atEnd())
        db_->fail(QStringLiteral("cannot change the %1 table").arg(table_),
                  QStringLiteral("there is no current row"));
    // The buffer starts as a copy of the current row, rowid included, and update later uses that
    // rowid in its WHERE clause.
    buffer_ = rows_[current_];
    for (int i = 0; i < buffer_.count(); ++i)
        buffer_.setGenerated(i, false);
    pending_ = Pending::Edit;
}

void RecordSet::setField(const QString& name, const QVariant& value) {
    const int index = buffer_.indexOf(name);
    // The rowid is never set by hand. Any call without a pending addNew or edit, or with a name
    // the record lacks, fails.
    if (pending_ == Pending::None || index < 0 || buffer_.fieldName(index) == kRowId)
        db_->fail(QStringLiteral("cannot change the %1 table").arg(table_),
                  QStringLiteral("no field %1 is being edited").arg(name));
    buffer_.setValue(index, value);
    buffer_.setGenerated(index, true);
}

void RecordSet::update() {
    QStringList names;
    QVariantList values;
    for (int i = 0; i < buffer_.count(); ++i) {
        if (buffer_.isGenerated(i)) {
            names << db_->dialect().quotedName(buffer_.fieldName(i));
            values << buffer_.value(i);
        }
    }
    if (pending_ == Pending::Add) {
        QStringList marks(names.size(), QStringLiteral("?"));
        // With no field marked, DEFAULT VALUES is used, because an empty column list cannot be
        // written.
        const QString sql =
            names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                                  .arg(db_->dialect().quotedName(table_))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(db_->dialect().quotedName(table_),
                                       names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        QSqlQuery query = db_->exec(sql + db_->dialect().returningRowid(), values);
        // The new rowid is stored in the buffer, so the appended row, which becomes current, can
        // later be edited or deleted.
        buffer_.setValue(kRowId, db_->dialect().insertedRowid(query));
        rows_.push_back(buffer_);
        current_ = rows_.size() - 1;
    } else if (pending_ == Pending::Edit) {
        // An edit with nothing marked sends no statement, and the row is copied back unchanged.
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& name : names)
                sets << name + QStringLiteral(" = ?");
            // The rowid goes last, to fill the final mark in the WHERE clause.
            values << buffer_.value(kRowId);
            db_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                          .arg(db_->dialect().quotedName(table_), sets.join(QLatin1Char(','))),
                      values);
        }
        rows_[current_] = buffer_;
    }
    pending_ = Pending::None;
}

void RecordSet::deleteCurrent() {
    if (atEnd())
        db_->fail(QStringLiteral("cannot delete from the %1 table").arg(table_),
                  QStringLiteral("there is no current row"));
    db_->exec(
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(db_->dialect().quotedName(table_)),
        {rows_[current_].value(kRowId)});
    // current_ is not moved, so it now points at the row that followed the deleted one, or past
    // the end if that was the last row.
    rows_.erase(rows_.begin() + qsizetype(current_));
}

} // namespace brassmark
