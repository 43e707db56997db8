#include "keysystem/OpenSystem.h"

#include "keysystem/PatternReader.h"
#include "store/Errors.h"
#include "store/NumberField.h"
#include "store/RecordSet.h"
#include "store/Scramble.h"
#include "store/Statements.h"

#include <QSqlQuery>
#include <algorithm>

namespace brassmark {

namespace {

// The stored sequence of progression ("5,4,3,2,1", chambers from 1, fastest first); a system of
// a depth range stores none and progresses every chamber, the last fastest. A chamber the text
// names twice or out of range is left out.
std::vector<int> progressionOf(const QString& order, int pins) {
    std::vector<int> chambers;
    for (const QStringView part : QStringView(order).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int chamber = part.trimmed().toInt(&ok) - 1;
        if (ok && chamber >= 0 && chamber < pins &&
            std::find(chambers.begin(), chambers.end(), chamber) == chambers.end())
            chambers.push_back(chamber);
    }
    if (chambers.empty())
        for (int chamber = pins - 1; chamber >= 0; --chamber)
            chambers.push_back(chamber);
    return chambers;
}

} // namespace

std::optional<OpenSystemHeader> loadOpenSystemHeader(const Database& db, int system) {
    RecordSet row = RecordSet::select(db, statements::keySystem(system));
    if (row.isEmpty())
        return std::nullopt;
    OpenSystemHeader h;
    h.systemId = system;
    h.name = row.field(QStringLiteral("SystemName")).toString();
    h.address = row.field(QStringLiteral("Address")).toString();
    h.lockBrand = row.field(QStringLiteral("LockBrand")).toString();
    h.safetyFactor = row.field(QStringLiteral("SafetyFactor")).toString();
    h.numberOfPins = row.field(QStringLiteral("NumberOfPins")).toString();
    h.increment = row.field(QStringLiteral("PinIncrement")).toString();
    h.bittingArray = row.field(QStringLiteral("BittingArray")).toString();
    h.progressionOrder = row.field(QStringLiteral("ProgressionOrder")).toString();
    // Every cuts comparison of the open system takes the first N characters: with a number of
    // pins that cannot be read, all keys would compare equal and labelling one would label all.
    const std::optional<int> pins = readNumberField(h.numberOfPins);
    if (!pins || *pins < kFewestPins || *pins > kMostPins)
        throw Error(QStringLiteral("The key system \"%1\" cannot be opened: its number of pins "
                                   "(\"%2\") is not 5, 6 or 7.")
                        .arg(h.name, h.numberOfPins));
    h.pins = *pins;
    h.masterKey = unscrambleText(row.field(QStringLiteral("MasterKey")).toByteArray());

    // The special row is found by its position rather than by sorting on the label, so the
    // result does not depend on how labels collate.
    if (const std::optional<PatternRecord> special =
            PatternReader(db, system, PatternReader::Position | PatternReader::Cuts)
                .atPositions({kAngleRowPosition, kControlKeyRowPosition})
                .orderedBy(PatternReader::Order::LastStored)
                .first()) {
        h.type = systemTypeOfRow(special->position);
        h.specialCuts = unscrambleText(special->scrambledCuts).left(h.pins);
    }
    h.maxPage = lastPatternPage(db, system);
    h.progression = progressionOf(h.progressionOrder, h.pins);
    return h;
}

int topLevelOf(const OpenSystemHeader& header) { return int(header.progression.size()) - 3; }

int masterKeyCellOf(const OpenSystemHeader& header) {
    return levelMasterCell(std::max(0, topLevelOf(header)));
}

QString levelMasterCuts(const OpenSystemHeader& header, const QString& firstCuts, int level) {
    QString cuts = firstCuts.left(header.pins);
    const int fixed = std::min(int(header.progression.size()), 3 + level);
    for (int i = 0; i < fixed; ++i)
        if (const int chamber = header.progression[size_t(i)];
            chamber < cuts.size() && chamber < header.masterKey.size())
            cuts[chamber] = header.masterKey[chamber];
    return cuts;
}

} // namespace brassmark
