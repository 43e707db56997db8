#pragma once

#include "shell/Clock.h"
#include "shell/Help.h"
#include "shell/Prompt.h"
#include "shell/Random.h"

namespace brassmark {

// The seams a window may need, in one bundle: the running program passes the real ones, tests
// pass scripted prompts, a fixed clock and scripted random draws.
struct Services {
    Prompter& prompter;
    HelpViewer& help;
    const Clock& clock;
    RandomSource& random;
};

} // namespace brassmark
