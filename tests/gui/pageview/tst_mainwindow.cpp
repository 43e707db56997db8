#include "create/GenerateSystem.h"
#include "pageview/MainWindow.h"
#include "pageview/PageView.h"
#include "platform/HelpWindow.h"
#include "shell/KeySystems.h"
#include "store/ChangeWatcher.h"
#include "support/Fakes.h"
#include "support/LedgerStamps.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "users/Rights.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace brassmark;
using namespace brassmark::test;

// The main window on the 6-pin system of master key 654321, driven through its controls.
class TestMainWindow : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<MainWindow> main_;

    template <typename T = QLabel> T* find(const char* name) {
        T* widget = main_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    PageView* page() { return find<PageView>("pageView"); }
    void click(int cell) { QTest::mouseClick(page()->cell(cell), Qt::LeftButton); }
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
    void open(int systemNumber) {
        state_.currentSystem = systemNumber;
        state_.currentPage = 1;
        state_.currentCell = 0;
        main_ = std::make_unique<MainWindow>(temp_->db(), state_, services());
        QVERIFY(main_->loadSystem());
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        main_->reactivate();
    }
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

    // Another program (its own connection to the file) labels a key of page 1, and runs more.
    void labelElsewhere(int number, int cell, const QString& label, const QString& more = {}) {
        const Database other = openLoggedOn(temp_->path());
        const std::unique_ptr<OpenKeySystem> theirs = OpenKeySystem::load(other, number);
        theirs->fillPage(1, true);
        QCOMPARE(theirs->saveKeyInfo(cell, 1, {label, {}, {}}, true),
                 OpenKeySystem::SaveOutcome::Saved);
        if (!more.isEmpty())
            other.exec(more);
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        state_ = AppState{};
        state_.permissions = Permissions::all();
        state_.applicationTitle = QStringLiteral("Brassmark for Acme");
        prompter_ = ScriptedPrompter{};
    }
    void cleanup() {
        main_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    void loadsTheSystem() {
        open(system());
        QCOMPARE(main_->windowTitle(), QStringLiteral("Brassmark for Acme"));
        QCOMPARE(find<QLineEdit>("lblSystem")->text(), QStringLiteral("Town Hall"));
        QCOMPARE(find<QLineEdit>("lblAddress")->text(), QStringLiteral("1 High Street"));
        QCOMPARE(find<QLineEdit>("lblBrand")->text(), QStringLiteral("Schlage"));
        QCOMPARE(find<QLineEdit>("lblNumofPins")->text(), QStringLiteral("6"));
        QCOMPARE(find<QLineEdit>("lblMaxPage")->text(), QStringLiteral("64"));
        QCOMPARE(find<QScrollBar>("scrlPage")->maximum(), 64);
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
        const int number = system();
        temp_->db().exec(
            QStringLiteral("UPDATE KeySystem SET NumberOfPins = 'x' WHERE SystemId = ?"), {number});
        state_.currentSystem = number;
        main_ = std::make_unique<MainWindow>(temp_->db(), state_, services());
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
        open(system(SystemType(type), type == int(SystemType::Standard) ? QString() : value));
        QWidget* widget = main_->findChild<QWidget*>(field);
        QVERIFY(widget);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), caption);
        QCOMPARE(reader->text(QAccessible::Value), value);
        // No label anywhere in the window hides its text behind another name.
        for (const QLabel* label : main_->findChildren<QLabel*>()) {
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
        state_.permissions.readPrintPinning = readPrintPinning;
        state_.permissions.alterKeyInformation = readPrintPinning;
        open(system(SystemType(type), QStringLiteral("ABCDEF")));
        QCOMPARE(find<QLineEdit>("lblAngle")->isVisible(), shown == QLatin1String("lblAngle"));
        QCOMPARE(find<QLineEdit>("lblControlKey")->isVisible(),
                 shown == QLatin1String("lblControlKey"));
        if (!shown.isEmpty())
            QCOMPARE(find<QLineEdit>(shown.toLatin1().constData())->text(),
                     QStringLiteral("ABCDEF"));
        QCOMPARE(find<QLineEdit>("lblCuts")->text(),
                 readPrintPinning ? QStringLiteral("010103 ") : QStringLiteral("********"));
    }

    void permissionsGateTheMenus() {
        state_.permissions.addEditProgramUsers = false;
        state_.permissions.createSystem = false;
        state_.permissions.runReports = false;
        open(system());
        QVERIFY(!find<QMenu>("mnuFilePrint")->menuAction()->isEnabled());
        QVERIFY(!find<QMenu>("mnuUsers")->isEnabled());
        QVERIFY(!find<QAction>("mnuFileNew")->isEnabled());
        QVERIFY(find<QAction>("mnuFileOpen")->isEnabled());
        // Printer Setup is everyone's: it changes nothing in the database.
        QSignalSpy setup(main_.get(), &MainWindow::printerSetupRequested);
        QVERIFY(find<QAction>("mnuFilePrinter")->isEnabled());
        find<QAction>("mnuFilePrinter")->trigger();
        QCOMPARE(setup.count(), 1);
    }

    // The report items open with RunReports; the pinning charts also need ReadPrintPinning.
    void reportItemsOfThePrintMenu_data() {
        QTest::addColumn<bool>("readPrintPinning");
        QTest::newRow("with ReadPrintPinning") << true;
        QTest::newRow("without ReadPrintPinning") << false;
    }
    void reportItemsOfThePrintMenu() {
        QFETCH(bool, readPrintPinning);
        state_.permissions.readPrintPinning = readPrintPinning;
        open(system());
        QVERIFY(find<QMenu>("mnuFilePrint")->menuAction()->isEnabled());
        QSignalSpy doors(main_.get(), &MainWindow::printDoorsRequested);
        QSignalSpy users(main_.get(), &MainWindow::printKeysByUsersRequested);
        QSignalSpy pinning(main_.get(), &MainWindow::printPinningRequested);
        for (const char* item : {"mnuPrintDoors", "mnuKeysByUsers", "mnuPrintChart"}) {
            QCOMPARE(find<QAction>(item)->isEnabled(),
                     readPrintPinning || qstrcmp(item, "mnuPrintChart") != 0);
            find<QAction>(item)->trigger();
        }
        QCOMPARE(doors.count(), 1);
        QCOMPARE(users.count(), 1);
        QCOMPARE(pinning.count(), readPrintPinning ? 1 : 0);
    }

    void selectingShowsRelations() {
        open(system());
        click(26);
        QCOMPARE(state_.currentCell, 26);
        QCOMPARE(page()->stateOf(26), 1);
        for (int master : {29, 86, 89, 101, 104, 105, 106, 107})
            QCOMPARE(page()->stateOf(master), 3);
        QCOMPARE(page()->stateOf(0), 0);
        click(101);
        QCOMPARE(find("lblColumnMasterID")->text().trimmed(), QStringLiteral("Column Master"));
        QCOMPARE(find("lblBlockMasterID")->text(), QStringLiteral("N/A"));
        click(104);
        QCOMPARE(find("lblAreaMasterID")->text(), QStringLiteral("All for this Page"));
        QCOMPARE(find("lblAreaMasterDesc")->text(), QStringLiteral("N/A"));
    }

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
        open(system());
        type(QStringLiteral("A1"), QStringLiteral("office"), QStringLiteral("Front door"));
        click(1);
        QCOMPARE(storedLabel(1, 0), QStringLiteral("A1          "));
        QCOMPARE(page()->stateOf(0), 10);
        QCOMPARE(find<QComboBox>("cmbDepartment")->findText(QStringLiteral("OFFICE")), 0);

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

        click(0);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text().trimmed(), QStringLiteral("A1"));
        QCOMPARE(find<QPlainTextEdit>("txtDescription")->toPlainText().trimmed(),
                 QStringLiteral("Front door"));
        QCOMPARE(find<QComboBox>("cmbDepartment")->currentText().trimmed(),
                 QStringLiteral("OFFICE"));
    }

    // Typing the start of a listed department stores what was typed, and adds it as a new one.
    void departmentIsWhatWasTyped() {
        open(system());
        type(QStringLiteral("A1"), QStringLiteral("SALES"));
        click(1);
        QComboBox* department = find<QComboBox>("cmbDepartment");
        QCOMPARE(department->findText(QStringLiteral("SALES")), 0);
        find<QLineEdit>("txtKeyID")->setText(QStringLiteral("A2"));
        department->setFocus();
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
        const QSize base = page()->cell(0)->sizeHint(); // the cell at the font's size
        main_->resize(1260, 980);                       // a 1280 x 1024 screen
        QCoreApplication::processEvents();
        const QSize grown = page()->cell(0)->size();
        QVERIFY2(grown.height() >= base.height() * 3 / 2,
                 qPrintable(QStringLiteral("%1 from %2").arg(grown.height()).arg(base.height())));
        QVERIFY(qAbs(double(grown.width()) / grown.height() -
                     double(base.width()) / base.height()) < 0.1); // the same shape
        const auto at = [this](int cell) {
            return page()->cell(cell)->mapTo(main_.get(), QPoint());
        };
        // The level masters over the page master's row, that row over the keys.
        QVERIFY(at(105).y() < at(104).y() && at(104).y() == at(100).y());
        QVERIFY(at(100).y() < at(0).y());
        QVERIFY(at(84).x() < at(0).x() && at(0).x() < at(60).x() && at(60).x() < at(80).x());
        QVERIFY(at(1).y() > at(0).y() && at(5).y() > at(4).y());
        const QLabel* panel = find("lblPageMaster");
        QVERIFY(panel->mapTo(main_.get(), QPoint()).x() > at(80).x() + page()->cell(80)->width());
    }

    // Without the permission the key details cannot be typed in, and say why; nothing typed is
    // dropped, because nothing can be typed. With it they are editable again.
    void keyDetailsWithoutPermissionAreReadOnly() {
        state_.permissions.alterKeyInformation = false;
        open(system());
        auto* keyId = find<QLineEdit>("txtKeyID");
        QVERIFY(keyId->isReadOnly());
        // The box's own tip (its keys) and then the reason.
        const QString ownTip = keyId->toolTip().section(u'\n', 0, 0);
        QVERIFY(ownTip.startsWith(QStringLiteral("Enter stores the Key ID")));
        QCOMPARE(keyId->toolTip(), ownTip + u'\n' + rightsNote(Action::EditKeyInformation));
        QCOMPARE(rightsNote(Action::EditKeyInformation),
                 QStringLiteral("Needs the permission \"Alter Key Design Information\"."));
        QVERIFY(find<QPlainTextEdit>("txtDescription")->isReadOnly());
        keyId->setFocus();
        QTest::keyClicks(keyId, QStringLiteral("A1"));
        QCOMPARE(keyId->text().trimmed(), QString());
        click(1);
        QCOMPARE(storedLabel(1, 0), QString(20, u' '));

        main_.reset();
        state_.permissions.alterKeyInformation = true;
        open(system());
        QVERIFY(!find<QLineEdit>("txtKeyID")->isReadOnly());
        QCOMPARE(find<QLineEdit>("txtKeyID")->toolTip(), ownTip);
    }

    // A command the account may not use is disabled and names the permission it needs.
    void disabledCommandsSayWhy() {
        state_.permissions.runReports = false;
        open(system());
        auto* printPage = find<QPushButton>("cmdPrintPage");
        QVERIFY(!printPage->isEnabled());
        QCOMPARE(printPage->toolTip(), rightsNote(Action::PrintCuts));
        QVERIFY(printPage->toolTip().contains(QLatin1String("\"Run Reports\"")));
    }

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

    // Leaving by Exit (button, menu or close box) stores the key details typed just before, as
    // leaving by File > Open does; the window asks to exit only then.
    void leavingStoresPendingDetails_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Exit button") << "cmdExit";
        QTest::newRow("File > Exit") << "mnuFileExit";
        QTest::newRow("close box") << "close";
        QTest::newRow("File > Open") << "mnuFileOpen";
    }
    void leavingStoresPendingDetails() {
        QFETCH(QString, way);
        open(system());
        click(5);
        type(QStringLiteral("B7"), {}, QStringLiteral("Boiler room"));
        QSignalSpy exits(main_.get(), &MainWindow::exitRequested);
        QSignalSpy opens(main_.get(), &MainWindow::openRequested);
        if (way == QLatin1String("cmdExit"))
            QTest::mouseClick(find<QPushButton>("cmdExit"), Qt::LeftButton);
        else if (way == QLatin1String("close"))
            main_->close();
        else
            find<QAction>(qPrintable(way))->trigger();
        QCOMPARE(exits.count() + opens.count(), 1);
        QCOMPARE(storedLabel(1, 5), QStringLiteral("B7          "));
        QSqlQuery q = temp_->db().exec(QStringLiteral(
            "SELECT Description FROM Patterns WHERE PageNumber = 1 AND Position = 5"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("Boiler room"));
    }

    // A failed store keeps the user in the window with the typed details, rather than exiting.
    void exitWaitsForAFailedStore() {
        open(system());
        click(5);
        type(QStringLiteral("B7"));
        refuseChanges(temp_->db(), QStringLiteral("refuse"), QStringLiteral("AllKeys"),
                      QStringLiteral("INSERT"), QStringLiteral("refused"));
        QSignalSpy exits(main_.get(), &MainWindow::exitRequested);
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(find<QPushButton>("cmdExit"), Qt::LeftButton);
        QCOMPARE(prompter_.asked.size(), 1);
        QCOMPARE(exits.count(), 0);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text(), QStringLiteral("B7"));
    }

    // Department and description belong to a key with a Key ID: until it has one they cannot
    // be typed, so nothing typed there is dropped; a Key ID pasted with blanks around it counts.
    void detailsWaitForAKeyId() {
        open(system());
        click(5);
        auto* id = find<QLineEdit>("txtKeyID");
        auto* department = find<QComboBox>("cmbDepartment");
        auto* description = find<QPlainTextEdit>("txtDescription");
        QCOMPARE(id->text(), QString());
        QVERIFY(!department->isEnabled());
        QVERIFY(!description->isEnabled());
        QTest::keyClicks(id, QStringLiteral(" "));
        QVERIFY(!description->isEnabled());
        id->clear();
        QTest::keyClicks(id, QStringLiteral(" C3 "));
        QVERIFY(department->isEnabled());
        QVERIFY(description->isEnabled());
        description->setPlainText(QStringLiteral("Store room"));
        click(6);
        QCOMPARE(storedLabel(1, 5), QStringLiteral("C3          "));
        click(5);
        QCOMPARE(id->text(), QStringLiteral("C3"));
        QCOMPARE(description->toPlainText().trimmed(), QStringLiteral("Store room"));
    }

    // The Key ID box holds the label without the blanks that pad it: End and a letter extend
    // the label itself, and a one-letter label is stored.
    void keyIdHasNoTrailingBlank() {
        open(system());
        type(QStringLiteral("A"));
        click(1);
        QCOMPARE(storedLabel(1, 0), QStringLiteral("A           "));
        click(0);
        auto* id = find<QLineEdit>("txtKeyID");
        QCOMPARE(id->text(), QStringLiteral("A"));
        id->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(id, Qt::Key_End);
        QTest::keyClicks(id, QStringLiteral("1B"));
        QCOMPARE(id->text(), QStringLiteral("A1B"));
        click(1);
        QCOMPARE(storedLabel(1, 0), QStringLiteral("A1B         "));
    }

    // Pages by keyboard and wheel from wherever the focus is, and by typing the page's number.
    void pageKeys_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("PgDn") << "PgDn" << 1 << 2;
        QTest::newRow("PgUp") << "PgUp" << 5 << 4;
        QTest::newRow("PgUp on the first page") << "PgUp" << 1 << 1;
        QTest::newRow("PgDn on the last page") << "PgDn" << 64 << 64;
        QTest::newRow("Ctrl+End") << "Ctrl+End" << 3 << 64;
        QTest::newRow("Ctrl+Home") << "Ctrl+Home" << 40 << 1;
        QTest::newRow("PgDn in the description") << "PgDn description" << 1 << 2;
        QTest::newRow("wheel down") << "wheel -120" << 7 << 8;
        QTest::newRow("wheel up") << "wheel 120" << 7 << 6;
        QTest::newRow("half a notch") << "wheel -60" << 7 << 7;
        QTest::newRow("page number typed") << "type 17" << 1 << 17;
        QTest::newRow("beyond the last page") << "type 999" << 1 << 64;
    }
    void pageKeys() {
        QFETCH(QString, action);
        QFETCH(int, from);
        QFETCH(int, to);
        open(system());
        main_->goToPage(from);
        QCOMPARE(state_.currentPage, from);
        type(QStringLiteral("K1")); // pending edits are stored on the way
        auto* id = find<QLineEdit>("txtKeyID");
        id->setFocus();
        const QStringList words = action.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("wheel")) {
            const QPoint at = page()->rect().center();
            QWheelEvent wheel(at, page()->mapToGlobal(at), {}, QPoint(0, words[1].toInt()),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(page(), &wheel);
        } else if (words[0] == QLatin1String("type")) {
            auto* number = find<QLineEdit>("lblCurrentPage");
            number->setFocus();
            number->selectAll();
            QTest::keyClicks(number, words[1]);
            QTest::keyClick(number, Qt::Key_Return);
        } else {
            QWidget* target = words.size() > 1
                                  ? static_cast<QWidget*>(find<QPlainTextEdit>("txtDescription"))
                                  : static_cast<QWidget*>(id);
            const QString key = words[0];
            const Qt::KeyboardModifiers mods =
                key.startsWith(QLatin1String("Ctrl")) ? Qt::ControlModifier : Qt::NoModifier;
            const Qt::Key code = key == QLatin1String("PgDn")        ? Qt::Key_PageDown
                                 : key == QLatin1String("PgUp")      ? Qt::Key_PageUp
                                 : key == QLatin1String("Ctrl+Home") ? Qt::Key_Home
                                                                     : Qt::Key_End;
            QTest::keyClick(target, code, mods);
        }
        QCOMPARE(state_.currentPage, to);
        QCOMPARE(find<QLineEdit>("lblCurrentPage")->text(), QString::number(to));
        QCOMPARE(find<QScrollBar>("scrlPage")->value(), to);
        // Turning the page stores the pending edits; staying keeps them in the fields.
        if (from != to)
            QCOMPARE(storedLabel(from, 0), QStringLiteral("K1          "));
        else
            QCOMPARE(id->text(), QStringLiteral("K1"));
        QVERIFY(find<QScrollBar>("scrlPage")->focusPolicy() & Qt::TabFocus);
    }

    // On a 1366 x 768 laptop screen (less its title bar and a panel) the window shows the
    // page, the key details and the quick lists whole, with nothing to scroll: each list has
    // room for at least eight rows. On a larger screen the lists grow with the window.
    void fitsALaptopScreen() {
        open(system());
        const QSize smallest = main_->minimumSizeHint().expandedTo(main_->minimumSize());
        QVERIFY2(
            smallest.width() <= 1366 && smallest.height() <= 768 - 60,
            qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
        QVERIFY(main_->findChildren<QScrollArea*>().isEmpty());
        main_->resize(1366, 768 - 60);
        QCoreApplication::processEvents();
        const QRect window = main_->rect();
        for (const char* name :
             {"txtKeyID", "lblCuts", "cmbDepartment", "txtDescription", "cmdListDoors",
              "cmdListUsers", "cmdKeyList", "cmdPinning", "cmdExit", "scrlPage", "lstAllIDs",
              "lstActiveDoors", "lstKeyUsers", "ChgKey(0)", "ChgKey(79)", "lblBlockMasterDesc"}) {
            QWidget* w = find<QWidget>(name);
            const QRect at(w->mapTo(main_.get(), QPoint()), w->size());
            QVERIFY2(w->isVisible() && window.contains(at), name);
        }
        // Each list shows eight rows or more, and more again on a larger screen.
        for (int cell = 0; cell < 3; ++cell) {
            click(cell);
            type(QStringLiteral("K%1").arg(cell));
        }
        click(20);
        QTest::mouseClick(find<QPushButton>("cmdKeyList"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>("cmdListDoors"), Qt::LeftButton); // "None"
        QTest::mouseClick(find<QPushButton>("cmdListUsers"), Qt::LeftButton); // "None"
        const auto rowsShown = [this](const char* name) {
            auto* list = find<QListWidget>(name);
            return list->count() == 0 ? 0 : list->viewport()->height() / list->sizeHintForRow(0);
        };
        const char* lists[] = {"lstAllIDs", "lstActiveDoors", "lstKeyUsers"};
        QHash<QString, int> onLaptop;
        for (const char* name : lists) {
            onLaptop[QLatin1String(name)] = rowsShown(name);
            QVERIFY2(
                rowsShown(name) >= 8,
                qPrintable(
                    QStringLiteral("%1: %2 rows").arg(QLatin1String(name)).arg(rowsShown(name))));
        }
        main_->resize(1900, 1100);
        QCoreApplication::processEvents();
        for (const char* name : lists)
            QVERIFY2(rowsShown(name) >= onLaptop[QLatin1String(name)] + 8, name);
    }

    // The description says how many characters it may still take, rather than stopping at its
    // limit without a word.
    void descriptionCountsWhatIsLeft() {
        open(system());
        type(QStringLiteral("A1"));
        auto* description = find<QPlainTextEdit>("txtDescription");
        auto* left = find("txtDescriptionLeft");
        QCOMPARE(description->toPlainText(), QString(60, u' ')); // as stored: padded
        QCOMPARE(left->text(), QStringLiteral("60 characters left"));
        description->setPlainText(QStringLiteral("Boiler room"));
        QCOMPARE(left->text(), QStringLiteral("49 characters left"));
        description->setPlainText(QString(59, u'x'));
        QCOMPARE(left->text(), QStringLiteral("1 character left"));
        description->setPlainText(QString(70, u'x'));
        QCOMPARE(description->toPlainText().size(), 60);
        QCOMPARE(left->text(), QStringLiteral("No characters left"));
    }

    // A report printed from the window is confirmed at its foot: the file written, with a
    // button that opens it, or the printer it went to.
    void printoutIsConfirmed() {
        open(system());
        printer_.file = QStringLiteral("/home/lee/keylist.pdf");
        find<QAction>("mnuPrintKeys")->trigger();
        QCOMPARE(printer_.reportNames.last(), QStringLiteral("Key List Chart"));
        QCOMPARE(find("lblStatus")->text(), QStringLiteral("Saved keylist.pdf"));
        QVERIFY(find<QPushButton>("cmdOpenFile")->isVisible());
        printer_.file.clear();
        QTest::mouseClick(find<QPushButton>("cmdPrintPage"), Qt::LeftButton);
        QCOMPARE(find("lblStatus")->text(), QStringLiteral("Page Print sent to the printer"));
        QVERIFY(!find<QPushButton>("cmdOpenFile")->isVisible());
    }

    // Labelling a run of keys from the keyboard: Enter stores the Key ID and goes on to the next
    // key, Shift+Enter back to the previous one, past a page's end to the next or previous page;
    // the focus stays in the Key ID box, ready for the next label.
    void enterGoesOnToTheNextKey_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("toPage");
        QTest::addColumn<int>("toCell");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("next") << 1 << 0 << int(Qt::Key_Return) << none << 1 << 1;
        QTest::newRow("keypad Enter")
            << 1 << 0 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << 1;
        QTest::newRow("previous") << 1 << 2 << int(Qt::Key_Return) << shift << 1 << 1;
        QTest::newRow("on to the next page") << 1 << 107 << int(Qt::Key_Return) << none << 2 << 0;
        QTest::newRow("back to the page before")
            << 2 << 0 << int(Qt::Key_Return) << shift << 1 << 107;
        QTest::newRow("the first key stays") << 1 << 0 << int(Qt::Key_Return) << shift << 1 << 0;
        QTest::newRow("the last key stays")
            << 64 << 107 << int(Qt::Key_Return) << none << 64 << 107;
    }
    void enterGoesOnToTheNextKey() {
        QFETCH(int, page);
        QFETCH(int, cell);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, toPage);
        QFETCH(int, toCell);
        open(system());
        main_->goToPage(page);
        click(cell);
        auto* id = find<QLineEdit>("txtKeyID");
        id->setFocus();
        QTest::keyClicks(id, QStringLiteral("R1"));
        QTest::keyClick(id, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(
            count(temp_->db(),
                  QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE Label = 'R1          '")),
            1);
        QCOMPARE(state_.currentPage, toPage);
        QCOMPARE(state_.currentCell, toCell);
        QCOMPARE(find<QLineEdit>("lblCurrentPage")->text(), QString::number(toPage));
        QVERIFY(id->hasFocus());
        QCOMPARE(id->text(), toPage == page && toCell == cell ? QStringLiteral("R1") : QString());
        QVERIFY(!main_->edited());
    }

    // A run of labels typed one after the other, and a Key ID that another key holds: the key
    // stays selected with the message, so that the next key is not labelled in its place.
    void keyboardLabellingRun() {
        open(system());
        auto* id = find<QLineEdit>("txtKeyID");
        id->setFocus();
        prompter_.script = {PromptAnswer::Ok};
        for (const char* label : {"101-1", "101-2", "101-3"}) {
            QTest::keyClicks(id, QLatin1String(label));
            QTest::keyClick(id, Qt::Key_Return);
        }
        QCOMPARE(storedLabel(1, 0), QStringLiteral("101-1       "));
        QCOMPARE(storedLabel(1, 2), QStringLiteral("101-3       "));
        QCOMPARE(state_.currentCell, 3);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("This Pattern is Not Recomended for use due to Safety "
                                            "Factor Limitation!")}); // cell 3 breaks the factor
        prompter_.asked.clear();
        prompter_.script = {PromptAnswer::Ok};
        QTest::keyClick(id, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(id->text(), QStringLiteral("101-3"));
        QTest::keyClicks(id, QStringLiteral("101-1"));
        QTest::keyClick(id, Qt::Key_Return);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("That Key Label is unavailable, Choose another one")});
        QCOMPARE(state_.currentCell, 2);
        QCOMPARE(storedLabel(1, 2), QStringLiteral("101-3       "));
        QVERIFY(id->hasFocus());

        // Ctrl+Enter: the next key without a Key ID that may be used, past labelled ones and
        // those that break the safety factor.
        click(0);
        QTest::keyClick(id, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(state_.currentCell, 4);
        QVERIFY(id->hasFocus());
        QCOMPARE(find<QAction>("mnuNextUnlabelled")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Return));
    }

    // Every access key of the window leads to one place: Alt+H opens the Help menu.
    void accessKeysAreUnique() {
        open(system());
        QStringList keys;
        for (QAction* menu : main_->menuBar()->actions())
            keys << QKeySequence::mnemonic(menu->text()).toString();
        for (QAbstractButton* b : main_->findChildren<QAbstractButton*>())
            if (b->isVisible())
                keys << QKeySequence::mnemonic(b->text()).toString();
        keys.removeAll(QString());
        const QString seen = keys.join(QLatin1Char(' '));
        const qsizetype all = keys.size();
        keys.removeDuplicates();
        QVERIFY2(keys.size() == all, qPrintable(seen));
        QCOMPARE(QKeySequence::mnemonic(main_->menuBar()->actions().last()->text()),
                 QKeySequence(QStringLiteral("Alt+H")));
    }

    // Pinning stores pending edits first, then shows the chart over the hidden main window.
    void pinningOpensTheChart() {
        open(system());
        type(QStringLiteral("A1"));
        QString shown;
        QTimer::singleShot(0, this, [&] {
            if (QWidget* chart = QApplication::activeModalWidget()) {
                shown = chart->objectName();
                QVERIFY(!main_->isVisible());
                chart->close();
            }
        });
        QTest::mouseClick(find<QPushButton>("cmdPinning"), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("frmPinningChart"));
        QCOMPARE(storedLabel(1, 0), QStringLiteral("A1          "));
        QVERIFY(main_->isVisible());

        main_.reset();
        state_.permissions.readPrintPinning = false;
        state_.permissions.alterKeyInformation = false;
        open(system());
        QVERIFY(!find<QPushButton>("cmdPinning")->isEnabled());
    }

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

    // Two labels alike on their first eight columns are two keys: each entry goes to its own.
    void allKeyListTellsAlikeLabelsApart() {
        open(system());
        click(0);
        type(QStringLiteral("ABCDEFGH-1"));
        find<QScrollBar>("scrlPage")->setValue(7);
        click(9);
        type(QStringLiteral("ABCDEFGH-2"));
        find<QScrollBar>("scrlPage")->setValue(1);
        QTest::mouseClick(find<QPushButton>("cmdKeyList"), Qt::LeftButton);
        QListWidget* list = find<QListWidget>("lstAllIDs");
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(1)->text().startsWith(QLatin1String("ABCDEFGH-2")));
        list->setCurrentRow(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QCOMPARE(state_.currentPage, 7);
        QCOMPARE(state_.currentCell, 9);
    }

    // A key found on another page (the find window sets the place, then the window comes
    // back): the page changes before the key is selected, so the unlabelled, not recommended
    // key at that cell of the page left behind raises no warning.
    void foundKeyOnAnotherPageRaisesNoWarningOfTheOldPage() {
        open(system());
        find<QScrollBar>("scrlPage")->setValue(7);
        click(3);
        prompter_ = ScriptedPrompter{};
        type(QStringLiteral("P7-3"));
        find<QScrollBar>("scrlPage")->setValue(1);
        click(0);
        prompter_ = ScriptedPrompter{};
        state_.currentPage = 7;
        state_.currentCell = 3;
        main_->reactivate();
        QCOMPARE(prompter_.texts(), QStringList{});
        QCOMPARE(find<QScrollBar>("scrlPage")->value(), 7);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text(), QStringLiteral("P7-3"));
    }

    // Another program (a second connection to the file) labels a key while the window is open:
    // the next store reads the file again, the label rule refuses that label for another key,
    // and the page shows the other program's label.
    void labelsOfAnotherProgramAreSeen() {
        const int number = system();
        open(number);
        labelElsewhere(number, 5, QStringLiteral("B5"),
                       QStringLiteral("UPDATE KeySystem SET SystemName = 'Civic Hall'"));
        QVERIFY(!page()->cell(5)->toolTip().startsWith(QLatin1String("B5")));
        type(QStringLiteral("B5"));
        prompter_.script = {PromptAnswer::Ok};
        click(1);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("That Key Label is unavailable, Choose another one")});
        QCOMPARE(storedLabel(1, 0), QString(20, u' '));
        QCOMPARE(storedLabel(1, 5), QStringLiteral("B5").leftJustified(12));
        QVERIFY(page()->cell(5)->toolTip().startsWith(QLatin1String("B5")));
        QCOMPARE(page()->stateOf(5) % 20, 10); // labelled
        QCOMPARE(find<QLineEdit>("lblSystem")->text(), QStringLiteral("Civic Hall"));
    }

    // Coming back from another window, the page shows what another program wrote meanwhile.
    void returningShowsWhatAnotherProgramWrote() {
        const int number = system();
        open(number);
        labelElsewhere(number, 5, QStringLiteral("B5"));
        main_->reactivate();
        QVERIFY(page()->cell(5)->toolTip().startsWith(QLatin1String("B5")));
        click(5);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text(), QStringLiteral("B5"));
    }

    // While the window waits for the user, what another program commits shows by itself, and
    // the user's place stays where it was; key details being typed are left alone until they
    // are stored (the store reads the file again).
    void anotherProgramsCommitsShowWhileWaiting() {
        const int number = system();
        open(number);
        QListWidget* list = find<QListWidget>("lstAllIDs");
        list->setFocus();
        labelElsewhere(number, 5, QStringLiteral("B5"),
                       QStringLiteral("UPDATE KeySystem SET SystemName = 'Civic Hall'"));
        QTRY_VERIFY_WITH_TIMEOUT(page()->cell(5)->toolTip().startsWith(QLatin1String("B5")),
                                 3 * ChangeWatcher::kPollMs + 2000);
        QCOMPARE(find<QLineEdit>("lblSystem")->text(), QStringLiteral("Civic Hall"));
        QCOMPARE(QApplication::focusWidget(), list);

        type(QStringLiteral("A1"), QStringLiteral("Office"));
        labelElsewhere(number, 6, QStringLiteral("B6"));
        QTest::qWait(3 * ChangeWatcher::kPollMs);
        QVERIFY(!page()->cell(6)->toolTip().startsWith(QLatin1String("B6")));
        QCOMPARE(find<QLineEdit>("txtKeyID")->text(), QStringLiteral("A1"));
        click(2); // stores A1, and reads what the other program wrote
        QCOMPARE(storedLabel(1, 0), QStringLiteral("A1").leftJustified(12));
        QVERIFY(page()->cell(6)->toolTip().startsWith(QLatin1String("B6")));
    }

    // The key being edited was changed by another program meanwhile: the user is told what it
    // now reads and nothing is stored; the typed details stay, and storing them again (moving
    // on once more) replaces the other program's.
    void anEditOfAKeyChangedElsewhereIsNotStoredUnseen() {
        const int number = system();
        open(number);
        click(5);
        type(QStringLiteral("A5"), QStringLiteral("Office"));
        labelElsewhere(number, 5, QStringLiteral("B5"));
        prompter_.script = {PromptAnswer::Ok};
        click(6);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral(
                     "Another program has changed this key since it was shown here: it now reads "
                     "Key ID \"B5\", department \"\", description \"\". Nothing was stored; "
                     "store again to replace that with what you typed.")});
        QCOMPARE(prompter_.asked.first().icon, PromptIcon::Warning);
        QCOMPARE(storedLabel(1, 5), QStringLiteral("B5").leftJustified(12));
        QVERIFY(page()->cell(5)->toolTip().startsWith(QLatin1String("B5")));
        QCOMPARE(find<QLineEdit>("txtKeyID")->text(), QStringLiteral("A5"));
        QCOMPARE(find<QComboBox>("cmbDepartment")->currentText(), QStringLiteral("Office"));
        click(6);
        QCOMPARE(storedLabel(1, 5), QStringLiteral("A5").leftJustified(12));
        QCOMPARE(prompter_.asked.size(), 1);
    }

    // A system another program deleted takes nothing more: the user is told, and the window
    // asks to go back to the choice of a system.
    void systemDeletedByAnotherProgram() {
        const int number = system();
        open(number);
        QSignalSpy backToOpen(main_.get(), &MainWindow::openRequested);
        {
            const Database other = openLoggedOn(temp_->path());
            deleteKeySystem(other, number, testStamp());
        }
        const QByteArray before = fingerprint(temp_->db());
        type(QStringLiteral("A1"), QStringLiteral("Office"));
        prompter_.script = {PromptAnswer::Ok};
        click(1);
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("The key system \"Town Hall\" is no longer in the "
                                            "file: another program has deleted it. Nothing was "
                                            "changed; choose a key system to open.")});
        QCOMPARE(prompter_.asked.first().icon, PromptIcon::Critical);
        QVERIFY(!main_->openSystem());
        QCOMPARE(state_.currentSystem, 0);
        QVERIFY(backToOpen.wait());
        QCOMPARE(backToOpen.count(), 1);
        QCOMPARE(fingerprint(temp_->db()), before);
    }
};

BRASSMARK_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
