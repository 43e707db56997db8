#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "shell/Company.h"
#include "store/Database.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace brassmark {

// The company's name, address, phones or slogan and memo: the one record whose name heads the
// application title and every report. Saving accepts the dialog (finished with Accepted);
// closing it without saving rejects it. Where the program goes next is the caller's choice.
// Saving checks the record against the one shown when the window opened (none on the first
// run): when another program has changed, stored or deleted it meanwhile, the user is told what
// it now reads, nothing is stored and the window stays open with what was typed; saving again
// stores that.
class CompanyInfoDialog : public QDialog {
    Q_OBJECT
public:
    CompanyInfoDialog(const Database& db, AppState& state, Services services,
                      QWidget* parent = nullptr);

    // The messages shown when another program has changed (or first stored) the record, or
    // deleted it, since the window showed it.
    static QString changedElsewhereMessage(const CompanyInfo& now);
    static QString deletedElsewhereMessage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillFromRecord();
    void save();

    const Database& db_;
    AppState& state_;
    Services services_;
    bool placed_ = false;
    bool unreadable_ = false; // the stored record could not be read: nothing is saved
    // The record as shown (none on the first run): Save checks the stored one against it.
    std::optional<CompanyInfo> shown_;

    QLineEdit* txtCompanyName_ = nullptr;
    QLineEdit* txtCompanyAddress_ = nullptr;
    QLineEdit* txtCompanySlogan_ = nullptr;
    QLineEdit* txtCompanyMemo_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
};

} // namespace brassmark
