#include "platform/QtProgramPrinter.h"
#include "reports/PdfReportWriter.h"
#include "reports/PrinterReportWriter.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Runs a poppler tool on a file; its standard output, or a null string when it cannot run.
QString poppler(const QString& tool, QStringList arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages of a PDF as pdftotext -layout lays them out, one string per page.
QStringList pdfPages(const QString& path) {
    QStringList pages =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // the text after the last page's form feed
    return pages;
}

int pdfPageCount(const QString& path) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch match = pages.match(poppler(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

struct PdfWord {
    QString text;
    double left = 0; // in points
    double right = 0;
};

// Each word of the first page with the edges of its box.
QList<PdfWord> pdfWords(const QString& path) {
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfWord> words;
    const QString boxes =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                              QStringLiteral("1"), path, QStringLiteral("-")});
    for (const QRegularExpressionMatch& match : word.globalMatch(boxes))
        words.append(
            {match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    return words;
}

QString pdfPageSize(const QString& path) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([^\\n]+)"));
    return size.match(poppler(QStringLiteral("pdfinfo"), {path})).captured(1);
}

const QPageLayout kA4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                      QPageLayout::Millimeter);

// A report written on an A4 PDF with margins of 10 mm, by the backend of the test's global
// data: painted on a PDF device as on a printer, or written by the program's own PDF writer.
void writePdf(const QString& path, const std::function<void(ReportWriter&)>& report) {
    QFETCH_GLOBAL(bool, painted);
    if (painted) {
        auto pdf = std::make_unique<QPdfWriter>(path);
        pdf->setPageLayout(kA4);
        pdf->setResolution(600);
        PrinterReportWriter writer(std::move(pdf), QStringLiteral("13/12/2026"));
        QVERIFY(writer.isOpen());
        report(writer);
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    PdfReportWriter writer(&file, kA4, QStringLiteral("13/12/2026"), QStringLiteral("Test"));
    report(writer);
    QVERIFY(writer.finish());
}

// A device that takes so many bytes and then no more, as a full disk does.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        const qint64 taken = std::min(size, room_);
        room_ -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 room_;
};

} // namespace

// The paper backends of the reports, checked through the PDFs they write: the painter on a
// printer or PDF device, and the program's own PDF writer, which must lay out the same pages.
class TestPrinterReportWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

