#include "shell/Company.h"

#include "store/RecordSet.h"
#include "store/Statements.h"
#include "users/Rights.h"

#include <functional>

namespace brassmark {

namespace {
const QString kName = QStringLiteral("CompanyName");
const QString kAddress = QStringLiteral("CompanyAddress");
const QString kSlogan = QStringLiteral("CompanySlogan");
const QString kMemo = QStringLiteral("CompanyMemo");

// Adds the row or changes the first one, inside the caller's transaction. The first record is
// part of the first start, asked for before anyone has logged on; changing a record needs the
// permission.
void storeCompanyInfo(const Database& db, const CompanyInfo& info) {
    RecordSet company = RecordSet::select(db, statements::companyInfo());
    if (company.isEmpty()) {
        company.addNew();
    } else {
        require(db, Action::EditCompany);
        company.edit();
    }
    company.setField(kName, info.name);
    company.setField(kAddress, info.address);
    company.setField(kSlogan, info.slogan);
    company.setField(kMemo, info.memo);
    company.update();
}

} // namespace

std::optional<CompanyInfo> readCompanyInfo(const Database& db) {
    const RecordSet company = RecordSet::select(db, statements::companyInfo());
    if (company.isEmpty())
        return std::nullopt;
    return CompanyInfo{company.field(kName).toString(), company.field(kAddress).toString(),
                       company.field(kSlogan).toString(), company.field(kMemo).toString()};
}

void saveCompanyInfo(const Database& db, const CompanyInfo& info) {
    WriteTransaction transaction(db);
    storeCompanyInfo(db, info);
    transaction.commit();
}

CompanySaveOutcome saveCompanyInfo(const Database& db, const CompanyInfo& info,
                                   const std::optional<CompanyInfo>& shown) {
    WriteTransaction transaction(db);
    // Read under the write lock: what another program stored is final until the commit.
    CompanySaveOutcome outcome =
        checkEdit(readCompanyInfo(db), shown, info, std::equal_to<CompanyInfo>());
    if (outcome.kind != CompanySaveOutcome::Kind::Saved)
        return outcome;
    storeCompanyInfo(db, info);
    transaction.commit();
    return outcome;
}

void applyCompanyInfo(AppState& state, const CompanyInfo& info) {
    state.setCompanyName(info.name);
    state.companyAddress = info.address;
    state.companySlogan = info.slogan;
    state.companyMemo = info.memo;
}

bool loadCompanyInfo(const Database& db, AppState& state) {
    const std::optional<CompanyInfo> info = readCompanyInfo(db);
    state.firstRun = !info;
    if (info)
        applyCompanyInfo(state, *info);
    return info.has_value();
}

} // namespace brassmark
