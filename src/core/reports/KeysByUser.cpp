/*
 * Builds the Key Issue by User Chart and the list of users it can be asked for.
 * writeKeysByUserReport reads the system header, every unit assignment and the missing-unit
 * records, then keeps the assignments whose holder text names one of the asked users.
 * holderIsAnyOf makes that test by the same rule as holderIsUser. Each kept assignment becomes one
 * text entry; the entries are sorted with selectionOrder and printed 27 to a page, each page under
 * its own heading.
 */
#include "reports/KeysByUser.h"

#include "keysystem/OpenSystem.h"
#include "reports/ReportFields.h"
#include "reports/Selection.h"
#include "store/ReadTransaction.h"
#include "tracking/KeyLedger.h"
#include "tracking/KeyUsers.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

namespace brassmark {

namespace {

// After the 27th entry on a page, the document is ended and a fresh heading is printed. The last
// page is padded with empty slots up to this count.
constexpr int kSlotsPerPage = 27;
// The holder column: blankedField appends 24 blanks to the holder text and cuts the result to 36
// characters. The key column uses paddedField at width 14.
constexpr int kHolderBlanks = 24;
constexpr int kHolderWidth = 36;
constexpr int kKeyWidth = 14;

struct Issue {
    QString holder, key, unit;
};

// The heading ends with font 10 set, so the entries printed after it come out in that font.
void heading(ReportWriter& out, const QString& title, const QString& systemName) {
    out.setFont(15, true);
    out.endLine();
    out.endLine();
    out.nextZone();
    out.printLine(QStringLiteral("  ") + title);
    out.setFont(11, true);
    out.nextZone();
    out.nextZone();
    out.printLine(QStringLiteral("  Key Issue by User Chart for ") + systemName);
    out.nextZone();
    out.nextZone();
    out.printDate();
    out.endLine();
    out.setFont(10);
    out.nextZone();
    out.nextZone();
    out.printLine(QStringLiteral(" ") + run(u'_', 77));
    out.drawLogo();
}

// The rule is printed above every entry. In an empty padding slot it is printed on its own.
QString slotRule() { return QStringLiteral("     ") + run(u'_', 93); }

} // namespace

SelectionCandidates keyUserCandidates(const Database& db, int system) {
    SelectionCandidates candidates;
    QSqlQuery rows = db.exec(QStringLiteral("SELECT Lastname, Firstname, Department FROM KeyUsers "
                                            "WHERE SystemNumber = ? ORDER BY rowid"),
                             {system});
    while (rows.next()) {
        const QString lastname = rows.value(0).toString();
        if (lastname.isEmpty() || lastname.front() == u' ')
            continue;
        const QString name = lastname + u' ' + rows.value(1).toString();
        // The name is cut to 24 characters together with its 12 trailing blanks. For example, a
        // 20-character name keeps only 4 blanks before the department.
        candidates.push_back({blankedField(name, 12, 24) + rows.value(2).toString(), name});
    }
    return candidates;
}

bool holderIsUser(const QString& holder, const QString& name) {
    const QString separated = name + QStringLiteral(" - ");
    // For example, "Smith John - Facilities" names the user "Smith John", but "Smith Johnny" does
    // not: it neither equals that name nor begins with "Smith John - ".
    if (holder == name || holder.startsWith(separated))
        return true;
    // The holder text was cut at its full length within the name or the separator.
    return holder.size() >= kAssignedUserLength && separated.startsWith(holder);
}

namespace {

// Whether the holder is one of the users named, as holderIsUser judges it: a holder names a user
// by the whole text or by the text before a " - ", which the set answers at once; only a holder
// cut at its full length may name a longer name, and for that one the names are walked.
bool holderIsAnyOf(const QString& holder, const QSet<QString>& asked, const QStringList& names) {
    if (asked.contains(holder))
        return true;
    // Every " - " in the holder is tried as the end of the name, not just the first, because a
    // name may itself contain " - ".
    for (qsizetype at = holder.indexOf(QStringLiteral(" - ")); at >= 0;
         at = holder.indexOf(QStringLiteral(" - "), at + 1))
        if (asked.contains(holder.left(at)))
            return true;
    // Only a holder cut at its full length can be the start of a longer name. Only then are all
    // names walked one by one.
    return holder.size() >= kAssignedUserLength &&
           std::any_of(names.begin(), names.end(),
                       [&](const QString& name) { return holderIsUser(holder, name); });
}

} // namespace

void writeKeysByUserReport(const Database& db, int system, const QString& title,
                           const QStringList& names, ReportWriter& out) {
    // With an empty list nothing at all is printed: no heading and no empty page.
    if (names.isEmpty())
        return;
    QString systemName;
    QStringList entries;
    {
        // The closing brace below ends the read transaction before any printing starts.
        ReadTransaction transaction(db);
        // Without a header, systemName stays empty, and the heading reads "... Chart for " with
        // nothing after it.
        if (const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system))
            systemName = header->name;
        std::vector<Issue> issues;
        // All rows are gathered before filtering. Their UserID, rowid order is the order that
        // stable_sort keeps among entries that selectionOrder counts as equal.
        QSqlQuery rows = db.exec(QStringLiteral("SELECT UserID, KeyID, UnitID FROM UsertoUnit "
                                                "WHERE SystemNumber = ? ORDER BY UserID, rowid"),
                                 {system});
        while (rows.next())
            issues.push_back(
                {rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()});
        const MissingUnits missing = MissingUnits::read(db, system);
        const QSet<QString> asked(names.begin(), names.end());
        for (const Issue& issue : issues) {
            if (!holderIsAnyOf(issue.holder, asked, names))
                continue;
            entries << blankedField(issue.holder, kHolderBlanks, kHolderWidth) +
                           QStringLiteral(" - ") + paddedField(issue.key, kKeyWidth) +
                           QStringLiteral(" ") + missing.marked(issue.key, issue.unit);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), selectionOrder);

    heading(out, title, systemName);
    int slots = 0;
    for (const QString& entry : std::as_const(entries)) {
        out.printLine(slotRule());
        out.printLine(QStringLiteral("      ") + entry);
        // When a page is full, the document is ended and a new page is started. With exactly 27
        // entries this break happens after the last entry, so the padding loop below fills a
        // second page with 27 empty slots.
        if (++slots >= kSlotsPerPage) {
            out.endDocument();
            // A cancelled writer stops at once: no further heading, no padding and no final
            // endDocument.
            if (out.cancelled())
                return;
            heading(out, title, systemName);
            slots = 0;
        }
    }
    // The padding fills out the last page. For example, with 30 entries the second page holds 3
    // entries and 24 empty slots, each made of a rule and an empty line to match the two lines of
    // a filled slot.
    for (; slots < kSlotsPerPage; ++slots) {
        out.printLine(slotRule());
        out.endLine();
    }
    out.endDocument();
}

} // namespace brassmark
