/*
 * Writes reports straight to a QIODevice as a PDF file, laying text out on a grid of character
 * cells measured as a 1200-dpi printer would measure the faces. PdfReportWriter forwards to Impl.
 * writeLine places runs of text, writeLogo draws the logo image, finishDocument makes the next
 * output start a new page, and finish writes the fonts, the shared resources, the page tree, the
 * catalog, the info, the cross-reference table and the trailer. Objects 1 to 4 have fixed numbers
 * and are written last; every other object takes its number from allot and is written once
 * complete, with its byte offset recorded for the table. Faces are embedded as TrueType subsets
 * with a ToUnicode map, and characters a face lacks are drawn from the face the system's text
 * layout picks, or as filled outlines.
 */
#include "reports/PdfReportWriter.h"

#include "platform/Logo.h"
#include "reports/PrinterReportWriter.h"
#include "reports/TrueTypeSubset.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <array>
#include <cmath>
#include <deque>
#include <map>

namespace brassmark {

namespace {

// Reports are laid out as a printer of this resolution measures the faces, as on paper.
constexpr double kDotsPerInch = 1200;
// One dot is 72 / 1200 = 0.06 point.
constexpr double kPointsPerDot = 72.0 / kDotsPerInch;
// Blanks in a row that end a piece of text: the next piece is placed anew. Fewer are written as
// blanks, which costs less than placing the text after them.
constexpr int kBlanksBetweenPieces = 4;
// zlib's quickest compression: report pages are text of few letters, which it packs nearly as
// tightly as its slower levels.
constexpr int kDeflateLevel = 1;

// A number as PDF writes it: at most three decimals, no exponent.
void appendNumber(QByteArray& out, double value) {
    // For example, -2.5 becomes -2500 thousandths and is written "-2.5". -0.0004 rounds to 0 and
    // is written "0", with no sign.
    qint64 thousandths = std::llround(value * 1000);
    if (thousandths < 0) {
        out += '-';
        thousandths = -thousandths;
    }
    // 24 places hold the at most 19 digits of a qint64.
    char digits[24];
    int n = 0;
    qint64 whole = thousandths / 1000;
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (n > 0)
        out += digits[--n];
    int fraction = int(thousandths % 1000);
    if (fraction == 0)
        return;
    out += '.';
    int places = 3;
    // Trailing zeros are dropped and the decimals are filled from the right, so leading zeros
    // survive. 0.12 gives fraction 120, then 12 with 2 places, written ".12"; 0.005 gives ".005".
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    char decimals[3];
    for (int i = places - 1; i >= 0; --i) {
        decimals[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(decimals, places);
}

// Writes the low 16 bits as four upper-case hex digits. This form is used for both glyph codes and
// UTF-16 units.
void appendHex4(QByteArray& out, quint32 value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char digits[4] = {kHex[(value >> 12) & 15], kHex[(value >> 8) & 15],
                            kHex[(value >> 4) & 15], kHex[value & 15]};
    out.append(digits, 4);
}

// Text of the file's properties: UTF-16 with its byte order mark, in hexadecimal.
QByteArray pdfText(const QString& text) {
    // For example, "Ab" becomes <FEFF00410062>.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    return out + '>';
}

// A deflated stream's bytes: zlib's stream without the length qCompress puts before it.
QByteArray deflated(const QByteArray& data) { return qCompress(data, kDeflateLevel).mid(4); }

// A name PDF can carry: letters, digits and hyphens of the text.
QByteArray pdfName(const QString& text) {
    // Every other character is dropped; for example, "Sans Mono Bold" becomes "SansMonoBold".
    QByteArray name;
    for (const QChar c : text)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
            c == u'-')
            name += char(c.unicode());
    return name;
}

// Where a QPainterPath's outline goes in a content stream, in points from the glyph's origin,
// y upwards.
QByteArray outlineOperators(const QPainterPath& path) {
    QByteArray out;
    // Converts dots to points and negates y, because Qt paths grow downwards and PDF coordinates
    // grow upwards.
    const auto point = [&](const QPointF& p) {
        appendNumber(out, p.x() * kPointsPerDot);
        out += ' ';
        appendNumber(out, -p.y() * kPointsPerDot);
        out += ' ';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            point(e);
            out += "m\n";
        } else if (e.isLineTo()) {
            point(e);
            out += "l\n";
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            out += "c\n";
            i += 2;
        }
    }
    return out;
}

} // namespace

// Holds all of the file's state. It is owned by PdfReportWriter and reached only through it.
struct PdfReportWriter::Impl {
    // A face as the file carries it: embedded with the glyphs used, or, when it has no TrueType
    // outlines, drawn glyph by glyph as outlines.
    struct Embedded {
        QRawFont raw;
        // This number feeds both the resource name and the subset tag written by writeFont.
        int number = 0;      // 1, 2, ... in the order first met
        QByteArray resource; // its name on the pages: F1, F2, ...
        std::optional<TrueTypeFacts> facts;
        int object = 0;                  // the font's object, allotted when a page first uses it
        // One flag per glyph id, sized to the face's glyph count. It stays empty when the face has
        // no TrueType facts.
        std::vector<char> used;          // by glyph
        // An ordered map, so that the ToUnicode entries come out sorted by glyph.
        std::map<quint32, QString> text; // what each glyph used stands for
    };
    // A glyph of another face standing in for a letter the report's face lacks.
    struct Stand {
        Embedded* face;
        quint32 glyph;
        double size;        // in points
        QPointF at;         // from the cell's baseline, in points, y upwards
        // A filled path in points. It is used only when face is null.
        QByteArray outline; // for a face that cannot be embedded
    };
    // A report font as the pages use it.
    struct Face {
        ReportFont font;
        QFont qfont;
        Embedded* embedded = nullptr; // null when the face cannot be embedded
        double size = 10;             // all in points
        double cell = 6, ascent = 8, lineSpacing = 12;
        // For example, with a 6-point cell, a size of 10 and an 'M' advance of 1200 in 2048 units,
        // the advance is 5.859 points and the spacing is 0.141, which puts each glyph on the cell
        // grid.
        double charSpacing = 0; // what each glyph moves on beyond its own advance, to the next cell
        std::array<quint32, 128> ascii{}; // the glyph of each ASCII character, 0 for none
        QHash<char32_t, quint32> others;
        QHash<char32_t, QList<Stand>> stands;
    };

