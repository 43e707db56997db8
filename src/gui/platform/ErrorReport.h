#pragma once

#include "platform/Prompt.h"
#include "store/Errors.h"

#include <QString>
#include <concepts>
#include <utility>

namespace brassmark {

// The one way a window reports what the core refused or could not do. `work` runs; when it
// throws an Error, nothing more of it runs, its message is told to the user (`tell` takes the
// text, a Prompter shows it as a critical message with OK), and false is returned. The window
// then leaves what the user typed where it is, so that nothing is lost for another try.
//
//     if (!tellErrors(services_.prompter, [&] { saveDoor(db_, system_, door); }))
//         return; // the fields keep the door
template <typename Tell, typename Work>
requires std::invocable<Tell, const QString&>
bool tellErrors(Tell&& tell, Work&& work) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const Error& error) {
        std::forward<Tell>(tell)(error.message());
        return false;
    }
}

template <typename Work> bool tellErrors(Prompter& prompter, Work&& work) {
    return tellErrors(
        [&prompter](const QString& message) {
            prompter.ask(message, PromptButtons::Ok, PromptIcon::Critical);
        },
        std::forward<Work>(work));
}

} // namespace brassmark
