#pragma once

#include "platform/Clock.h"
#include "platform/Help.h"
#include "platform/Printer.h"
#include "platform/Random.h"
#include "reports/ReportWriter.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace brassmark::test {

class FixedClock final : public Clock {
public:
    QDate date{2026, 12, 12};
    int seconds = 12 * 3600;
    QDate today() const override { return date; }
    int secondsSinceMidnight() const override { return seconds; }
};

// Plays back draws in order and then repeats the last one; remembers the seed.
class ScriptedRandom final : public RandomSource {
public:
    QList<double> draws;
    quint32 seededWith = 0;
    int drawn = 0;
    void seed(quint32 value) override { seededWith = value; }
    double nextReal() override {
        const double r = draws.value(qMin(drawn, int(draws.size()) - 1), 0.0);
        ++drawn;
        return r;
    }
};

// Remembers which help topics were asked for.
class RecordingHelp final : public HelpViewer {
public:
    QList<int> contexts; // 0 for the contents, -1 for the index
    void showContents() override { contexts << 0; }
    void showIndex() override { contexts << -1; }
    void showContext(int context) override { contexts << context; }
};

// Keeps every printed image with its document name, and every report as text; prints while
// `accepts` holds.
class RecordingPrinter final : public ProgramPrinter {
public:
    struct Job {
        QImage image;
        QString documentName;
    };
    QList<Job> jobs;
    std::vector<std::unique_ptr<TextReportWriter>> reports; // in the order they were printed
    QStringList reportNames;                                // their document names
    QStringList reportDates;                                // the `today` each was opened with
    bool accepts = true;
    QString file; // what lastFile() answers: the printouts "go" to this file when it is set

    QString lastFile() const override { return file; }
    bool printImage(const QImage& image, const QString& documentName) override {
        if (!accepts)
            return false;
        jobs.append({image, documentName});
        return true;
    }
    bool printReport(const QString& documentName, const QString& today,
                     const std::function<void(ReportWriter&)>& write) override {
        if (!accepts)
            return false;
        reports.push_back(std::make_unique<TextReportWriter>(today));
        reportNames << documentName;
        reportDates << today;
        write(*reports.back());
        return true;
    }
};

} // namespace brassmark::test
