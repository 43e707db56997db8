#include "pageview/PageView.h"

#include "pageview/CellIcons.h"
#include "pageview/CellSheet.h"
#include "pageview/KeyCell.h"
#include "platform/Controls.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brassmark {

// A panel text shown as held, blanks and all, in a fixed-pitch face. It gives up width to the
// window and then ends in an ellipsis; the tool tip keeps the whole text.
class PanelText : public QLabel {
public:
    PanelText(const QString& name, int heldLength) : heldLength_(heldLength) {
        setObjectName(name);
        setTextFormat(Qt::PlainText);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setHeld(const QString& text) {
        setText(text);
        const QString shown = trailingBlanksRemoved(text);
        setToolTip(shown.trimmed().isEmpty() ? QString() : shown);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(QString(heldLength_, u'M')) + 2,
                QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")),
                QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Trailing blanks take no room on the screen and must not push the ellipsis in.
        const QRect area = contentsRect();
        const QString shown =
            fontMetrics().elidedText(trailingBlanksRemoved(text()), Qt::ElideRight, area.width());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(alignment()), shown);
    }

private:
    static QString trailingBlanksRemoved(const QString& text) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u' ')
            --end;
        return text.left(end);
    }
    int heldLength_;
};

namespace {

// A cell picture on its own, as the legend shows it.
class IconSwatch : public QWidget {
public:
    explicit IconSwatch(int picture) : picture_(picture) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return cellIconSize(fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintCellIcon(painter, QRectF(rect()), picture_);
    }

private:
    int picture_;
};

struct RowName {
    const char* name;
    const char* caption;
};
// Top to bottom: the level masters of the page, then the selected key's own masters.
constexpr RowName kRowNames[kPanelRows] = {
    {"lblGrandMaster", "Grand Master"},   {"lblSystemMaster", "System Master"},
    {"lblGroupMaster", "Group Master"},   {"lblBaseMaster", "Base Master"},
    {"lblPageMaster", "Page Master"},     {"lblAreaMaster", "Area Master"},
    {"lblColumnMaster", "Column Master"}, {"lblLineMaster", "Line Master"},
    {"lblBlockMaster", "Block Master"},
};

struct LegendEntry {
    int picture;
    const char* caption;
};
constexpr LegendEntry kLegend[] = {
    {0, "Unselected Key  No ID"},
    {10, "Unselected Key with ID"},
    {1, "Selected Key  No ID"},
    {11, "Selected Key with ID"},
    {2, "Active Sub Key  No ID"},
    {12, "Active Sub Key with ID "},
    {3, "Active Pre-Master  No ID"},
    {13, "Active Pre-Master with ID"},
    {4, "Active Sub-Master  No ID"},
    {14, "Active Sub-Master with ID"},
    {kPictureMarkOnly, "Blue Line-Not Recomended"},
};

bool isSelected(int state) { return state >= 0 && state != kBlank && state % 10 == kActive; }

} // namespace

