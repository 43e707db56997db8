/*
 * Implements the init command, which creates a new database file or the tables on a PostgreSQL
 * server. It first checks whether a database is already there: with --if-missing an existing one
 * is left alone and the command succeeds, and otherwise an existing file is refused. It then picks
 * the Administrator password from the first source that gives one: the option, then
 * BRASSMARK_ADMIN_PASSWORD, then a terminal prompt, then the installation's default. The password
 * is checked before anything is created, and a warning follows when the stored password is the
 * installation's default.
 */
#include "cli/Command.h"
#include "shell/FirstStart.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Location.h"
#include "users/Accounts.h"

#include <QFileInfo>

namespace brassmark::cli {

namespace {

// Asked on a terminal when neither the option nor the variable chose a password. Enter keeps
// the installation's default, where it has one.
QString askAdminPassword(const Context& context, const QString& fallback) {
    // The prompt shows the allowed length range, and mentions the default only when there is one.
    // With no default, the "; Enter keeps…" part is an empty argument and adds nothing.
    const QString first = promptHidden(
        context.err,
        QStringLiteral("Password for the Administrator account (%1 to %2 characters%3): ")
            .arg(kMinimumPasswordLength)
            .arg(kMaximumPasswordLength)
            .arg(fallback.isEmpty()
                     ? QString()
                     : QStringLiteral("; Enter keeps the default \"%1\"").arg(fallback)));
    // An empty first entry with a default returns at once, with no second prompt. That default is
    // still checked against the length rules later, in commandInit. With no default, an empty
    // entry goes on to the confirmation, and firstPasswordRefusal decides about it.
    if (first.isEmpty() && !fallback.isEmpty())
        return fallback;
    const QString again = promptHidden(context.err, QStringLiteral("Type it again: "));
    // A non-empty result means the two entries differ or break the password rules. Throwing here
    // stops init before any database is created.
    if (const QString refusal = firstPasswordRefusal(first, again); !refusal.isEmpty())
        throw Refusal{refusal + QStringLiteral(" Nothing was created.")};
    return first;
}

} // namespace

// Returns Ok without doing anything when parseCommand reports there is nothing more to run.
int commandInit(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption password = valueOption(
        "admin-password",
        "Password of the Administrator account. Other users of this machine can read a command "
        "line: prefer BRASSMARK_ADMIN_PASSWORD or the prompt.",
        "PW");
    const QCommandLineOption ifMissing(
        QStringLiteral("if-missing"),
        QStringLiteral("Do nothing when the file (or the server's Brassmark database) exists."));
    parser.addOptions({password, ifMissing});
    if (!parseCommand(
            parser, context,
            QStringLiteral("Creates a new, empty database file, or the tables of an "
                           "empty database on a PostgreSQL server. Without --admin-password "
                           "or BRASSMARK_ADMIN_PASSWORD the password is asked for on a "
                           "terminal, and is otherwise the installation's default "
                           "(init/defaultAdminPassword in %1).")
                .arg(installationSettingsPath().isEmpty() ? QStringLiteral("brassmark.conf")
                                                          : installationSettingsPath())))
        return Ok;
    // This is only a warning: a password given on the command line is still used.
    if (parser.isSet(password))
        warn(context, QStringLiteral("other users of this machine can read a password given on "
                                     "the command line (in the list of processes, and in your "
                                     "shell's history). Use BRASSMARK_ADMIN_PASSWORD or the "
                                     "prompt instead, or change the password after the first "
                                     "log-on."));

    // A server address cannot be checked as a file, so whether the database exists is found out by
    // trying to open it.
    if (Location::isServerAddress(context.databasePath)) {
        // A server database that is ours already is left alone, as an existing file is (an
        // older one too: only upgrade changes its schema); any other is refused by the creation
        // itself.
        if (parser.isSet(ifMissing)) {
            // OlderSchema::Keep opens the database without upgrading it, so an older schema also
            // counts as existing. A DatabaseError is swallowed and the code goes on to creation,
            // which refuses a server that is not empty.
            try {
                OpenOptions asItIs;
                asItIs.olderSchema = OlderSchema::Keep;
                openTheDatabase(context.databasePath, asItIs);
                return Ok;
            } catch (const DatabaseError&) {
            }
        }
    } else {
        // QFileInfo::exists follows links, so a link whose target is missing reads as not
        // existing. isSymLink still refuses such a link, even with --if-missing.
        const QFileInfo existing(context.databasePath);
        if (existing.exists() && parser.isSet(ifMissing))
            return Ok;
        if (existing.exists() || existing.isSymLink())
            throw Refusal{QStringLiteral("%1: the file already exists; it is left as it is.")
                              .arg(context.databasePath)};
    }

    // Read once: it is used as the prompt's default, as the non-terminal fallback, and for the
    // closing warning.
    const QString fallback = defaultAdminPassword();
    QString adminPassword;
    if (parser.isSet(password))
        adminPassword = parser.value(password);
    else if (qEnvironmentVariableIsSet("BRASSMARK_ADMIN_PASSWORD"))
        adminPassword = qEnvironmentVariable("BRASSMARK_ADMIN_PASSWORD");
    else if (onTerminal())
        adminPassword = askAdminPassword(context, fallback);
    else if (!fallback.isEmpty())
        adminPassword = fallback;
    else
        throw Refusal{QStringLiteral("No password was chosen for the Administrator account and "
                                     "the installation sets no default: set "
                                     "BRASSMARK_ADMIN_PASSWORD, or run init on a terminal; "
                                     "nothing was created.")};
    // Checking the password against itself means only the length and content rules can refuse it.
    // This applies the rules to values from the option, the variable and the default, which no
    // earlier step checked.
    if (const QString refusal = firstPasswordRefusal(adminPassword, adminPassword);
        !refusal.isEmpty())
        throw Refusal{refusal + QStringLiteral(" Nothing was created.")};

    // Reached only after every refusal above, so a refused run creates nothing.
    createTheDatabase(context.databasePath, adminPassword);
    context.out << "Created " << context.databasePath << "\n";
    // Anyone who has the installation knows its default: the first log-on must change it.
    if (!fallback.isEmpty() && adminPassword == fallback)
        warn(context, QStringLiteral("the Administrator password is the installation's default "
                                     "(init/defaultAdminPassword in %1); change it at the first "
                                     "log-on (Edit > Permissions, or brassmark-cli accounts set "
                                     "Administrator --password).")
                          .arg(installationSettingsPath()));
    return Ok;
}

} // namespace brassmark::cli
