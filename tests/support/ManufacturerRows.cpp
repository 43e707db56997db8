/*
 * Writes and reads Manufacturer rows with every pin-size column that pinSizeFields names, and
 * turns each row into one string that tests can compare.
 */
#include "support/ManufacturerRows.h"

#include "pinning/PinSizes.h"

#include <QSqlQuery>

namespace brassmark::test {

void insertManufacturerRow(const Database& db, const QVariant& name, const QStringList& sizes) {
    QVariantList values{name};
    for (const QString& size : sizes)
        values << size;
    // There is one "?" for the name and one ",?" for each of the kPinSizeCount columns; with 20
    // sizes that makes 21 binds, so `sizes` must hold exactly that many.
    db.exec(QStringLiteral("INSERT INTO Manufacturer (Name, %1) VALUES (?%2)")
                .arg(pinSizeFields().join(QLatin1Char(',')),
                     QStringLiteral(",?").repeated(kPinSizeCount)),
            values);
}

QStringList manufacturerRows(const Database& db) {
    QSqlQuery query = db.exec(QStringLiteral("SELECT Name, %1 FROM Manufacturer ORDER BY rowid")
                                  .arg(pinSizeFields().join(QLatin1Char(','))));
    QStringList rows;
    while (query.next()) {
        QStringList sizes;
        // Column 0 is Name, so the sizes are columns 1 to kPinSizeCount.
        for (int i = 1; i <= kPinSizeCount; ++i)
            sizes << query.value(i).toString();
        rows << manufacturerRow(query.value(0).toString(), sizes);
    }
    return rows;
}

QString manufacturerRow(const QString& name, const QStringList& sizes) {
    // For example, "Acme" with {"1", "2"} gives "Acme: 1|2".
    return name + QStringLiteral(": ") + sizes.join(QLatin1Char('|'));
}

} // namespace brassmark::test
