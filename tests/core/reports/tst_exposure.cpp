#include "create/GenerateSystem.h"
#include "keysystem/OpenKeySystem.h"
#include "reports/ExposureReport.h"
#include "reports/PinningReport.h"
#include "support/KeyUserRows.h"
#include "support/ReportRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/Exposure.h"

#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

const QString kTitle = QStringLiteral("Brassmark for Acme Locks");
const QString kToday = QStringLiteral("13/12/2026");

QString padded(const char* label) { return QString::fromLatin1(label).leftJustified(12); }

QStringList doorLabels(const Exposure& e) {
    QStringList labels;
    for (const ExposedDoor& door : e.doors)
        labels << door.label + u'>' + door.key.trimmed();
    return labels;
}

// Each proposal as "old key: doors -> page/position cuts", or the outcome without a key.
QStringList proposals(const Exposure& e) {
    QStringList shown;
    for (const RekeyProposal& p : e.rekeys) {
        QString text = p.oldKey.trimmed() + QStringLiteral(": ") + p.doors.join(u',');
        switch (p.outcome) {
        case RekeyProposal::Outcome::Proposed:
            text += QStringLiteral(" -> %1/%2 %3")
                        .arg(p.newKey->page)
                        .arg(p.newKey->position)
                        .arg(p.newKey->cuts);
            break;
        case RekeyProposal::Outcome::NoUnusedKey:
            text += QStringLiteral(" -> none left on page %1").arg(p.page);
            break;
        case RekeyProposal::Outcome::NotChangeKey: text += QStringLiteral(" -> not a change key");
        }
        shown << text;
    }
    return shown;
}

} // namespace

