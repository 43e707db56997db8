#pragma once

#include "platform/AppState.h"
#include "platform/Drafts.h"
#include "platform/Prompt.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace brassmark {

// Watches the windows that hold typing. When the program ends without its user, what they had
// not saved is kept as a draft for the account logged on; when such a window next opens for
// that account, the user is asked whether to restore the draft or let it go. A field counts as
// typed in while it is shown and the user has changed it since the window last filled it.
class DraftKeeper {
public:
    struct Window {
        QPointer<QWidget> window;
        QString key;   // the window and its key system, the same at its next opening
        QString title; // as the log-off warning names the window
        QList<QPointer<QWidget>> fields; // line edits, editable combo boxes, plain text
        // What the typing belongs to, read when it is kept (optional).
        std::function<QStringList()> context;
        // Brings the window back to that, before the fields are filled again (optional).
        std::function<void(const QStringList&)> reopen;
        // Whether the window has typing to keep; by default, a field typed in.
        std::function<bool()> unsaved;
    };

    DraftKeeper(DraftStore store, const AppState& state, Prompter& prompter);

    // Watches the window, first offering back a draft kept for it.
    void watch(Window window);
    // The titles of the windows with typing not saved.
    QStringList unsavedWindows() const;
    // Keeps that typing as drafts; what cannot be written is given up without a message.
    void keepUnsaved();

    static QString offerText(const QString& title, const Draft& draft);

private:
    bool hasUnsaved(const Window& window) const;
    void offer(const Window& window);

    DraftStore store_;
    const AppState& state_;
    Prompter& prompter_;
    QList<Window> windows_;
};

} // namespace brassmark
