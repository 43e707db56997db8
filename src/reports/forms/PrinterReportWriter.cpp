/*
 * Paints report lines onto a paged paint device with one QPainter, each line a set of text runs
 * placed by column in fixed-width cells. Fonts are built once per ReportFont and kept in faces_
 * with their metrics and cell width, so later lines reuse them. Each line goes below the last, by
 * the line spacing of its own font, and a line that does not fit starts a new page. finishDocument
 * only asks for a page break, which startPageIfDue makes when the next document first paints, so
 * an empty document adds no page.
 */
#include "reports/forms/PrinterReportWriter.h"

#include "platform/forms/Logo.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <algorithm>
#include <cmath>

namespace brassmark {

namespace {

// Black, and any value not listed, gives a black pen.
QColor paperColour(ReportColour colour) {
    switch (colour) {
    case ReportColour::Green: return QColor(0, 255, 0);
    case ReportColour::Blue: return QColor(0, 0, 255);
    case ReportColour::Black: break;
    }
    return QColor(0, 0, 0);
}

// Space to tilde only; empty text also counts as printable.
bool isPrintableAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= u' ' && c.unicode() <= u'~'; });
}

} // namespace

// The TypeWriter hint and fixed pitch make font matching prefer a monospaced face if this family
// is not installed.
QFont reportFont(const ReportFont& font) {
    QFont face(QStringLiteral("Liberation Mono"));
    face.setStyleHint(QFont::TypeWriter);
    face.setFixedPitch(true);
    face.setKerning(false);
    face.setPointSize(font.points);
    face.setBold(font.bold);
    face.setItalic(font.italic);
    return face;
}

// With no device, or a device the painter cannot begin on, the painter stays inactive and page_
// keeps its default. page_ is in device units, so the page and cell sizes below are device pixels.
PrinterReportWriter::PrinterReportWriter(std::unique_ptr<QPagedPaintDevice> device, QString today)
    : ReportWriter(std::move(today)), device_(std::move(device)) {
    if (!device_ || !painter_.begin(device_.get()))
        return;
    page_ = QRectF(0, 0, device_->width(), device_->height());
    painter_.setClipRect(page_);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

// Ending the painter completes the last page on the device.
PrinterReportWriter::~PrinterReportWriter() {
    if (painter_.isActive())
        painter_.end();
}

// The page break asked for by finishDocument is made here, at the first paint of the next
// document. pageUsed_ then records that this document has drawn something.
void PrinterReportWriter::startPageIfDue() {
    if (newPageDue_) {
        device_->newPage();
        top_ = 0;
        newPageDue_ = false;
    }
    pageUsed_ = true;
}

// Faces are looked up by a linear search. A face not seen before is measured once and appended.
const PrinterReportWriter::Face& PrinterReportWriter::face(const ReportFont& font) {
    for (const Face& known : faces_)
        if (known.font == font)
            return known;
    const QFont face = reportFont(font);
    const QFontMetricsF metrics(face, device_.get());
    // The cell is the advance of 'M'. asciiInCells holds only when every character from space to
    // tilde has that same advance, within 1e-6.
    const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
    bool asciiInCells = true;
    for (char16_t c = u' '; c <= u'~'; ++c)
        asciiInCells = asciiInCells && qAbs(metrics.horizontalAdvance(QChar(c)) - cell) < 1e-6;
    return faces_.emplace_back(Face{font, face, metrics, cell, asciiInCells});
}

void PrinterReportWriter::paintRun(const ReportRun& run, double top) {
    const Face& used = face(run.font);
    const QFontMetricsF& metrics = used.metrics;
    const double cell = used.cell;
    painter_.setFont(used.face);
    painter_.setPen(paperColour(run.colour));
    // drawText places text by its baseline, so the line's top is moved down by the ascent.
    const double baseline = top + metrics.ascent();
    const double left = run.column * cell;
    // Text never wraps: what lies past the right edge of the printable area is left out.
    const qsizetype fits = qsizetype(std::ceil((page_.width() - left) / cell));
    if (fits <= 0)
        return;
    const QString text = run.text.left(fits);
    // Text in the face's own cells (plain ASCII in a fixed-pitch face needs no measuring) is
    // painted in one go.
    if ((used.asciiInCells && isPrintableAscii(text)) ||
        qAbs(metrics.horizontalAdvance(text) - double(text.size()) * cell) < cell / 4) {
        painter_.drawText(QPointF(left, baseline), text);
        return;
    }
    // A character the face does not hold comes from another face with another width: each
    // character then goes in its own cell so that the columns after it stay where they belong.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is drawn as one character. Because i then steps past both halves, the
        // next character lands two cells on. A high surrogate left alone at the end by left(fits)
        // is drawn by itself.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        painter_.drawText(QPointF(left + double(i) * cell, baseline), text.mid(i, length));
        i += length - 1;
    }
}

void PrinterReportWriter::writeLine(const std::vector<ReportRun>& runs,
                                    const ReportFont& lineFont) {
    if (!isOpen())
        return;
    startPageIfDue();
    // The line's height comes from lineFont alone, not from the fonts of its runs.
    const double height = face(lineFont).metrics.lineSpacing();
    // The top_ > 0 test lets a line taller than the page go onto an empty page instead of breaking
    // the page again and again.
    if (top_ > 0 && top_ + height > page_.height()) {
        device_->newPage();
        top_ = 0;
    }
    for (const ReportRun& run : runs)
        paintRun(run, top_);
    top_ += height;
}

void PrinterReportWriter::writeLogo() {
    if (!isOpen())
        return;
    startPageIfDue();
    // The logo is a square kLogoInches on a side, at the device's vertical DPI, painted at the top
    // left corner. top_ does not move, so the next line is painted over the logo's area.
    const double side = kLogoInches * device_->logicalDpiY();
    if (logo_.isNull()) // drawn once at about 300 dots per inch, whatever the printer's resolution
        logo_ = brassmarkLogo(int(kLogoInches * 300));
    // The pixmap is scaled from its own size into the device square.
    painter_.drawPixmap(QRectF(0, 0, side, side), logo_, QRectF(logo_.rect()));
}

// When nothing was painted since the last finish, no break is asked for, so documents with no
// lines leave no blank pages.
void PrinterReportWriter::finishDocument() {
    if (pageUsed_)
        newPageDue_ = true;
    pageUsed_ = false;
}

} // namespace brassmark
