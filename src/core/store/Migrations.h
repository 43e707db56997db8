#pragma once

#include "store/Schema.h"

#include <functional>
#include <span>

namespace brassmark {

class Database;

// One step of the schema's history: turns a database of version `from` into version `from + 1`
// (new tables, columns, indexes, and the rows they need). It runs inside the upgrade's write
// transaction and throws DatabaseError on failure, which undoes the whole upgrade.
struct MigrationStep {
    int from;
    void (*apply)(const Database& db);
};

// The steps from every released version to the next, oldest first. A new schema version adds
// its step here, its CREATE statements to schemaStatements(), raises kSchemaVersion, and
// records its schema (with a few rows) in tests/core/store/schemas/v<N>.sql.
std::span<const MigrationStep> migrationSteps();

// Brings the database up to `target` in one write transaction: it is upgraded whole or left as it
// was. `beforeChange` is called inside the transaction, before the first change and only when
// there is something to do, with the version found (the caller keeps a copy of the file there;
// it may throw to stop the upgrade). Returns the version the database had. Throws DatabaseError
// when a step is missing or fails.
int upgradeSchema(const Database& db, const std::function<void(int)>& beforeChange = {},
                  std::span<const MigrationStep> steps = migrationSteps(),
                  int target = kSchemaVersion);

// The schema version the database carries (Dialect::schemaVersionQuery).
int schemaVersionOf(const Database& db);

} // namespace brassmark
