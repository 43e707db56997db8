#include "support/ProgramRun.h"
#include "support/TestMain.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace brassmark;

namespace {

// A manual page read as plain text: font changes dropped and escapes replaced, split into its
// sections (.SH) and, within them, subsections (.SS) named by their first word.
struct ManPage {
    QMap<QString, QString> sections;
    QMap<QString, QString> subsections;
};

QString plain(QString line) {
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    line.remove(font);
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    line.replace(QStringLiteral("\\(en"), QStringLiteral("-"));
    line.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    static const QRegularExpression request(QStringLiteral("^\\.[A-Z]+ ?"));
    line.remove(request);
    return line;
}

ManPage readManPage(const QString& name) {
    QFile file(QStringLiteral(BRASSMARK_MAN_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ManPage page;
    QString section;
    QString subsection;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String(".SH "))) {
            section = plain(line).remove(u'"').trimmed();
            subsection.clear();
            continue;
        }
        if (line.startsWith(QLatin1String(".SS "))) {
            subsection = plain(line).section(u' ', 0, 0);
            page.subsections[subsection] += plain(line) + u'\n';
            continue;
        }
        page.sections[section] += plain(line) + u'\n';
        if (!subsection.isEmpty())
            page.subsections[subsection] += plain(line) + u'\n';
    }
    return page;
}

// The options a --help text lists under "Options:" (the long name of each).
QStringList listedOptions(const QString& help) {
    static const QRegularExpression option(QStringLiteral("^  +(?:-\\w, )?(--[\\w-]+)"),
                                           QRegularExpression::MultilineOption);
    QStringList options;
    for (const QRegularExpressionMatch& match : option.globalMatch(help))
        options << match.captured(1);
    return options;
}