    QIODevice* out;
    QPageLayout layout;
    QString title;
    // A 1x1 image set to 1200 dpi, so that QFontMetricsF and QTextLayout measure in dots of that
    // resolution.
    QImage probe{1, 1, QImage::Format_RGB32}; // measures faces as the printer would
    double pageWidth = 0, pageHeight = 0;     // the paper, in points
    QRectF paint;                             // the printable area, in points from the top left
    std::deque<Embedded> embedded;
    QHash<QString, Embedded*> embeddedByName;
    std::deque<Face> faces;

    // Indexed by object number. Entry 0 is the free head of the cross-reference table.
    std::vector<qint64> offsets{0}; // each object's place in the file, by number
    qint64 written = 0;
    bool ok = true;
    bool finished = false;
    std::vector<int> pages; // the page objects
    int logoObject = 0;

    // The page being written.
    bool pageOpen = false;
    // Set by finishDocument, but only when the page has had output since the last document ended.
    // A document that wrote nothing causes no blank page.
    bool newPageDue = false; // a document has ended: the next thing written starts a page
    bool pageUsed = false;
    // Measured in points.
    double top = 0; // where the next line starts, from the printable area's top
    QByteArray content;
    bool inText = false;
    const Embedded* textFace = nullptr;
    // A size of -1 matches no real size, so the first text on a page always sets its font.
    double textSize = -1, textSpacing = 0;
    ReportColour colour = ReportColour::Black;

