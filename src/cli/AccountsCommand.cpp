/*
 * Lists program accounts or adds, changes or deletes one, depending on the action and name given.
 * commandAccounts checks the action, the name and the option combinations before the database is
 * opened. It then logs on and requires the right to manage accounts before it reads or writes
 * anything. Flags are handled by name through permissionFlags(), whose entries pair a field name
 * with a member pointer into Permissions. Refusals from the account layer are rethrown as command
 * refusals with the default exit code.
 */
#include "cli/Command.h"
#include "users/ProgramUsers.h"

namespace brassmark::cli {

namespace {

const char* const kAbout =
    "Lists the program's accounts and their permission flags (never their passwords), or:\n"
    "  accounts add NAME [--grant FLAG,...]\n"
    "  accounts set NAME [--grant FLAG,...] [--revoke FLAG,...] [--password]\n"
    "  accounts delete NAME\n"
    "FLAG is a field of the accounts table: AddEditProgramUsers, CreateSystem,\n"
    "AlterKeyInformation, ReadPrintPinning, AddEditKeyUsers, IssueKeys, RunReports.\n"
    "AlterKeyInformation brings ReadPrintPinning. The first account keeps its flags and cannot\n"
    "be deleted. A new password (at least 4 characters) is read from BRASSMARK_NEW_PASSWORD or\n"
    "asked for on a terminal; it is never given as an option. Needs AddEditProgramUsers.";

// Walks permissionFlags() in its own order and keeps the field name of each flag whose member is
// true. An account with no flags gives an empty string, so its listing line ends in a bare tab.
QString flagList(const Permissions& permissions) {
    QStringList held;
    for (const PermissionFlag& flag : permissionFlags())
        if (permissions.*flag.member)
            held << QLatin1String(flag.field);
    return held.join(QLatin1Char(','));
}

// Applies --grant or --revoke values ("A,B" and repeated options alike).
void applyFlags(Permissions& permissions, const QStringList& values, bool grant) {
    // Empty pieces from "A,,B" or a trailing comma are skipped. An unknown name throws a Usage
    // refusal before any later name is applied; nothing is saved, because every caller applies
    // flags before saveProgramUser.
    for (const QString& value : values)
        for (const QString& name : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const PermissionFlag* flag = permissionFlagNamed(name.trimmed());
            if (!flag)
                throw Refusal{QStringLiteral("There is no permission flag \"%1\"; see "
                                             "accounts --help.")
                                  .arg(name.trimmed()),
                              Usage};
            // Each name sets or clears the one bool its member pointer picks; naming a flag twice
            // has the same effect as naming it once.
            permissions.*flag->member = grant;
        }
}

// The new password and its confirmation: the variable, or typed twice on a terminal.
std::pair<QString, QString> newPassword(const Context& context, const QString& name) {
    // The variable counts as given even when it is empty, so the prompt is skipped. Password and
    // confirmation are then the same text, and only the save can refuse it.
    if (qEnvironmentVariableIsSet("BRASSMARK_NEW_PASSWORD")) {
        const QString password = qEnvironmentVariable("BRASSMARK_NEW_PASSWORD");
        return {password, password};
    }
    // With neither the variable nor a terminal there is no way to get a password, so the command
    // is refused.
    if (!onTerminal())
        throw Refusal{QStringLiteral("A new password is needed for %1: set "
                                     "BRASSMARK_NEW_PASSWORD or run on a terminal.")
                          .arg(name)};
    const QString first =
        promptHidden(context.err, QStringLiteral("New password for %1: ").arg(name));
    // The two answers are not compared here; both go into the AccountEdit, and the save decides
    // whether they match.
    const QString again = promptHidden(context.err, QStringLiteral("Type it again: "));
    return {first, again};
}

ProgramUser existingUser(const Database& db, const QString& name) {
    const std::optional<ProgramUser> user = programUserNamed(db, name);
    if (!user)
        throw Refusal{QStringLiteral("There is no program user named %1.").arg(name)};
    return *user;
}

} // namespace

int commandAccounts(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption grant = valueOption("grant", "Flags to give.", "FLAG,...");
    const QCommandLineOption revoke = valueOption("revoke", "Flags to take away.", "FLAG,...");
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Set a new password (set only)."));
    parser.addOptions({grant, revoke, password});
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("add, set or delete"));
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("The account's name."));
    // Allows zero to two positional arguments; a false return ends the command with Ok.
    if (!parseCommand(parser, context, QString::fromLatin1(kAbout), 0, 2))
        return Ok;
    const bool given = !parser.positionalArguments().isEmpty();
    // One positional argument is an action without a name, for example "accounts delete".
    if (parser.positionalArguments().size() == 1)
        throw Refusal{QStringLiteral("accounts %1 needs the account's name.")
                          .arg(parser.positionalArguments().first()),
                      Usage};
    // With no positional arguments the action stays empty, which later selects the listing.
    const QString action = given ? parser.positionalArguments().at(0) : QString();
    const QString name = given ? parser.positionalArguments().at(1) : QString();
    if (given && action != QLatin1String("add") && action != QLatin1String("set") &&
        action != QLatin1String("delete"))
        throw Refusal{QStringLiteral("accounts takes add, set or delete, not \"%1\".").arg(action),
                      Usage};
    const bool changesFlags = parser.isSet(grant) || parser.isSet(revoke);
    // --grant and --revoke go only with add or set, so they are refused for a plain listing.
    // --revoke is refused with add, and --password is allowed only with set.
    if ((changesFlags && action != QLatin1String("add") && action != QLatin1String("set")) ||
        (parser.isSet(revoke) && action == QLatin1String("add")) ||
        (parser.isSet(password) && action != QLatin1String("set")))
        throw Refusal{QStringLiteral("Those options do not go with \"accounts %1\"; see "
                                     "accounts --help.")
                          .arg(action),
                      Usage};
    Permissions granted;
    // Reading the grant names here refuses a misspelt flag as a usage error, before any log-on is
    // asked for.
    applyFlags(granted, parser.values(grant), true);

    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireRight(account, Action::ManageAccounts);

    try {
        if (action.isEmpty()) {
            // One tab-separated line per account: its number, its name and its flags.
            for (const ProgramUser& user : programUsers(db))
                context.out << user.programUserId << '\t' << user.userName << '\t'
                            << flagList(user.permissions) << '\n';
            return Ok;
        }
        if (action == QLatin1String("delete")) {
            const ProgramUser user = existingUser(db, name);
            deleteProgramUser(db, user.programUserId);
            context.out << "Deleted " << user.userName << "\n";
            return Ok;
        }
        AccountEdit edit;
        edit.userName = name;
        if (action == QLatin1String("add")) {
            // Adding always takes a new password, so a failed prompt leaves nothing added.
            std::tie(edit.password, edit.confirmation) = newPassword(context, name);
            edit.permissions = granted;
            const int id = saveProgramUser(db, edit);
            // Shows the flags with the implied ones added, so granting AlterKeyInformation also
            // prints ReadPrintPinning.
            context.out << "Added " << name << " (" << id
                        << "): " << flagList(withImpliedFlags(granted)) << "\n";
            return Ok;
        }
        const ProgramUser user = existingUser(db, name);
        // The protected account is refused only when flags are to change; setting its password
        // goes on.
        if (user.programUserId == kProtectedAccountId && changesFlags)
            throw Refusal{
                QStringLiteral("You Cannot Delete this Account or Change it's Permissions")};
        edit.programUserId = user.programUserId;
        // The stored user name replaces the typed one for the save and for the messages.
        edit.userName = user.userName;
        edit.permissions = user.permissions;
        applyFlags(edit.permissions, parser.values(grant), true);
        // Revoking comes after granting, so a flag named in both --grant and --revoke ends up off.
        applyFlags(edit.permissions, parser.values(revoke), false);
        // For example, revoking ReadPrintPinning alone from an account holding AlterKeyInformation
        // is refused here, before anything is saved.
        if (edit.permissions.alterKeyInformation && !edit.permissions.readPrintPinning)
            throw Refusal{QStringLiteral("AlterKeyInformation brings ReadPrintPinning; revoke "
                                         "both, or neither.")};
        if (parser.isSet(password))
            std::tie(edit.password, edit.confirmation) = newPassword(context, user.userName);
        saveProgramUser(db, edit);
        context.out << "Saved " << user.userName << ": "
                    << flagList(programUserNamed(db, user.userName)->permissions) << "\n";
    } catch (const AccountRefusal& refusal) {
        throw Refusal{refusal.message()};
    }
    return Ok;
}

} // namespace brassmark::cli
