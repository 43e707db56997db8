#include "platform/Printer.h"
#include "platform/Prompt.h"

namespace brassmark {
Prompter::~Prompter() = default;
ProgramPrinter::~ProgramPrinter() = default;
} // namespace brassmark
