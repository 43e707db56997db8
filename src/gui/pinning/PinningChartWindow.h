#pragma once

#include "keysystem/OpenSystem.h"
#include "pinning/Pinning.h"
#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>
#include <array>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace brassmark {

class StatusLine;

// What one chart shows: the header texts as the main window shows them and the pinning of the
// key, one column per pin.
struct PinningChartContents {
    QString systemName;
    QString address;
    QString department;
    QString description;
    QString keyId;
    std::vector<PinColumn> columns; // at most kMaxPins
};

// The chart of one key's pinning: header, key ID, and a large digit for every pin with the
// manufacturer's size under the bottom and top pins. Nothing is kept: the window shows what it
// was given and is discarded when it closes (OK or its close box).
class PinningChartWindow : public QDialog {
    Q_OBJECT

public:
    bool icCore() const { return icCore_; }

protected:
    PinningChartWindow(bool icCore, const PinningChartContents& contents, AppState& state,
                       Services services, QWidget* parent);

    void showEvent(QShowEvent* event) override;

private:
    // One row of digits, with its size labels when the row has sizes.
    struct PinRow {
        QLabel* caption = nullptr;
        std::array<QLabel*, kMaxPins> pins{};
        std::array<QLabel*, kMaxPins> sizes{}; // null for the rows without sizes
    };

    void buildControls();
    PinRow addRow(int gridRow, const QString& caption, const QString& pinName,
                  const QString& sizeName, double pointSize);
    void fill(const PinningChartContents& contents);
    void place();
    void print();

    bool icCore_;
    AppState& state_;
    Services services_;

    QGridLayout* grid_ = nullptr;
    QLabel* lblSystem_ = nullptr;
    QLabel* lblAddress_ = nullptr;
    QLabel* lblDepartment_ = nullptr;
    QLabel* lblDescription_ = nullptr;
    QLabel* lblKeyID_ = nullptr;
    PinRow driverRow_;
    PinRow controlRow_;
    PinRow topRow_;
    PinRow bottomRow_;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    StatusLine* status_ = nullptr; // where the chart was printed
};

// The chart of a standard or angled-cut system: top and bottom pins.
class StandardPinningChartWindow final : public PinningChartWindow {
    Q_OBJECT
public:
    StandardPinningChartWindow(const PinningChartContents& contents, AppState& state,
                               Services services, QWidget* parent = nullptr);
    static QString caption();
};

// The chart of an interchangeable-core system: driver and control pins above the top and bottom
// pins.
class CorePinningChartWindow final : public PinningChartWindow {
    Q_OBJECT
public:
    CorePinningChartWindow(const PinningChartContents& contents, AppState& state, Services services,
                           QWidget* parent = nullptr);
    static QString caption();
};

// What the main window hands over for a chart: the Key ID box text, the selected cell's cuts
// text (the N digits and the mark), and the key's department and description.
struct PinningRequest {
    QString keyId;
    QString cellCuts;
    QString department;
    QString description;
};

// Pinning for the selected key, once the main window has stored pending edits: refuses an
// unlabelled key that breaks the safety factor, asks before charting a master-level key (OK
// charts it, Cancel ends), reads the pin sizes of the system's brand, and shows the chart of the
// system's kind modal while `owner` (the main window) is hidden; `owner` shows again when the
// chart closes. Does nothing without the ReadPrintPinning permission or for an empty cell.
// Returns whether a chart was shown.
bool showPinningChart(QWidget* owner, const Database& db, AppState& state, Services services,
                      const OpenSystemHeader& system, const PinningRequest& request);

} // namespace brassmark
