#include "create/CreateSystemDialog.h"
#include "create/GenerateSystem.h"
#include "pageview/MainWindow.h"
#include "pinning/PinSizesDialog.h"
#include "pinning/PinningChartWindow.h"
#include "platform/HelpWindow.h"
#include "reports/ReportPickerDialog.h"
#include "shell/AboutDialog.h"
#include "shell/CompanyInfoDialog.h"
#include "shell/ExitDialog.h"
#include "shell/LicenseDialog.h"
#include "shell/OpenSystemDialog.h"
#include "shell/WelcomeDialog.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "tracking/DepartmentsDialog.h"
#include "tracking/DoorsWindow.h"
#include "tracking/ExposureWindow.h"
#include "tracking/FindKeyDialog.h"
#include "tracking/KeyControlWindow.h"
#include "tracking/KeyUsersWindow.h"
#include "users/LogOffDialog.h"
#include "users/LogOnDialog.h"
#include "users/PermissionsDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <map>
#include <string>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// The access key of a caption ("E&xit": X), upper case; empty when it has none.
QString accessKey(const QString& caption) {
    return QKeySequence::mnemonic(caption).toString().remove(QStringLiteral("Alt+")).toUpper();
}

QString plain(QString caption) {
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption;
}

// The access keys a window offers at once: its menu bar's titles, and the captions of its shown
// buttons, check boxes, group boxes, tabs and the labels that lead to an input.
QStringList windowAccessKeys(QWidget& window) {
    QStringList keys;
    const auto add = [&keys](const QString& caption) {
        if (!accessKey(caption).isEmpty())
            keys << accessKey(caption) + QStringLiteral(" (") + plain(caption) + u')';
    };
    if (auto* main = qobject_cast<QMainWindow*>(&window))
        for (QAction* title : main->menuBar()->actions())
            add(title->text());
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&window) && b->window() == &window)
            add(b->text());
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->buddy() && l->isVisibleTo(&window))
            add(l->text());
    for (QGroupBox* g : window.findChildren<QGroupBox*>())
        if (g->isCheckable() && g->isVisibleTo(&window))
            add(g->title());
    for (QTabBar* t : window.findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            add(t->tabText(i));
    return keys;
}

// Those of the keys taken twice, with their captions.
QStringList clashes(const QStringList& keys) {
    QStringList clashing;
    for (const QString& key : keys)
        for (const QString& other : keys)
            if (&key != &other && key.left(1) == other.left(1) && !clashing.contains(key))
                clashing << key;
    return clashing;
}

// Walks a menu and its submenus: every item has an access key, none taken twice in one menu.
void checkMenu(const QMenu& menu, QStringList& faults) {
    QStringList keys;
    for (QAction* item : menu.actions()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        if (accessKey(item->text()).isEmpty())
            faults << plain(menu.title()) + QStringLiteral(" > ") + plain(item->text()) +
                          QStringLiteral(": no access key");
        else
            keys << accessKey(item->text()) + QStringLiteral(" (") + plain(item->text()) + u')';
        if (item->menu())
            checkMenu(*item->menu(), faults);
    }
    if (const QStringList twice = clashes(keys); !twice.isEmpty())
        faults << plain(menu.title()) + QStringLiteral(": ") + twice.join(QStringLiteral(", "));
}

bool isInput(QAccessible::Role role) {
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::SpinBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ScrollBar:
    case QAccessible::Slider: return true;
    default: return false;
    }
}