PageView::PageView(QWidget* parent) : QWidget(parent) {
    auto* frmPage = new QGroupBox(QStringLiteral("Page View"));
    frmPage->setObjectName(QStringLiteral("frmPage"));
    sheet_ = new CellSheet;
    auto* pageLayout = new QVBoxLayout(frmPage);
    pageLayout->addWidget(sheet_);

    for (int i = 0; i < kCellCount; ++i) {
        KeyCell* cell = sheet_->cell(i);
        connect(cell, &KeyCell::pressed, this, [this, cell] { moveTabStop(cell); });
        connect(cell, &KeyCell::clicked, this, [this, i] { Q_EMIT cellClicked(i); });
        connect(cell, &KeyCell::arrowPressed, this, [this, i](int key) {
            if (KeyCell* next = sheet_->neighbour(i, key)) {
                moveTabStop(next);
                next->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    moveTabStop(sheet_->cell(0));

    panelStack_ = new QStackedWidget;
    panel_ = buildPanel();
    frmLegend_ = buildLegend();
    panelStack_->addWidget(panel_);
    panelStack_->addWidget(frmLegend_);
    panelStack_->setCurrentWidget(panel_);

    cmdLegend_ = new QPushButton(QStringLiteral("Le&gend"));
    cmdLegend_->setObjectName(QStringLiteral("cmdLegend"));
    connect(cmdLegend_, &QPushButton::clicked, this, &PageView::toggleLegend);

    auto* side = new QVBoxLayout;
    side->addWidget(panelStack_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdLegend_);
    side->addLayout(buttons);
    // Room for the window's own controls under the panel (the quick lists of the main window).
    belowPanel_ = new QWidget;
    belowPanel_->setObjectName(QStringLiteral("belowPanel"));
    side->addWidget(belowPanel_, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both grow with the window, the page more: the cells are what the user reads and hits.
    layout->addWidget(frmPage, 3);
    layout->addLayout(side, 2);
}

QWidget* PageView::buildPanel() {
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (int row = 0; row < kPanelRows; ++row) {
        const QString name = QLatin1String(kRowNames[row].name);
        auto* caption = new QLabel(QLatin1String(kRowNames[row].caption));
        caption->setObjectName(name);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        auto* id = new PanelText(name + QStringLiteral("ID"), 20);
        auto* description = new PanelText(name + QStringLiteral("Desc"), 60);
        // The description reads as the ID's second line: the same ink, a little softer.
        QPalette quiet = description->palette();
        const QColor ink = quiet.color(QPalette::WindowText);
        const QColor paper = quiet.color(QPalette::Window);
        quiet.setColor(QPalette::WindowText, QColor((ink.red() * 2 + paper.red()) / 3,
                                                    (ink.green() * 2 + paper.green()) / 3,
                                                    (ink.blue() * 2 + paper.blue()) / 3));
        description->setPalette(quiet);
        rows_[row] = {caption, id, description};
        retitle(PanelRowIndex(row), caption->text());

        if (row == kAreaRow) { // the selected key's own masters, apart from the page's
            auto* rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            rule->setFrameShadow(QFrame::Sunken);
            grid->addWidget(rule, line++, 0, 1, 2);
        }
        grid->addWidget(caption, line, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(id, line++, 1);
        grid->addWidget(description, line++, 1);
        // Room under each master, kept inside the label so that a hidden row takes none.
        description->setContentsMargins(0, 0, 0, 6);
    }
    grid->setRowStretch(line, 1);
    return panel;
}

QGroupBox* PageView::buildLegend() {
    auto* legend = new QGroupBox(QStringLiteral("Cell Icon Legend"));
    legend->setObjectName(QStringLiteral("frmLegend"));
    auto* grid = new QGridLayout(legend);
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const LegendEntry& entry : kLegend) {
        auto* caption = new QLabel(QLatin1String(entry.caption));
        grid->addWidget(new IconSwatch(entry.picture), row, 0);
        grid->addWidget(caption, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
    return legend;
}

void PageView::retitle(PanelRowIndex row, const QString& caption) {
    const PanelLabels& labels = rows_[row];
    labels.caption->setText(caption);
    setValueCaption(*labels.id, caption + QStringLiteral(" ID"));
    setValueCaption(*labels.description, caption + QStringLiteral(" Description"));
}

void PageView::showRow(PanelRowIndex row, bool shown) {
    const PanelLabels& labels = rows_[row];
    labels.caption->setVisible(shown);
    labels.id->setVisible(shown);
    labels.description->setVisible(shown);
}

void PageView::setPins(int pins) {
    switch (pins) {
    case 7:
        retitle(kGrandRow, QStringLiteral("Grand Master"));
        retitle(kSystemRow, QStringLiteral("System Master"));
        retitle(kGroupRow, QStringLiteral("Group Master"));
        showRow(kGrandRow, true);
        showRow(kSystemRow, true);
        showRow(kGroupRow, true);
        break;
    case 6: // the system master is the master key
        retitle(kSystemRow, QStringLiteral("Grand Master"));
        retitle(kGroupRow, QStringLiteral("Group Master"));
        showRow(kGrandRow, false);
        showRow(kSystemRow, true);
        showRow(kGroupRow, true);
        break;
    case 5: // the group master is the master key
        retitle(kGroupRow, QStringLiteral("Grand Master"));
        showRow(kGrandRow, false);
        showRow(kSystemRow, false);
        showRow(kGroupRow, true);
        break;
    default: break;
    }
}

void PageView::setCells(const PageCells& cells) {
    for (int i = 0; i < kCellCount; ++i) {
        KeyCell* cell = sheet_->cell(i);
        // A key with nothing to show (no label, no description, cuts not shown) has no tool tip
        // rather than an empty box.
        const QString tip = cells[i].toolTip.trimmed().isEmpty() ? QString() : cells[i].toolTip;
        cell->setToolTip(tip);
        cell->setAccessibleDescription(tip);
    }
}

void PageView::showRelations(const Relations& relations) {
    KeyCell* selected = nullptr;
    for (int i = 0; i < kCellCount; ++i) {
        KeyCell* cell = sheet_->cell(i);
        const int state = relations.states[i];
        states_[i] = state;
        if (state == kBlank) {
            // An empty cell stays out of reach for as long as the page view lives, as every
            // page of a system fills the same cells.
            cell->setPicture(kBlank);
            cell->setEnabled(false);
        } else if (state >= 0 && hasCellIcon(state)) {
            cell->setPicture(state);
        }
        if (!selected && isSelected(state) && cell->isEnabled())
            selected = cell;
    }
    // Tab brings the user back to the selected key, unless a cell already has the focus.
    KeyCell* stop = tabStop_;
    if (selected && !(stop && stop->hasFocus()))
        stop = selected;
    for (int i = 0; (!stop || !stop->isEnabled()) && i < kCellCount; ++i)
        stop = sheet_->cell(i);
    moveTabStop(stop && stop->isEnabled() ? stop : nullptr);

    for (int row = 0; row < kPanelRows; ++row) {
        rows_[row].id->setHeld(relations.panel[row].id);
        rows_[row].description->setHeld(relations.panel[row].description);
    }
}

void PageView::resetCells() {
    for (int i = 0; i < kCellCount; ++i) {
        KeyCell* cell = sheet_->cell(i);
        cell->setPicture(kPictureBeforeSelection);
        cell->setEnabled(true);
    }
    states_.fill(kInactive);
    if (!tabStop_)
        moveTabStop(sheet_->cell(0));
}

QAbstractButton* PageView::cell(int index) const {
    return index >= 0 && index < kCellCount ? sheet_->cell(index) : nullptr;
}

int PageView::stateOf(int index) const {
    return index >= 0 && index < kCellCount ? states_[index] : -1;
}

void PageView::toggleLegend() {
    panelStack_->setCurrentWidget(
        panelStack_->currentWidget() == frmLegend_ ? panel_ : static_cast<QWidget*>(frmLegend_));
}

// Only one cell is a tab stop, so that Tab passes the grid in one step; the arrow keys move
// within it.
void PageView::moveTabStop(KeyCell* cell) {
    if (cell == tabStop_)
        return;
    if (tabStop_)
        tabStop_->setFocusPolicy(Qt::ClickFocus);
    tabStop_ = cell;
    if (tabStop_)
        tabStop_->setFocusPolicy(Qt::StrongFocus);
}

} // namespace brassmark
