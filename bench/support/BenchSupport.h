#pragma once

// What the benchmarks share: a file with a generated 7-pin system, every key labelled as the
// main window records labels, services that never ask anybody, and the timing helpers.
#include "platform/Clock.h"
#include "platform/Help.h"
#include "platform/Printer.h"
#include "platform/Prompt.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "store/Database.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace brassmark::bench {

// Answers every question with OK and chooses no file.
class SilentPrompter final : public Prompter {
public:
    PromptAnswer ask(const QString&, PromptButtons, PromptIcon, const QString&) override {
        return PromptAnswer::Ok;
    }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// The services of a window nobody sits in front of.
struct QuietServices {
    SilentPrompter prompter;
    NoHelp help;
    SystemClock clock;
    StdRandomSource random;
    NoPrinter printer;
    Services services() { return Services{prompter, help, clock, random, printer}; }
};

double median(std::vector<double> values);
double msSince(const QElapsedTimer& timer);
// The median time of `rounds` runs of the work, in ms.
double medianOf(int rounds, const std::function<void()>& work);

// A new file (KeySystem.mdb in the folder) with the fastest password hashing.
Database createBenchFile(const QTemporaryDir& dir);
// Generates the 7-pin system "Benchmark" (master key 8654321, 26,965 patterns); its number.
int generateSevenPinSystem(const Database& db);

struct Labelled {
    QStringList changeKeys; // labels, padded to 12, in pattern order
    QString grandMaster;
};
// Every key of the system's pages gets a label of its own (K1, K2, ...) and a description,
// recorded in the register of labels as the main window records it; one transaction.
Labelled labelEveryKey(const Database& db, int system);

} // namespace brassmark::bench
