#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "reports/ReportSelection.h"
#include "store/Database.h"

namespace brassmark {

// The keys by user report's window: the key users as candidates.
class frmKeysbyUsers final : public ReportSelection {
    Q_OBJECT

public:
    frmKeysbyUsers(const Database& db, const AppState& state, Services services,
                   QWidget* parent = nullptr);

private:
    void print(const QStringList& printList);

    const Database& db_;
    const AppState& state_;
    Services services_;
    int system_;
};

} // namespace brassmark
