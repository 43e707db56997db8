#pragma once

#include "create/Entries.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace brassmark {

// A box's text read as a number the way classic BASIC's Val reads it: leading blanks skipped, an
// optional sign, then digits with at most one decimal point; reading stops at the first character
// that cannot continue the number, and text that does not start with a number reads 0.
double readValue(QStringView text);

// readValue rounded to a whole number, halves to the even neighbour (the classic integer
// conversion), kept within the range of int.
int roundedValue(QStringView text);

// The range a numeric box of the create dialog is kept in.
struct BoxLimit {
    int low;
    int high;
};

// Nothing for the boxes that are not numeric.
std::optional<BoxLimit> boxLimit(EntryField field);

// What a numeric box holds after the user changed it: a value above the range becomes the high
// bound, one below it the low bound, anything else stays as typed. The minimum-pin box already
// falls back to "0" for values below 1. Texts of other boxes come back unchanged.
QString clampBoxText(EntryField field, const QString& text);

// A number box's value as it is stored: the whole number the generator works from, without the
// blanks, fraction or trailing text the box may hold ("6.0" and " 6" store "6").
QString plainNumberText(QStringView text);

struct CheckFailure {
    QString message;
    EntryField focus;
};

struct CheckOutcome {
    // The first check that failed; when set, there are no warnings.
    std::optional<CheckFailure> failure;
    // The side warnings still to confirm, right side first. Each is answered OK or Cancel, and
    // Cancel on one ends the Create command without showing the rest.
    QStringList warnings;
};

// The Create command's checks of the entries, in the order the user meets them.
CheckOutcome checkCreateEntries(const CreateEntries& entries);

} // namespace brassmark
