#include "cli/Cli.h"
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    brassmark::setApplicationIdentity();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const int code = brassmark::cli::run(arguments, out, err);
    out.flush();
    err.flush();
    return code;
}
