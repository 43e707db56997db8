// The main window when a key's details cannot be stored because of the file: the disk is full,
// or the file was replaced while the window had it open. The user is told why through the
// prompter, keeps what was typed, and the window goes on working; it stores the details once the
// fault is gone.
#include "create/GenerateSystem.h"
#include "pageview/MainWindow.h"
#include "pageview/PageView.h"
#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "support/WindowServices.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

// Runs on a file only: faults of the file under the open main window.

using namespace brassmark;
using namespace brassmark::test;

class TestMainWindowDiskFaults : public QObject, public WindowServices {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<MainWindow> main_;

    template <typename T> T* find(const char* name) {
        T* widget = main_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void click(int cell) {
        QTest::mouseClick(find<PageView>("pageView")->cell(cell), Qt::LeftButton);
    }
    void exit() { QTest::mouseClick(find<QPushButton>("cmdExit"), Qt::LeftButton); }
    QString storedLabel(int position) {
        QSqlQuery q = temp_->db().exec(
            QStringLiteral("SELECT Label FROM Patterns WHERE PageNumber = 1 AND Position = ?"),
            {position});
        return q.next() ? q.value(0).toString().trimmed() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        CreateEntries entries;
        entries.systemName = QStringLiteral("Town Hall");
        state_ = AppState{};
        state_.permissions = Permissions::all();
        state_.currentSystem = generateSystem(temp_->db(), entries);
        state_.currentPage = 1;
        state_.currentCell = 0;
        prompter_ = ScriptedPrompter{};
        main_ = std::make_unique<MainWindow>(temp_->db(), state_, services());
        QVERIFY(main_->loadSystem());
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        main_->reactivate();
    }
    void cleanup() {
        main_.reset();
        QCOMPARE(prompter_.unexpected, 0);
    }

    // A full disk (a limit on the size of files written, its signal ignored): the window says
    // so and stays on the key with the Key ID still typed, whichever way the user leaves it (Exit,
    // another key, another page, a key of the All Key IDs list); once there is room, doing the
    // same again stores it and goes on.
    void fullDiskIsSaidAndTheStoreTriedAgain_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Exit") << QStringLiteral("exit");
        QTest::newRow("another key") << QStringLiteral("key");
        QTest::newRow("another page") << QStringLiteral("page");
        QTest::newRow("listed key") << QStringLiteral("list");
    }
    void fullDiskIsSaidAndTheStoreTriedAgain() {
        QFETCH(QString, way);
        QScrollBar* pages = find<QScrollBar>("scrlPage");
        QListWidget* list = find<QListWidget>("lstAllIDs");
        if (way == QLatin1String("list")) { // a labelled key of page 2 to go to
            pages->setValue(2);
            click(9);
            find<QLineEdit>("txtKeyID")->setText(QStringLiteral("P2"));
            pages->setValue(1);
            QTest::mouseClick(find<QPushButton>("cmdKeyList"), Qt::LeftButton);
            QCOMPARE(list->count(), 1);
        }
        click(5);
        find<QLineEdit>("txtKeyID")->setText(QStringLiteral("B7"));
        QSignalSpy exits(main_.get(), &MainWindow::exitRequested);
        auto leave = [&] {
            if (way == QLatin1String("exit")) {
                exit();
            } else if (way == QLatin1String("key")) {
                click(6);
            } else if (way == QLatin1String("page")) {
                pages->setValue(2);
            } else {
                list->setCurrentRow(0);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(0)).center());
            }
        };
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        {
            rlimit small = saved;
            small.rlim_cur = 4096; // not even the journal's first page fits
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            prompter_.script = {PromptAnswer::Ok};
            leave();
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("%1: cannot write to the database: the disk is "
                                            "full. Nothing was changed.")
                                 .arg(QDir::toNativeSeparators(temp_->path()))});
        QCOMPARE(prompter_.asked.first().icon, PromptIcon::Critical);
        QCOMPARE(exits.count(), 0);
        QCOMPARE(state_.currentPage, 1);
        QCOMPARE(pages->value(), 1);
        QCOMPARE(state_.currentCell, 5);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text(), QStringLiteral("B7"));
        QCOMPARE(storedLabel(5), QString());

        leave();
        QCOMPARE(storedLabel(5), QStringLiteral("B7"));
        QCOMPARE(exits.count(), way == QLatin1String("exit") ? 1 : 0);
        const bool moved = way == QLatin1String("page") || way == QLatin1String("list");
        QCOMPARE(state_.currentPage, moved ? 2 : 1);
        QCOMPARE(state_.currentCell, way == QLatin1String("key")    ? 6
                                     : way == QLatin1String("list") ? 9
                                                                    : 5);
    }

    // Another file renamed over the open one: the store is refused instead of going to the file
    // that is gone, the new file is left alone, and the window still shows and reads keys.
    void replacedFileIsSaidAndLeftAlone() {
        const QString other = QDir(temp_->dir()).filePath(QStringLiteral("other.mdb"));
        QByteArray otherBefore;
        {
            Database replacement = createTheDatabase(other, QStringLiteral("other"));
            otherBefore = fingerprint(replacement);
        }
        click(5);
        find<QLineEdit>("txtKeyID")->setText(QStringLiteral("B7"));
        QCOMPARE(std::rename(qPrintable(other), qPrintable(temp_->path())), 0);
        QSignalSpy exits(main_.get(), &MainWindow::exitRequested);
        prompter_.script = {PromptAnswer::Ok, PromptAnswer::Ok};
        exit();
        const QString said = QStringLiteral("%1: cannot write to the database: the file was "
                                            "deleted or replaced while it was open. Nothing was "
                                            "changed.")
                                 .arg(QDir::toNativeSeparators(temp_->path()));
        QCOMPARE(prompter_.texts(), QStringList{said});
        QCOMPARE(exits.count(), 0);
        QCOMPARE(find<QLineEdit>("txtKeyID")->text(), QStringLiteral("B7"));

        exit(); // tried again: refused again, never stored where nobody would find it
        QCOMPARE(prompter_.texts(), (QStringList{said, said}));
        QCOMPARE(exits.count(), 0);
        QCOMPARE(storedLabel(5), QString());

        find<QLineEdit>("txtKeyID")->clear(); // given up: the window goes on reading keys
        click(6);
        QCOMPARE(state_.currentCell, 6);
        main_.reset();
        temp_->close();
        QCOMPARE(fingerprint(openTheDatabase(temp_->path())), otherBefore);
    }
};

BRASSMARK_TEST_MAIN(TestMainWindowDiskFaults)
#include "tst_mainwindow_diskfaults.moc"
