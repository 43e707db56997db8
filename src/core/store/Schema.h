#pragma once

#include <QStringList>

namespace brassmark {

// Marks a file as ours ("BrMk") and gives the layout version, so that foreign or newer files are
// refused instead of being misread. A new version also adds its step to migrationSteps()
// (store/Migrations.cpp) and records its schema in tests/core/store/schemas/v<N>.sql.
inline constexpr int kApplicationId = 0x42724D6B;
// 2: the key ledger; 3: assignments mended; 4: failed log-ons counted, departments in capitals;
// 5: a system's key bitting array
inline constexpr int kSchemaVersion = 5;

class Dialect;

// CREATE statements of the tables, their indexes and triggers, for either store, as a database of
// schema version `version` holds them. Rows are read back in insertion (rowid) order, so no table
// declares its own key as the rowid.
QStringList schemaStatements(const Dialect& dialect, int version = kSchemaVersion);

// The columns a key system made from a key bitting array keeps it in (version 5): the array's
// written form and its sequence of progression, both empty for a system of a depth range.
QString bittingArrayColumns();

// The count of failed log-ons in a row per user name, kept under a digest of the name
// (version 4), which slows guessing.
QStringList logOnFailureStatements(const Dialect& dialect);

// Why a database file's own objects (tables, indexes, triggers, views) differ from those this
// program makes for the file's schema version: a foreign trigger or view can change what the
// program's statements do, a missing table means a damaged file. Empty when they are the same.
// `fileObjects` holds the file's objects as SQLite keeps them: type, name and CREATE statement.
struct SchemaObject {
    QString type;
    QString name;
    QString sql;
};
QString schemaDifference(const QList<SchemaObject>& fileObjects, int version);

// The same for a database on a server, whose catalogue says things otherwise: `tables` are the
// tables of the database's schema, `triggers` its triggers (name and definition), `functions`
// the bodies of the program's trigger functions found there (name and body), `others` the
// views and rules it holds (type and name), none of which the program makes.
QString serverSchemaDifference(const QStringList& tables, const QList<SchemaObject>& triggers,
                               const QList<SchemaObject>& functions,
                               const QList<SchemaObject>& others, int version);

// The names of the program's tables, in the order schemaStatements() makes them. Read from its
// CREATE TABLE statements, so that a table added there is never left out of the work done on
// every table (a copy of the whole database). The mark of a server database is not among them.
QStringList schemaTables(int version = kSchemaVersion);

} // namespace brassmark
