#pragma once

#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brassmark {

// A brand's sizes travel as twenty texts: bottom pins 0 to 9, then top pins 0 to 9.
inline constexpr int kPinSizeCount = 20;
// The longest size text the Manufacturer table keeps.
inline constexpr int kPinSizeLength = 4;

// The Manufacturer field of each of the twenty sizes: Bottom0..Bottom9, Top0..Top9.
const QStringList& pinSizeFields();

// The twenty size texts of the first Manufacturer row, in table order, whose Name equals the
// brand without regard to case; nothing when no row has that name.
std::optional<QStringList> GetPinSizes(const Database& db, const QString& brand);

// Whether some Manufacturer row's Name equals the brand without regard to case.
bool brandKnown(const Database& db, const QString& brand);

// The create dialog's looser test: the brand counts as known when, for some row, the shorter of
// Name and brand is the start of the other, without regard to case.
bool brandKnownByPrefix(const Database& db, const QString& brand);

// Adds a Manufacturer row for a new brand, with a single blank in each of the twenty sizes.
void addBrand(const Database& db, const QString& name);

// Stores the twenty sizes, each cut to kPinSizeLength characters, in every row whose Name equals
// the brand without regard to case; all rows or none.
void savePinSizes(const Database& db, const QString& brand, const QStringList& sizes);

// Deletes every row whose Name equals the brand without regard to case; all rows or none.
void deleteBrand(const Database& db, const QString& brand);

// The Name of every Manufacturer row, in table order.
QStringList brandNames(const Database& db);

// Typing a full stop after at least two characters finishes a size and moves on to the next
// box: the text to keep in the box, or nothing when the text does not finish a size.
std::optional<QString> finishedSize(const QString& text);

// The size box the focus moves to from box `index` (0-9 bottom pins, 10-19 top pins) when a size
// is finished: down the bottom column, then the top column from pin 1 (top pin 0 is never
// shown), then back to bottom pin 0.
int nextSizeBox(int index);

} // namespace brassmark
