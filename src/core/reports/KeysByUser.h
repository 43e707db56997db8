#pragma once

#include "reports/ReportWriter.h"
#include "reports/Selection.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>

namespace brassmark {

// The key users the report may be printed for, in stored order: every user whose last name is
// not empty and does not begin with a blank. Entry: the name (last name, a blank, first name)
// + 12 blanks, cut to 24, then the department; print entry: the name.
SelectionCandidates keyUserCandidates(const Database& db, int system);

// Whether an issued unit's holder text (the user's entry as the issue stored it, cut to 49
// characters) names the key user with the name (last name, a blank, first name). The department
// that follows the name does not count; another user whose name merely begins with this one's
// is not this user.
bool holderIsUser(const QString& holder, const QString& name);

// The Key Issue by User Chart for the key users with the given names (last name, a blank, first
// name): every unit issued to any of them, one chart sorted by holder, key and unit, 27 slots
// to a page and the last page filled with empty slots. A missing unit is printed with its state
// and day after its number ("101-1 LOST 2026-12-14"). `title` is the application title. The
// records are read in one read transaction; nothing is written when the list is empty.
void writeKeysByUserReport(const Database& db, int system, const QString& title,
                           const QStringList& names, ReportWriter& out);

} // namespace brassmark