    // Pages refer to objects 2 and 3 before they exist; finish writes all four of them last.
    static constexpr int kCatalog = 1, kPages = 2, kResources = 3, kInfo = 4;

    Impl(QIODevice* device, const QPageLayout& pageLayout, QString name)
        : out(device), layout(pageLayout), title(std::move(name)) {
        // 1200 / 0.0254 is about 47244 dots per metre.
        const int dotsPerMetre = qRound(kDotsPerInch / 0.0254);
        probe.setDotsPerMeterX(dotsPerMetre);
        probe.setDotsPerMeterY(dotsPerMetre);
        const QRect paper = layout.fullRectPoints();
        pageWidth = paper.width();
        pageHeight = paper.height();
        paint = layout.paintRect(QPageLayout::Point);
        // Reserves numbers 1 to 4, so that allot starts at 5.
        offsets.resize(kInfo + 1, 0);
        // With a null or unwritable device, ok is false from the start, put writes nothing and
        // finish returns false.
        ok = out && out->isWritable();
        // The header line, then a comment line of bytes above 127, which PDF files carry to mark
        // their content as binary.
        put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }

    void put(const QByteArray& bytes) {
        if (!ok)
            return;
        // After one short write, ok stays false and no later bytes are written.
        ok = out->write(bytes) == bytes.size();
        written += bytes.size();
    }
    int allot() {
        offsets.push_back(0);
        return int(offsets.size()) - 1;
    }
    // The offset is taken before the object's first byte, because the cross-reference table needs
    // exactly that position.
    void beginObject(int object) {
        offsets[size_t(object)] = written;
        put(QByteArray::number(object) + " 0 obj\n");
    }
    void writeObject(int object, const QByteArray& body) {
        beginObject(object);
        put(body + "\nendobj\n");
    }
    void writeStream(int object, const QByteArray& dictionary, const QByteArray& data) {
        beginObject(object);
        put("<<" + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n");
        put(data);
        put("\nendstream\nendobj\n");
    }

    // ---- Faces

    Embedded& embed(const QRawFont& raw) {
        const QString name = raw.familyName() + QLatin1Char('\n') + raw.styleName() +
                             QLatin1Char('\n') + QString::number(raw.weight()) + QLatin1Char('\n') +
                             QString::number(int(raw.style()));
        if (Embedded* known = embeddedByName.value(name))
            return *known;
        Embedded& face = embedded.emplace_back();
        face.raw = raw;
        face.number = int(embedded.size());
        face.resource = "F" + QByteArray::number(face.number);
        // The facts are absent when the face has no TrueType outlines. Such a face is never
        // embedded; its glyphs become outlines instead.
        face.facts = readTrueTypeFacts([&raw](const char* tag) { return raw.fontTable(tag); });
        if (face.facts)
            face.used.resize(size_t(face.facts->glyphCount), 0);
        embeddedByName.insert(name, &face);
        return face;
    }

    Face& face(const ReportFont& font) {
        // A linear search by ReportFont equality. A new Face is measured only the first time its
        // font appears.
        for (Face& known : faces)
            if (known.font == font)
                return known;
        Face& face = faces.emplace_back();
        face.font = font;
        face.qfont = reportFont(font);
        face.size = font.points;
        const QFontMetricsF metrics(face.qfont, &probe);
        // The width of 'M' in points is the cell width. Every column position is a multiple of it.
        face.cell = metrics.horizontalAdvance(QLatin1Char('M')) * kPointsPerDot;
        face.ascent = metrics.ascent() * kPointsPerDot;
        face.lineSpacing = metrics.lineSpacing() * kPointsPerDot;
        const QRawFont raw = QRawFont::fromFont(face.qfont);
        Embedded& embedded = embed(raw);
        // Without facts, face.embedded stays null, so writeRun sends every character of this face
        // to showStandIn.
        if (!embedded.facts)
            return face;
        face.embedded = &embedded;
        for (char16_t c = 0; c < 128; ++c)
            face.ascii[c] = glyphOf(face, c);
        // Spacing is set only when the face has an 'M'; otherwise it stays 0.
        const quint32 m = face.ascii['M'];
        if (m != 0 && int(m) < embedded.facts->glyphCount)
            face.charSpacing = face.cell - face.size * embedded.facts->advances[int(m)] /
                                               embedded.facts->unitsPerEm;
        return face;
    }

    // The report face's glyph of a character; 0 when the face has none.
    quint32 glyphOf(const Face& face, char32_t c) const {
        if (!face.embedded || c < 32 || (c >= 0x7F && c < 0xA0))
            return 0;
        const QList<quint32> glyphs =
            face.embedded->raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        // A character that maps to no glyph, or to more than one, counts as missing.
        const quint32 glyph = glyphs.size() == 1 ? glyphs[0] : 0;
        return int(glyph) < face.embedded->facts->glyphCount ? glyph : 0;
    }

    quint32 glyph(Face& face, char32_t c) {
        // Characters below 128 come from the table filled when the Face was made.
        if (c < 128)
            return face.ascii[c];
        const auto known = face.others.constFind(c);
        if (known != face.others.cend())
            return *known;
        // A result of 0 is cached as well, so a missing character is looked up only once.
        return *face.others.insert(c, glyphOf(face, c));
    }

    // The glyphs the system's text layout puts in a character's place when the face lacks it.
    const QList<Stand>& stands(Face& face, char32_t c) {
        const auto known = face.stands.constFind(c);
        if (known != face.stands.cend())
            return *known;
        QList<Stand> found;
        // Lays out the single character in the report face. The layout's font fallback picks other
        // faces for what this face lacks, and the glyph runs tell which faces and glyphs it chose.
        QTextLayout text(QString::fromUcs4(&c, 1), face.qfont, &probe);
        text.beginLayout();
        QTextLine line = text.createLine();
        text.endLayout();
        if (line.isValid()) {
            for (const QGlyphRun& run : text.glyphRuns()) {
                const QRawFont raw = run.rawFont();
                Embedded& embedded = embed(raw);
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                    // The position's y is subtracted from the line's ascent to give the offset
                    // above the baseline, y upwards.
                    Stand stand{&embedded,
                                glyphs[i],
                                raw.pixelSize() * kPointsPerDot,
                                QPointF(positions[i].x() * kPointsPerDot,
                                        (line.ascent() - positions[i].y()) * kPointsPerDot),
                                {}};
                    // A glyph that cannot be embedded keeps only its outline, and a null face
                    // marks the Stand as drawn by path.
                    if (!embedded.facts || int(glyphs[i]) >= embedded.facts->glyphCount) {
                        stand.outline = outlineOperators(raw.pathForGlyph(glyphs[i]));
                        stand.face = nullptr;
                    }
                    found << stand;
                }
            }
        }
        // An empty list is cached too. A character for which the layout gives no glyph draws
        // nothing.
        return *face.stands.insert(c, found);
    }

