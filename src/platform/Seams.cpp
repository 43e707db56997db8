#include "platform/Help.h"
#include "platform/Printer.h"
#include "platform/Prompt.h"

namespace brassmark {
Prompter::~Prompter() = default;
HelpViewer::~HelpViewer() = default;
ProgramPrinter::~ProgramPrinter() = default;
} // namespace brassmark
