#include "platform/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>

namespace brassmark {

// Keeps a box in the list of open ones for as long as it waits for its answer.
class MessageBoxPrompter::Opened {
public:
    Opened(QList<Open>& open, QDialog& dialog, QMessageBox::StandardButton safe) : open_(open) {
        open_.append({&dialog, safe});
    }
    ~Opened() { open_.removeLast(); }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

private:
    QList<Open>& open_;
};

void keepTitleWhole(QMessageBox& box) {
    // A short message makes a narrow box, and the window manager cuts its title (the company's
    // name) to fit: the box is made wide enough for the title, its buttons and its icon.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // Window managers draw titles in bold, most a little larger than the program's text.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int wanted = title.horizontalAdvance(box.windowTitle()) * 11 / 10 +
                       title.height() * 6; // the title bar's icon and buttons
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

PromptAnswer MessageBoxPrompter::ask(const QString& text, PromptButtons buttons, PromptIcon icon,
                                     const QString& title) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? state_.applicationTitle : title);
    box.setText(text);
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // The safe answer: the one that changes nothing.
    QMessageBox::StandardButton safe = QMessageBox::Cancel;
    switch (buttons) {
    case PromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        safe = QMessageBox::Ok;
        break;
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        safe = QMessageBox::No;
        break;
    case PromptButtons::YesNoToRecord:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        safe = QMessageBox::No;
        break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Last: the icon and the buttons lay the box out anew.
    keepTitleWhole(box);
    const Opened opened(open_, box, safe);
    switch (box.exec()) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    default: return PromptAnswer::Cancel;
    }
}

QString MessageBoxPrompter::askSaveFileName(const QString& title, const QString& suggested,
                                            const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const Opened opened(open_, dialog, QMessageBox::NoButton);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void MessageBoxPrompter::answerOpenQuestionsSafely() {
    // Innermost first: each answer lets the box under it take its own.
    for (qsizetype i = open_.size() - 1; i >= 0; --i) {
        const Open& open = open_.at(i);
        if (!open.dialog)
            continue;
        auto* box = qobject_cast<QMessageBox*>(open.dialog.data());
        QAbstractButton* safe = box ? box->button(open.safe) : nullptr;
        if (safe)
            safe->click();
        else
            open.dialog->reject();
    }
}

} // namespace brassmark
