/*
 * Exercises PageView, the grid of key cells with its panel of master texts and its icon legend,
 * and the free functions that draw cell icons (cellIconImage, cellIconSize, hasCellIcon). Each
 * test gets a fresh, shown and active view from init(), feeds it states through showRelations or
 * setCells, then reads back geometry, focus, signals, accessible texts and grabbed pixels. The
 * icon checks avoid exact shades: familyOf sorts each pixel into a named colour family, and
 * familiesIn keeps only the families that cover at least one per cent of the picture. Pixel
 * comparisons go through rgb() so that images in different formats compare by colour alone.
 */
#include "pageview/CellIcons.h"
#include "pageview/PageView.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace brassmark;

namespace {

// Unlike the colour families, the not-recommended line is checked for this exact colour, pixel by
// pixel.
const QColor kNavy(0x00, 0x00, 0x80);

// Colour families by hue and brightness, so that the icons are checked against the colours of
// their table without tying the test to exact shades. Pixels near white (the background and
// the soft edges of shapes) belong to no family.
QString familyOf(QRgb pixel) {
    // Sorts by HSV. For example, navy (0,0,128) has saturation 1, hue 240 and value about 0.50, so
    // it lands in "navy"; (0,0,255) has value 1 and lands in "blue"; mid grey (128,128,128) has
    // saturation 0 and value about 0.50, so it is "grey"; white has saturation 0 and value 1 and
    // gets no family.
    const QColor c = QColor::fromRgb(pixel);
    const double s = c.hsvSaturationF();
    const double v = c.valueF();
    const int h = c.hsvHue();
    // Nearly unsaturated pixels are split by brightness alone. This branch also comes before any
    // use of the hue, which Qt reports as -1 for achromatic colours.
    if (s < 0.12) {
        if (v < 0.15)
            return QStringLiteral("black");
        if (v < 0.65)
            return QStringLiteral("grey");
        if (v < 0.85)
            return QStringLiteral("light grey");
        return {};
    }
    // Partly saturated pixels are the blended edges between a colour and the white background, so
    // they are not counted.
    if (s < 0.6)
        return {};
    // The blue range is tested before the darkness cut-off below, so that navy at value 0.5 is
    // still named even though the other hues are held to a brighter minimum.
    if (h >= 200 && h <= 250)
        return v < 0.6 ? QStringLiteral("navy") : QStringLiteral("blue");
    if (v < 0.3)
        return {};
    if (h <= 10 || h >= 350)
        return QStringLiteral("red");
    if (h >= 25 && h <= 45)
        return QStringLiteral("orange");
    if (h >= 90 && h <= 150)
        return v < 0.55 ? QStringLiteral("dark green") : QStringLiteral("green");
    if (h >= 175 && h <= 198)
        return QStringLiteral("cyan");
    // Hues that fall between the ranges, such as about 60 for yellow, get no family, so a colour
    // of that kind never satisfies an expected family.
    return {};
}

// The families that cover a fair share of the picture (stray edge pixels do not count).
QSet<QString> familiesIn(const QImage& picture) {
    QHash<QString, int> counts;
    // Converts first, so that pixel() returns plain RGB whatever format the icon was drawn in.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QString family = familyOf(image.pixel(x, y)); !family.isEmpty())
                ++counts[family];
    // The threshold is one per cent of the pixels, using integer division. A 30x14 icon has 420
    // pixels, so a family needs 4 of them; at device pixel ratio 2 the icon is 60x28, or 1680
    // pixels, and a family needs 16.
    const int enough = image.width() * image.height() / 100;
    QSet<QString> found;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() >= enough)
            found.insert(it.key());
    return found;
}

// QImage equality also compares the format, so both sides of a comparison are converted through
// here to make it depend on the pixels alone.
QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// Compares row y across the width of a, so b must be at least as wide as a and both must have that
// row.
bool rowsEqual(const QImage& a, const QImage& b, int y) {
    for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y))
            return false;
    return true;
}

// The grab is taken at the widget's device pixel ratio, so it can be compared against
// cellIconImage drawn at the same ratio.
QImage grabbed(QWidget* widget) { return rgb(widget->grab().toImage()); }

// Builds a Relations with the same state in every cell. The panel texts keep whatever values the
// Relations default gives them.
Relations allStates(int state) {
    Relations r;
    r.states.fill(state);
    return r;
}

} // namespace

class TestPageView : public QObject {
    Q_OBJECT

    std::unique_ptr<PageView> view_;