    void markUsed(Embedded& face, quint32 glyph, const QString& text) {
        // Only the first text given for a glyph is kept for ToUnicode.
        if (face.used[glyph])
            return;
        face.used[glyph] = 1;
        if (!text.isEmpty())
            face.text.emplace(glyph, text);
    }

    // ---- Pages

    void openPage() {
        pageOpen = true;
        top = 0;
        content.clear();
        inText = false;
        textFace = nullptr;
        textSize = -1;
        textSpacing = 0;
        colour = ReportColour::Black;
        // Text never runs past the printable area: what lies beyond its edges is cut off.
        content += "q\n";
        appendNumber(content, paint.left());
        content += ' ';
        appendNumber(content, pageHeight - paint.bottom());
        content += ' ';
        appendNumber(content, paint.width());
        content += ' ';
        appendNumber(content, paint.height());
        content += " re W n\n";
    }

    void closePage() {
        if (!pageOpen)
            return;
        // Any open text object is closed before the state saved by openPage is restored.
        endText();
        content += "Q\n";
        const int stream = allot();
        writeStream(stream, " /Filter /FlateDecode", deflated(content));
        const int page = allot();
        // Every page uses the full paper as its MediaBox and shares the one resources object, 3,
        // which finish fills with all the fonts and the logo.
        writeObject(page, "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 " +
                              QByteArray::number(pageWidth) + ' ' + QByteArray::number(pageHeight) +
                              "]\n/Resources 3 0 R\n/Contents " + QByteArray::number(stream) +
                              " 0 R\n>>");
        pages.push_back(page);
        pageOpen = false;
    }

