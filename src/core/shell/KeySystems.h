#pragma once

#include "store/Database.h"
#include "tracking/KeyLedger.h"

#include <QString>
#include <vector>

namespace brassmark {

// One key system as the open dialog lists it. The number travels with the name because names
// need not be unique: the user's choice is the entry, never the first or last row of that name.
struct KeySystemEntry {
    int systemId = 0;
    QString name;
};

// Every KeySystem row in stored order. Throws DatabaseError.
std::vector<KeySystemEntry> listKeySystems(const Database& db);

// Removes a key system with all its rows (Doors, KeyUnit, KeyUsers, Patterns, UsertoUnit,
// Department, AllKeys, then KeySystem) in one write transaction: on any error nothing is removed
// and DatabaseError is thrown. Accounts, company details and pin sizes are not touched. A number
// without rows removes nothing. Every unit of the system is recorded "deleted" in the key
// ledger, stamped `by`, in the same transaction; the ledger's rows of the system stay.
void deleteKeySystem(const Database& db, int systemNumber, const LedgerStamp& by);

} // namespace brassmark
