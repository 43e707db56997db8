#include "platform/AppInfo.h"
#include "shell/forms/Shell.h"
#include "store/Database.h"
#include "store/Location.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

namespace {

struct StartOptions {
    QString databasePath;
    bool exit = false;
    int exitCode = 0;
};

// Read with a core application first, so that --help and --version work without a display.
StartOptions parseCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    brassmark::setApplicationIdentity();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Brassmark: master key systems and the records of every key."));
    const QCommandLineOption database(
        QStringLiteral("database"),
        brassmark::Location::optionHelp(brassmark::defaultDatabasePath()), QStringLiteral("PATH"),
        brassmark::defaultDatabasePath());
    parser.addOption(database);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    StartOptions options;
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return {{}, true, 2};
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return {{}, true, 0};
    }
    if (parser.isSet(version)) {
        std::printf("brassmark %s\n", qPrintable(brassmark::applicationVersion()));
        return {{}, true, 0};
    }
    options.databasePath = parser.value(database);
    return options;
}

} // namespace

int main(int argc, char* argv[]) {
    const StartOptions options = parseCommandLine(argc, argv);
    if (options.exit)
        return options.exitCode;

    QApplication app(argc, argv);
    brassmark::setApplicationIdentity();
    // Lets the desktop match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRASSMARK_APP_ID));
    app.setQuitOnLastWindowClosed(false); // the shell decides when the program ends
    brassmark::Shell::Options shellOptions;
    shellOptions.databasePath = options.databasePath;
    brassmark::Shell shell(shellOptions);
    QObject::connect(&shell, &brassmark::Shell::programEnded, &app,
                     [](int code) { QCoreApplication::exit(code); });
    shell.start();
    if (shell.ended())
        return shell.exitCode();
    return app.exec();
}
