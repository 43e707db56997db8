#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/Doors.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

Q_DECLARE_METATYPE(brassmark::DoorSaveOutcome::Kind)

namespace {

constexpr int kSystem = 1;

} // namespace

// An edit of a door shown to the user while another program (a second connection to the same
// file, or to the same database on a server) changes or deletes that door: nothing the user has
// not seen is replaced. Run on a file, and by ctest on a throw-away server.
class TestDoorsChanged : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<Database> other_; // the other program's connection
    int counter_ = 0;

    Database& db() { return temp_->db(); }
    QStringList doors() {
        QStringList all;
        for (const DoorRecord& door : doorRecords(db(), kSystem))
            all << QStringLiteral("%1 %2/%3/%4")
                       .arg(door.doorId)
                       .arg(door.label, door.location, door.description);
        return all;
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        other_ = std::make_unique<Database>(openLoggedOn(temp_->path()));
        counter_ = 0;
        saveDoor(db(), kSystem,
                 {QStringLiteral("Gate"), QStringLiteral("North"), QStringLiteral("Iron")},
                 counter_);
    }
    void cleanup() {
        other_.reset();
        temp_.reset();
    }

    // The door "Gate" (North, Iron) is shown here; the other program stores its own values
    // (or deletes it, when null); then this program saves "South", "Steel". Refused, nothing
    // is stored and the outcome holds the door as it now is; saved again with that door as
    // shown, the edit replaces it (a deleted door is added anew under a new number).
    void editOfADoorChangedElsewhere_data() {
        using Kind = DoorSaveOutcome::Kind;
        QTest::addColumn<QString>("otherLocation"); // null: the other program deletes the door
        QTest::addColumn<QString>("otherDescription");
        QTest::addColumn<bool>("picked"); // false: saved with no door shown, as an import does
        QTest::addColumn<Kind>("kind");
        QTest::newRow("location changed") << "East"
                                          << "Iron" << true << Kind::ChangedElsewhere;
        QTest::newRow("description changed") << "North"
                                             << "Oak" << true << Kind::ChangedElsewhere;
        QTest::newRow("deleted") << QString() << QString() << true << Kind::DeletedElsewhere;
        QTest::newRow("changed into what is typed") << "South"
                                                    << "Steel" << true << Kind::Saved;
        QTest::newRow("stored again unchanged") << "North"
                                                << "Iron" << true << Kind::Saved;
        QTest::newRow("changed, no door shown") << "East"
                                                << "Oak" << false << Kind::Saved;
    }
    void editOfADoorChangedElsewhere() {
        QFETCH(QString, otherLocation);
        QFETCH(QString, otherDescription);
        QFETCH(bool, picked);
        QFETCH(DoorSaveOutcome::Kind, kind);
        const std::optional<DoorRecord> shown =
            picked ? findDoor(db(), kSystem, QStringLiteral("Gate")) : std::nullopt;
        QCOMPARE(bool(shown), picked);
        int otherCounter = 0;
        if (otherLocation.isNull())
            QVERIFY(deleteDoor(*other_, kSystem, QStringLiteral("Gate")));
        else
            saveDoor(*other_, kSystem, {QStringLiteral("Gate"), otherLocation, otherDescription},
                     otherCounter);
        const QStringList before = doors();
        const QByteArray stored = fingerprint(db());

        const DoorFields typed{QStringLiteral("Gate"), QStringLiteral("South"),
                               QStringLiteral("Steel")};
        const DoorSaveOutcome outcome = saveDoor(db(), kSystem, typed, counter_, shown);
        QCOMPARE(outcome.kind, kind);
        const QString gate = QStringLiteral("%1 Gate/South/Steel");
        if (kind == DoorSaveOutcome::Kind::Saved) {
            QVERIFY(!outcome.saved.added);
            QCOMPARE(doors(), QStringList{gate.arg(doorIdOf(kSystem, 1))});
            return;
        }
        QCOMPARE(fingerprint(db()), stored);
        QCOMPARE(doors(), before);
        QCOMPARE(counter_, 1);
        QCOMPARE(bool(outcome.now), kind == DoorSaveOutcome::Kind::ChangedElsewhere);
        if (outcome.now) {
            QCOMPARE(outcome.now->location, otherLocation);
            QCOMPARE(outcome.now->description, otherDescription);
        }

        const DoorSaveOutcome again = saveDoor(db(), kSystem, typed, counter_, outcome.now);
        QCOMPARE(again.kind, DoorSaveOutcome::Kind::Saved);
        QCOMPARE(again.saved.added, !outcome.now);
        QCOMPARE(doors(), QStringList{gate.arg(doorIdOf(kSystem, outcome.now ? 1 : 2))});
    }

    // A door shown under one label says nothing of another: the label typed is saved as ever,
    // a new one added.
    void aDoorShownUnderAnotherLabel() {
        const std::optional<DoorRecord> shown = findDoor(db(), kSystem, QStringLiteral("Gate"));
        int otherCounter = 0;
        saveDoor(*other_, kSystem, {QStringLiteral("Gate"), QStringLiteral("East"), {}},
                 otherCounter);
        const DoorSaveOutcome outcome = saveDoor(
            db(), kSystem, {QStringLiteral("Hatch"), QStringLiteral("Roof"), {}}, counter_, shown);
        QCOMPARE(outcome.kind, DoorSaveOutcome::Kind::Saved);
        QVERIFY(outcome.saved.added);
        QCOMPARE(doors(), (QStringList{QStringLiteral("10001 Gate/East/"),
                                       QStringLiteral("10002 Hatch/Roof/")}));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestDoorsChanged)

#include "tst_doors_changed.moc"
