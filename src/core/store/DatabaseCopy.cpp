#include "store/DatabaseCopy.h"

#include "store/Database.h"
#include "store/Errors.h"
#include "store/ReadTransaction.h"
#include "store/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace brassmark {

namespace {

// How many rows one INSERT writes. A server is sent many to a statement, which keeps the round
// trips few (at most SQLite's smallest limit of values, which a server takes easily). SQLite
// writes one prepared row at a time: its Qt driver looks each value of a statement up among
// all the others, which grows with the square of their number.
int rowsPerStatement(const Dialect& dialect, qsizetype columns) {
    if (dialect.engine() != Dialect::Engine::PostgreSQL)
        return 1;
    return std::max(1, int(999 / columns));
}

QString insertRows(const Dialect& dialect, const QString& table, const QStringList& columns,
                   int rows) {
    QStringList names;
    for (const QString& column : columns)
        names << dialect.quotedName(column);
    const QString row = QLatin1Char('(') +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", ")) +
                        QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(dialect.quotedName(table), names.join(QLatin1String(", ")),
             QStringList(rows, row).join(QLatin1String(", ")));
}

// The value to bind for a stored value. The drivers bind an empty text or blob that holds no
// data as NULL, as they read an empty blob: one that was not NULL is bound as empty.
QVariant asStored(const QVariant& value) {
    if (value.isNull())
        return value;
    if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull())
        return QByteArrayLiteral("");
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

// Copies the rows of `table` in row number order, the row number with them; returns how many.
qint64 copyTable(const Database& source, const Database& target, const QString& table) {
    QSqlQuery rows = source.exec(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
            .arg(source.dialect().rowidAndAllColumns(), source.dialect().quotedName(table)));
    // The row number comes first, then every column by its name (a server lists them in lower
    // case, which it reads as the same names).
    const QSqlRecord record = rows.record();
    QStringList columns;
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    const int perStatement = rowsPerStatement(target.dialect(), columns.size());

    // What the target refuses is said with the table it happened in.
    auto said = [&](const auto& work) {
        try {
            return work();
        } catch (const DatabaseError& error) {
            target.fail(QStringLiteral("cannot copy the table %1").arg(table), error.cause());
        }
    };
    QSqlQuery whole = said(
        [&] { return target.prepare(insertRows(target.dialect(), table, columns, perStatement)); });
    QVariantList values;
    values.reserve(perStatement * columns.size());
    qint64 copied = 0;
    int pending = 0;
    while (rows.next()) {
        for (int c = 0; c < columns.size(); ++c)
            values << asStored(rows.value(c));
        ++copied;
        if (++pending == perStatement) {
            said([&] { target.run(whole, values); });
            values.clear();
            pending = 0;
        }
    }
    // A read that fails part-way ends the rows as if there were no more: said, not copied short.
    if (rows.lastError().isValid())
        source.fail(QStringLiteral("cannot read the table %1").arg(table), rows.lastError().text());
    if (pending > 0)
        said([&] { target.exec(insertRows(target.dialect(), table, columns, pending), values); });
    for (const QString& sql : target.dialect().continueRowids(table))
        said([&] { target.exec(sql); });
    return copied;
}

} // namespace

std::vector<CopiedTable> copyDatabase(const Database& source, const QString& target) {
    const ReadTransaction snapshot(source);
    std::vector<CopiedTable> copied;
    createTheDatabaseWith(target, [&](const Database& made) {
        for (const QString& table : schemaTables())
            copied.push_back({table, copyTable(source, made, table)});
    });
    return copied;
}

} // namespace brassmark
