/*
 * Builds the first-run welcome dialog: a framed bold title above framed, word-wrapped, selectable
 * text from welcomeText, then a default OK button that accepts the dialog. The dialog carries the
 * starting-and-log-on help context and is placed in the middle.
 */
#include "shell/forms/frmFirst.h"

#include "platform/forms/HelpWindow.h"
#include "platform/forms/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brassmark {

// Static, so the text can be had without building the dialog.
QString frmFirst::welcomeText() {
    return QStringLiteral(
        "Congratulations on installing Brassmark and running it for the first time.\n\n"
        "You will now be asked for your company's details. They are printed on your "
        "reports; they are optional and you can change them later from the main program "
        "(Edit - Company Info).\n\n"
        "After saving them you will be asked to log on. The first log-on must use the "
        "administration account: the user name is \"Administrator\" and the password is "
        "the one chosen when this database was prepared (brassmark-cli init asked for it, "
        "or took it from --admin-password or BRASSMARK_ADMIN_PASSWORD). It is the only "
        "account so far. Once you have created your first master key system, change its "
        "name and password under Edit - Permissions.\n\n"
        "Press F1 anywhere for help on the window in front of you; every Help button "
        "opens the help index.");
}

frmFirst::frmFirst(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFirst"));
    // F1 in this window opens the help for starting and logging on.
    setHelpContext(*this, helpcontext::startingAndLogOn);
    setWindowTitle(QStringLiteral("Running Brassmark for the First Time"));

    // setAutoFillBackground is needed for a label to paint its palette's Window colour. Without
    // it, the white would not show. Both labels get black on white, whatever the system palette
    // is.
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
    // setPointSizeF takes the fractional size, which setPointSize could not.
    big.setPointSizeF(13.5);
    big.setBold(true);
    label2->setFont(big);
    framed(label2);

    auto* label1 = new QLabel(welcomeText());
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    // Lets the user select and copy the text, such as the account name.
    label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    framed(label1);
    // Gives the word-wrapped label a width to wrap at, so the text does not end up narrow and
    // tall.
    label1->setMinimumWidth(460);

    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("Command1"));
    // Enter presses OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label2);
    layout->addWidget(label1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    placeInMiddle(*this);
}

} // namespace brassmark