    // Returns a marker text instead of crashing when no accessibility interface exists, so the
    // comparison that follows fails with a readable value.
    QString readerText(const QString& name, QAccessible::Text kind) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(find(name));
        return reader ? reader->text(kind) : QStringLiteral("<no interface>");
    }
    // Defaults to QLabel because most of the look-ups are for panel labels. A missing object name
    // stops the whole run with the name in the message, instead of dereferencing null later.
    template <typename T = QLabel> T* find(const QString& name) {
        T* widget = view_->findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QRect placeOf(int index) {
        // Cells sit inside nested group boxes and layouts, so their geometry is mapped into the
        // view's coordinates before any two cells are compared.
        QAbstractButton* cell = view_->cell(index);
        return QRect(cell->mapTo(view_.get(), QPoint()), cell->size());
    }

private Q_SLOTS:
    void init() {
        view_ = std::make_unique<PageView>();
        // A fixed starting size keeps the layouts of different runs alike; one test later shrinks
        // the view to its minimum width.
        view_->resize(900, 620);
        view_->show();
        // Focus, arrow-key and Tab checks only work once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(view_.get()));
    }
    // Destroys the view after each test, so states, the legend toggle and the pin count never
    // carry over to the next test.
    void cleanup() { view_.reset(); }

    void everyCellHasItsName() {
        for (int i = 0; i < kCellCount; ++i) {
            const QString name = QStringLiteral("ChgKey(%1)").arg(i);
            QAbstractButton* cell = view_->findChild<QAbstractButton*>(name);
            QVERIFY2(cell, qPrintable(name));
            QCOMPARE(view_->cell(i), cell);
            QCOMPARE(cell->accessibleName(), QStringLiteral("Cell %1").arg(i));
            QVERIFY(cell->isVisible());
            // 30x14 is the smallest icon size that cellIconSize gives for a small font.
            QVERIFY(cell->width() >= 30 && cell->height() >= 14);
        }
        // Indices outside 0 to kCellCount-1 give null instead of failing, at either end.
        QVERIFY(!view_->cell(-1));
        QVERIFY(!view_->cell(kCellCount));
        // Cell 108, the grand master, is still inside the page group box, so the master cells
        // belong to the same frame as the keys.
        QVERIFY(find<QGroupBox>(QStringLiteral("frmPage"))->isAncestorOf(view_->cell(108)));
    }

    void cellsDoNotOverlap() {
        // Checks every unordered pair once, which catches any two cells that share a pixel in view
        // coordinates.
        for (int a = 0; a < kCellCount; ++a)
            for (int b = a + 1; b < kCellCount; ++b)
                QVERIFY2(!placeOf(a).intersects(placeOf(b)),
                         qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
    }

    // a is <relation> b: "below" and "above" in the same column, "right" and "left" in the
    // same row.
    void arrangement_data() {
        // From the rows below: keys 0-79 form four pin columns starting at 0, 20, 40 and 60, each
        // with four blocks of five rows; 80-99 are the line and area masters; 100-103 are the
        // column masters; and 104 up to 108 climb from the page master to the grand master.
        QTest::addColumn<int>("a");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<int>("b");
        const QString below = QStringLiteral("below");
        const QString above = QStringLiteral("above");
        const QString right = QStringLiteral("right");
        const QString left = QStringLiteral("left");
        QTest::newRow("key rows go down") << 1 << below << 0;
        // Within a column, the fifth row of each block (4, 9, 14, ...) is its block master.
        QTest::newRow("block master under its keys") << 4 << below << 3;
        QTest::newRow("next block under the block master") << 5 << below << 4;
        QTest::newRow("last block") << 79 << below << 78;
        QTest::newRow("pin column 1") << 20 << right << 0;
        QTest::newRow("pin column 2") << 40 << right << 20;
        QTest::newRow("pin column 3") << 60 << right << 40;
        QTest::newRow("block masters share a row") << 64 << right << 44;
        QTest::newRow("line master beside the last pin column") << 80 << right << 60;
        QTest::newRow("line master of block 3, row 3") << 98 << right << 78;
        QTest::newRow("column master 0") << 100 << above << 0;
        QTest::newRow("column master 1") << 101 << above << 20;
        QTest::newRow("column master 2") << 102 << above << 40;
        QTest::newRow("column master 3") << 103 << above << 60;
        QTest::newRow("column masters in order") << 103 << right << 102;
        QTest::newRow("page master left of the column masters") << 104 << left << 100;
        QTest::newRow("base master") << 105 << above << 104;
        QTest::newRow("group master") << 106 << above << 105;
        QTest::newRow("system master") << 107 << above << 106;
        QTest::newRow("grand master on top") << 108 << above << 107;
        QTest::newRow("area masters in the left column") << 89 << below << 84;
        // The page master sits above the area masters in the left column, and its index is greater
        // than theirs.
        QTest::newRow("page master over the area masters") << 84 << below << 104;
    }
    void arrangement() {
        QFETCH(int, a);
        QFETCH(QString, relation);
        QFETCH(int, b);
        const QRect ra = placeOf(a);
        const QRect rb = placeOf(b);
        if (relation == QStringLiteral("below") || relation == QStringLiteral("above")) {
            // Cells in the same column must have exactly the same centre, so a cell that is off by
            // even one pixel fails; the second check then requires a strict gap with no shared
            // edge.
            QCOMPARE(ra.center().x(), rb.center().x());
            QVERIFY(relation == QStringLiteral("below") ? ra.top() > rb.bottom()
                                                        : ra.bottom() < rb.top());
        } else {
            QCOMPARE(ra.center().y(), rb.center().y());
            QVERIFY(relation == QStringLiteral("right") ? ra.left() > rb.right()
                                                        : ra.right() < rb.left());
        }
    }

    // Every line master sits in the row of its keys, right of the pin columns; every area
    // master sits left of the pin columns, level with its block.
    void mastersBesideTheirBlocks() {
        for (int n = 0; n < 4; ++n) {
            // For block n = 1, the first key is 5 and the block master is 69; the line masters
            // 85-88 must be level with keys 65-68 and to the right of them, and the area master 89
            // must lie left of key 5, within the height of the block.
            const QRect firstKey = placeOf(5 * n);
            const QRect blockMaster = placeOf(60 + 5 * n + 4);
            for (int k = 0; k < 4; ++k) {
                const QRect line = placeOf(80 + 5 * n + k);
                QCOMPARE(line.center().y(), placeOf(60 + 5 * n + k).center().y());
                QVERIFY(line.left() > blockMaster.right());
            }
            const QRect area = placeOf(80 + 5 * n + 4);
            QVERIFY(area.right() < firstKey.left());
            QVERIFY(area.top() >= firstKey.top() && area.bottom() <= blockMaster.bottom());
            // Every area master is centred on the page master's column, which makes up the left
            // column of masters.
            QCOMPARE(area.center().x(), placeOf(104).center().x());
        }
    }

    // The blocks stand apart: the gap between two blocks is wider than between two rows.
    void blocksAreSeparated() {
        // The gap between rows is measured once inside the first block. Each gap between blocks (4
        // to 5, 9 to 10, 14 to 15) must be strictly wider.
        const int rowGap = placeOf(1).top() - placeOf(0).bottom();
        for (int n = 0; n < 3; ++n)
            QVERIFY(placeOf(5 * n + 5).top() - placeOf(5 * n + 4).bottom() > rowGap);
        // The spacing between pin columns must also be smaller than the space between the last pin
        // column and the line masters.
        QVERIFY(placeOf(20).left() - placeOf(0).right() < placeOf(80).left() - placeOf(60).right());
    }

    void showRelationsSetsStatesAndDisablesEmptyCells() {
        // Blank states on 107 and 108 must disable those two cells only, while every other state,
        // including the combined values, leaves its cell enabled.
        Relations r = allStates(kInactive);
        r.states[17] = kActive;
        r.states[19] = kPreMaster + kWithId;
        r.states[97] = kPreMaster + kNotRecommended;
        r.states[107] = kBlank;
        r.states[108] = kBlank;
        view_->showRelations(r);
        for (int i = 0; i < kCellCount; ++i) {
            QCOMPARE(view_->stateOf(i), r.states[i]);
            QCOMPARE(view_->cell(i)->isEnabled(), i < 107);
        }

        // Another selection with other states does not bring the empty cells back.
        Relations other = allStates(kSubKey);
        other.states[0] = kActive;
        view_->showRelations(other);
        QCOMPARE(view_->stateOf(108), kSubKey);
        QCOMPARE(view_->stateOf(0), kActive);
        QVERIFY(!view_->cell(107)->isEnabled());
        QVERIFY(!view_->cell(108)->isEnabled());
        QVERIFY(view_->cell(106)->isEnabled());

        // resetCells enables every cell and sets every state to 0.
        view_->resetCells();
        for (int i = 0; i < kCellCount; ++i) {
            QVERIFY(view_->cell(i)->isEnabled());
            QCOMPARE(view_->stateOf(i), 0);
        }
    }

    void clickingACellReportsIt_data() {
        QTest::addColumn<int>("index");
        // The indices reach into the corners of each region: the first and last key, a line
        // master, an area master, a column master, the page master and the grand master.
        for (int index : {0, 17, 79, 84, 99, 103, 104, 108})
            QTest::addRow("cell %d", index) << index;
    }
    void clickingACellReportsIt() {
        QFETCH(int, index);
        QSignalSpy spy(view_.get(), &PageView::cellClicked);
        QTest::mouseClick(view_->cell(index), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), index);
        // A mouse click also moves the focus to the cell, and Space on the focused cell reports it
        // a second time with the same index.
        QVERIFY(view_->cell(index)->hasFocus());
        QTest::keyClick(view_->cell(index), Qt::Key_Space);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), index);
    }

    void emptyCellsIgnoreClicks() {
        Relations r = allStates(kInactive);
        r.states[108] = kBlank;
        view_->showRelations(r);
        QSignalSpy spy(view_.get(), &PageView::cellClicked);
        // A blanked cell is disabled, so the click emits nothing.
        QTest::mouseClick(view_->cell(108), Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
    }

    // The arrow keys move through the grid as it is drawn, passing over empty cells.
    void arrowKeysFollowTheGrid_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("right") << 0 << int(Qt::Key_Right) << 20;
        QTest::newRow("right to the line master") << 61 << int(Qt::Key_Right) << 81;
        QTest::newRow("down") << 0 << int(Qt::Key_Down) << 1;
        QTest::newRow("down into the next block") << 4 << int(Qt::Key_Down) << 5;
        QTest::newRow("left to the area master") << 4 << int(Qt::Key_Left) << 84;
        QTest::newRow("up to the column master") << 20 << int(Qt::Key_Up) << 101;
        QTest::newRow("up the level masters") << 104 << int(Qt::Key_Up) << 105;
        QTest::newRow("over the empty cell") << 2 << int(Qt::Key_Down) << 4;
        // Moving up from the grand master finds no cell beyond it, so the focus stays where it
        // was.
        QTest::newRow("edge stays") << 108 << int(Qt::Key_Up) << 108;
    }
    void arrowKeysFollowTheGrid() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Relations r = allStates(kInactive);
        // Cell 3 is blank in every row, so the "over the empty cell" row moves straight from 2 to
        // 4.
        r.states[3] = kBlank;
        view_->showRelations(r);
        view_->cell(from)->setFocus();
        // The key is sent to the cell that holds the focus; the view moves the focus to the
        // neighbour in the drawn grid rather than to the next index.
        QTest::keyClick(view_->cell(from), Qt::Key(key));
        QVERIFY(view_->cell(to)->hasFocus());
    }

    // Tab passes the grid in one step and lands on the selected key.
    void oneTabStopOnTheSelectedKey() {
        Relations r = allStates(kInactive);
        // Only the selected cell keeps the Tab focus policy. Cell 0 is blanked so that the first
        // cell cannot be mistaken for the stop.
        r.states[42] = kActive + kWithId;
        r.states[0] = kBlank;
        view_->showRelations(r);
        int stops = 0;
        for (int i = 0; i < kCellCount; ++i)
            if (view_->cell(i)->focusPolicy() & Qt::TabFocus) {
                ++stops;
                QCOMPARE(i, 42);
            }
        QCOMPARE(stops, 1);
    }

    void setCellsGivesToolTipsAndKeepsPictures() {
        Relations r = allStates(kInactive);
        r.states[5] = kSubKey;
        view_->showRelations(r);
        // The picture is grabbed before setCells, so the comparison after it proves that tool tips
        // never repaint a cell.
        const QImage before = grabbed(view_->cell(5));
        PageCells cells;
        cells[5].toolTip = QStringLiteral("OFFICE 12  123456  Office of the bursar");
        cells[5].cuts = QStringLiteral("123456 ");
        view_->setCells(cells);
        QCOMPARE(view_->cell(5)->toolTip(), cells[5].toolTip);
        // The tool tip text also serves as the accessible description, for screen readers.
        QCOMPARE(view_->cell(5)->accessibleDescription(), cells[5].toolTip);
        QCOMPARE(view_->cell(6)->toolTip(), QString());
        QCOMPARE(grabbed(view_->cell(5)), before);
        // A key without a label or a description, its cuts not shown: no empty tip box.
        cells[5].toolTip = QStringLiteral("   ");
        view_->setCells(cells);
        QCOMPARE(view_->cell(5)->toolTip(), QString());
        QCOMPARE(view_->cell(5)->accessibleDescription(), QString());
        QCOMPARE(view_->stateOf(5), int(kSubKey));
    }

    // The picture of a cell follows its state; a state without a picture leaves it as it was.
    void pictureFollowsTheState() {
        view_->showRelations(allStates(kPreMaster));
        // Cell 30 is an ordinary key in the second pin column.
        const QImage preMaster = grabbed(view_->cell(30));
        view_->showRelations(allStates(kSubMaster));
        const QImage subMaster = grabbed(view_->cell(30));
        QVERIFY(preMaster != subMaster);
        QVERIFY(familiesIn(preMaster).contains(QStringLiteral("green")));
        QVERIFY(familiesIn(subMaster).contains(QStringLiteral("cyan")));

        // stateOf records the state 7, but the grab still equals the sub-master picture, so the
        // last picture drawn stays on the cell.
        view_->showRelations(allStates(7));
        QCOMPARE(view_->stateOf(30), 7);
        QCOMPARE(grabbed(view_->cell(30)), subMaster);

        view_->resetCells();
        const QImage reset = grabbed(view_->cell(30));
        // After resetCells the cell looks different both from the sub-master picture and from the
        // picture the inactive state then brings.
        QVERIFY(reset != subMaster);
        view_->showRelations(allStates(kInactive));
        QVERIFY(grabbed(view_->cell(30)) != reset);
    }

    void whichStatesHavePictures_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("has");
        // These states have pictures: 0-4, 10-15, 20-24 and 30-34.
        for (int s :
             {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34})
            QTest::addRow("%d", s) << s << true;
        // The gaps between those runs and the values beyond them have no picture.
        for (int s : {5, 9, 16, 19, 25, 35, 40, 100})
            QTest::addRow("%d", s) << s << false;
    }
    void whichStatesHavePictures() {
        QFETCH(int, state);
        QFETCH(bool, has);
        QCOMPARE(hasCellIcon(state), has);
    }

    // The colours of the icon table.
    void iconColours_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("families");
        const auto list = [](std::initializer_list<const char*> names) {
            QStringList out;
            for (const char* name : names)
                out << QLatin1String(name);
            return out;
        };
        QTest::newRow("InactiveKey") << 0 << list({"grey"});
        QTest::newRow("ActiveKey") << 1 << list({"red", "orange"});
        QTest::newRow("SubKey") << 2 << list({"black"});
        QTest::newRow("PreKey") << 3 << list({"green"});
        QTest::newRow("SubMaster") << 4 << list({"cyan"});
        QTest::newRow("UsedInactiveKey") << 10 << list({"light grey", "grey"});
        QTest::newRow("UsedActiveKey") << 11 << list({"red", "orange"});
        QTest::newRow("UsedSubKey") << 12 << list({"black", "grey"});
        QTest::newRow("UsedPreKey") << 13 << list({"green", "dark green"});
        QTest::newRow("UsedSubMaster") << 14 << list({"cyan", "blue"});
        QTest::newRow("BlankKey") << 15 << QStringList();
        QTest::newRow("NRInactiveKey") << 20 << list({"grey", "navy"});
        QTest::newRow("NRActiveKey") << 21 << list({"red", "orange", "green", "navy"});
        QTest::newRow("NRUsedSubMaster") << 34 << list({"cyan", "blue", "navy"});
    }
    void iconColours() {
        QFETCH(int, state);
        QFETCH(QStringList, families);
        const QSet<QString> expected(families.cbegin(), families.cend());
        // Black and the greys are neutral: the soft edges of a dark shape fall into them.
        const QSet<QString> neutral = {QStringLiteral("black"), QStringLiteral("grey"),
                                       QStringLiteral("light grey")};
        for (qreal dpr : {1.0, 2.0}) {
            const QSet<QString> found = familiesIn(cellIconImage(state, QSize(30, 14), dpr));
            // The subset check: every expected family must cover at least one per cent, at both
            // device pixel ratios.
            QVERIFY(found.contains(expected));
            // The soft edges of a black or grey shape are lighter greys; no other colour may
            // appear.
            QSet<QString> extra = found - expected;
            // For UsedInactiveKey, which expects light grey and grey, a stray black edge is
            // forgiven; for ActiveKey, which expects red and orange, any grey pixel cluster fails
            // the test.
            if (expected.intersects(neutral))
                extra -= neutral;
            QVERIFY2(extra.isEmpty(),
                     qPrintable(QStringList(extra.cbegin(), extra.cend()).join(u',')));
        }
    }

    // The not-recommended pictures are the plain ones with a navy line along the top.
    void markAddsOnlyTheTopLine_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<qreal>("dpr");
        // Every plain picture is paired with its marked version at three ratios, including the
        // fractional 1.5.
        for (int s : {0, 2, 3, 4, 10, 11, 12, 13, 14})
            for (qreal dpr : {1.0, 1.5, 2.0})
                QTest::addRow("%d at %g", s, dpr) << s << dpr;
    }
    void markAddsOnlyTheTopLine() {
        QFETCH(int, state);
        QFETCH(qreal, dpr);
        const QSize size(34, 16);
        const QImage plain = rgb(cellIconImage(state, size, dpr));
        const QImage marked = rgb(cellIconImage(state + kNotRecommended, size, dpr));
        // Size times ratio is the device size: at 1.5 a 34x16 icon becomes 51x24.
        QCOMPARE(plain.size(), size * dpr);
        int firstEqualRow = 0;
        // Counts the top rows where the two pictures differ; this is the thickness of the navy
        // line.
        while (firstEqualRow < plain.height() && !rowsEqual(plain, marked, firstEqualRow))
            ++firstEqualRow;
        QVERIFY(firstEqualRow > 0);
        // The line must exist and take at most a quarter of the height; at 51x24 that is 6 rows or
        // fewer.
        QVERIFY(firstEqualRow <= plain.height() / 4);
        // Every row below the line is unchanged, and every row above is entirely navy, so the mark
        // adds nothing else.
        for (int y = firstEqualRow; y < plain.height(); ++y)
            QVERIFY2(rowsEqual(plain, marked, y), qPrintable(QStringLiteral("row %1").arg(y)));
        for (int y = 0; y < firstEqualRow; ++y)
            for (int x = 0; x < plain.width(); ++x)
                QCOMPARE(QColor(marked.pixel(x, y)), kNavy);
    }

    // The selected key with the mark keeps its red outline and is filled green.
    void markedSelectedKeyIsFilledGreen() {
        const QImage plain = rgb(cellIconImage(kActive, QSize(30, 14), 2));
        const QImage marked = rgb(cellIconImage(kActive + kNotRecommended, QSize(30, 14), 2));
        // The plain selected key has no green at all, so the green fill comes from the mark alone;
        // the red must remain.
        QVERIFY(!familiesIn(plain).contains(QStringLiteral("green")));
        QVERIFY(familiesIn(marked).contains(QStringLiteral("green")));
        QVERIFY(familiesIn(marked).contains(QStringLiteral("red")));
    }

    // Outlines fall on whole device pixels: no blurred in-between shades.
    void outlinesAreSharp_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<qreal>("dpr");
        // States 22 and 24 carry the mark, so they add navy as a third colour.
        for (int s : {0, 2, 3, 4, 22, 24})
            for (qreal dpr : {1.0, 2.0, 3.0})
                QTest::addRow("%d at %g", s, dpr) << s << dpr;
    }
    void outlinesAreSharp() {
        QFETCH(int, state);
        QFETCH(qreal, dpr);
        const QImage image = rgb(cellIconImage(state, QSize(30, 14), dpr));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        // Counts exact distinct RGB values, so any anti-aliased shade between white and the
        // outline raises the count and fails.
        QCOMPARE(colours.size(), state >= kNotRecommended ? 3 : 2); // white, the outline, navy
        // The bottom edge keeps its thickness in logical pixels (the dotted box may have a gap in
        // the middle column, so only the solid ones are measured).
        if (state % 10 == 0)
            return;
        const QRgb white = qRgb(255, 255, 255);
        const int middle = image.width() / 2;
        int y = image.height() - 1;
        // Walks up the middle column from the bottom row, first past the white margin, then
        // through the outline.
        while (y >= 0 && image.pixel(middle, y) == white)
            --y;
        int outline = 0;
        for (; y >= 0 && image.pixel(middle, y) != white; --y)
            ++outline;
        // The bottom outline is one logical pixel thick, so at ratio 3 it must span exactly 3
        // device pixels.
        QCOMPARE(outline, qRound(dpr));
    }

    void distinctStatesLookDistinct() {
        // Every ordered pair of these states is compared at ratio 1, so no two of them may be
        // drawn identically.
        const int states[] = {
            0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 20, 21, 31, kPictureBeforeSelection};
        for (int a : states)
            for (int b : states)
                if (a != b)
                    QVERIFY2(cellIconImage(a, QSize(30, 14), 1) !=
                                 cellIconImage(b, QSize(30, 14), 1),
                             qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
        // The blank picture must be pure white at every pixel, even at ratio 2.
        const QImage blank = rgb(cellIconImage(kBlank, QSize(30, 14), 2));
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x)
                QCOMPARE(blank.pixel(x, y), qRgb(255, 255, 255));
    }

    void iconSizeGrowsWithTheFont_data() {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<QSize>("atLeast");
        // With a tiny font the icon still gets the 30x14 floor.
        QTest::newRow("tiny font keeps the smallest cell") << 6 << QSize(30, 14);
        QTest::newRow("usual font") << 17 << QSize(30, 14);
        QTest::newRow("large font") << 34 << QSize(60, 28);
    }
    void iconSizeGrowsWithTheFont() {
        QFETCH(int, fontHeight);
        QFETCH(QSize, atLeast);
        const QSize size = cellIconSize(fontHeight);
        // The width must stay strictly between two and three times the height, and the height may
        // not exceed the larger of 14 and the font height. For font height 6 this forces a height
        // of exactly 14 and a width from 29 to 41; for font height 34 the height is 28 to 34.
        QVERIFY(size.width() >= atLeast.width() && size.height() >= atLeast.height());
        QVERIFY(size.width() > 2 * size.height() && size.width() < 3 * size.height());
        QVERIFY(size.height() <= std::max(14, fontHeight));
    }

    void masterCaptions_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("pins");
        QTest::addColumn<bool>("grandShown");
        QTest::addColumn<bool>("systemShown");
        QTest::addColumn<QString>("systemCaption");
        QTest::addColumn<QString>("groupCaption");
        const QString grand = QStringLiteral("Grand Master");
        const QString system = QStringLiteral("System Master");
        const QString group = QStringLiteral("Group Master");
        // From the rows: with 7 pins all three top rows show their own captions; with 6 the grand
        // row hides and the system row is captioned Grand Master; with 5 both hide and the group
        // row is captioned Grand Master.
        QTest::newRow("7 pins") << 0 << 7 << true << true << system << group;
        QTest::newRow("6 pins") << 0 << 6 << false << true << grand << group;
        QTest::newRow("5 pins") << 0 << 5 << false << false << system << grand;
        QTest::newRow("7 after 5") << 5 << 7 << true << true << system << group;
        QTest::newRow("6 after 5") << 5 << 6 << false << true << grand << group;
        // A hidden row keeps the caption its last pin count gave it: after 6 then 5 the system row
        // still reads Grand Master, while 5 from fresh leaves it as System Master.
        QTest::newRow("5 after 6") << 6 << 5 << false << false << grand << grand;
        // Pin counts outside 5 to 7 leave the visibility and captions exactly as the previous call
        // set them.
        QTest::newRow("4 changes nothing") << 6 << 4 << false << true << grand << group;
        QTest::newRow("8 changes nothing") << 5 << 8 << false << false << system << grand;
    }
    void masterCaptions() {
        QFETCH(int, before);
        QFETCH(int, pins);
        QFETCH(bool, grandShown);
        QFETCH(bool, systemShown);
        QFETCH(QString, systemCaption);
        QFETCH(QString, groupCaption);
        // Two calls in a row, so that each data row checks the move from one pin count to another.
        view_->setPins(before);
        view_->setPins(pins);
        const auto shown = [this](const QString& row, bool expected) {
            // Each panel row has three labels, the caption, ID and Desc, that must show or hide
            // together.
            for (const QString& suffix : {QString(), QStringLiteral("ID"), QStringLiteral("Desc")})
                QVERIFY2(find(row + suffix)->isVisible() == expected, qPrintable(row + suffix));
        };
        shown(QStringLiteral("lblGrandMaster"), grandShown);
        shown(QStringLiteral("lblSystemMaster"), systemShown);
        shown(QStringLiteral("lblGroupMaster"), true);
        QCOMPARE(find(QStringLiteral("lblGrandMaster"))->text(), QStringLiteral("Grand Master"));
        QCOMPARE(find(QStringLiteral("lblSystemMaster"))->text(), systemCaption);
        QCOMPARE(find(QStringLiteral("lblGroupMaster"))->text(), groupCaption);
        // The screen-reader names of the ID and description labels follow the caption that is
        // currently shown, not the original name of the row.
        QCOMPARE(readerText(QStringLiteral("lblGroupMasterID"), QAccessible::Name),
                 groupCaption + QStringLiteral(" ID"));
        QCOMPARE(readerText(QStringLiteral("lblGroupMasterDesc"), QAccessible::Name),
                 groupCaption + QStringLiteral(" Description"));
        for (const char* always : {"lblBaseMaster", "lblPageMaster", "lblAreaMaster",
                                   "lblColumnMaster", "lblLineMaster", "lblBlockMaster"})
            shown(QLatin1String(always), true);
    }

    void panelRowsInOrder() {
        const QStringList names = {
            QStringLiteral("lblGrandMaster"),  QStringLiteral("lblSystemMaster"),
            QStringLiteral("lblGroupMaster"),  QStringLiteral("lblBaseMaster"),
            QStringLiteral("lblPageMaster"),   QStringLiteral("lblAreaMaster"),
            QStringLiteral("lblColumnMaster"), QStringLiteral("lblLineMaster"),
            QStringLiteral("lblBlockMaster")};
        const QStringList captions = {
            QStringLiteral("Grand Master"),  QStringLiteral("System Master"),
            QStringLiteral("Group Master"),  QStringLiteral("Base Master"),
            QStringLiteral("Page Master"),   QStringLiteral("Area Master"),
            QStringLiteral("Column Master"), QStringLiteral("Line Master"),
            QStringLiteral("Block Master")};
        int lastY = -1;
        // Rows must go strictly downward in the order given in names, with each caption matching
        // its name.
        for (int row = 0; row < kPanelRows; ++row) {
            QLabel* caption = find(names[row]);
            QCOMPARE(caption->text(), captions[row]);
            const int y = caption->mapTo(view_.get(), QPoint()).y();
            QVERIFY(y > lastY);
            lastY = y;
            QLabel* id = find(names[row] + QStringLiteral("ID"));
            QLabel* description = find(names[row] + QStringLiteral("Desc"));
            // Within a row, the ID stands right of the caption, and the description lies below the
            // ID.
            QVERIFY(id->mapTo(view_.get(), QPoint()).x() >
                    caption->mapTo(view_.get(), QPoint()).x());
            QVERIFY(description->mapTo(view_.get(), QPoint()).y() >
                    id->mapTo(view_.get(), QPoint()).y());
        }
        // The panel stands right of the grid.
        QVERIFY(find(names[0])->mapTo(view_.get(), QPoint()).x() > placeOf(80).right());
    }

    void panelShowsTheTextsAsHeld() {
        Relations r = allStates(kInactive);
        for (int row = 0; row < kPanelRows; ++row) {
            // Texts are padded with trailing spaces to 20 and 60 characters, and the labels must
            // show them unchanged, padding included.
            r.panel[row].id = QStringLiteral("ID%1").arg(row).leftJustified(20, u' ');
            r.panel[row].description =
                QStringLiteral("Description of row %1").arg(row).leftJustified(60, u' ');
        }
        // kLineRow and kBaseRow get "N/A" and all-spaces texts, to cover the placeholder and blank
        // cases.
        r.panel[kLineRow] = {QStringLiteral("N/A"), QStringLiteral("N/A")};
        r.panel[kBaseRow] = {QString(20, u' '), QString(60, u' ')};
        view_->showRelations(r);
        const QStringList names = {
            QStringLiteral("lblGrandMaster"),  QStringLiteral("lblSystemMaster"),
            QStringLiteral("lblGroupMaster"),  QStringLiteral("lblBaseMaster"),
            QStringLiteral("lblPageMaster"),   QStringLiteral("lblAreaMaster"),
            QStringLiteral("lblColumnMaster"), QStringLiteral("lblLineMaster"),
            QStringLiteral("lblBlockMaster")};
        for (int row = 0; row < kPanelRows; ++row) {
            QCOMPARE(find(names[row] + QStringLiteral("ID"))->text(), r.panel[row].id);
            QCOMPARE(find(names[row] + QStringLiteral("Desc"))->text(), r.panel[row].description);
            // A screen reader hears the master's caption and the texts the eye reads.
            QCOMPARE(readerText(names[row] + QStringLiteral("ID"), QAccessible::Value),
                     r.panel[row].id);
            QCOMPARE(readerText(names[row] + QStringLiteral("Desc"), QAccessible::Value),
                     r.panel[row].description);
        }
        QCOMPARE(readerText(QStringLiteral("lblAreaMasterID"), QAccessible::Name),
                 QStringLiteral("Area Master ID"));
        // The tool tip holds the description without its padding: row 5 is the area master row.
        QCOMPARE(find(QStringLiteral("lblAreaMasterDesc"))->toolTip(),
                 QStringLiteral("Description of row 5"));
        // A row of only spaces gets no tool tip at all.
        QCOMPARE(find(QStringLiteral("lblBaseMasterID"))->toolTip(), QString());
    }

    // A long description gives way to a narrow window without losing its text.
    void longDescriptionsFitANarrowWindow() {
        Relations r = allStates(kInactive);
        r.panel[kPageRow].description = QString(60, u'W');
        view_->showRelations(r);
        QLabel* description = find(QStringLiteral("lblPageMasterDesc"));
        // The minimum width forces the layout to squeeze the label; QTRY waits for the resize to
        // take effect before measuring.
        view_->resize(view_->minimumSizeHint().width(), view_->height());
        QTRY_VERIFY(description->width() <
                    description->fontMetrics().horizontalAdvance(QString(60, u'W')));
        // Only the width of the label shrinks: its text and tool tip still hold all 60 characters.
        QCOMPARE(description->text(), QString(60, u'W'));
        QCOMPARE(description->toolTip(), QString(60, u'W'));
    }

    void legendCoversThePanel() {
        QGroupBox* legend = find<QGroupBox>(QStringLiteral("frmLegend"));
        QLabel* pageMaster = find(QStringLiteral("lblPageMaster"));
        QCOMPARE(legend->title(), QStringLiteral("Cell Icon Legend"));
        QVERIFY(!legend->isVisible());
        QVERIFY(pageMaster->isVisible());
        // The centre of the page master caption is recorded while the panel shows, to prove later
        // that the legend covers that spot.
        const QPoint panelSpot = pageMaster->mapTo(view_.get(), pageMaster->rect().center());

        view_->toggleLegend();
        QVERIFY(legend->isVisible());
        // Showing the legend hides the panel labels, so the two share the same place and never
        // show at once.
        QVERIFY(!pageMaster->isVisible());
        QVERIFY(QRect(legend->mapTo(view_.get(), QPoint()), legend->size()).contains(panelSpot));

        view_->toggleLegend();
        QVERIFY(!legend->isVisible());
        QVERIFY(pageMaster->isVisible());

        QPushButton* button = find<QPushButton>(QStringLiteral("cmdLegend"));
        QCOMPARE(view_->legendButton(), button);
        // The & marks G as the button's keyboard mnemonic.
        QCOMPARE(button->text(), QStringLiteral("Le&gend"));
        // The button must be below the panel rows.
        QVERIFY(button->mapTo(view_.get(), QPoint()).y() >
                pageMaster->mapTo(view_.get(), QPoint()).y());
        // Clicking the button toggles the same way as toggleLegend does.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(legend->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!legend->isVisible());
    }

    // Each legend row shows the picture of its state beside its caption, in the legend's order.
    void legendRows() {
        view_->toggleLegend();
        auto* grid =
            qobject_cast<QGridLayout*>(find<QGroupBox>(QStringLiteral("frmLegend"))->layout());
        QVERIFY(grid);
        // The captions are compared verbatim, so their spacing and spelling must match exactly.
        const QList<QPair<int, QString>> rows = {
            {0, QStringLiteral("Unselected Key  No ID")},
            {10, QStringLiteral("Unselected Key with ID")},
            {1, QStringLiteral("Selected Key  No ID")},
            {11, QStringLiteral("Selected Key with ID")},
            {2, QStringLiteral("Active Sub Key  No ID")},
            {12, QStringLiteral("Active Sub Key with ID ")},
            {3, QStringLiteral("Active Pre-Master  No ID")},
            {13, QStringLiteral("Active Pre-Master with ID")},
            {4, QStringLiteral("Active Sub-Master  No ID")},
            {14, QStringLiteral("Active Sub-Master with ID")},
            {kPictureMarkOnly, QStringLiteral("Blue Line-Not Recomended")},
        };
        int lastY = -1;
        for (int row = 0; row < rows.size(); ++row) {
            // Column 0 of each grid row holds the picture, and column 1 holds its caption; the
            // rows go strictly downward.
            QVERIFY(grid->itemAtPosition(row, 0) && grid->itemAtPosition(row, 1));
            QWidget* icon = grid->itemAtPosition(row, 0)->widget();
            auto* caption = qobject_cast<QLabel*>(grid->itemAtPosition(row, 1)->widget());
            QVERIFY(icon && caption);
            QCOMPARE(caption->text(), rows[row].second);
            QVERIFY(caption->y() > lastY);
            lastY = caption->y();
            // The expected picture is drawn at the widget's own size and device pixel ratio, so
            // the grab must match it pixel for pixel.
            const QImage expected =
                rgb(cellIconImage(rows[row].first, icon->size(), icon->devicePixelRatioF()));
            QCOMPARE(grabbed(icon), expected);
        }
        // The last picture is the navy line alone.
        const QImage mark = rgb(cellIconImage(kPictureMarkOnly, QSize(30, 14), 1));
        // The mark-only picture has navy and nothing else covering one per cent or more; the white
        // around it belongs to no family.
        QCOMPARE(familiesIn(mark), QSet<QString>{QStringLiteral("navy")});
    }
};

BRASSMARK_TEST_MAIN(TestPageView)
#include "tst_pageview.moc"
