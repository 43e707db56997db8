#pragma once

#include <optional>

namespace brassmark {

// The shape every key system shares: its number of pins, its type, and the numbering of the
// cells of a page and of the rows stored beside them. The generator lays systems out by these
// numbers and every reader finds its rows by them.

// The numbers of pins a key of the program may have.
inline constexpr int kFewestPins = 5;
inline constexpr int kMostPins = 7;

// Standard, angled-cut (angle letters for the whole system) or interchangeable-core (a control
// key for the whole system). The type is stored only through the special row below.
enum class SystemType { Standard, AngledCut, IcCore };

// A page holds cells 0 to 108:
//   0..79    change keys 20m + 5n + k (k < 4) and the block master 20m + 5n + 4 of each block
//   80..99   line masters 80 + 5n + k (k < 4) and the area master 80 + 5n + 4 of each line
//   100..103 the column masters 100 + m
//   104..108 the level masters: the page master at 104, each higher level one above, the master
//            key at 104 + N - 3
inline constexpr int kCellCount = 109;
inline constexpr int kFirstLineMasterCell = 80;
inline constexpr int kFirstColumnMasterCell = 100;
inline constexpr int kPageMasterCell = 104;
inline constexpr int kLastCell = kCellCount - 1;

// The rows of the angle letters and of the control key: stored after all cells, on the last page.
inline constexpr int kAngleRowPosition = 190;
inline constexpr int kControlKeyRowPosition = 200;

// The cells of the blocks, line masters and column masters by their coordinates: column m and
// line n (0 to 3) of the page, place k (0 to 4) within a block of five, the last place holding
// the block's (or the line's area) master.
inline constexpr int kMasterPlace = 4;
constexpr int blockCell(int column, int line, int place) { return 20 * column + 5 * line + place; }
constexpr int lineMasterCell(int line, int place) {
    return kFirstLineMasterCell + 5 * line + place;
}
constexpr int columnMasterCell(int column) { return kFirstColumnMasterCell + column; }

// The coordinates of a cell, those that apply to it: column, line and place for the blocks;
// line and place for the line and area masters; column for the column masters; -1 elsewhere.
struct CellPlace {
    int column = -1;
    int line = -1;
    int place = -1;
};
CellPlace cellPlace(int position);

enum class CellKind { ChangeKey, BlockMaster, LineMaster, AreaMaster, ColumnMaster, LevelMaster };

CellKind cellKind(int position);

// Whether a cell holds a master of some level rather than a change key.
bool isMasterCell(int position);

// The cell of a level master: level 0 is the page master, level N - 3 the master key.
constexpr int levelMasterCell(int level) { return kPageMasterCell + level; }
// The level of the master key: the last three pins change within a page, every other pin adds
// a level above the page master.
constexpr int topLevel(int pins) { return pins - 3; }
constexpr int masterKeyCell(int pins) { return levelMasterCell(topLevel(pins)); }

// The level of a level master cell (0 the page master), or nothing for the cells below them.
std::optional<int> levelOf(int position);

// Whether a stored position is one of the page's cells (the special rows are not).
constexpr bool isCellPosition(int position) { return position >= 0 && position < kCellCount; }

// The special row a system of the type stores, and the type its special row tells.
std::optional<int> specialRowPosition(SystemType type);
SystemType systemTypeOfRow(std::optional<int> specialPosition);

} // namespace brassmark
