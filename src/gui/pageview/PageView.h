#pragma once

#include "keysystem/PageTypes.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace brassmark {

class CellSheet;
class KeyCell;
class PanelText;

// One page of the open key system: the frame `frmPage` with the 109 cells, and beside it the
// level master panel, which the legend `frmLegend` covers while it is shown.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Shows, hides and retitles the level master rows for a system of 5, 6 or 7 pins; any other
    // number changes nothing.
    void setPins(int pins);
    // The cells' tool tips. The pictures change only with showRelations.
    void setCells(const PageCells& cells);
    // Every cell's picture from its state and the panel's texts. A cell shown empty (state 15)
    // stops taking clicks until resetCells.
    void showRelations(const Relations& relations);
    // The look before the first selection: every cell a small grey outline, every cell enabled.
    void resetCells();

    QAbstractButton* cell(int index) const;
    // The state last given to the cell (0 after resetCells).
    int stateOf(int index) const;

    // Shows the legend over the panel if it is hidden, hides it if it is shown.
    void toggleLegend();
    // `cmdLegend`, under the panel.
    QPushButton* legendButton() const { return cmdLegend_; }
    // The room under the panel and its Legend button, which grows with the window: empty until
    // the window gives it a layout.
    QWidget* belowPanel() const { return belowPanel_; }

Q_SIGNALS:
    void cellClicked(int index);

private:
    struct PanelLabels {
        QLabel* caption;
        PanelText* id;
        PanelText* description;
    };

    QWidget* buildPanel();
    QGroupBox* buildLegend();
    void retitle(PanelRowIndex row, const QString& caption);
    void showRow(PanelRowIndex row, bool shown);
    void moveTabStop(KeyCell* cell);

    CellSheet* sheet_ = nullptr;
    QStackedWidget* panelStack_ = nullptr;
    QWidget* panel_ = nullptr;
    QGroupBox* frmLegend_ = nullptr;
    QPushButton* cmdLegend_ = nullptr;
    QWidget* belowPanel_ = nullptr;
    KeyCell* tabStop_ = nullptr;
    std::array<PanelLabels, kPanelRows> rows_{};
    std::array<int, kCellCount> states_{};
};

} // namespace brassmark
