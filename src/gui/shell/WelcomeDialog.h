#pragma once

#include <QDialog>

class QLineEdit;

namespace brassmark {

class Prompter;

// The welcome window of the first run. When the database is still to be made it asks for the
// Administrator's password first; otherwise, whichever way it is closed, the company details
// follow.
class WelcomeDialog : public QDialog {
    Q_OBJECT
public:
    // What the welcome says of the Administrator's password.
    enum class Password {
        ChooseNow, // no database yet: the password typed here (twice) makes it
        Chosen,    // chosen when the database was made: not stated
        Default,   // still the installation's default: stated, to be changed
    };

    WelcomeDialog(Password password, Prompter& prompter, const QString& defaultPassword = {},
                  QWidget* parent = nullptr);
    static QString welcomeText(Password password, const QString& defaultPassword = {});
    // The password chosen (ChooseNow), once the window was accepted.
    QString chosenPassword() const;

    void accept() override;

private:
    Password password_;
    Prompter& prompter_;
    QLineEdit* txtPassword_ = nullptr;
    QLineEdit* txtConfirmPassword_ = nullptr;
};

} // namespace brassmark