private Q_SLOTS:
    void initTestCase_data() {
        QTest::addColumn<bool>("painted");
        QTest::newRow("painted") << true;
        QTest::newRow("written") << false;
    }

    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true); // Printer Setup's settings stay in the test
        QSettings().clear();
        if (poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}).isNull() &&
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils are not installed");
    }

    // Columns are character cells: runs written at columns and after zone moves stand where
    // the characters of a full line of the same size stand.
    void columnsAreCharacterCells_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("8") << 8 << false;
        QTest::newRow("10") << 10 << false;
        QTest::newRow("12 bold") << 12 << true;
    }
    void columnsAreCharacterCells() {
        QFETCH(int, points);
        QFETCH(bool, bold);
        const QString file = path("columns.pdf");
        const QString ruler = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ");
        writePdf(file, [&](ReportWriter& r) {
            r.setFont(points, bold);
            r.printText(ruler);
            r.endLine();
            r.printText(QStringLiteral("a"));
            r.nextZone();
            r.printText(QStringLiteral("oX")); // column 14
            r.nextZone();
            r.printNumber(7); // " 7 " from column 28
            r.nextZone();
            r.printDate(); // column 42
            r.endLine();
            r.endDocument();
        });
        const QStringList lines = pdfPages(file).value(0).split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('|'))));
        const int start = int(lines[0].indexOf(ruler));
        QVERIFY(start >= 0);
        const QString second = lines[1];
        QCOMPARE(second.indexOf(QLatin1Char('a')), start);
        QCOMPARE(second.indexOf(QStringLiteral("oX")), start + 14);
        QCOMPARE(second.indexOf(QLatin1Char('7')), start + 29);
        QCOMPARE(second.indexOf(QStringLiteral("13/12/2026")), start + 42);
    }

    // Every document is a page of its own, in order; ending the last one leaves no blank page,
    // and a document with nothing in it makes none.
    void documentsArePages() {
        const QString file = path("documents.pdf");
        writePdf(file, [](ReportWriter& r) {
            for (const char* text : {"first", "second", "third"}) {
                r.setFont(10);
                r.printText(QLatin1String(text));
                r.endLine();
                r.drawLogo();
                r.endDocument();
                r.endDocument();
            }
        });
        QCOMPARE(pdfPageCount(file), 3);
        const QStringList pages = pdfPages(file);
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[0].trimmed(), QStringLiteral("first"));
        QCOMPARE(pages[2].trimmed(), QStringLiteral("third"));
    }

    // A line longer than the page is cut at its right edge and never wraps into the next line;
    // lines past the bottom edge go on to another page instead of being lost.
    void textNeverWrapsNorFallsOffThePage() {
        const QString file = path("long.pdf");
        writePdf(file, [](ReportWriter& r) {
            r.setFont(12);
            r.printText(QString(300, u'W'));
            r.endLine();
            r.printText(QStringLiteral("next"));
            r.endLine();
            for (int i = 0; i < 150; ++i) {
                r.printText(QStringLiteral("line %1").arg(i));
                r.endLine();
            }
            r.endDocument();
        });
        const QStringList pages = pdfPages(file);
        QCOMPARE(pages.size(), 3);
        const QStringList lines = pages[0].split(QLatin1Char('\n'));
        const QString wide = lines.value(0).trimmed();
        QVERIFY(wide.size() > 60 && wide.size() < 300);
        QCOMPARE(wide, QString(wide.size(), u'W'));
        QCOMPARE(lines.value(1).trimmed(), QStringLiteral("next"));
        QVERIFY(pages[2].contains(QStringLiteral("line 149")));
    }

    // Rules of underscores and blanks are not painted glyph by glyph, but the paper shows what
    // the glyphs would: the same page painted character by character with the report's faces
    // comes out the same to the pixel (bar edges aside, a handful of grey pixels).
    void rulesAndBlanksLookAsTheirCharacters_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("10 pt") << 10 << false;
        QTest::newRow("15 pt bold") << 15 << true;
    }
    void rulesAndBlanksLookAsTheirCharacters() {
        QFETCH(int, points);
        QFETCH(bool, bold);
        const QStringList lines = {QStringLiteral(" ") + QString(40, u'_'),
                                   QStringLiteral("  ab__cd  e_f _ g  ___ ") + QString(9, u'_'),
                                   QStringLiteral("x") + QString(200, u'_')}; // past the edge
        const QString ours = path("rules.pdf");
        writePdf(ours, [&](ReportWriter& r) {
            r.setFont(points, bold);
            for (const QString& line : lines) {
                r.setColour(ReportColour::Blue);
                r.printText(line);
                r.endLine();
            }
        });
        const QString glyphs = path("glyphs.pdf");
        {
            QPdfWriter pdf(glyphs);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
            // At the resolution the page was laid out for: the painted one's, or the 1200 dots
            // per inch the PDF writer lays out for (fonts measure a little differently at each).
            QFETCH_GLOBAL(bool, painted);
            pdf.setResolution(painted ? 600 : 1200);
            QPainter painter(&pdf);
            painter.setClipRect(QRect(0, 0, pdf.width(), pdf.height()));
            const QFont face = reportFont({points, bold, false});
            const QFontMetricsF metrics(face, &pdf);
            painter.setFont(face);
            painter.setPen(QColor(0, 0, 255));
            double top = 0;
            for (const QString& line : lines) {
                for (int i = 0; i < line.size(); ++i)
                    painter.drawText(QPointF(i * metrics.horizontalAdvance(QLatin1Char('M')),
                                             top + metrics.ascent()),
                                     line.mid(i, 1));
                top += metrics.lineSpacing();
            }
        }
        const auto raster = [&](const QString& file) {
            const QString prefix = file + QStringLiteral(".r");
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                               QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-H"),
                               QStringLiteral("400"), QStringLiteral("-singlefile"), file, prefix});
            return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        };
        const QImage a = raster(ours), b = raster(glyphs);
        QVERIFY(!a.isNull() && a.size() == b.size());
        // Inked pixels of one page with nothing like them within a pixel on the other: a glyph
        // and a filled bar are rasterised a little differently, but not a pixel apart.
        const auto inked = [](const QImage& image, int x, int y) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                return false;
            const QRgb p = image.pixel(x, y);
            return qBlue(p) > 150 && qRed(p) < 150;
        };
        const auto unmatched = [&](const QImage& one, const QImage& other, int* total) {
            int count = 0;
            for (int y = 0; y < one.height(); ++y)
                for (int x = 0; x < one.width(); ++x) {
                    if (!inked(one, x, y))
                        continue;
                    ++*total;
                    bool near = false;
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx)
                            near = inked(other, x + dx, y + dy);
                    count += !near;
                }
            return count;
        };
        int inkedOurs = 0, inkedGlyphs = 0;
        const int missing = unmatched(b, a, &inkedGlyphs);
        const int extra = unmatched(a, b, &inkedOurs);
        QVERIFY2(inkedGlyphs > 2000, qPrintable(QString::number(inkedGlyphs)));
        QVERIFY2(missing == 0 && extra == 0,
                 qPrintable(QStringLiteral("%1 missing, %2 extra of %3 inked pixels")
                                .arg(missing)
                                .arg(extra)
                                .arg(inkedGlyphs)));
    }

    // Letters beyond Latin print in their cells and keep the columns after them in place.
    void nonLatinTextKeepsTheColumns() {
        const QString file = path("greek.pdf");
        writePdf(file, [](ReportWriter& r) {
            r.setFont(10);
            r.printText(QStringLiteral("0123456789ABCDEFGH"));
            r.endLine();
            r.printText(QStringLiteral("Ωμέγα Straße"));
            r.nextZone();
            r.printText(QStringLiteral("X"));
            r.endLine();
            r.printText(QStringLiteral("鍵✓ door"));
            r.nextZone();
            r.printText(QStringLiteral("Y"));
            r.endLine();
            r.endDocument();
        });
        // pdftotext -layout guesses blanks from the widths of the letters around them, which
        // differ between faces; the words' boxes give their true places.
        const QList<PdfWord> words = pdfWords(file);
        QCOMPARE(words.size(), 8);
        QCOMPARE(words[1].text, QStringLiteral("Ωμέγα"));
        QCOMPARE(words[2].text, QStringLiteral("Straße"));
        QCOMPARE(words[3].text, QStringLiteral("X"));
        const double cell = (words[0].right - words[0].left) / 18;
        QVERIFY(qAbs(words[1].left - words[0].left) < 0.1);
        QVERIFY(qAbs(words[2].left - words[0].left - 6 * cell) < 0.1);
        QVERIFY(qAbs(words[3].left - words[0].left - 14 * cell) < 0.1);
        // Letters from another face (a wider one) stand each in a cell of their own.
        QCOMPARE(words[5].text, QStringLiteral("✓"));
        QCOMPARE(words[6].text, QStringLiteral("door"));
        QCOMPARE(words[7].text, QStringLiteral("Y"));
        QVERIFY(qAbs(words[5].left - words[0].left - cell) < 0.1);
        QVERIFY(qAbs(words[6].left - words[0].left - 3 * cell) < 0.1);
        QVERIFY(qAbs(words[7].left - words[0].left - 14 * cell) < 0.1);
    }

    // The page print's colours reach the paper, and the logo sits in the page's top-left
    // corner without moving the text.
    void coloursAndLogo() {
        const QString file = path("colours.pdf");
        writePdf(file, [](ReportWriter& r) {
            r.setFont(15, true);
            r.setColour(ReportColour::Green);
            r.printText(QString(20, QChar(0x2588))); // full blocks: solid colour to look for
            r.endLine();
            r.setColour(ReportColour::Blue);
            r.printText(QString(20, QChar(0x2588)));
            r.endLine();
            r.drawLogo();
            r.endDocument();
        });
        const QString prefix = path("colours");
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                           QStringLiteral("-singlefile"), file, prefix});
        const QImage page(prefix + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        int green = 0, blue = 0, brass = 0;
        for (int y = 0; y < page.height() / 4; ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                green += c.green() > 100 && c.red() < 60 && c.blue() < 60;
                blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
                brass += c.red() > 150 && c.green() > 100 && c.blue() < 90 && x < page.width() / 4;
            }
        QVERIFY(green > 50);
        QVERIFY(blue > 50);
        QVERIFY(brass > 20);
    }

    // A file the device did not take whole is never said to be written.
    void aFullDiskLeavesNoWholeFile_data() {
        QTest::addColumn<qint64>("room");
        QTest::newRow("nothing") << qint64(0);
        QTest::newRow("the header") << qint64(20);
        QTest::newRow("the page, not the fonts") << qint64(3000);
        QTest::newRow("all but the last byte") << qint64(-1);
    }
    void aFullDiskLeavesNoWholeFile() {
        QFETCH_GLOBAL(bool, painted);
        if (painted)
            QSKIP("a painter's device tells of its own failures");
        QFETCH(qint64, room);
        const auto write = [](QIODevice* device) {
            PdfReportWriter writer(device, kA4, QStringLiteral("d"));
            writer.setFont(10);
            writer.printText(QStringLiteral("A line of text"));
            writer.endLine();
            writer.drawLogo();
            writer.endDocument();
            return writer.finish();
        };
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        QVERIFY(write(&whole));
        FullDevice full(room < 0 ? whole.size() - 1 : room);
        QVERIFY(!write(&full));
    }

    // With no printer on the machine a report asks for a PDF file: a cancel prints nothing and
    // writes no report; a name gives one PDF with every document on the paper of Printer Setup.
    void reportGoesToPdfWhenThereIsNoPrinter() {
        if (!QPrinterInfo::defaultPrinter().isNull() ||
            !QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        for (const char* left : {"doors.pdf", "keys.mdb"}) // by the run with the other backend
            QFile::remove(path(left));
        ScriptedPrompter prompter;
        QtProgramPrinter desktop(prompter);
        bool written = false;
        QVERIFY(!desktop.printReport(QStringLiteral("Doors by Key"), QStringLiteral("d"),
                                     [&](ReportWriter&) { written = true; }));
        QVERIFY(!written);
        QCOMPARE(prompter.fileTitles, QStringList{QStringLiteral("Save the Printout as PDF")});

        QSettings().setValue(QLatin1String(kPrinterPaperSetting), QStringLiteral("A5"));
        QSettings().setValue(QLatin1String(kPrinterOrientationSetting),
                             QStringLiteral("landscape"));
        prompter.fileNames << path("doors");
        QVERIFY(desktop.printReport(QStringLiteral("Doors by Key"), QStringLiteral("d"),
                                    [](ReportWriter& report) {
                                        for (int page = 0; page < 2; ++page) {
                                            report.printText(QStringLiteral("page"));
                                            report.endDocument();
                                        }
                                        report.printText(QStringLiteral("left open"));
                                    }));
        QSettings().clear();
        QCOMPARE(pdfPageCount(path("doors.pdf")), 3);
        QCOMPARE(pdfPageSize(path("doors.pdf")), QStringLiteral("595 x 420 pts (A5)"));
        QVERIFY(pdfPages(path("doors.pdf")).value(2).contains(QStringLiteral("left open")));
        // Readable by its owner only.
        QCOMPARE(QFileInfo(path("doors.pdf")).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // The name typed without its suffix names a file that exists: asked before replacing;
        // No writes nothing.
        prompter.fileNames << path("doors");
        prompter.script = {PromptAnswer::No};
        QVERIFY(!desktop.printReport(QStringLiteral("Doors by Key"), QStringLiteral("d"),
                                     [](ReportWriter& report) {
                                         report.printText(QStringLiteral("other"));
                                         report.endDocument();
                                     }));
        QCOMPARE(prompter.asked.size(), 1);
        QVERIFY(prompter.asked[0].text.endsWith(QStringLiteral("already exists. Do you want to "
                                                               "replace it?")));
        QCOMPARE(pdfPageCount(path("doors.pdf")), 3);
        prompter.asked.clear();

        // A database is never written over, whatever the dialog confirmed.
        const QByteArray database = QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'x');
        {
            QFile file(path("keys.mdb"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(database);
        }
        prompter.fileNames << path("keys.mdb");
        prompter.script = {PromptAnswer::Ok};
        QVERIFY(!desktop.printReport(QStringLiteral("Doors by Key"), QStringLiteral("d"),
                                     [](ReportWriter& report) {
                                         report.printText(QStringLiteral("other"));
                                         report.endDocument();
                                     }));
        QCOMPARE(prompter.asked.size(), 1);
        QVERIFY(prompter.asked[0].text.contains(QStringLiteral("that is a database")));
        {
            QFile file(path("keys.mdb"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), database);
        }
        prompter.asked.clear();

        // A file that cannot be written is said, not swallowed.
        prompter.fileNames << path("missing/folder/doors.pdf");
        QVERIFY(!desktop.printReport(QStringLiteral("Doors by Key"), QStringLiteral("d"),
                                     [](ReportWriter& report) {
                                         report.printText(QStringLiteral("page"));
                                         report.endDocument();
                                     }));
        QCOMPARE(prompter.asked.size(), 1);
        QVERIFY(prompter.asked[0].text.contains(QStringLiteral("could not be opened")));

        // A report that fails half-way leaves no file behind.
        prompter.fileNames << path("failed.pdf");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 desktop.printReport(QStringLiteral("Doors by Key"),
                                                     QStringLiteral("d"), [](ReportWriter& report) {
                                                         report.printText(QStringLiteral("page"));
                                                         report.endDocument();
                                                         throw std::runtime_error("read failed");
                                                     }));
        QVERIFY(!QFile::exists(path("failed.pdf")));
    }

    // A report that takes longer than a moment shows its progress with Cancel. Cancel (the
    // button or Escape) stops the report at its next check and prints nothing at all; a report
    // left to finish is printed whole, and the progress goes away with it.
    void longReportShowsProgressAndCancelPrintsNothing_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel button") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("left to finish") << QString();
    }
    void longReportShowsProgressAndCancelPrintsNothing() {
        if (!QPrinterInfo::defaultPrinter().isNull() ||
            !QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        QFETCH(QString, answer);
        ScriptedPrompter prompter;
        QtProgramPrinter desktop(prompter);
        const QString file =
            dir_.filePath(QStringLiteral("long-") + QString::number(qHash(answer)));
        QFile::remove(file + QStringLiteral(".pdf"));
        prompter.fileNames << file;

        QString label;
        bool modal = false;
        QTimer watcher;
        watcher.setInterval(20);
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress || !label.isEmpty())
                return;
            label = progress->labelText();
            modal = progress->isModal();
            if (answer == QLatin1String("button")) {
                auto* cancel = progress->findChild<QPushButton*>();
                QVERIFY(cancel);
                QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
                cancel->click();
            } else if (answer == QLatin1String("escape")) {
                QTest::keyClick(progress, Qt::Key_Escape);
            }
        });
        watcher.start();

        // About two seconds of pages unless it is cancelled.
        constexpr int kPages = 200;
        int written = 0;
        const bool printed = desktop.printReport(
            QStringLiteral("Doors by Key"), QStringLiteral("d"), [&](ReportWriter& report) {
                for (; written < kPages; ++written) {
                    if (report.cancelled())
                        return;
                    report.printText(QStringLiteral("page %1").arg(written + 1));
                    report.endDocument();
                    QTest::qSleep(10);
                }
            });
        watcher.stop();

        QCOMPARE(label, QStringLiteral("Preparing Doors by Key for printing..."));
        QVERIFY(modal);
        QVERIFY(!QApplication::activeModalWidget()); // the progress is gone
        if (answer.isEmpty()) {
            QVERIFY(printed);
            QCOMPARE(written, kPages);
            QCOMPARE(pdfPageCount(file + QStringLiteral(".pdf")), kPages);
        } else {
            QVERIFY(!printed);
            QVERIFY(written < kPages);
            QVERIFY(!QFile::exists(file + QStringLiteral(".pdf")));
        }
        QVERIFY(prompter.asked.isEmpty());
    }

    // Printer Setup's choice is remembered and given back to every later printout.
    void printerSetupIsRemembered() {
        QPrinter chosen(QPrinter::HighResolution);
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setPageSize(QPageSize(QPageSize::Letter));
        chosen.setPageOrientation(QPageLayout::Landscape);
        rememberPrinterSetup(chosen);
        QPrinter later(QPrinter::HighResolution);
        later.setOutputFormat(QPrinter::PdfFormat);
        later.setPageSize(QPageSize(QPageSize::A4));
        applyPrinterSetup(later);
        QCOMPARE(later.pageLayout().pageSize().id(), QPageSize::Letter);
        QCOMPARE(later.pageLayout().orientation(), QPageLayout::Landscape);
        QSettings().clear();
    }

    // Printer Setup remembers what the user accepts in the platform's dialog, for the user and
    // outside the database; a cancel remembers nothing.
    void printerSetupDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void printerSetupDialog() {
        QFETCH(bool, accept);
        QSettings().clear();
        QString title;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            title = dialog->windowTitle();
            if (accept)
                qobject_cast<QDialog*>(dialog)->accept();
            else
                qobject_cast<QDialog*>(dialog)->reject();
        });
        QCOMPARE(runPrinterSetup(nullptr), accept);
        QCOMPARE(title, QStringLiteral("Printer Setup"));
        const QSettings settings;
        QCOMPARE(settings.contains(QLatin1String(kPrinterPaperSetting)), accept);
        QCOMPARE(settings.contains(QLatin1String(kPrinterOrientationSetting)), accept);
        QSettings().clear();
    }

    // The recorder the window tests read: what a window printed is kept, under the document
    // name and date it printed the report with.
    void recordingPrinterKeepsTheReport() {
        RecordingPrinter printer;
        QVERIFY(printer.printReport(QStringLiteral("Keys by User"), QStringLiteral("13/12/2026"),
                                    [](ReportWriter& report) {
                                        report.setColour(ReportColour::Blue);
                                        report.printText(QStringLiteral("A"));
                                        report.drawLogo();
                                        report.printDate();
                                        report.endDocument();
                                    }));
        QCOMPARE(printer.reports.size(), size_t(1));
        QCOMPARE(printer.reportNames, QStringList{QStringLiteral("Keys by User")});
        QCOMPARE(printer.reports[0]->text(), QStringLiteral("A13/12/2026\n\f"));
        QVERIFY(printer.reports[0]->documents()[0].logo);
        QCOMPARE(printer.reports[0]->documents()[0].lines[0].runs[0].colour, ReportColour::Blue);
        printer.accepts = false;
        bool written = false;
        QVERIFY(!printer.printReport(QStringLiteral("x"), QStringLiteral("d"),
                                     [&](ReportWriter&) { written = true; }));
        QVERIFY(!written);
    }
};

BRASSMARK_TEST_MAIN(TestPrinterReportWriter)

#include "tst_printerreportwriter.moc"
