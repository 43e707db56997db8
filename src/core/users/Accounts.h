#pragma once

#include "platform/Clock.h"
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

// Guessing is slowed: after kFreeLogOnFailures failed log-ons in a row for a user name (known or
// not, without regard to case), each further attempt waits a second, doubling with each failure
// up to kLongestLogOnWaitSeconds. The count is kept in the database, so that the window and the
// command line, and every workstation, share it; a log-on that succeeds clears it.
inline constexpr int kFreeLogOnFailures = 5;
inline constexpr int kLongestLogOnWaitSeconds = 30;

// The wait before the next attempt after `failures` failed log-ons in a row.
int logOnWaitAfter(int failures);

// What the count of failed log-ons is kept under: a digest of the name as typed, without regard
// to case, whether an account has it or not. A guesser learns nothing from the count, and a
// password typed into the name box by mistake is not kept readable.
QString logOnFailureKey(const QString& userName);

// A log-on tried before its wait is over: nothing was checked.
class LogOnTooSoon : public Error {
public:
    LogOnTooSoon(int secondsLeft);
    int secondsLeft() const { return secondsLeft_; }

private:
    int secondsLeft_;
};

// The first account, in table order, whose user name equals the typed one without regard to case
// and whose password matches exactly. A legacy scrambled password that matches is replaced by a
// hash at once (when the file cannot be written, the log-on still succeeds and the next one tries
// again). No account: nullopt (all permissions false); an unknown name takes as long to refuse
// as a wrong password. A failure is counted for the name, at `clock`'s time. Throws LogOnTooSoon
// while the name's wait lasts, AccountWithoutPassword for an account of that name whose stored
// password is empty, DatabaseError when the accounts cannot be read. The account found is the
// one logged on through the connection from then on (Database::loggedOn); any other outcome
// leaves no one logged on through it.
std::optional<Account> logOn(const Database& db, const QString& userName, const QString& password,
                             const Clock& clock = systemClock());

// The message shown for a failed log-on.
QString invalidLogOnMessage();

} // namespace brassmark
