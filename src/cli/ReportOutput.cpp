#include "cli/ReportOutput.h"

#include "cli/Command.h"
#include "platform/PageSetup.h"
#include "reports/PdfReportWriter.h"
#include "store/Files.h"

#include <QGuiApplication>

namespace brassmark::cli {

ReportOutput::ReportOutput(const QString& textPath, const QString& pdfPath, const QString& today,
                           bool replace, const QString& databasePath)
    : textPath_(textPath), pdfPath_(pdfPath) {
    const QString target = pdfPath.isEmpty() ? textPath : pdfPath;
    if (target != QLatin1String("-"))
        if (const QString refusal = outputFileRefusal(target, replace, databasePath);
            !refusal.isEmpty())
            throw Refusal{refusal};
    if (!pdfPath.isEmpty()) {
        // Painting text needs the fonts of a GUI application (main starts one for --pdf).
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw Refusal{QStringLiteral("--pdf cannot be written by this process.")};
        // The file appears only when the report is complete: a report that fails half-way
        // leaves no PDF that looks whole.
        pdfFile_ = std::make_unique<QSaveFile>(pdfPath);
        if (!pdfFile_->open(QIODevice::WriteOnly) || !pdfFile_->setPermissions(kPrivateFile))
            throw Refusal{QStringLiteral("Cannot write %1.").arg(pdfPath)};
        // The paper of Printer Setup, when the user chose one there.
        painted_ = std::make_unique<PdfReportWriter>(
            pdfFile_.get(),
            rememberedPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                             pdfMargins(), QPageLayout::Millimeter)),
            today);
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
        const bool whole = painted_->finish();
        painted_.reset();
        if (!whole || !pdfFile_->commit())
            throw Refusal{QStringLiteral("Cannot write %1.").arg(pdfPath_)};
        return;
    }
    const QByteArray bytes = text_->text().toUtf8();
    if (textPath_ == QLatin1String("-")) {
        out << text_->text() << Qt::flush;
        return;
    }
    QSaveFile file(textPath_);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFile) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw Refusal{QStringLiteral("Cannot write %1.").arg(textPath_)};
}

} // namespace brassmark::cli
