#pragma once

#include "keysystem/SystemLayout.h"
#include "store/Database.h"

#include <QString>
#include <optional>
#include <vector>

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
    // The chambers that progress (from 0), fastest first: the first three make the cells of a
    // page, each further one a page pin and a level. Every chamber, the last fastest, for a
    // system of a depth range.
    std::vector<int> progression;
    SystemType type = SystemType::Standard;
    QString specialCuts; // angle letters or control key cuts (first N characters)
    int maxPage = 0;
};

// Reads a system's header, type and largest page; nothing when the system does not exist. Error
// when the stored number of pins is not one the program can work with: nothing is read further
// and nothing is written.
std::optional<OpenSystemHeader> loadOpenSystemHeader(const Database& db, int system);

// The highest level of the system's level rows, the master key's: one level per progressed
// chamber beyond the three of the cells (held chambers make none).
int topLevelOf(const OpenSystemHeader& header);
// The cell the master key is shown in.
int masterKeyCellOf(const OpenSystemHeader& header);
// The cuts of the level master `level` above a page whose first key has `firstCuts`: the cells'
// chambers and the `level` fastest page chambers at the master key's cuts, the others as the
// first key has them.
QString levelMasterCuts(const OpenSystemHeader& header, const QString& firstCuts, int level);

} // namespace brassmark
