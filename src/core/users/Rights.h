#pragma once

#include "platform/Permissions.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <QString>
#include <vector>

namespace brassmark {

// What an account may do, in one table: every action that reads or writes something an account
// may be refused names the permission flags it needs. The core function doing the action checks
// them (requireRight); windows only enable, disable and explain from the same table, and the
// command line gets the core's refusal, so the two never disagree.
enum class Action {
    CreateSystem,
    DeleteSystem,
    ChangePinSizes,
    ReadCuts,
    EditDoors,
    KeyDoorsByButton,
    KeyDoorsByImport,
    EditKeyUsers,
    EditKeyInformation,
    ChangeDepartments,
    ManageAccounts,
    EditCompany,
    UpgradeDatabase,
    RestoreBackup,
    PrintReports,
    PrintCuts,
    ExportSchedule,
    ReadLedger,
    RecordUnitEvent,
    EndAssignment,
    ImportKeys,
    PlaceKeysByCuts,
    ImportDoors,
    ImportUsers,
    ImportUnits,
};

// A permission an action can be refused for: RightRefused's message names the action and the
// flags it needs.
class RightRefused : public Error {
public:
    using Error::Error;
};

struct ActionRule {
    Action action;
    const char* doing; // "Importing doors": what the refusal says was refused
    std::vector<bool Permissions::*> needs;
};

// Every action with what it needs.
const std::vector<ActionRule>& actionRules();
const ActionRule& ruleOf(Action action);

// Whether the permissions allow the action.
bool allows(const Permissions& permissions, Action action);

// What a refusal of the action says: "Importing doors needs the IssueKeys permission."
QString rightRefusal(Action action);

// Throws RightRefused with that message unless the permissions allow the action.
void requireRight(const Permissions& permissions, Action action);

// What the core's writers call before they change anything: RightRefused unless the account
// logged on through the connection (Database::loggedOn) may do the action, or when no one has
// logged on through it.
void require(const Database& db, Action action);

// What a window says beside a control the account may not use: "Needs the permission \"Alter
// Door Assignment Information\"." (the captions of the permissions window).
QString rightsNote(Action action);

} // namespace brassmark
