#include "cli/ReportOutput.h"

#include "cli/Command.h"
#include "platform/forms/QtProgramPrinter.h"
#include "reports/forms/PrinterReportWriter.h"

#include <QGuiApplication>
#include <QPdfWriter>

namespace brassmark::cli {

ReportOutput::ReportOutput(const QString& textPath, const QString& pdfPath, const QString& today)
    : textPath_(textPath), pdfPath_(pdfPath) {
    if (!pdfPath.isEmpty()) {
        // Painting text needs the fonts of a GUI application (main starts one for --pdf).
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw Refusal{QStringLiteral("--pdf cannot be written by this process.")};
        // The file appears only when the report is complete: a report that fails half-way
        // leaves no PDF that looks whole.
        pdfFile_ = std::make_unique<QSaveFile>(pdfPath);
        if (!pdfFile_->open(QIODevice::WriteOnly))
            throw Refusal{QStringLiteral("Cannot write %1.").arg(pdfPath)};
        auto pdf = std::make_unique<QPdfWriter>(pdfFile_.get());
        pdf->setCreator(QStringLiteral("Brassmark"));
        pdf->setResolution(1200);
        // The paper of Printer Setup, when the user chose one there.
        pdf->setPageLayout(
            rememberedPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                             pdfMargins(), QPageLayout::Millimeter)));
        painted_ = std::make_unique<PrinterReportWriter>(std::move(pdf), today);
        if (!painted_->isOpen())
            throw Refusal{QStringLiteral("Cannot write %1.").arg(pdfPath)};
    } else {
        text_ = std::make_unique<TextReportWriter>(today);
    }
}

ReportOutput::~ReportOutput() = default;

ReportWriter& ReportOutput::writer() {
    return painted_ ? static_cast<ReportWriter&>(*painted_) : *text_;
}

void ReportOutput::finish(QTextStream& out) {
    if (painted_) {
        painted_.reset(); // ends the painting, which writes the PDF
        if (!pdfFile_->commit())
            throw Refusal{QStringLiteral("Cannot write %1.").arg(pdfPath_)};
        return;
    }
    const QByteArray bytes = text_->text().toUtf8();
    if (textPath_ == QLatin1String("-")) {
        out << text_->text() << Qt::flush;
        return;
    }
    QSaveFile file(textPath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Refusal{QStringLiteral("Cannot write %1.").arg(textPath_)};
}

} // namespace brassmark::cli
