#include "support/TestMain.h"
#include "users/Inactivity.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace brassmark;

namespace {

QString ticks(int n) { return QString(n, QLatin1Char('T')); }

} // namespace

// The inactivity count and the log-off countdown, driven tick by tick with no real time.
class TestInactivity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A script of events: T a tick of the main window, A activity, C the warning cancelled with
    // its button (the count is kept), M the mouse over the warning (the count restarts), O and N
    // Auto Logoff switched off and on. `warnings` are the ticks, counted from 1, that warned.
    void tickSequences_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("warnings");
        QTest::addColumn<int>("count");
        // The period as shipped, 11 minutes: 14 quiet ticks (700 seconds).
        QTest::newRow("fourteen quiet ticks pass") << ticks(14) << QList<int>{} << 14;
        QTest::newRow("the fifteenth warns") << ticks(15) << QList<int>{15} << -4;
        QTest::newRow("activity restarts the count")
            << ticks(14) + QStringLiteral("A") + ticks(15) << QList<int>{29} << -4;
        QTest::newRow("after Cancel the next warning is 19 ticks on")
            << ticks(15) + QStringLiteral("C") + ticks(19) << QList<int>{15, 34} << -4;
        QTest::newRow("after Cancel 18 ticks pass")
            << ticks(15) + QStringLiteral("C") + ticks(18) << QList<int>{15} << 14;
        QTest::newRow("after the mouse over the warning, 15 ticks on")
            << ticks(15) + QStringLiteral("M") + ticks(15) << QList<int>{15, 30} << -4;
        QTest::newRow("Auto Logoff off keeps the count at 0")
            << QStringLiteral("O") + ticks(100) << QList<int>{} << 0;
        QTest::newRow("switched off mid-count, on again: counting from 0")
            << ticks(10) + QStringLiteral("OTN") + ticks(15) << QList<int>{26} << -4;
    }
    void tickSequences() {
        QFETCH(QString, script);
        QFETCH(QList<int>, warnings);
        QFETCH(int, count);
        AppState state;
        state.autoLogoff = true;
        QList<int> warned;
        int tick = 0;
        for (const QChar event : script) {
            switch (event.toLatin1()) {
            case 'T':
                ++tick;
                if (inactivityTick(state))
                    warned << tick;
                break;
            case 'A':
            case 'M': resetInactivity(state); break;
            case 'C': break;
            case 'O': state.autoLogoff = false; break;
            case 'N': state.autoLogoff = true; break;
            default: QFAIL("unknown event");
            }
        }
        QCOMPARE(warned, warnings);
        QCOMPARE(state.inactivityCount, count);
    }

    // The warning comes at the first tick that is sure to fall after the whole period, however
    // soon after the last activity the first tick came; the period is kept within its range.
    void warningFollowsThePeriod_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("warningTick");
        QTest::newRow("as shipped") << 11 << 15;
        QTest::newRow("one minute") << 1 << 3;
        QTest::newRow("five minutes: 300 s is six ticks exactly") << 5 << 7;
        QTest::newRow("an hour") << 60 << 73;
        QTest::newRow("none is one minute") << 0 << 3;
        QTest::newRow("beyond the range") << 1000 << 289;
    }
    void warningFollowsThePeriod() {
        QFETCH(int, minutes);
        QFETCH(int, warningTick);
        AppState state;
        state.autoLogoff = true;
        state.logoffMinutes = minutes;
        int tick = 1;
        while (!inactivityTick(state) && tick < 1000)
            ++tick;
        QCOMPARE(tick, warningTick);
    }

    // The period: an administrator's choice on this computer, else the installation's, else
    // the shipped one; a value out of range is brought into it, one that is no number ignored.
    void periodSetting_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("chosen"); // 0: none
        QTest::addColumn<int>("minutes");
        QTest::newRow("nothing set") << "" << 0 << 11;
        QTest::newRow("installation") << "20" << 0 << 20;
        QTest::newRow("chosen over installation") << "20" << 5 << 5;
        QTest::newRow("chosen alone") << "" << 45 << 45;
        QTest::newRow("installation out of range") << "0" << 0 << 1;
        QTest::newRow("installation no number") << "soon" << 0 << 11;
    }
    void periodSetting() {
        QFETCH(QString, installed);
        QFETCH(int, chosen);
        QFETCH(int, minutes);
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("brassmark.conf"));
        {
            QSettings file(conf, QSettings::IniFormat);
            file.setValue(QStringLiteral("init/defaultAdminPassword"), QStringLiteral("x"));
            if (!installed.isEmpty())
                file.setValue(QStringLiteral("logoff/inactivityMinutes"), installed);
        }
        qputenv("BRASSMARK_CONFIG", conf.toUtf8());
        if (chosen)
            saveLogoffMinutes(chosen);
        const int read = logoffMinutesSetting();
        qunsetenv("BRASSMARK_CONFIG");
        QSettings().clear();
        QCOMPARE(read, minutes);
    }

    void countdownTexts_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        QTest::newRow("before the first tick") << 0 << "2: 0 0";
        QTest::newRow("first tick") << 1 << " 1: 5 9";
        QTest::newRow("tens turn") << 10 << " 1: 5 0";
        QTest::newRow("tens down") << 11 << " 1: 4 9";
        QTest::newRow("one minute left") << 60 << " 1: 0 0";
        QTest::newRow("minute turns") << 61 << " 0: 5 9";
        QTest::newRow("last shown") << 120 << " 0: 0 0";
    }
    void countdownTexts() {
        QFETCH(int, ticks);
        QFETCH(QString, text);
        LogoffCountdown countdown;
        for (int i = 0; i < ticks; ++i)
            QVERIFY(!countdown.tick(true));
        QCOMPARE(countdown.text(), text);
    }

    // From 2:00 the program ends at the 121st tick, and not one tick earlier.
    void endsAtTheHundredAndTwentyFirstTick() {
        LogoffCountdown countdown;
        int ended = 0;
        for (int tick = 1; tick <= 200 && !ended; ++tick)
            if (countdown.tick(true))
                ended = tick;
        QCOMPARE(ended, 121);
        QCOMPARE(countdown.text(), QStringLiteral(" 0: 0 0"));
    }

    // Switched off during the warning, the countdown goes on being shown, a tick late, below
    // zero, and never ends the program.
    void offRunsBelowZeroWithoutEnding() {
        LogoffCountdown countdown;
        for (int tick = 1; tick <= 50; ++tick)
            QVERIFY(!countdown.tick(true));
        QCOMPARE(countdown.text(), QStringLiteral(" 1: 1 0"));
        QVERIFY(!countdown.tick(false));
        QCOMPARE(countdown.text(), QStringLiteral(" 1: 1 0")); // shown before the second went
        for (int tick = 52; tick <= 122; ++tick)
            QVERIFY(!countdown.tick(false));
        QCOMPARE(countdown.text(), QStringLiteral(" -1: 5 9"));
        QCOMPARE(countdown.minutes(), -1);
        for (int tick = 123; tick <= 300; ++tick)
            QVERIFY(!countdown.tick(false));
        QVERIFY(countdown.minutes() < -1);
        // Switched on again with the time run out: the next tick ends the program.
        QVERIFY(countdown.tick(true));
    }

    // Off for a while and on again before the time ran out: the end comes at the same tick.
    void offAndOnAgainKeepsTheEnd() {
        LogoffCountdown countdown;
        int ended = 0;
        for (int tick = 1; tick <= 200 && !ended; ++tick)
            if (countdown.tick(tick < 40 || tick > 60))
                ended = tick;
        QCOMPARE(ended, 121);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestInactivity)
#include "tst_inactivity.moc"
