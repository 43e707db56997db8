#pragma once

#include "reports/ReportWriter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <deque>
#include <memory>

class QPagedPaintDevice;

namespace brassmark {

// The face every report prints in: the metric twin of the fixed-pitch face reports are laid
// out for, so a column is one character cell on paper as in text.
QFont reportFont(const ReportFont& font);

// Paints a report on a paged device: a printer or a PDF file. One job holds every document of
// the report, each starting on a new page; the job is sent when the writer is destroyed.
// A column is one character cell of the font it was written in; each line starts where the
// previous one ended, moved down by the height of the line's font. Text is never wrapped: what
// runs past the printable area's right edge is cut off there. A line that would run past the
// bottom edge goes on to a new page rather than being lost.
class PrinterReportWriter final : public ReportWriter {
public:
    // Starts painting on the device; isOpen() says whether that worked (a PDF file that
    // cannot be written, a printer that went away).
    PrinterReportWriter(std::unique_ptr<QPagedPaintDevice> device, QString today);
    ~PrinterReportWriter() override;

    bool isOpen() const { return painter_.isActive(); }
    // The logo's height and width on paper, in inches.
    static constexpr double kLogoInches = ReportWriter::kLogoInches;

protected:
    void writeLine(const std::vector<ReportRun>& runs, const ReportFont& lineFont) override;
    void writeLogo() override;
    void finishDocument() override;

private:
    // A font of the report as the device measures it, resolved once for the whole job.
    struct Face {
        ReportFont font;
        QFont face;
        QFontMetricsF metrics;
        double cell;       // the width of a character cell
        bool asciiInCells; // every printable ASCII character is one cell wide
        // The ink of the underscore, from the glyph's origin; empty unless underscores in
        // neighbouring cells join into one unbroken bar.
        QRectF underscore;
    };
    const Face& face(const ReportFont& font);
    void startPageIfDue();
    void paintRun(const ReportRun& run, double top);
    void paintText(const Face& used, const QString& text, double left, double baseline);

    std::unique_ptr<QPagedPaintDevice> device_;
    QPainter painter_;
    QRectF page_; // the printable area in device units, origin at its top-left corner
    QPixmap logo_;
    std::deque<Face> faces_;  // the fonts used so far (a deque: a found face stays put)
    double top_ = 0;          // where the next line starts
    bool newPageDue_ = false; // a document has ended; the next thing written starts a page
    bool pageUsed_ = false;
};

} // namespace brassmark
