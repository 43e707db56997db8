/*
 * Implements the pinsizes command, which shows or changes a lock manufacturer's pin sizes. Each
 * --set option is parsed and validated into a map from field index to value before the database is
 * opened. When there are changes, the right is checked, the brand is added if it is new, and the
 * stored list is read, patched and saved. The sizes are then read again and printed as one
 * FIELD=VALUE line per field.
 */
#include "cli/Command.h"
#include "pinning/PinSizes.h"

#include <QMap>

namespace brassmark::cli {

namespace {

// A linear, case-insensitive search over the kPinSizeCount field names, so "bottom3" finds
// Bottom3. Returns -1 when no name matches.
int fieldIndex(const QString& name) {
    for (int index = 0; index < kPinSizeCount; ++index)
        if (QString::compare(pinSizeFields()[index], name, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

// Reads the --set FIELD=VALUE options into the fields they change. Field names are taken
// without regard to case; a value must be a pin size or empty (no size known).
QMap<int, QString> requestedSizes(const QStringList& settings) {
    QMap<int, QString> sizes;
    for (const QString& setting : settings) {
        // The split is at the first '=', so in "Top1=a=b" the value is "a=b", which isPinSize then
        // judges. A setting with no '=' gets index -1 and is refused.
        const qsizetype equals = setting.indexOf(QLatin1Char('='));
        const int index = equals < 0 ? -1 : fieldIndex(setting.left(equals));
        if (index < 0)
            throw Refusal{QStringLiteral("--set needs FIELD=VALUE with FIELD one of Bottom0 to "
                                         "Bottom9 or Top0 to Top9, not \"%1\".")
                              .arg(setting),
                          Usage};
        const QString value = setting.mid(equals + 1);
        if (!isPinSize(value))
            throw Refusal{pinSizeRefusal(index, value)};
        // Keyed by field, so a second --set of the same field replaces the first. For example,
        // Bottom3=.145 followed by bottom3=.150 stores .150.
        sizes.insert(index, value);
    }
    return sizes;
}

// sizes.value returns an empty string for an index past the list, so a short list prints empty
// values rather than failing.
void printSizes(const Context& context, const QStringList& sizes) {
    for (int index = 0; index < kPinSizeCount; ++index)
        context.out << pinSizeFields()[index] << '=' << sizes.value(index) << '\n';
}

} // namespace

int commandPinSizes(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption brandOption = valueOption("brand", "Lock manufacturer.", "B");
    const QCommandLineOption setOption =
        valueOption("set",
                    "Store one size, e.g. Bottom3=.145 (repeatable; a decimal size of at most 4 "
                    "characters, or empty when not known).",
                    "FIELD=VALUE");
    parser.addOptions({brandOption, setOption});
    if (!parseCommand(parser, context,
                      QStringLiteral("Shows a lock manufacturer's pin sizes, or stores some of "
                                     "them (a new manufacturer is added first).")))
        return Ok;
    const QString brand = parser.value(brandOption);
    if (brand.trimmed().isEmpty())
        throw Refusal{QStringLiteral("--brand needs the name of the lock manufacturer."), Usage};
    const QMap<int, QString> changes = requestedSizes(parser.values(setOption));

    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    // Only changing sizes needs ChangePinSizes; showing them needs only a logged-on account.
    if (!changes.isEmpty()) {
        requireRight(account, Action::ChangePinSizes);
        if (!brandKnown(db, brand))
            addBrand(db, brand);
        // Read after addBrand, so a brand added just now also has a list to patch. Only the
        // requested indexes are overwritten and the other sizes are kept.
        QStringList sizes = *GetPinSizes(db, brand);
        for (auto change = changes.begin(); change != changes.end(); ++change)
            sizes[change.key()] = change.value();
        savePinSizes(db, brand, sizes);
    }

    // Read again after saving, so the printed values are the stored ones. A brand with no sizes
    // and no --set is refused here.
    const std::optional<QStringList> sizes = GetPinSizes(db, brand);
    if (!sizes)
        throw Refusal{QStringLiteral("There are no pin sizes for the brand \"%1\".").arg(brand)};
    printSizes(context, *sizes);
    return Ok;
}

} // namespace brassmark::cli
