/*
 * Builds the pinning chart report from one system's records and prints it through a ReportWriter.
 * readPinningData gathers the system header, the brand's pin sizes and the pinning of each listed
 * key, all inside one read transaction. writePinningReport then prints page after page: a heading,
 * up to seven blocks of three keys each, and a footer. The footer ends the writer's document, so
 * the heading after it opens the next page.
 */
#include "reports/PinningReport.h"

#include "keysystem/LabelText.h"
#include "keysystem/OpenSystem.h"
#include "keysystem/PatternReader.h"
#include "pinning/PinSizes.h"
#include "pinning/Pinning.h"
#include "reports/ReportFields.h"
#include "store/ReadTransaction.h"
#include "store/Scramble.h"

#include <QHash>
#include <QSqlQuery>
#include <array>
#include <optional>
#include <vector>

namespace brassmark {

namespace {

// Widths and indents are counted in character cells; kColumnWidth and kColumnBlanks are passed to
// blankedField for the first two key columns of a block.
constexpr int kKeysPerBlock = 3;
constexpr int kBlocksPerPage = 7;
constexpr int kRuleWidth = 92;
constexpr int kFillerRuleWidth = 90;
constexpr int kColumnWidth = 26;
constexpr int kColumnBlanks = 20;
constexpr int kSizeWidth = 7;
constexpr int kFooterIndent = 44;

// One key as the report prints it: its texts and its four pin rows.
struct PinningKey {
    QString description;
    QString keyText; // label padded to 12, "- ", the cuts
    QString driver, control, top, bottom;
};

struct PinningData {
    QString systemName;
    bool icCore = false;
    QStringList sizes; // bottom 0-9, top 0-9; empty texts without the brand's row
    std::vector<PinningKey> keys;
};

PinningData readPinningData(const Database& db, int system, const QStringList& labels) {
    ReadTransaction transaction(db);
    PinningData data;
    const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system);
    if (!header)
        return data;
    data.systemName = header->name;
    data.icCore = header->type == SystemType::IcCore;
    // A brand without a size table yields an empty list; padding it to kPinSizeCount keeps every
    // index the heading reads within range.
    data.sizes = GetPinSizes(db, header->lockBrand).value_or(QStringList());
    while (data.sizes.size() < kPinSizeCount)
        data.sizes << QString();

    // The first pattern in label order of each label.
    QHash<QString, std::pair<QString, QByteArray>> patterns; // label -> description, cuts
    PatternReader(db, system,
                  PatternReader::Label | PatternReader::Description | PatternReader::Cuts)
        .orderedBy(PatternReader::Order::ByLabel)
        .forEach([&patterns](const PatternRecord& row) {
            // Labels are padded both here and at the lookup, so stored and requested labels are
            // compared in the same form.
            const QString label = paddedLabel(row.label);
            if (!patterns.contains(label))
                patterns.insert(label, {row.description, row.scrambledCuts});
        });

