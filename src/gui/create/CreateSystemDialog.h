#pragma once

#include "create/Entries.h"
#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace brassmark {

// The window in which a user describes a new key system and creates it.
class CreateSystemDialog : public QDialog {
    Q_OBJECT
public:
    // How the window ended: a system was created (its number is state.currentSystem), the user
    // cancelled, or the user cancelled while no key system exists, which ends the program.
    enum class Outcome { Open, Created, Cancelled, EndProgram };

    CreateSystemDialog(const Database& db, AppState& state, Services services,
                       QWidget* parent = nullptr);
    Outcome outcome() const { return outcome_; }
    // The entries as they stand in the boxes.
    CreateEntries entries() const;

    // What Cancel asks before it ends the program, as no key system exists to go back to.
    static QString endProgramQuestion();

public Q_SLOTS:
    // The close box counts as Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes an open drop-down list and nothing else: it never cancels the window.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillBrands();
    void applyBoxRule(QLineEdit* box, EntryField field, bool selectAfter);
    void checkBrand();
    void checkAngles();
    void showTypeBoxes();
    void proposeMaster();
    void create();
    void cancel();
    void focusEntry(EntryField field);

    const Database& db_;
    AppState& state_;
    Services services_;
    Outcome outcome_ = Outcome::Open;
    bool placed_ = false;

    QLineEdit* txtSystemName_ = nullptr;
    QLineEdit* txtSystemAddress_ = nullptr;
    QComboBox* txtLockBrand_ = nullptr;
    QLineEdit* txtMinimumPin_ = nullptr;
    QLineEdit* txtMaximumPin_ = nullptr;
    QLineEdit* txtSafetyFactor_ = nullptr;
    QLineEdit* txtNumberofPins_ = nullptr;
    QLineEdit* txtIncrement_ = nullptr;
    QButtonGroup* opType_ = nullptr;
    QLabel* lblAngle_ = nullptr;
    QLineEdit* txtAngle_ = nullptr;
    QLabel* lblControlKey_ = nullptr;
    QLineEdit* txtControlKey_ = nullptr;
    QLineEdit* txtMasterKey_ = nullptr;
    QPushButton* cmdRandomMaster_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdCreate_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace brassmark
