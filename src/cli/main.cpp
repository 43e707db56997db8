#include "cli/Cli.h"
#include "cli/Command.h"
#include "cli/TerminalOutput.h"
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    // Only a report painted into a PDF needs fonts, and so a GUI application; it never needs a
    // display.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (brassmark::cli::printNeedsPainting(given)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    brassmark::setApplicationIdentity();
    // On a terminal, stored texts cannot send it control sequences.
    brassmark::cli::TerminalOutput terminal(stdout);
    QTextStream out(stdout);
    if (brassmark::cli::isTerminal(stdout))
        out.setDevice(&terminal);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const int code = brassmark::cli::run(arguments, out, err);
    out.flush();
    err.flush();
    return code;
}
