#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"
#include "tracking/KeyLedger.h"

#include <QDialog>
#include <map>

class QComboBox;
class QLineEdit;
class QPushButton;
class QAbstractItemModel;
class QTreeView;
class QTreeWidget;

namespace brassmark {

class StatusLine;

// Key control for the open key system: the key ledger, newest first, filtered by key, unit,
// holder or department; the units out now with their holders and since when; and the
// recording of a unit's return, loss, theft, find or destruction; and what a lost key exposes. The
// unit acted on is the one the Key and Unit boxes name; choosing a unit out now fills them.
class KeyControlWindow : public QDialog {
    Q_OBJECT

public:
    // `key` and `unit` fill the Key and Unit boxes (the key users window's History).
    KeyControlWindow(const Database& db, AppState& state, Services services,
                     const QString& key = {}, const QString& unit = {}, QWidget* parent = nullptr);

    // Whether an event was recorded while the window was open (assignments may have ended).
    bool recorded() const { return recorded_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillLedger();
    void fillUnitsOut();
    void unitOutChosen();
    // Another program has committed a change (ChangeWatcher): the lists are read again.
    void showChangesMadeElsewhere();
    void record(UnitEvent event);
    // The lost key report of the key (and unit) in the boxes, on screen with Print.
    void showExposure();

    const Database& db_;
    AppState& state_;
    Services services_;
    bool recorded_ = false;

    QLineEdit* txtKey_ = nullptr;
    QLineEdit* txtUnit_ = nullptr;
    QComboBox* cmbHolder_ = nullptr;
    QComboBox* cmbDepartment_ = nullptr;
    QTreeView* lstLedger_ = nullptr;
    QAbstractItemModel* ledger_ = nullptr; // the events listed
    QTreeWidget* lstOut_ = nullptr;
    QLineEdit* txtNote_ = nullptr;
    std::map<UnitEvent, QPushButton*> cmdRecord_;
    QPushButton* cmdExposure_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdDone_ = nullptr;
    StatusLine* status_ = nullptr;
};

} // namespace brassmark
