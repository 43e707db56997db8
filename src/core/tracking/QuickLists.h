#pragma once

#include "keysystem/OpenKeySystem.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace brassmark {

// The main window's quick lists for the selected key: each entry as listed, "None" when there is
// nothing to list. keyIdText is the Key ID box as it stands.

// Whether a master operates (opens the locks of) the key with the given cuts: at every one of
// the system's pins where the master is not cut like the master key, the key must be cut like
// the master; elsewhere any cut passes. A cuts text shorter than the pins operates nothing.
bool masterOperates(const QString& masterCuts, const QString& masterKeyCuts, const QString& keyCuts,
                    int pins);

// The keys a master operates among many (masterOperates for each), found without comparing
// every key with every master: the keys are grouped once by their cuts at the pins a master
// fixes (those not cut like the master key), one grouping for each set of such pins.
class OperatedKeys {
public:
    // The keys' cuts, in the order the answers give them; the list must outlive this.
    OperatedKeys(const QStringList& keyCuts, const QString& masterKeyCuts, int pins);
    // The indexes in keyCuts of the keys the master operates, in ascending order.
    const std::vector<int>& of(const QString& masterCuts);

private:
    // For each master pin (0 or 1): 1 where the master fixes the key's cut.
    QString fixedPins(const QString& masterCuts) const;
    static QString cutsAt(const QString& cuts, const QString& fixed);

    const QStringList& keyCuts_;
    QString masterKeyCuts_;
    int pins_;
    QHash<QString, QHash<QString, std::vector<int>>> groups_; // by fixedPins, by cutsAt
};

// Doors keyed to the key; for a master, the doors of every labelled key it operates as well.
QStringList doorEntries(const OpenKeySystem& open, int cell, const QString& keyIdText);
// Key units issued for the key's own label: UnitID-UserID; a lost, stolen or destroyed unit as
// UnitID, its state and day, and UserID in brackets: "101-1 LOST 2026-12-14 (Lee Al - SALES)".
QStringList keyUserEntries(const OpenKeySystem& open, const QString& keyIdText);

} // namespace brassmark
