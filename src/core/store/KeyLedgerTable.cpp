/*
 * Builds the key ledger's table, index and two refusal triggers as text for the connection's
 * dialect, then runs them in one write transaction. The same creation serves both a newly made
 * file and the step that upgrades a version 1 file.
 */
#include "store/KeyLedgerTable.h"

#include "store/Dialect.h"

namespace brassmark {

// The table must be created before its index and triggers, because each of them names it. The
// statements each refuseChanges call gives are appended to the list, so the list's length depends
// on the dialect.
QStringList keyLedgerStatements(const Dialect& dialect) {
    return QStringList{
               dialect.createTable(
                   QStringLiteral("KeyLedger"),
                   QStringLiteral("EventTime TEXT NOT NULL, Account TEXT, "
                                  "SystemNumber INTEGER NOT NULL, SystemName TEXT, KeyLabel TEXT, "
                                  "UnitID TEXT, Holder TEXT, Department TEXT, Event TEXT NOT NULL, "
                                  "Note TEXT")),
               QStringLiteral(
                   "CREATE INDEX KeyLedger_System ON KeyLedger (SystemNumber, KeyLabel)"),
           } +
           dialect.refuseChanges(QStringLiteral("KeyLedger_NoUpdate"), QStringLiteral("KeyLedger"),
                                 QStringLiteral("UPDATE"),
                                 QStringLiteral("key ledger rows are never changed")) +
           dialect.refuseChanges(QStringLiteral("KeyLedger_NoDelete"), QStringLiteral("KeyLedger"),
                                 QStringLiteral("DELETE"),
                                 QStringLiteral("key ledger rows are never deleted"));
}

void createKeyLedgerTable(const Database& db) {
    // Commit is reached only after every statement has run, so the table, index and triggers are
    // made together.
    WriteTransaction transaction(db);
    for (const QString& sql : keyLedgerStatements(db.dialect()))
        db.exec(sql);
    transaction.commit();
}

// The upgrade reuses the creation a new file gets, so an upgraded file ends up with the same
// table, index and triggers.
void migrateToKeyLedger(const Database& db) { createKeyLedgerTable(db); }

} // namespace brassmark
