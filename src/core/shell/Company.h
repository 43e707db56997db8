#pragma once

#include "platform/AppState.h"
#include "store/Database.h"
#include "store/EditOutcome.h"

#include <QString>
#include <optional>

namespace brassmark {

// The one company record: its name heads every report inside the application title.
struct CompanyInfo {
    QString name;
    QString address;
    QString slogan;
    QString memo;

    bool operator==(const CompanyInfo&) const = default;
};

// The first CompanyInfo row, or nothing when the table is empty (the first run). Throws
// DatabaseError when the table cannot be read.
std::optional<CompanyInfo> readCompanyInfo(const Database& db);

// Stores the record: adds the row when the table has none (the first run), otherwise changes the
// first row, so the table never holds a second one. The table itself decides, inside one write
// transaction, rather than the first-run flag read at start-up: another copy of the program may
// have saved a record meanwhile. Throws DatabaseError and leaves the table as it was when the
// file cannot be written. The first record may be stored before anyone has logged on (the first
// start asks for it then); changing a record throws RightRefused, storing nothing, unless the
// account logged on through `db` may change the company details.
void saveCompanyInfo(const Database& db, const CompanyInfo& info);

// What became of an edit of the record shown to the user (saveCompanyInfo with the record as
// shown).
using CompanySaveOutcome = EditOutcome<CompanyInfo>;

// The same for an edit of the record the user was shown: `shown` holds the record as
// readCompanyInfo read it when the edit began, or nothing when there was none to show (the first
// run, or the user was told it had been deleted). When another program has since changed the
// record (and not into just what is being saved), stored one where none was shown, or deleted
// the one shown, nothing is stored and the outcome says so; the next save of the edit, given
// the record as it now is (or nothing, when it was deleted), stores it knowingly. The check is
// made inside the write transaction, so that no other writer slips in between.
CompanySaveOutcome saveCompanyInfo(const Database& db, const CompanyInfo& info,
                                   const std::optional<CompanyInfo>& shown);

// Makes the record the program's: the title "Brassmark for " + name and the three details.
void applyCompanyInfo(AppState& state, const CompanyInfo& info);

// Start-up: reads the record, sets the first-run flag when there is none, and otherwise applies
// it. Returns whether a record was found. Throws DatabaseError.
bool loadCompanyInfo(const Database& db, AppState& state);

} // namespace brassmark
