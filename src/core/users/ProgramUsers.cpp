/*
 * Lists, checks, saves and deletes program accounts. Each account holds a password and the seven
 * permission flags. The order of permissionFlags() gives the flag columns' order in every SELECT,
 * INSERT and UPDATE written here. saveProgramUser checks permission first, then works under one
 * write transaction. Under that lock it checks for changes made by another program, validates the
 * name and password, and keeps at least one account manager. Only then does it update or insert.
 * Shown accounts carry a digest of their stored password, so a later edit can tell whether the
 * password changed elsewhere.
 */
#include "users/ProgramUsers.h"

#include "store/PasswordHash.h"
#include "store/TextRules.h"
#include "users/Accounts.h"
#include "users/Rights.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace brassmark {

namespace {

// Names are trimmed and cut to this length before they are checked or stored.
constexpr int kUserNameLength = 50;

QString flagColumns() {
    QStringList fields;
    for (const PermissionFlag& flag : permissionFlags())
        fields << QLatin1String(flag.field);
    return fields.join(QLatin1String(", "));
}

// An empty stored password still gives a digest, so two empty passwords compare equal.
QByteArray passwordStamp(const QByteArray& stored) {
    return QCryptographicHash::hash(stored, QCryptographicHash::Sha256);
}

// A row of "SELECT ProgramUserID, UserName, Password, <flags>".
ProgramUser readUser(const QSqlQuery& row) {
    ProgramUser user;
    user.programUserId = row.value(0).toInt();
    user.userName = row.value(1).toString();
    user.passwordStamp = passwordStamp(row.value(2).toByteArray());
    // Flags follow the id, name and password columns, in permissionFlags() order.
    int column = 3;
    for (const PermissionFlag& flag : permissionFlags())
        user.permissions.*flag.member = row.value(column++).toBool();
    return user;
}

QString heldPermissions(const Permissions& permissions) {
    QStringList held;
    for (const PermissionFlag& flag : permissionFlags())
        if (permissions.*flag.member)
            held << QLatin1String(flag.caption);
    // Gives "none" when no flag is held, so the refusal message never shows an empty list.
    return held.isEmpty() ? QStringLiteral("none") : held.join(QLatin1String(", "));
}

// Refuses the edit of the account `shown` when another program has changed it since (and not
// into just what the edit stores: the name, the permissions and, when the edit sets one, the
// password) or deleted it. `now` is the account as it is, read under the write lock.
void checkUnchangedElsewhere(const Database& db, const ProgramUser& shown,
                             const std::optional<ProgramUser>& now, const QString& name,
                             const Permissions& permissions, const QString& password) {
    if (!now)
        throw AccountChangedElsewhere(
            QStringLiteral("Another program has deleted this account since it was shown here. "
                           "Nothing was stored; store again to add it anew with what you typed."),
            std::nullopt);
    // Compares name and permissions only; the password is checked apart below.
    const auto holds = [&now](const QString& userName, const Permissions& flags) {
        return now->userName == userName && now->permissions == flags;
    };
    // Refused only when the account matches neither what was shown nor what this edit stores. If
    // another program already made the same change, nothing is refused.
    const bool detailsChanged =
        !holds(shown.userName, shown.permissions) && !holds(name, permissions);
    bool passwordChanged = false;
    // An edit that keeps the password never checks it. A new password that already matches the
    // stored one, as when another program set the same password, is no conflict. A row that can no
    // longer be read counts as changed.
    if (!password.isEmpty() && now->passwordStamp != shown.passwordStamp) {
        QSqlQuery stored =
            db.exec(QStringLiteral("SELECT Password FROM ProgramUsers WHERE ProgramUserID = ?"),
                    {now->programUserId});
        passwordChanged =
            !(stored.next() && passwordMatches(password, stored.value(0).toByteArray()));
    }
    if (!detailsChanged && !passwordChanged)
        return;
    // The refusal carries the account as it now reads.
    throw AccountChangedElsewhere(
        QStringLiteral("Another program has changed this account since it was shown here: it now "
                       "reads name \"%1\", permissions \"%2\"%3. Nothing was stored; store again "
                       "to replace that with what you typed.")
            .arg(now->userName, heldPermissions(now->permissions),
                 passwordChanged ? QStringLiteral(", and its password was changed there")
                                 : QString()),
        now);
}

// Whether another account than `except` may manage accounts.
bool anotherManager(const Database& db, int except) {
    // Counts accounts with the manager flag set, leaving out `except`.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM ProgramUsers WHERE "
                                         "AddEditProgramUsers <> 0 AND ProgramUserID <> ?"),
                          {except});
    return q.next() && q.value(0).toInt() > 0;
}

