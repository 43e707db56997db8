/*
 * Builds the confirmation shown before the program ends: the logo, a large caption, and OK and
 * Cancel buttons in a fixed-size column. OK accepts and Cancel rejects. The window title is
 * refreshed from the shared state on every show, while the box is positioned only on its first
 * show.
 */
#include "shell/ExitDialog.h"

#include "platform/HelpWindow.h"
#include "platform/Logo.h"
#include "platform/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brassmark {

ExitDialog::ExitDialog(const AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      state_(state) {
    setObjectName(QStringLiteral("frmExit"));
    setHelpContext(*this, helpcontext::exitAboutLicense);
    setWindowTitle(state_.applicationTitle);

    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setPixmap(brassmarkLogo(112));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setAccessibleName(QStringLiteral("Brassmark"));

    caption_ = new QLabel(QStringLiteral("Now Exiting Brassmark"));
    caption_->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif); // a metric twin where Times New Roman itself is missing
    // The caption is bold at 27.75 points. With word wrap on, it breaks onto further lines when it
    // is too wide, instead of growing past the layout's width.
    font.setPointSizeF(27.75);
    font.setBold(true);
    caption_->setFont(font);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);

    cmdExit_ = new QPushButton(QStringLiteral("&OK"));
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    cmdExit_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    // A stretch on each side keeps the two buttons centred as a pair.
    buttons->addStretch(1);
    buttons->addWidget(cmdExit_);
    buttons->addWidget(cmdCancel_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture_);
    layout->addWidget(caption_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    caption_->setMinimumWidth(300);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdExit_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // OK takes focus and is the default, so pressing Enter right away confirms the exit.
    cmdExit_->setFocus();
}

void ExitDialog::showEvent(QShowEvent* event) {
    setWindowTitle(state_.applicationTitle); // the title may have changed since construction
    QDialog::showEvent(event);
    // The box is placed only once, so one the user has moved stays put if it is shown again; the
    // title still updates on every show.
    if (!placed_) {
        placed_ = true;
        placeAtQuarter(*this);
    }
}

} // namespace brassmark
