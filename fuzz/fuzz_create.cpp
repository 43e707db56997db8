// The create command's checks and the number boxes: any entries give a verdict (a failure with
// its box, or warnings), never a crash; a box's kept text stays within its range.
#include "FuzzSupport.h"
#include "create/Checks.h"

#include <QStringList>

using namespace brassmark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the system type; the rest are the boxes, one per line.
    const QStringList boxes =
        QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1)).split(QLatin1Char('\n'));
    const auto box = [&boxes](int i) { return boxes.value(i); };
    CreateEntries entries;
    entries.type = SystemType(data[0] % 3);
    entries.systemName = box(0);
    entries.systemAddress = box(1);
    entries.lockBrand = box(2);
    entries.minimumPin = box(3);
    entries.maximumPin = box(4);
    entries.safetyFactor = box(5);
    entries.numberOfPins = box(6);
    entries.increment = box(7);
    entries.masterKey = box(8);
    entries.angleValues = box(9);
    entries.controlKey = box(10);

    const CheckOutcome outcome = checkCreateEntries(entries);
    fuzz::require(!outcome.failure || outcome.warnings.isEmpty(), "a failure has no warnings");
    if (outcome.failure)
        fuzz::require(!outcome.failure->message.isEmpty(), "a failure says why");

    for (int f = int(EntryField::MinimumPin); f <= int(EntryField::Increment); ++f) {
        const auto field = EntryField(f);
        const QString kept = clampBoxText(field, box(f));
        const std::optional<BoxLimit> limit = boxLimit(field);
        if (limit && kept != box(f)) {
            const double value = readValue(kept);
            fuzz::require(value >= limit->low && value <= limit->high,
                          "a clamped box is within its range");
        }
        (void)plainNumberText(box(f));
        (void)roundedValue(box(f));
    }
    return 0;
}
