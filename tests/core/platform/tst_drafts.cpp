/*
 * Tests DraftStore, which keeps a draft (a map of field names to texts plus a context list) in
 * files under a folder, keyed by database path, account and window. One test checks that a draft
 * is found again only under the same database and window and an account matching in any capitals,
 * and that it is gone after remove. The other checks that the draft file and its folder carry
 * owner-only rights and that the file name does not contain the account. The temporary directory
 * holds the folder for the life of the test object.
 */
#include "platform/Drafts.h"
#include "support/TestMain.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace brassmark;

namespace {

// The owner's, the group's and everyone else's rights (not the current user's, which repeat the
// owner's).
constexpr int kOwnerGroupOther = 0xF0FF;

} // namespace

// Drafts on disk: one per database, account and window, readable by the user alone.
class TestDrafts : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The folder lies inside the temporary directory. The permission test shows it exists after
    // keep.
    QString folder() const { return dir_.filePath(QStringLiteral("drafts")); }
    static Draft door() {
        // The description holds a line break, so a draft must bring multi-line text back
        // unchanged.
        return {{{QStringLiteral("cmbDoorLabel"), QStringLiteral("BOILER ROOM")},
                 {QStringLiteral("txtDoorDescription"), QStringLiteral("line one\nline two")}},
                {QStringLiteral("3"), QStringLiteral("17")}};
    }

private Q_SLOTS:
    // Found again by the same database, account (in any case) and window, and by no other.
    void keptForItsOwner_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "/data/KeySystem.mdb"
                              << "Clerk"
                              << "frmDoors/1" << true;
        QTest::newRow("account in other capitals") << "/data/KeySystem.mdb"
                                                   << "CLERK"
                                                   << "frmDoors/1" << true;
        QTest::newRow("another account") << "/data/KeySystem.mdb"
                                         << "Manager"
                                         << "frmDoors/1" << false;
        QTest::newRow("another window") << "/data/KeySystem.mdb"
                                        << "Clerk"
                                        << "frmKeyUsers/1" << false;
        // Only the part after the slash differs, and that is enough to make it a different window.
        QTest::newRow("another system") << "/data/KeySystem.mdb"
                                        << "Clerk"
                                        << "frmDoors/2" << false;
        QTest::newRow("another database") << "/other/KeySystem.mdb"
                                          << "Clerk"
                                          << "frmDoors/1" << false;
    }
    void keptForItsOwner() {
        QFETCH(QString, database);
        QFETCH(QString, account);
        QFETCH(QString, window);
        QFETCH(bool, found);
        const DraftStore kept(folder(), QStringLiteral("/data/KeySystem.mdb"));
        kept.keep(QStringLiteral("Clerk"), QStringLiteral("frmDoors/1"), door());
        // The draft is searched through a second store built for the row's database, so it must be
        // found through the files on disk rather than through the state of the store that kept it.
        const std::optional<Draft> draft = DraftStore(folder(), database).find(account, window);
        QCOMPARE(draft.has_value(), found);
        if (found) {
            QCOMPARE(draft->fields, door().fields);
            QCOMPARE(draft->context, door().context);
        }
        kept.remove(QStringLiteral("Clerk"), QStringLiteral("frmDoors/1"));
        // After remove, the owner's own lookup finds nothing either.
        QVERIFY(!kept.find(QStringLiteral("Clerk"), QStringLiteral("frmDoors/1")));
    }

    // Nobody else on the computer can read what was typed.
    void privateToTheUser() {
        const DraftStore store(folder(), QStringLiteral("/data/KeySystem.mdb"));
        store.keep(QStringLiteral("Clerk"), QStringLiteral("frmDoors/1"), door());
        const QFileInfoList files = QDir(folder()).entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().permissions() & kOwnerGroupOther,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!files.first().fileName().contains(QLatin1String("Clerk")));
        QCOMPARE(QFileInfo(folder()).permissions() & kOwnerGroupOther,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        store.remove(QStringLiteral("Clerk"), QStringLiteral("frmDoors/1"));
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestDrafts)
#include "tst_drafts.moc"
