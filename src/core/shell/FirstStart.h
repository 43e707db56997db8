#pragma once

#include "store/Database.h"

#include <QString>

namespace brassmark {

// Why a password cannot become the Administrator's in a new database, typed once and `again`,
// or an empty text when it can: the two must be the same and, as every account's, have 4 to
// 50 characters.
QString firstPasswordRefusal(const QString& password, const QString& again);

// Whether the database is missing from `path` and so may be made there: a file path where
// nothing is (not even a dangling link). A server's database is never made by a first start.
bool databaseMissing(const QString& path);

// Whether the Administrator account (the seed account of a new database) still has the
// installation's default password (defaultAdminPassword): anyone who has the installation
// knows it, so it must be changed. False when the installation sets no default. Only reads.
bool defaultPasswordInForce(const Database& db);

} // namespace brassmark
