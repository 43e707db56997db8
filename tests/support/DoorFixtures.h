#pragma once

#include "store/Database.h"

#include <QString>
#include <QStringList>

namespace brassmark::test {

// A small angled-cut system (5 pins), so that it also has the angle row beside its keys.
int smallDoorSystem(const Database& db);

// Gives the first change keys of the system, in page and position order, the labels (stored
// blank-padded to 12 as the main window stores them) and the descriptions "Key <label>".
void labelChangeKeys(const Database& db, int system, const QStringList& labels);
// Gives the first master of the system the label.
void labelFirstMaster(const Database& db, int system, const QString& label);

// Adds a door row as it stands, without the rules of the doors window.
void insertDoorRow(const Database& db, int system, qint64 doorId, const QString& label,
                   const QString& cutsLabel = QStringLiteral("        "),
                   const QString& description = {});

// The CutsLabel of the first door with exactly the label; a null string when there is none.
QString cutsLabelOf(const Database& db, int system, const QString& doorLabel);

} // namespace brassmark::test
