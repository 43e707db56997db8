/*
 * Defines the destructors of Prompter and HelpViewer out of line.
 */
#include "shell/Help.h"
#include "shell/Prompt.h"

namespace brassmark {
Prompter::~Prompter() = default;
HelpViewer::~HelpViewer() = default;
} // namespace brassmark
