/*
 * Keeps each key system's list of department names in the Department table. Typed names are
 * brought to their stored form (capitals, at most 34 characters), compared with listed ones under
 * one of two covering rules, and added only when nothing listed covers them. The two list readers
 * start from the same rows in stored order, drop different sets of placeholder names, then sort
 * and remove exact repeats.
 */
#include "keysystem/Departments.h"

#include "keysystem/LabelText.h"
#include "platform/ListOrder.h"
#include "store/TextRules.h"

#include <QSqlQuery>

namespace brassmark {

namespace {

QStringList storedNames(const Database& db, int system) {
    QStringList names;
    QSqlQuery rows = db.exec(QStringLiteral("SELECT Department FROM Department WHERE "
                                            "SystemNumber = ? ORDER BY rowid"),
                             {system});
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

// Repeats are removed after sorting and only when their texts are exactly equal, so two spellings
// that differ in case both stay.
QStringList sortedOnce(QStringList names) {
    names = sortedForList(std::move(names));
    names.removeDuplicates();
    return names;
}

} // namespace

QString selectDepartmentMessage(DepartmentChange change) {
    return QStringLiteral("Please select the department to %1 in the list first.")
        .arg(change == DepartmentChange::Rename ? QLatin1String("rename")
                                                : QLatin1String("delete"));
}

QString departmentName(const QString& typed) { return typed.toUpper().left(kDepartmentWidth); }

bool sameDepartment(const QString& a, const QString& b) {
    return withoutTrailingBlanks(a).toUpper() == withoutTrailingBlanks(b).toUpper();
}

bool namesDepartment(const QString& text) { return !text.isEmpty() && text.front() != u' '; }

bool departmentCovers(const QString& listed, const QString& typed, DepartmentCover rule) {
    // A blank row names nothing, so it covers nothing: taken as a beginning, it would cover
    // every name ever typed.
    if (isBlank(listed))
        return false;
    switch (rule) {
    // The typed text is cut to 34 first because stored names were cut so: a 40-character name
    // typed again matches the 34 characters the list holds.
    case DepartmentCover::SameName: return sameDepartment(listed, typed.left(kDepartmentWidth));
    case DepartmentCover::StartOfTyped:
        return typed.toUpper().startsWith(withoutTrailingBlanks(listed).toUpper());
    }
    return false;
}

QString addDepartment(const Database& db, int system, const QString& typed, DepartmentCover rule) {
    // A single character or an empty text is refused before any row is read, and the empty result
    // tells the caller nothing was added.
    if (typed.size() <= 1 || isBlank(typed))
        return {};
    for (const QString& listed : storedNames(db, system))
        if (departmentCovers(listed, typed, rule))
            return {};
    const QString name = departmentName(typed);
    db.exec(QStringLiteral("INSERT INTO Department (Department, SystemNumber) VALUES (?, ?)"),
            {name, system});
    return name;
}

QStringList departmentList(const Database& db, int system) {
    QStringList names;
    // A name with one leading blank stays in this list but is left out of offeredDepartments().
    for (const QString& name : storedNames(db, system))
        if (!name.startsWith(QLatin1String("  ")) && !isBlank(name))
            names << name;
    return sortedOnce(names);
}

QStringList offeredDepartments(const Database& db, int system) {
    QStringList names;
    for (const QString& name : storedNames(db, system))
        if (namesDepartment(name))
            names << name;
    return sortedOnce(names);
}

} // namespace brassmark
