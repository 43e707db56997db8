#include "create/GenerateSystem.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;
using brassmark::test::TempDatabase;

namespace {

CreateEntries depot() {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Depot");
    entries.numberOfPins = QStringLiteral("5");
    entries.masterKey = QStringLiteral("54321");
    return entries;
}

} // namespace

// Storing a new system: its KeySystem row as later readers need it, and all or nothing.
class tst_generatesystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storesPlainNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "5"
                               << "5";
        QTest::newRow("with a fraction of nothing") << "5.0"
                                                    << "5";
        QTest::newRow("point at the end") << "5."
                                          << "5";
        QTest::newRow("leading blank") << " 5"
                                       << "5";
        QTest::newRow("trailing letters") << "5x"
                                          << "5";
    }

    // Every number box of the dialog goes to the row as the whole number generation used, so
    // that no reader has to make sense of the box's other characters.
    void storesPlainNumbers() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TempDatabase temp;
        CreateEntries entries = depot();
        entries.numberOfPins = typed;
        entries.minimumPin = QStringLiteral(" 1");
        entries.maximumPin = QStringLiteral("9.0");
        entries.safetyFactor = QStringLiteral("6.6");
        entries.increment = QStringLiteral("2x");
        entries.masterKey = QStringLiteral("54321");
        const int system = generateSystem(temp.db(), entries);
        QSqlQuery row = temp.db().exec(
            QStringLiteral("SELECT NumberOfPins, minimumpin, MaximumPin, SafetyFactor, "
                           "PinIncrement FROM KeySystem WHERE SystemId = ?"),
            {system});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), stored);
        QCOMPARE(row.value(1).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("9"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("7"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("2"));
    }

    // The angle row is stored last, after every pattern: an angle letter without a stored form
    // makes generation fail at its very end, and nothing of the new system may remain.
    void failureLeavesNothingBehind() {
        TempDatabase temp;
        const int kept = generateSystem(temp.db(), depot());
        const int keySystems = count(temp.db(), QStringLiteral("SELECT COUNT(*) FROM KeySystem"));
        const int patterns = count(temp.db(), QStringLiteral("SELECT COUNT(*) FROM Patterns"));
        QVERIFY(patterns > 0);

        CreateEntries entries = depot();
        entries.systemName = QStringLiteral("Annex");
        entries.type = SystemType::AngledCut;
        entries.angleValues = QStringLiteral("ABC\u0416E"); // a Cyrillic letter
        QVERIFY_THROWS_EXCEPTION(GenerationError, generateSystem(temp.db(), entries));

        QCOMPARE(count(temp.db(), QStringLiteral("SELECT COUNT(*) FROM KeySystem")), keySystems);
        QCOMPARE(count(temp.db(), QStringLiteral("SELECT COUNT(*) FROM Patterns")), patterns);
        QSqlQuery others = temp.db().exec(
            QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE SystemNumber <> ?"), {kept});
        QVERIFY(others.next());
        QCOMPARE(others.value(0).toInt(), 0);
        // The file is not left inside a transaction: the next system is stored.
        QCOMPARE(generateSystem(temp.db(), depot()), kept + 1);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_generatesystem)
#include "tst_generatesystem.moc"
