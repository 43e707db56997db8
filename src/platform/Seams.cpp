/*
 * Defines the prompter and printer interface destructors out of line. Also holds NoPrinter's
 * report opener, which always returns null, and the shared deletion question.
 */
#include "platform/Printer.h"
#include "platform/Prompt.h"
#include "reports/ReportWriter.h"

namespace brassmark {
Prompter::~Prompter() = default;
ProgramPrinter::~ProgramPrinter() = default;

std::unique_ptr<ReportWriter> NoPrinter::openReport(const QString&, const QString&) {
    return nullptr;
}

// For example, "Acme" gives "Are you sure you want to delete Acme?".
QString deletionQuestion(const QString& name) {
    return QStringLiteral("Are you sure you want to delete ") + name + QLatin1Char('?');
}
} // namespace brassmark
