#pragma once

#include "platform/Permissions.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace brassmark {

// The seven permission flags: their fields in the accounts table and the captions the
// permissions window gives them, in the window's order.
struct PermissionFlag {
    const char* field;
    bool Permissions::*member;
    const char* caption;
    const char* purpose; // what it allows, in a sentence (a line under its box)
};
const std::array<PermissionFlag, 7>& permissionFlags();
// The flag with that field name, compared without regard to case.
const PermissionFlag* permissionFlagNamed(const QString& field);

// Altering key design information means reading the cuts: that flag brings ReadPrintPinning.
Permissions withImpliedFlags(Permissions permissions);

// The account that may never be deleted nor have its permissions changed.
inline constexpr int kProtectedAccountId = 1;

struct ProgramUser {
    int programUserId = 0;
    QString userName;
    Permissions permissions;
    // A digest of the stored password: it tells that another program has set a new one since,
    // never what the password is.
    QByteArray passwordStamp{};
};

// Every account, in table order; passwords are never returned.
std::vector<ProgramUser> programUsers(const Database& db);
// The account of that name, compared without regard to case as log-on compares it.
std::optional<ProgramUser> programUserNamed(const Database& db, const QString& userName);

// An account change refused; nothing was stored. The message is shown as it stands.
class AccountRefusal : public Error {
public:
    enum class Field { Name, Password, Permissions };
    AccountRefusal(const QString& message, Field field) : Error(message), field_(field) {}
    Field field() const { return field_; }

private:
    Field field_;
};

// An edit of an account refused because another program changed the account since the user
// was shown it, or deleted it; nothing was stored. The message says what the account now holds
// (never its password); now() is the account as it is, none when it was deleted.
class AccountChangedElsewhere : public AccountRefusal {
public:
    AccountChangedElsewhere(const QString& message, std::optional<ProgramUser> now)
        : AccountRefusal(message, Field::Name), now_(std::move(now)) {}
    const std::optional<ProgramUser>& now() const { return now_; }

private:
    std::optional<ProgramUser> now_;
};

// What the permissions window (or the command line) asks to store for one account. An empty
// password with an empty confirmation keeps an existing account's password.
struct AccountEdit {
    int programUserId = 0; // 0: a new account
    QString userName;
    QString password;
    QString confirmation;
    Permissions permissions;
    // The account as the user was shown it when the edit began, if any (see saveProgramUser).
    std::optional<ProgramUser> shown = std::nullopt;
};

// Refuses (AccountRefusal, the password field) a password whose confirmation differs: the
// window asks this before a deletion as well as before a save.
void checkPasswordsMatch(const QString& password, const QString& confirmation);

// The placeholder name the window offers for a new account.
QString newAccountPlaceholder();

// Stores the account and returns its ProgramUserID. Refuses (AccountRefusal): passwords that
// differ, a new account without a real name or with a password shorter than 4 characters, a
// name another account has, and the loss of the last account that may manage accounts. The
// protected account keeps its permissions whatever is asked.
// An edit of an account the user was shown (`shown`, of the same ProgramUserID) is refused
// (AccountChangedElsewhere) when another program has since changed the account's name or
// permissions (and not into just what the edit stores), set a new password while the edit sets
// one too, or deleted the account. Given the account as it now is (none when it was deleted),
// the edit is stored knowingly. The check is made inside the write transaction.
int saveProgramUser(const Database& db, const AccountEdit& edit);

// Deletes the account. Refuses the protected account and the last one that may manage
// accounts.
void deleteProgramUser(const Database& db, int programUserId);

} // namespace brassmark
