#include "store/ReadTransaction.h"

namespace brassmark {

ReadTransaction::ReadTransaction(const Database& db) : db_(db) {
    if (db_.inTransaction())
        return;
    db_.exec(db_.dialect().beginRead());
    db_.serverTransaction_ = db_.location().isServer();
    open_ = true;
}

ReadTransaction::~ReadTransaction() {
    if (!open_)
        return;
    db_.serverTransaction_ = false;
    try {
        db_.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Nothing was written; a failed end of a read leaves nothing to undo.
    }
}

} // namespace brassmark
