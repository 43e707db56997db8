#pragma once

#include "store/Database.h"

#include <utility>

namespace brassmark {

// Whether another program has written to the file since a moment noted. SQLite counts the
// commits of every other connection to the file (PRAGMA data_version); the writes of this
// connection leave the count as it is. A server counts every change and this connection's own
// apart (Dialect::countChanges): the others' are the difference. Asked inside a WriteTransaction,
// the answer holds until the commit: nobody else can write in between. A window that holds rows in
// memory notes the file when it reads them and asks before it writes from them.
class DataVersion {
public:
    // Notes the file as it is now.
    explicit DataVersion(const Database& db);
    // Another program has committed a change since the file was last noted.
    bool changed() const;
    // What the file holds now is known again.
    void note();

private:
    const Database* db_;
    std::pair<qint64, qint64> seen_; // the count of changes, and this connection's own of them
};

} // namespace brassmark
