#pragma once

#include "platform/Clock.h"
#include "platform/Help.h"
#include "platform/Printer.h"
#include "platform/Prompt.h"
#include "platform/Random.h"

namespace brassmark {

// The seams a window may need, in one bundle: the running program passes the real ones, tests
// pass scripted prompts, a fixed clock, scripted random draws and a recording printer.
struct Services {
    Prompter& prompter;
    HelpViewer& help;
    const Clock& clock;
    RandomSource& random;
    ProgramPrinter& printer;
};

} // namespace brassmark
