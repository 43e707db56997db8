#include "tracking/DepartmentChanges.h"

#include "keysystem/LabelText.h"
#include "store/TextRules.h"
#include "tracking/KeyUsers.h"
#include "users/Rights.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace brassmark {

namespace {

// The department texts stored in `table` for the system that are the same as `oldName`; with
// onlyNamed, not those that are empty or begin with a blank. The texts are compared here, not in
// SQL, so that capitals of every alphabet count as the same letter.
QStringList sameTexts(const Database& db, const char* table, int system, const QString& oldName,
                      bool onlyNamed) {
    QStringList matching;
    QSqlQuery texts = db.exec(QStringLiteral("SELECT DISTINCT Department FROM %1 WHERE "
                                             "SystemNumber = ?")
                                  .arg(QLatin1String(table)),
                              {system});
    while (texts.next()) {
        const QString text = texts.value(0).toString();
        if (sameDepartment(text, oldName) && (!onlyNamed || namesDepartment(text)))
            matching << text;
    }
    return matching;
}

// Gives the rows of `table` in the system that hold one of `texts` the department
// `replacement`, one statement per text.
void replaceTexts(const Database& db, const char* table, int system, const QStringList& texts,
                  const QString& replacement) {
    for (const QString& text : texts)
        db.exec(QStringLiteral("UPDATE %1 SET Department = ? WHERE SystemNumber = ? AND "
                               "Department = ?")
                    .arg(QLatin1String(table)),
                {replacement, system, text});
}

// Key users get a new department; their assignments, which name them by their entry with the
// department, follow in the same transaction.
void carryToKeyUsers(const Database& db, int system, const QString& oldName,
                     const QString& replacement) {
    const QStringList texts = sameTexts(db, "KeyUsers", system, oldName, true);
    carryDepartmentToAssignments(db, system, texts, replacement);
    replaceTexts(db, "KeyUsers", system, texts, replacement);
}

void requireChosen(const QString& oldName, DepartmentChange change) {
    if (isBlank(oldName))
        throw DepartmentRefused(selectDepartmentMessage(change));
}

// A name typed rather than chosen from the list (the command line) must name a listed
// department: a typing slip must not rename nothing into a new department.
void requireListed(const Database& db, int system, const QString& oldName) {
    const QStringList listed = departmentList(db, system);
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const QString& name) { return sameDepartment(name, oldName); }))
        throw DepartmentRefused(
            QStringLiteral("There is no department %1.").arg(oldName.trimmed()));
}

} // namespace

void renameDepartment(const Database& db, int system, const QString& oldName,
                      const QString& newName) {
    require(db, Action::ChangeDepartments);
    requireChosen(oldName, DepartmentChange::Rename);
    if (isBlank(newName))
        throw DepartmentRefused(QStringLiteral("Please type the new name of the department."));
    if (const QString refusal = controlCharacterRefusal(QStringLiteral("new name"), newName);
        !refusal.isEmpty())
        throw DepartmentRefused(refusal);
    const QString name = departmentName(newName);

    WriteTransaction transaction(db);
    requireListed(db, system, oldName);
    // The old name goes, and the new one is left as exactly one row: a rename to a listed
    // name merges the two, a rename to the same name keeps one.
    std::vector<qint64> replaced;
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT rowid, Department FROM Department WHERE SystemNumber = ?"),
                {system});
    while (rows.next()) {
        const QString listed = rows.value(1).toString();
        if (sameDepartment(listed, oldName) || sameDepartment(listed, name))
            replaced.push_back(rows.value(0).toLongLong());
    }
    for (qint64 rowId : replaced)
        db.exec(QStringLiteral("DELETE FROM Department WHERE rowid = ?"), {rowId});
    db.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, ?)"),
            {name, system});
    replaceTexts(db, "Patterns", system, sameTexts(db, "Patterns", system, oldName, true), name);
    carryToKeyUsers(db, system, oldName, name);
    transaction.commit();
}

void deleteDepartment(const Database& db, int system, const QString& oldName) {
    require(db, Action::ChangeDepartments);
    requireChosen(oldName, DepartmentChange::Delete);
    WriteTransaction transaction(db);
    requireListed(db, system, oldName);
    replaceTexts(db, "Patterns", system, sameTexts(db, "Patterns", system, oldName, false),
                 QString(kDepartmentWidth, u' '));
    std::vector<qint64> deleted;
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT rowid, Department FROM Department WHERE SystemNumber = ?"),
                {system});
    while (rows.next())
        if (sameDepartment(rows.value(1).toString(), oldName))
            deleted.push_back(rows.value(0).toLongLong());
    for (qint64 rowId : deleted)
        db.exec(QStringLiteral("DELETE FROM Department WHERE rowid = ?"), {rowId});
    carryToKeyUsers(db, system, oldName, QString());
    transaction.commit();
}

} // namespace brassmark
