#pragma once

#include "platform/AppState.h"
#include "platform/Help.h"
#include "platform/Prompt.h"
#include "store/Database.h"
#include "tracking/FindKey.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace brassmark {

// Finds a key of the open system by its label, its cuts or its description, and lists the units
// issued to a key user or a department. A found key becomes the current page and cell and the
// window hides itself (keyFound): shown again, it is as the user left it. Exit and the close box
// end it (finished). The lists show the records as they are: what another program commits is
// listed again at once while the window is up front, or when it is next shown.
class FindKeyDialog : public QDialog {
    Q_OBJECT

public:
    FindKeyDialog(const Database& db, AppState& state, Prompter& prompter, HelpViewer& help,
                  QWidget* parent = nullptr);

    static QString labelMissingMessage();
    static QString cutsMissingMessage();
    static QString numerousPagesMessage();

Q_SIGNALS:
    // The current page and cell are the found key's, and this window is hidden.
    void keyFound();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillLists();
    // Reads the lists again, the entries chosen kept, and the units of the user or department
    // last shown as they now are.
    void showChangesMadeElsewhere();

    void findByLabel();
    void findByCuts();
    void findByDescription();
    // Shows the found key, or tells `missing` (when not empty) if the system has keys at all.
    void showFound(const std::optional<KeyPlace>& place, const QString& missing);
    void showUnitsOfUser();
    void showUnitsOfDepartment();
    void showUnits(const QString& choice, const QStringList& units);
    void tell(const QString& text, PromptIcon icon = PromptIcon::None);

    const Database& db_;
    AppState& state_;
    Prompter& prompter_;
    HelpViewer& help_;
    bool placed_ = false;
    bool stale_ = false; // another program committed while the window was hidden or behind
    enum class UnitsShown { None, User, Department } unitsShown_ = UnitsShown::None;

    QLineEdit* txtLabel_ = nullptr;
    QPushButton* cmdFindLable_ = nullptr;
    QLineEdit* txtCuts_ = nullptr;
    QPushButton* cmdFindCuts_ = nullptr;
    QListWidget* lstDescriptions_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QListWidget* lstUserList_ = nullptr;
    QListWidget* lstDepartment_ = nullptr;
    QLabel* lblListLabel_ = nullptr;
    QListWidget* lstKeys_ = nullptr;
    QPushButton* Command3_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
};

} // namespace brassmark
