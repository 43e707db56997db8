#pragma once

#include "store/Database.h"
#include "store/EditOutcome.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brassmark {

// A brand's sizes travel as twenty texts: bottom pins 0 to 9, then top pins 0 to 9.
inline constexpr int kPinSizeCount = 20;
// The longest size text the Manufacturer table keeps.
inline constexpr int kPinSizeLength = 4;

// A size box takes this many characters, more than a size may have, so that a longer size
// pasted or typed is refused with a message instead of being cut without a word.
inline constexpr int kPinSizeBoxLength = 10;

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

// The twenty sizes of a brand just added: a single blank in each, no size known.
QStringList blankPinSizes();

// Adds a Manufacturer row for a new brand, with blankPinSizes.
void addBrand(const Database& db, const QString& name);

// Whether the text may be stored as a pin size: a decimal size such as ".145", "0.16" or "145"
// (digits and at most one full stop) that fits the table's kPinSizeLength characters as it
// stands, or an empty or blank text, which means that no size is known. Blanks around a size
// do not count.
bool isPinSize(const QString& text);

// The caption of size `index` (0-9 bottom pins, 10-19 top pins): "Bottom Pin 3", "Top Pin 1".
QString pinSizeCaption(int index);

// The message refusing `text` as the size of `index`.
QString pinSizeRefusal(int index, const QString& text);

// The first of the twenty sizes that is no pin size, or -1 when all are.
int firstBadPinSize(const QStringList& sizes);

// What a chart shows for a stored size: the size, or "?" when no size is known (empty or blank)
// or the stored text is no size a cylinder could be pinned by.
QString shownPinSize(const QString& stored);

// Stores the twenty sizes, without the blanks around them, in every row whose Name equals the
// brand without regard to case; all rows or none (a brand without a row stores nothing). A text
// that is no pin size (isPinSize) throws Error with pinSizeRefusal and stores nothing.
void savePinSizes(const Database& db, const QString& brand, const QStringList& sizes);

// What became of an edit of a brand's sizes shown to the user (savePinSizes with the sizes as
// shown): `now` holds the brand's twenty sizes as they are.
using PinSizesSaveOutcome = EditOutcome<QStringList>;

// The same for an edit of the sizes the user was shown: `shown` holds the brand's twenty sizes as
// GetPinSizes read them, or nothing when the brand had no row (the user was told it had been
// deleted). When another program has since changed the brand's first row (and not into just
// the sizes being saved, blanks around a size and a blank for an empty text not counting), or
// deleted the brand, nothing is stored and the outcome says so. The next save of the edit, given
// the sizes as they now are, stores it knowingly; given nothing, it adds the brand anew with the
// sizes (unless another program has added it meanwhile with other sizes: a change made
// elsewhere again). The check is made inside the write transaction, so that no other writer
// slips in between.
PinSizesSaveOutcome savePinSizes(const Database& db, const QString& brand, const QStringList& sizes,
                                 const std::optional<QStringList>& shown);

// Deletes the rows of the brand (without regard to case) whose twenty sizes are all unknown, as
// addBrand left them: a brand typed by mistake and left without sizes. Rows with a size stay.
void deleteBlankBrand(const Database& db, const QString& brand);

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
