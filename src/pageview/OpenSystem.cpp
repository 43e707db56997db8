/*
 * Reads one key system's header row and unscrambles its master key. It derives the pin count,
 * finds the system type and special cuts from the latest pattern at position 190 or 200, and finds
 * the largest page number.
 */
#include "pageview/OpenSystem.h"

#include "store/RecordSet.h"
#include "store/Scramble.h"
#include "store/Statements.h"

#include <QSqlQuery>

namespace brassmark {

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
    // Padding is trimmed first, so " 6 " gives 6; text that is not a number gives 0.
    h.pins = h.numberOfPins.trimmed().toInt();
    h.masterKey = unscrambleText(row.field(QStringLiteral("MasterKey")).toByteArray());

    // The special row is found by its position rather than by sorting on the label, so the
    // result does not depend on how labels collate.
    QSqlQuery special =
        db.exec(QStringLiteral("SELECT Position, Cuts FROM Patterns WHERE SystemNumber = ? AND "
                               "Position IN (190, 200) ORDER BY rowid DESC LIMIT 1"),
                {system});
    if (special.next()) {
        // Position 190 gives AngledCut and 200 gives IcCore; with neither row present, the type
        // stays Standard.
        h.type =
            special.value(0).toInt() == 190 ? OpenSystemType::AngledCut : OpenSystemType::IcCore;
        // Keeps as many characters as there are pins: with 6 pins, "ABCDEFGH" becomes "ABCDEF".
        h.specialCuts = unscrambleText(special.value(1).toByteArray()).left(h.pins);
    }
    QSqlQuery pages = db.exec(
        QStringLiteral("SELECT MAX(PageNumber) FROM Patterns WHERE SystemNumber = ?"), {system});
    // MAX over no rows still returns one row holding NULL, which toInt turns into 0.
    h.maxPage = pages.next() ? pages.value(0).toInt() : 0;
    return h;
}

} // namespace brassmark
