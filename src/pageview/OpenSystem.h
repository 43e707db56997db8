#pragma once

#include "store/Database.h"

#include <QString>
#include <optional>

namespace brassmark {

enum class OpenSystemType { Standard, AngledCut, IcCore };

// The open key system's header and the values read from it once at load.
struct OpenSystemHeader {
    int systemId = 0;
    QString name, address, lockBrand, safetyFactor, numberOfPins, increment;
    int pins = 0;
    QString masterKey; // clear cuts
    OpenSystemType type = OpenSystemType::Standard;
    QString specialCuts; // angle letters or control key cuts (first N characters)
    int maxPage = 0;
};

// Reads a system's header, type and largest page; nothing when the system does not exist.
std::optional<OpenSystemHeader> loadOpenSystemHeader(const Database& db, int system);

} // namespace brassmark
