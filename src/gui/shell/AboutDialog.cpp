/*
 * Builds the about box and the system information dialog it opens. AboutDialog lays out the logo,
 * title, version, description and the disclaimer and support notices in a fixed-size grid.
 * Pressing System Info gathers details from the database and, only if that works, opens a
 * SystemInfoDialog that deletes itself on close. SystemInfoDialog shows the text read-only and
 * unwrapped, sized to its widest line, and can copy it to the clipboard. The about box is
 * positioned once, on its first show.
 */
#include "shell/AboutDialog.h"

#include "platform/AppInfo.h"
#include "platform/HelpWindow.h"
#include "platform/Logo.h"
#include "platform/WindowPlacement.h"

#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brassmark {

namespace {

const QString kDescription = QStringLiteral(
    "Brassmark can provide reports on every key, user and door recorded in any of several key "
    "systems.  With pinning charts and quick list reports you will have all the information you "
    "need for any key, door or user with the click of a button.  ");

const QString kDisclaimer = QStringLiteral(
    "Brassmark is free software under the MIT License (Help > License Agreement) and comes "
    "without warranty of any kind. Check every bitting and pinning before you cut a key or pin a "
    "cylinder. Key system records open doors: keep the database file and printed charts as safe "
    "as the master key itself.");

const QString kSupport = QStringLiteral(
    "Help: press F1 in any window, or use Help > Contents. When you ask for support, press "
    "System Info... and send the details it shows.");

const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");
// The prompter reads an empty title as the application title; this message has none.
const QString kNoTitle = QStringLiteral(" ");

// Makes a named label with no parent; the layout it is added to adopts it.
QLabel* label(const char* name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

SystemInfoDialog::SystemInfoDialog(const SystemInformation& info, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmSystemInfo"));
    setWindowTitle(QStringLiteral("System Information"));

    auto* caption = label("lblSystemInfo", QStringLiteral("Details for a &support request"));
    txtSystemInfo_ = new QPlainTextEdit(info.text());
    txtSystemInfo_->setObjectName(QStringLiteral("txtSystemInfo"));
    txtSystemInfo_->setReadOnly(true);
    txtSystemInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSystemInfo_->setAccessibleName(QStringLiteral("Details for a support request"));
    caption->setBuddy(txtSystemInfo_);
    const QFontMetrics metrics(txtSystemInfo_->font());
    int widest = 0;
    for (const QString& line : info.text().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // The width is the widest line plus 40 pixels, held between 420 and 900. A 300-pixel line
    // gives 420, a 700-pixel line gives 740, and a 1000-pixel line gives 900. The height fits
    // eleven lines.
    txtSystemInfo_->setMinimumSize(qBound(420, widest + 40, 900), metrics.lineSpacing() * 11);

    auto* cmdCopy = new QPushButton(QStringLiteral("&Copy"));
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    // Only Close is the default, so Enter closes the dialog instead of copying, even while Copy
    // has focus.
    cmdCopy->setAutoDefault(false);
    auto* cmdClose = new QPushButton(QStringLiteral("C&lose"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(txtSystemInfo_, 1);
    layout->addLayout(buttons);

    // Copies the whole box, which is read-only and so still holds exactly the text given at
    // construction.
    connect(cmdCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(txtSystemInfo_->toPlainText()); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDialog::AboutDialog(const Database& db, AppState& state, Services services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      db_(db), state_(state), services_(services) {
    const QString product = QStringLiteral("Brassmark");
    setObjectName(QStringLiteral("frmAbout"));
    setHelpContext(*this, helpcontext::exitAboutLicense);
    setWindowTitle(QStringLiteral("About ") + product);

    picIcon_ = label("picIcon", {});
    picIcon_->setPixmap(brassmarkLogo(72));
    picIcon_->setAccessibleName(product);
    picIcon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTitle_ = label("lblTitle", product);
    QFont titleFont = lblTitle_->font();
    // The title is 1.8 times the base size, so a 9-point font becomes 16.2 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    lblTitle_->setFont(titleFont);
    lblVersion_ = label("lblVersion", versionCaption(applicationVersion()));
    lblDescription_ = label("lblDescription", kDescription);
    lblDescription_->setWordWrap(true);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    lblDisclaimer_ = label("lblDisclaimer", kDisclaimer);
    lblDisclaimer_->setWordWrap(true);
    label1_ = label("Label1", kSupport);
    label1_->setWordWrap(true);
    // Both notices are drawn at 0.9 times their base size, so 9 points becomes 8.1.
    for (QLabel* small : {lblDisclaimer_, label1_}) {
        QFont font = small->font();
        font.setPointSizeF(font.pointSizeF() * 0.9);
        small->setFont(font);
    }

    cmdOK_ = new QPushButton(QStringLiteral("&OK"));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdSysInfo_ = new QPushButton(QStringLiteral("&System Info..."));
    cmdSysInfo_->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo_->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    // The logo spans rows 0 to 2 beside the title, version and description. The rule in row 3
    // crosses all three columns, and row 4 holds the notices in columns 0 and 1 and the buttons in
    // column 2.
    grid->addWidget(picIcon_, 0, 0, 3, 1);
    grid->addWidget(lblTitle_, 0, 1);
    grid->addWidget(lblVersion_, 1, 1);
    grid->addWidget(lblDescription_, 2, 1);
    grid->addWidget(line, 3, 0, 1, 3);
    auto* notices = new QVBoxLayout;
    notices->addWidget(lblDisclaimer_);
    notices->addWidget(label1_);
    notices->addStretch(1);
    grid->addLayout(notices, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdSysInfo_);
    grid->addLayout(buttons, 4, 2);
    grid->setColumnMinimumWidth(1, 360);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // OK is both the default and the cancel button: Enter and Escape close the box.
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo_, &QPushButton::clicked, this, &AboutDialog::showSystemInfo);
    cmdOK_->setFocus();
}

void AboutDialog::showSystemInfo() {
    std::optional<SystemInformation> info;
    try {
        info = gatherSystemInformation(db_);
    } catch (const std::exception&) {
        info.reset();
    }
    // An empty result and a thrown std::exception both end here. The user gets the unavailable
    // message, with no icon and the blank title.
    if (!info) {
        services_.prompter.ask(kUnavailable, PromptButtons::Ok, PromptIcon::None, kNoTitle);
        return;
    }
    // open() shows the dialog window-modal and returns at once. WA_DeleteOnClose frees it when it
    // closes, and each further click makes a new one.
    auto* window = new SystemInfoDialog(*info, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // placed_ limits placeAtQuarter to the first show, so a box the user has moved is not moved
    // back if it is shown again.
    if (!placed_) {
        placed_ = true;
        placeAtQuarter(*this);
    }
}

} // namespace brassmark