    // Opens the first page, or starts a new page when a document has ended on the open one. It
    // also records that the page now has output.
    void startPageIfDue() {
        if (!pageOpen) {
            openPage();
        } else if (newPageDue) {
            closePage();
            openPage();
        }
        newPageDue = false;
        pageUsed = true;
    }

    void beginText() {
        if (!inText)
            content += "BT\n";
        inText = true;
    }
    void endText() {
        if (inText)
            content += "ET\n";
        inText = false;
    }

    // The colour is written only on a change. openPage resets it to black because each page's
    // content starts with black fill.
    void setColour(ReportColour wanted) {
        if (wanted == colour)
            return;
        colour = wanted;
        const PaperRgb rgb = paperRgb(wanted);
        for (const int part : {rgb.red, rgb.green, rgb.blue})
            content += QByteArray::number(part / 255.0, 'f', 3) + ' ';
        content += "rg\n";
    }

    void useFont(Embedded& face, double size, double spacing) {
        // Allotting on first use is what later makes finish embed this face.
        if (!face.object)
            face.object = allot();
        if (&face != textFace || size != textSize) {
            content += '/' + face.resource + ' ';
            appendNumber(content, size);
            content += " Tf\n";
            textFace = &face;
            textSize = size;
        }
        if (spacing != textSpacing) {
            appendNumber(content, spacing);
            content += " Tc\n";
            textSpacing = spacing;
        }
    }

    // An absolute text matrix, so each piece is placed on its own and does not depend on where the
    // previous text ended.
    void moveTo(double x, double y) {
        content += "1 0 0 1 ";
        appendNumber(content, x);
        content += ' ';
        appendNumber(content, y);
        content += " Tm\n";
    }

    // Characters [from, to) of the text, all in the report's face, from its cell `column`.
    void showPiece(Face& face, const QString& text, qsizetype from, qsizetype to, double x,
                   double baseline) {
        if (from >= to)
            return;
        beginText();
        useFont(*face.embedded, face.size, face.charSpacing);
        moveTo(x, baseline);
        content += '<';
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = text[i].unicode();
            const quint32 g = glyph(face, c);
            // Each glyph is mapped to the character it was first used for, for ToUnicode.
            if (!face.embedded->used[g])
                markUsed(*face.embedded, g, QString(QChar(c)));
            // Two-byte codes equal to the glyph ids, as the Identity-H encoding written in
            // writeFont reads them.
            appendHex4(content, g);
        }
        content += "> Tj\n";
    }

    // A character the report's face lacks, in its cell as the system's layout places it.
    void showStandIn(Face& face, char32_t c, double x, double baseline) {
        const QList<Stand>& standing = stands(face, c);
        for (qsizetype i = 0; i < standing.size(); ++i) {
            const Stand& stand = standing[i];
            if (stand.face) {
                beginText();
                useFont(*stand.face, stand.size, 0);
                moveTo(x + stand.at.x(), baseline + stand.at.y());
                content += '<';
                appendHex4(content, stand.glyph);
                content += "> Tj\n";
                // The first glyph stands for the character, any others for nothing.
                markUsed(*stand.face, stand.glyph, i == 0 ? QString::fromUcs4(&c, 1) : QString());
            } else if (!stand.outline.isEmpty()) {
                // Path painting is not allowed inside a text object, so the text object is closed
                // first.
                endText();
                content += "q 1 0 0 1 ";
                appendNumber(content, x + stand.at.x());
                content += ' ';
                appendNumber(content, baseline + stand.at.y());
                // Moves the origin to the glyph's place, fills the outline and restores the state,
                // so the shift does not carry over.
                content += " cm\n" + stand.outline + "f\nQ\n";
            }
        }
    }

