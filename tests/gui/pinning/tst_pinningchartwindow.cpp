/*
 * Tests the pinning chart dialog that showPinningChart opens. A zero-interval single-shot timer is
 * started before each call, and its timeout runs look once an event loop turns. look copies every
 * label's text and visibility into a Seen snapshot, runs the optional whileOpen_ hook, then closes
 * the dialog. Each test starts with a fresh temporary database holding a "Schlage" brand and
 * twenty numbered pin sizes, full permissions, and fresh scripted prompter, help and printer
 * fakes. Expected sizes are built from expected digits, so one table row checks both digits and
 * sizes. The PDF tests call paintImageOnPage and QtProgramPrinter directly, with no chart.
 */
#include "pinning/PinSizes.h"
#include "pinning/PinningChartWindow.h"
#include "platform/Activity.h"
#include "platform/Printer.h"
#include "platform/QtProgramPrinter.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The four digit rows a chart may have. look counts a row as absent when its column-0 label does
// not exist, which is how a standard chart's missing driver and control rows show up.
const QStringList kRows{QStringLiteral("lblDrivePins"), QStringLiteral("lblControlPins"),
                        QStringLiteral("lblTopPins"), QStringLiteral("lblBottomPins")};
const QStringList kSizeRows{QStringLiteral("lblTop"), QStringLiteral("lblBot")};

// Builds the object name of one column's label, e.g. indexed("lblTopPins", 2) gives
// "lblTopPins(2)". Seen and every test find labels through this pattern.
QString indexed(const QString& name, int index) {
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

// Bottom pin d of the test brand is ".10d" long, top pin d ".20d".
QStringList numberedSizes() {
    // Twenty entries in order: bottom pins 0–9 first, then top pins 0–9. So index 2 is bottom pin
    // 2's ".102", the entry sizesOfTheBrandNow overwrites.
    QStringList sizes;
    for (int d = 0; d <= 9; ++d)
        sizes << QStringLiteral(".10%1").arg(d);
    for (int d = 0; d <= 9; ++d)
        sizes << QStringLiteral(".20%1").arg(d);
    return sizes;
}

// The sizes the test brand gives the pin numbers of a row, one per pin.
QStringList sizesOf(const QString& pins, const QString& prefix) {
    // One size per character, e.g. sizesOf("250321", ".10") gives ".102", ".105", ".100", ".103",
    // ".102", ".101". Paired with numberedSizes, this lets a row's expected sizes follow from its
    // expected digits.
    QStringList sizes;
    for (const QChar pin : pins)
        sizes << prefix + pin;
    return sizes;
}

// What a chart window showed while it was open.
struct Seen {
    // Stays false unless look found an active modal dialog, so it tells whether the chart opened
    // at all.
    bool shown = false;
    QString name;
    QString title;
    QMap<QString, QString> texts; // every label, by name
    QMap<QString, bool> visible;  // every label, by name
    QStringList absent;           // rows the window does not have
    // The dialog's frame and the available geometry of its screen, compared by placement.
    QRect frame;
    QRect screen;

    // The characters of a row's visible labels, left to right.
    QString row(const QString& base) const {
        // Walks all kMaxPins columns and joins the text of the visible ones. A label missing from
        // the map counts as hidden, so an absent row gives an empty string.
        QString text;
        for (int i = 0; i < kMaxPins; ++i)
            if (visible.value(indexed(base, i)))
                text += texts.value(indexed(base, i));
        return text;
    }
    int visibleCount(const QString& base) const {
        // Counts visible columns among kMaxPins. Missing labels count as not visible, so an absent
        // row counts 0.
        int count = 0;
        for (int i = 0; i < kMaxPins; ++i)
            count += visible.value(indexed(base, i)) ? 1 : 0;
        return count;
    }
    QStringList sizes(const QString& base, int from, int to) const {
        QStringList all;
        for (int i = from; i < to; ++i)
            all << texts.value(indexed(base, i), QStringLiteral("<none>"));
        return all;
    }
};

// True when every pixel in area is exactly white. The loops include bottom() and right(), matching
// QRect's inclusive edges. An empty area yields true.
bool allWhite(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return false;
    return true;
}

} // namespace

