#pragma once

#include "keysystem/SystemLayout.h"

#include <QString>
#include <array>

namespace brassmark {

// What the page view holds for each of its 109 cells.
struct CellData {
    static QString emptyCuts() { return QStringLiteral("0000000 "); }
    QString cuts = emptyCuts();        // N digits and the mark character, or the empty marker
    QString label = QString(20, u' '); // as stored
    QString description = QString(60, u' ');
    QString department = QString(34, u' ');
    QString toolTip;
    bool isEmpty() const { return cuts == emptyCuts(); }
};
using PageCells = std::array<CellData, kCellCount>;

// Whether the cell cuts text (cuts and mark) carries the not-recommended mark.
inline bool carriesSafetyMark(const QString& cellCuts, int pins) {
    return pins >= 0 && cellCuts.size() > pins && cellCuts[pins] == u'*';
}

// Icon states: 0 unrelated, 1 selected, 2 sub key, 3 pre-master, 4 sub-master; +10 when the key
// has an ID; +20 when it breaks the safety factor; 15 an empty cell.
enum CellStateValue : int {
    kInactive = 0,
    kActive = 1,
    kSubKey = 2,
    kPreMaster = 3,
    kSubMaster = 4,
    kWithId = 10,
    kBlank = 15,
    kNotRecommended = 20,
};

// The rows of the level master panel, top to bottom.
enum PanelRowIndex : int {
    kGrandRow,
    kSystemRow,
    kGroupRow,
    kBaseRow,
    kPageRow,
    kAreaRow,
    kColumnRow,
    kLineRow,
    kBlockRow,
    kPanelRows
};

struct PanelRow {
    QString id;
    QString description;
};

// The icons of every cell and the panel's texts for one selected cell.
struct Relations {
    std::array<int, kCellCount> states{};
    std::array<PanelRow, kPanelRows> panel;
};

} // namespace brassmark
