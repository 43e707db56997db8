/*
 * Keeps unsaved typing as drafts per logged-on account and window key, and offers it back when a
 * watched window opens again. watch asks about a stored draft before adding the window to the
 * list. keepUnsaved walks the live watched windows and stores the text of every visible field
 * under its object name, plus an optional context. offer names the fields by their captions in the
 * question, removes the stored draft whatever the answer, then reopens the window and retypes the
 * fields if the user said yes. Line edits, combo boxes and plain text edits are read and written;
 * any other widget yields empty text and never counts as typed in.
 */
#include "platform/DraftKeeper.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <stdexcept>

namespace brassmark {

namespace {

// Any other kind of widget reads as an empty string.
QString textOf(const QWidget& field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&field))
        return line->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(&field))
        return combo->currentText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&field))
        return plain->toPlainText();
    return {};
}

// Changed by the user since the window last set it: setting a text clears the mark.
bool typedIn(const QWidget& field) {
    // A combo box without a line edit (not editable) never counts as typed in.
    if (const auto* line = qobject_cast<const QLineEdit*>(&field))
        return line->isModified();
    if (const auto* combo = qobject_cast<const QComboBox*>(&field))
        return combo->lineEdit() && combo->lineEdit()->isModified();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&field))
        return plain->document()->isModified();
    return false;
}

// Filled again as typed, so that the window treats the text as the user's own, unsaved.
void retype(QWidget& field, const QString& text) {
    // Filling a field through the program clears the user-modified mark, so it is set again
    // afterwards; hasUnsaved then sees the restored text as unsaved typing.
    if (auto* line = qobject_cast<QLineEdit*>(&field)) {
        line->setText(text);
        line->setModified(true);
    } else if (auto* combo = qobject_cast<QComboBox*>(&field)) {
        combo->setEditText(text);
        if (combo->lineEdit())
            combo->lineEdit()->setModified(true);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&field)) {
        plain->setPlainText(text);
        plain->document()->setModified(true);
    }
}

QString captionOf(const QWidget& field) {
    // A field without an accessible name is shown by its object name.
    return field.accessibleName().isEmpty() ? field.objectName() : field.accessibleName();
}

} // namespace

DraftKeeper::DraftKeeper(DraftStore store, const AppState& state, Prompter& prompter)
    : store_(std::move(store)), state_(state), prompter_(prompter) {}

QString DraftKeeper::offerText(const QString& title, const Draft& draft) {
    QStringList lines;
    // Fields whose text is blank are left out of the question, for example giving lines such as
    // "Description: back door".
    for (const auto& [name, text] : draft.fields)
        if (!text.trimmed().isEmpty())
            lines << QStringLiteral("%1: %2").arg(name, text);
    return QStringLiteral("When Brassmark closed after a spell without activity, typing in %1 "
                          "had not been saved:\n\n%2\n\nRestore it? (No lets it go.)")
        .arg(title, lines.join(QLatin1Char('\n')));
}

void DraftKeeper::watch(Window window) {
    // Entries whose window has been destroyed (a null QPointer) are dropped first. The window is
    // offered its draft before it is watched.
    windows_.removeIf([](const Window& w) { return !w.window; });
    offer(window);
    windows_.append(std::move(window));
}

void DraftKeeper::offer(const Window& window) {
    // With no account logged on, nothing is offered; keepUnsaved keeps nothing in that case
    // either.
    if (state_.accountName.isEmpty())
        return;
    const std::optional<Draft> draft = store_.find(state_.accountName, window.key);
    if (!draft)
        return;
    // Named by their captions in the question, by their names in the file.
    Draft shown = *draft;
    // Only the copy is renamed. The original draft keeps the object names that retype matches on,
    // and names with no matching field stay as stored.
    for (auto& [name, text] : shown.fields)
        for (const QPointer<QWidget>& field : window.fields)
            if (field && field->objectName() == name)
                name = captionOf(*field);
    const bool restore = prompter_.ask(offerText(window.title, shown), PromptButtons::YesNo,
                                       PromptIcon::Question) == PromptAnswer::Yes;
    // Asked once: restored, the typing is the window's again; refused, it is gone.
    store_.remove(state_.accountName, window.key);
    // A window destroyed while the question was open is not filled.
    if (!restore || !window.window)
        return;
    // reopen runs before the fields are filled, so the text typed back is not overwritten when the
    // window moves to that context.
    if (window.reopen)
        window.reopen(draft->context);
    for (const auto& [name, text] : draft->fields)
        for (const QPointer<QWidget>& field : window.fields)
            if (field && field->objectName() == name)
                retype(*field, text);
}

bool DraftKeeper::hasUnsaved(const Window& window) const {
    if (!window.window)
        return false;
    // A window's own unsaved callback replaces the field check entirely.
    if (window.unsaved)
        return window.unsaved();
    for (const QPointer<QWidget>& field : window.fields)
        if (field && field->isVisibleTo(window.window) && typedIn(*field))
            return true;
    return false;
}

QStringList DraftKeeper::unsavedWindows() const {
    QStringList titles;
    for (const Window& window : windows_)
        if (hasUnsaved(window))
            titles << window.title;
    return titles;
}

void DraftKeeper::keepUnsaved() {
    if (state_.accountName.isEmpty())
        return;
    for (const Window& window : windows_) {
        if (!hasUnsaved(window))
            continue;
        Draft draft;
        // Only fields visible within the window are stored, with their text as it is; blank values
        // are dropped later, when the draft is offered.
        for (const QPointer<QWidget>& field : window.fields)
            if (field && field->isVisibleTo(window.window))
                draft.fields.append({field->objectName(), textOf(*field)});
        if (window.context)
            draft.context = window.context();
        // Only runtime_error is caught, and only for this window; the loop goes on to keep the
        // others.
        try {
            store_.keep(state_.accountName, window.key, draft);
        } catch (const std::runtime_error&) {
            // Nobody is there to read why; the program ends all the same.
        }
    }
}

} // namespace brassmark
