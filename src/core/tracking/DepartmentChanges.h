#pragma once

#include "keysystem/Departments.h"
#include "store/Database.h"

#include <QString>

namespace brassmark {

// Changes of a system's departments that reach every record naming them: its keys, its key
// users and the assignments that name those users. Both need the permission to change
// departments (RightRefused, nothing stored).

// Renames a department and carries the new name, in capitals, to every key and key user of
// the old one, and to the assignments that name those users; renaming to another listed department
// merges the two into one row. One transaction. Throws DepartmentRefused when old names no listed
// department or the new name is blank, DatabaseError when the file cannot be written.
void renameDepartment(const Database& db, int system, const QString& oldName,
                      const QString& newName);

// Deletes a department: its keys get a department of 34 blanks, its key users an empty one
// (their assignments follow).
// One transaction. Throws DepartmentRefused when old names no listed department.
void deleteDepartment(const Database& db, int system, const QString& oldName);

} // namespace brassmark