    void writeRun(const ReportRun& run, double lineTop) {
        Face& used = face(run.font);
        // For example, column 80 of a 6-point cell starts 480 points into the printable area.
        const double left = run.column * used.cell;
        // Counts the cells that start inside the printable width; ceil lets a partly visible last
        // cell be drawn and clipped. For example, width 540, cell 6 and column 80 give 10 cells,
        // while column 95 gives a negative count and the run is skipped.
        const qsizetype fits = qsizetype(std::ceil((paint.width() - left) / used.cell));
        if (fits <= 0)
            return;
        const QString& text = run.text;
        const qsizetype length = std::min(text.size(), fits);
        // The baseline in PDF's upward coordinates: the page height, less the area's top, the
        // line's top and the face's ascent.
        const double baseline = pageHeight - paint.top() - lineTop - used.ascent;
        const auto xOf = [&](qsizetype i) { return paint.left() + left + double(i) * used.cell; };
        setColour(run.colour);
        qsizetype piece = -1; // where the piece being gathered starts
        qsizetype i = 0;
        while (i < length) {
            const QChar c = text[i];
            if (c == u' ') {
                qsizetype end = i;
                while (end < length && text[end] == u' ')
                    ++end;
                // Fewer than four blanks stay in the piece as glyphs, while four or more end it,
                // as do blanks reaching the end. For example, "AB   CD" is one piece of 7, but "AB
                // CD" is two, with CD placed anew at cell 6.
                if (piece >= 0 && (end - i >= kBlanksBetweenPieces || end == length)) {
                    showPiece(used, text, piece, i, xOf(piece), baseline);
                    piece = -1;
                }
                i = end;
                continue;
            }
            char32_t code = c.unicode();
            qsizetype size = 1;
            if (c.isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, text[i + 1]);
                size = 2;
            }
            if (size == 1 && used.embedded && glyph(used, code) != 0) {
                if (piece < 0)
                    piece = i;
                ++i;
                continue;
            }
            if (piece >= 0) {
                showPiece(used, text, piece, i, xOf(piece), baseline);
                piece = -1;
            }
            showStandIn(used, code, xOf(i), baseline);
            i += size;
        }
        if (piece >= 0)
            showPiece(used, text, piece, length, xOf(piece), baseline);
    }

    void writeLogo() {
        startPageIfDue();
        if (!logoObject) {
            // The logo is rendered at 300 pixels per inch of its printed size.
            const int side = int(PrinterReportWriter::kLogoInches * 300);
            const QImage logo =
                brassmarkLogo(side).toImage().convertToFormat(QImage::Format_ARGB32);
            // PDF carries an image's alpha as a separate soft-mask image, so the pixels are split
            // into RGB and gray alpha.
            QByteArray rgb, alpha;
            rgb.reserve(qsizetype(logo.width()) * logo.height() * 3);
            alpha.reserve(qsizetype(logo.width()) * logo.height());
            for (int y = 0; y < logo.height(); ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(logo.constScanLine(y));
                for (int x = 0; x < logo.width(); ++x) {
                    rgb += char(qRed(line[x]));
                    rgb += char(qGreen(line[x]));
                    rgb += char(qBlue(line[x]));
                    alpha += char(qAlpha(line[x]));
                }
            }
            const QByteArray size = " /Width " + QByteArray::number(logo.width()) + " /Height " +
                                    QByteArray::number(logo.height()) +
                                    " /BitsPerComponent 8 /Filter /FlateDecode";
            const int mask = allot();
            writeStream(mask, " /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size,
                        deflated(alpha));
            logoObject = allot();
            writeStream(logoObject,
                        " /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /SMask " +
                            QByteArray::number(mask) + " 0 R" + size,
                        deflated(rgb));
        }
        // Drawn at kLogoInches square, in points, at the top left of the printable area.
        const double side = PrinterReportWriter::kLogoInches * 72;
        endText();
        content += "q ";
        appendNumber(content, side);
        content += " 0 0 ";
        appendNumber(content, side);
        content += ' ';
        appendNumber(content, paint.left());
        content += ' ';
        appendNumber(content, pageHeight - paint.top() - side);
        // The name /Logo refers to the shared resources, to which finish adds the logo object.
        content += " cm /Logo Do Q\n";
    }

    // ---- The end of the file

    void writeFont(Embedded& face) {
        const TrueTypeFacts& facts = *face.facts;
        // Glyphs with text are listed first, then used glyphs without text; both are then sorted
        // together for the subset and the widths.
        QList<quint32> glyphs;
        for (const auto& [glyph, text] : face.text)
            glyphs << glyph;
        for (quint32 glyph = 0; glyph < quint32(face.used.size()); ++glyph)
            if (face.used[glyph] && !face.text.count(glyph))
                glyphs << glyph;
        std::sort(glyphs.begin(), glyphs.end());
        const QByteArray file =
            trueTypeSubset([&face](const char* tag) { return face.raw.fontTable(tag); }, glyphs);
        const auto scaled = [&](double units) {
            QByteArray number;
            // Converts font units to thousandths of an em, rounded. For example, 1229 of 2048
            // units gives 600.
            appendNumber(number, std::round(units * 1000 / facts.unitsPerEm));
            return number;
        };
        // A subset's name starts with a tag of six capitals of its own.
        QByteArray tag("BM");
        // "BM" plus four letters of the face number in base 26, least significant first. Number 1
        // gives "BMBAAA", and 27 gives "BMBBAA".
        for (int n = face.number, i = 0; i < 4; ++i, n /= 26)
            tag += char('A' + n % 26);
        QByteArray name = pdfName(face.raw.familyName()) + '-' + pdfName(face.raw.styleName());
        // A name under two characters is at most the hyphen, so the resource name stands in for
        // it.
        if (name.size() < 2)
            name = "Face" + face.resource;
        name = tag + '+' + name;

        const int fontFile = allot(), descriptor = allot(), cidFont = allot(), toUnicode = allot();
        writeStream(fontFile,
                    " /Length1 " + QByteArray::number(file.size()) + " /Filter /FlateDecode",
                    deflated(file));
        // Flag 4 (symbolic) is always set, 1 is added for fixed pitch and 64 for a non-zero italic
        // angle.
        const int flags = 4 | (facts.fixedPitch ? 1 : 0) | (facts.italicAngle != 0 ? 64 : 0);
        writeObject(descriptor,
                    "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
                        QByteArray::number(flags) + " /FontBBox [" + scaled(facts.xMin) + ' ' +
                        scaled(facts.yMin) + ' ' + scaled(facts.xMax) + ' ' + scaled(facts.yMax) +
                        "] /ItalicAngle " + QByteArray::number(facts.italicAngle) + " /Ascent " +
                        scaled(facts.ascent) + " /Descent " + scaled(facts.descent) +
                        " /CapHeight " + scaled(facts.capHeight) + " /StemV 80 /FontFile2 " +
                        QByteArray::number(fontFile) + " 0 R >>");
        QByteArray widths;
        // Every glyph gets its own entry in the W array.
        for (const quint32 glyph : glyphs)
            widths += QByteArray::number(glyph) + " [" + scaled(facts.advances[int(glyph)]) + "] ";
        writeObject(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                                 "/Supplement 0 >> /FontDescriptor " +
                                 QByteArray::number(descriptor) +
                                 " 0 R /CIDToGIDMap /Identity /W [" + widths + "] >>");
        QByteArray cmap("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                        "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
        auto next = face.text.cbegin();
        while (next != face.text.cend()) {
            QByteArray block;
            int count = 0;
            // Each bfchar block holds at most 100 entries, as the CMap format allows.
            for (; next != face.text.cend() && count < 100; ++next, ++count) {
                block += '<';
                appendHex4(block, next->first);
                block += "> <";
                for (const QChar c : next->second)
                    appendHex4(block, c.unicode());
                block += ">\n";
            }
            cmap += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        writeStream(toUnicode, " /Filter /FlateDecode", deflated(cmap));
        // The Type0 font is written at the number allotted when a page first used it, which the
        // page content already names through its resource.
        writeObject(face.object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                     " /Encoding /Identity-H /DescendantFonts [" +
                                     QByteArray::number(cidFont) + " 0 R] /ToUnicode " +
                                     QByteArray::number(toUnicode) + " 0 R >>");
    }

    bool finish() {
        // A second call writes nothing and only repeats the result of the first.
        if (finished)
            return ok;
        finished = true;
        // An empty report still gets one blank page.
        if (!pageOpen && pages.empty())
            openPage(); // a PDF has at least one page
        closePage();
        QByteArray fonts;
        // Only faces that some page used are written and listed.
        for (Embedded& face : embedded) {
            if (!face.object)
                continue;
            writeFont(face);
            fonts += " /" + face.resource + ' ' + QByteArray::number(face.object) + " 0 R";
        }
        QByteArray resources = "<< /Font <<" + fonts + " >>";
        if (logoObject)
            resources += " /XObject << /Logo " + QByteArray::number(logoObject) + " 0 R >>";
        writeObject(kResources, resources + " >>");
        QByteArray kids;
        for (const int page : pages)
            kids += QByteArray::number(page) + " 0 R ";
        writeObject(kPages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                QByteArray::number(qsizetype(pages.size())) + " >>");
        writeObject(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
        QByteArray info = "<< /Creator (Brassmark) /Producer (Brassmark)";
        if (!title.isEmpty())
            info += " /Title " + pdfText(title);
        writeObject(kInfo, info + " >>");
        const qint64 xref = written;
        // Object 0 is the free head entry, followed by one in-use entry per object.
        QByteArray table =
            "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n";
        for (size_t object = 1; object < offsets.size(); ++object)
            table += QByteArray::number(offsets[object]).rightJustified(10, '0') + " 00000 n \n";
        put(table);
        put("trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size())) +
            " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
        return ok;
    }
};

PdfReportWriter::PdfReportWriter(QIODevice* out, const QPageLayout& layout, QString today,
                                 QString title)
    : ReportWriter(std::move(today)), d_(std::make_unique<Impl>(out, layout, std::move(title))) {}

// Finishing in the destructor completes the file even when the caller never called finish.
PdfReportWriter::~PdfReportWriter() { finish(); }

bool PdfReportWriter::finish() { return d_->finish(); }

void PdfReportWriter::writeLine(const std::vector<ReportRun>& runs, const ReportFont& lineFont) {
    // Once the file has been finished, further lines are ignored.
    if (d_->finished)
        return;
    d_->startPageIfDue();
    const double height = d_->face(lineFont).lineSpacing;
    // A page break happens when the line would pass the bottom of the area. The top > 0 test keeps
    // a line taller than the area on an empty page instead of breaking again.
    if (d_->top > 0 && d_->top + height > d_->paint.height()) {
        d_->closePage();
        d_->openPage();
    }
    for (const ReportRun& run : runs)
        d_->writeRun(run, d_->top);
    d_->top += height;
}

void PdfReportWriter::writeLogo() {
    if (!d_->finished)
        d_->writeLogo();
}

void PdfReportWriter::finishDocument() {
    // Two calls in a row start only one new page, since the second finds pageUsed cleared.
    if (d_->pageUsed)
        d_->newPageDue = true;
    d_->pageUsed = false;
}

} // namespace brassmark
