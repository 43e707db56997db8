#pragma once

#include "keysystem/SystemLayout.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brassmark {

// The pins of one chamber: the bottom pin, the master (top) pin stacked on it (0: none), and in
// an interchangeable-core system the control pin above them and the driver pin on top. The size
// texts are the manufacturer's sizes of the bottom and top pin numbers.
struct PinColumn {
    int bottom = 0;
    int top = 0;
    int control = 0; // interchangeable-core systems only, else 0
    int driver = 0;  // interchangeable-core systems only, else 0
    QString bottomSize;
    QString topSize;
};

// Highest number of pins a cylinder of the program has, and so of columns on a chart.
inline constexpr int kMaxPins = kMostPins;

// The pinning of a key for positions 1..pins, against the master key and, when controlCuts is
// not empty, the control key of an interchangeable-core core. Each position takes the first
// pins characters of the cuts; the mark character after the key's cuts is ignored. `sizes` are
// the twenty size texts of GetPinSizes (Bottom0..9, Top0..9), shown as shownPinSize gives them
// ("?" for a size not known); without them every size text is
// empty. Empty when a cuts text has fewer than `pins` digits where they are needed: no partial
// chart is ever given for a key the program cannot read.
std::vector<PinColumn> computePinning(const QString& keyCuts, const QString& masterCuts,
                                      const QString& controlCuts, int pins,
                                      const std::optional<QStringList>& sizes);

// One pin number as charts write it in a single character: 0-9 as the digit, 10 and up as a
// letter (10 "A", 11 "B", ... 19 "J"), and "-" for a value below 0, which no pin can have.
QChar pinCharacter(int value);

// Whether at least one of the first `pins` positions has the same cut in the key as in the
// master key: a cylinder keyed to such a key would also open to keys it must not.
bool isMasterLevelKey(const QString& keyCuts, const QString& masterCuts, int pins);

// Whether a key may be charted, decided the same way for the chart window and the command line.
enum class PinningVerdict {
    Refuse, // no chart; the message says why (empty for an empty cell: nothing to say)
    Warn,   // the message warns; the chart follows only if the user goes on
    Chart,
};
struct PinningDecision {
    PinningVerdict verdict;
    QString message;
};

// The key to chart and the system it belongs to.
struct PinningCase {
    QString cellCuts; // the key's cuts and mark, or the empty cell's marker
    bool labelled = false;
    QString masterCuts;
    SystemType type = SystemType::Standard;
    QString controlCuts; // interchangeable-core systems
    int pins = 0;
};

PinningDecision decidePinning(const PinningCase& key);

// The messages of the pinning charts.
QString safetyMessage();
QString masterLevelWarning();

} // namespace brassmark
