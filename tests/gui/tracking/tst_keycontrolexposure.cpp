#include "create/GenerateSystem.h"
#include "keysystem/OpenKeySystem.h"
#include "reports/ExposureReport.h"
#include "support/Fakes.h"
#include "support/ReportRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/ExposureWindow.h"
#include "tracking/KeyControlWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace brassmark;
using namespace brassmark::test;

// Exposure in the key control window: the lost key report of the key in the Key box, shown as
// it prints, and printed from there; on a generated 6-pin system where A1 keys door D1.
class TestFrmKeyControlExposure : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    int system_ = 0;

    // The report as the text backend writes it, page breaks shown as the window shows them.
    QString expectedReport(bool withPinning) {
        TextReportWriter out(reportDate(clock_.today()));
        writeExposureReport(out, findExposure(temp_->db(), system_, QStringLiteral("A1")),
                            state_.applicationTitle, withPinning);
        return out.text().replace(QLatin1Char('\f'), QString(80, u'-') + QLatin1Char('\n'));
    }

private Q_SLOTS:
    void initTestCase() {
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        system_ = generateSystem(temp_->db(), entries);
        auto open = OpenKeySystem::load(temp_->db(), system_);
        open->fillPage(1, true);
        QCOMPARE(open->saveKeyInfo(0, 1, {QStringLiteral("A1"), {}, {}}, true),
                 OpenKeySystem::SaveOutcome::Saved);
        addDoor(temp_->db(), system_, QStringLiteral("D1"), QStringLiteral("A1"),
                QStringLiteral("Oak"));
    }
    void init() {
        state_ = AppState{};
        state_.currentSystem = system_;
        state_.permissions = Permissions::all();
        prompter_ = ScriptedPrompter{};
        printer_.reports.clear();
        printer_.reportNames.clear();
    }

    // The report on screen is the printed report, column for column; without the right to
    // read key cuts both leave the cuts and pins out. Print puts that report on the printer.
    void exposureIsShownAndPrinted_data() {
        QTest::addColumn<bool>("readCuts");
        QTest::newRow("with pinning") << true;
        QTest::newRow("without key cuts") << false;
    }
    void exposureIsShownAndPrinted() {
        QFETCH(bool, readCuts);
        state_.permissions.readPrintPinning = readCuts;
        KeyControlWindow window(temp_->db(), state_, services(), QStringLiteral("A1"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString shown, title;
        bool monospaced = false;
        QTimer::singleShot(0, this, [&] {
            auto* view = qobject_cast<ExposureWindow*>(QApplication::activeModalWidget());
            QVERIFY(view);
            title = view->windowTitle();
            shown = view->reportText();
            monospaced =
                QFontInfo(view->findChild<QPlainTextEdit*>(QStringLiteral("txtReport"))->font())
                    .fixedPitch();
            view->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
            view->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        });
        window.findChild<QPushButton*>(QStringLiteral("cmdExposure"))->click();

        QCOMPARE(title, QStringLiteral("Brassmark - Lost Key Exposure"));
        const QString expected = expectedReport(readCuts);
        QCOMPARE(shown, expected);
        QVERIFY(shown.contains(QStringLiteral("D1")));
        QCOMPARE(shown.contains(QStringLiteral("cuts 010105")), readCuts);
        QCOMPARE(shown.contains(QStringLiteral("Top Pins")), readCuts);
        QVERIFY(monospaced);
        QCOMPARE(printer_.reportNames, QStringList{QStringLiteral("Lost Key Exposure")});
        QCOMPARE(printer_.reports.front()->text().replace(QLatin1Char('\f'),
                                                          QString(80, u'-') + QLatin1Char('\n')),
                 expected);
        QVERIFY(prompter_.texts().isEmpty());
    }

    // Exposure needs Run Reports and a key; a key the system does not have is said.
    void exposureNeedsAReportRightAndAKey() {
        state_.permissions.runReports = false;
        {
            KeyControlWindow window(temp_->db(), state_, services(), QStringLiteral("A1"));
            QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdExposure"))->isEnabled());
        }
        state_.permissions.runReports = true;
        KeyControlWindow window(temp_->db(), state_, services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        prompter_.script = {PromptAnswer::Ok, PromptAnswer::Ok};
        window.findChild<QPushButton*>(QStringLiteral("cmdExposure"))->click();
        window.findChild<QLineEdit*>(QStringLiteral("txtKey"))->setText(QStringLiteral("ZZ9"));
        window.findChild<QPushButton*>(QStringLiteral("cmdExposure"))->click();
        QCOMPARE(prompter_.texts().size(), 2);
        QCOMPARE(prompter_.texts().front(),
                 QStringLiteral("Please type or choose the lost key first."));
        QVERIFY(prompter_.texts().back().contains(QStringLiteral("ZZ9")));
        QVERIFY(printer_.reports.empty());
    }
};

BRASSMARK_TEST_MAIN(TestFrmKeyControlExposure)
#include "tst_keycontrolexposure.moc"
