#pragma once

#include "keysystem/OpenKeySystem.h"
#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QList>
#include <QMainWindow>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace brassmark {

class PageView;
class StatusLine;

// The main window of the open key system: its header, one page of keys, the selected key's
// label, department and description, and the menus to every other window. Moves to other
// windows go through its signals to the shell.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(const Database& db, AppState& state, Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the current system and shows its current page; false when it could not be read.
    bool loadSystem();
    // The main window comes back (after load and after a dialog it opened): the current cell is
    // selected again, which first stores pending edits.
    void reactivate();
    const OpenSystemHeader& header() const;
    OpenKeySystem* openSystem() const { return open_.get(); }
    // Set before the shell closes the window on its way to another system.
    void setLeaving() { leaving_ = true; }

    void selectKey(int cell) { selectKey(cell, true); }
    // Stores the edits of the current key; false when they were not stored (the Key ID is
    // another key's, a text was refused, the file could not be written).
    bool saveKeyInfo();
    // Stores key details typed but not yet stored, before the user leaves the window (Exit,
    // File > Open, the close box); false when they could not be stored and the user stays.
    bool storePendingKeyDetails();
    // Shows another page: 1 to the system's last page, the nearest one for a number beyond.
    void goToPage(int page);
    bool edited() const { return edited_; }
    // Departments were added, renamed or deleted in another window: the department list and
    // the departments held for the page's keys are read again.
    void departmentsChanged();

Q_SIGNALS:
    void newRequested();
    void openRequested();
    void exitRequested();
    void logOffRequested();
    void companyInfoRequested();
    void pinSizesRequested();
    void printerSetupRequested();
    void keyIssueChartRequested();
    void doorsRequested();
    void keyUsersRequested();
    void keyControlRequested();
    void departmentsRequested();
    void findRequested();
    void permissionsRequested();
    void licenseRequested();
    void aboutRequested();
    void printDoorsRequested();
    void printKeysByUsersRequested();
    void printPinningRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildWindow();
    void applyPermissions();
    void loadDepartments();
    void showHeader();
    // Shows what another program has written to the file since the system was read; false
    // when the system has gone from the file (the window has let it go).
    bool showWrittenElsewhere();
    // Another program has committed a change (ChangeWatcher): shown at once when nothing typed
    // waits to be stored and no dialog is in front.
    void showChangesMadeElsewhere();
    // The open system is no longer in the file: the user is told why, nothing more is stored
    // and the window asks to go back to the choice of a system.
    void letSystemGo(const QString& message);
    void changePage(int page);
    void showPageNumber();
    void chooseListedKey(QListWidgetItem* item);
    void fillKeyList();
    void markEdited();
    // Stores the key's details and selects the next key (step 1) or the previous one (-1),
    // going on to the next or previous page past the page's last or first key.
    void stepToKey(int step);
    // Stores the key's details and selects the next key without a Key ID.
    void goToNextUnlabelledKey();
    void showPinning();
    void selectKey(int cell, bool warn);
    // The Key ID as it will be stored: without blanks around it.
    QString typedKeyId() const;
    // Whether the fields hold edits that must be stored before another key is shown.
    bool keyDetailsPending() const;
    // What became of the key details typed and not yet stored when the user moves on to
    // another key, page or window.
    enum class PendingEdits {
        None,       // nothing was pending
        Stored,     // they are stored now
        Dropped,    // not stored: the Key ID is another key's (the user was told), and the
                    // key is shown as stored again
        Kept,       // the store failed, the user was told why, the fields keep them for a retry
        SystemGone, // the system itself has gone (the user was told)
    };
    // The one sequence every move goes through: pending details are stored first (without the
    // permission to change them they are never pending).
    PendingEdits settlePendingEdits();
    // Whether the user may go to another key, page or window: nothing typed is left unstored.
    static bool mayMoveOn(PendingEdits pending) {
        return pending != PendingEdits::Kept && pending != PendingEdits::SystemGone;
    }
    // Whether a run of labelling may go on to the next key: what was typed is stored, so that
    // the next key is not labelled in place of one whose Key ID was refused.
    static bool allStored(PendingEdits pending) {
        return pending == PendingEdits::None || pending == PendingEdits::Stored;
    }
    // Department and description belong to a key with a Key ID: without one they cannot be
    // typed, so that nothing typed there is ever dropped.
    void enableKeyDetails();
    // PgUp/PgDn, Ctrl+Home/End: another page. True when the key was used so.
    bool pageKey(const QKeyEvent* event);
    void leave(void (MainWindow::*signal)());
    // Reports printed straight from the window: the page shown and the key list chart.
    void printPage();
    void printKeyList();

    const Database& db_;
    AppState& state_;
    Services services_;
    std::unique_ptr<OpenKeySystem> open_;
    bool leaving_ = false;
    bool edited_ = false;
    bool filling_ = false; // the program, not the user, is changing the fields

    QMenu* mnuUsers_ = nullptr;
    QMenu* mnuFilePrint_ = nullptr;
    QPushButton* cmdPinning_ = nullptr;
    QPushButton* cmdPrintPage_ = nullptr;
    QAction* mnuPrintKeyChart_ = nullptr;
    QAction* mnuPrintKeys_ = nullptr;
    QAction* mnuPrintChart_ = nullptr;
    QAction* mnuFileNew_ = nullptr;
    QLineEdit* lblSystem_ = nullptr;
    QLineEdit* lblAddress_ = nullptr;
    QLineEdit* lblBrand_ = nullptr;
    QLineEdit* lblNumofPins_ = nullptr;
    QLineEdit* lblIncrement_ = nullptr;
    QLineEdit* lblSafety_ = nullptr;
    QLabel* lblAngleLabel_ = nullptr;
    QLineEdit* lblAngle_ = nullptr;
    QLabel* lblControlKeyLabel_ = nullptr;
    QLineEdit* lblControlKey_ = nullptr;
    QLineEdit* txtKeyID_ = nullptr;
    QLineEdit* lblCuts_ = nullptr;
    QComboBox* cmbDepartment_ = nullptr;
    QPlainTextEdit* txtDescription_ = nullptr;
    QListWidget* lstAllIDs_ = nullptr;
    QListWidget* lstActiveDoors_ = nullptr;
    QListWidget* lstKeyUsers_ = nullptr;
    PageView* page_ = nullptr;
    QLineEdit* lblCurrentPage_ = nullptr;
    QLineEdit* lblMaxPage_ = nullptr;
    QScrollBar* scrlPage_ = nullptr;
    StatusLine* status_ = nullptr; // what was printed, and where
    int wheelTurned_ = 0;          // eighths of a degree not yet turned into a page
};

} // namespace brassmark
