/*
 * Reads and changes the twenty pin sizes of brands in the Manufacturer table, matching Name
 * without regard to case. Each lookup walks the table through seekBrand, so readers take the first
 * row with the brand's name, while saving and deleting go over every such row. Each changing
 * function first calls require for the ChangePinSizes right. Both saves check the sizes before the
 * write transaction opens, so a refused text takes no lock and changes nothing.
 */
#include "pinning/PinSizes.h"

#include "store/Errors.h"
#include "store/RecordSet.h"
#include "users/Rights.h"

#include <QRegularExpression>

namespace brassmark {

namespace {

const QString kTable = QStringLiteral("Manufacturer");
const QString kName = QStringLiteral("Name");

bool sameBrand(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A size without the blanks around it; a blank text (no size known) stays as it was, as
// addBrand writes it.
QString storedPinSize(const QString& size) {
    const QString trimmed = size.trimmed();
    // A blank longer than kPinSizeLength is still cut to that length, so ten blanks are stored as
    // four; " .145 " is stored as ".145".
    return trimmed.isEmpty() ? size.left(kPinSizeLength) : trimmed;
}

QString nameOf(const RecordSet& rows) { return rows.field(kName).toString(); }

// Moves to the first row, from the current one on, whose Name equals the brand.
void seekBrand(RecordSet& rows, const QString& brand) {
    // Does not rewind: called again after moveNext or deleteCurrent, it finds the next row with
    // the name, which is how the loops below reach duplicate rows.
    while (!rows.atEnd() && !sameBrand(nameOf(rows), brand))
        rows.moveNext();
}

// Whether two lists of twenty sizes read alike: blanks around a size do not count, and an empty
// text is a blank one (no size known either way).
bool samePinSizes(const QStringList& a, const QStringList& b) {
    // value gives an empty text past the end of a list, so a shorter list compares as if filled
    // with blanks; " " and "" read alike after trimming.
    for (int i = 0; i < kPinSizeCount; ++i)
        if (a.value(i).trimmed() != b.value(i).trimmed())
            return false;
    return true;
}

// Writes the sizes into every row of the brand, inside the caller's transaction.
void storePinSizes(const Database& db, const QString& brand, const QStringList& sizes) {
    RecordSet rows = RecordSet::table(db, kTable);
    // With no row for the brand the body never runs and nothing is written; after each update the
    // cursor steps on and seeks the next row with the name.
    for (seekBrand(rows, brand); !rows.atEnd(); rows.moveNext(), seekBrand(rows, brand)) {
        rows.edit();
        for (int i = 0; i < kPinSizeCount; ++i)
            rows.setField(pinSizeFields()[i], storedPinSize(sizes.value(i)));
        rows.update();
    }
}

void checkPinSizes(const QStringList& sizes) {
    Q_ASSERT(sizes.size() == kPinSizeCount);
    if (const int bad = firstBadPinSize(sizes); bad >= 0)
        throw Error(pinSizeRefusal(bad, sizes[bad]));
}

} // namespace

const QStringList& pinSizeFields() {
    // Built once, on the first call: index i of this list is the field of size i in every list of
    // twenty used here.
    static const QStringList fields = [] {
        QStringList names;
        for (const char* side : {"Bottom", "Top"})
            for (int pin = 0; pin <= 9; ++pin)
                names << QLatin1String(side) + QString::number(pin);
        return names;
    }();
    return fields;
}

std::optional<QStringList> GetPinSizes(const Database& db, const QString& brand) {
    RecordSet rows = RecordSet::table(db, kTable);
    seekBrand(rows, brand);
    if (rows.atEnd())
        return std::nullopt;
    QStringList sizes;
    for (const QString& field : pinSizeFields())
        sizes << rows.field(field).toString();
    return sizes;
}

bool brandKnown(const Database& db, const QString& brand) {
    RecordSet rows = RecordSet::table(db, kTable);
    seekBrand(rows, brand);
    return !rows.atEnd();
}

bool brandKnownByPrefix(const Database& db, const QString& brand) {
    for (RecordSet rows = RecordSet::table(db, kTable); !rows.atEnd(); rows.moveNext()) {
        const QString name = nameOf(rows);
        // Each name is cut to the other's length, so Name "Ab" matches brand "abcd" and Name
        // "Abcd" matches brand "ab"; an empty brand matches any row.
        if (sameBrand(name.left(brand.size()), brand.left(name.size())))
            return true;
    }
    return false;
}

QStringList blankPinSizes() { return QStringList(kPinSizeCount, QStringLiteral(" ")); }

void addBrand(const Database& db, const QString& name) {
    // Opens no transaction of its own and does not check that the name is new; the checked save
    // calls it inside its write transaction.
    require(db, Action::ChangePinSizes);
    RecordSet rows = RecordSet::table(db, kTable);
    rows.addNew();
    rows.setField(kName, name);
    const QStringList blank = blankPinSizes();
    for (int i = 0; i < kPinSizeCount; ++i)
        rows.setField(pinSizeFields()[i], blank[i]);
    rows.update();
}

bool isPinSize(const QString& text) {
    // Accepts "145", "1.", "0.16" and ".145" but not "." alone or a second full stop; the length
    // is measured on the trimmed text, so ".1450" is refused though the pattern fits.
    static const QRegularExpression decimal(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString size = text.trimmed();
    return size.isEmpty() || (size.size() <= kPinSizeLength && decimal.match(size).hasMatch());
}

QString pinSizeCaption(int index) {
    return (index < 10 ? QStringLiteral("Bottom Pin %1") : QStringLiteral("Top Pin %1"))
        .arg(index % 10);
}

QString pinSizeRefusal(int index, const QString& text) {
    return QStringLiteral("%1: \"%2\" is not a pin size. Enter a decimal size such as .145 of at "
                          "most %3 characters, or leave the box empty when the size is not known.")
        .arg(pinSizeCaption(index), text.trimmed())
        .arg(kPinSizeLength);
}

int firstBadPinSize(const QStringList& sizes) {
    for (int index = 0; index < sizes.size(); ++index)
        if (!isPinSize(sizes[index]))
            return index;
    return -1;
}

QString shownPinSize(const QString& stored) {
    const QString size = stored.trimmed();
    // " .145 " shows as ".145"; "abc" and a blank both show as "?".
    return size.isEmpty() || !isPinSize(size) ? QStringLiteral("?") : size;
}

void savePinSizes(const Database& db, const QString& brand, const QStringList& sizes) {
    require(db, Action::ChangePinSizes);
    checkPinSizes(sizes);
    WriteTransaction transaction(db);
    storePinSizes(db, brand, sizes);
    transaction.commit();
}

PinSizesSaveOutcome savePinSizes(const Database& db, const QString& brand, const QStringList& sizes,
                                 const std::optional<QStringList>& shown) {
    require(db, Action::ChangePinSizes);
    checkPinSizes(sizes);
    WriteTransaction transaction(db);
    // Read under the write lock: what another program stored is final until the commit.
    std::optional<QStringList> now = GetPinSizes(db, brand);
    const bool gone = !now;
    PinSizesSaveOutcome outcome = checkEdit(std::move(now), shown, sizes, samePinSizes);
    // A change made elsewhere or a deleted brand returns before the commit, so nothing is stored.
    if (outcome.kind != PinSizesSaveOutcome::Kind::Saved)
        return outcome;
    // The brand's row was gone yet checkEdit allowed the save, so the row is added first and
    // storePinSizes has a row to write.
    if (gone)
        addBrand(db, brand);
    storePinSizes(db, brand, sizes);
    transaction.commit();
    return outcome;
}

void deleteBrand(const Database& db, const QString& brand) {
    require(db, Action::ChangePinSizes);
    WriteTransaction transaction(db);
    RecordSet rows = RecordSet::table(db, kTable);
    // Deleting makes the next row current, so the search goes on from there.
    for (seekBrand(rows, brand); !rows.atEnd(); seekBrand(rows, brand))
        rows.deleteCurrent();
    transaction.commit();
}

void deleteBlankBrand(const Database& db, const QString& brand) {
    require(db, Action::ChangePinSizes);
    WriteTransaction transaction(db);
    RecordSet rows = RecordSet::table(db, kTable);
    for (seekBrand(rows, brand); !rows.atEnd(); seekBrand(rows, brand)) {
        bool blank = true;
        for (const QString& field : pinSizeFields())
            blank = blank && rows.field(field).toString().trimmed().isEmpty();
        // A row with any size known is stepped over, so the next seek starts after it.
        if (blank)
            rows.deleteCurrent(); // the next row becomes the current one
        else
            rows.moveNext();
    }
    transaction.commit();
}

QStringList brandNames(const Database& db) {
    QStringList names;
    for (RecordSet rows = RecordSet::table(db, kTable); !rows.atEnd(); rows.moveNext())
        names << nameOf(rows);
    return names;
}

std::optional<QString> finishedSize(const QString& text) {
    // "14." gives "14" and ".14." gives ".14"; "1." is too short and gives nothing.
    if (text.size() <= 2 || !text.endsWith(QLatin1Char('.')))
        return std::nullopt;
    return text.chopped(1);
}

int nextSizeBox(int index) {
    switch (index) {
    case 9: return 11; // bottom pin 9 to top pin 1
    case 19: return 0; // top pin 9 back to bottom pin 0
    default: return index + 1;
    }
}

} // namespace brassmark
