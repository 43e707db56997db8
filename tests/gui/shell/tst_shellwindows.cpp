/*
 * Qt Test cases that drive the shell's small windows: the about box with its system-information
 * window, the exit question, the licence window and the logo picture. Each case gets a fresh
 * temporary database and application state from init(), opens a real window and waits until it is
 * exposed. It then finds controls by object name and clicks, types into or inspects them. Messages
 * go through the scripted prompter inherited from WindowServices, and cleanup() fails any case in
 * which the prompter was asked something its script did not answer. Data-driven cases pair a _data
 * method that fills a table of rows with a body that fetches one row per run.
 */
#include "platform/Activity.h"
#include "platform/AppInfo.h"
#include "platform/Logo.h"
#include "shell/AboutDialog.h"
#include "shell/ExitDialog.h"
#include "shell/LicenseDialog.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"

#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Finds a control by object name among all descendants and stops the whole run with qFatal when it
// is absent, so a renamed control fails loudly at the lookup instead of as a null dereference
// later.
template <typename T> T* child(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace

// The about box, the exit question, the licence window and the product picture.
class TestShellWindows : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;

    // Builds the about box on the current temporary database, state and services, and aborts the
    // run if the window is never exposed; the caller owns the dialog, so it is destroyed at the
    // end of the case.
    std::unique_ptr<AboutDialog> openAbout() {
        auto about = std::make_unique<AboutDialog>(temp_->db(), state_, services());
        about->show();
        if (!QTest::qWaitForWindowExposed(about.get()))
            qFatal("about box not shown");
        return about;
    }

private Q_SLOTS:
    // Runs once before all cases; test mode makes QStandardPaths give test folders instead of the
    // user's real ones, and systemInfoShowsWhatSupportNeeds compares against that same writable
    // location.
    void initTestCase() {
        setApplicationIdentity();
        QStandardPaths::setTestModeEnabled(true);
    }
    // Runs before every case, so each starts with a new database, a default state carrying a fixed
    // application title, and a prompter with an empty script.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        state_ = AppState{};
        state_.applicationTitle = QStringLiteral("Brassmark for Acme Locks");
        prompter_ = ScriptedPrompter{};
    }
    // Runs after every case: each question the prompter got without a scripted answer is counted
    // in unexpected, and that count must be zero.
    void cleanup() { QCOMPARE(prompter_.unexpected, 0); }

    // About ------------------------------------------------------------------------------

    void versionCaptionReadsMajorMinorPatch_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1.0.1") << "1.0.1"
                               << "Version 1.0.1";
        QTest::newRow("two parts") << "2.5"
                                   << "Version 2.5.0";
        QTest::newRow("one part") << "3"
                                  << "Version 3.0.0";
        QTest::newRow("suffix") << "1.2.3-rc1"
                                << "Version 1.2.3";
        QTest::newRow("four parts") << "10.20.30.40"
                                    << "Version 10.20.30";
    }
    void versionCaptionReadsMajorMinorPatch() {
        QFETCH(QString, version);
        QFETCH(QString, caption);
        QCOMPARE(versionCaption(version), caption);
    }

    void aboutShowsTheProduct() {
        auto about = openAbout();
        QCOMPARE(about->windowTitle(), QStringLiteral("About Brassmark"));
        QCOMPARE(child<QLabel>(about.get(), "lblTitle")->text(), QStringLiteral("Brassmark"));
        // The label must equal versionCaption of the running version and also have exactly three
        // numeric parts, so a malformed version fails even when both sides agree on it.
        const QString version = child<QLabel>(about.get(), "lblVersion")->text();
        QCOMPARE(version, versionCaption(applicationVersion()));
        QVERIFY2(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$"))
                     .match(version)
                     .hasMatch(),
                 qPrintable(version));
        // Compared exactly, including the two trailing spaces.
        QCOMPARE(child<QLabel>(about.get(), "lblDescription")->text(),
                 QStringLiteral("Brassmark can provide reports on every key, user and door "
                                "recorded in any of several key systems.  With pinning charts "
                                "and quick list reports you will have all the information you "
                                "need for any key, door or user with the click of a button.  "));
        QVERIFY(!child<QLabel>(about.get(), "picIcon")->pixmap().isNull());
        QVERIFY(!child<QLabel>(about.get(), "lblDisclaimer")->text().isEmpty());
        QVERIFY(!child<QLabel>(about.get(), "Label1")->text().isEmpty());
        QCOMPARE(child<QPushButton>(about.get(), "cmdSysInfo")->text(),
                 QStringLiteral("&System Info..."));
        QVERIFY(child<QPushButton>(about.get(), "cmdOK")->isDefault());
        // The about box offers neither a minimize nor a maximize button.
        QVERIFY(!(about->windowFlags() & Qt::WindowMinMaxButtonsHint));
    }

    // OK is both the default and the cancel button.
    void aboutClosesWithOkEnterAndEscape_data() {
        // A key of 0 stands for a mouse click on OK; any other value is sent to the dialog as a
        // key click.
        QTest::addColumn<int>("key"); // 0: a click on OK
        QTest::newRow("click") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void aboutClosesWithOkEnterAndEscape() {
        QFETCH(int, key);
        auto about = openAbout();
        QSignalSpy finished(about.get(), &QDialog::finished);
        if (key)
            QTest::keyClick(about.get(), Qt::Key(key));
        else
            QTest::mouseClick(child<QPushButton>(about.get(), "cmdOK"), Qt::LeftButton);
        // However the box is closed, finished must be emitted exactly once and the box must be
        // hidden.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!about->isVisible());
    }

    void systemInfoShowsWhatSupportNeeds() {
        auto about = openAbout();
        QTest::mouseClick(child<QPushButton>(about.get(), "cmdSysInfo"), Qt::LeftButton);
        // The system-information window is searched among the about box's children, so it must be
        // created with the about box as its parent.
        auto* info = child<QDialog>(about.get(), "frmSystemInfo");
        QVERIFY(info->isVisible());
        const QString text = child<QPlainTextEdit>(info, "txtSystemInfo")->toPlainText();
        // With a server store the text names the server location and a size the server reports;
        // with a file store it names the absolute file path and the file size formatted in the
        // system locale.
        if (testsOnServer()) {
            // The server's address, and the size the server gives.
            QVERIFY2(text.contains(QStringLiteral("Database server: ") + temp_->path()),
                     qPrintable(text));
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("Database size: ([0-9,. ]+) bytes")).match(text);
            QVERIFY2(size.hasMatch(), qPrintable(text));
            // toLongLong gives 0 when parsing fails, so > 0 checks both that the captured number
            // parses in the system locale and that it is positive.
            QVERIFY(QLocale::system().toLongLong(size.captured(1).trimmed()) > 0);
        } else {
            const QFileInfo database(temp_->path());
            QVERIFY2(text.contains(QStringLiteral("Database file: ") + database.absoluteFilePath()),
                     qPrintable(text));
            QVERIFY2(text.contains(QLocale::system().toString(database.size()) +
                                   QStringLiteral(" bytes")),
                     qPrintable(text));
        }
        QVERIFY(text.contains(QStringLiteral("Program: Brassmark ") + applicationVersion()));
        QVERIFY(text.contains(QStringLiteral("Qt: ") + QLatin1String(qVersion())));
        QVERIFY(
            text.contains(QStringLiteral("Operating system: ") + QSysInfo::prettyProductName()));
        QVERIFY(text.contains(QStringLiteral("Data folder: ") +
                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        // Showing the information must ask the user nothing.
        QVERIFY(prompter_.asked.isEmpty());
    }

    void systemInfoUnavailableWithoutTheDatabaseFile() {
        if (testsOnServer())
            QSKIP("removes the database file; a server keeps its databases itself");
        auto about = openAbout();
        // The database file is removed after the about box has opened, so only the click on System
        // Info meets the missing file.
        QVERIFY(QFile::remove(temp_->path())); // the file went away under the running program
        prompter_.script = {PromptAnswer::Ok};
        QTest::mouseClick(child<QPushButton>(about.get(), "cmdSysInfo"), Qt::LeftButton);
        // Exactly one message is shown, answered by the single scripted OK.
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
        const auto& asked = prompter_.asked.first();
        QCOMPARE(asked.buttons, PromptButtons::Ok);
        // No title: not the application title the prompter would put in for an empty one.
        QVERIFY(!asked.title.isEmpty());
        QVERIFY(asked.title.trimmed().isEmpty());
        // After the message no system-information window exists, and the about box stays open.
        QVERIFY(!about->findChild<QDialog*>(QStringLiteral("frmSystemInfo")));
        QVERIFY(about->isVisible());
    }

    void mouseOverAboutCountsAsActivity() {
        // The watch on the state lives for the whole case; a mouse move over the about box must
        // bring inactivityCount from 7 back to 0.
        ActivityWatch watch(state_);
        auto about = openAbout();
        state_.inactivityCount = 7;
        QTest::mouseMove(about.get(), QPoint(3, 3));
        QCOMPARE(state_.inactivityCount, 0);
    }

    // Exit -------------------------------------------------------------------------------

    void exitAsksUnderTheApplicationTitle() {
        // The dialog is built before the title changes, yet it must show the new title, so the
        // title has to be read from the state when the dialog is shown, not when it is
        // constructed.
        ExitDialog exit(state_);
        state_.applicationTitle = QStringLiteral("Brassmark for Other"); // changed since
        exit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&exit));
        QCOMPARE(exit.windowTitle(), QStringLiteral("Brassmark for Other"));
        auto* label = child<QLabel>(&exit, "Label1");
        QCOMPARE(label->text(), QStringLiteral("Now Exiting Brassmark"));
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pointSizeF(), 27.75);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // QFontInfo reports on the font actually resolved, so this checks the style hint the
        // label's font really carries.
        QCOMPARE(QFontInfo(label->font()).styleHint(), QFont::Serif);
        QCOMPARE(child<QPushButton>(&exit, "cmdExit")->text(), QStringLiteral("&OK"));
        QCOMPARE(child<QPushButton>(&exit, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        // The whole caption is readable: no line of it is cut off.
        QVERIFY(label->width() >=
                QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("Brassmark")));
    }

    void exitOutcomes_data() {
        // how is either a button's object name, clicked with the mouse, or "Enter" or "Escape",
        // sent as key clicks; result is the QDialog code that finished must carry.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK ends the program") << "cmdExit" << int(QDialog::Accepted);
        QTest::newRow("Cancel goes back") << "cmdCancel" << int(QDialog::Rejected);
        QTest::newRow("Enter is OK") << "Enter" << int(QDialog::Accepted);
        QTest::newRow("Escape is Cancel") << "Escape" << int(QDialog::Rejected);
    }
    void exitOutcomes() {
        QFETCH(QString, how);
        QFETCH(int, result);
        ExitDialog exit(state_);
        exit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&exit));
        QSignalSpy finished(&exit, &QDialog::finished);
        if (how == QLatin1String("Enter"))
            QTest::keyClick(&exit, Qt::Key_Return);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(&exit, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(&exit, how.toLatin1().constData()),
                              Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        // The first argument of the first finished emission is the result code.
        QCOMPARE(finished.first().first().toInt(), result);
        QVERIFY(!exit.isVisible());
    }

    // Licence ----------------------------------------------------------------------------

    void licenseShowsTheLicenseFile() {
        // QFINDTESTDATA looks the file up relative to the test's source and build folders and
        // gives an empty string when it is not found.
        const QString path = QFINDTESTDATA("../../../LICENSE");
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString shipped = QString::fromUtf8(file.readAll());
        // Confirms that the file found is the project's licence before it serves as the reference
        // text.
        QVERIFY(shipped.contains(QStringLiteral("Copyright (c) 2026 The Brassmark developers")));

        LicenseDialog license(state_);
        license.show();
        QVERIFY(QTest::qWaitForWindowExposed(&license));
        QCOMPARE(license.windowTitle(), QStringLiteral("License Agreement"));
        auto* text = child<QPlainTextEdit>(&license, "txtLicense");
        QVERIFY(text->isReadOnly());
        // The read-only text box and licenseText() must both reproduce the file's content
        // unchanged.
        QCOMPARE(text->toPlainText(), shipped);
        QCOMPARE(licenseText(), shipped);
    }

    void licenseSitsMidWidthAQuarterDown() {
        LicenseDialog license(state_);
        license.show();
        QVERIFY(QTest::qWaitForWindowExposed(&license));
        const QRect free = license.screen()->availableGeometry();
        const QRect frame = license.frameGeometry();
        // Centred horizontally and a quarter of the free height down; e.g. a free area at 0,0 of
        // 1920x1040 and a 600x400 frame give left 660 and top 160, integer division rounding both
        // down.
        QCOMPARE(frame.left(), free.left() + (free.width() - frame.width()) / 2);
        QCOMPARE(frame.top(), free.top() + (free.height() - frame.height()) / 4);
    }

    void licenseClosesAndCountsActivity() {
        ActivityWatch watch(state_);
        LicenseDialog license(state_);
        license.show();
        QVERIFY(QTest::qWaitForWindowExposed(&license));
        state_.inactivityCount = 4;
        // A mouse move over the licence window must reset inactivityCount from 4 to 0 before the
        // window is closed with OK.
        QTest::mouseMove(&license, QPoint(2, 2));
        QCOMPARE(state_.inactivityCount, 0);
        QSignalSpy finished(&license, &QDialog::finished);
        QTest::mouseClick(child<QPushButton>(&license, "cmdOK"), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
    }

    // Picture ----------------------------------------------------------------------------

    void logoIsABrassKeyOnClear_data() {
        // Sizes in pixels; the picture is square, so each size is both width and height.
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 32;
        QTest::newRow("about box") << 72;
        QTest::newRow("large") << 187;
    }
    void logoIsABrassKeyOnClear() {
        QFETCH(int, size);
        const QImage image = brassmarkLogo(size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        // All four corners must be fully transparent.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        int brass = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as brass when it is fully opaque, its red exceeds blue by more
                // than 60 and its green exceeds blue; e.g. (200, 160, 80) counts, while (200, 160,
                // 150) does not.
                if (c.alpha() == 255 && c.red() > c.blue() + 60 && c.green() > c.blue())
                    ++brass;
            }
        // More than a tenth of the pixels must be brass; at size 72 that means more than 518 of
        // 5184.
        QVERIFY2(brass > size * size / 10, qPrintable(QString::number(brass)));
    }
};

BRASSMARK_TEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
