#pragma once

#include "pinning/Pinning.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "tracking/KeyUsers.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brassmark {

// What a lost or stolen key lays open, and how to close it again: the doors it opens, the other
// copies of it still out, and a rekey of the exposed doors to unused keys of the system.

// No exposure can be worked out: no such system, key or unit. The message is meant for the user.
class ExposureRefused : public Error {
public:
    using Error::Error;
};

struct ExposedDoor {
    QString label;
    QString description;
    QString location;
    QString key; // the label of the key the door is keyed to, padded to 12
};

// An unused change key proposed for the doors of an exposed key.
struct RekeyKey {
    int page = 0;
    int position = 0;            // the cell on its page
    QString cuts;                // the system's pins of digits
    std::vector<PinColumn> pins; // its pinning against the master (and control) key
};

struct RekeyProposal {
    enum class Outcome {
        Proposed,     // newKey holds the key to rekey the doors to
        NoUnusedKey,  // the page of the old key has no unused change key left
        NotChangeKey, // the doors are keyed to a master, or to a label no key of the system has
    };
    QString oldKey;    // padded to 12
    int page = 0;      // the old key's page; 0 when it is not a change key of the system
    QStringList doors; // the labels of the doors keyed to it, sorted
    Outcome outcome = Outcome::NotChangeKey;
    std::optional<RekeyKey> newKey;
};

struct Exposure {
    QString systemName;
    int pins = 0;
    bool icCore = false;
    QString key;    // the lost key's label, padded to 12
    QString unitId; // the lost unit; empty when the key as a whole is looked at
    QString description;
    bool master = false;
    // The lost key is the master key: it opens every key of the system, so no key of the
    // system is left to rekey to (every proposal is NoUnusedKey).
    bool systemMaster = false;
    std::vector<ExposedDoor> doors;    // sorted by door label, then key
    std::vector<UnitHolder> copiesOut; // the key's assigned units, the lost unit left out
    std::vector<RekeyProposal> rekeys; // one per key the exposed doors are keyed to, by label
};

// The exposure of the labelled key (and, when unitId is given, of that unit of it). A change key
// opens the doors keyed to it; a master opens the doors of every labelled key it operates, found
// as the main window's quick door list finds them (masterOperates).
//
// Each exposed door keyed to a change key is offered an unused change key of the same page:
// unlabelled, with no label of another key on the same cuts, one the pinning chart would chart
// without refusing or warning (so never one marked not recommended, nor a master-level pattern),
// and never one the lost key itself opens. Keys of the old key's own block come first, so that
// the masters that opened the door still do; then the page in cell order. The doors of one old
// key share one new key, as they shared the old one; two old keys never get the same new key.
//
// Read in one read transaction. Throws ExposureRefused for a system, key or unit that does not
// exist, DatabaseError when the file cannot be read.
Exposure findExposure(const Database& db, int system, const QString& key,
                      const QString& unitId = {});

} // namespace brassmark