    // Only an interchangeable-core system pins against its special cuts as the control key; any
    // other system is given an empty control.
    const QString control = data.icCore ? header->specialCuts : QString();
    for (const QString& label : labels) {
        const auto found = patterns.constFind(paddedLabel(label));
        if (found == patterns.constEnd())
            continue;
        // Cuts are stored scrambled, and anything past the system's pin count is dropped before
        // the pinning is worked out.
        const QString cuts = unscrambleText(found->second).left(header->pins);
        const std::vector<PinColumn> columns =
            computePinning(cuts, header->masterKey, control, header->pins, std::nullopt);
        PinningKey key;
        key.description = found->first;
        key.keyText = paddedLabel(label) + QStringLiteral("- ") + cuts;
        key.driver = pinningRow(columns, &PinColumn::driver);
        key.control = pinningRow(columns, &PinColumn::control);
        key.top = pinningRow(columns, &PinColumn::top);
        key.bottom = pinningRow(columns, &PinColumn::bottom);
        data.keys.push_back(std::move(key));
    }
    return data;
}

// Opens each page: the title and the system name in 15-point bold, then the 10-point pin-size
// table between two rules, then the logo.
void heading(ReportWriter& out, const QString& title, const PinningData& data) {
    out.setFont(15, true);
    out.endLine();
    out.nextZone();
    out.printLine(QStringLiteral("  ") + title);
    out.endLine();
    out.nextZone();
    out.printLine(QStringLiteral("  Pinning Chart for ") + data.systemName);
    out.nextZone();
    out.nextZone();
    out.printDate();
    out.endLine();

    out.setFont(10);
    out.printLine(run(u'_', kRuleWidth));
    out.nextZone();
    out.printLine(QStringLiteral("_Pins ___0______1______2______3______4______5______6______7______"
                                 "8______9______"));
    // The top row reads the upper half of sizes, starting at kPinSizeCount / 2; the bottom row
    // reads the first ten.
    for (const auto& [caption, first] : {std::pair{QStringLiteral("__T____"), kPinSizeCount / 2},
                                         std::pair{QStringLiteral("__B____"), 0}}) {
        QString sizes = caption;
        for (int d = 0; d < 10; ++d)
            sizes += (data.sizes[first + d] + run(u'_', 8)).left(kSizeWidth);
        out.nextZone();
        out.printLine(sizes);
    }
    out.printLine(run(u'_', kRuleWidth));
    out.endLine();
    out.drawLogo();
}

// endDocument closes the page, so anything written after the footer starts on a new one.
void footer(ReportWriter& out, int page) {
    out.printText(QString(kFooterIndent, u' ') + QStringLiteral("Page #"));
    out.printNumber(page);
    out.endLine();
    out.endDocument();
}

// Prints the keys at first, first + 1 and first + 2 side by side. A final block with fewer keys
// leaves its missing columns as empty texts.
void block(ReportWriter& out, const PinningData& data, size_t first) {
    auto row = [&](const QString& title, QString PinningKey::*value) {
        std::array<QString, kKeysPerBlock> values;
        for (size_t k = 0; k < values.size(); ++k)
            if (first + k < data.keys.size())
                values[k] = data.keys[first + k].*value;
        // Only the first two columns are blanked to a fixed width; the third is printed as it is.
        out.printLine(title + blankedField(values[0], kColumnBlanks, kColumnWidth) +
                      QStringLiteral("  ") + blankedField(values[1], kColumnBlanks, kColumnWidth) +
                      QStringLiteral("  ") + values[2]);
    };
    row(QStringLiteral("Description  "), &PinningKey::description);
    row(QStringLiteral("Key ID-Cuts  "), &PinningKey::keyText);
    // Driver and control rows appear only in an interchangeable-core system, so its blocks are two
    // lines taller.
    if (data.icCore) {
        row(QStringLiteral("Driver Pins  "), &PinningKey::driver);
        row(QStringLiteral("Control Pins "), &PinningKey::control);
    }
    row(QStringLiteral("Top Pins     "), &PinningKey::top);
    row(QStringLiteral("Bottom Pins  "), &PinningKey::bottom);
    out.printLine(run(u'_', kRuleWidth));
    out.printLine(QStringLiteral(" "));
}

} // namespace

QString pinningRow(const std::vector<PinColumn>& columns, int PinColumn::*value) {
    QString row;
    for (const PinColumn& column : columns) {
        const int v = column.*value;
        // A negative pin prints as a minus sign and the character of its magnitude, so every pin
        // takes exactly two characters.
        row += v < 0 ? QString(u'-') + pinCharacter(-v) : QString(u' ') + pinCharacter(v);
    }
    return row;
}

void writePinningReport(const Database& db, int system, const QString& title,
                        const QStringList& labels, ReportWriter& out) {
    // An empty list prints nothing at all, not even a heading.
    if (labels.isEmpty())
        return;
    const PinningData data = readPinningData(db, system, labels);
    heading(out, title, data);
    int pages = 0;
    int blocks = 0;
    // Every seventh block closes its page with a footer and opens the next with a heading.
    // Cancellation is checked only at these page breaks.
    for (size_t first = 0; first < data.keys.size(); first += kKeysPerBlock) {
        block(out, data, first);
        ++blocks;
        if (blocks % kBlocksPerPage == 0) {
            footer(out, ++pages);
            if (out.cancelled())
                return;
            heading(out, title, data);
        }
    }
    // The first page of a short report is filled up to eight block heights; the count is the
    // report's, so a page that follows a break after exactly seven blocks gets one filler.
    for (int filler = blocks; filler <= kBlocksPerPage; ++filler) {
        // Each filler is four empty lines and a shorter rule. With 2 blocks the loop runs from 2
        // to 7, giving six fillers; with 7 blocks it gives one.
        for (int i = 0; i < 4; ++i)
            out.endLine();
        out.printLine(run(u'_', kFillerRuleWidth));
        out.endLine();
    }
    // The last page's number: with 14 blocks, pages is 2, so this footer reads page 3.
    footer(out, pages + 1);
}

} // namespace brassmark
