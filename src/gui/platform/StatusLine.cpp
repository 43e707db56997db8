/*
 * Shows one confirming line of text, with an Open File button that appears only when the line
 * names a file. showDone and showPrinted both go through showLine, which stores the file in file_,
 * sets the text, tooltip, button visibility and the button's accessible name, then raises an
 * accessibility alert. A click opens whatever file_ holds at that moment through the desktop's
 * handler.
 */
#include "platform/StatusLine.h"

#include "platform/Printer.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace brassmark {

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusLine"));
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setTextFormat(Qt::PlainText);
    lblStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmdOpenFile_ = new QPushButton(QStringLiteral("Open File"), this);
    cmdOpenFile_->setObjectName(QStringLiteral("cmdOpenFile"));
    // Not auto-default, so Enter pressed in the window holding the line does not open the file.
    cmdOpenFile_->setAutoDefault(false);
    cmdOpenFile_->setVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblStatus_, 1);
    layout->addWidget(cmdOpenFile_);
    connect(cmdOpenFile_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(file_)); });
}

void StatusLine::showDone(const QString& text) { showLine(text, {}); }

void StatusLine::showPrinted(const ProgramPrinter& printer, const QString& documentName) {
    const QString file = printer.lastFile();
    if (file.isEmpty())
        showLine(QStringLiteral("%1 sent to the printer").arg(documentName), {});
    else
        showLine(QStringLiteral("Saved %1").arg(QFileInfo(file).fileName()), file);
}

QString StatusLine::text() const { return lblStatus_->text(); }

void StatusLine::showLine(const QString& text, const QString& file) {
    file_ = file;
    lblStatus_->setText(text);
    lblStatus_->setToolTip(file);
    cmdOpenFile_->setVisible(!file.isEmpty());
    // Only showPrinted passes a file, with the text "Saved name", so mid(6) drops "Saved ": "Saved
    // keylist.pdf" gives "Open keylist.pdf".
    cmdOpenFile_->setAccessibleName(file.isEmpty() ? QString()
                                                   : QStringLiteral("Open %1").arg(text.mid(6)));
    // Said at once, as a sighted user sees it appear.
    QAccessibleEvent said(lblStatus_, QAccessible::Alert);
    QAccessible::updateAccessibility(&said);
}

} // namespace brassmark
