#include "store/ReadTransaction.h"

#include <sqlite3.h>

namespace brassmark {

ReadTransaction::ReadTransaction(const Database& db) : db_(db) {
    if (sqlite3_get_autocommit(db_.handle()) == 0)
        return;
    db_.exec(QStringLiteral("BEGIN DEFERRED"));
    open_ = true;
}

ReadTransaction::~ReadTransaction() {
    if (!open_)
        return;
    try {
        db_.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Nothing was written; a failed end of a read leaves nothing to undo.
    }
}

} // namespace brassmark
