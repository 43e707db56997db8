#include "create/GenerateSystem.h"
#include "keysystem/Departments.h"
#include "keysystem/OpenKeySystem.h"
#include "shell/KeySystems.h"
#include "store/ChangeWatcher.h"
#include "store/Errors.h"
#include "support/LedgerStamps.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "tracking/DepartmentChanges.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

Q_DECLARE_METATYPE(brassmark::OpenKeySystem::SaveOutcome)

namespace {

int generate(const Database& db, const QString& master) {
    CreateEntries entries;
    entries.systemName = QStringLiteral("Depot");
    entries.numberOfPins = QStringLiteral("6");
    entries.masterKey = master;
    return generateSystem(db, entries);
}

} // namespace

// The open system of the main window while another program (a second connection to the same
// file, or to the same database on a server) writes to it: what it wrote is read again before a
// store, never overwritten unseen. Run on a file, and by ctest on a throw-away server.
class TestOpenKeySystemChanged : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<Database> other_; // the other program's connection
    int system_ = 0;
    std::unique_ptr<OpenKeySystem> open_;

    Database& db() { return temp_->db(); }
    // Stores a key's details on page 1 as the other program does: its own open system, read now.
    void otherSaves(int cell, const QString& id, const QString& department = {}) {
        const std::unique_ptr<OpenKeySystem> open = OpenKeySystem::load(*other_, system_);
        QVERIFY(open);
        open->fillPage(1, true);
        QCOMPARE(open->saveKeyInfo(cell, 1, {id, department, {}}, true),
                 OpenKeySystem::SaveOutcome::Saved);
    }
    OpenKeySystem::SaveOutcome save(int cell, const QString& id, const QString& department = {}) {
        return open_->saveKeyInfo(cell, 1, {id, department, {}}, true);
    }
    // The register of labels as "LABEL@position", sorted.
    QStringList labelRegister() {
        QStringList rows;
        QSqlQuery q = db().exec(QStringLiteral("SELECT KeyID, Position FROM AllKeys"));
        while (q.next())
            rows << q.value(0).toString().trimmed() + u'@' + q.value(1).toString();
        rows.sort();
        return rows;
    }
    QString storedLabel(int position) {
        QSqlQuery q = db().exec(QStringLiteral("SELECT Label FROM Patterns WHERE SystemNumber = ? "
                                               "AND PageNumber = 1 AND Position = ?"),
                                {system_, position});
        return q.next() ? q.value(0).toString().trimmed() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        system_ = generate(db(), QStringLiteral("654321"));
        other_ = std::make_unique<Database>(openLoggedOn(temp_->path()));
        open_ = OpenKeySystem::load(db(), system_);
        QVERIFY(open_);
        open_->fillPage(1, true);
    }
    void cleanup() {
        open_.reset();
        other_.reset();
        temp_.reset();
    }

    // An open window hears of another program's commit without storing anything itself (a
    // server announces it, a file is asked), and of nothing else: not of its own stores, not
    // of a transaction the other program rolled back.
    void windowsHearOfOtherProgramsCommits() {
        ChangeWatcher watcher(db());
        QCOMPARE(watcher.listening(), testsOnServer());
        QSignalSpy heard(&watcher, &ChangeWatcher::changedElsewhere);
        // A window closed while another watches the same database leaves that one listening.
        std::make_unique<ChangeWatcher>(db()).reset();
        QCOMPARE(save(0, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::Saved);
        {
            WriteTransaction undone(*other_);
            other_->exec(QStringLiteral("UPDATE Patterns SET Description = 'never' WHERE "
                                        "SystemNumber = ?"),
                         {system_});
        }
        QVERIFY(!heard.wait(2 * ChangeWatcher::kPollMs + 500));
        otherSaves(1, QStringLiteral("B2"));
        QVERIFY(heard.wait(2 * ChangeWatcher::kPollMs + 2000));
        QCOMPARE(heard.size(), 1);
        QVERIFY(open_->reloadIfChanged(1, true));
        QCOMPARE(open_->cell(1).label.trimmed(), QStringLiteral("B2"));
        QVERIFY(!heard.wait(2 * ChangeWatcher::kPollMs + 500)); // each commit is heard once
    }

    // Only another connection's commits count as changes; each is read once.
    void onlyOtherProgramsWritesAreRead() {
        QCOMPARE(save(0, QStringLiteral("A1")), OpenKeySystem::SaveOutcome::Saved);
        QVERIFY(!open_->reloadIfChanged(1, true));
        otherSaves(1, QStringLiteral("B1"));
        QVERIFY(open_->reloadIfChanged(1, true));
        QCOMPARE(open_->cell(1).label.trimmed(), QStringLiteral("B1"));
        QVERIFY(!open_->reloadIfChanged(1, true));
    }

    // The label rule judges the file as the other program left it, and the register keeps one
    // row per label and key.
    void labelRuleJudgesTheCurrentFile_data() {
        using Outcome = OpenKeySystem::SaveOutcome;
        QTest::addColumn<QString>("ourBefore"); // stored by us on cell 0 before the other writes
        QTest::addColumn<int>("otherCell");
        QTest::addColumn<QString>("otherLabel");
        QTest::addColumn<int>("ourCell");
        QTest::addColumn<QString>("ourLabel");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("stored"); // the label of our cell afterwards
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("taken by another key") << "" << 1 << "A1" << 0 << "A1" << Outcome::LabelTaken
                                              << "" << QStringList{QStringLiteral("A1@1")};
        QTest::newRow("same label on the same key")
            << "" << 0 << "B2" << 0 << "B2" << Outcome::Saved << "B2"
            << QStringList{QStringLiteral("B2@0")};
        // An edit of a key another program changed meanwhile would replace what the user has
        // not seen: refused, and the key shows as it is now.
        QTest::newRow("same key labelled otherwise")
            << "" << 0 << "B2" << 0 << "C3" << Outcome::ChangedElsewhere << "B2"
            << QStringList{QStringLiteral("B2@0")};
        QTest::newRow("cleared there, stored again here")
            << "A1" << 0 << " " << 0 << "A1" << Outcome::ChangedElsewhere << "" << QStringList{};
        QTest::newRow("freed there, taken here") << "A1" << 0 << " " << 1 << "A1" << Outcome::Saved
                                                 << "A1" << QStringList{QStringLiteral("A1@1")};
    }
    void labelRuleJudgesTheCurrentFile() {
        QFETCH(QString, ourBefore);
        QFETCH(int, otherCell);
        QFETCH(QString, otherLabel);
        QFETCH(int, ourCell);
        QFETCH(QString, ourLabel);
        QFETCH(OpenKeySystem::SaveOutcome, outcome);
        QFETCH(QString, stored);
        QFETCH(QStringList, labels);
        if (!ourBefore.isEmpty())
            QCOMPARE(save(0, ourBefore), OpenKeySystem::SaveOutcome::Saved);
        otherSaves(otherCell, otherLabel);

        QCOMPARE(save(ourCell, ourLabel), outcome);
        QCOMPARE(labelRegister(), labels);
        QCOMPARE(storedLabel(ourCell), stored);
        // The page held shows the file: the other program's label, or ours where it was saved.
        if (otherCell != ourCell)
            QCOMPARE(open_->cell(otherCell).label.trimmed(), otherLabel.trimmed());
        QCOMPARE(open_->cell(ourCell).label.trimmed(), stored);
        QCOMPARE(open_->labelRecords().size(), size_t(labels.size()));
        // Told, the user may store the edit again: it then replaces what is shown now.
        if (outcome == OpenKeySystem::SaveOutcome::ChangedElsewhere) {
            QCOMPARE(save(ourCell, ourLabel), OpenKeySystem::SaveOutcome::Saved);
            QCOMPARE(storedLabel(ourCell), ourLabel);
        }
    }

    // A department the other program added is not added twice, one it renamed shows renamed.
    void departmentsOfTheOtherProgram() {
        otherSaves(1, QStringLiteral("B1"), QStringLiteral("Stores"));
        QCOMPARE(save(0, QStringLiteral("A1"), QStringLiteral("stores")),
                 OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(open_->departments(), QStringList{QStringLiteral("STORES")});
        QCOMPARE(count(db(), QStringLiteral("SELECT COUNT(*) FROM Department")), 1);

        renameDepartment(*other_, system_, QStringLiteral("STORES"), QStringLiteral("Works"));
        QCOMPARE(save(2, QStringLiteral("C1")), OpenKeySystem::SaveOutcome::Saved);
        QCOMPARE(open_->departments(), QStringList{QStringLiteral("WORKS")});
        QCOMPARE(open_->cell(1).department.trimmed(), QStringLiteral("WORKS"));
        QCOMPARE(open_->cell(0).department.trimmed(), QStringLiteral("WORKS"));
    }

    // A system the other program deleted (and maybe replaced under its number) gets nothing.
    void deletedSystemTakesNothing_data() {
        QTest::addColumn<QString>("replacedBy"); // master key of a new system, or none
        QTest::newRow("deleted") << QString();
        QTest::newRow("replaced under its number") << QStringLiteral("123456");
    }
    void deletedSystemTakesNothing() {
        QFETCH(QString, replacedBy);
        deleteKeySystem(*other_, system_, testStamp());
        if (!replacedBy.isEmpty())
            QCOMPARE(generate(*other_, replacedBy), system_);
        const QByteArray before = fingerprint(db());
        try {
            save(0, QStringLiteral("A1"), QStringLiteral("Office"));
            QFAIL("the key was stored");
        } catch (const SystemGone& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("The key system \"Depot\" is no longer in the file: another "
                                    "program has deleted it. Nothing was changed; choose a key "
                                    "system to open."));
        }
        QCOMPARE(fingerprint(db()), before);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestOpenKeySystemChanged)
#include "tst_openkeysystem_changed.moc"
