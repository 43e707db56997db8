#pragma once

#include "keysystem/SystemLayout.h"
#include "store/Database.h"

#include <QString>
#include <optional>

namespace brassmark {

// The open key system's header and the values read from it once at load.
struct OpenSystemHeader {
    int systemId = 0;
    QString name, address, lockBrand, safetyFactor, numberOfPins, increment;
    int pins = 0;
    QString masterKey; // clear cuts
    // The key bitting array's written form and sequence of progression, for a system made from
    // one; empty for a system of a depth range.
    QString bittingArray, progressionOrder;
    SystemType type = SystemType::Standard;
    QString specialCuts; // angle letters or control key cuts (first N characters)
    int maxPage = 0;
};

// Reads a system's header, type and largest page; nothing when the system does not exist. Error
// when the stored number of pins is not one the program can work with: nothing is read further
// and nothing is written.
std::optional<OpenSystemHeader> loadOpenSystemHeader(const Database& db, int system);

} // namespace brassmark
