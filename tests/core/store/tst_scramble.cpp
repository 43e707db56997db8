/*
 * Checks the scrambling of stored text. scrambleText must turn each row's text into exactly the
 * listed byte values, and unscrambleText must give the text back. Texts with Windows-1252 letters
 * must survive a round trip, and scrambling already scrambled bytes must not give the same bytes.
 * Text that cannot be stored must throw ScrambleError. Each _data function fills QTest columns
 * that the slot of the same name reads row by row with QFETCH.
 */
#include "store/Errors.h"
#include "store/Scramble.h"
#include "support/TestMain.h"

#include <QTest>

using namespace brassmark;

class TestScramble : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workedExamples_data() {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QList<int>>("codes");
        // Codes are unsigned byte values, one per character of the clear text; the empty row shows
        // that empty text gives no bytes rather than an error.
        QTest::newRow("123") << "123" << QList<int>{48, 52, 48};
        QTest::newRow("master 654321") << "654321" << QList<int>{53, 55, 49, 55, 45, 55};
        QTest::newRow("cut text with suffix")
            << "010103  1" << QList<int>{47, 51, 45, 53, 43, 57, 25, 40, 40};
        QTest::newRow("empty") << "" << QList<int>{};
        // The edges of the range are stored, not refused.
        QTest::newRow("lands on 0 at an odd position")
            << QStringLiteral("A\u0003\u0003") << QList<int>{64, 5, 0};
        QTest::newRow("lands on 255 at an even position")
            << QStringLiteral("A\u00fd") << QList<int>{64, 255};
        QTest::newRow("lands on 0 first") << QStringLiteral("\u0001") << QList<int>{0};
    }
    void workedExamples() {
        QFETCH(QString, clear);
        QFETCH(QList<int>, codes);
        const QByteArray scrambled = scrambleText(clear);
        QList<int> got;
        // Each char goes through unsigned char so a byte such as 255 reads as 255, not as a
        // negative number where char is signed.
        for (char c : scrambled)
            got << static_cast<unsigned char>(c);
        QCOMPARE(got, codes);
        // Unscrambling the same bytes must give the row's text back, so every worked example is
        // also a round trip.
        QCOMPARE(unscrambleText(scrambled), clear);
    }

    // Every text whose shifted codes stay in range comes back, including Windows-1252 letters.
    void roundTrip_data() {
        QTest::addColumn<QString>("clear");
        QTest::newRow("angle letters") << "ABCDEFG 3";
        QTest::newRow("accents and euro") << QStringLiteral("\u00e9ZZZZZZ\u00e9 \u20ac\u0152");
        QTest::newRow("blank at odd position") << "       7";
    }
    void roundTrip() {
        QFETCH(QString, clear);
        QCOMPARE(unscrambleText(scrambleText(clear)), clear);
    }

    void notIdempotent() {
        const QByteArray once = scrambleText(QStringLiteral("654321"));
        // The once-scrambled bytes are read back as Latin-1 text and scrambled again; the result
        // must differ, so scrambling already scrambled text changes it once more.
        QVERIFY(scrambleText(QString::fromLatin1(once)) != once);
    }

    // Text that would leave 0-255, or has no Windows-1252 code, is refused, never stored mangled.
    void refused_data() {
        QTest::addColumn<QString>("clear");
        QTest::newRow("control char at odd position") << QStringLiteral("ab") + QChar(1);
        QTest::newRow("y-umlaut at even position") << QStringLiteral("a\u00ff");
        QTest::newRow("no cp1252 code") << QStringLiteral("\u4e2d");
    }
    void refused() {
        QFETCH(QString, clear);
        // Passes only when scrambleText throws ScrambleError; a normal return or any other
        // exception fails the row.
        QVERIFY_THROWS_EXCEPTION(ScrambleError, scrambleText(clear));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestScramble)
#include "tst_scramble.moc"
