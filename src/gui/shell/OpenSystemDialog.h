#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace brassmark {

// The hub between key systems: lists the stored systems and lets the user open one, start a new
// one or delete one with all its rows.
//
// Every entry keeps its system's number: two systems may share a name, and the entry the user
// chose is the one that is opened or deleted.
//
// The dialog reads the list when it is built. The caller may ask hasSystems() first and go
// straight to the create dialog; if it shows the dialog anyway over an empty table, the dialog
// finishes as soon as it is shown with the outcome Create. It always ends through done(), so
// QDialog::finished reports it: Accepted for Open, New and Create, Rejected for Closed.
class OpenSystemDialog : public QDialog {
    Q_OBJECT
public:
    // Where the dialog leads: Open, the main window on state.currentSystem (page 1, cell 0); New,
    // the create dialog at the user's request; Create, the create dialog because no key system
    // is left; Closed, the user closed the dialog, which ends the program. Closed until the user
    // chooses otherwise, so that a dialog that goes away without a choice ends the program.
    enum class Outcome { Open, New, Create, Closed };

    OpenSystemDialog(const Database& db, AppState& state, Services services,
                     QWidget* parent = nullptr);

    Outcome outcome() const { return outcome_; }
    // Whether the list holds a key system. False also when the table could not be read; the
    // dialog has then shown the error.
    bool hasSystems() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // Reads the list again, first entry selected; false (after showing why) when it cannot.
    bool fillList();
    QListWidgetItem* selectedEntry() const;
    // The list as another program's commit left it, the system selected kept while it is there.
    void showChangesMadeElsewhere();
    void openSelected();
    void newSystem();
    void deleteSelected();
    void finish(Outcome outcome);

    const Database& db_;
    AppState& state_;
    Services services_;
    Outcome outcome_ = Outcome::Closed;
    bool placed_ = false;

    QLabel* label1_ = nullptr;
    QListWidget* lstSystemFiles_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdOpen_ = nullptr;
    QPushButton* cmdNew_ = nullptr;
};

} // namespace brassmark
