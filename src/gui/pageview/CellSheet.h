#pragma once

#include "keysystem/PageTypes.h"

#include <QWidget>
#include <array>

namespace brassmark {

class KeyCell;

// The 109 cells of a page laid out as the locksmith reads a page. From left to right: the
// column of area masters (with the page master and the level masters above it), the four pin
// columns, and the column of line masters. From top to bottom: the level masters, the row of the
// page master and the column masters, then four blocks, each four rows of change keys over the
// row of its block masters. Gaps between the groups keep the structure readable.
class CellSheet : public QWidget {
public:
    explicit CellSheet(QWidget* parent = nullptr);
    KeyCell* cell(int index) const { return cells_[index]; }
    // The nearest cell that takes clicks from the given one in the direction of an arrow key,
    // or nullptr at the edge of the grid.
    KeyCell* neighbour(int index, int arrowKey) const;
    // The grid at the size of the font; the sheet draws it larger, in the same arrangement,
    // when it is given more room (never smaller).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // How many times the font's size the cells are drawn at the sheet's present size.
    double scale() const;

    struct Place {
        int row;
        int column;
    };
    static constexpr int kRows = 25;
    static constexpr int kColumns = 6;
    static Place placeOf(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Metrics {
        QSize cell;
        int majorGap;
        int minorGap;
        int margin;
    };
    Metrics baseMetrics() const;
    Metrics metrics() const;
    int columnX(const Metrics& m, int column) const;
    int rowY(const Metrics& m, int row) const;
    QRect span(const Metrics& m, Place from, Place to) const;
    QSize gridSize(const Metrics& m) const;
    QPoint origin(const Metrics& m) const;
    void placeCells();

    std::array<KeyCell*, kCellCount> cells_{};
    std::array<int, kRows * kColumns> atPlace_{};
};

} // namespace brassmark
