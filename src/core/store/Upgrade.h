#pragma once

#include "store/Database.h"

namespace brassmark {

// Brings the database up to this program's schema version in one write transaction, under the
// writers' lock: a file after a copy of it is kept in backups/, a server's with no copy (the
// server's own backups keep it). Returns the version it had, read under the lock: this
// program's version when there was nothing to do (another program may just have upgraded it).
int upgradeTheDatabase(const Database& db);

} // namespace brassmark
