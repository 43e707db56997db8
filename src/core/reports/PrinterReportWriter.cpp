#include "reports/PrinterReportWriter.h"

#include "platform/Logo.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace brassmark {

namespace {

QColor paperColour(ReportColour colour) {
    const PaperRgb rgb = paperRgb(colour);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

bool isPrintableAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= u' ' && c.unicode() <= u'~'; });
}

// Every page of a PDF is compressed on its own, and the compressor takes and gives back about a
// quarter of a megabyte each time. glibc hands memory freed at the top of the heap back to the
// kernel once more than 128 kB lie free there, and takes it again for the next page: for a report
// of thousands of pages that came to a third of the time spent. Freed memory is kept for reuse
// up to a few megabytes instead, for the whole process, set once.
void keepFreedMemoryForReuse() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024); });
#endif
}

} // namespace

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

PrinterReportWriter::PrinterReportWriter(std::unique_ptr<QPagedPaintDevice> device, QString today)
    : ReportWriter(std::move(today)), device_(std::move(device)) {
    keepFreedMemoryForReuse();
    if (!device_ || !painter_.begin(device_.get()))
        return;
    page_ = QRectF(0, 0, device_->width(), device_->height());
    painter_.setClipRect(page_);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

PrinterReportWriter::~PrinterReportWriter() {
    if (painter_.isActive())
        painter_.end();
}

void PrinterReportWriter::startPageIfDue() {
    if (newPageDue_) {
        device_->newPage();
        top_ = 0;
        newPageDue_ = false;
    }
    pageUsed_ = true;
}

const PrinterReportWriter::Face& PrinterReportWriter::face(const ReportFont& font) {
    for (const Face& known : faces_)
        if (known.font == font)
            return known;
    const QFont face = reportFont(font);
    const QFontMetricsF metrics(face, device_.get());
    const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
    bool asciiInCells = true;
    for (char16_t c = u' '; c <= u'~'; ++c)
        asciiInCells = asciiInCells && qAbs(metrics.horizontalAdvance(QChar(c)) - cell) < 1e-6;
    // An underscore whose ink spans its whole cell joins its neighbours into one bar.
    // Its outline, not the metrics' box, which is rounded to whole device pixels.
    const QRawFont raw = QRawFont::fromFont(QFont(face, device_.get()));
    const QList<quint32> glyph = raw.glyphIndexesForString(QStringLiteral("_"));
    QRectF underscore = glyph.size() == 1 ? raw.pathForGlyph(glyph[0]).boundingRect() : QRectF();
    if (underscore.left() > 0 || underscore.right() < cell || underscore.height() <= 0)
        underscore = QRectF();
    return faces_.emplace_back(Face{font, face, metrics, cell, asciiInCells, underscore});
}

void PrinterReportWriter::paintRun(const ReportRun& run, double top) {
    const Face& used = face(run.font);
    const double cell = used.cell;
    painter_.setFont(used.face);
    painter_.setPen(paperColour(run.colour));
    const double baseline = top + used.metrics.ascent();
    const double left = run.column * cell;
    // Text never wraps: what lies past the right edge of the printable area is left out.
    const qsizetype fits = qsizetype(std::ceil((page_.width() - left) / cell));
    if (fits <= 0)
        return;
    const QString text = run.text.left(fits);
    // Reports are mostly blanks and rules of underscores. A blank cell leaves nothing on paper,
    // so blanks are not painted; a row of underscores is the underscore's bar drawn once across
    // its cells (the same ink as the glyphs, a fraction of the work of painting each one, which
    // is what a PDF of thousands of pages spends most of its time on). The text between is
    // painted in pieces, each starting at its own cell.
    const bool bars = !used.underscore.isEmpty();
    const auto gapAt = [&](qsizetype i) {
        const bool last = i + 1 == text.size();
        return (text[i] == u' ' && (last || text[i + 1] == u' ')) ||
               (bars && text[i] == u'_' && !last && text[i + 1] == u'_');
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        if (bars && text[i] == u'_' && gapAt(i)) {
            qsizetype end = i;
            while (end < text.size() && text[end] == u'_')
                ++end;
            const QRectF& ink = used.underscore;
            painter_.fillRect(QRectF(left + double(i) * cell + ink.left(), baseline + ink.top(),
                                     double(end - i - 1) * cell + ink.width(), ink.height()),
                              painter_.pen().color());
            i = end;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !gapAt(end))
            ++end;
        paintText(used, text.mid(i, end - i), left + double(i) * cell, baseline);
        i = end;
    }
}

void PrinterReportWriter::paintText(const Face& used, const QString& text, double left,
                                    double baseline) {
    const double cell = used.cell;
    // Text in the face's own cells (plain ASCII in a fixed-pitch face needs no measuring) is
    // painted in one go.
    if ((used.asciiInCells && isPrintableAscii(text)) ||
        qAbs(used.metrics.horizontalAdvance(text) - double(text.size()) * cell) < cell / 4) {
        painter_.drawText(QPointF(left, baseline), text);
        return;
    }
    // A character the face does not hold comes from another face with another width: each
    // character then goes in its own cell so that the columns after it stay where they belong.
    for (qsizetype i = 0; i < text.size(); ++i) {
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
    const double height = face(lineFont).metrics.lineSpacing();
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
    const double side = kLogoInches * device_->logicalDpiY();
    if (logo_.isNull()) // drawn once at about 300 dots per inch, whatever the printer's resolution
        logo_ = brassmarkLogo(int(kLogoInches * 300));
    painter_.drawPixmap(QRectF(0, 0, side, side), logo_, QRectF(logo_.rect()));
}

void PrinterReportWriter::finishDocument() {
    if (pageUsed_)
        newPageDue_ = true;
    pageUsed_ = false;
}

} // namespace brassmark
