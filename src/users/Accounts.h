#pragma once

#include "platform/Permissions.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <QString>
#include <optional>

namespace brassmark {

struct Account {
    int programUserId = 0;
    QString userName;
    Permissions permissions;
};

// The password the seed account of a new database gets unless another one is chosen: the
// installation's setting init/defaultAdminPassword, read from the settings file named by
// BRASSMARK_CONFIG, else brassmark.conf beside the program (a build tree), else the one in
// the system's configuration folder. Empty when none of them sets it. Nothing shows it: the
// program cannot know whether it was changed.
QString defaultAdminPassword();
// The settings file of the installation that defaultAdminPassword reads; empty when none.
QString installationSettingsPath();

// Every account's password, the first one included: at least 4 characters, and no more than the
// 50 that the log-on window's password box takes.
inline constexpr int kMinimumPasswordLength = 4;
inline constexpr int kMaximumPasswordLength = 50;

// An account whose stored password is empty: it never logs on, whatever is typed.
class AccountWithoutPassword : public Error {
public:
    using Error::Error;
};
QString noPasswordMessage();

// The first account, in table order, whose user name equals the typed one without regard to case
// and whose password matches exactly. A legacy scrambled password that matches is replaced by a
// hash at once (when the file cannot be written, the log-on still succeeds and the next one tries
// again). No account: nullopt (all permissions false). Throws AccountWithoutPassword for an
// account of that name whose stored password is empty, DatabaseError when the accounts cannot be
// read.
std::optional<Account> logOn(const Database& db, const QString& userName, const QString& password);

// The message shown for a failed log-on.
QString invalidLogOnMessage();

} // namespace brassmark
