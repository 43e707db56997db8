/*
 * Shows the first-run welcome. welcomeText picks one of three texts for the state of the
 * Administrator's password, and the constructor places it under a heading. Only in the ChooseNow
 * case does the constructor add two masked password boxes. accept then keeps the window open until
 * firstPasswordRefusal returns an empty text for what was typed, and chosenPassword hands the
 * typed password to the caller once the window has been accepted.
 */
#include "shell/WelcomeDialog.h"

#include "platform/HelpWindow.h"
#include "platform/Prompt.h"
#include "platform/WindowPlacement.h"
#include "shell/FirstStart.h"
#include "users/Accounts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brassmark {

// The company paragraph is shared by all three texts; its %1 reads "then" when a password is
// chosen first and "now" otherwise. Each .arg is applied to its own literal before the pieces are
// joined, so the numbers and the default password fill only their own paragraph.
QString WelcomeDialog::welcomeText(Password password, const QString& defaultPassword) {
    const QString congratulations = QStringLiteral(
        "Congratulations on installing Brassmark and running it for the first time.\n\n");
    const QString company = QStringLiteral(
        "You will %1 be asked for your company's details. They are printed on your reports; "
        "they are optional and you can change them later from the main program (Edit - "
        "Company Info).\n\n");
    const QString help = QStringLiteral("Press F1 anywhere for help on the window in front of "
                                        "you; every Help button opens the help index.");
    switch (password) {
    case Password::ChooseNow:
        // The password rules quote kMinimumPasswordLength and kMaximumPasswordLength, the same
        // maximum the boxes below enforce with setMaxLength.
        return congratulations +
               QStringLiteral("First choose the password of the administration account, whose "
                              "user name is \"Administrator\": type it in both boxes below "
                              "(%1 to %2 characters). It is the only account so far, and "
                              "nobody can log on without its password: keep it safe.\n\n")
                   .arg(kMinimumPasswordLength)
                   .arg(kMaximumPasswordLength) +
               company.arg(QStringLiteral("then")) +
               QStringLiteral("After saving them you will be asked to log on with "
                              "\"Administrator\" and the password chosen here. Once you have "
                              "created your first master key system you can change the "
                              "account's name and password, and add accounts for the others "
                              "who use Brassmark, under Edit - Permissions.\n\n") +
               help;
    case Password::Chosen:
        return congratulations + company.arg(QStringLiteral("now")) +
               QStringLiteral("After saving them you will be asked to log on. The first log-on "
                              "must use the administration account: the user name is "
                              "\"Administrator\" and the password is the one chosen when "
                              "Brassmark was set up on this computer. It is the only account "
                              "so far. Once you have created your first master key system, "
                              "change its name and password under Edit - Permissions.\n\n") +
               help;
    case Password::Default:
        return congratulations + company.arg(QStringLiteral("now")) +
               QStringLiteral("After saving them you will be asked to log on. The first log-on "
                              "must use the administration account: the user name is "
                              "\"Administrator\" and the password is \"%1\", the default of "
                              "this installation. It is the only account so far. Anyone who "
                              "has Brassmark knows that password, so it must be changed: once "
                              "you have created your first master key system, give the account "
                              "a new name and password under Edit - Permissions.\n\n")
                   .arg(defaultPassword) +
               help;
    }
    // Reached only for a value outside the three enumerators, since every case returns.
    return {};
}

WelcomeDialog::WelcomeDialog(Password password, Prompter& prompter, const QString& defaultPassword,
                             QWidget* parent)
    : QDialog(parent), password_(password), prompter_(prompter) {
    setObjectName(QStringLiteral("frmFirst"));
    setHelpContext(*this, helpcontext::startingAndLogOn);
    setWindowTitle(QStringLiteral("Running Brassmark for the First Time"));

    // Gives both labels the same look: a white fill with black text, a plain box frame and a
    // 10-pixel margin.
    auto framed = [](QLabel* label) {
        label->setAutoFillBackground(true);
        QPalette white = label->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(white);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(10);
    };
    auto* label2 = new QLabel(QStringLiteral("Welcome to Brassmark"));
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignCenter);
    QFont big = label2->font();
    big.setPointSizeF(13.5);
    big.setBold(true);
    label2->setFont(big);
    framed(label2);

    auto* label1 = new QLabel(welcomeText(password, defaultPassword));
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    framed(label1);
    label1->setMinimumWidth(460);

    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label2);
    layout->addWidget(label1);
    // The boxes exist only for ChooseNow. In the other cases txtPassword_ stays null, so
    // chosenPassword returns an empty string and accept skips the check.
    if (password == Password::ChooseNow) {
        auto passwordBox = [this](const char* name, QLabel* caption) {
            auto* box = new QLineEdit(this);
            box->setObjectName(QLatin1String(name));
            box->setMaxLength(kMaximumPasswordLength);
            box->setEchoMode(QLineEdit::Password);
            // The accessible name is the caption without its mnemonic marker: "&Confirm Password"
            // gives "Confirm Password". The buddy lets Alt+P and Alt+C reach the boxes.
            box->setAccessibleName(QString(caption->text()).remove(QLatin1Char('&')));
            caption->setBuddy(box);
            return box;
        };
        auto* passwordCaption = new QLabel(QStringLiteral("&Password"), this);
        txtPassword_ = passwordBox("txtPassword", passwordCaption);
        auto* confirmCaption = new QLabel(QStringLiteral("&Confirm Password"), this);
        txtConfirmPassword_ = passwordBox("txtConfirmPassword", confirmCaption);
        auto* boxes = new QFormLayout;
        boxes->addRow(passwordCaption, txtPassword_);
        boxes->addRow(confirmCaption, txtConfirmPassword_);
        layout->addLayout(boxes);
        // The first password box starts with the focus so the user can type at once.
        txtPassword_->setFocus();
    }
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    placeInMiddle(*this);
}

QString WelcomeDialog::chosenPassword() const {
    return txtPassword_ ? txtPassword_->text() : QString();
}

// OK is the default button, so both a click and Enter pass through this check. Closing the window
// any other way goes through reject and skips it.
void WelcomeDialog::accept() {
    if (password_ == Password::ChooseNow) {
        const QString refusal =
            firstPasswordRefusal(txtPassword_->text(), txtConfirmPassword_->text());
        if (!refusal.isEmpty()) {
            // When a refusal is returned, the confirmation box is emptied and the password box is
            // left selected, so both must be typed again; the window stays open.
            txtConfirmPassword_->clear();
            prompter_.ask(refusal, PromptButtons::Ok, PromptIcon::Information);
            txtPassword_->selectAll();
            txtPassword_->setFocus();
            return;
        }
    }
    QDialog::accept();
}

} // namespace brassmark
