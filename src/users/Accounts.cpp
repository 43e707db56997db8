#include "users/Accounts.h"

#include "platform/InstallLayout.h"
#include "store/Errors.h"
#include "store/PasswordHash.h"
#include "store/RecordSet.h"
#include "users/ProgramUsers.h"

#include <QSettings>

namespace brassmark {

QString installationSettingsPath() {
    if (qEnvironmentVariableIsSet("BRASSMARK_CONFIG"))
        return qEnvironmentVariable("BRASSMARK_CONFIG");
    return findSettingsFile(QStringLiteral("brassmark.conf"));
}

QString defaultAdminPassword() {
    const QString path = installationSettingsPath();
    if (path.isEmpty())
        return {};
    const QSettings settings(path, QSettings::IniFormat);
    return settings.value(QStringLiteral("init/defaultAdminPassword")).toString();
}

QString noPasswordMessage() {
    return QStringLiteral("This account has no password; an administrator must set one.");
}

QString invalidLogOnMessage() {
    return QStringLiteral("Invalid Entry, please check User Name and Password");
}

std::optional<Account> logOn(const Database& db, const QString& userName, const QString& password) {
    RecordSet users = RecordSet::table(db, QStringLiteral("ProgramUsers"));
    for (users.moveFirst(); !users.atEnd(); users.moveNext()) {
        const QString name = users.field(QStringLiteral("UserName")).toString();
        if (name.compare(userName, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray stored = users.field(QStringLiteral("Password")).toByteArray();
        // A file from the older program can hold an account without a password: it would open
        // to anyone who knows the name.
        if (stored.isEmpty())
            throw AccountWithoutPassword(noPasswordMessage());
        if (!passwordMatches(password, stored))
            continue;
        if (!isPasswordHash(stored)) {
            // A file that cannot be written now must not lock the user out: the password was
            // right, and the upgrade is tried again at the next log-on.
            try {
                users.edit();
                users.setField(QStringLiteral("Password"), hashPassword(password));
                users.update();
            } catch (const DatabaseError&) {
            }
        }
        Account account;
        account.programUserId = users.field(QStringLiteral("ProgramUserID")).toInt();
        account.userName = name;
        for (const PermissionFlag& flag : permissionFlags())
            account.permissions.*flag.member = users.field(QLatin1String(flag.field)).toBool();
        return account;
    }
    return std::nullopt;
}

} // namespace brassmark
