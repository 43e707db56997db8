#pragma once

#include "pageview/OpenSystem.h"
#include "shell/AppState.h"
#include "shell/Services.h"
#include "store/Database.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace brassmark {

// The main window of the open key system. It asks the shell for every move to another window
// through its signals.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain(const Database& db, AppState& state, Services services, QWidget* parent = nullptr);
    // Reads the current system and fills the header; false when it could not be read.
    bool loadSystem();
    const OpenSystemHeader& header() const { return header_; }
    // Set before the shell closes the window on its way to another system.
    void setLeaving() { leaving_ = true; }

Q_SIGNALS:
    void newRequested();
    void openRequested();
    void exitRequested();
    void companyInfoRequested();
    void pinSizesRequested();
    void licenseRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildMenus();
    void buildHeader();
    void applyPermissions();
    void requestHelp(int context, bool index);

    const Database& db_;
    AppState& state_;
    Services services_;
    OpenSystemHeader header_;
    bool leaving_ = false;

    QMenu* mnuUsers_ = nullptr;
    QAction* mnuFileNew_ = nullptr;
    QLabel* lblSystem_ = nullptr;
    QLabel* lblAddress_ = nullptr;
    QLabel* lblBrand_ = nullptr;
    QLabel* lblNumofPins_ = nullptr;
    QLabel* lblIncrement_ = nullptr;
    QLabel* lblSafety_ = nullptr;
    QLabel* lblAngleLabel_ = nullptr;
    QLabel* lblAngle_ = nullptr;
    QLabel* lblControlKeyLabel_ = nullptr;
    QLabel* lblControlKey_ = nullptr;
    QLabel* lblMaxPage_ = nullptr;
};

} // namespace brassmark
