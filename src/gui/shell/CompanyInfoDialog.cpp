/*
 * Edits the single company record. The constructor builds four length-limited boxes. Unless this
 * is the first run, it fills them from the stored record and remembers that record in shown_. save
 * hands the typed values and shown_ to saveCompanyInfo. Only a Saved outcome updates the
 * application state and closes the dialog; any other outcome warns the user, keeps the typed text
 * and makes the reported record the new shown_. If the record cannot be read, saving stays
 * disabled for the life of the window.
 */
#include "shell/CompanyInfoDialog.h"

#include "platform/HelpWindow.h"
#include "platform/WindowPlacement.h"
#include "shell/Company.h"
#include "store/Errors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brassmark {

namespace {

constexpr int kCompanyHelp = helpcontext::companyInfo;
// Each box takes at most 50 characters, and QLineEdit truncates longer typing or pasting.
constexpr int kLongestEntry = 50;

// A blank rather than nothing, so that a first save without typing still stores four texts.
const QString kInitialText = QStringLiteral(" ");

} // namespace

CompanyInfoDialog::CompanyInfoDialog(const Database& db, AppState& state, Services services,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      db_(db), state_(state), services_(services) {
    setObjectName(QStringLiteral("frmCompanyInfo"));
    setHelpContext(*this, helpcontext::companyInfo);
    setWindowTitle(QStringLiteral("Brassmark - Your Company Info"));
    buildControls();
    // On the first run no record is read, and shown_ stays empty, which save passes on as none
    // shown.
    if (!state_.firstRun)
        fillFromRecord();
    txtCompanyName_->setFocus();
}

QString CompanyInfoDialog::changedElsewhereMessage(const CompanyInfo& now) {
    return QStringLiteral("Another program has changed the company information since this "
                          "window opened: it now reads name \"%1\", address \"%2\", phones or "
                          "slogan \"%3\", memo \"%4\". Nothing was stored; save again to "
                          "replace that with what you typed.")
        .arg(now.name, now.address, now.slogan, now.memo);
}

QString CompanyInfoDialog::deletedElsewhereMessage() {
    return QStringLiteral(
        "Another program has deleted the company information since this "
        "window opened. Nothing was stored; save again to store it anew with what "
        "you typed.");
}

void CompanyInfoDialog::buildControls() {
    auto* layout = new QVBoxLayout(this);
    // Each entry adds a centred caption and a box that starts as one blank. The caption is the
    // box's buddy and its accessible name, and the entry returns the box.
    auto entry = [&](const char* labelName, const QString& caption, const char* boxName) {
        auto* label = new QLabel(caption);
        label->setObjectName(QLatin1String(labelName));
        label->setAlignment(Qt::AlignHCenter);
        auto* box = new QLineEdit(kInitialText);
        box->setObjectName(QLatin1String(boxName));
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(kLongestEntry);
        box->setAccessibleName(caption);
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
        layout->addSpacing(4);
        return box;
    };
    txtCompanyName_ = entry("Label1", QStringLiteral("Company Name"), "txtCompanyName");
    txtCompanyAddress_ = entry("Label2", QStringLiteral("Company Address"), "txtCompanyAddress");
    txtCompanySlogan_ = entry("Label3", QStringLiteral("Phones or Slogan"), "txtCompanySlogan");
    txtCompanyMemo_ = entry("Label4", QStringLiteral("Memo"), "txtCompanyMemo");

    cmdHelp_ = new QPushButton(QStringLiteral("&Help"));
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp_->setAutoDefault(false);
    cmdSave_ = new QPushButton(QStringLiteral("&Save Info"));
    cmdSave_->setObjectName(QStringLiteral("cmdSave"));
    cmdSave_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp_);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave_);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The 340-pixel minimum on the name box sets the width of the column, and SetFixedSize then
    // fixes the window at its layout's size.
    txtCompanyName_->setMinimumWidth(340);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { services_.help.showContext(kCompanyHelp); });
    connect(cmdSave_, &QPushButton::clicked, this, &CompanyInfoDialog::save);
}

void CompanyInfoDialog::fillFromRecord() {
    std::optional<CompanyInfo> info;
    try {
        info = readCompanyInfo(db_);
    } catch (const DatabaseError& error) {
        // The boxes show blanks, not the record: saving them would overwrite it. Say so once
        // and leave only the way out.
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        unreadable_ = true;
        cmdSave_->setEnabled(false);
        return;
    }
    // An empty result is kept as well, so save then passes none shown to saveCompanyInfo.
    shown_ = info;
    if (!info)
        return;
    txtCompanyName_->setText(info->name);
    txtCompanyAddress_->setText(info->address);
    txtCompanySlogan_->setText(info->slogan);
    txtCompanyMemo_->setText(info->memo);
}

void CompanyInfoDialog::save() {
    // This check backs up the disabled button, so save stores nothing once the record could not be
    // read.
    if (unreadable_)
        return;
    const CompanyInfo info{txtCompanyName_->text(), txtCompanyAddress_->text(),
                           txtCompanySlogan_->text(), txtCompanyMemo_->text()};
    CompanySaveOutcome outcome;
    try {
        outcome = saveCompanyInfo(db_, info, shown_);
    } catch (const DatabaseError& error) {
        services_.prompter.ask(error.message(), PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    if (outcome.kind != CompanySaveOutcome::Kind::Saved) {
        // Nothing stored; what was typed stays, and saving it again replaces what the user has
        // now been told of (or stores it anew).
        services_.prompter.ask(outcome.now ? changedElsewhereMessage(*outcome.now)
                                           : deletedElsewhereMessage(),
                               PromptButtons::Ok, PromptIcon::Warning);
        // Example: if another program renamed the company, now holds the renamed record. It
        // becomes shown_, so the next comparison is made against what the user has just been
        // shown.
        shown_ = outcome.now;
        return;
    }
    // The shared state changes only after the store succeeded, and accept() then ends the dialog
    // with Accepted.
    applyCompanyInfo(state_, info);
    state_.firstRun = false; // the record exists from now on
    accept();
}

void CompanyInfoDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeAtQuarter(*this);
    }
}

} // namespace brassmark
