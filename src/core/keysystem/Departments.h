#pragma once

#include "store/Database.h"
#include "store/Errors.h"

#include <QString>
#include <QStringList>

namespace brassmark {

// A department change that cannot be made (no department chosen, an empty new name); the
// message says why. Nothing was stored.
class DepartmentRefused : public Error {
public:
    using Error::Error;
};

// Department names are stored in capitals, at most 34 characters.
inline constexpr int kDepartmentWidth = 34;

// A typed department as the list stores it: in capitals, cut to 34 characters.
QString departmentName(const QString& typed);

// Whether two department texts name the same department: equal after ignoring case and
// trailing blanks.
bool sameDepartment(const QString& a, const QString& b);

// Whether a text names a department at all: one that is empty or begins with a blank is none
// (keys without a department hold blanks).
bool namesDepartment(const QString& text);

// When a listed department already covers a typed one, so that the typed one is not added:
// the main window takes only the same name; the key users window also takes a listed name
// that the typed text begins with ("ADMIN" covers "Administration").
enum class DepartmentCover { SameName, StartOfTyped };
bool departmentCovers(const QString& listed, const QString& typed, DepartmentCover rule);

// Adds a typed department to the system's list, in capitals and cut to 34, unless it is
// shorter than two characters, blank, or covered by a listed department. Returns the name
// added, or an empty text when nothing was added. Throws DatabaseError.
QString addDepartment(const Database& db, int system, const QString& typed, DepartmentCover rule);

// The departments window's list: every department of the system except names that begin
// with two blanks (and empty names), sorted.
QStringList departmentList(const Database& db, int system);
// The departments offered for a key user: names that are neither empty nor begin with a
// blank, sorted, each once.
QStringList offeredDepartments(const Database& db, int system);

// What is said when a rename or delete has no department to act on.
enum class DepartmentChange { Rename, Delete };
QString selectDepartmentMessage(DepartmentChange change);

} // namespace brassmark
