#include "platform/MessageBoxPrompter.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"
#include "users/Accounts.h"
#include "users/LogOnDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace brassmark;
using namespace brassmark::test;

// The log-on window as the user meets it: real message boxes where the focus matters.
class TestLogonWindow : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;

    template <typename T = QLineEdit> static T* child(QWidget& window, const char* name) {
        T* widget = window.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    static void attempt(QWidget& logon, const QString& user, const QString& password) {
        child(logon, "txtUserName")->setText(user);
        child(logon, "txtPassword")->setText(password);
        QTest::mouseClick(child<QPushButton>(logon, "cmdLogon"), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { useTestHashLimits(); }
    void init() {
        temp_ = std::make_unique<TempDatabase>(QStringLiteral("Secret"));
        state_ = AppState{};
        prompter_ = ScriptedPrompter{};
    }
    void cleanup() { QCOMPARE(prompter_.unexpected, 0); }

    // After the message of a failed attempt is closed, the window is active again and the
    // cursor waits in the password box, the name kept.
    void failedAttemptReturnsToThePassword() {
        MessageBoxPrompter boxes(state_);
        LogOnDialog logon(temp_->db(), state_, Services{boxes, help_, clock_, random_, printer_});
        logon.show();
        QVERIFY(QTest::qWaitForWindowActive(&logon));
        QCOMPARE(QApplication::focusWidget(), child(logon, "txtUserName"));
        QString shown;
        QTimer::singleShot(50, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        attempt(logon, QStringLiteral("Administrator"), QStringLiteral("wrong"));
        QCOMPARE(shown, invalidLogOnMessage());
        // A window manager gives the window back its activation once the box has gone; without
        // one (offscreen) the test does what it would.
        QTest::qWait(200);
        if (!logon.isActiveWindow())
            logon.activateWindow();
        QTRY_VERIFY(logon.isActiveWindow());
        QTest::qWait(100); // let the activation arrive, as a window manager sends it late
        QCOMPARE(QApplication::focusWidget(), child(logon, "txtPassword"));
        QCOMPARE(child(logon, "txtUserName")->text(), QStringLiteral("Administrator"));
        // The failed password is gone, so that what is typed next is the whole new one.
        QCOMPARE(child(logon, "txtPassword")->text(), QString());

        // Switching away and back keeps it there.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        logon.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&logon));
        QCOMPARE(QApplication::focusWidget(), child(logon, "txtPassword"));
        QCOMPARE(state_.failedLogons, 1);
    }

    // A file that cannot be read is one message; the user did nothing wrong, so nothing counts.
    void databaseErrorIsNotAFailedAttempt() {
        LogOnDialog logon(temp_->db(), state_, services());
        logon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logon));
        temp_->db().exec(QStringLiteral("ALTER TABLE ProgramUsers RENAME TO Hidden"));
        prompter_.script = {PromptAnswer::Ok};
        attempt(logon, QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QCOMPARE(prompter_.asked.size(), 1);
        QCOMPARE(prompter_.asked[0].icon, PromptIcon::Critical);
        QCOMPARE(state_.failedLogons, 0);
        QCOMPARE(logon.outcome(), LogOnDialog::Outcome::Open);
        QCOMPARE(state_.permissions, Permissions{});

        QCOMPARE(state_.accountName, QString());

        // The account is known by its stored name, however the name was typed: the key ledger
        // records it with every change.
        temp_->db().exec(QStringLiteral("ALTER TABLE Hidden RENAME TO ProgramUsers"));
        attempt(logon, QStringLiteral("administrator"), QStringLiteral("Secret"));
        QCOMPARE(logon.outcome(), LogOnDialog::Outcome::LoggedOn);
        QCOMPARE(state_.accountName, QStringLiteral("Administrator"));
    }

    // While an account's wait after failed log-ons lasts, an attempt is told how long is left,
    // checks nothing and does not count towards ending the program.
    void attemptDuringTheWaitSaysHowLong() {
        temp_->db().exec(QStringLiteral("INSERT INTO LogonFailures (NameDigest, Failures, "
                                        "LastFailure) VALUES (?, ?, ?)"),
                         {logOnFailureKey(QStringLiteral("Administrator")), kFreeLogOnFailures + 2,
                          clock_.now().toUTC().toString(Qt::ISODate)});
        LogOnDialog logon(temp_->db(), state_, services());
        logon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logon));
        prompter_.script = {PromptAnswer::Ok};
        attempt(logon, QStringLiteral("ADMINISTRATOR"), QStringLiteral("Secret"));
        QCOMPARE(prompter_.asked.size(), 1);
        QCOMPARE(prompter_.asked[0].text, QStringLiteral("Too many failed log-ons for this user "
                                                         "name: try again in 4 seconds."));
        QCOMPARE(state_.failedLogons, 0);
        QCOMPARE(logon.outcome(), LogOnDialog::Outcome::Open);
        QCOMPARE(child(logon, "txtPassword")->text(), QString());

        clock_.seconds += 4;
        attempt(logon, QStringLiteral("Administrator"), QStringLiteral("Secret"));
        QCOMPARE(logon.outcome(), LogOnDialog::Outcome::LoggedOn);
    }
};

BRASSMARK_TEST_MAIN(TestLogonWindow)
#include "tst_logondialog.moc"
