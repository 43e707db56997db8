#pragma once

#include "pageview/OpenKeySystem.h"

#include <QStringList>

namespace brassmark {

// The main window's quick lists for the selected key: each entry as listed, "None" when there is
// nothing to list. keyIdText is the Key ID box as it stands.

// Whether a master operates (opens the locks of) the key with the given cuts: at every one of
// the system's pins where the master is not cut like the master key, the key must be cut like
// the master; elsewhere any cut passes. A cuts text shorter than the pins operates nothing.
bool masterOperates(const QString& masterCuts, const QString& masterKeyCuts, const QString& keyCuts,
                    int pins);

// Doors keyed to the key; for a master, the doors of every labelled key it operates as well.
QStringList doorEntries(const OpenKeySystem& open, int cell, const QString& keyIdText);
// Key units issued for the key's own label: UnitID-UserID.
QStringList keyUserEntries(const OpenKeySystem& open, const QString& keyIdText);

} // namespace brassmark
