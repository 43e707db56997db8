#pragma once

#include "platform/AppState.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace brassmark {

// The log-on window: every run starts here, and a successful log-on sets the permission flags.
class LogOnDialog : public QDialog {
    Q_OBJECT
public:
    // LoggedOn: state.permissions hold the account's flags. Exit: the user chose Exit or the
    // third failure ended the run (TooManyFailures).
    enum class Outcome { Open, LoggedOn, Exit, TooManyFailures };

    LogOnDialog(const Database& db, AppState& state, Services services, QWidget* parent = nullptr);
    Outcome outcome() const { return outcome_; }

public Q_SLOTS:
    void reject() override; // the close box is Exit

protected:
    bool event(QEvent* event) override;

private:
    void logOn();

    const Database& db_;
    AppState& state_;
    Services services_;
    Outcome outcome_ = Outcome::Open;
    bool placed_ = false;
    bool retryPassword_ = false; // an attempt failed: activation goes to the password box
    QLineEdit* txtUserName_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QPushButton* cmdLogon_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
};

} // namespace brassmark
