#pragma once

#include "store/Database.h"

#include <QStringList>
#include <QVariant>

namespace brassmark::test {

// Adds a Manufacturer row with the given name (a null QVariant stores NULL) and twenty sizes.
void insertManufacturerRow(const Database& db, const QVariant& name, const QStringList& sizes);
// Every Manufacturer row as "Name: size|size|...", in stored order.
QStringList manufacturerRows(const Database& db);
// One row in the form manufacturerRows uses.
QString manufacturerRow(const QString& name, const QStringList& sizes);

} // namespace brassmark::test
