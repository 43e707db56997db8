#pragma once

#include "store/Database.h"

#include <QStringList>
#include <QVariantList>

namespace brassmark::test {

// Adds a Patterns row for a key of a system, labelled as the main window stores labels (padded
// to 12; an empty label stores the 20 blanks of a key without one).
void insertKey(const Database& db, int system, int page, int position, const QString& label,
               const QString& description = {}, const QString& department = {});
// Adds a KeyUsers, KeyUnit or UsertoUnit row as another program (or an older file) left it.
void insertKeyUser(const Database& db, int system, int userId, const QString& lastname,
                   const QString& firstname, const QString& department);
void insertUnit(const Database& db, int system, qint64 number, const QString& unitId,
                const QString& key);
void insertDepartment(const Database& db, int system, const QString& name);

// The first column of every row a query returns, in the query's order.
QStringList column(const Database& db, const QString& sql, const QVariantList& binds = {});

} // namespace brassmark::test
