#pragma once

#include "store/Database.h"

namespace brassmark {

// Reads several record sets as one snapshot: what another program writes meanwhile is not
// seen half-way. Inside a transaction already open on the connection it adds nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(const Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    const Database& db_;
    bool open_ = false;
};

} // namespace brassmark
