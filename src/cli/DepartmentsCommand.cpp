/*
 * Implements the departments command. With no positional arguments it lists the departments of the
 * system given by --system; with rename OLD NEW or delete NAME it changes them. The shape of the
 * arguments and the --system number are checked before the database is opened. The log-on and the
 * system check then come before the listing too, while the ChangeDepartments right is required
 * only for changes.
 */
#include "cli/Command.h"
#include "keysystem/Departments.h"
#include "tracking/DepartmentChanges.h"

namespace brassmark::cli {

namespace {

const char* const kAbout =
    "Lists the departments of a key system, or:\n"
    "  departments rename OLD NEW --system N   renames a department on every key and key user\n"
    "  departments delete NAME --system N      deletes a department (--yes to confirm)\n"
    "Changes need AlterKeyInformation.";

} // namespace

int commandDepartments(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Confirm a deletion."));
    parser.addOptions({systemOption, yes});
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("rename or delete"));
    parser.addPositionalArgument(QStringLiteral("names"), QStringLiteral("The department(s)."));
    if (!parseCommand(parser, context, QString::fromLatin1(kAbout), 0, 3))
        return Ok;
    const QStringList arguments = parser.positionalArguments();
    const QString action = arguments.value(0);
    // needed counts the action word itself: rename OLD NEW is three words and delete NAME is two;
    // any other word gets 0 and is refused.
    const qsizetype needed = action == QLatin1String("rename")   ? 3
                             : action == QLatin1String("delete") ? 2
                                                                 : 0;
    // An empty list is the listing case and passes; "rename A" fails because it has 2 words where
    // 3 are needed.
    if (!arguments.isEmpty() && (needed == 0 || arguments.size() != needed))
        throw Refusal{QStringLiteral("Use departments, departments rename OLD NEW or departments "
                                     "delete NAME; see departments --help."),
                      Usage};
    const int system = systemNumber(parser, systemOption);
    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireSystem(db, system);

    if (arguments.isEmpty()) {
        for (const QString& name : departmentList(db, system))
            context.out << name << "\n";
        return Ok;
    }
    requireRight(account, Action::ChangeDepartments);
    if (action == QLatin1String("rename")) {
        renameDepartment(db, system, arguments[1], arguments[2]);
        return Ok;
    }
    // --yes is checked after the right, so an account without the right is refused for that first,
    // even without --yes.
    if (!parser.isSet(yes))
        throw Refusal{QStringLiteral("Nothing was deleted: confirm with --yes.")};
    deleteDepartment(db, system, arguments[1]);
    return Ok;
}

} // namespace brassmark::cli
