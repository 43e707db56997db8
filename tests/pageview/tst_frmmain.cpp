/*
 * Widget tests of the main window over a temporary database holding one generated system, driven
 * through the window's named child controls with fake services. init() gives each test a fresh
 * database, every permission and an empty prompter. Each test then generates a system with
 * system(), opens it with open(), and acts through cell clicks, typing into the key fields and the
 * page scroll bar. Each prompt the window raises goes to the scripted prompter, whose answers the
 * test queues beforehand. Stored results are read back from the Patterns table.
 */
#include "create/GenerateSystem.h"
#include "pageview/forms/PageView.h"
#include "pageview/forms/frmMain.h"
#include "platform/forms/HelpWindow.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace brassmark;
using namespace brassmark::test;

// The main window on the 6-pin system of master key 654321, driven through its controls.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // State shared with the window: the tests set the system, page, cell and permissions before
    // open() and read currentPage and currentCell back after acting.
    AppState state_;
    // Answers prompts from its script and collects their texts; cleanup() requires its unexpected
    // count to be zero, so each test must queue an answer for every prompt it causes.
    ScriptedPrompter prompter_;
    // Collects the help context numbers the window asks for, compared in helpMenuButtonAndF1.
    RecordingHelp help_;
    FixedClock clock_;
    ScriptedRandom random_;
    RecordingPrinter printer_;
    // Declared after the fakes and the database holder, so when the test object is destroyed the
    // window goes first; cleanup() also resets it after each test.
    std::unique_ptr<frmMain> main_;

    // Looks up a control by object name, with QLabel as the default type. A missing control, or
    // one of another type, stops the whole run with qFatal rather than a null pointer crash later.
    template <typename T = QLabel> T* find(const char* name) {
        T* widget = main_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    PageView* page() { return find<PageView>("pageView"); }
    // Clicks the cell's own widget, so the selection goes through the same mouse handling as a
    // user's click.
    void click(int cell) { QTest::mouseClick(page()->cell(cell), Qt::LeftButton); }
    // Generates a system in the temporary database and returns its number; special fills both the
    // angle values and the control key, so one string serves angled and IC core systems alike.
    int system(SystemType type = SystemType::Standard, const QString& special = {}) {
        CreateEntries entries;
        entries.systemName = QStringLiteral("Town Hall");
        entries.systemAddress = QStringLiteral("1 High Street");
        entries.lockBrand = QStringLiteral("Schlage");
        entries.type = type;
        entries.angleValues = special;
        entries.controlKey = special;
        return generateSystem(temp_->db(), entries);
    }
    // Selects page 1, cell 0 of the system, builds the window over the shared state and services,
    // and requires loadSystem() to succeed. It then waits until the window is active before
    // calling reactivate().
    void open(int systemNumber) {
        state_.currentSystem = systemNumber;
        state_.currentPage = 1;
        state_.currentCell = 0;
        main_ = std::make_unique<frmMain>(temp_->db(), state_,
                                          Services{prompter_, help_, clock_, random_, printer_});
        QVERIFY(main_->loadSystem());
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        main_->reactivate();
    }
    // A null department or description leaves that control untouched; pass an empty string to
    // clear it instead.
    void type(const QString& id, const QString& department = {}, const QString& description = {}) {
        find<QLineEdit>("txtKeyID")->setText(id);
        if (!department.isNull())
            find<QComboBox>("cmbDepartment")->setCurrentText(department);
        if (!description.isNull())
            find<QPlainTextEdit>("txtDescription")->setPlainText(description);
    }
    QString storedLabel(int page, int position) {
        QSqlQuery q = temp_->db().exec(
            QStringLiteral("SELECT Label FROM Patterns WHERE PageNumber = ? AND Position = ?"),
            {page, position});
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    // Each test starts on a new database with every permission; tests that check permissions clear
    // single flags before open().
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        state_ = AppState{};
        state_.permissions = Permissions::all();
        state_.applicationTitle = QStringLiteral("Brassmark for Acme");
        prompter_ = ScriptedPrompter{};
    }
    // The window is destroyed before the prompter is checked, so any prompt raised while it closes
    // is counted as well.
    void cleanup() {
        main_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // Checks the header of a standard 6-pin system: 64 pages with the scroll bar's maximum
    // matching, the first key's cuts, and cell 108 disabled. The angle and control key fields stay
    // hidden.
    void loadsTheSystem() {
        open(system());
        QCOMPARE(main_->windowTitle(), QStringLiteral("Brassmark for Acme"));
        QCOMPARE(find<QLineEdit>("lblSystem")->text(), QStringLiteral("Town Hall"));
        QCOMPARE(find<QLineEdit>("lblAddress")->text(), QStringLiteral("1 High Street"));
        QCOMPARE(find<QLineEdit>("lblBrand")->text(), QStringLiteral("Schlage"));
        QCOMPARE(find<QLineEdit>("lblNumofPins")->text(), QStringLiteral("6"));
        QCOMPARE(find<QLineEdit>("lblMaxPage")->text(), QStringLiteral("64"));
        QCOMPARE(find<QScrollBar>("scrlPage")->maximum(), 64);
        // The cuts field keeps a trailing space after the six digits and the cell's tooltip pads
        // them further; both are compared exactly.
        QCOMPARE(find<QLineEdit>("lblCuts")->text(), QStringLiteral("010103 "));
        QCOMPARE(state_.currentLockBrand, QStringLiteral("Schlage"));
        QVERIFY(!find<QLineEdit>("lblAngle")->isVisible());
        QVERIFY(!find<QLineEdit>("lblControlKey")->isVisible());
        QCOMPARE(page()->cell(0)->toolTip(), QStringLiteral("  010103   "));
        QVERIFY(!page()->cell(108)->isEnabled()); // unused with 6 pins
        QCOMPARE(find("lblSystemMaster")->text(), QStringLiteral("Grand Master"));
        QVERIFY(!find("lblGrandMaster")->isVisible());
    }

    // A system whose stored number of pins reads as nothing usable is not shown, and the user
    // is told why rather than left with an empty window.
    void unreadableSystemIsRefused() {
        // The pin count is overwritten with text after generation, so loadSystem() meets a value
        // that is not 5, 6 or 7. It returns false after one prompt, answered by the single
        // scripted Ok.
        const int number = system();
        temp_->db().exec(
            QStringLiteral("UPDATE KeySystem SET NumberOfPins = 'x' WHERE SystemId = ?"), {number});
        state_.currentSystem = number;
        main_ = std::make_unique<frmMain>(temp_->db(), state_,
                                          Services{prompter_, help_, clock_, random_, printer_});
        prompter_.script = {PromptAnswer::Ok};
        QVERIFY(!main_->loadSystem());
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("The key system \"Town Hall\" cannot be opened: its "
                                            "number of pins (\"x\") is not 5, 6 or 7.")});
    }

    // A screen reader announces each value with its caption, as a sighted user reads them.
    void valuesReachTheScreenReader_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        const int standard = int(SystemType::Standard);
        QTest::newRow("name") << standard << "lblSystem"
                              << "System Name"
                              << "Town Hall";
        QTest::newRow("address") << standard << "lblAddress"
                                 << "Address"
                                 << "1 High Street";
        QTest::newRow("brand") << standard << "lblBrand"
                               << "Lock Brand & Type"
                               << "Schlage";
        QTest::newRow("pins") << standard << "lblNumofPins"
                              << "# of Pins"
                              << "6";
        QTest::newRow("increment") << standard << "lblIncrement"
                                   << "Increment"
                                   << "2";
        QTest::newRow("safety") << standard << "lblSafety"
                                << "Safety"
                                << "7";
        QTest::newRow("cuts") << standard << "lblCuts"
                              << "Key Cuts"
                              << "010103 ";
        QTest::newRow("page") << standard << "lblCurrentPage"
                              << "Page"
                              << "1";
        QTest::newRow("pages") << standard << "lblMaxPage"
                               << "of"
                               << "64";
        QTest::newRow("angles") << int(SystemType::AngledCut) << "lblAngle"
                                << "Angle Cuts"
                                << "ABCDEF";
        QTest::newRow("control key") << int(SystemType::IcCore) << "lblControlKey"
                                     << "Control Key"
                                     << "123456";
    }
    void valuesReachTheScreenReader() {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, value);
        // Standard systems get no special string; the angled and IC core rows pass their expected
        // value as the angle values and control key, so the field shows what was stored.
        open(system(SystemType(type), type == int(SystemType::Standard) ? QString() : value));
        QWidget* widget = main_->findChild<QWidget*>(field);
        QVERIFY(widget);
        // The accessible Name must be the visible caption and the Value the field's text.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), caption);
        QCOMPARE(reader->text(QAccessible::Value), value);
        // No label anywhere in the window hides its text behind another name.
        for (const QLabel* label : main_->findChildren<QLabel*>()) {
            // Labels with no text or no accessible name are skipped; every other label's
            // accessible name must equal its text with each '&' removed.
            if (label->text().isEmpty() || label->accessibleName().isEmpty())
                continue;
            QCOMPARE(label->accessibleName(), QString(label->text()).remove(QLatin1Char('&')));
        }
    }

    // The special labels show only to users who may read cuts.
    void specialSystems_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("readPrintPinning");
        QTest::addColumn<QString>("shown");
        QTest::newRow("angled") << int(SystemType::AngledCut) << true << "lblAngle";
        QTest::newRow("angled, no cuts") << int(SystemType::AngledCut) << false << "";
        QTest::newRow("ic core") << int(SystemType::IcCore) << true << "lblControlKey";
    }
    void specialSystems() {
        QFETCH(int, type);
        QFETCH(bool, readPrintPinning);
        QFETCH(QString, shown);
        // Both flags follow the row. Without readPrintPinning the special field stays hidden even
        // on an angled system, and the cuts field shows asterisks.
        state_.permissions.readPrintPinning = readPrintPinning;
        state_.permissions.alterKeyInformation = readPrintPinning;
        open(system(SystemType(type), QStringLiteral("ABCDEF")));
        // Exactly the field named by the row is visible, or neither of the two when the row names
        // none.
        QCOMPARE(find<QLineEdit>("lblAngle")->isVisible(), shown == QLatin1String("lblAngle"));
        QCOMPARE(find<QLineEdit>("lblControlKey")->isVisible(),
                 shown == QLatin1String("lblControlKey"));
        if (!shown.isEmpty())
            QCOMPARE(find<QLineEdit>(shown.toLatin1().constData())->text(),
                     QStringLiteral("ABCDEF"));
        QCOMPARE(find<QLineEdit>("lblCuts")->text(),
                 readPrintPinning ? QStringLiteral("010103 ") : QStringLiteral("********"));
    }

    // With three permissions cleared, printing, user management and creating a system are
    // disabled, while opening a system stays available.
    void permissionsGateTheMenus() {
        state_.permissions.addEditProgramUsers = false;
        state_.permissions.createSystem = false;
        state_.permissions.runReports = false;
        open(system());
        QVERIFY(!find<QMenu>("mnuFilePrint")->menuAction()->isEnabled());
        QVERIFY(!find<QMenu>("mnuUsers")->isEnabled());
        QVERIFY(!find<QAction>("mnuFileNew")->isEnabled());
        QVERIFY(find<QAction>("mnuFileOpen")->isEnabled());
    }

    // Selecting cell 26 makes it the current cell with state 1, gives each listed master state 3,
    // and leaves an unrelated cell such as 0 at state 0.
    void selectingShowsRelations() {
        open(system());
        click(26);
        QCOMPARE(state_.currentCell, 26);
        QCOMPARE(page()->stateOf(26), 1);
        for (int master : {29, 86, 89, 101, 104, 105, 106, 107})
            QCOMPARE(page()->stateOf(master), 3);
        QCOMPARE(page()->stateOf(0), 0);
        // Cell 101 is shown as a column master with no block master; cell 104 is shown as the area
        // master for the whole page.
        click(101);
        QCOMPARE(find("lblColumnMasterID")->text().trimmed(), QStringLiteral("Column Master"));
        QCOMPARE(find("lblBlockMasterID")->text(), QStringLiteral("N/A"));
        click(104);
        QCOMPARE(find("lblAreaMasterID")->text(), QStringLiteral("All for this Page"));
        QCOMPARE(find("lblAreaMasterDesc")->text(), QStringLiteral("N/A"));
    }

    // Selecting cell 3 raises the safety warning; the scripted Ok lets the selection go on, and
    // the cell then reports state 21.
    void notRecommendedKeyWarns() {
        open(system());
        prompter_.script = {PromptAnswer::Ok};
        click(3);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral(
                     "This Pattern is Not Recomended for use due to Safety Factor Limitation!")});
        QCOMPARE(state_.currentCell, 3);
        QCOMPARE(page()->stateOf(3), 21);
    }

    // A label typed for a key is stored when another key is selected; a taken label is refused
    // and the key's stored values come back.
    void labelsThroughTheWindow() {
        // Clicking another cell stores what was typed for cell 0. The label is padded with spaces,
        // the cell's state becomes 10, and the department is upper-cased and put first in the
        // list.
        open(system());
        type(QStringLiteral("A1"), QStringLiteral("office"), QStringLiteral("Front door"));
        click(1);
        QCOMPARE(storedLabel(1, 0), QStringLiteral("A1          "));
        QCOMPARE(page()->stateOf(0), 10);
        QCOMPARE(find<QComboBox>("cmbDepartment")->findText(QStringLiteral("OFFICE")), 0);

        // Reusing A1 on cell 1 raises a prompt, answered by the scripted Ok. The refused edit is
        // dropped, so cell 1's label stays twenty spaces and its fields come back empty when it is
        // selected again.
        type(QStringLiteral("A1"), QStringLiteral("Stores"));
        prompter_.script = {PromptAnswer::Ok};
        click(2);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("That Key Label is unavailable, Choose another one")});
        QCOMPARE(state_.currentCell, 2); // the refused edits are dropped and the click goes on
        QCOMPARE(storedLabel(1, 1), QString(20, u' '));
        click(1);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text().trimmed(), QString());
        QCOMPARE(find<QComboBox>("cmbDepartment")->currentText().trimmed(), QString());

        // Going back to cell 0 loads its stored label, description and department into the fields.
        click(0);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text().trimmed(), QStringLiteral("A1"));
        QCOMPARE(find<QPlainTextEdit>("txtDescription")->toPlainText().trimmed(),
                 QStringLiteral("Front door"));
        QCOMPARE(find<QComboBox>("cmbDepartment")->currentText().trimmed(),
                 QStringLiteral("OFFICE"));
    }

    // Typing the start of a listed department stores what was typed, and adds it as a new one.
    void departmentIsWhatWasTyped() {
        // The first save adds SALES to the list, so typing "SAL" could be completed to it. The
        // test requires the combo to keep "SAL" as typed and both the stored row and the list to
        // get "SAL".
        open(system());
        type(QStringLiteral("A1"), QStringLiteral("SALES"));
        click(1);
        QComboBox* department = find<QComboBox>("cmbDepartment");
        QCOMPARE(department->findText(QStringLiteral("SALES")), 0);
        find<QLineEdit>("txtKeyID")->setText(QStringLiteral("A2"));
        department->setFocus();
        // Selecting all first makes the typed keys replace the text shown instead of adding to it.
        department->lineEdit()->selectAll();
        QTest::keyClicks(department, QStringLiteral("SAL"));
        QCOMPARE(department->currentText(), QStringLiteral("SAL"));
        click(2);
        QSqlQuery q = temp_->db().exec(QStringLiteral(
            "SELECT Department FROM Patterns WHERE PageNumber = 1 AND Position = 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("SAL"));
        QVERIFY(department->findText(QStringLiteral("SAL")) >= 0);
    }

    // Help > Contents opens the contents, Index the index; the Help button and F1 show the
    // main window's topic.
    void helpMenuButtonAndF1() {
        // Contexts recorded while opening are cleared, so only the four actions below are
        // compared: Contents gives 0, Index -1, and the Help button and F1 each the main window's
        // context.
        F1Help f1(help_);
        open(system());
        help_.contexts.clear();
        find<QAction>("mnuHelpContents")->trigger();
        find<QAction>("mnuHelpIndex")->trigger();
        QTest::mouseClick(find<QPushButton>("cmdHelp"), Qt::LeftButton);
        find<QLineEdit>("txtKeyID")->setFocus();
        QTest::keyClick(find<QLineEdit>("txtKeyID"), Qt::Key_F1);
        QCOMPARE(help_.contexts,
                 (QList<int>{0, -1, helpcontext::mainWindow, helpcontext::mainWindow}));
    }

    // On a large screen the page's cells grow with the window, in the same arrangement, and the
    // level master panel stays beside them.
    void pageGrowsWithTheWindow() {
        open(system());
        // The size hint is taken before resizing, as the reference for both the height and the
        // shape.
        const QSize base = page()->cell(0)->sizeHint(); // the cell at the font's size
        main_->resize(1260, 980);                       // a 1280 x 1024 screen
        // Processing events lets the layout apply the new size before the cell is measured.
        QCoreApplication::processEvents();
        const QSize grown = page()->cell(0)->size();
        // The cell must grow at least half again in height, e.g. from 20 to 30 pixels, and keep
        // its width-to-height ratio within 0.1.
        QVERIFY2(grown.height() >= base.height() * 3 / 2,
                 qPrintable(QStringLiteral("%1 from %2").arg(grown.height()).arg(base.height())));
        QVERIFY(qAbs(double(grown.width()) / grown.height() -
                     double(base.width()) / base.height()) < 0.1); // the same shape
        // Each cell's top-left corner in window coordinates, so cells in different layouts can be
        // compared.
        const auto at = [this](int cell) {
            return page()->cell(cell)->mapTo(main_.get(), QPoint());
        };
        // The level masters over the page master's row, that row over the keys.
        QVERIFY(at(105).y() < at(104).y() && at(104).y() == at(100).y());
        QVERIFY(at(100).y() < at(0).y());
        // Left to right: cell 84 before the keys, then 60, then 80; within a column each next cell
        // sits lower.
        QVERIFY(at(84).x() < at(0).x() && at(0).x() < at(60).x() && at(60).x() < at(80).x());
        QVERIFY(at(1).y() > at(0).y() && at(5).y() > at(4).y());
        const QLabel* panel = find("lblPageMaster");
        // The page master panel must begin to the right of cell 80's right edge.
        QVERIFY(panel->mapTo(main_.get(), QPoint()).x() > at(80).x() + page()->cell(80)->width());
    }

    void editsWithoutPermissionAreDropped() {
        // Without alterKeyInformation the typed label is not stored when another cell is selected,
        // so it stays twenty spaces.
        state_.permissions.alterKeyInformation = false;
        open(system());
        type(QStringLiteral("A1"));
        click(1);
        QCOMPARE(storedLabel(1, 0), QString(20, u' '));
    }

    // Moving to page 2 stores the label typed for page 1, cell 5 first. The selection keeps
    // position 5 on the new page, whose cuts differ.
    void pageChangeKeepsPendingEdits() {
        open(system());
        click(5);
        type(QStringLiteral("B7"));
        find<QScrollBar>("scrlPage")->setValue(2);
        QCOMPARE(state_.currentPage, 2);
        QCOMPARE(find<QLineEdit>("lblCurrentPage")->text(), QStringLiteral("2"));
        QCOMPARE(storedLabel(1, 5), QStringLiteral("B7          "));
        QCOMPARE(state_.currentCell, 5); // the same cell on the new page
        QCOMPARE(find<QLineEdit>("lblCuts")->text(), QStringLiteral("012143 "));
    }

    // Pinning stores pending edits first, then shows the chart over the hidden main window.
    void pinningOpensTheChart() {
        open(system());
        type(QStringLiteral("A1"));
        QString shown;
        // The chart opens as a modal window, so the click below does not return until it closes. A
        // zero timer fires while it is open, records its name, requires the main window to be
        // hidden and closes it. If no modal widget is found, shown stays empty and the comparison
        // fails.
        QTimer::singleShot(0, this, [&] {
            if (QWidget* chart = QApplication::activeModalWidget()) {
                shown = chart->objectName();
                QVERIFY(!main_->isVisible());
                chart->close();
            }
        });
        QTest::mouseClick(find<QPushButton>("cmdPinning"), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("frmPinningChart"));
        // The label typed before the click was stored by then, and the main window is shown again
        // once the chart closes.
        QCOMPARE(storedLabel(1, 0), QStringLiteral("A1          "));
        QVERIFY(main_->isVisible());

        // The window is rebuilt without the two permissions, and the pinning button is then
        // disabled.
        main_.reset();
        state_.permissions.readPrintPinning = false;
        state_.permissions.alterKeyInformation = false;
        open(system());
        QVERIFY(!find<QPushButton>("cmdPinning")->isEnabled());
    }

    // The label typed on page 7, cell 9 is stored by moving back to page 1. The key list then
    // holds only that label, and clicking it returns to page 7, cell 9, moving the scroll bar
    // along.
    void allKeyListGoesToTheKey() {
        open(system());
        find<QScrollBar>("scrlPage")->setValue(7);
        click(9);
        type(QStringLiteral("P7-9"));
        find<QScrollBar>("scrlPage")->setValue(1);
        QTest::mouseClick(find<QPushButton>("cmdKeyList"), Qt::LeftButton);
        QListWidget* list = find<QListWidget>("lstAllIDs");
        QCOMPARE(list->count(), 1);
        list->setCurrentRow(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QCOMPARE(state_.currentPage, 7);
        QCOMPARE(state_.currentCell, 9);
        QCOMPARE(find<QScrollBar>("scrlPage")->value(), 7);
    }
};

// QTEST_MAIN creates a QApplication, which the window and its widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_frmmain.moc"
