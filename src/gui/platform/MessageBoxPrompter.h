#pragma once

#include "platform/AppState.h"
#include "platform/Prompt.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>

class QDialog;

namespace brassmark {

// Widens a message box so that the window manager shows its title whole.
void keepTitleWhole(QMessageBox& box);

// The prompter of the running program: a modal message box over the active window, captioned
// with the application title.
class MessageBoxPrompter final : public Prompter {
public:
    explicit MessageBoxPrompter(const AppState& state) : state_(state) {}
    PromptAnswer ask(const QString& text, PromptButtons buttons, PromptIcon icon,
                     const QString& title) override;
    QString askSaveFileName(const QString& title, const QString& suggested,
                            const QString& filter) override;
    void answerOpenQuestionsSafely() override;

private:
    // A box waiting for its answer, and the button that answers it safely (none: rejected).
    struct Open {
        QPointer<QDialog> dialog;
        QMessageBox::StandardButton safe = QMessageBox::NoButton;
    };
    class Opened;

    const AppState& state_;
    QList<Open> open_; // a box opened from within another one's handler comes last
};

} // namespace brassmark
