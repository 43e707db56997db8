/*
 * Shows the lost key exposure report in a read-only, unwrapped text view and prints it on request.
 * The constructor writes the report once through a text writer dated from the services clock and
 * turns its page breaks into dashed rules. It keeps the exposure, title and pinning flag so that
 * Print can write the same report again through the printer's writer. The status line reports a
 * print only when printReport returns true; Help opens the key control context and Close accepts
 * the dialog.
 */
#include "tracking/ExposureWindow.h"

#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/HelpWindow.h"
#include "platform/StatusLine.h"
#include "reports/ExposureReport.h"
#include "reports/PrintReport.h"
#include "reports/PrinterReportWriter.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brassmark {

ExposureWindow::ExposureWindow(Exposure exposure, QString title, bool withPinning,
                               Services services, QWidget* parent)
    : QDialog(parent), exposure_(std::move(exposure)), title_(std::move(title)),
      withPinning_(withPinning), services_(services) {
    setObjectName(QStringLiteral("frmExposure"));
    setWindowTitle(QStringLiteral("Brassmark - Lost Key Exposure"));
    setHelpContext(*this, helpcontext::keyControl);

    // The screen text is written by the same writeExposureReport call that print() makes, with the
    // same exposure, title and pinning flag, so the two differ only in the writer and its page
    // breaks.
    TextReportWriter text(reportDate(services_.clock.today()));
    writeExposureReport(text, exposure_, title_, withPinning_);
    text.endDocument();
    QString shown = text.text();
    // A page break is shown as a rule across the page rather than a control character.
    shown.replace(QLatin1Char('\f'), QString(80, u'-') + QLatin1Char('\n'));

    txtReport_ = new QPlainTextEdit(this);
    txtReport_->setObjectName(QStringLiteral("txtReport"));
    txtReport_->setAccessibleName(QStringLiteral("Lost key exposure report"));
    txtReport_->setReadOnly(true);
    txtReport_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Without wrapping, the report's fixed columns stay lined up as they print; long lines scroll
    // sideways instead of folding.
    txtReport_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport_->setFont(reportFont(ReportFont{10, false, false}));
    // The text box holds the converted text, so no form feed ever reaches the view.
    txtReport_->setPlainText(shown);

    cmdPrint_ = newButton("cmdPrint", QStringLiteral("&Print"), QStringLiteral("Print"), this);
    cmdHelp_ = newButton("cmdHelp", QStringLiteral("&Help"), QStringLiteral("Help"), this);
    cmdClose_ = newButton("cmdClose", QStringLiteral("&Close"), QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint_);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtReport_, 1);
    layout->addLayout(buttons);
    status_ = new StatusLine(this);
    layout->addWidget(status_);
    resize(860, 640);

    setTabOrder(txtReport_, cmdPrint_);
    setTabOrder(cmdPrint_, cmdHelp_);
    setTabOrder(cmdHelp_, cmdClose_);
    connect(cmdPrint_, &QPushButton::clicked, this, &ExposureWindow::print);
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { services_.help.showContext(helpcontext::keyControl); });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
}

// Returns the text as displayed, with page breaks already replaced by 80 dashes and a newline, not
// the writer's raw output.
QString ExposureWindow::reportText() const { return txtReport_->toPlainText(); }

void ExposureWindow::print() {
    // The busy cursor lasts for the whole printReport call, including writing the report.
    const BusyCursor busy;
    if (printReport(services_.printer, services_.clock, QStringLiteral("Lost Key Exposure"),
                    [this](ReportWriter& out) {
                        // The printed copy is rebuilt from the stored fields, not taken from the
                        // text box, so page breaks reach the printer as real breaks.
                        writeExposureReport(out, exposure_, title_, withPinning_);
                    }))
        status_->showPrinted(services_.printer, QStringLiteral("Lost Key Exposure"));
}

} // namespace brassmark
