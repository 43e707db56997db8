/*
 * Starts one program with the given environment, waits for it to end, and returns its exit code
 * with its standard output and standard error read as UTF-8.
 */
#include "support/ProgramRun.h"

#include <QProcess>

namespace brassmark::test {

CliResult runProgram(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // Stdin reads the null device, so a program that asks for input sees end of file instead of
    // waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // It gets 30 seconds to start and 5 minutes to finish; either failure returns -1 with the
    // reason as the error text.
    if (!process.waitForStarted(30000))
        return {-1, {}, QStringLiteral("%1 did not start: %2").arg(program, process.errorString())};
    if (!process.waitForFinished(300000))
        return {-1, {}, QStringLiteral("%1 timed out").arg(program)};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace brassmark::test
