// The main() of every test program, built into each of them with
// BRASSMARK_TEST_WIDGETS set in the programs that link the windows.
#include "support/TestMain.h"

#include <QByteArray>
#include <QFileInfo>
#include <QTest>
#include <cstdio>
#include <vector>
#ifdef BRASSMARK_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif

namespace brassmark::test {

namespace {

// One registered test class: the base name of the source file it was registered from, the kind of
// application it needs, and a factory that builds a fresh instance for each run.
struct TestClass {
    QByteArray file;
    TestApplication application;
    std::function<std::unique_ptr<QObject>()> make;
};

// Constructed on first use, so the list exists whenever addTestClass first runs, even from another
// file's static initialiser before main, whatever order those initialisers run in.
std::vector<TestClass>& testClasses() {
    static std::vector<TestClass> classes;
    return classes;
}

// Qt keeps the argument count by reference, so count in main must outlive the application, as it
// does.
std::unique_ptr<QCoreApplication> makeApplication(TestApplication kind, int& argc, char** argv) {
    if (kind == TestApplication::Core)
        return std::make_unique<QCoreApplication>(argc, argv);
#ifdef BRASSMARK_TEST_WIDGETS
    auto application = std::make_unique<QApplication>(argc, argv);
#else
    auto application = std::make_unique<QGuiApplication>(argc, argv);
#endif
    application->setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN sets it
    return application;
}

} // namespace

bool addTestClass(const char* file, TestApplication application,
                  std::function<std::unique_ptr<QObject>()> make) {
    // Only the base name is kept: "tests/cli/tst_cli.cpp" becomes "tst_cli", the name a first
    // argument is matched against.
    const QByteArray name =
        QFileInfo(QString::fromLocal8Bit(file)).completeBaseName().toLocal8Bit();
    testClasses().push_back({name, application, std::move(make)});
    return true;
}

} // namespace brassmark::test

int main(int argc, char** argv) {
    using namespace brassmark::test;
    // The first argument names the file whose classes run, unless it is one of QtTest's options.
    QByteArray only;
    std::vector<char*> arguments(argv, argv + argc);
    // For example, "tests tst_cli -v2" runs only tst_cli's classes and hands QtTest just "-v2";
    // the name is removed so QtTest never sees it as an unknown option.
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        arguments.erase(arguments.begin() + 1);
    }
    std::vector<const TestClass*> chosen;
    // One application serves every chosen class, so a single class needing Gui makes it a GUI
    // application.
    TestApplication needs = TestApplication::Core;
    for (const TestClass& test : testClasses())
        if (only.isEmpty() || test.file == only) {
            chosen.push_back(&test);
            if (test.application == TestApplication::Gui)
                needs = TestApplication::Gui;
        }
    // Nothing matched: every registered name is listed and the exit code is 2, distinct from a
    // test failure.
    if (chosen.empty()) {
        std::fprintf(stderr, "%s: no test file named %s here; it holds:\n", argv[0], only.data());
        for (const TestClass& test : testClasses())
            std::fprintf(stderr, "  %s\n", test.file.data());
        return 2;
    }
    // The count excludes the null appended next, which ends the array as C's argv does.
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    const std::unique_ptr<QCoreApplication> application =
        makeApplication(needs, count, arguments.data());
    int failed = 0;
    // Each class gets a new object, destroyed after its run; qExec results are OR-ed, so the exit
    // code is nonzero when any class failed, not a count of failures.
    for (const TestClass* test : chosen) {
        const std::unique_ptr<QObject> object = test->make();
        failed |= QTest::qExec(object.get(), count, arguments.data());
    }
    return failed;
}