// Walks the accessible tree under `node`: every input shown is named, by its caption (the
// label that leads to it, when it has one) and never by what it holds.
void checkNames(QAccessibleInterface* node, QStringList& faults) {
    if (!node || node->state().invisible)
        return;
    const QAccessible::Role role = node->role();
    if (isInput(role)) {
        const QString name = node->text(QAccessible::Name);
        const QString value = role == QAccessible::EditableText || role == QAccessible::ComboBox
                                  ? node->text(QAccessible::Value)
                                  : QString();
        QObject* object = node->object();
        const QString what = (object ? object->objectName() : QString()) + QStringLiteral(" (") +
                             QString::number(int(role)) + u')';
        if (name.trimmed().isEmpty())
            faults << what + QStringLiteral(": no name");
        else if (!value.isEmpty() && name == value)
            faults << what + QStringLiteral(": named by its content \"") + value + u'"';
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            // The caption, or the caption with what tells the box from its neighbours ("Bottom
            // Pin 3" under the caption "3"), or the part of a longer caption that names it.
            for (QLabel* label : widget->window()->findChildren<QLabel*>()) {
                const QString caption = plain(label->text()).remove(u':').trimmed();
                if (label->buddy() == widget && !caption.isEmpty() && !name.contains(caption) &&
                    !caption.contains(name))
                    faults << what + QStringLiteral(": named \"") + name +
                                  QStringLiteral("\", its caption reads \"") +
                                  plain(label->text()) + u'"';
            }
        }
        // The items of a list or a table are its content, not inputs of their own; the box in
        // which a combo box is typed is.
        if (role != QAccessible::EditableText && role != QAccessible::ComboBox)
            return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        checkNames(node->child(i), faults);
}

} // namespace

