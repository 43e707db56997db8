#pragma once

#include "platform/Permissions.h"
#include "store/Database.h"
#include "store/Errors.h"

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
};

// Every account, in table order; passwords are never read here.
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

// What the permissions window (or the command line) asks to store for one account. An empty
// password with an empty confirmation keeps an existing account's password.
struct AccountEdit {
    int programUserId = 0; // 0: a new account
    QString userName;
    QString password;
    QString confirmation;
    Permissions permissions;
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
int saveProgramUser(const Database& db, const AccountEdit& edit);

// Deletes the account. Refuses the protected account and the last one that may manage
// accounts.
void deleteProgramUser(const Database& db, int programUserId);

} // namespace brassmark
