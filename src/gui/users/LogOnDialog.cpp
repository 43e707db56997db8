/*
 * The log-on window: a logo, name and password fields, and Log On and Exit buttons. logOn passes
 * the typed name and password, with the services clock, to brassmark::logOn, then sets the shared
 * state's permissions and account name from the account it returns, or clears them. outcome_
 * records how the window ended (Exit, LoggedOn or TooManyFailures) so the caller can tell these
 * apart after the dialog closes. Failed checks are counted in the state across the whole run.
 * event centres the window on its first show and, on each activation, puts focus on the name, or
 * on the password after a failure.
 */
#include "users/LogOnDialog.h"

#include "platform/BusyCursor.h"
#include "platform/HelpWindow.h"
#include "platform/Logo.h"
#include "platform/WindowPlacement.h"
#include "store/Errors.h"
#include "users/Accounts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brassmark {

namespace {
// Compared with the run's failed count after it is raised: counts 1 and 2 let the user try again,
// and 3 closes the window with TooManyFailures.
constexpr int kFailuresAllowed = 3;
}

LogOnDialog::LogOnDialog(const Database& db, AppState& state, Services services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmLogon"));
    setHelpContext(*this, helpcontext::startingAndLogOn);
    setWindowTitle(QStringLiteral("Brassmark   Log On"));

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(brassmarkLogo(96));
    picture->setAccessibleName(QStringLiteral("Brassmark"));

    auto* label1 = new QLabel(QStringLiteral("Enter your Log On Name and Password"));
    label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = label1->font();
    heading.setBold(true);
    label1->setFont(heading);

    auto* userCaption = new QLabel(QStringLiteral("User Name"));
    txtUserName_ = new QLineEdit;
    txtUserName_->setObjectName(QStringLiteral("txtUserName"));
    txtUserName_->setMaxLength(50);
    txtUserName_->setAccessibleName(userCaption->text());
    userCaption->setBuddy(txtUserName_);

    auto* passwordCaption = new QLabel(QStringLiteral("Password"));
    txtPassword_ = new QLineEdit;
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setMaxLength(50);
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setAccessibleName(passwordCaption->text());
    passwordCaption->setBuddy(txtPassword_);

    cmdLogon_ = new QPushButton(QStringLiteral("&Log On"));
    cmdLogon_->setObjectName(QStringLiteral("cmdLogon"));
    // Neither button becomes the dialog's default, so Return logs on only from the password field,
    // through returnPressed.
    cmdLogon_->setAutoDefault(false);
    cmdExit_ = new QPushButton(QStringLiteral("E&xit"));
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    cmdExit_->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->addWidget(label1);
    fields->addSpacing(8);
    fields->addWidget(userCaption);
    fields->addWidget(txtUserName_);
    fields->addWidget(passwordCaption);
    fields->addWidget(txtPassword_);
    fields->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(fields, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdLogon_);
    buttons->addWidget(cmdExit_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    txtUserName_->setMinimumWidth(260);

    connect(cmdLogon_, &QPushButton::clicked, this, &LogOnDialog::logOn);
    connect(txtPassword_, &QLineEdit::returnPressed, this, &LogOnDialog::logOn);
    // done() does not pass through the reject override below, so Exit sets its outcome here
    // itself.
    connect(cmdExit_, &QPushButton::clicked, this, [this] {
        outcome_ = Outcome::Exit;
        done(QDialog::Rejected);
    });
}

bool LogOnDialog::event(QEvent* event) {
    if (event->type() == QEvent::Show && !placed_) {
        placed_ = true;
        placeInMiddle(*this);
    } else if (event->type() == QEvent::WindowActivate) {
        // After a failed attempt the window comes back from its message: the name stays and the
        // password is what to type again.
        (retryPassword_ ? txtPassword_ : txtUserName_)->setFocus();
    }
    return QDialog::event(event);
}

// The close box and Escape come here; an outcome that is already set is kept, and only an open
// window becomes Exit.
void LogOnDialog::reject() {
    if (outcome_ == Outcome::Open)
        outcome_ = Outcome::Exit;
    QDialog::reject();
}

void LogOnDialog::logOn() {
    // Once an outcome is set, a further click or Return does nothing.
    if (outcome_ != Outcome::Open)
        return;
    state_.autoLogoff = true;
    std::optional<Account> account;
    try {
        BusyCursor busy; // hashing a password takes a moment
        account =
            brassmark::logOn(db_, txtUserName_->text(), txtPassword_->text(), services_.clock);
    } catch (const LogOnTooSoon& tooSoon) {
        // Nothing was checked, so the attempt does not count against this run.
        txtPassword_->clear();
        services_.prompter.ask(tooSoon.message(), PromptButtons::Ok, PromptIcon::Information);
        return;
    } catch (const AccountWithoutPassword& refused) {
        // No account is left logged on from an earlier value in the shared state; the password is
        // cleared, but the name stays for another try.
        state_.permissions = Permissions{};
        state_.accountName.clear();
        txtPassword_->clear();
        services_.prompter.ask(refused.message(), PromptButtons::Ok, PromptIcon::Warning);
        return;
    } catch (const Error& error) {
        // The file failed, not the user: one message, and the attempt does not count.
        state_.permissions = Permissions{};
        state_.accountName.clear();
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    // An empty result means the name or password did not match, and the state is cleared exactly
    // as for a refusal.
    state_.permissions = account ? account->permissions : Permissions{};
    state_.accountName = account ? account->userName : QString();
    if (account) {
        // A success clears the count, so later log-ons in the same run again get three tries.
        state_.failedLogons = 0;
        outcome_ = Outcome::LoggedOn;
        accept();
        return;
    }
    // Counted for the whole run, so re-opening the window does not buy more attempts.
    if (++state_.failedLogons >= kFailuresAllowed) {
        services_.prompter.ask(QStringLiteral("Multiple Invalid Entries - Exiting Program"),
                               PromptButtons::Ok, PromptIcon::Information);
        outcome_ = Outcome::TooManyFailures;
        // Ends the window directly; the outcome stays TooManyFailures for the caller to act on.
        done(QDialog::Rejected);
        return;
    }
    // Makes the next activation, when the message closes, focus the password rather than the name.
    retryPassword_ = true;
    // The password is typed anew, not appended to the one that failed.
    txtPassword_->clear();
    services_.prompter.ask(invalidLogOnMessage(), PromptButtons::Ok, PromptIcon::Information);
    txtPassword_->setFocus();
}

} // namespace brassmark