// The pinning chart windows, opened as the main window's Pinning button opens them.
class TestPinningChart : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Single-shot, zero interval, set up in initTestCase. Its timeout calls look, so the chart is
    // inspected from within the event loop that runs while showPinningChart is still in progress.
    QTimer closer_;
    // Optional per-test action on the open chart, run after the snapshot and before closing. init
    // resets it to null, so a lambda capturing a finished test's locals is never called.
    std::function<void(QDialog&)> whileOpen_;
    // Snapshot of the latest chart; pin clears it first, so a chart that never opens leaves shown
    // false.
    Seen seen_;

    // Fixed name and address, which chartOfTheSystemsKind expects on the labels. The master key is
    // the first pins digits of "6543210", e.g. "654321" for 6 pins. Only IC-core and angled-cut
    // systems get special cuts, cut to the same length.
    static OpenSystemHeader header(SystemType type = SystemType::Standard, int pins = 6) {
        OpenSystemHeader h;
        h.systemId = 1;
        h.name = QStringLiteral("Town Hall");
        h.address = QStringLiteral("1 High Street");
        h.lockBrand = QStringLiteral("SCHLAGE"); // the brand row is "Schlage"
        h.pins = pins;
        h.numberOfPins = QString::number(pins);
        h.masterKey = QStringLiteral("6543210").left(pins);
        h.type = type;
        if (type == SystemType::IcCore)
            h.specialCuts = QStringLiteral("2031529").left(pins);
        else if (type == SystemType::AngledCut)
            h.specialCuts = QStringLiteral("ABCDEFG").left(pins);
        return h;
    }
    // Key ID defaults to "A1". Department and description are fixed values the label checks
    // compare against.
    static PinningRequest request(const QString& cuts,
                                  const QString& keyId = QStringLiteral("A1")) {
        return {keyId, cuts, QStringLiteral("FACILITIES"),
                QStringLiteral("Main entrance and the two side doors")};
    }

    // Opens the chart as the main window does; while it is open the test looks at it (and does
    // what whileOpen_ says), then closes it by its close box.
    bool pin(const OpenSystemHeader& system, const PinningRequest& req, QWidget* owner = nullptr) {
        seen_ = Seen{};
        // Started before the call so its timeout can fire in whatever event loop the call runs. If
        // no modal dialog is active then, look returns without recording.
        closer_.start();
        const bool charted = showPinningChart(owner, temp_->db(), state_, services(), system, req);
        // Stopping here keeps a timeout that never fired, because no chart opened, from running
        // look later in the test.
        closer_.stop();
        return charted;
    }
    void look() {
        // A modal widget that is not a QDialog, or no modal widget, leaves seen_ untouched, so
        // shown stays false.
        auto* chart = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!chart)
            return;
        seen_.shown = true;
        seen_.name = chart->objectName();
        seen_.title = chart->windowTitle();
        // Records every QLabel child, hidden ones included, keyed by object name; a later label
        // with the same name would overwrite an earlier one.
        for (QLabel* label : chart->findChildren<QLabel*>()) {
            seen_.texts.insert(label->objectName(), label->text());
            seen_.visible.insert(label->objectName(), label->isVisible());
        }
        // Absence means column 0's label does not exist, unlike a row whose labels exist but are
        // hidden.
        for (const QString& row : kRows)
            if (!chart->findChild<QLabel*>(indexed(row, 0)))
                seen_.absent << row;
        seen_.frame = chart->frameGeometry();
        seen_.screen = chart->screen()->availableGeometry();
        // Runs after the snapshot, so clicks in the hook do not change what was recorded, and the
        // hook may add its own entries to seen_.
        if (whileOpen_)
            whileOpen_(*chart);
        // Closing the dialog ends its modal loop, letting showPinningChart return to pin.
        chart->close();
    }

