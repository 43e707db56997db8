/*
 * Implements the helpers the CLI commands share: reading a password with echo turned off, logging
 * on, parsing a command's options and its count of positional arguments, and turning bad input
 * into a Refusal that carries a message and an exit code. A command builds a QCommandLineParser
 * and passes it through parseCommand first. It then reads values with systemNumber or
 * requiredValue, opens the database, logs on with Context::logOn, and checks rights and the key
 * system before it acts. Each check throws instead of returning a status, so a command body only
 * gets past a check when that check holds.
 */
#include "cli/Command.h"

#include "store/RecordSet.h"
#include "store/Statements.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace brassmark::cli {

void warn(const Context& context, const QString& text) {
    QString statement = text;
    // CRLF is folded to LF first so the first line is cut at the right place; for example "Disk
    // full.\r\nPress OK." prints "warning: Disk full.".
    statement.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    context.err << "warning: " << statement.section(QLatin1Char('\n'), 0, 0).trimmed() << "\n"
                << Qt::flush;
}

// isatty returns 1 only when stdin is a terminal; any other value, including an error, counts as
// no terminal.
bool onTerminal() { return isatty(STDIN_FILENO) == 1; }

QString readLine() {
    std::string line;
    // The newline is stripped, and at end of input the answer is an empty string; the bytes are
    // taken as UTF-8.
    std::getline(std::cin, line);
    return QString::fromStdString(line);
}

QString promptHidden(QTextStream& err, const QString& prompt) {
    // Echo goes off before the prompt shows, so nothing typed after it is ever echoed.
    termios saved{};
    // tcgetattr fails when stdin is not a terminal; the prompt still shows then, and the line is
    // read without changing any settings.
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    err << prompt << Qt::flush;
    const QString answer = readLine();
    // Restoring the saved settings keeps the terminal from being left without echo after the
    // prompt.
    if (canHide)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The Enter the user typed was not echoed, so this newline ends the prompt's line.
    err << "\n" << Qt::flush;
    return answer;
}

Account Context::logOn(const Database& db) const {
    // A missing --user is a usage error (exit code 2), not a plain refusal.
    if (userName.isEmpty())
        throw Refusal{QStringLiteral("This command needs a log-on: give --user NAME."), Usage};
    QString password = qEnvironmentVariable("BRASSMARK_PASSWORD");
    // A BRASSMARK_PASSWORD that is set but empty counts as given, and the empty password is tried.
    if (!qEnvironmentVariableIsSet("BRASSMARK_PASSWORD")) {
        // Without a terminal there is nobody to ask: an empty password is never tried.
        if (!onTerminal())
            throw Refusal{QStringLiteral("This command needs the password of %1: set "
                                         "BRASSMARK_PASSWORD, or run it on a terminal.")
                              .arg(userName)};
        password = promptHidden(err, QStringLiteral("Password: "));
    }
    const std::optional<Account> account = brassmark::logOn(db, userName, password);
    // A failed log-on throws with the default Refused code, whatever the reason was.
    if (!account)
        throw Refusal{invalidLogOnMessage()};
    return *account;
}

bool parseCommand(QCommandLineParser& parser, const Context& context, const QString& about,
                  qsizetype minimum, qsizetype maximum) {
    // A maximum below the minimum, including the default -1, means exactly `minimum` arguments.
    if (maximum < minimum)
        maximum = minimum;
    parser.setApplicationDescription(about);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    parser.addOption(help);
    // parse() is used, not process(), so an unknown option becomes a Refusal with the Usage code
    // instead of ending the program.
    if (!parser.parse(context.arguments))
        throw Refusal{parser.errorText(), Usage};
    if (parser.isSet(help)) {
        // The usage line names the program and the command, not the path it was started by.
        QString text = parser.helpText();
        // The help text begins "Usage: <start path> [options]"; that prefix is swapped only when "
        // [options]" lies on the first line, so "Usage: /opt/bin/tool [options] ..." becomes
        // "Usage: departments [options] ...".
        const qsizetype options = text.indexOf(QLatin1String(" [options]"));
        if (text.startsWith(QLatin1String("Usage: ")) && options > 0 &&
            options < text.indexOf(QLatin1Char('\n')))
            text.replace(0, options, QStringLiteral("Usage: ") + context.arguments.first());
        context.out << text;
        return false;
    }
    const QStringList given = parser.positionalArguments();
    // at(maximum) names the first extra argument: with maximum 3 and four arguments given, the
    // fourth is reported.
    if (given.size() > maximum)
        throw Refusal{QStringLiteral("Unexpected argument: %1").arg(given.at(maximum)), Usage};
    if (given.size() < minimum)
        throw Refusal{
            QStringLiteral("Missing argument; see %1 --help.").arg(context.arguments.first()),
            Usage};
    return true;
}

int systemNumber(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    // toInt fails on an empty string, so an omitted --system gets this same refusal.
    const int system = parser.value(option).toInt(&ok);
    if (!ok)
        throw Refusal{QStringLiteral("--system needs the number of a key system."), Usage};
    return system;
}

void requireRight(const Account& account, Action action) {
    if (!allows(account.permissions, action))
        throw Refusal{QStringLiteral("%1: %2").arg(account.userName, rightRefusal(action))};
}

void requireSystem(const Database& db, int system) {
    // An empty result for that system's row is taken as proof that the system is absent.
    if (RecordSet::select(db, statements::keySystem(system)).isEmpty())
        throw Refusal{QStringLiteral("There is no key system %1.").arg(system)};
}

QString requiredValue(const QCommandLineParser& parser, const QCommandLineOption& option,
                      const Context& context) {
    const QString value = parser.value(option);
    // An option that was left out and one that was given an empty value are refused in the same
    // way.
    if (value.isEmpty())
        throw Refusal{QStringLiteral("%1 needs --%2 %3; see %4 --help.")
                          .arg(context.arguments.first(), option.names().first(),
                               option.valueName(), context.arguments.first()),
                      Usage};
    return value;
}

QCommandLineOption valueOption(const char* name, const char* description, const char* value,
                               const QString& defaultValue) {
    QCommandLineOption option{QString::fromLatin1(name), QString::fromLatin1(description),
                              QString::fromLatin1(value)};
    // A null default, which is what the parameter defaults to, sets none; an empty but non-null
    // string does set an empty default.
    if (!defaultValue.isNull())
        option.setDefaultValue(defaultValue);
    return option;
}

} // namespace brassmark::cli
