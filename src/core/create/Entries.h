#pragma once

#include "keysystem/SystemLayout.h"

#include <QString>

namespace brassmark {

// The create dialog's entries as the user typed them. The parameter boxes stay texts because the
// checks and messages quote them as typed; the KeySystem row stores their plain numbers.
struct CreateEntries {
    QString systemName;
    QString systemAddress;
    QString lockBrand;
    QString minimumPin = QStringLiteral("0");
    QString maximumPin = QStringLiteral("9");
    QString safetyFactor = QStringLiteral("7");
    QString numberOfPins = QStringLiteral("6");
    QString increment = QStringLiteral("2");
    QString masterKey = QStringLiteral("654321");
    // A system made from a key bitting array rather than a depth range: the array's written form
    // ("0248/1579/-/2468/1379") and its sequence of progression ("5,4,3,1", empty for the last
    // chamber fastest). The number of pins is then the master key's length, and the minimum,
    // maximum and increment boxes play no part.
    QString bittingArray;
    QString progressionOrder;
    SystemType type = SystemType::Standard;
    QString angleValues;
    QString controlKey;
};

// The entry that takes the focus after a failed check.
enum class EntryField {
    SystemName,
    SystemAddress,
    LockBrand,
    MinimumPin,
    MaximumPin,
    SafetyFactor,
    NumberOfPins,
    Increment,
    MasterKey,
    Angle,
    ControlKey
};

} // namespace brassmark
