#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace brassmark::test {

// The application a test class runs in: a QCoreApplication, or the one windows and painting
// need (QApplication in a test program that links the windows, QGuiApplication otherwise).
enum class TestApplication { Core, Gui };

// Adds a QtTest class to the test program its source file is built into, under the file's name
// ("tst_doors" for .../tst_doors.cpp). The program run with that name (and QtTest's own
// options after it) runs the file's classes in the order they were added, in one process, as a
// program of that file alone would; run without a name it runs every file it holds.
bool addTestClass(const char* file, TestApplication application,
                  std::function<std::unique_ptr<QObject>()> make);

} // namespace brassmark::test

// In place of QTest's QTEST_MAIN and QTEST_GUILESS_MAIN, one line per class at the end of its
// file.
#define BRASSMARK_TEST_MAIN(Class)                                                                 \
    static const bool brassmark_test_added_##Class =                                               \
        brassmark::test::addTestClass(__FILE__, brassmark::test::TestApplication::Gui,             \
                                      [] { return std::unique_ptr<QObject>(new Class); });
#define BRASSMARK_TEST_GUILESS_MAIN(Class)                                                         \
    static const bool brassmark_test_added_##Class =                                               \
        brassmark::test::addTestClass(__FILE__, brassmark::test::TestApplication::Core,            \
                                      [] { return std::unique_ptr<QObject>(new Class); });
