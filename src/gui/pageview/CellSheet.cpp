#include "pageview/CellSheet.h"

#include "keysystem/SystemLayout.h"
#include "pageview/KeyCell.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace brassmark {

namespace {

// Rows of the grid: the level masters 108 to 105 on rows 0 to 3, the page master and the column
// masters on row 4, then five rows for each block.
constexpr int kMasterRow = 4;
constexpr int kFirstBlockRow = 5;
constexpr int kBlockRows = 5;
// Columns: the area masters, the four pin columns, the line masters.
constexpr int kLeftColumn = 0;
constexpr int kFirstPinColumn = 1;
constexpr int kLineColumn = 5;

} // namespace

CellSheet::Place CellSheet::placeOf(int index) {
    const CellPlace at = cellPlace(index);
    switch (cellKind(index)) {
    case CellKind::ChangeKey:
    case CellKind::BlockMaster: // each block down its pin column
        return {kFirstBlockRow + kBlockRows * at.line + at.place, kFirstPinColumn + at.column};
    case CellKind::LineMaster: // beside the blocks of their line
        return {kFirstBlockRow + kBlockRows * at.line + at.place, kLineColumn};
    case CellKind::AreaMaster: // on the left, level with the line's block masters
        return {kFirstBlockRow + kBlockRows * at.line + at.place, kLeftColumn};
    case CellKind::ColumnMaster: // above their pin columns
        return {kMasterRow, kFirstPinColumn + at.column};
    case CellKind::LevelMaster: break;
    }
    // The page master, with the higher level masters stacked above it, the highest on top.
    return {kMasterRow - *levelOf(index), kLeftColumn};
}

CellSheet::CellSheet(QWidget* parent) : QWidget(parent) {
    atPlace_.fill(-1);
    for (int i = 0; i < kCellCount; ++i) {
        cells_[i] = new KeyCell(i, this);
        const Place p = placeOf(i);
        atPlace_[p.row * kColumns + p.column] = i;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    placeCells();
}

CellSheet::Metrics CellSheet::baseMetrics() const {
    const QSize cell = KeyCell::sizeFor(fontMetrics());
    const int major = std::max(6, cell.height() * 3 / 5);
    return {cell, major, std::max(2, cell.height() / 6), major / 2};
}

double CellSheet::scale() const {
    // Cells grow with the room they are given, up to a size beyond which they only waste it.
    constexpr double kLargest = 3.0;
    const QSize grid = gridSize(baseMetrics());
    const double room = std::min(double(width()) / grid.width(), double(height()) / grid.height());
    return std::clamp(room, 1.0, kLargest);
}

CellSheet::Metrics CellSheet::metrics() const {
    const Metrics base = baseMetrics();
    const double s = scale();
    const auto grown = [s](int length) { return int(length * s); };
    return {QSize(grown(base.cell.width()), grown(base.cell.height())), grown(base.majorGap),
            grown(base.minorGap), grown(base.margin)};
}

int CellSheet::columnX(const Metrics& m, int column) const {
    int x = m.margin + column * m.cell.width();
    if (column >= kFirstPinColumn)
        x += m.majorGap + std::min(column - kFirstPinColumn, 3) * m.minorGap;
    if (column >= kLineColumn)
        x += m.majorGap;
    return x;
}

int CellSheet::rowY(const Metrics& m, int row) const {
    int y = m.margin + row * m.cell.height();
    if (row >= kFirstBlockRow) {
        const int block = (row - kFirstBlockRow) / kBlockRows;
        const int inBlock = (row - kFirstBlockRow) % kBlockRows;
        // The rows of masters sit a little apart from the keys above them.
        y += m.majorGap * (block + 1) + m.minorGap * (block + (inBlock == 4 ? 1 : 0));
    }
    return y;
}

QSize CellSheet::gridSize(const Metrics& m) const {
    return {columnX(m, kColumns - 1) + m.cell.width() + m.margin,
            rowY(m, kRows - 1) + m.cell.height() + m.margin};
}

QPoint CellSheet::origin(const Metrics& m) const {
    const QSize grid = gridSize(m);
    return {std::max(0, (width() - grid.width()) / 2), std::max(0, (height() - grid.height()) / 2)};
}

QRect CellSheet::span(const Metrics& m, Place from, Place to) const {
    const QPoint o = origin(m);
    return QRect(
        QPoint(columnX(m, from.column), rowY(m, from.row)) + o,
        QPoint(columnX(m, to.column) + m.cell.width() - 1, rowY(m, to.row) + m.cell.height() - 1) +
            o);
}

QSize CellSheet::sizeHint() const { return gridSize(baseMetrics()); }

void CellSheet::placeCells() {
    const Metrics m = metrics();
    for (int i = 0; i < kCellCount; ++i) {
        const Place p = placeOf(i);
        cells_[i]->setGeometry(span(m, p, p));
    }
    update();
}

KeyCell* CellSheet::neighbour(int index, int arrowKey) const {
    int dRow = 0;
    int dColumn = 0;
    switch (arrowKey) {
    case Qt::Key_Up: dRow = -1; break;
    case Qt::Key_Down: dRow = 1; break;
    case Qt::Key_Left: dColumn = -1; break;
    case Qt::Key_Right: dColumn = 1; break;
    default: return nullptr;
    }
    Place p = placeOf(index);
    for (;;) {
        p.row += dRow;
        p.column += dColumn;
        if (p.row < 0 || p.row >= kRows || p.column < 0 || p.column >= kColumns)
            return nullptr;
        const int at = atPlace_[p.row * kColumns + p.column];
        if (at >= 0 && cells_[at]->isEnabled())
            return cells_[at];
    }
}

void CellSheet::paintEvent(QPaintEvent*) {
    // The pictures are drawn on white, so the page is a white sheet; faint bands group the
    // cells of each block and the masters beside it.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const Metrics m = metrics();
    const int pad = m.minorGap;
    const QColor band(0xEE, 0xF2, 0xF7);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    const auto fill = [&](Place from, Place to) {
        painter.drawRoundedRect(QRectF(span(m, from, to)).adjusted(-pad, -pad, pad, pad), 3, 3);
    };
    fill({0, kLeftColumn}, {kMasterRow, kLeftColumn});
    fill({kMasterRow, kFirstPinColumn}, {kMasterRow, kFirstPinColumn + 3});
    for (int n = 0; n < 4; ++n) {
        const int top = kFirstBlockRow + kBlockRows * n;
        fill({top, kFirstPinColumn}, {top + 4, kFirstPinColumn + 3});
        fill({top, kLineColumn}, {top + 3, kLineColumn});
        fill({top + 4, kLeftColumn}, {top + 4, kLeftColumn});
    }
}

void CellSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCells();
}

void CellSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        placeCells();
    }
    QWidget::changeEvent(event);
}

} // namespace brassmark