// What a lost key lays open, on the generated 6-pin system of master key 654321, whose page 1
// begins with the block of change keys 010103, 010105, 010107 and 010109 (marked not
// recommended) under the block master 010101, then the block 010143, 010145, 010147, ... .
class TestExposure : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<OpenKeySystem> open_;
    int system_ = 0;

    Database& db() { return temp_->db(); }
    // Labels a cell of a page as the main window does.
    void label(int page, int cell, const QString& id, const QString& description = {}) {
        open_->fillPage(page, true);
        QCOMPARE(open_->saveKeyInfo(cell, page, {id, {}, description}, true),
                 OpenKeySystem::SaveOutcome::Saved);
    }
    QString cutsOf(int page, int cell) {
        open_->fillPage(page, true);
        return open_->cell(cell).cuts;
    }
    std::unique_ptr<TextReportWriter> report(const Exposure& exposure, bool withPinning = true) {
        auto out = std::make_unique<TextReportWriter>(kToday);
        writeExposureReport(*out, exposure, kTitle, withPinning);
        return out;
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        system_ = generateSystem(db(), entries);
        open_ = OpenKeySystem::load(db(), system_);
        open_->clearCells();
        label(1, 0, QStringLiteral("A1"), QStringLiteral("Front office"));
        label(1, 1, QStringLiteral("A2"));
        label(1, 5, QStringLiteral("B1"));
        label(1, 4, QStringLiteral("BM"));
        addDoor(db(), system_, QStringLiteral("D2"), QStringLiteral("A1"), QStringLiteral("Oak"),
                QStringLiteral("North wing"));
        addDoor(db(), system_, QStringLiteral("D1"), QStringLiteral("A1"), QStringLiteral("Glass"));
        addDoor(db(), system_, QStringLiteral("D3"), QStringLiteral("A2"));
        addDoor(db(), system_, QStringLiteral("D5"), QStringLiteral("B1"));
        // A1 stands beside "A10": labels are compared on all their columns.
        addDoor(db(), system_, QStringLiteral("D10"), QStringLiteral("A10"));
    }
    void cleanup() {
        open_.reset();
        temp_.reset();
    }

    // The fixture is what the comments of the class say; the cases below rest on it.
    void fixture() {
        QCOMPARE(cutsOf(1, 0), QStringLiteral("010103 "));
        QCOMPARE(cutsOf(1, 2), QStringLiteral("010107 "));
        QCOMPARE(cutsOf(1, 3), QStringLiteral("010109*"));
        QCOMPARE(cutsOf(1, 4).left(6), QStringLiteral("010101"));
        QCOMPARE(cutsOf(1, 6), QStringLiteral("010145 "));
    }

    // A change key opens the doors keyed to it; its doors share one new key, the first unused
    // key of its own block, whose pinning is the pinning chart's.
    void changeKey() {
        const Exposure e = findExposure(db(), system_, QStringLiteral("A1"));
        QCOMPARE(e.key, padded("A1"));
        QCOMPARE(e.description, QStringLiteral("Front office"));
        QVERIFY(!e.master);
        QCOMPARE(doorLabels(e), (QStringList{QStringLiteral("D1>A1"), QStringLiteral("D2>A1")}));
        QCOMPARE(proposals(e), QStringList{QStringLiteral("A1: D1,D2 -> 1/2 010107")});
        const std::vector<PinColumn> expected =
            computePinning(QStringLiteral("010107"), QStringLiteral("654321"), {}, 6, std::nullopt);
        QCOMPARE(pinningRow(e.rekeys[0].newKey->pins, &PinColumn::top),
                 pinningRow(expected, &PinColumn::top));
        QCOMPARE(pinningRow(e.rekeys[0].newKey->pins, &PinColumn::bottom),
                 pinningRow(expected, &PinColumn::bottom));
    }

    // A master opens the doors of every labelled key it operates (the block master its own
    // block's, not B1's of the next block); the new keys are never keys it still opens, and two
    // old keys never share a new one.
    void blockMaster() {
        const Exposure e = findExposure(db(), system_, QStringLiteral("BM"));
        QVERIFY(e.master);
        QCOMPARE(doorLabels(e), (QStringList{QStringLiteral("D1>A1"), QStringLiteral("D2>A1"),
                                             QStringLiteral("D3>A2")}));
        QCOMPARE(proposals(e), (QStringList{QStringLiteral("A1: D1,D2 -> 1/6 010145"),
                                            QStringLiteral("A2: D3 -> 1/7 010147")}));
    }

    // The master key opens every door; no key of the system is safe from it, and the report
    // says the system needs a new master key rather than proposing keys it still opens.
    void grandMaster() {
        label(1, masterKeyCell(6), QStringLiteral("GM"));
        const Exposure e = findExposure(db(), system_, QStringLiteral("GM"));
        QVERIFY(e.master);
        QCOMPARE(doorLabels(e), (QStringList{QStringLiteral("D1>A1"), QStringLiteral("D2>A1"),
                                             QStringLiteral("D3>A2"), QStringLiteral("D5>B1")}));
        QCOMPARE(proposals(e), (QStringList{QStringLiteral("A1: D1,D2 -> none left on page 1"),
                                            QStringLiteral("A2: D3 -> none left on page 1"),
                                            QStringLiteral("B1: D5 -> none left on page 1")}));
        const QString text = report(e)->text();
        QVERIFY(e.systemMaster);
        QVERIFY(!findExposure(db(), system_, QStringLiteral("BM")).systemMaster);
        const QStringList lines = report(e)->lines(0);
        const qsizetype note = lines.indexOf(QStringLiteral(
            "      The lost key is the master key of the system: every key of the system"));
        QVERIFY2(note > 0, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.mid(note + 3),
                 (QStringList{QStringLiteral("        Key A1 (page 1): doors D1, D2"),
                              QStringLiteral("        Key A2 (page 1): door D3"),
                              QStringLiteral("        Key B1 (page 1): door D5")}));
    }

    // Proposals pass over labelled keys (A2 at 1, C at 2 after the change), the key marked not
    // recommended (3), keys of other blocks a door already has (5 is B1), and each old key's
    // doors get their own key.
    void proposalsSkipUsedAndMarkedKeys() {
        label(1, 2, QStringLiteral("C"));
        addDoor(db(), system_, QStringLiteral("D4"), QStringLiteral("C"));
        const Exposure e = findExposure(db(), system_, QStringLiteral("BM"));
        QCOMPARE(proposals(e), (QStringList{QStringLiteral("A1: D1,D2 -> 1/6 010145"),
                                            QStringLiteral("A2: D3 -> 1/7 010147"),
                                            QStringLiteral("C: D4 -> 1/8 010149")}));
        // With its own block used up, a lost change key's doors go to the next block.
        const Exposure a1 = findExposure(db(), system_, QStringLiteral("A1"));
        QCOMPARE(proposals(a1), QStringList{QStringLiteral("A1: D1,D2 -> 1/6 010145")});
    }

    // A door keyed to a master (or to a label no key has) gets no change key proposed.
    void doorOfAMaster() {
        addDoor(db(), system_, QStringLiteral("DM"), QStringLiteral("BM"));
        const Exposure e = findExposure(db(), system_, QStringLiteral("BM"));
        QVERIFY(doorLabels(e).contains(QStringLiteral("DM>BM")));
        QVERIFY(proposals(e).contains(QStringLiteral("BM: DM -> not a change key")));
    }

    // The copies out are the key's assigned units; for a lost unit, the others.
    void copiesOut() {
        insertUnit(db(), system_, qint64(system_) * 100000 + 1, QStringLiteral("0001"),
                   QStringLiteral("A1"));
        insertUnit(db(), system_, qint64(system_) * 100000 + 2, QStringLiteral("0002"),
                   QStringLiteral("A1"));
        addIssue(db(), system_, QStringLiteral("SMITH ANN - OFFICE"), QStringLiteral("A1"),
                 QStringLiteral("0001"));
        addIssue(db(), system_, QStringLiteral("ÅSTRÖM KAI - PLANT"), QStringLiteral("A1"),
                 QStringLiteral("0002"));
        addIssue(db(), system_, QStringLiteral("LEE AL - ADMIN"), QStringLiteral("A2"),
                 QStringLiteral("0009"));

        auto holders = [](const Exposure& e) {
            QStringList shown;
            for (const UnitHolder& copy : e.copiesOut)
                shown << copy.unitId + u'=' + copy.holder;
            return shown;
        };
        QCOMPARE(holders(findExposure(db(), system_, QStringLiteral("A1"))),
                 (QStringList{QStringLiteral("0001=SMITH ANN - OFFICE"),
                              QStringLiteral("0002=ÅSTRÖM KAI - PLANT")}));
        const Exposure lost =
            findExposure(db(), system_, QStringLiteral("A1"), QStringLiteral("0001"));
        QCOMPARE(lost.unitId, QStringLiteral("0001"));
        QCOMPARE(holders(lost), QStringList{QStringLiteral("0002=ÅSTRÖM KAI - PLANT")});

        const QStringList lines = report(lost)->lines(0);
        const qsizetype at = lines.indexOf(QStringLiteral("    Other copies still out: 1"));
        QVERIFY2(at > 0, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines[at + 1], QStringLiteral("      Unit # 0002 - ÅSTRÖM KAI - PLANT"));
        QVERIFY(
            lines.contains(QStringLiteral("       Unit # 0001 of this key is lost or stolen.")));
    }

    void refusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such key") << QStringLiteral("ZZ") << QString()
                                     << QStringLiteral("There is no key labelled \"ZZ\" in key "
                                                       "system 1.");
        QTest::newRow("no label") << QStringLiteral(" ") << QString()
                                  << QStringLiteral(
                                         "There is no key labelled \"\" in key system 1.");
        QTest::newRow("no such unit") << QStringLiteral("A1") << QStringLiteral("0007")
                                      << QStringLiteral("Key A1 has no unit \"0007\".");
    }
    void refusals() {
        QFETCH(QString, key);
        QFETCH(QString, unit);
        QFETCH(QString, message);
        try {
            findExposure(db(), system_, key, unit);
            QFAIL("no refusal");
        } catch (const ExposureRefused& refused) {
            QCOMPARE(refused.message(), message);
        }
    }

    // The report of a change key, line by line: heading, key, doors, copies and the rekey with
    // the new key's pinning beside the doors it is for.
    void reportLayout() {
        const Exposure e = findExposure(db(), system_, QStringLiteral("A1"));
        const auto out = report(e);
        QCOMPARE(out->documents().size(), size_t(1));
        const std::vector<PinColumn> pins = e.rekeys[0].newKey->pins;
        const QString zones2(28, u' ');
        const QStringList expected{
            QString(),
            QString(14, u' ') + QStringLiteral("  ") + kTitle,
            zones2 + QStringLiteral(" Lost Key Exposure - Depot"),
            zones2 + QStringLiteral(" ") + kToday,
            zones2 + QStringLiteral(" ") + QString(77, u'_'),
            QStringLiteral(" "),
            QStringLiteral("    Key A1 - Front office"),
            QStringLiteral(" "),
            QStringLiteral("    Doors it opens: 2"),
            QStringLiteral("      D1 Glass (key A1)"),
            QStringLiteral("      D2 Oak North wing (key A1)"),
            QStringLiteral(" "),
            QStringLiteral("    Copies still out: 0"),
            QStringLiteral("      None"),
            QStringLiteral(" "),
            QStringLiteral("    Proposed rekey"),
            QStringLiteral(" "),
            QStringLiteral("      Key A1 (page 1): doors D1, D2"),
            QStringLiteral("        Rekey to the unused key of page 1, position 2, cuts 010107"),
            QStringLiteral("        Top Pins      ") + pinningRow(pins, &PinColumn::top),
            QStringLiteral("        Bottom Pins   ") + pinningRow(pins, &PinColumn::bottom),
        };
        QCOMPARE(out->lines(0), expected);
        QVERIFY(out->documents()[0].logo);
    }

    // Without Read and Print Key Cuts the new keys are named by place only: no cuts, no pins.
    void reportWithoutPinning() {
        const QString text =
            report(findExposure(db(), system_, QStringLiteral("A1")), false)->text();
        QVERIFY(text.contains(QStringLiteral("Rekey to the unused key of page 1, position 2\n")));
        QVERIFY(!text.contains(QStringLiteral("010107")));
        QVERIFY(!text.contains(QStringLiteral("Pins")));
        QVERIFY(text.contains(QStringLiteral("Key cuts and pinning are left out")));
    }

    // A long door list runs on to a new page under the heading again.
    void pageBreak() {
        for (int i = 0; i < 70; ++i)
            addDoor(db(), system_, QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("A2"));
        const auto out = report(findExposure(db(), system_, QStringLiteral("A2")));
        QCOMPARE(out->documents().size(), size_t(2));
        const QStringList first = out->lines(0);
        const QStringList second = out->lines(1);
        QCOMPARE(first.size(), 60);
        QCOMPARE(second[2], QString(28, u' ') + QStringLiteral(" Lost Key Exposure - Depot"));
        QVERIFY(out->documents()[1].logo);
        // Every door is printed once, across both pages.
        const QStringList all = first + second;
        for (int i = 0; i < 70; ++i)
            QCOMPARE(
                all.count(QStringLiteral("      X%1 (key A2)").arg(i, 2, 10, QLatin1Char('0'))), 1);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestExposure)
#include "tst_exposure.moc"
