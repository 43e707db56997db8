#pragma once

#include "platform/AppState.h"
#include "platform/Help.h"
#include "platform/Prompt.h"
#include "store/Database.h"
#include "tracking/Doors.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace brassmark {

// The doors of the open key system and the key each is keyed to: type or pick a door to save or
// delete it; select a key, then a door, to key the door to it. Every change is stored at once.
class DoorsWindow : public QDialog {
    Q_OBJECT

public:
    DoorsWindow(const Database& db, AppState& state, Prompter& prompter, HelpViewer& help,
                QWidget* parent = nullptr);

    // The messages shown when an action lacks what it works on.
    static QString noDoorToDeleteMessage();
    static QString noSuchDoorMessage(const QString& label);
    static QString noKeySelectedMessage();
    static QString noDoorSelectedMessage();
    static QString noAssignedDoorSelectedMessage();
    static QString pickErrorMessage();
    // The messages shown when the door being edited was changed or deleted by another program
    // since it was picked: nothing was stored.
    static QString changedElsewhereMessage(const DoorRecord& now);
    static QString deletedElsewhereMessage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillKeys();
    void refresh();
    void showKeyedDoors();
    void fillAllDoors(std::vector<DoorRecord> doors);
    void refreshAllDoors();
    // Another program has committed a change (ChangeWatcher): the lists are read again.
    void showChangesMadeElsewhere();
    void enableDelete();

    void doorPicked();
    void save();
    void deleteDoorShown();
    void assign(bool byButton);
    void remove(bool byButton);
    void tell(const QString& text, PromptIcon icon);

    QString selectedEntry(const QListWidget* list) const;

    const Database& db_;
    AppState& state_;
    Prompter& prompter_;
    HelpViewer& help_;
    bool hasDoors_ = false;
    // The door as the boxes showed it when picked (or as the user was last told it reads); a
    // save of its label replaces only that, never a change another program made meanwhile.
    std::optional<DoorRecord> shown_;

    QComboBox* cmbDoorLabel_ = nullptr;
    QLineEdit* txtDoorLocation_ = nullptr;
    QLineEdit* txtDoorDescription_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QListWidget* lstKeyIDs_ = nullptr;
    QListWidget* lstAllDoors_ = nullptr;
    QListWidget* lstKeyedDoors_ = nullptr;
    QPushButton* cmdAssignTo_ = nullptr;
    QPushButton* cmdRemoveFrom_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdDone_ = nullptr;
};

} // namespace brassmark
