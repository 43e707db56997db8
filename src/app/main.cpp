#include "platform/AppInfo.h"
#include "shell/Shell.h"
#include "store/Database.h"
#include "store/Files.h"
#include "store/Location.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace {

struct StartOptions {
    QString databasePath;
    bool databaseGiven = false;
    bool helpAll = false;
    bool exit = false;
    int exitCode = 0;
};

StartOptions ending(int code) {
    StartOptions options;
    options.exit = true;
    options.exitCode = code;
    return options;
}

// The toolkit's own options (-platform, -style and the others): QApplication takes them from
// the command line; here they are only let through. The widget options, which the toolkit's
// own list leaves out, are described with every option (--help-all).
void letToolkitOptionsThrough(QCommandLineParser& parser, bool describeWidgetOptions) {
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "qwindowicon", "qwindowtitle", "session", "display", "name"}) {
        QCommandLineOption option(QString::fromLatin1(name), {}, QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    QCommandLineOption style(QStringLiteral("style"),
                             QStringLiteral("The style of the windows, for example Fusion."),
                             QStringLiteral("style"));
    QCommandLineOption styleSheet(QStringLiteral("stylesheet"),
                                  QStringLiteral("A style sheet file for the windows."),
                                  QStringLiteral("file"));
    for (QCommandLineOption* option : {&style, &styleSheet}) {
        if (!describeWidgetOptions)
            option->setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(*option);
    }
}

// The program's options; returns --database.
QCommandLineOption describeOptions(QCommandLineParser& parser, bool everyOption = false) {
    parser.setApplicationDescription(
        QStringLiteral("Brassmark: master key systems and the records of every key."));
    // Single-dash words are the toolkit's options (-platform), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption database(
        QStringLiteral("database"),
        brassmark::Location::optionHelp(brassmark::defaultDatabasePath()), QStringLiteral("PATH"),
        brassmark::defaultDatabasePath());
    parser.addOption(database);
    parser.addHelpOption();
    parser.addVersionOption();
    letToolkitOptionsThrough(parser, everyOption);
    return database;
}

// Read with a core application first, so that --help and --version work without a display.
StartOptions parseCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    brassmark::setApplicationIdentity();
    QCommandLineParser parser;
    const QCommandLineOption database = describeOptions(parser);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return ending(2);
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        StartOptions options = ending(0);
        options.helpAll = true;
        return options;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return ending(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("brassmark %s\n", qPrintable(brassmark::applicationVersion()));
        return ending(0);
    }
    StartOptions options;
    options.databasePath = parser.value(database);
    options.databaseGiven = parser.isSet(database);
    return options;
}

// Every option, the toolkit's too. Only a GUI application knows those, so one is made on the
// offscreen platform, which needs no display; it prints them and ends the program.
[[noreturn]] void showAllOptions(char* program) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 2;
    char helpAll[] = "--help-all";
    char* argv[] = {program, helpAll, nullptr};
    QApplication app(argc, argv);
    brassmark::setApplicationIdentity();
    QCommandLineParser parser;
    describeOptions(parser, true);
    parser.process(app);
    std::exit(0); // not reached: process() ends the program after the help
}

} // namespace

int main(int argc, char* argv[]) {
    const StartOptions options = parseCommandLine(argc, argv);
    if (options.helpAll)
        showAllOptions(argv[0]);
    if (options.exit)
        return options.exitCode;

    QApplication app(argc, argv);
    brassmark::setApplicationIdentity();
    // The data folder holds the database, its backups and the drafts of unsaved typing: it is
    // its owner's alone, whichever program makes it first.
    brassmark::makePrivateFolder(QFileInfo(brassmark::defaultDatabasePath()).absolutePath());
    // Lets the desktop match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRASSMARK_APP_ID));
    app.setQuitOnLastWindowClosed(false); // the shell decides when the program ends
    brassmark::Shell::Options shellOptions;
    shellOptions.databasePath = options.databasePath;
    shellOptions.makeIfMissing = !options.databaseGiven;
    brassmark::Shell shell(shellOptions);
    QObject::connect(&shell, &brassmark::Shell::programEnded, &app,
                     [](int code) { QCoreApplication::exit(code); });
    shell.start();
    if (shell.ended())
        return shell.exitCode();
    return app.exec();
}
