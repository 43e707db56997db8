#pragma once

#include <QStringList>

namespace brassmark {

// Marks a file as ours ("BrMk") and gives the layout version, so that foreign or newer files are
// refused instead of being misread. A new version also adds its step to migrationSteps()
// (store/Migrations.cpp) and records its schema in tests/store/schemas/v<N>.sql.
inline constexpr int kApplicationId = 0x42724D6B;
inline constexpr int kSchemaVersion = 3; // 2: the key ledger; 3: assignments mended

class Dialect;

// CREATE statements of the tables, their indexes and triggers, for either store. Rows are read
// back in insertion (rowid) order, so no table declares its own key as the rowid.
QStringList schemaStatements(const Dialect& dialect);

// The names of the program's tables, in the order schemaStatements() makes them. Read from its
// CREATE TABLE statements, so that a table added there is never left out of the work done on
// every table (a copy of the whole database). The mark of a server database is not among them.
QStringList schemaTables();

} // namespace brassmark