// The words an argument takes, where its help gives them as a list: "keys, doors or units".
QStringList listedChoices(const QString& help) {
    static const QRegularExpression choices(
        QStringLiteral("^  +\\w+ {2,}([a-z-]+(?:, [a-z-]+)* or [a-z-]+)$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression separator(QStringLiteral(", | or "));
    QStringList words;
    for (const QRegularExpressionMatch& match : choices.globalMatch(help))
        words << match.captured(1).split(separator);
    return words;
}

bool mentions(const QString& text, const QString& word) {
    return QRegularExpression(
               QStringLiteral("(^|[^\\w-])%1($|[^\\w-])").arg(QRegularExpression::escape(word)))
        .match(text)
        .hasMatch();
}

QString cliHelp(const QStringList& arguments) {
    const test::CliResult result = test::runProgram(
        qEnvironmentVariable("BRASSMARK_CLI"), arguments + QStringList{QStringLiteral("--help")});
    return result.code == 0 ? result.out : QString();
}

// The commands `brassmark-cli --help` lists: the first word of each line under "Commands:"
// (a line indented further goes on with the description of the one above).
QStringList cliCommands() {
    static const QRegularExpression command(QStringLiteral("^  ([a-z][\\w-]*)"));
    QStringList commands;
    bool inList = false;
    for (const QString& line : cliHelp({}).split(u'\n')) {
        if (line == QLatin1String("Commands:")) {
            inList = true;
            continue;
        }
        if (inList && !line.startsWith(QLatin1String("  ")))
            break;
        const QRegularExpressionMatch match = command.match(line);
        if (inList && match.hasMatch())
            commands << match.captured(1);
    }
    return commands;
}

// The first example block (.nf to .fi) of a page's EXAMPLES, as the lines a user types.
QString firstManExample(const QString& name) {
    QFile file(QStringLiteral(BRASSMARK_MAN_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype examples = text.indexOf(QLatin1String("\n.SH EXAMPLES"));
    const qsizetype start = text.indexOf(QLatin1String("\n.nf\n"), examples);
    const qsizetype end = text.indexOf(QLatin1String("\n.fi\n"), start);
    if (examples < 0 || start < 0 || end < 0)
        return {};
    QString script;
    for (const QString& line : text.mid(start + 5, end - start - 5).split(u'\n'))
        if (line != QLatin1String(".RS") && line != QLatin1String(".RE"))
            script += plain(line) + u'\n';
    return script;
}

QString readme() {
    QFile file(QStringLiteral(BRASSMARK_MAN_DIR "/../README.md"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The indented block that follows the README's line `lead`, as the lines a user types.
QString readmeExample(const QString& lead) {
    const QStringList lines = readme().split(u'\n');
    qsizetype i = lines.indexOf(lead);
    if (i < 0)
        return {};
    QString script;
    for (i += 2; i < lines.size() && lines[i].startsWith(QLatin1String("    ")); ++i)
        script += lines[i].mid(4) + u'\n';
    return script;
}

} // namespace

// The manual pages name every command, option, environment variable and exit code the
// programs' own help gives, so that a new option cannot be added without its page.
class tst_ManPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!readManPage(QStringLiteral("brassmark-cli.1")).sections.isEmpty(),
                 "brassmark-cli.1 cannot be read");
        QVERIFY2(cliCommands().size() >= 10, qPrintable(cliCommands().join(u' ')));
    }

    void cliCommand_data() {
        QTest::addColumn<QString>("command");
        for (const QString& command : cliCommands())
            QTest::newRow(qPrintable(command)) << command;
    }
    // Each command has its subsection, naming each of its options and the words its arguments
    // take (report names, schedules, account actions).
    void cliCommand() {
        QFETCH(QString, command);
        const ManPage page = readManPage(QStringLiteral("brassmark-cli.1"));
        QVERIFY2(page.subsections.contains(command),
                 qPrintable(QStringLiteral("no .SS %1 under COMMANDS").arg(command)));
        const QString text = page.subsections.value(command);
        const QString help = cliHelp({command});
        QVERIFY2(!help.isEmpty(), "the command's --help failed");
        // Its usage line names the program and the command, not the path it was run by.
        QVERIFY2(help.startsWith(QStringLiteral("Usage: brassmark-cli %1 [options]").arg(command)),
                 qPrintable(help.section(u'\n', 0, 0)));
        const QStringList options = listedOptions(help);
        QVERIFY(options.contains(QStringLiteral("--help")));
        for (const QString& option : options)
            if (option != QLatin1String("--help"))
                QVERIFY2(mentions(text, option), qPrintable(option + QStringLiteral(" missing")));
        for (const QString& word : listedChoices(help))
            QVERIFY2(mentions(text, word), qPrintable(word + QStringLiteral(" missing")));
    }

    // The global options, the environment variables and the exit codes of the main help.
    void cliGeneral() {
        const ManPage page = readManPage(QStringLiteral("brassmark-cli.1"));
        QString allHelp = cliHelp({});
        const QString usage = allHelp.section(u'\n', 0, 0);
        static const QRegularExpression option(QStringLiteral("--[\\w-]+"));
        int globals = 0;
        for (const QRegularExpressionMatch& match : option.globalMatch(usage)) {
            ++globals;
            QVERIFY2(mentions(page.sections.value(QStringLiteral("OPTIONS")), match.captured()),
                     qPrintable(match.captured()));
        }
        QVERIFY(globals >= 2);

        for (const QString& command : cliCommands())
            allHelp += cliHelp({command});
        static const QRegularExpression variable(QStringLiteral("BRASSMARK_[A-Z_]+"));
        QSet<QString> variables;
        for (const QRegularExpressionMatch& match : variable.globalMatch(allHelp))
            variables << match.captured();
        QVERIFY(variables.size() >= 3);
        for (const QString& name : variables)
            QVERIFY2(mentions(page.sections.value(QStringLiteral("ENVIRONMENT")), name),
                     qPrintable(name));

        static const QRegularExpression codes(QStringLiteral("Exit codes: (.*)\\."));
        const QString codeList = codes.match(allHelp).captured(1);
        QVERIFY2(!codeList.isEmpty(), "no exit codes in --help");
        for (const QString& code : codeList.split(QStringLiteral(", ")))
            QVERIFY2(page.sections.value(QStringLiteral("EXIT STATUS"))
                         .contains(QStringLiteral("\n") + code.section(u' ', 0, 0) + u'\n'),
                     qPrintable(code));
    }

    // Every option of the application's own --help.
    void application() {
        const ManPage page = readManPage(QStringLiteral("brassmark.1"));
        const test::CliResult result =
            test::runProgram(QStringLiteral(BRASSMARK_GUI), {QStringLiteral("--help")});
        QCOMPARE(result.code, 0);
        const QStringList options = listedOptions(result.out);
        QVERIFY2(options.contains(QStringLiteral("--database")), qPrintable(result.out));
        for (const QString& option : options)
            QVERIFY2(mentions(page.sections.value(QStringLiteral("OPTIONS")), option),
                     qPrintable(option));
    }

    // The README's table of the companion's commands has a row for every command.
    void readmeListsEveryCommand() {
        static const QRegularExpression row(QStringLiteral("^\\| `([a-z][\\w-]*)"),
                                            QRegularExpression::MultilineOption);
        QSet<QString> listed;
        for (const QRegularExpressionMatch& match : row.globalMatch(readme()))
            listed << match.captured(1);
        for (const QString& command : cliCommands())
            QVERIFY2(listed.contains(command), qPrintable(command));
        QVERIFY(readme().contains(QStringLiteral("| `systems delete N --yes` |")));
    }

    // The examples of the companion's manual page and of the README run as written, with the
    // programs of this build first in the PATH, in a fresh home: no step fails, none warns.
    void examplesRunAsWritten_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("brassmark-cli(1)") << firstManExample(QStringLiteral("brassmark-cli.1"));
        QTest::newRow("README") << readmeExample(
            QStringLiteral("For example, a new database and a six-pin system, then its keys:"));
    }
    void examplesRunAsWritten() {
        QFETCH(QString, script);
        QVERIFY2(script.contains(QLatin1String("brassmark-cli")), qPrintable(script));
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"BRASSMARK_PASSWORD", "BRASSMARK_ADMIN_PASSWORD", "BRASSMARK_CONFIG"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("PATH"),
                   QFileInfo(qEnvironmentVariable("BRASSMARK_CLI")).absolutePath() + u':' +
                       env.value(QStringLiteral("PATH")));
        const test::CliResult run =
            test::runProgram(QStringLiteral("bash"),
                             {QStringLiteral("-e"), QStringLiteral("-o"),
                              QStringLiteral("pipefail"), QStringLiteral("-c"), script},
                             env);
        QVERIFY2(run.code == 0, qPrintable(script + run.err));
        QVERIFY2(!run.err.contains(QLatin1String("warning")), qPrintable(run.err));
    }

    // The application's help and version need no display, nor does --help-all, which lists
    // the toolkit's options the page names.
    void applicationHelpNeedsNoDisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("--help") << QStringLiteral("--help")
                                << QStringList{QStringLiteral("--database")};
        QTest::newRow("--version")
            << QStringLiteral("--version") << QStringList{QStringLiteral("brassmark ")};
        QTest::newRow("--help-all")
            << QStringLiteral("--help-all")
            << QStringList{QStringLiteral("--database"), QStringLiteral("--platform"),
                           QStringLiteral("--style")};
    }
    void applicationHelpNeedsNoDisplay() {
        QFETCH(QString, option);
        QFETCH(QStringList, printed);
        QTemporaryDir home;
        const test::CliResult result =
            test::runProgram(QStringLiteral(BRASSMARK_GUI), {option}, withoutDisplay(home.path()));
        QCOMPARE(result.code, 0);
        for (const QString& text : printed)
            QVERIFY2(result.out.contains(text), qPrintable(result.out));
        const ManPage page = readManPage(QStringLiteral("brassmark.1"));
        QVERIFY(mentions(page.sections.value(QStringLiteral("OPTIONS")), option));
    }

    // The toolkit's options are the toolkit's, not bundles of letters: on the offscreen
    // platform the program starts with no display and waits for its user. Whoever makes the
    // data folder first makes it its owner's alone.
    void applicationTakesToolkitOptions() {
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(withoutDisplay(home.path()));
        program.start(QStringLiteral(BRASSMARK_GUI),
                      {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("-style"), QStringLiteral("fusion")});
        QVERIFY(program.waitForStarted());
        const QString data = home.filePath(QStringLiteral("data/Brassmark"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(data).isDir(), 10000);
        QVERIFY2(!program.waitForFinished(1500), program.readAllStandardError().constData());
        program.kill();
        program.waitForFinished();
        QCOMPARE(QFile::permissions(data) &
                     (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions{});
    }

private:
    static QProcessEnvironment withoutDisplay(const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        return env;
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_ManPages)
#include "tst_manpages.moc"
