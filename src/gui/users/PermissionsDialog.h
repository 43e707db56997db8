#pragma once

#include "platform/AppState.h"
#include "platform/Help.h"
#include "platform/Prompt.h"
#include "store/Database.h"
#include "users/ProgramUsers.h"

#include <QDialog>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace brassmark {

// The program's accounts: choose one, or add one, and set its name, password and seven
// permission flags; delete it; switch the automatic log-off on or off and set its period. Passwords
// are never shown: the boxes start empty, and left empty they keep the account's password. What
// another program commits shows at once while the window is up front: the account chosen is shown
// as it now reads unless the user has begun changing it, which is then kept as typed and ticked.
class PermissionsDialog : public QDialog {
    Q_OBJECT
public:
    PermissionsDialog(const Database& db, AppState& state, Prompter& prompter, HelpViewer& help,
                      QWidget* parent = nullptr);

    // What Add asks the user to do.
    static QString addInstruction();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillAccountList();
    // No account chosen: the boxes unticked and usable, the passwords empty.
    void clearAccount();
    void accountChosen(int index);
    void showPermissions(const Permissions& permissions, bool isProtected);
    Permissions tickedPermissions() const;
    int editedAccount() const; // txtUserID, 0 when empty or a new account

    void addAccount();
    void saveAccount();
    void deleteAccount();
    void toggleAutoLogoff();
    void showAutoLogoff();
    void setLogoffMinutes(int minutes);
    void refuse(const AccountRefusal& refusal);
    void changedElsewhere(const AccountChangedElsewhere& refusal);
    // Whether the name, passwords or ticks differ from the account as shown, or one is added.
    bool editUnderWay() const;
    void showChangesMadeElsewhere();
    void tell(const QString& text, PromptIcon icon);

    const Database& db_;
    AppState& state_;
    Prompter& prompter_;
    HelpViewer& help_;
    std::vector<ProgramUser> users_; // as the list was last filled, in table order
    int largestId_ = 1;
    // After Add: the number shown is only the likely one; the file gives the new account its
    // number when it is stored, as another program may have added one meanwhile.
    bool adding_ = false;
    // The account as the window showed it when chosen (or as the user was last told it reads);
    // a save replaces only that, never a change another program made meanwhile.
    std::optional<ProgramUser> shown_;
    bool placed_ = false;

    QComboBox* cmbUser_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QLineEdit* txtConfirmPassword_ = nullptr;
    QLineEdit* txtUserID_ = nullptr;
    std::array<QCheckBox*, 7> flagBoxes_{}; // in the order of permissionFlags()
    QCheckBox* ckAK_ = nullptr;
    QCheckBox* ckRP_ = nullptr;
    QCheckBox* ckAEPU_ = nullptr;
    QLabel* lblAutoLog_ = nullptr;
    QPushButton* cmdAutoLog_ = nullptr;
    QSpinBox* spnLogoffMinutes_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
};

} // namespace brassmark
