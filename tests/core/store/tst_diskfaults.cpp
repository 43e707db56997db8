// Faults of the file under an open database: a read-only file or folder, a full disk, and a file
// deleted or replaced while it is open. Each is told plainly with the file's name, the change is
// refused whole, the file keeps what it held, and the connection works again once the fault is
// gone (where the same file can still be reached).
#include "create/GenerateSystem.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "support/CliRunner.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs on a file only: faults of the file and its folder under an open database.

using namespace brassmark;
using namespace brassmark::test;

namespace {

QString expected(const QString& path, const char* reason) {
    return QStringLiteral("%1: cannot write to the database: %2. Nothing was changed.")
        .arg(QDir::toNativeSeparators(path), QLatin1String(reason));
}

// One change as every writer makes it: a write transaction holding a statement.
void writeCompanyName(const Database& db, const QString& name) {
    WriteTransaction transaction(db);
    db.exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES (?)"), {name});
    transaction.commit();
}

QString messageOf(const std::function<void()>& change) {
    try {
        change();
    } catch (const Error& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// Writes to files stop at `limit` bytes, as on a full disk, until the object goes; the signal the
// system sends at the limit is ignored, so the write fails with an error instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = limit;
        ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
    bool ok_ = false;
};

// The rest of the test process runs as the unprivileged user "nobody" until the object goes
// (file permissions do not stop root); the saved user stays root so that the switch can be undone.
// Does nothing when the process is not root: the permissions then apply already.
class Unprivileged {
public:
    Unprivileged() {
        if (geteuid() != 0) {
            ok_ = true;
            return;
        }
        const passwd* nobody = getpwnam("nobody");
        ok_ = nobody && setresuid(nobody->pw_uid, nobody->pw_uid, 0) == 0;
        nobody_ = ok_ ? nobody->pw_uid : 0;
        switched_ = ok_;
    }
    ~Unprivileged() {
        if (switched_ && (setresuid(-1, 0, -1) != 0 || setresuid(0, 0, 0) != 0))
            qFatal("cannot become root again");
    }
    bool ok() const { return ok_; }
    // Runs `step` as the owner of the files again, then goes back to the unprivileged user.
    bool asOwner(const std::function<bool()>& step) {
        if (!switched_)
            return step();
        if (seteuid(0) != 0)
            return false;
        const bool done = step();
        return seteuid(nobody_) == 0 && done;
    }

private:
    bool ok_ = false;
    bool switched_ = false;
    uid_t nobody_ = 0;
};

} // namespace

class TestDiskFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useTestHashLimits(); }

    // The file at the database's name is no longer the one open: deleted, renamed away, or
    // another database renamed over it, before a change or in the middle of one. The change is
    // refused instead of going to a file nobody can open again, and no file is touched.
    void movedFileRefusesChanges_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("when");
        for (const char* how : {"deleted", "renamed away", "replaced"}) {
            QTest::addRow("%s before a transaction", how) << how << "transaction";
            QTest::addRow("%s before one statement", how) << how << "statement";
            QTest::addRow("%s within a transaction", how) << how << "within";
        }
    }
    void movedFileRefusesChanges() {
        QFETCH(QString, how);
        QFETCH(QString, when);
        TempDatabase temp;
        const QString path = temp.path();
        const QString away = QDir(temp.dir()).filePath(QStringLiteral("moved.mdb"));
        const QString other = QDir(temp.dir()).filePath(QStringLiteral("other.mdb"));
        writeCompanyName(temp.db(), QStringLiteral("Before"));
        const QByteArray before = fingerprint(temp.db());
        QByteArray otherBefore;
        if (how == QLatin1String("replaced")) {
            Database replacement = createTheDatabase(other, QStringLiteral("other"));
            writeCompanyName(replacement, QStringLiteral("Other"));
            otherBefore = fingerprint(replacement);
        }
        QByteArray otherDigest = fileDigest(other);

        auto moveTheFile = [&] {
            if (how == QLatin1String("deleted"))
                QVERIFY(QFile::remove(path));
            else if (how == QLatin1String("renamed away"))
                QVERIFY(QFile::rename(path, away));
            else
                QCOMPARE(std::rename(qPrintable(other), qPrintable(path)), 0);
        };
        QString message;
        if (when == QLatin1String("transaction")) {
            moveTheFile();
            message = messageOf([&] { writeCompanyName(temp.db(), QStringLiteral("Lost")); });
        } else if (when == QLatin1String("statement")) {
            moveTheFile();
            message = messageOf([&] {
                temp.db().exec(QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES (?)"),
                               {QStringLiteral("Lost")});
            });
        } else {
            message = messageOf([&] {
                WriteTransaction transaction(temp.db());
                temp.db().exec(
                    QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Lost')"));
                moveTheFile();
                temp.db().exec(
                    QStringLiteral("INSERT INTO CompanyInfo (CompanyName) VALUES ('Lost too')"));
                transaction.commit();
            });
        }
        QCOMPARE(message, expected(path, "the file was deleted or replaced while it was open"));
        // Still readable as it was, and the file of each name holds what it held.
        QCOMPARE(fingerprint(temp.db()), before);
        temp.close();
        if (how == QLatin1String("renamed away"))
            QCOMPARE(fingerprint(openTheDatabase(away)), before);
        if (how == QLatin1String("replaced")) {
            QCOMPARE(fileDigest(path), otherDigest);
            QCOMPARE(fingerprint(openTheDatabase(path)), otherBefore);
        }
    }

    // The disk fills up half-way through a change: the change is refused whole and said to be
    // refused for a full disk, and once there is room the same connection stores it.
    void fullDiskRefusesTheWholeChange_data() {
        QTest::addColumn<bool>("generate");
        QTest::newRow("one large statement") << false;
        QTest::newRow("a 7-pin system") << true;
    }
    void fullDiskRefusesTheWholeChange() {
        QFETCH(bool, generate);
        TempDatabase temp;
        const QByteArray before = fingerprint(temp.db());
        const QByteArray digest = fileDigest(temp.path());
        CreateEntries entries;
        entries.systemName = QStringLiteral("Depot");
        entries.numberOfPins = QStringLiteral("7");
        entries.masterKey = QStringLiteral("7654321");
        const QString large(1 << 20, u'x');
        auto change = [&] {
            if (generate)
                generateSystem(temp.db(), entries);
            else
                writeCompanyName(temp.db(), large);
        };
        QString message;
        {
            FileSizeLimit limit(QFileInfo(temp.path()).size() + 64 * 1024);
            QVERIFY(limit.ok());
            try {
                change();
                message = QStringLiteral("<no error>");
            } catch (const GenerationError& error) {
                message = error.detail();
            } catch (const Error& error) {
                message = error.message();
            }
        }
        if (generate)
            QCOMPARE(message, QStringLiteral("the disk is full. Nothing was changed."));
        else
            QCOMPARE(message, expected(temp.path(), "the disk is full"));
        QCOMPARE(fingerprint(temp.db()), before);
        QCOMPARE(fileDigest(temp.path()), digest);

        change(); // room again: the same connection stores it
        QVERIFY(fingerprint(temp.db()) != before);
    }

    // A file the program may only read opens for reading, so it can still be looked at; each
    // change is refused for the file or its folder being read-only, and the file is untouched.
    // Once the folder can be written again, the same connection stores the change.
    void readOnlyFileOrFolderRefusesChanges_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << 0444 << 0777 << "the file is read-only";
        QTest::newRow("read-only file in a read-only folder")
            << 0444 << 0555 << "the file is read-only";
        QTest::newRow("read-only folder")
            << 0666 << 0555 << "the folder it is in is read-only, so changes cannot be written";
    }
    void readOnlyFileOrFolderRefusesChanges() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, reason);
        TempDatabase temp;
        writeCompanyName(temp.db(), QStringLiteral("Acme"));
        temp.close();
        const QString path = temp.path();
        QVERIFY(QFile::remove(FileLock::lockPathFor(path))); // made again by whoever opens it
        QCOMPARE(chmod(qPrintable(path), mode_t(fileMode)), 0);
        QCOMPARE(chmod(qPrintable(temp.dir()), mode_t(folderMode)), 0);
        const auto writable = qScopeGuard([&] { chmod(qPrintable(temp.dir()), 0700); });
        const QByteArray digest = fileDigest(path);

        Unprivileged nobody;
        if (!nobody.ok())
            QSKIP("cannot run as an unprivileged user here");
        Database db = openTheDatabase(path);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CompanyInfo")), 1);
        QCOMPARE(messageOf([&] { writeCompanyName(db, QStringLiteral("Lost")); }),
                 expected(path, qPrintable(reason)));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CompanyInfo")), 1);
        QCOMPARE(fileDigest(path), digest);

        if (fileMode & 0222) {
            QVERIFY(nobody.asOwner([&] { return chmod(qPrintable(temp.dir()), 0777) == 0; }));
            writeCompanyName(db, QStringLiteral("Stored"));
            QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CompanyInfo")), 2);
        }
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestDiskFaults)
#include "tst_diskfaults.moc"
