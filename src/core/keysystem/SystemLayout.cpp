/*
 * Maps a position on a page to the kind of cell it is and to its coordinates in the grid.
 * Positions below kFirstLineMasterCell hold change keys and block masters, the next band holds
 * line and area masters, then come column masters, and from kPageMasterCell on there are level
 * masters. It also converts a system type to its special row position and back.
 */
#include "keysystem/SystemLayout.h"

namespace brassmark {

namespace {

constexpr int kBlockSize = 5;

bool lastOfFive(int position) { return position % kBlockSize == kMasterPlace; }

} // namespace

CellKind cellKind(int position) {
    if (position < kFirstLineMasterCell)
        return lastOfFive(position) ? CellKind::BlockMaster : CellKind::ChangeKey;
    if (position < kFirstColumnMasterCell)
        return lastOfFive(position) ? CellKind::AreaMaster : CellKind::LineMaster;
    if (position < kPageMasterCell)
        return CellKind::ColumnMaster;
    return CellKind::LevelMaster;
}

CellPlace cellPlace(int position) {
    if (position < 0 || position > kLastCell)
        return {};
    // Gives row, block and place; for position 47 that is 47/20 = 2, 47%20/5 = 1 and 47%5 = 2.
    if (position < kFirstLineMasterCell)
        return {position / 20, position % 20 / kBlockSize, position % kBlockSize};
    if (position < kFirstColumnMasterCell) {
        const int offset = position - kFirstLineMasterCell;
        return {-1, offset / kBlockSize, offset % kBlockSize};
    }
    // Column masters have only a column index; block and place stay -1.
    if (position < kPageMasterCell)
        return {position - kFirstColumnMasterCell, -1, -1};
    return {};
}

bool isMasterCell(int position) { return cellKind(position) != CellKind::ChangeKey; }

// Level 0 is kPageMasterCell, and each later position is one level higher.
std::optional<int> levelOf(int position) {
    if (position < kPageMasterCell || position > kLastCell)
        return std::nullopt;
    return position - kPageMasterCell;
}

std::optional<int> specialRowPosition(SystemType type) {
    switch (type) {
    case SystemType::AngledCut: return kAngleRowPosition;
    case SystemType::IcCore: return kControlKeyRowPosition;
    case SystemType::Standard: break;
    }
    return std::nullopt;
}

SystemType systemTypeOfRow(std::optional<int> specialPosition) {
    if (specialPosition == kAngleRowPosition)
        return SystemType::AngledCut;
    if (specialPosition == kControlKeyRowPosition)
        return SystemType::IcCore;
    return SystemType::Standard;
}

} // namespace brassmark
