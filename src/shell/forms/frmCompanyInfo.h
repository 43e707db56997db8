#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace brassmark {

// The company's name, address, phones or slogan and memo: the one record whose name heads the
// application title and every report. Saving accepts the dialog (finished with Accepted);
// closing it without saving rejects it. Where the program goes next is the caller's choice.
class frmCompanyInfo : public QDialog {
    Q_OBJECT
public:
    frmCompanyInfo(const Database& db, AppState& state, Services services,
                   QWidget* parent = nullptr);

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

    QLineEdit* txtCompanyName_ = nullptr;
    QLineEdit* txtCompanyAddress_ = nullptr;
    QLineEdit* txtCompanySlogan_ = nullptr;
    QLineEdit* txtCompanyMemo_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
};

} // namespace brassmark
