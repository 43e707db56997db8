#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"

namespace brassmark::test {

// What a window test hands its windows: the application state and the fake seams (scripted
// prompts, recorded help, a fixed clock, scripted random draws, a recording printer). A test
// class inherits it, so that the fakes outlive every window the test holds, and reads them under
// the names the tests use.
struct WindowServices {
    AppState state_;
    ScriptedPrompter prompter_;
    RecordingHelp help_;
    FixedClock clock_;
    ScriptedRandom random_;
    RecordingPrinter printer_;

    Services services() { return {prompter_, help_, clock_, random_, printer_}; }
};

} // namespace brassmark::test
