/*
 * Shows prompts as modal Qt dialogs parented to whichever window is active. ask builds a
 * QMessageBox from the requested icon and button set and maps the button pressed back to a
 * PromptAnswer; askSaveFileName hands off to the standard save dialog.
 */
#include "platform/forms/MessageBoxPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace brassmark {

PromptAnswer MessageBoxPrompter::ask(const QString& text, PromptButtons buttons, PromptIcon icon,
                                     const QString& title) {
    QMessageBox box(QApplication::activeWindow());
    // An empty title falls back to the application title kept in the shared state.
    box.setWindowTitle(title.isEmpty() ? state_.applicationTitle : title);
    box.setText(text);
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Yes/No questions default to No, so pressing Enter declines; the other button sets keep
        // Qt's own default.
        box.setDefaultButton(QMessageBox::No);
        break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Any result other than Ok, Yes or No is reported as Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    default: return PromptAnswer::Cancel;
    }
}

QString MessageBoxPrompter::askSaveFileName(const QString& title, const QString& suggested,
                                            const QString& filter) {
    // An empty string means the user cancelled the dialog.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}

} // namespace brassmark
