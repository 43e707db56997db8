/*
 * Shows the licence text that ships inside the program, in a read-only, unwrapped, fixed-pitch box
 * sized for about 82 characters by 24 lines. licenseText loads the embedded resources before
 * reading them. It returns an empty string when the resource cannot be opened, and the dialog then
 * shows an empty box. The dialog is positioned only on its first show.
 */
#include "shell/LicenseDialog.h"

#include "platform/HelpWindow.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace brassmark {

QString licenseText() {
    // The resources must be loaded before the resource path below can be opened.
    loadEmbeddedResources();
    QFile file(QStringLiteral(":/LICENSE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

LicenseDialog::LicenseDialog(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      state_(state) {
    setObjectName(QStringLiteral("frmLicense"));
    setHelpContext(*this, helpcontext::exitAboutLicense);
    setWindowTitle(QStringLiteral("License Agreement"));

    txtLicense_ = new QPlainTextEdit(licenseText());
    txtLicense_->setObjectName(QStringLiteral("txtLicense"));
    txtLicense_->setReadOnly(true);
    txtLicense_->setAccessibleName(QStringLiteral("License Agreement"));
    // The licence is laid out in lines of up to 80 characters; show it as written.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    txtLicense_->setFont(fixed);
    txtLicense_->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics metrics(fixed);
    // The width is 82 widths of 'M', two more than the 80-character lines, plus 24 pixels. The
    // height is 24 lines.
    txtLicense_->setMinimumSize(metrics.horizontalAdvance(QString(82, QLatin1Char('M'))) + 24,
                                metrics.lineSpacing() * 24);

    cmdOK_ = new QPushButton(QStringLiteral("&OK"));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtLicense_, 1);
    layout->addLayout(buttons);

    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    cmdOK_->setFocus();
}

void LicenseDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    // In the middle of the screen's width and a quarter of the free height down.
    if (const QScreen* screen = this->screen()) {
        const QRect free = screen->availableGeometry();
        const QSize size = frameGeometry().size();
        // Example: a free area of 1920 by 1040 at the origin and a frame of 700 by 600 give x =
        // (1920 − 700) / 2 = 610 and y = (1040 − 600) / 4 = 110.
        move(free.left() + (free.width() - size.width()) / 2,
             free.top() + (free.height() - size.height()) / 4);
    }
}

} // namespace brassmark
