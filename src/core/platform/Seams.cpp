/*
 * Out-of-line destructors of the prompter and printer interfaces, and the text of the deletion
 * question.
 */
#include "platform/Printer.h"
#include "platform/Prompt.h"

namespace brassmark {
Prompter::~Prompter() = default;
ProgramPrinter::~ProgramPrinter() = default;

QString deletionQuestion(const QString& name) {
    return QStringLiteral("Are you sure you want to delete ") + name + QLatin1Char('?');
}
} // namespace brassmark