// Every window of the program, built on a database with a key system open and shown as the user
// sees it, walked for what the keyboard and screen readers need: access keys that each lead to
// one place, menus whose every item has one, and inputs that are named by their captions.
class TestEveryWindow : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;

    std::unique_ptr<QWidget> make(const QString& name) {
        const Database& db = temp_->db();
        PinningChartContents chart{QStringLiteral("Town Hall"), QStringLiteral("1 High Street"),
                                   QStringLiteral("OFFICE"),    QStringLiteral("Front door"),
                                   QStringLiteral("A1"),        {}};
        const std::map<std::string, std::function<QWidget*()>> windows = {
            {"frmMain",
             [&]() -> QWidget* {
                 auto* main = new MainWindow(db, state_, services());
                 main->loadSystem();
                 return main;
             }},
            {"frmCreateFile", [&] { return new CreateSystemDialog(db, state_, services()); }},
            {"frmManufacturer", [&] { return new PinSizesDialog(db, state_, prompter_, help_); }},
            {"frmPinningChart",
             [&] { return new StandardPinningChartWindow(chart, state_, services()); }},
            {"frmPinningChartIC",
             [&] { return new CorePinningChartWindow(chart, state_, services()); }},
            {"HelpWindow", [&] { return new HelpWindow; }},
            {"frmDoorsList",
             [&] {
                 return new ReportPickerDialog(PickedReport::DoorsByKey, db, state_, services());
             }},
            {"frmKeysbyUsers",
             [&] {
                 return new ReportPickerDialog(PickedReport::KeysByUser, db, state_, services());
             }},
            {"frmPrintKeyPages",
             [&] {
                 return new ReportPickerDialog(PickedReport::KeyIssueCharts, db, state_,
                                               services());
             }},
            {"frmPrintPinning",
             [&] {
                 return new ReportPickerDialog(PickedReport::PinningCharts, db, state_, services());
             }},
            {"frmExposure",
             [&] {
                 Exposure exposure;
                 exposure.systemName = QStringLiteral("Town Hall");
                 exposure.pins = 6;
                 exposure.key = QStringLiteral("A1          ");
                 return new ExposureWindow(exposure, state_.applicationTitle, true, services());
             }},
            {"frmAbout", [&] { return new AboutDialog(db, state_, services()); }},
            {"frmCompanyInfo", [&] { return new CompanyInfoDialog(db, state_, services()); }},
            {"frmExit", [&] { return new ExitDialog(state_); }},
            {"frmFirst",
             [&] { return new WelcomeDialog(WelcomeDialog::Password::ChooseNow, prompter_); }},
            {"frmLicense", [&] { return new LicenseDialog(state_); }},
            {"frmOpenFile", [&] { return new OpenSystemDialog(db, state_, services()); }},
            {"frmDepartments", [&] { return new DepartmentsDialog(db, state_, services()); }},
            {"frmDoors", [&] { return new DoorsWindow(db, state_, prompter_, help_); }},
            {"frmFindKey", [&] { return new FindKeyDialog(db, state_, prompter_, help_); }},
            {"frmKeyControl", [&] { return new KeyControlWindow(db, state_, services()); }},
            {"frmKeyUsers", [&] { return new KeyUsersWindow(db, state_, services()); }},
            {"frmLogoff", [&] { return new LogOffDialog(state_); }},
            {"frmLogon", [&] { return new LogOnDialog(db, state_, services()); }},
            {"frmPermissions", [&] { return new PermissionsDialog(db, state_, prompter_, help_); }},
        };
        std::unique_ptr<QWidget> window(windows.at(name.toStdString())());
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    static void windowNames() {
        QTest::addColumn<QString>("window");
        for (const char* name :
             {"frmMain",           "frmCreateFile",   "frmManufacturer", "frmPinningChart",
              "frmPinningChartIC", "HelpWindow",      "frmDoorsList",    "frmKeysbyUsers",
              "frmPrintKeyPages",  "frmPrintPinning", "frmExposure",     "frmAbout",
              "frmCompanyInfo",    "frmExit",         "frmFirst",        "frmLicense",
              "frmOpenFile",       "frmDepartments",  "frmDoors",        "frmFindKey",
              "frmKeyControl",     "frmKeyUsers",     "frmLogoff",       "frmLogon",
              "frmPermissions"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

private Q_SLOTS:
    void initTestCase() {
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Town Hall");
        state_.currentSystem = generateSystem(temp_->db(), entries);
        state_.currentPage = 1;
        state_.permissions = Permissions::all();
        state_.applicationTitle = QStringLiteral("Brassmark for Acme");
        state_.accountName = QStringLiteral("ADMINISTRATOR");
    }
    void cleanup() {
        // Messages a window shows as it opens (none expected) are not what these walks test.
        prompter_ = ScriptedPrompter{};
    }

    // Alt and a letter leads to one place in every window, and every menu item has its letter.
    void accessKeysAreUnique_data() { windowNames(); }
    void accessKeysAreUnique() {
        QFETCH(QString, window);
        const std::unique_ptr<QWidget> shown = make(window);
        QStringList faults = clashes(windowAccessKeys(*shown));
        if (auto* main = qobject_cast<QMainWindow*>(shown.get()))
            for (QAction* title : main->menuBar()->actions())
                if (title->menu())
                    checkMenu(*title->menu(), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A screen reader hears every input of every window by its caption, never by its text.
    void inputsAreNamedByTheirCaptions_data() { windowNames(); }
    void inputsAreNamedByTheirCaptions() {
        QFETCH(QString, window);
        const std::unique_ptr<QWidget> shown = make(window);
        QStringList faults;
        checkNames(QAccessible::queryAccessibleInterface(shown.get()), faults);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The walks themselves find the faults they look for.
    void theWalksFindClashesAndUnnamedInputs() {
        QWidget window;
        auto* del = new QPushButton(QStringLiteral("&Delete"), &window);
        auto* done = new QPushButton(QStringLiteral("&Done"), &window);
        Q_UNUSED(del);
        Q_UNUSED(done);
        auto* name = new QLineEdit(QStringLiteral("Add New User Name"), &window);
        name->setAccessibleName(name->text());
        window.show();
        QCOMPARE(clashes(windowAccessKeys(window)),
                 (QStringList{QStringLiteral("D (Delete)"), QStringLiteral("D (Done)")}));
        QStringList faults;
        checkNames(QAccessible::queryAccessibleInterface(&window), faults);
        QCOMPARE(faults.size(), 1);
        QVERIFY(faults.first().contains(QStringLiteral("named by its content")));
        QMenu menu(QStringLiteral("&File"));
        menu.addAction(QStringLiteral("Printer Setup"));
        faults.clear();
        checkMenu(menu, faults);
        QCOMPARE(faults, QStringList{QStringLiteral("File > Printer Setup: no access key")});
    }
};

BRASSMARK_TEST_MAIN(TestEveryWindow)
#include "tst_everywindow.moc"
