/*
 * Implements the exposure command. It checks the options, opens the database, logs on, and
 * requires the PrintCuts right and the key system. It then computes what the lost key lays open
 * and writes that as a PDF or as text through a ReportOutput. All reading and checking happens
 * before any output file is touched.
 */
#include "cli/Command.h"
#include "cli/ReportOutput.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "reports/ExposureReport.h"
#include "shell/Company.h"
#include "tracking/Exposure.h"

namespace brassmark::cli {

namespace {

const char* const kAbout =
    "Prints what a lost or stolen key lays open: the doors it opens (for a master, the doors of\n"
    "every key it operates), the other copies of it still out and who holds them, and a\n"
    "proposed rekey of each exposed door to an unused change key of the same page, with the\n"
    "new key's cuts and pinning. --unit names the lost unit of the key; its other units are\n"
    "the copies still out.\n"
    "--pdf writes a PDF file; --text writes the printed lines, each followed by a newline, with\n"
    "a form feed after each page (- for standard output).\n"
    "Needs Run Reports and Read and Print Key Cuts.";

} // namespace

int commandExposure(const Context& context) {
    QCommandLineParser parser;
    const QCommandLineOption systemOption = valueOption("system", "Number of the key system.", "N");
    const QCommandLineOption keyOption = valueOption("key", "Label of the lost key.", "LABEL");
    const QCommandLineOption unitOption = valueOption("unit", "Unit ID of the lost unit.", "U");
    const QCommandLineOption pdfOption = valueOption("pdf", "Write a PDF file.", "FILE");
    const QCommandLineOption textOption = valueOption("text", "Write the text.", "FILE");
    const QCommandLineOption replaceOption(
        QStringLiteral("replace"),
        QStringLiteral("Write over FILE when it exists (never over a database)."));
    parser.addOptions({systemOption, keyOption, unitOption, pdfOption, textOption});
    // --replace is a flag without a value, so it is added apart from the value options.
    parser.addOption(replaceOption);
    if (!parseCommand(parser, context, QString::fromLatin1(kAbout)))
        return Ok;

    const int system = systemNumber(parser, systemOption);
    const QString key = parser.value(keyOption);
    // A label of only spaces is refused, and the trimmed label is what findExposure is given.
    if (key.trimmed().isEmpty())
        throw Refusal{QStringLiteral("Give the lost key with --key LABEL."), Usage};
    // Comparing the two isSet results catches both neither option given and both given.
    if (parser.isSet(pdfOption) == parser.isSet(textOption))
        throw Refusal{QStringLiteral("Give one of --pdf FILE and --text FILE."), Usage};

    Database db = context.openDatabase();
    const Account account = context.logOn(db);
    requireRight(account, Action::PrintCuts);
    requireSystem(db, system);

    AppState state;
    // The company information fills the AppState whose applicationTitle heads the report.
    loadCompanyInfo(db, state);
    // Everything is read and checked before anything is written.
    const Exposure exposure = findExposure(db, system, key.trimmed(), parser.value(unitOption));

    // Only one of the two paths is non-empty here; db.path() goes along so the output can be kept
    // off the database file, as the --replace help says.
    ReportOutput output(parser.value(textOption), parser.value(pdfOption),
                        reportDate(systemClock().today()), parser.isSet(replaceOption), db.path());
    writeExposureReport(output.writer(), exposure, state.applicationTitle, true);
    output.finish(context.out);
    return Ok;
}

} // namespace brassmark::cli
