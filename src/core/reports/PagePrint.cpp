#include "reports/PagePrint.h"

#include "keysystem/LabelText.h"
#include "reports/ReportFields.h"

#include <cstdlib>

namespace brassmark {

namespace {

constexpr int kShortLabel = 8;

void spacer(ReportWriter& w, int count = 1) {
    for (int i = 0; i < count; ++i)
        w.printLine(QStringLiteral("   "));
}

bool isBlockRow(int row) { return row % 5 == 4; }

// In the page view the short label stands against its own key's cuts, not after the key before
// it: the blanks of a short label go in front of it.
QString shortLabel(const CellData& cell) {
    return withoutTrailingBlanks(cell.label.left(kShortLabel)).rightJustified(kShortLabel);
}

// The heading both documents share: title, document name with the page, system, address, rule.
void heading(ReportWriter& w, const PagePrintInput& in, const QString& documentTitle) {
    for (int i = 0; i < 2; ++i) {
        w.nextZone();
        w.printLine(QStringLiteral(" "));
    }
    w.setFont(15, true);
    w.nextZone();
    w.printLine(QStringLiteral("  ") + in.title);
    w.nextZone();
    w.printLine(documentTitle + QString::number(in.page));
    w.setFont(12, true);
    w.nextZone();
    w.nextZone();
    w.printText(QStringLiteral("  ") + in.systemName + QStringLiteral("    ") + in.lockBrand +
                QStringLiteral(" "));
    w.printDate();
    w.endLine();
    w.nextZone();
    w.nextZone();
    w.printLine(QStringLiteral(" ") + in.address + QStringLiteral(" "));
    w.setFont(12, false);
    w.nextZone();
    w.printLine(run(u'_', 83));
}

void pageView(ReportWriter& w, const PagePrintInput& in) {
    const auto& c = in.cells;
    const auto empty = [&](int i) { return c[size_t(i)].isEmpty(); };
    const auto item = [&](int i) { return pagePrintItem(c[size_t(i)]); };

    heading(w, in, QStringLiteral("  Page View for Page "));
    w.setFont(in.pins == 7 ? 8 : 9, false);
    w.drawLogo();
    spacer(w, 3);

    w.setColour(ReportColour::Green);
    spacer(w);
    for (int cell : {108, 107, 106, 105}) {
        if (empty(cell))
            continue;
        w.printLine(QStringLiteral(" ") + item(cell));
        spacer(w);
    }
    if (!empty(104))
        w.printLine(QStringLiteral(" ") + item(104));

    // The column masters share one line; with cell 103 empty it runs on into the spacer.
    w.setColour(ReportColour::Blue);
    if (!empty(100))
        w.printText(QString(19, u' ') + item(100));
    for (int cell : {101, 102})
        if (!empty(cell))
            w.printText(item(cell));
    if (!empty(103))
        w.printLine(item(103));
    spacer(w);

    for (int r = 0; r < 20; ++r) {
        w.setColour(ReportColour::Blue);
        if (r % 5 == 0 && !empty(84 + r))
            w.printLine(QStringLiteral("  ") + item(84 + r)); // the group's area master
        if (!isBlockRow(r))
            w.setColour(ReportColour::Black);
        for (int cell : {r, r + 20, r + 40, r + 60}) {
            if (empty(cell))
                continue; // no gap: the next item follows at once
            w.printText(cell == r ? QString(19, u' ') + item(cell) : item(cell));
        }
        w.setColour(ReportColour::Blue);
        if (!isBlockRow(r) && !empty(80 + r))
            w.printText(QStringLiteral("    ") + item(80 + r));
        w.endLine();
        spacer(w);
        if (r % 5 == 3)
            spacer(w);
        if (isBlockRow(r) && r != 19)
            spacer(w, 2);
    }
    w.endDocument();
}

// The cuts of the pinning master: the first of cells 108, 107, 106 and 105 that is not empty,
// each test made whatever the previous one found (so cell 105 is never reached while 106 has
// a key).
QString pinningMaster(const PageCells& c) {
    QString master = c[108].cuts;
    if (c[108].isEmpty())
        master = c[107].cuts;
    if (c[107].isEmpty())
        master = c[106].cuts;
    if (c[106].isEmpty())
        master = c[105].cuts;
    return master;
}

int digit(const QString& cuts, int pin) { return cuts.size() > pin ? cuts[pin].digitValue() : 0; }

void pinningChart(ReportWriter& w, const PagePrintInput& in) {
    const auto& c = in.cells;
    heading(w, in, QStringLiteral("  Pinning Chart for Page "));
    w.setFont(9, false);
    w.drawLogo();
    spacer(w, 3);

    const QString master = pinningMaster(c);
    for (int r = 0; r < 20; ++r) {
        w.setColour(ReportColour::Black);
        if (isBlockRow(r)) {
            for (int i = 0; i < 3; ++i)
                w.endLine();
            continue;
        }
        const int cells[] = {r, r + 20, r + 40, r + 60};
        for (int cell : cells) {
            const CellData& key = c[size_t(cell)];
            if (key.isEmpty())
                continue;
            w.setColour(ReportColour::Black);
            w.printText(QString(8, u' ') + paddedField(key.label, kShortLabel));
            w.setColour(ReportColour::Blue);
            for (int pin = 0; pin < in.pins; ++pin)
                w.printText(QString::number(std::abs(digit(key.cuts, pin) - digit(master, pin))));
        }
        w.endLine();
        for (int cell : cells) {
            const CellData& key = c[size_t(cell)];
            if (key.isEmpty())
                continue;
            w.setColour(ReportColour::Black);
            w.printText(QString(8, u' ') + key.cuts + QStringLiteral(" "));
            w.setColour(ReportColour::Blue);
            for (int pin = 0; pin < in.pins; ++pin)
                w.printText(QString::number(qMin(digit(key.cuts, pin), digit(master, pin))));
        }
        w.endLine();
        w.endLine();
    }
    w.endDocument();
}

} // namespace

QString pagePrintItem(const CellData& cell) { return shortLabel(cell) + u' ' + cell.cuts; }

void printPage(ReportWriter& writer, const PagePrintInput& input) {
    pageView(writer, input);
    pinningChart(writer, input);
}

} // namespace brassmark
