/*
 * Takes the shell through log-on and opening a system by filling fields and clicking buttons. It
 * polls between steps, because each next window shows only after the event loop has run.
 */
#include "support/ui/ShellSteps.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace brassmark::test {

namespace {

QWidget* waitForCurrent(Shell& shell, const char* name) {
    // Polls 300 times with 10 ms waits, about three seconds, until the named window is the shell's
    // current window and is visible.
    for (int i = 0; i < 300; ++i) {
        QWidget* window = shell.currentWindow();
        if (window && window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
        QTest::qWait(10);
    }
    qWarning("waited in vain for %s", name);
    return nullptr;
}

} // namespace

QWidget* logOnAndOpenSystem(Shell& shell, const QString& user, const QString& password) {
    QWidget* logon = waitForCurrent(shell, "frmLogon");
    if (!logon)
        return nullptr;
    logon->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(user);
    logon->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(password);
    logon->findChild<QPushButton*>(QStringLiteral("cmdLogon"))->click();
    QWidget* open = waitForCurrent(shell, "frmOpenFile");
    if (!open)
        return nullptr;
    open->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
    for (int i = 0; i < 300; ++i) {
        // The main window is looked for as the application's active window, not as the shell's
        // current one.
        QWidget* main = QApplication::activeWindow();
        if (main && main->objectName() == QLatin1String("frmMain"))
            return main;
        QTest::qWait(10);
    }
    qWarning("the main window never came");
    return nullptr;
}

} // namespace brassmark::test
