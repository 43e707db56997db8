#pragma once

#include "platform/AppState.h"
#include "platform/Prompt.h"

namespace brassmark {

// The prompter of the running program: a modal message box over the active window, captioned
// with the application title.
class MessageBoxPrompter final : public Prompter {
public:
    explicit MessageBoxPrompter(const AppState& state) : state_(state) {}
    PromptAnswer ask(const QString& text, PromptButtons buttons, PromptIcon icon,
                     const QString& title) override;
    QString askSaveFileName(const QString& title, const QString& suggested,
                            const QString& filter) override;

private:
    const AppState& state_;
};

} // namespace brassmark
