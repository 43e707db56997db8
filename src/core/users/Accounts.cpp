#include "users/Accounts.h"

#include "platform/InstallLayout.h"
#include "store/Errors.h"
#include "store/Migrations.h"
#include "store/PasswordHash.h"
#include "store/RecordSet.h"
#include "users/ProgramUsers.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QSqlQuery>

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

int logOnWaitAfter(int failures) {
    if (failures < kFreeLogOnFailures)
        return 0;
    const int doublings = std::min(failures - kFreeLogOnFailures, 5); // 2^5 passes the longest
    return std::min(1 << doublings, kLongestLogOnWaitSeconds);
}

QString logOnFailureKey(const QString& userName) {
    return QString::fromLatin1(
        QCryptographicHash::hash(userName.toCaseFolded().toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

LogOnTooSoon::LogOnTooSoon(int secondsLeft)
    : Error(QStringLiteral("Too many failed log-ons for this user name: try again in %1 %2.")
                .arg(secondsLeft)
                .arg(secondsLeft == 1 ? QStringLiteral("second") : QStringLiteral("seconds"))),
      secondsLeft_(secondsLeft) {}

namespace {

struct FailuresInARow {
    int count = 0;
    QDateTime last;
};

// A database of an older schema (a server's, opened to be upgraded) keeps no count.
bool countsFailures(const Database& db) { return schemaVersionOf(db) >= 4; }

FailuresInARow failuresOf(const Database& db, const QString& userName) {
    if (!countsFailures(db))
        return {};
    QSqlQuery query = db.exec(QStringLiteral("SELECT Failures, LastFailure FROM LogonFailures "
                                             "WHERE NameDigest = ?"),
                              {logOnFailureKey(userName)});
    if (!query.next())
        return {};
    return {query.value(0).toInt(), QDateTime::fromString(query.value(1).toString(), Qt::ISODate)};
}

// A file that cannot be written (read only, a full disk) still lets its users log on: the count
// is then not kept, and the next attempt tries again.
void keepFailures(const Database& db, const QString& userName, int count, const QDateTime& when) {
    if (!countsFailures(db))
        return;
    try {
        WriteTransaction transaction(db);
        db.exec(QStringLiteral("DELETE FROM LogonFailures WHERE NameDigest = ?"),
                {logOnFailureKey(userName)});
        if (count > 0)
            db.exec(QStringLiteral("INSERT INTO LogonFailures (NameDigest, Failures, LastFailure) "
                                   "VALUES (?, ?, ?)"),
                    {logOnFailureKey(userName), count, when.toUTC().toString(Qt::ISODate)});
        transaction.commit();
    } catch (const DatabaseError&) {
    }
}

// A stored password of the current kind, for the names no account has: checking against it
// costs what checking a real one does.
const QByteArray& standInHash() {
    static const QByteArray hash = hashPassword(QStringLiteral("no account has this name"));
    return hash;
}

} // namespace

std::optional<Account> logOn(const Database& db, const QString& userName, const QString& password,
                             const Clock& clock) {
    // Whoever was logged on through the connection is no longer, whatever this attempt gives.
    db.logOff();
    const FailuresInARow failures = failuresOf(db, userName);
    const QDateTime now = clock.now();
    if (const int wait = logOnWaitAfter(failures.count); wait > 0 && failures.last.isValid()) {
        const qint64 left = now.secsTo(failures.last.addSecs(wait));
        if (left > 0)
            throw LogOnTooSoon(int(left));
    }
    bool known = false;
    RecordSet users = RecordSet::table(db, QStringLiteral("ProgramUsers"));
    for (users.moveFirst(); !users.atEnd(); users.moveNext()) {
        const QString name = users.field(QStringLiteral("UserName")).toString();
        if (name.compare(userName, Qt::CaseInsensitive) != 0)
            continue;
        known = true;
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
        if (failures.count > 0)
            keepFailures(db, userName, 0, now);
        db.logOnAs(account.permissions);
        return account;
    }
    if (!known)
        passwordMatches(password, standInHash());
    keepFailures(db, userName, failures.count + 1, now);
    return std::nullopt;
}

} // namespace brassmark
