/*
 * Implements the print command, which writes one of the named system reports as PDF or text. The
 * report name selects a table entry that says which selection the report takes and whether it
 * shows key cuts. Options are checked against that entry, then rights, the system and every named
 * key, user or page are checked. ReportOutput is created only after all of that, and the matching
 * writer function fills it. printNeedsPainting lets the program decide before parsing whether a
 * GUI application is needed for --pdf.
 */
#include "cli/Command.h"
#include "cli/ReportOutput.h"
#include "keysystem/LabelText.h"
#include "keysystem/OpenKeySystem.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "reports/DoorsByKey.h"
#include "reports/KeyIssueChart.h"
#include "reports/KeyListChart.h"
#include "reports/KeysByUser.h"
#include "reports/PagePrint.h"
#include "reports/PinningReport.h"
#include "reports/Selection.h"
#include "shell/Company.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <map>

namespace brassmark::cli {

namespace {

const char* const kAbout =
    "Prints a report of the system as the main window and the report windows print it:\n"
    "  page        the page print of --page P (default 1): page view and pinning chart\n"
    "  keylist     the key list chart\n"
    "  keyissue    the key issue charts of --keys\n"
    "  pinning     the pinning charts of --keys, in the order given\n"
    "  doors       the doors by key of --keys\n"
    "  keysbyuser  the key issue by user chart of --users\n"
    "--keys takes labels separated by commas, --users names (last name, a blank, first name)\n"
    "separated by commas; without them the report is printed for every key or user it can be\n"
    "printed for. A label or name that does not exist is refused and nothing is written.\n"
    "--pdf writes one PDF file holding every page; --text writes the printed lines, each\n"
    "followed by a newline, with a form feed after each page (- for standard output).\n"
    "Needs Run Reports; page and pinning also need Read and Print Key Cuts.";

// The selection a report accepts: none, a page, labels, labels limited to keys pinned into locks
// (kept in the given order), or key users.
enum class Takes { Nothing, Page, Keys, KeyableKeys, Users };

// One entry of the report table; needsCuts adds the PrintCuts right to the checks.
struct Report {
    QString documentName;
    Takes takes = Takes::Nothing;
    bool needsCuts = false; // the report shows key cuts
};

// Built on first use and shared after that; the keys are the report names accepted on the command
// line.
const std::map<QString, Report>& reports() {
    static const std::map<QString, Report> all = {
        {QStringLiteral("page"), {QStringLiteral("Page Print"), Takes::Page, true}},
        {QStringLiteral("keylist"), {QStringLiteral("Key List Chart"), Takes::Nothing, false}},
        {QStringLiteral("keyissue"), {QStringLiteral("Key Issue Charts"), Takes::Keys, false}},
        {QStringLiteral("pinning"), {QStringLiteral("Pinning Charts"), Takes::KeyableKeys, true}},
        {QStringLiteral("doors"), {QStringLiteral("Doors by Key"), Takes::Keys, false}},
        {QStringLiteral("keysbyuser"), {QStringLiteral("Keys by User"), Takes::Users, false}},
    };
    return all;
}

// Blank items are dropped and the rest are trimmed, so "A, ,B " gives ["A", "B"].
QStringList commaList(const QString& value) {
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(',')))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// The print list as the report window would fill it: with nothing asked for, every candidate
// (Add All); otherwise each asked-for entry once, matched by `same`. The list sorts its entries
// unless `keepOrder`.
QStringList printList(const SelectionCandidates& candidates, const QStringList& asked,
                      bool keepOrder,
                      const std::function<bool(const QString&, const QString&)>& same,
                      const std::function<QString(const QString&)>& missing) {
    // A repeated candidate or a repeated request is added once. An unmatched request throws at
    // once, so the first unknown name stops the command.
    QStringList list;
    if (asked.isEmpty()) {
        for (const SelectionCandidate& candidate : candidates)
            if (!list.contains(candidate.printEntry))
                list << candidate.printEntry;
    } else {
        for (const QString& typed : asked) {
            const auto found = std::find_if(candidates.begin(), candidates.end(),
                                            [&](const SelectionCandidate& candidate) {
                                                return same(typed, candidate.printEntry);
                                            });
            if (found == candidates.end())
                throw Refusal{missing(typed)};
            if (!list.contains(found->printEntry))
                list << found->printEntry;
        }
    }
    // The list is sorted unless a given order is to be kept and something was asked for. For
    // example, pinning with --keys B,A prints B then A, while keyissue sorts them.
    if (!keepOrder || asked.isEmpty())
        std::stable_sort(list.begin(), list.end(), selectionOrder);
    return list;
}

// For pinning, keyableOnly limits the candidates and keeps the given order. A label that is
// refused is looked up again among all labelled patterns: if it is there, the refusal says it is a
// master key, and otherwise that no such key exists.
QStringList keyList(const Database& db, int system, const QStringList& asked, bool keyableOnly) {
    const SelectionCandidates keyable = labelledPatternCandidates(db, system, keyableOnly);
    return printList(keyable, asked, keyableOnly, sameLabel, [&](const QString& label) {
        const SelectionCandidates all = labelledPatternCandidates(db, system);
        const bool exists =
            std::any_of(all.begin(), all.end(), [&](const SelectionCandidate& candidate) {
                return sameLabel(label, candidate.printEntry);
            });
        return exists ? QStringLiteral("\"%1\" is a master key: pinning charts are printed for "
                                       "the keys that are pinned into locks.")
                            .arg(label)
                      : QStringLiteral("There is no key labelled \"%1\" in key system %2.")
                            .arg(label)
                            .arg(system);
    });
}

} // namespace

