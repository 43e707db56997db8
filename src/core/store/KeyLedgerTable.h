#pragma once

#include "store/Database.h"

#include <QStringList>

namespace brassmark {

class Dialect;

// The key ledger: one row per event of an issued unit, appended and never changed. Each row
// keeps its own copies of the system's number and name, the key label, the unit ID and the
// holder's text, so that it still reads whole when the system, the key or the holder is gone;
// no row hangs off another table and no system's deletion touches it. Triggers refuse every
// UPDATE and DELETE on the table.
QStringList keyLedgerStatements(const Dialect& dialect);

// Adds the table, its index and its triggers to an open database.
void createKeyLedgerTable(const Database& db);

// Layout version 1 to 2: a file from before the ledger gets its empty table.
void migrateToKeyLedger(const Database& db);

} // namespace brassmark
