/*
 * Creates the key ledger table, an index on system number and key label, and two triggers that
 * abort any UPDATE or DELETE, so ledger rows can only be added. createKeyLedgerTable runs the
 * statements in one write transaction, and migrateToKeyLedger is that same work used as a schema
 * migration step.
 */
#include "store/KeyLedgerTable.h"

namespace brassmark {

QStringList keyLedgerStatements() {
    return {
        QStringLiteral("CREATE TABLE KeyLedger (EventTime TEXT NOT NULL, Account TEXT, "
                       "SystemNumber INTEGER NOT NULL, SystemName TEXT, KeyLabel TEXT, "
                       "UnitID TEXT, Holder TEXT, Department TEXT, Event TEXT NOT NULL, "
                       "Note TEXT)"),
        QStringLiteral("CREATE INDEX KeyLedger_System ON KeyLedger (SystemNumber, KeyLabel)"),
        QStringLiteral("CREATE TRIGGER KeyLedger_NoUpdate BEFORE UPDATE ON KeyLedger BEGIN "
                       "SELECT RAISE(ABORT, 'key ledger rows are never changed'); END"),
        QStringLiteral("CREATE TRIGGER KeyLedger_NoDelete BEFORE DELETE ON KeyLedger BEGIN "
                       "SELECT RAISE(ABORT, 'key ledger rows are never deleted'); END"),
    };
}

void createKeyLedgerTable(const Database& db) {
    WriteTransaction transaction(db);
    for (const QString& sql : keyLedgerStatements())
        db.exec(sql);
    // Committed only after all four statements have run, so the table never exists without its
    // index or its two triggers.
    transaction.commit();
}

void migrateToKeyLedger(const Database& db) { createKeyLedgerTable(db); }

} // namespace brassmark
