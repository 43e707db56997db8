#pragma once

#include "keysystem/PatternReader.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brassmark {

// Finding a key of a system by its label, its cuts or its description, and the issued units of a
// key user or a department. The key searches walk the system's patterns by page, then by
// position, and the first match wins. The rows of the angle letters and of the control key are
// never found: they have no cell to show. Every search reads the file as it stands, so a key
// labelled since the lists were filled is found.

// Where a found key is shown: its page and its cell.
struct KeyPlace {
    int page = 0;
    int position = 0;
    bool operator==(const KeyPlace&) const = default;
};

// A level master above the page master belongs to many pages: the page it is stored on is only
// one of them, and the user is told so.
bool isOnNumerousPages(const KeyPlace& place);

// The matching rules, one per search.
// The label followed by a blank begins with the typed text followed by a blank: "A1" is the key
// "A1" and not "A10"; an empty text is a key without a label.
bool labelMatches(const QString& label, const QString& typed);
// The first `pins` characters of the cuts equal those of the typed text; shorter typed cuts
// never match.
bool cutsMatch(const QString& cuts, const QString& typed, int pins);
// The description begins with the chosen entry; no entry matches every key.
bool descriptionMatches(const QString& description, const QString& entry);

// The searches; nothing when no key matches. DatabaseError when the file cannot be read.
std::optional<KeyPlace> findKeyByLabel(const Database& db, int system, const QString& typed);
std::optional<KeyPlace> findKeyByCuts(const Database& db, int system, int pins,
                                      const QString& typed);
std::optional<KeyPlace> findKeyByDescription(const Database& db, int system, const QString& entry);
// Whether the system has any pattern (a search that found nothing says so only then): see
// hasPatterns in keysystem/PatternReader.

// The lists the find window offers, each sorted: key users (last name, first name, " - ",
// department), departments and key descriptions (neither empty nor beginning with a blank).
struct FindLists {
    QStringList users;
    QStringList departments;
    QStringList descriptions;
};
FindLists findLists(const Database& db, int system);

// The caption above the unit list for a chosen user or department.
QString unitListCaption(const QString& choice);

// The units issued to a key user, as listed: the user (up to where two blanks meet), " - ", the
// key's label padded to 12, two blanks, the unit ID (with its state and day when the unit is
// missing: "101-1 LOST 2026-12-14"). `userEntry` is the user's list entry.
QStringList unitsOfUser(const Database& db, int system, const QString& userEntry);

// A department named "All..." or "Everyone..." stands for every key user of the system.
bool meansEveryone(const QString& department);
// The units issued to the users of a department (to every user for "All" or "Everyone"), as
// listed: the key's label padded to 12, two blanks, the unit ID (marked when missing, as above),
// " - ", the user.
QStringList unitsOfDepartment(const Database& db, int system, const QString& department);

} // namespace brassmark