QString lastManagerMessage(const QString& name, const QString& consequence) {
    return QStringLiteral("%1 is the only account that may set program user permissions "
                          "(AddEditProgramUsers); %2, or no one could manage accounts again.")
        .arg(name, consequence);
}

void checkPassword(const AccountEdit& edit, bool required) {
    // Runs first, so a mismatched confirmation is refused even when the password would be kept.
    checkPasswordsMatch(edit.password, edit.confirmation);
    if (!required && edit.password.isEmpty())
        return; // kept as it is
    // Lengths count UTF-16 units, so "abc" is refused and a 50-unit password is accepted.
    if (edit.password.size() < kMinimumPasswordLength)
        throw AccountRefusal(QStringLiteral("You Must enter a longer Password for ") +
                                 edit.userName,
                             AccountRefusal::Field::Password);
    if (edit.password.size() > kMaximumPasswordLength)
        throw AccountRefusal(QStringLiteral("A password may have at most %1 characters.")
                                 .arg(kMaximumPasswordLength),
                             AccountRefusal::Field::Password);
}

} // namespace

// The array's order is the column order used by readUser, flagColumns, the INSERT's placeholders
// and the UPDATE's assignments.
const std::array<PermissionFlag, 7>& permissionFlags() {
    static const std::array<PermissionFlag, 7> flags{{
        {"AddEditProgramUsers", &Permissions::addEditProgramUsers, "Set Program User Permissions",
         "Manage these accounts, the company details and the departments."},
        {"CreateSystem", &Permissions::createSystem, "Create and Delete Key Systems",
         "Create, open for deleting and delete key systems; change pin sizes."},
        {"AlterKeyInformation", &Permissions::alterKeyInformation, "Alter Key Design Information",
         "Change a key's label, department and description, and rename or delete departments "
         "(brings Read and Print Key Cuts)."},
        {"ReadPrintPinning", &Permissions::readPrintPinning, "Read and Print Key Cuts",
         "See the cuts of keys, compute pinning charts and find keys by their cuts."},
        {"AddEditKeyUsers", &Permissions::addEditKeyUsers, "Alter Key Users Assignments",
         "Add and delete key users, issue units and assign them to users."},
        {"IssueKeys", &Permissions::issueKeys, "Alter Door Assignment Information",
         "Add, change and delete doors and key them to keys; record lost, stolen and found units."},
        {"RunReports", &Permissions::runReports, "Run Reports",
         "Print reports and charts, export schedules and read the key ledger."},
    }};
    return flags;
}

// Matched without regard to case; nullptr when no flag has that column name.
const PermissionFlag* permissionFlagNamed(const QString& field) {
    for (const PermissionFlag& flag : permissionFlags())
        if (field.compare(QLatin1String(flag.field), Qt::CaseInsensitive) == 0)
            return &flag;
    return nullptr;
}

Permissions withImpliedFlags(Permissions permissions) {
    // The only implication is that altering key information brings reading and printing cuts.
    if (permissions.alterKeyInformation)
        permissions.readPrintPinning = true;
    return permissions;
}

void checkPasswordsMatch(const QString& password, const QString& confirmation) {
    if (password != confirmation)
        throw AccountRefusal(QStringLiteral("Password must match ConfirmPassword"),
                             AccountRefusal::Field::Password);
}

// Refused as the name of a new account; an existing account may keep it.
QString newAccountPlaceholder() { return QStringLiteral("Add New User Name"); }

std::vector<ProgramUser> programUsers(const Database& db) {
    // Rows come in rowid order, so programUserNamed returns the first in that order among names
    // equal without regard to case.
    QSqlQuery rows = db.exec(QStringLiteral("SELECT ProgramUserID, UserName, Password, %1 FROM "
                                            "ProgramUsers ORDER BY rowid")
                                 .arg(flagColumns()));
    std::vector<ProgramUser> users;
    while (rows.next())
        users.push_back(readUser(rows));
    return users;
}

std::optional<ProgramUser> programUserNamed(const Database& db, const QString& userName) {
    for (ProgramUser& user : programUsers(db))
        if (user.userName.compare(userName, Qt::CaseInsensitive) == 0)
            return user;
    return std::nullopt;
}

