#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace brassmark {

// Renames and deletes the departments of the open key system, carrying each change to the
// keys and key users that bear the department. Two states: browsing the list, and renaming the
// chosen department in a box that takes the list's place.
class DepartmentsDialog : public QDialog {
    Q_OBJECT

public:
    DepartmentsDialog(const Database& db, AppState& state, Services services,
                      QWidget* parent = nullptr);

    bool renaming() const;
    // The department being renamed; an empty text while the list is browsed.
    QString renamedDepartment() const { return renaming() ? renamed_ : QString(); }
    // Chooses the listed department of this name and starts renaming it, as a draft kept of
    // a rename goes back to it; false when no department of that name is listed now.
    bool resumeRenaming(const QString& name);
    // Whether a department was renamed or deleted while the window was open: the main window
    // then reads the departments of its keys again.
    bool changedDepartments() const { return changed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillList(const QString& chosen = {});
    void startRenaming();
    void browse();
    void save();
    void deleteChosen();
    QString chosen() const;
    void tell(const QString& text, PromptIcon icon = PromptIcon::Information);

    const Database& db_;
    AppState& state_;
    Services services_;
    bool changed_ = false;
    QString renamed_; // the department being renamed

    QStackedWidget* listPlace_ = nullptr;
    QStackedWidget* buttonPlace_ = nullptr;
    QListWidget* lstDepartment_ = nullptr;
    QLineEdit* txtRename_ = nullptr;
    QPushButton* cmdRename_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
};

} // namespace brassmark
