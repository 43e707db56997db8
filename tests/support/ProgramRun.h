#pragma once

#include "support/CliRunner.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace brassmark::test {

// Runs any program to its end with no terminal on stdin: for tests of the installed programs,
// which are not the brassmark-cli of the build tree runCli starts.
CliResult
runProgram(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace brassmark::test