int saveProgramUser(const Database& db, const AccountEdit& edit) {
    require(db, Action::ManageAccounts);
    // For example, "  ann  " is stored as "ann"; an all-blank name becomes empty and is refused.
    const QString name = edit.userName.trimmed().left(kUserNameLength);
    WriteTransaction transaction(db);
    std::optional<ProgramUser> existing;
    // An id of 0, or an id no row has, leaves `existing` empty, so the edit inserts a new account.
    for (ProgramUser& user : programUsers(db))
        if (user.programUserId == edit.programUserId && edit.programUserId != 0)
            existing = user;

    // The protected account keeps its stored permissions whatever the edit sends, and
    // withImpliedFlags is not applied to them.
    const bool isProtected = existing && existing->programUserId == kProtectedAccountId;
    const Permissions permissions =
        isProtected ? existing->permissions : withImpliedFlags(edit.permissions);
    // Runs before validation, so a conflict is reported even for an edit that would also be
    // refused. An edit whose shown account was deleted is refused here rather than added again.
    if (edit.shown && edit.programUserId != 0 && edit.shown->programUserId == edit.programUserId)
        checkUnchangedElsewhere(db, *edit.shown, existing, name, permissions, edit.password);

    if (name.isEmpty() || (!existing && name == newAccountPlaceholder()))
        throw AccountRefusal(QStringLiteral("You Must enter a Unique User Name"),
                             AccountRefusal::Field::Name);
    if (const QString refusal = controlCharacterRefusal(QStringLiteral("user name"), name);
        !refusal.isEmpty())
        throw AccountRefusal(refusal, AccountRefusal::Field::Name);
    // A password is required only for a new account.
    checkPassword(edit, !existing);
    // Compared without regard to case, leaving out the account itself. Renaming "Ann" to "ANN"
    // passes, but a second "ann" is refused.
    for (const ProgramUser& user : programUsers(db))
        if (user.userName.compare(name, Qt::CaseInsensitive) == 0 &&
            (!existing || user.programUserId != existing->programUserId))
            throw AccountRefusal(
                QStringLiteral("There is already a program user named %1. You Must enter a "
                               "Unique User Name")
                    .arg(user.userName),
                AccountRefusal::Field::Name);

    // The last manager may not drop its own manager permission.
    if (existing && existing->permissions.addEditProgramUsers && !permissions.addEditProgramUsers &&
        !anotherManager(db, existing->programUserId))
        throw AccountRefusal(
            lastManagerMessage(existing->userName, QStringLiteral("it must keep that permission")),
            AccountRefusal::Field::Permissions);

    QVariantList flags;
    for (const PermissionFlag& flag : permissionFlags())
        flags << (permissions.*flag.member ? 1 : 0);
    int id = 0;
    if (existing) {
        id = existing->programUserId;
        QString assignments = QStringLiteral("UserName = ?");
        QVariantList binds{name};
        // An empty password leaves the Password column as it is.
        if (!edit.password.isEmpty()) {
            assignments += QStringLiteral(", Password = ?");
            binds << hashPassword(edit.password);
        }
        for (const PermissionFlag& flag : permissionFlags())
            assignments += QStringLiteral(", %1 = ?").arg(QLatin1String(flag.field));
        // The bound values run name, optional password, the seven flags, then the id, matching the
        // order of the SET list.
        db.exec(
            QStringLiteral("UPDATE ProgramUsers SET %1 WHERE ProgramUserID = ?").arg(assignments),
            binds + flags + QVariantList{id});
    } else {
        QSqlQuery highest = db.exec(QStringLiteral("SELECT MAX(ProgramUserID) FROM ProgramUsers"));
        // For example, a highest id of 7 gives 8. An empty table's MAX is NULL, which reads as 0
        // and gives 1.
        id = std::max(highest.next() ? highest.value(0).toInt() : 0, 0) + 1;
        // The ten placeholders are id, name, password and the seven flags.
        db.exec(QStringLiteral("INSERT INTO ProgramUsers (ProgramUserID, UserName, Password, %1) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(flagColumns()),
                QVariantList{id, name, hashPassword(edit.password)} + flags);
    }
    // Reached only after every check has passed and the row is written.
    transaction.commit();
    return id;
}

void deleteProgramUser(const Database& db, int programUserId) {
    require(db, Action::ManageAccounts);
    // Checked before the transaction starts.
    if (programUserId == kProtectedAccountId)
        throw AccountRefusal(
            QStringLiteral("You Cannot Delete this Account or Change it's Permissions"),
            AccountRefusal::Field::Permissions);
    WriteTransaction transaction(db);
    // The loop only applies the last-manager rule. An id no row has passes it, and the DELETE then
    // removes no row.
    for (const ProgramUser& user : programUsers(db)) {
        if (user.programUserId != programUserId)
            continue;
        if (user.permissions.addEditProgramUsers && !anotherManager(db, programUserId))
            throw AccountRefusal(
                lastManagerMessage(user.userName, QStringLiteral("it cannot be deleted")),
                AccountRefusal::Field::Permissions);
    }
    db.exec(QStringLiteral("DELETE FROM ProgramUsers WHERE ProgramUserID = ?"), {programUserId});
    transaction.commit();
}

} // namespace brassmark
