#pragma once

#include "cli/Cli.h"
#include "store/Database.h"
#include "users/Accounts.h"
#include "users/Rights.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

// What the commands of brassmark-cli share.
namespace brassmark::cli {

// A request refused for a reason the user can mend; the message is printed as it stands.
struct Refusal {
    QString message;
    int code = Refused;
};

// What every command is given: its own arguments (its name first) and the global options.
struct Context {
    QStringList arguments;
    QString databasePath;
    QString userName;
    QTextStream& out;
    QTextStream& err;

    Database openDatabase() const { return openTheDatabase(databasePath); }
    // Logs on with --user and the password from BRASSMARK_PASSWORD or a prompt; throws Refusal.
    Account logOn(const Database& db) const;
};

// Prints a warning on standard error as "warning: <statement>": the first line of the text,
// without the words a window's message adds about its buttons.
void warn(const Context& context, const QString& text);

bool onTerminal();
QString readLine();
// Asks on the terminal with echo off (the answer is not shown) and returns the line typed.
QString promptHidden(QTextStream& err, const QString& prompt);

// Parses a command's own options and `minimum` to `maximum` positional arguments (exactly
// `minimum` when no maximum is given); returns false when --help printed them.
bool parseCommand(QCommandLineParser& parser, const Context& context, const QString& about,
                  qsizetype minimum = 0, qsizetype maximum = -1);
// The --system option's value; throws a usage Refusal when it is not a number.
int systemNumber(const QCommandLineParser& parser, const QCommandLineOption& option);
// Throws a Refusal when the database has no key system with that number.
void requireSystem(const Database& db, int system);

// Refuses (Refusal) an action the logged-on account may not take, naming the account and the
// permissions the action needs, as the core's table of rights says.
void requireRight(const Account& account, Action action);
// The value of an option the command cannot do without; throws a usage Refusal when it is
// missing.
QString requiredValue(const QCommandLineParser& parser, const QCommandLineOption& option,
                      const Context& context);
QCommandLineOption valueOption(const char* name, const char* description, const char* value,
                               const QString& defaultValue = {});

// The commands, one function each.
int commandInit(const Context& context);
int commandCreate(const Context& context);
int commandSystems(const Context& context);
int commandPatterns(const Context& context);
int commandRandomMaster(const Context& context);
int commandPinSizes(const Context& context);
int commandPinning(const Context& context);
int commandExport(const Context& context);
int commandImport(const Context& context);
int commandAccounts(const Context& context);
int commandDepartments(const Context& context);
int commandPrint(const Context& context);
int commandLedger(const Context& context);
int commandUnit(const Context& context);
int commandExposure(const Context& context);
int commandBackup(const Context& context);
int commandRestore(const Context& context);
int commandCopy(const Context& context);
int commandUpgrade(const Context& context);
// Whether the command line prints a report (print, exposure) to PDF, which needs a GUI
// application for its fonts.
bool printNeedsPainting(const QStringList& arguments);

} // namespace brassmark::cli