// Only --database and --user are counted as taking a following value. For ["--database", "x.db",
// "print", "page", "--pdf", "a.pdf"], the scan stops at index 2, finds "print" and then finds
// --pdf, so the result is true. Any other command, or none, gives false.
bool printNeedsPainting(const QStringList& arguments) {
    // The command is the first argument that is neither an option nor an option's value.
    qsizetype i = 0;
    while (i < arguments.size() && arguments[i].startsWith(QLatin1Char('-'))) {
        const QString& option = arguments[i];
        const bool takesValue =
            (option == QLatin1String("--database") || option == QLatin1String("--user"));
        i += takesValue ? 2 : 1;
    }
    if (i >= arguments.size() ||
        (arguments[i] != QLatin1String("print") && arguments[i] != QLatin1String("exposure")))
        return false;
    return std::any_of(arguments.begin() + i, arguments.end(), [](const QString& argument) {
        return argument == QLatin1String("--pdf") || argument.startsWith(QLatin1String("--pdf="));
    });
}

int commandPrint(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    const QCommandLineOption pageOption = valueOption("page", "Page to print (page).", "P");
    const QCommandLineOption keysOption =
        valueOption("keys", "Labels, separated by commas (keyissue, pinning, doors).", "LABELS");
    const QCommandLineOption usersOption =
        valueOption("users", "Key users, separated by commas (keysbyuser).", "NAMES");
    const QCommandLineOption pdfOption = valueOption("pdf", "Write a PDF file.", "FILE");
    const QCommandLineOption textOption = valueOption("text", "Write the text.", "FILE");
    const QCommandLineOption replaceOption(
        QStringLiteral("replace"),
        QStringLiteral("Write over FILE when it exists (never over a database)."));
    parser.addOptions({systemOption, pageOption, keysOption, usersOption, pdfOption, textOption});
    parser.addOption(replaceOption);
    parser.addPositionalArgument(QStringLiteral("report"),
                                 QStringLiteral("page, keylist, keyissue, pinning, doors or "
                                                "keysbyuser"));
    if (!parseCommand(parser, context, QString::fromLatin1(kAbout), 1))
        return Ok;

    const QString name = parser.positionalArguments().constFirst();
    const auto found = reports().find(name);
    if (found == reports().end())
        throw Refusal{QStringLiteral("Unknown report: %1 (page, keylist, keyissue, pinning, "
                                     "doors or keysbyuser).")
                          .arg(name),
                      Usage};
    const Report& report = found->second;
    const int system = systemNumber(parser, systemOption);
    // Exactly one output is needed: neither or both is a usage error.
    if (parser.isSet(pdfOption) == parser.isSet(textOption))
        throw Refusal{QStringLiteral("Give one of --pdf FILE and --text FILE."), Usage};
    // Each selection option is accepted only by the reports that use it. Giving it to another
    // report is a usage error rather than being ignored.
    const bool takesKeys = report.takes == Takes::Keys || report.takes == Takes::KeyableKeys;
    if (parser.isSet(keysOption) && !takesKeys)
        throw Refusal{QStringLiteral("The %1 report takes no --keys.").arg(name), Usage};
    if (parser.isSet(usersOption) && report.takes != Takes::Users)
        throw Refusal{QStringLiteral("The %1 report takes no --users.").arg(name), Usage};
    if (parser.isSet(pageOption) && report.takes != Takes::Page)
        throw Refusal{QStringLiteral("The %1 report takes no --page.").arg(name), Usage};
    // Defaults to page 1; a non-number such as "two" is refused here, and the range is checked
    // once the system is loaded.
    int page = 1;
    if (parser.isSet(pageOption)) {
        bool number = false;
        page = parser.value(pageOption).toInt(&number);
        if (!number)
            throw Refusal{QStringLiteral("--page needs a page number."), Usage};
    }

    // The rights are checked before the system: PrintReports always, then PrintCuts for reports
    // that show cuts.
    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireRight(account, Action::PrintReports);
    if (report.needsCuts)
        requireRight(account, Action::PrintCuts);
    requireSystem(db, system);

    // Only the application title is taken from the company information; every report receives it.
    AppState state;
    loadCompanyInfo(db, state);
    const QString& title = state.applicationTitle;

    // Everything the user named is checked before anything is written.
    QStringList entries;
    // Labels are resolved before any output is opened, so an unknown label leaves no file behind.
    if (takesKeys)
        entries = keyList(db, system, commaList(parser.value(keysOption)),
                          report.takes == Takes::KeyableKeys);
    std::unique_ptr<OpenKeySystem> open;
    if (report.takes == Takes::Page) {
        open = OpenKeySystem::load(db, system);
        if (!open)
            throw Refusal{QStringLiteral("There is no key system %1.").arg(system)};
        // Pages run from 1 to maxPage. With maxPage 4, --page 5 is refused with "pages 1 to 4, not
        // 5".
        if (page < 1 || page > open->header().maxPage)
            throw Refusal{QStringLiteral("Key system %1 has pages 1 to %2, not %3.")
                              .arg(system)
                              .arg(open->header().maxPage)
                              .arg(page)};
        open->fillPage(page, true);
    }
    // Users match only the exact name after trimming, and the list is always sorted, since
    // keepOrder is false.
    if (report.takes == Takes::Users)
        entries = printList(
            keyUserCandidates(db, system), commaList(parser.value(usersOption)), false,
            [](const QString& typed, const QString& name) { return typed.trimmed() == name; },
            [&](const QString& typed) {
                return QStringLiteral("There is no key user \"%1\" in key system %2.")
                    .arg(typed.trimmed())
                    .arg(system);
            });

    // Created only after every check above. Its own checks on the output file and on PDF support
    // can still refuse before any report is written.
    ReportOutput output(parser.value(textOption), parser.value(pdfOption),
                        reportDate(systemClock().today()), parser.isSet(replaceOption), db.path());
    ReportWriter& writer = output.writer();
    // `open` is set only for the page report, which is the only report that takes Takes::Page, so
    // it can be dereferenced here.
    if (name == QLatin1String("page")) {
        const OpenSystemHeader& header = open->header();
        printPage(writer, {open->cells(), page, header.name, header.address, header.lockBrand,
                           header.pins, title});
    } else if (name == QLatin1String("keylist")) {
        printKeyListChart(writer, db, system, title);
    } else if (name == QLatin1String("keyissue")) {
        printKeyIssueCharts(writer, db, system, title, entries);
    } else if (name == QLatin1String("pinning")) {
        writePinningReport(db, system, title, entries, writer);
    } else if (name == QLatin1String("doors")) {
        writeDoorsByKeyReport(db, system, title, entries, writer);
    } else if (name == QLatin1String("keysbyuser")) {
        writeKeysByUserReport(db, system, title, entries, writer);
    }
    // Writes the text, or completes the PDF. An incomplete PDF is refused here rather than left
    // behind.
    output.finish(context.out);
    return Ok;
}

} // namespace brassmark::cli
