#include "reports/KeyIssueChart.h"
#include "reports/KeyListChart.h"
#include "reports/PagePrint.h"
#include "reports/PdfReportWriter.h"
#include "reports/PrinterReportWriter.h"
#include "support/KeyUserRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The pages of a PDF as pdftotext -layout lays them out, each as its lines.
QList<QStringList> pdfPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QList<QStringList> pages;
    const QStringList texts =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            pages << text.split(QLatin1Char('\n'));
    return pages;
}

// The left edge, in points, of the first word of the page that begins with the text; -1 when
// there is none. pdftotext -layout guesses blanks, so columns are compared by position.
double leftOf(const QString& path, int page, const QString& text) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                   QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (const QRegularExpressionMatch& match :
         word.globalMatch(QString::fromUtf8(process.readAllStandardOutput())))
        if (match.captured(2).startsWith(text))
            return match.captured(1).toDouble();
    return -1;
}

// The first line of the page that holds the text, or a null string.
QString lineWith(const QStringList& page, const QString& text) {
    for (const QString& line : page)
        if (line.contains(text))
            return line;
    return {};
}

} // namespace

// Runs on a file only: about how the pages are laid out; the rows these reports read come from a
// server in tst_keylistchart's and tst_keyissuechart's server runs.

// The page print, key list and key issue charts on paper (a PDF painted as on a printer, and
// one written by the program's own PDF writer), read back as text: the columns the text
// recorder checks stand under one another on the page too.
class tst_reportpdfs : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TempDatabase> temp_;

    QList<QStringList> printed(const char* name, const std::function<void(ReportWriter&)>& report) {
        QFETCH_GLOBAL(bool, painted);
        const QString path = dir_.filePath(QLatin1String(name));
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        if (painted) {
            auto pdf = std::make_unique<QPdfWriter>(path);
            pdf->setPageLayout(a4);
            pdf->setResolution(600);
            PrinterReportWriter writer(std::move(pdf), QStringLiteral("13/12/2026"));
            report(writer);
        } else {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return {};
            PdfReportWriter writer(&file, a4, QStringLiteral("13/12/2026"));
            report(writer);
            if (!writer.finish())
                return {};
        }
        return pdfPages(path);
    }

private Q_SLOTS:
    void initTestCase_data() {
        QTest::addColumn<bool>("painted");
        QTest::newRow("painted") << true;
        QTest::newRow("written") << false;
    }

    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils are not installed");
        temp_ = std::make_unique<TempDatabase>();
        temp_->db().exec(QStringLiteral("INSERT INTO KeySystem (SystemId, SystemName) VALUES (1, "
                                        "'Town Hall')"));
        for (int i = 1; i <= 30; ++i)
            insertKey(temp_->db(), 1, i, 0, QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("Door %1").arg(i), QStringLiteral("Sales"));
        insertUnit(temp_->db(), 1, 1, QStringLiteral("7"), QStringLiteral("K01"));
    }

    void pagePrint() {
        PageCells cells;
        const auto set = [&](int cell, const char* label, const char* cuts) {
            cells[size_t(cell)].label = QString::fromLatin1(label).leftJustified(20);
            cells[size_t(cell)].cuts = QString::fromLatin1(cuts);
        };
        set(107, "GM", "654321 ");
        set(106, "SM", "654323 ");
        set(105, "GR", "654325 ");
        set(104, "PM", "654341 ");
        set(0, "A1", "010103 ");
        set(20, "A2", "012103 ");
        const auto pages = printed("page.pdf", [&](ReportWriter& w) {
            printPage(w, {cells, 1, QStringLiteral("Town Hall"), QStringLiteral("1 High Street"),
                          QStringLiteral("Schlage"), 6, QStringLiteral("Brassmark for Acme")});
        });
        QCOMPARE(pages.size(), 2);
        QVERIFY(!lineWith(pages[0], QStringLiteral("Page View for Page 1")).isNull());
        // A key's top pins stand over its bottom pins: label and cuts lines are equally wide.
        const QString path = dir_.filePath(QStringLiteral("page.pdf"));
        const auto at = [&](const char* text) { return leftOf(path, 2, QLatin1String(text)); };
        QVERIFY(at("A1") > 0);
        QCOMPARE(at("A1"), at("010103"));
        QCOMPARE(at("A2"), at("012103"));
    }

    void keyListChart() {
        const auto pages = printed("keylist.pdf", [&](ReportWriter& w) {
            printKeyListChart(w, temp_->db(), 1, QStringLiteral("Brassmark for Acme"));
        });
        QCOMPARE(pages.size(), 2);
        const QString path = dir_.filePath(QStringLiteral("keylist.pdf"));
        const auto at = [&](const char* text) { return leftOf(path, 1, QLatin1String(text)); };
        QVERIFY(at("Department") > 0);
        QCOMPARE(at("Sales"), at("Department"));
        QCOMPARE(at("Door"), at("Description"));
        QVERIFY(!lineWith(pages[1], QStringLiteral("Page # 2")).isNull());
    }

    void keyIssueChart() {
        const auto pages = printed("keyissue.pdf", [&](ReportWriter& w) {
            printKeyIssueCharts(w, temp_->db(), 1, QStringLiteral("Brassmark for Acme"),
                                {QStringLiteral("K01         ")});
        });
        QCOMPARE(pages.size(), 1);
        QVERIFY(
            !lineWith(pages[0], QStringLiteral("Key Issue Chart - Town Hall - Key K01")).isNull());
        QCOMPARE(lineWith(pages[0], QStringLiteral("7")).trimmed(), QStringLiteral("7"));
    }
};

BRASSMARK_TEST_MAIN(tst_reportpdfs)
#include "tst_reportpdfs.moc"
