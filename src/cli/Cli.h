#pragma once

#include <QStringList>
#include <QTextStream>

namespace brassmark::cli {

enum ExitCode { Ok = 0, Refused = 1, Usage = 2, DatabaseFailure = 3 };

// Runs one command line (arguments without the program name) and returns the exit code.
// Interactive questions (password, warnings) are only asked when stdin is a terminal.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace brassmark::cli
