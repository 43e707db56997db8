#include "create/GenerateSystem.h"
#include "keysystem/LabelText.h"
#include "keysystem/OpenKeySystem.h"
#include "keysystem/SystemLayout.h"
#include "store/Errors.h"
#include "store/Scramble.h"
#include "store/TextRules.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <set>

using namespace brassmark;
using namespace brassmark::test;
using brassmark::test::TempDatabase;

namespace {

int generate(const Database& db, const QString& pins, const QString& master) {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Depot");
    entries.numberOfPins = pins;
    entries.masterKey = master;
    return generateSystem(db, entries);
}

QString blanks(int n) { return QString(n, u' '); }

// What the saving of keys writes: every key's texts, the register of labels and the departments.
QStringList keyRecords(const Database& db) {
    QStringList rows;
    for (const char* sql : {"SELECT rowid, Label, Department, Description FROM Patterns ORDER BY "
                            "rowid",
                            "SELECT SystemNumber, PageNumber, Position, KeyID, Cuts FROM AllKeys "
                            "ORDER BY rowid",
                            "SELECT SystemNumber, Department FROM Department ORDER BY rowid"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << fields.join(u'|');
        }
    }
    return rows;
}

} // namespace

// The open system of the main window: page fill, relations and the storing of key details,
// on the 6-pin system of master key 654321.
class TestOpenKeySystem : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<OpenKeySystem> open_;

    void openWorkedExample() {
        temp_ = std::make_unique<TempDatabase>();
        const int system = generate(temp_->db(), QStringLiteral("6"), QStringLiteral("654321"));
        open_ = OpenKeySystem::load(temp_->db(), system);
        QVERIFY(open_);
        open_->clearCells();
        open_->fillPage(1, true);
    }
    OpenKeySystem::SaveOutcome save(int cell, const QString& id, const QString& dept = {},
                                    const QString& desc = {}) {
        return open_->saveKeyInfo(cell, 1, {id, dept, desc}, true);
    }
    int labelRows() { return count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM AllKeys")); }

private Q_SLOTS:
    void init() { openWorkedExample(); }

    void loadsTheHeader() {
        const OpenSystemHeader& h = open_->header();
        QCOMPARE(h.name, QStringLiteral("Depot"));
        QCOMPARE(h.pins, 6);
        QCOMPARE(h.masterKey, QStringLiteral("654321"));
        QCOMPARE(h.maxPage, 64);
        QCOMPARE(h.type, SystemType::Standard);
    }

    // Page 1 of the worked example, and the level masters found by their cuts on later pages.
    void fillsPageOne_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("cuts");
        QTest::newRow("0") << 0 << "010103 ";
        QTest::newRow("3 not recommended") << 3 << "010109*";
        QTest::newRow("4 block master") << 4 << "010101 ";
        QTest::newRow("63") << 63 << "010909*";
        QTest::newRow("80 line master") << 80 << "010303 ";
        QTest::newRow("99 area master") << 99 << "010381 ";
        QTest::newRow("103 column master") << 103 << "010921*";
        QTest::newRow("104 page master") << 104 << "010321 ";
        QTest::newRow("105 from page 4") << 105 << "014321 ";
        QTest::newRow("106 from page 16") << 106 << "054321 ";
        QTest::newRow("107 master key") << 107 << "654321 ";
        QTest::newRow("108 unused with 6 pins") << 108 << "0000000 ";
    }
    void fillsPageOne() {
        QFETCH(int, cell);
        QFETCH(QString, cuts);
        QCOMPARE(open_->cell(cell).cuts, cuts);
    }

    void toolTipsHideCutsWithoutPermission() {
        QCOMPARE(open_->cell(0).toolTip, QStringLiteral("  010103   "));
        open_->fillPage(1, false);
        QCOMPARE(open_->cell(0).toolTip, QStringLiteral("   "));
        save(0, QStringLiteral("A1"), QStringLiteral("Office"), QStringLiteral("Front  door"));
        open_->fillPage(1, true);
        QCOMPARE(open_->cell(0).toolTip, QStringLiteral("A1  010103  Front "));
    }

    void otherPagesAndPinCounts_data() {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("master");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("masterCell");
        QTest::addColumn<int>("firstBlank");
        QTest::newRow("5 pins") << "5"
                                << "97531" << 3 << 106 << 107;
        QTest::newRow("7 pins") << "7"
                                << "8654321" << 200 << 108 << 109;
    }
    void otherPagesAndPinCounts() {
        QFETCH(QString, pins);
        QFETCH(QString, master);
        QFETCH(int, page);
        QFETCH(int, masterCell);
        QFETCH(int, firstBlank);
        const int system = generate(temp_->db(), pins, master);
        auto open = OpenKeySystem::load(temp_->db(), system);
        open->clearCells();
        open->fillPage(page, true);
        QCOMPARE(open->cell(masterCell).cuts, master + u' ');
        for (int c = firstBlank; c < kCellCount; ++c)
            QVERIFY(open->cell(c).isEmpty());
        // every level master above the page master keeps the page's first pins
        const QString first = open->cell(0).cuts;
        for (int c = 104; c < masterCell; ++c) {
            const int own = pins.toInt() - 3 - (c - 104);
            QCOMPARE(open->cell(c).cuts.left(own), first.left(own));
            QCOMPARE(open->cell(c).cuts.mid(own, pins.toInt() - own), master.mid(own));
        }
    }

    // A system of a key bitting array with a held chamber (2) and the first chamber fastest:
    // cells of chambers 1, 3 and 4, pages of chamber 5. Its level rows are those of its four
    // progressed chambers: the page master at 104 (chambers 1, 3, 4 at the master's cuts), the
    // master key at 105, nothing above.
    void arraySystemLevelMasters() {
        CreateEntries entries;
        entries.systemName = QStringLiteral("Annex");
        entries.numberOfPins = QStringLiteral("5");
        entries.masterKey = QStringLiteral("63405");
        entries.bittingArray = QStringLiteral("0248/-/0268/2468/1379");
        entries.progressionOrder = QStringLiteral("1,3,4,5");
        const int system = generateSystem(temp_->db(), entries);
        auto open = OpenKeySystem::load(temp_->db(), system);
        QCOMPARE(masterKeyCellOf(open->header()), 105);
        open->clearCells();
        open->fillPage(2, true);
        QCOMPARE(open->cell(104).cuts.left(5), QStringLiteral("63403"));
        QCOMPARE(open->cell(105).cuts.left(5), QStringLiteral("63405"));
        for (int c = 106; c < kCellCount; ++c)
            QVERIFY(open->cell(c).isEmpty());
        QCOMPARE(open->cell(0).cuts.mid(1, 1), QStringLiteral("3")); // the held chamber
    }

    // What lights up for each kind of selected cell (before the ID and safety marks).
    void relations_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("subKeys");
        QTest::addColumn<QList<int>>("preMasters");
        QTest::addColumn<QList<int>>("subMasters");
        QTest::addColumn<QStringList>("panel"); // block, line, area, column IDs
        const QList<int> levels = {104, 105, 106, 107};
        QTest::newRow("change key 26")
            << 26 << QList<int>{} << (QList<int>{29, 86, 89, 101} + levels) << QList<int>{}
            << QStringList{QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("L"),
                           QStringLiteral("L")};
        QTest::newRow("block master 29")
            << 29 << QList<int>{25, 26, 27, 28} << (QList<int>{89, 101} + levels) << QList<int>{}
            << QStringList{QStringLiteral("L"), QStringLiteral("N/A"), QStringLiteral("L"),
                           QStringLiteral("L")};
        QTest::newRow("line master 81")
            << 81 << QList<int>{1, 21, 41, 61} << (QList<int>{84} + levels) << QList<int>{}
            << QStringList{QStringLiteral("N/A"), QStringLiteral("L"), QStringLiteral("L"),
                           QStringLiteral("N/A")};
        QList<int> area16, areaMasters = {4, 24, 44, 64, 80, 81, 82, 83};
        for (int m = 0; m < 4; ++m)
            for (int k = 0; k < 4; ++k)
                area16 << 20 * m + k;
        QTest::newRow("area master 84") << 84 << area16 << levels << areaMasters
                                        << QStringList{QStringLiteral("N/A"), QStringLiteral("N/A"),
                                                       QStringLiteral("L"), QStringLiteral("N/A")};
        QList<int> column16, columnMasters;
        for (int n = 0; n < 4; ++n) {
            for (int k = 0; k < 4; ++k)
                column16 << 20 + 5 * n + k;
            columnMasters << 20 + 5 * n + 4;
        }
        QTest::newRow("column master 101")
            << 101 << column16 << levels << columnMasters
            << QStringList{QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/A"),
                           QStringLiteral("Column Master")};
        QList<int> all64, below;
        for (int c = 0; c < 80; ++c)
            (c % 5 == 4 ? below : all64) << c;
        for (int c = 80; c < 105; ++c)
            below << c;
        QTest::newRow("base master 105") << 105 << all64 << QList<int>{106, 107} << below
                                         << QStringList(4, QStringLiteral("All for this Page"));
    }
    void relations() {
        QFETCH(int, selected);
        QFETCH(QList<int>, subKeys);
        QFETCH(QList<int>, preMasters);
        QFETCH(QList<int>, subMasters);
        QFETCH(QStringList, panel);
        const Relations r = open_->relations(selected);
        for (int c = 0; c < kCellCount; ++c) {
            int expected = c == selected ? 1 : 0;
            expected += subKeys.contains(c) ? 2 : 0;
            expected += preMasters.contains(c) ? 3 : 0;
            expected += subMasters.contains(c) ? 4 : 0;
            if (open_->cell(c).isEmpty())
                expected = 15;
            else if (open_->cell(c).cuts.contains(u'*'))
                expected += 20;
            QVERIFY2(r.states[size_t(c)] == expected,
                     qPrintable(QStringLiteral("cell %1: %2, expected %3")
                                    .arg(c)
                                    .arg(r.states[size_t(c)])
                                    .arg(expected)));
        }
        const QList<int> rows = {kBlockRow, kLineRow, kAreaRow, kColumnRow};
        for (int i = 0; i < 4; ++i) {
            const QString id = r.panel[size_t(rows[i])].id;
            if (panel[i] == QLatin1String("L"))
                QCOMPARE(id, blanks(20)); // a master's label as held
            else
                QCOMPARE(id, panel[i]);
        }
        QCOMPARE(r.panel[kPageRow].id, open_->cell(104).label);
        QCOMPARE(r.panel[kSystemRow].id, open_->cell(107).label);
    }

    void labelledKeysShowTheirId() {
        QCOMPARE(save(0, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(save(3, QStringLiteral(" no id")), OpenKeySystem::SaveOutcome::Saved);
        const Relations r = open_->relations(0);
        QCOMPARE(r.states[0], 11);
        QCOMPARE(r.states[3], 20); // a leading blank is no ID; the mark stays
    }

    // Labels are unique within the system and stay with the key that holds them.
    void labels() {
        QCOMPARE(save(0, QStringLiteral("A1"), QStringLiteral("office"), QStringLiteral("Front")),
                 OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(labelRows(), 1);
        QSqlQuery row =
            temp_->db().exec(QStringLiteral("SELECT Label, Department, Description FROM Patterns "
                                            "WHERE Position = 0 AND PageNumber = 1"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("A1          "));
        // A department has one spelling, in capitals, on the key as in the list.
        QCOMPARE(row.value(1).toString(), QStringLiteral("OFFICE"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("Front"));
        QCOMPARE(open_->departments(), QStringList{QStringLiteral("OFFICE")});
        QCOMPARE(open_->cell(0).department, QStringLiteral("OFFICE").leftJustified(34));

        // the same label again for the same key refreshes its row
        QCOMPARE(save(0, QStringLiteral("A1"), QStringLiteral("OFFICE")),
                 OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(labelRows(), 1);
        QCOMPARE(open_->departments().size(), 1);

        // taken by another key: nothing changes
        QCOMPARE(save(1, QStringLiteral("A1"), QStringLiteral("Stores")),
                 OpenKeySystem::SaveOutcome::LabelTaken);
        QCOMPARE(labelRows(), 1);
        QCOMPARE(open_->cell(1).label, blanks(20));
        QCOMPARE(open_->departments().size(), 1);

        // a renamed key keeps its former label reserved
        QCOMPARE(save(0, QStringLiteral("A2")), OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(labelRows(), 2);
        QCOMPARE(save(1, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::LabelTaken);

        // clearing frees every former label and blanks the key's details
        QCOMPARE(save(0, QStringLiteral(" "), QStringLiteral("office"), QStringLiteral("kept?")),
                 OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(labelRows(), 0);
        QSqlQuery cleared =
            temp_->db().exec(QStringLiteral("SELECT Label, Department, Description FROM Patterns "
                                            "WHERE Position = 0 AND PageNumber = 1"));
        QVERIFY(cleared.next());
        QCOMPARE(cleared.value(0).toString(), blanks(20));
        QCOMPARE(cleared.value(1).toString(), blanks(7));
        QCOMPARE(cleared.value(2).toString(), blanks(16));
        QCOMPARE(open_->cell(0).description, blanks(60));
        QCOMPARE(save(1, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::Saved);

        // a fresh load sees what was stored
        auto again = OpenKeySystem::load(temp_->db(), open_->header().systemId);
        again->clearCells();
        again->fillPage(1, true);
        QCOMPARE(again->cell(1).label, QStringLiteral("A1").leftJustified(20));
    }

    // Labelling a run of keys: the keys of the page in the order of their cells, and the next key
    // still without a label, which passes over labelled keys and keys that break the safety
    // factor and goes round from the last page to the first.
    void neighbourCells_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected"); // -1: none on this page
        QTest::newRow("next") << 0 << 1 << 1;
        QTest::newRow("previous") << 1 << -1 << 0;
        QTest::newRow("a block master is a key") << 3 << 1 << 4;
        QTest::newRow("none before the first") << 0 << -1 << -1;
        QTest::newRow("the master key is the last with 6 pins") << 106 << 1 << 107;
        QTest::newRow("none after the last") << 107 << 1 << -1;
    }
    void neighbourCells() {
        QFETCH(int, cell);
        QFETCH(int, step);
        QFETCH(int, expected);
        QCOMPARE(open_->neighbourCell(cell, step).value_or(-1), expected);
    }
    void nextUnlabelledKey() {
        const auto next = [this](int page, int cell) {
            const std::optional<OpenKeySystem::Place> at = open_->nextUnlabelledKey({page, cell});
            return at ? QPoint(at->page, at->position) : QPoint(-1, -1);
        };
        QCOMPARE(next(1, 0), QPoint(1, 1));
        QCOMPARE(save(1, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(next(1, 0), QPoint(1, 2)); // labelled: passed over
        QCOMPARE(open_->cell(3).cuts, QStringLiteral("010109*"));
        QCOMPARE(next(1, 2), QPoint(1, 4));          // not recommended: passed over
        QCOMPARE(next(64, kLastCell), QPoint(1, 0)); // round to the first page

        // A system whose every other usable key has a label has no next one.
        temp_->db().exec(QStringLiteral(
            "UPDATE Patterns SET Label = 'X' WHERE NOT (PageNumber = 1 AND Position = 0)"));
        open_ = OpenKeySystem::load(temp_->db(), open_->header().systemId);
        QCOMPARE(next(1, 0), QPoint(-1, -1));
        QCOMPARE(next(1, 5), QPoint(1, 0));
    }

    // A master labelled on one page is the same key on every page that shows it.
    void levelMasterLabelIsSharedByCuts() {
        QCOMPARE(save(107, QStringLiteral("GM")), OpenKeySystem::SaveOutcome::Saved);
        open_->fillPage(64, true);
        QCOMPARE(open_->cell(107).label.trimmed(), QStringLiteral("GM"));
    }

    // A control character in any of the three texts stores nothing; a label of blanks only
    // is no label.
    void controlCharactersAreRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("label") << "A\a1"
                               << ""
                               << ""
                               << "The Key ID holds a control character (U+0007), which cannot "
                                  "be stored; please type it without.";
        QTest::newRow("department") << "A1"
                                    << "OFFICE\t2"
                                    << ""
                                    << "The department holds a control character (U+0009), "
                                       "which cannot be stored; please type it without.";
        QTest::newRow("description") << "A1"
                                     << ""
                                     << "Back\r\ndoor"
                                     << "The description holds a control character (U+000D), "
                                        "which cannot be stored; please type it without.";
    }
    void controlCharactersAreRefused() {
        QFETCH(QString, id);
        QFETCH(QString, department);
        QFETCH(QString, description);
        QFETCH(QString, message);
        const int before = labelRows();
        try {
            save(0, id, department, description);
            QFAIL("stored");
        } catch (const TextRefused& refusal) {
            QCOMPARE(refusal.message(), message);
        }
        QCOMPARE(labelRows(), before);
        QVERIFY(!hasLabel(open_->cell(0).label));
        // Blanks only are no label: the key stays unlabelled.
        QCOMPARE(save(0, QStringLiteral("   ")), OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(labelRows(), before);
    }

    // Each entry names the place of its own key, even when labels are alike on their first
    // columns.
    void allKeyListEntriesKnowTheirKeys() {
        save(0, QStringLiteral("ABCDEFGH-1"));
        save(30, QStringLiteral("ABCDEFGH-2"), QStringLiteral("WORKS"));
        QStringList texts;
        for (const OpenKeySystem::KeyEntry& entry : open_->allKeyEntries()) {
            texts << entry.text;
            QCOMPARE(entry.place.page, 1);
            QCOMPARE(entry.place.position,
                     entry.text.startsWith(QStringLiteral("ABCDEFGH-1")) ? 0 : 30);
        }
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("ABCDEFGH-1   "),
                                     QStringLiteral("ABCDEFGH-2   WORKS")}));
    }

    // Files written before the number fields were stored plain hold the box as typed; the
    // leading digits are the number of pins, so labelling a key labels that key alone.
    void storedPinsAsTyped_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("fraction of nothing") << "6.0";
        QTest::newRow("leading blank") << " 6";
        QTest::newRow("trailing text") << "6x";
    }
    void storedPinsAsTyped() {
        QFETCH(QString, stored);
        const int system = open_->header().systemId;
        temp_->db().exec(QStringLiteral("UPDATE KeySystem SET NumberOfPins = ? WHERE SystemId = ?"),
                         {stored, system});
        open_ = OpenKeySystem::load(temp_->db(), system);
        QCOMPARE(open_->pins(), 6);
        open_->fillPage(1, true);
        QCOMPARE(save(0, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE Label = "
                                                   "'A1          '")),
                 1);
        QCOMPARE(labelRows(), 1);
    }

    // A number of pins that reads as nothing usable refuses the system, naming what is stored.
    void unusableStoredPinsRefuseTheSystem_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("letters") << "six";
        QTest::newRow("empty") << "";
        QTest::newRow("too many") << "9";
        QTest::newRow("zero") << "0.6";
    }
    void unusableStoredPinsRefuseTheSystem() {
        QFETCH(QString, stored);
        const int system = open_->header().systemId;
        temp_->db().exec(QStringLiteral("UPDATE KeySystem SET NumberOfPins = ? WHERE SystemId = ?"),
                         {stored, system});
        try {
            OpenKeySystem::load(temp_->db(), system);
            QFAIL("the system was opened");
        } catch (const Error& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("The key system \"Depot\" cannot be opened: its number of pins "
                                    "(\"%1\") is not 5, 6 or 7.")
                         .arg(stored));
        }
        QSqlQuery row = temp_->db().exec(
            QStringLiteral("SELECT NumberOfPins FROM KeySystem WHERE SystemId = ?"), {system});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), stored);
    }

    // A failure part-way stores nothing and leaves the held key as it was.
    // An import saves many keys through a batch: it stores what the window's saves store, and
    // the cells show the same; a label in use is refused alike; a dry run stores nothing.
    void batchStoresWhatSavesStore() {
        struct Edit {
            int cell;
            QString id, department, description;
        };
        const std::vector<Edit> edits{
            {0, QStringLiteral("A1"), QStringLiteral("SALES"), QStringLiteral("Front, \"old\"")},
            {1, QStringLiteral("B2"), QStringLiteral("sales"), QString()},
            {0, QStringLiteral("A1X"), QStringLiteral("STORES"), QStringLiteral("two\nlines")},
            {2, QStringLiteral("B2"), QString(), QString()},
            {1, QStringLiteral("B2"), QStringLiteral("YARD"), QStringLiteral("again")},
            {kPageMasterCell, QStringLiteral("PM"), QString(), QString()}};
        std::vector<OpenKeySystem::SaveOutcome> saved;
        for (const Edit& e : edits)
            saved.push_back(save(e.cell, e.id, e.department, e.description));
        QCOMPARE(saved[3], OpenKeySystem::SaveOutcome::LabelTaken);
        const QStringList byWindow = keyRecords(temp_->db());
        const PageCells windowCells = open_->cells();

        for (const BatchWrites writes : {BatchWrites::DryRun, BatchWrites::Stored}) {
            openWorkedExample();
            const QStringList before = keyRecords(temp_->db());
            WriteTransaction transaction(temp_->db());
            KeyLabelBatch batch(*open_, writes);
            for (size_t i = 0; i < edits.size(); ++i) {
                const Edit& e = edits[i];
                QCOMPARE(batch.save(e.cell, 1, {e.id, e.department, e.description}, true),
                         saved[i]);
            }
            batch.finish();
            transaction.commit();
            QCOMPARE(keyRecords(temp_->db()), writes == BatchWrites::Stored ? byWindow : before);
            for (int cell = 0; cell < kCellCount; ++cell) {
                QCOMPARE(open_->cell(cell).label, windowCells[size_t(cell)].label);
                QCOMPARE(open_->cell(cell).department, windowCells[size_t(cell)].department);
                QCOMPARE(open_->cell(cell).toolTip, windowCells[size_t(cell)].toolTip);
            }
        }
        // The records the batch added are known by their rows: the window clears their label.
        QCOMPARE(labelRows(), 4);
        QCOMPARE(save(0, QString()), OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(labelRows(), 2);
    }

    void failedSaveChangesNothing() {
        refuseChanges(temp_->db(), QStringLiteral("no_departments"), QStringLiteral("Department"),
                      QStringLiteral("INSERT"), QStringLiteral("departments are locked"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 save(0, QStringLiteral("A1"), QStringLiteral("New dept")));
        QCOMPARE(labelRows(), 0);
        QCOMPARE(
            count(temp_->db(), QStringLiteral("SELECT COUNT(*) FROM Patterns WHERE Label <> '") +
                                   blanks(20) + QStringLiteral("'")),
            0);
        QCOMPARE(open_->cell(0).label, blanks(20));
        QCOMPARE(save(0, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::Saved);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestOpenKeySystem)
#include "tst_openkeysystem.moc"
