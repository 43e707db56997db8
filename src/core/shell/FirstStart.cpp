/*
 * Checks for a first start: whether a chosen Administrator password is acceptable, whether a file
 * database is absent and may be created, and whether the seed account still carries the
 * installation's default password.
 */
#include "shell/FirstStart.h"

#include "store/PasswordHash.h"
#include "users/Accounts.h"
#include "users/ProgramUsers.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace brassmark {

QString firstPasswordRefusal(const QString& password, const QString& again) {
    if (password != again)
        return QStringLiteral("The two passwords differ.");
    if (password.size() < kMinimumPasswordLength || password.size() > kMaximumPasswordLength)
        return QStringLiteral("The Administrator password must have %1 to %2 characters.")
            .arg(kMinimumPasswordLength)
            .arg(kMaximumPasswordLength);
    return {};
}

bool databaseMissing(const QString& path) {
    if (Location::isServerAddress(path))
        return false;
    const QFileInfo file(path);
    // isSymLink catches a dangling link, which exists() reports as absent because it follows the
    // link to its missing target.
    return !file.exists() && !file.isSymLink();
}

bool defaultPasswordInForce(const Database& db) {
    const QString fallback = defaultAdminPassword();
    if (fallback.isEmpty())
        return false;
    QSqlQuery seed =
        db.exec(QStringLiteral("SELECT Password FROM ProgramUsers WHERE ProgramUserID = ?"),
                {kProtectedAccountId});
    // When the seed row is gone, this gives false rather than failing.
    return seed.next() && passwordMatches(fallback, seed.value(0).toByteArray());
}

} // namespace brassmark
