/*
 * Inserts rows into Patterns, KeyUsers, KeyUnit and Department without the program's own rules,
 * and reads the first column of any query as strings, so tests can set up data and check it.
 */
#include "support/KeyUserRows.h"

#include "keysystem/LabelText.h"

#include <QSqlQuery>

namespace brassmark::test {

void insertKey(const Database& db, int system, int page, int position, const QString& label,
               const QString& description, const QString& department) {
    // Every key gets the same Cuts bytes. Master follows from the position: position 4 gives
    // (4+1)%5 == 0, a master, and position 5 gives 1, a change key; so 4, 9, 14 and so on are
    // masters.
    db.exec(QStringLiteral("INSERT INTO Patterns (SystemNumber, PageNumber, Position, Cuts, "
                           "Master, Label, Department, Description) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?)"),
            {system, page, position, QByteArray("123456 "), (position + 1) % 5 == 0,
             label.isEmpty() ? QString(20, u' ') : paddedLabel(label), department, description});
}

void insertKeyUser(const Database& db, int system, int userId, const QString& lastname,
                   const QString& firstname, const QString& department) {
    // The arguments give lastname before firstname, but the binds follow the column order,
    // firstname first.
    db.exec(QStringLiteral("INSERT INTO KeyUsers (UserID, Firstname, Lastname, Department, "
                           "SystemNumber) VALUES (?, ?, ?, ?, ?)"),
            {userId, firstname, lastname, department, system});
}

void insertUnit(const Database& db, int system, qint64 number, const QString& unitId,
                const QString& key) {
    // The key is padded as insertKey pads a non-empty label, so KeyID equals that key's stored
    // Label.
    db.exec(QStringLiteral("INSERT INTO KeyUnit (UnitIDNumber, UnitID, KeyID, SystemNumber) "
                           "VALUES (?, ?, ?, ?)"),
            {number, unitId, paddedLabel(key), system});
}

void insertDepartment(const Database& db, int system, const QString& name) {
    db.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, ?)"),
            {name, system});
}

QStringList column(const Database& db, const QString& sql, const QVariantList& binds) {
    QStringList values;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace brassmark::test
