#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"
#include "tracking/KeyLedger.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace brassmark {

class StatusLine;

// Key users and the units issued to them, for the open key system: add users with their
// department, issue numbered units of a key, assign users to units and remove them, delete
// users and units. Every change is stored at once.
class KeyUsersWindow : public QDialog {
    Q_OBJECT

public:
    KeyUsersWindow(const Database& db, AppState& state, Services services,
                   QWidget* parent = nullptr);

    // The key chosen in the key list (its label padded to 12), empty before one is chosen.
    const QString& selectedKey() const { return selectedKey_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillWindow();
    void fillDepartments();
    void fillUsers();
    void fillUnits();
    void fillAssignments();
    // Another program has committed a change (ChangeWatcher): the lists are read again.
    void showChangesMadeElsewhere();

    void keyChosen();
    void addUser();
    void issueUnit();
    void assignUser();
    void removeUser();
    void deleteUser();
    void deleteUnit();
    void printReceipt();
    // Opens key control on the chosen key and unit; what it records shows here after.
    void showHistory();
    void departmentLeft();

    // The logged-on account and the clock, for the ledger events of a change.
    LedgerStamp stamp() const;
    // The chosen key's label as the user reads it.
    QString shownKey() const;
    // Runs a change; a refusal or a database error is told, and false returned.
    template <typename Change> bool attempt(Change&& change);
    void tell(const QString& text, PromptIcon icon = PromptIcon::Information);
    // Asks Yes or No; deletions keep No as the default.
    bool confirm(const QString& question, PromptButtons buttons = PromptButtons::YesNo);
    static QString current(const QListWidget* list);

    const Database& db_;
    AppState& state_;
    Services services_;
    QString selectedKey_;

    QLineEdit* txtLastName_ = nullptr;
    QLineEdit* txtFirstName_ = nullptr;
    QComboBox* cmbDepartment_ = nullptr;
    QPushButton* cmdAddUser_ = nullptr;
    QListWidget* lstKeyIDs_ = nullptr;
    QLineEdit* txtUnitID_ = nullptr;
    QPushButton* cmdIssueKey_ = nullptr;
    QListWidget* lstKeyHolders_ = nullptr;
    QLabel* lblKeyUnit_ = nullptr;
    QListWidget* lstUnitID_ = nullptr;
    QListWidget* lstKeyUsers_ = nullptr;
    QPushButton* cmdDeleteUser_ = nullptr;
    QPushButton* cmdAssign_ = nullptr;
    QPushButton* cmdDeleteUnit_ = nullptr;
    QPushButton* cmdRemove_ = nullptr;
    QPushButton* cmdReceipt_ = nullptr;
    QPushButton* cmdHistory_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdDone_ = nullptr;
    StatusLine* status_ = nullptr; // what was just recorded or printed
};

} // namespace brassmark
