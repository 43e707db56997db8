/*
 * Turns the one table of actions, and the flags each one needs, into answers and messages. ruleOf
 * finds an action's row, allows asks that every flag in it be set, and requireRight and require
 * throw RightRefused with the text rightRefusal builds. Messages name each flag by looking its
 * member pointer up in permissionFlags through flagOf: a refusal uses the flag's field name, and
 * the note beside a window control uses its caption.
 */
#include "users/Rights.h"

#include "users/ProgramUsers.h"

#include <QStringList>
#include <algorithm>

namespace brassmark {

namespace {

// Finds the permissionFlags entry whose member pointer is the one given; the member passed must be
// one of the seven flags in that table.
const PermissionFlag& flagOf(bool Permissions::*member) {
    const auto& flags = permissionFlags();
    return *std::find_if(flags.begin(), flags.end(),
                         [member](const PermissionFlag& flag) { return flag.member == member; });
}

// Joins with commas and a final "and": {A, B, C} gives "A, B and C", {A} gives "A", and an empty
// list gives an empty string through value(0).
QString joined(QStringList parts) {
    if (parts.size() < 2)
        return parts.value(0);
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

const std::vector<ActionRule>& actionRules() {
    using P = Permissions;
    // Built once, on the first call, and shared by every later call. Where a row lists two flags,
    // both must be set: PrintCuts needs runReports and readPrintPinning together.
    static const std::vector<ActionRule> rules{
        {Action::CreateSystem, "Creating a key system", {&P::createSystem}},
        {Action::DeleteSystem, "Deleting a key system", {&P::createSystem}},
        {Action::ChangePinSizes, "Changing pin sizes", {&P::createSystem}},
        {Action::ReadCuts, "Reading key cuts", {&P::readPrintPinning}},
        {Action::EditDoors, "Changing doors and their keys", {&P::issueKeys}},
        {Action::KeyDoorsByButton,
         "Keying doors with Add To and Remove",
         {&P::issueKeys, &P::addEditKeyUsers}},
        {Action::KeyDoorsByImport, "Keying doors to keys", {&P::addEditKeyUsers}},
        {Action::EditKeyUsers, "Changing key users and units", {&P::addEditKeyUsers}},
        {Action::EditKeyInformation,
         "Changing a key's label, department or description",
         {&P::alterKeyInformation}},
        {Action::ChangeDepartments,
         "Renaming or deleting a department",
         {&P::alterKeyInformation, &P::addEditProgramUsers}},
        {Action::ManageAccounts, "Managing program users", {&P::addEditProgramUsers}},
        {Action::EditCompany, "Changing the company details", {&P::addEditProgramUsers}},
        {Action::UpgradeDatabase, "Upgrading the database", {&P::addEditProgramUsers}},
        {Action::RestoreBackup, "Restoring a backup", {&P::addEditProgramUsers}},
        {Action::PrintReports, "Printing reports", {&P::runReports}},
        {Action::PrintCuts, "Printing key cuts", {&P::runReports, &P::readPrintPinning}},
        {Action::ExportSchedule, "Exporting a schedule", {&P::runReports}},
        {Action::ReadLedger, "Reading the key ledger", {&P::runReports}},
        {Action::RecordUnitEvent, "Recording what happened to a unit", {&P::issueKeys}},
        {Action::EndAssignment, "A return that ends an assignment", {&P::addEditKeyUsers}},
        {Action::ImportKeys, "Importing keys", {&P::alterKeyInformation}},
        {Action::PlaceKeysByCuts, "Placing keys by their cuts", {&P::readPrintPinning}},
        {Action::ImportDoors, "Importing doors", {&P::issueKeys}},
        {Action::ImportUsers, "Importing key users", {&P::addEditKeyUsers}},
        {Action::ImportUnits, "Importing issued units", {&P::addEditKeyUsers}},
    };
    return rules;
}

// Searches the rows in order. There is one row for each of the 25 Action values, so any action
// passed finds its row.
const ActionRule& ruleOf(Action action) {
    const auto& rules = actionRules();
    return *std::find_if(rules.begin(), rules.end(),
                         [action](const ActionRule& rule) { return rule.action == action; });
}

// Reads each needed flag through its member pointer. An empty needs list would allow the action,
// but every row lists at least one flag.
bool allows(const Permissions& permissions, Action action) {
    const ActionRule& rule = ruleOf(action);
    return std::all_of(rule.needs.begin(), rule.needs.end(),
                       [&](bool Permissions::*flag) { return permissions.*flag; });
}

QString rightRefusal(Action action) {
    const ActionRule& rule = ruleOf(action);
    QStringList fields;
    for (bool Permissions::*flag : rule.needs)
        fields << QLatin1String(flagOf(flag).field);
    // Two needs give the fields joined by "and" and a plural, as in "Printing key cuts needs the …
    // and … permissions."; a single need drops the s.
    return QStringLiteral("%1 needs the %2 permission%3.")
        .arg(QLatin1String(rule.doing), joined(fields),
             fields.size() > 1 ? QStringLiteral("s") : QString());
}

void requireRight(const Permissions& permissions, Action action) {
    if (!allows(permissions, action))
        throw RightRefused(rightRefusal(action));
}

// A connection with no one logged on is refused before any flag is looked at, and the message
// still names the action through its doing text.
void require(const Database& db, Action action) {
    if (!db.loggedOn())
        throw RightRefused(QStringLiteral("%1 needs a user logged on to the program.")
                               .arg(QLatin1String(ruleOf(action).doing)));
    requireRight(*db.loggedOn(), action);
}

// Works like rightRefusal but for windows: each flag is named by its quoted caption rather than
// its field name, and the same plural rule applies.
QString rightsNote(Action action) {
    QStringList captions;
    for (bool Permissions::*flag : ruleOf(action).needs)
        captions << QStringLiteral("\"%1\"").arg(QLatin1String(flagOf(flag).caption));
    return QStringLiteral("Needs the permission%1 %2.")
        .arg(captions.size() > 1 ? QStringLiteral("s") : QString(), joined(captions));
}

} // namespace brassmark