private Q_SLOTS:
    void initTestCase() {
        // Configured once for the whole run; pin only starts and stops it.
        closer_.setSingleShot(true);
        closer_.setInterval(0);
        connect(&closer_, &QTimer::timeout, this, &TestPinningChart::look);
    }
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        // The brand is saved as "Schlage" while header uses "SCHLAGE", so charting the default
        // system needs a lookup that ignores case.
        addBrand(temp_->db(), QStringLiteral("Schlage"));
        savePinSizes(temp_->db(), QStringLiteral("Schlage"), numberedSizes());
        state_ = AppState{};
        // Every permission granted, so a test that needs less revokes just the one it checks.
        state_.permissions = Permissions::all();
        prompter_ = ScriptedPrompter{};
        help_.contexts.clear();
        printer_.jobs.clear();
        printer_.accepts = true;
        whileOpen_ = nullptr;
    }
    void cleanup() {
        // Fails the test when the prompter's unexpected count is non-zero. This is checked before
        // the database is dropped.
        QCOMPARE(prompter_.unexpected, 0);
        temp_.reset();
    }

    // Each row gives system type, pin count, key cuts (digits plus a trailing space), the expected
    // dialog name and the expected digit rows. Empty driver and control mean the chart must lack
    // those two rows.
    void chartOfTheSystemsKind_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("pins");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        const int standard = int(SystemType::Standard);
        const int angled = int(SystemType::AngledCut);
        const int ic = int(SystemType::IcCore);
        QTest::newRow("standard, 6 pins") << standard << 6 << "270543 "
                                          << "frmPinningChart"
                                          << ""
                                          << ""
                                          << "424222"
                                          << "250321";
        // The angled-cut row expects exactly the standard row's output, though header gives it
        // letter special cuts.
        QTest::newRow("angled, 6 pins: angles take no part") << angled << 6 << "270543 "
                                                             << "frmPinningChart"
                                                             << ""
                                                             << ""
                                                             << "424222"
                                                             << "250321";
        // IC-core rows expect the frmPinningChartIC dialog with driver and control rows filled in.
        QTest::newRow("ic, 6 pins") << ic << 6 << "270543 "
                                    << "frmPinningChartIC"
                                    << "BDAC8B"
                                    << "6396B9"
                                    << "424222"
                                    << "250321";
        QTest::newRow("standard, 5 pins") << standard << 5 << "21043 "
                                          << "frmPinningChart"
                                          << ""
                                          << ""
                                          << "44411"
                                          << "21032";
        QTest::newRow("ic, 5 pins") << ic << 5 << "21043 "
                                    << "frmPinningChartIC"
                                    << "BDAC8"
                                    << "6597C"
                                    << "44411"
                                    << "21032";
        QTest::newRow("standard, 7 pins") << standard << 7 << "2705431 "
                                          << "frmPinningChart"
                                          << ""
                                          << ""
                                          << "4242221"
                                          << "2503210";
        QTest::newRow("ic, 7 pins") << ic << 7 << "2705431 "
                                    << "frmPinningChartIC"
                                    << "BDAC8B4"
                                    << "6396B9I"
                                    << "4242221"
                                    << "2503210";
    }
    void chartOfTheSystemsKind() {
        QFETCH(int, type);
        QFETCH(int, pins);
        QFETCH(QString, key);
        QFETCH(QString, window);
        QFETCH(QString, driver);
        QFETCH(QString, control);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        // The type travels through the data table as int and is cast back to SystemType here.
        QVERIFY(pin(header(SystemType(type), pins), request(key)));
        QVERIFY(seen_.shown);
        QCOMPARE(seen_.name, window);
        // The standard dialog's title is a fixed literal; the IC dialog's comes from
        // CorePinningChartWindow::caption().
        QCOMPARE(seen_.title, window == QLatin1String("frmPinningChart")
                                  ? QStringLiteral("Brassmark - Pinning Pattern")
                                  : CorePinningChartWindow::caption());
        // None of these keys trigger a warning, so no prompt may be asked.
        QVERIFY(prompter_.asked.isEmpty());

        QCOMPARE(seen_.texts.value(QStringLiteral("lblSystem")), QStringLiteral("Town Hall"));
        QCOMPARE(seen_.texts.value(QStringLiteral("lblAddress")), QStringLiteral("1 High Street"));
        QCOMPARE(seen_.texts.value(QStringLiteral("lblDepartment")), QStringLiteral("FACILITIES"));
        QCOMPARE(seen_.texts.value(QStringLiteral("lblDescription")),
                 QStringLiteral("Main entrance and the two side doors"));
        QCOMPARE(seen_.texts.value(QStringLiteral("lblKeyID")), QStringLiteral("A1"));

        // Only the key's chambers show; the columns beyond N stay hidden in every row.
        QCOMPARE(seen_.row(QStringLiteral("lblTopPins")), top);
        // row joins only visible labels, so these two checks also prove that hidden columns carry
        // no stray digits.
        QCOMPARE(seen_.row(QStringLiteral("lblBottomPins")), bottom);
        // Absent rows are skipped because their visibleCount would be 0 rather than pins.
        for (const QString& row : kRows)
            if (!seen_.absent.contains(row))
                QCOMPARE(seen_.visibleCount(row), pins);
        if (driver.isEmpty()) {
            // The order matches kRows, since look appends absent rows in that order.
            QCOMPARE(seen_.absent, (QStringList{QStringLiteral("lblDrivePins"),
                                                QStringLiteral("lblControlPins")}));
        } else {
            QVERIFY(seen_.absent.isEmpty());
            QCOMPARE(seen_.row(QStringLiteral("lblDrivePins")), driver);
            QCOMPARE(seen_.row(QStringLiteral("lblControlPins")), control);
        }

        // Under every pin its size; the size labels beyond N are empty.
        QCOMPARE(seen_.sizes(QStringLiteral("lblTop"), 0, pins),
                 sizesOf(top, QStringLiteral(".20")));
        // e.g. bottom "250321" must show ".102", ".105", ".100", ".103", ".102", ".101" under its
        // pins.
        QCOMPARE(seen_.sizes(QStringLiteral("lblBot"), 0, pins),
                 sizesOf(bottom, QStringLiteral(".10")));
        QCOMPARE(seen_.sizes(QStringLiteral("lblTop"), pins, kMaxPins),
                 QStringList(kMaxPins - pins, QString()));
        QCOMPARE(seen_.sizes(QStringLiteral("lblBot"), pins, kMaxPins),
                 QStringList(kMaxPins - pins, QString()));
    }

    // Centred across the screen, its top an eighth of the free height down.
    void placement() {
        // Expected left is screen.left + (screen.width − frame.width) / 2, and expected top is
        // screen.top + (screen.height − frame.height) / 8. Each allows one pixel for rounding.
        QVERIFY(pin(header(SystemType::IcCore), request(QStringLiteral("270543 "))));
        QVERIFY(seen_.shown);
        QVERIFY(qAbs(seen_.frame.left() - (seen_.screen.left() +
                                           (seen_.screen.width() - seen_.frame.width()) / 2)) <= 1);
        QVERIFY(qAbs(seen_.frame.top() -
                     (seen_.screen.top() + (seen_.screen.height() - seen_.frame.height()) / 8)) <=
                1);
        // The tallest chart, seven interchangeable-core columns, fits a 1366 x 768 laptop
        // screen (less a panel and the title bar).
        QVERIFY(pin(header(SystemType::IcCore, 7), request(QStringLiteral("2705431 "))));
        // 60 pixels of the 768 are left for the panel and title bar; the failure message prints
        // the actual frame size.
        QVERIFY2(seen_.frame.width() <= 1366 && seen_.frame.height() <= 768 - 60,
                 qPrintable(
                     QStringLiteral("%1 x %2").arg(seen_.frame.width()).arg(seen_.frame.height())));
    }

    // A 5-pin chart followed by a 7-pin one shows all seven columns again.
    void followingChartShowsItsOwnColumns() {
        // Order matters: the 5-pin chart runs first, so the 7-pin chart must show the two columns
        // the first one hid.
        QVERIFY(pin(header(SystemType::Standard, 5), request(QStringLiteral("21043 "))));
        QCOMPARE(seen_.visibleCount(QStringLiteral("lblTopPins")), 5);
        QVERIFY(pin(header(SystemType::Standard, 7), request(QStringLiteral("2705431 "))));
        QCOMPARE(seen_.visibleCount(QStringLiteral("lblTopPins")), 7);
        QCOMPARE(seen_.row(QStringLiteral("lblBottomPins")), QStringLiteral("2503210"));
    }

    // An unlabelled key that breaks the safety factor is not charted; a labelled one is.
    void safetyTest_data() {
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QString>("cuts");
        QTest::addColumn<bool>("charted");
        // The first three rows differ only in key ID: two spaces, one space and empty must all be
        // treated as unlabelled. The last two rows show that a label or unmarked cuts let the key
        // chart.
        QTest::newRow("two blanks, marked") << "  "
                                            << "010109*" << false;
        QTest::newRow("blank left by the key ID box, marked") << " "
                                                              << "010109*" << false;
        QTest::newRow("empty, marked") << ""
                                       << "010109*" << false;
        QTest::newRow("labelled, marked") << "B7"
                                          << "010109*" << true;
        QTest::newRow("unlabelled, not marked") << "  "
                                                << "010103 " << true;
    }
    void safetyTest() {
        QFETCH(QString, keyId);
        QFETCH(QString, cuts);
        QFETCH(bool, charted);
        // An Ok answer is scripted only where the refusal message is expected.
        if (!charted)
            prompter_.script = {PromptAnswer::Ok};
        QCOMPARE(pin(header(), request(cuts, keyId)), charted);
        QCOMPARE(seen_.shown, charted);
        QCOMPARE(prompter_.texts(),
                 charted ? QStringList()
                         : QStringList{QStringLiteral(
                               "This Pattern is Not Recomended due to Safety Factor limitation")});
        // The refusal offers a single Ok button, unlike the master-level warning.
        if (!charted)
            QCOMPARE(prompter_.asked[0].buttons, PromptButtons::Ok);
    }

    // The master-level warning asks OK or Cancel; OK charts the key, Cancel ends.
    void masterLevelWarning_data() {
        QTest::addColumn<QString>("cuts");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        // The first cuts equal the 6-pin master key "654321". The second differ from it only in
        // the first position. The Cancel row expects no chart, so its empty top and bottom are
        // never compared.
        QTest::newRow("master key, OK") << "654321 " << int(PromptAnswer::Ok) << "000000"
                                        << "654321";
        QTest::newRow("one cut shared, OK") << "254321 " << int(PromptAnswer::Ok) << "400000"
                                            << "254321";
        QTest::newRow("master key, Cancel") << "654321 " << int(PromptAnswer::Cancel) << ""
                                            << "";
    }
    void masterLevelWarning() {
        QFETCH(QString, cuts);
        QFETCH(int, answer);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        // A shown owner lets the test check it is visible after the call, whether the warning was
        // accepted or cancelled.
        QWidget owner;
        owner.show();
        prompter_.script = {PromptAnswer(answer)};
        const bool ok = PromptAnswer(answer) == PromptAnswer::Ok;
        QCOMPARE(pin(header(), request(cuts), &owner), ok);
        QCOMPARE(prompter_.texts(), QStringList{QStringLiteral(" This Key is a Master Level Key! "
                                                               "You should not key a cylinder to "
                                                               "this Pattern!")});
        QCOMPARE(prompter_.asked[0].buttons, PromptButtons::OkCancel);
        QCOMPARE(prompter_.asked[0].title, QString()); // the application title
        QCOMPARE(seen_.shown, ok);
        // The owner must be visible again even when Cancel meant no chart opened.
        QVERIFY(owner.isVisible());
        if (!ok)
            return;
        QCOMPARE(seen_.row(QStringLiteral("lblTopPins")), top);
        QCOMPARE(seen_.row(QStringLiteral("lblBottomPins")), bottom);
        // Columns 1–5 hold top pin 0 in both OK rows, so each shows ".200" from numberedSizes.
        QCOMPARE(seen_.sizes(QStringLiteral("lblTop"), 1, 6),
                 QStringList(5, QStringLiteral(".200")));
    }

    // The answer counts only for the warning just given.
    void cancelThenAnotherKey() {
        // Only one answer is scripted. The second key must chart without asking anything, so asked
        // stays at one.
        prompter_.script = {PromptAnswer::Cancel};
        QVERIFY(!pin(header(), request(QStringLiteral("654321 "))));
        QVERIFY(pin(header(), request(QStringLiteral("270543 "))));
        QVERIFY(seen_.shown);
        QCOMPARE(prompter_.asked.size(), 1);
    }

    void mainWindowHiddenWhileOpen() {
        QWidget owner;
        owner.show();
        bool ownerVisible = true;
        // Reads the owner's visibility while the chart is open. The test expects it hidden then
        // and visible again after pin returns.
        whileOpen_ = [&](QDialog&) { ownerVisible = owner.isVisible(); };
        QVERIFY(pin(header(), request(QStringLiteral("270543 ")), &owner));
        QVERIFY(seen_.shown);
        QVERIFY(!ownerVisible);
        QVERIFY(owner.isVisible());
    }

    // Without ReadPrintPinning nothing is computed, asked or shown.
    void needsReadPrintPinning() {
        // Only this permission is revoked; the key is the master key, which would otherwise
        // prompt.
        state_.permissions.readPrintPinning = false;
        QVERIFY(!pin(header(), request(QStringLiteral("654321 "))));
        QVERIFY(!seen_.shown);
        QVERIFY(prompter_.asked.isEmpty());
    }

    void emptyCellIsNotCharted() {
        // Key ID is a single space and the cuts are all zero. Nothing is charted and no prompt is
        // asked.
        QVERIFY(!pin(header(), request(QStringLiteral("0000000 "), QStringLiteral(" "))));
        QVERIFY(!seen_.shown);
        QVERIFY(prompter_.asked.isEmpty());
    }

    // A core whose stored control key is not one digit per pin cannot be pinned: the user is told
    // so, where before the button did nothing at all.
    void unusableControlKey_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("short") << "20315";
        QTest::newRow("empty") << "";
        QTest::newRow("letter") << "2031x2";
    }
    void unusableControlKey() {
        QFETCH(QString, control);
        OpenSystemHeader system = header(SystemType::IcCore);
        // Replaces the IC-core control digits that header gave with the row's unusable value.
        system.specialCuts = control;
        prompter_.script = {PromptAnswer::Ok};
        QVERIFY(!pin(system, request(QStringLiteral("270543 "))));
        QVERIFY(!seen_.shown);
        // The message says 6 because header defaults to 6 pins.
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("The control key of this system is not 6 digits; no "
                                            "chart can be worked out.")});
    }

    // The sizes are those stored for the system's brand when the chart opens.
    void sizesOfTheBrandNow_data() {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("bottomSize");
        QTest::newRow("other capitals") << "schlage"
                                        << ".999";
        QTest::newRow("no row for the brand") << "Yale"
                                              << "";
    }
    void sizesOfTheBrandNow() {
        QFETCH(QString, brand);
        QFETCH(QString, bottomSize);
        OpenSystemHeader system = header();
        system.lockBrand = brand;
        // The first chart opens with the original sizes, so the second opening must read the
        // changed ones rather than any kept earlier.
        QVERIFY(pin(system, request(QStringLiteral("270543 "))));
        QStringList changed = numberedSizes();
        // Bottom pin 2's size; the first bottom digit for "270543" is 2 (row "250321"), so
        // lblBot(0) should show ".999". For "Yale", no sizes exist and the label is empty.
        changed[2] = QStringLiteral(".999");
        savePinSizes(temp_->db(), QStringLiteral("Schlage"), changed);
        QVERIFY(pin(system, request(QStringLiteral("270543 "))));
        QCOMPARE(seen_.texts.value(QStringLiteral("lblBot(0)")), bottomSize);
        // The digit "4" still shows for an unknown brand, so the digits do not depend on stored
        // sizes.
        QCOMPARE(seen_.texts.value(QStringLiteral("lblTopPins(0)")), QStringLiteral("4"));
    }

    // Print sends the window's image, without its buttons, to the program's printer, and
    // only for a user who may run reports.
    void print_data() {
        QTest::addColumn<bool>("runReports");
        QTest::newRow("RunReports") << true;
        QTest::newRow("without RunReports") << false;
    }
    void print() {
        QFETCH(bool, runReports);
        state_.permissions.runReports = runReports;
        QSize windowSize;
        QList<QRect> buttonAreas;
        QRect digitArea;
        bool buttonsBack = false;
        QString confirmed;
        // Records button and first-digit areas in dialog coordinates before clicking Print, then
        // checks the OK button is visible again and reads the status label.
        whileOpen_ = [&](QDialog& chart) {
            windowSize = chart.size();
            for (const char* name : {"cmdHelp", "cmdPrint", "cmdOK"}) {
                const auto* b = chart.findChild<QPushButton*>(QLatin1String(name));
                buttonAreas << QRect(b->mapTo(&chart, QPoint(0, 0)), b->size());
            }
            const auto* digit = chart.findChild<QLabel*>(QStringLiteral("lblTopPins(0)"));
            digitArea = QRect(digit->mapTo(&chart, QPoint(0, 0)), digit->size());
            QTest::mouseClick(chart.findChild<QPushButton*>(QStringLiteral("cmdPrint")),
                              Qt::LeftButton);
            buttonsBack = chart.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isVisible();
            confirmed = chart.findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
        };
        QVERIFY(pin(header(SystemType::IcCore), request(QStringLiteral("270543 "))));
        QVERIFY(buttonsBack);
        if (!runReports) {
            QVERIFY(printer_.jobs.isEmpty());
            QCOMPARE(confirmed, QString());
            return;
        }
        QCOMPARE(printer_.jobs.size(), 1);
        const RecordingPrinter::Job& job = printer_.jobs[0];
        QCOMPARE(confirmed, job.documentName + QStringLiteral(" sent to the printer"));
        // Dividing by the device pixel ratio gives the image size in logical pixels, which must
        // equal the window's size.
        QCOMPARE(job.image.size() / job.image.devicePixelRatio(), windowSize);
        QVERIFY(job.documentName.contains(QStringLiteral("A1")));
        // Scales rectangles measured in logical pixels into the image's pixels before sampling.
        const QTransform toImage =
            QTransform::fromScale(job.image.devicePixelRatio(), job.image.devicePixelRatio());
        // White where each button was means the buttons were left out of the printed image.
        for (const QRect& area : buttonAreas)
            QVERIFY(allWhite(job.image, toImage.mapRect(area)));
        // A non-white first-digit area shows the printout is not just a blank page.
        QVERIFY(!allWhite(job.image, toImage.mapRect(digitArea))); // the chart itself is there
    }

    // The desktop printer's page: the image as wide as the page allows, from the top edge down,
    // in its own proportions; a page that cannot be written reports failure.
    void pdfPage() {
        QTemporaryDir dir;
        // A 300 × 200 black image, a 3:2 ratio that the page picture is checked against.
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
        QVERIFY(paintImageOnPage(pdf, image));
        QFile written(dir.filePath(QStringLiteral("chart.pdf")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A written PDF begins with the "%PDF-" header.
        QVERIFY(written.read(5) == "%PDF-");

        // Looked at as a picture of the page, when the system can draw PDF pages.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // pdftoppm is optional; without it only the file header is checked.
        if (!pdftoppm.isEmpty()) {
            QProcess render;
            // Renders the page at 20 dpi to one PNG; -singlefile names it "page" plus ".png".
            render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"),
                                    QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                    written.fileName(), dir.filePath(QStringLiteral("page"))});
            QVERIFY(render.waitForFinished(60000));
            const QImage page(dir.filePath(QStringLiteral("page.png")));
            QVERIFY(!page.isNull());
            QRect ink; // the dark part of the page
            // Grows the bounding box of every pixel darker than gray 64, which is where the black
            // image landed.
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 64)
                        ink |= QRect(x, y, 1, 1);
            // The printable area in pixels at the same 20 dpi, so it compares directly with the
            // rendered page.
            const QRect printable = pdf.pageLayout().paintRectPixels(20);
            QVERIFY(qAbs(ink.width() - printable.width()) <= 3);
            QVERIFY(qAbs(ink.top() - printable.top()) <= 2);
            // Checks height/width ≈ 2/3 within 9, e.g. ink 150 wide must be about 100 high.
            QVERIFY(qAbs(ink.height() * 3 - ink.width() * 2) <= 9);
        }

        QPrinter nowhere(QPrinter::HighResolution);
        nowhere.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the page cannot be written and paintImageOnPage must
        // report failure.
        nowhere.setOutputFileName(dir.filePath(QStringLiteral("missing/folder/chart.pdf")));
        QVERIFY(!paintImageOnPage(nowhere, image));
        // A null image must also fail, even with a writable file.
        QVERIFY(!paintImageOnPage(pdf, QImage()));
    }

    // With no printer on the machine the desktop printer asks, through the prompter, for a PDF
    // file: a cancel prints nothing, a name without an extension gets ".pdf".
    void pdfFileWhenNoPrinter() {
        // Skipped when any printer is present, since the file request is expected only with none.
        if (!QPrinterInfo::defaultPrinter().isNull() ||
            !QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        QTemporaryDir dir;
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QtProgramPrinter desktop(prompter_);
        // No file name is queued in the prompter, so the first request acts as a cancel: nothing
        // is printed and false is returned.
        QVERIFY(!desktop.printImage(image, QStringLiteral("Chart - A1")));
        QCOMPARE(prompter_.fileTitles, QStringList{QStringLiteral("Save the Printout as PDF")});
        // A name without an extension; the file must appear with ".pdf" added.
        prompter_.fileNames << dir.filePath(QStringLiteral("chart"));
        QVERIFY(desktop.printImage(image, QStringLiteral("Chart - A1")));
        QFile written(dir.filePath(QStringLiteral("chart.pdf")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.read(5) == "%PDF-");
    }

    void helpAndOk() {
        // Help records its context in the help fake; OK must hide the dialog before the hook
        // returns.
        whileOpen_ = [&](QDialog& chart) {
            QTest::mouseClick(chart.findChild<QPushButton*>(QStringLiteral("cmdHelp")),
                              Qt::LeftButton);
            QTest::mouseClick(chart.findChild<QPushButton*>(QStringLiteral("cmdOK")),
                              Qt::LeftButton);
            seen_.visible.insert(QStringLiteral("after OK"), chart.isVisible());
        };
        QVERIFY(pin(header(), request(QStringLiteral("270543 "))));
        QCOMPARE(help_.contexts, QList<int>{300});
        // Defaults to true, so a missing entry fails the check as if OK had not closed the chart.
        QCOMPARE(seen_.visible.value(QStringLiteral("after OK"), true), false);
    }

    void accessibleNamesAreCaptions() {
        QStringList names;
        whileOpen_ = [&](QDialog& chart) {
            for (const char* name : {"cmdHelp", "cmdPrint", "cmdOK"})
                names << chart.findChild<QPushButton*>(QLatin1String(name))->accessibleName();
        };
        QVERIFY(pin(header(), request(QStringLiteral("270543 "))));
        // Each button's accessible name must equal its caption, in the order Help, Print, OK.
        QCOMPARE(names, (QStringList{QStringLiteral("Help"), QStringLiteral("Print"),
                                     QStringLiteral("OK")}));
    }

    // A screen reader hears each figure of the chart with what it is.
    void figuresReachTheScreenReader() {
        QString keyName, keyValue, pinName, pinValue;
        QStringList heard;
        whileOpen_ = [&](QDialog& chart) {
            const auto reader = [&](const char* name) {
                return QAccessible::queryAccessibleInterface(
                    chart.findChild<QLabel*>(QLatin1String(name)));
            };
            keyName = reader("lblKeyID")->text(QAccessible::Name);
            keyValue = reader("lblKeyID")->text(QAccessible::Value);
            // Column index 2 is the third pin, so its accessible name ends ", pin 3".
            pinName = reader("lblBottomPins(2)")->text(QAccessible::Name);
            pinValue = reader("lblBottomPins(2)")->text(QAccessible::Value);
            for (const char* name : {"lblSystem", "lblAddress", "lblDepartment", "lblDescription"})
                heard << reader(name)->text(QAccessible::Name) + QStringLiteral(": ") +
                             reader(name)->text(QAccessible::Value);
        };
        QVERIFY(pin(header(), request(QStringLiteral("270543 "))));
        QCOMPARE(keyName, QStringLiteral("Key ID"));
        QVERIFY(!keyValue.isEmpty());
        QVERIFY(pinName.endsWith(QStringLiteral(", pin 3")));
        QVERIFY(!pinValue.isEmpty());
        QCOMPARE(heard, (QStringList{QStringLiteral("System Name: Town Hall"),
                                     QStringLiteral("Address: 1 High Street"),
                                     QStringLiteral("Department: FACILITIES"),
                                     QStringLiteral("Description of Use: Main entrance and the "
                                                    "two side doors")}));
    }

    void mouseMoveResetsInactivity() {
        // The watch is alive for the whole test. The test expects a mouse move over the open chart
        // to reset the count from 4 to 0.
        ActivityWatch watch(state_);
        state_.inactivityCount = 4;
        // −1 distinguishes a hook that never ran from a reset count.
        int during = -1;
        whileOpen_ = [&](QDialog& chart) {
            QTest::mouseMove(chart.findChild<QLabel*>(QStringLiteral("lblBottomPins(2)")));
            during = state_.inactivityCount;
        };
        QVERIFY(pin(header(), request(QStringLiteral("270543 "))));
        QCOMPARE(during, 0);
    }
};

// Generates the test program's main for this class.
BRASSMARK_TEST_MAIN(TestPinningChart)
#include "tst_pinningchartwindow.moc"
