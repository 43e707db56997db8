#include "store/Csv.h"
#include "store/TextRules.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QTest>

using namespace brassmark;

class TestCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever a label, name or description holds comes back from the file exactly.
    void awkwardTextSurvivesTheFile_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("A1");
        QTest::newRow("empty") << QString();
        QTest::newRow("comma") << QStringLiteral("Boiler room, east");
        QTest::newRow("quotes") << QStringLiteral("the \"old\" door");
        QTest::newRow("only a quote") << QStringLiteral("\"");
        QTest::newRow("line breaks") << QStringLiteral("first\r\nsecond\nthird");
        QTest::newRow("blanks at both ends") << QStringLiteral("  MAINT  ");
        QTest::newRow("non-Latin") << QStringLiteral("Zürich – Кладовая 倉庫 😀");
        QTest::newRow("longest description") << QString(60, QLatin1Char('x'));
        QTest::newRow("starts with a byte-order mark")
            << QString(QChar(0xFEFF)) + QStringLiteral("x");
        // Cells a spreadsheet would run as formulas, and texts that already begin with the
        // apostrophe that guards them.
        QTest::newRow("formula") << QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");
        QTest::newRow("plus") << QStringLiteral("+1");
        QTest::newRow("minus") << QStringLiteral("-5");
        QTest::newRow("at") << QStringLiteral("@SUM(A1)");
        QTest::newRow("tab first") << QStringLiteral("\t=1");
        QTest::newRow("apostrophe, then formula") << QStringLiteral("'=1");
        QTest::newRow("two apostrophes, then minus") << QStringLiteral("''-1");
        QTest::newRow("apostrophe alone") << QStringLiteral("'x");
    }
    void awkwardTextSurvivesTheFile() {
        QFETCH(QString, text);
        const QByteArray file =
            (csvLine({QStringLiteral("Label"), QStringLiteral("Note")}) +
             csvLine({text, QStringLiteral("end")}) + csvLine({QStringLiteral("next"), text}))
                .toUtf8();
        const CsvTable table = readCsv(file);
        QCOMPARE(table.header, QStringList({QStringLiteral("Label"), QStringLiteral("Note")}));
        QCOMPARE(int(table.rows.size()), 2);
        QCOMPARE(table.rows[0].fields, QStringList({text, QStringLiteral("end")}));
        QCOMPARE(table.rows[1].fields, QStringList({QStringLiteral("next"), text}));
        QCOMPARE(table.rows[0].line, 2);
        QCOMPARE(table.rows[1].line, 3 + int(text.count(QLatin1Char('\n'))));
    }

    // What a spreadsheet would run as a formula is written after an apostrophe; a text that
    // holds a formula character later, or a plain apostrophe, is written as it is.
    void formulaCellsAreGuarded_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("formula") << "=1+1"
                                 << "'=1+1";
        QTest::newRow("at") << "@cmd"
                            << "'@cmd";
        QTest::newRow("minus") << "-2"
                               << "'-2";
        QTest::newRow("apostrophe before a formula") << "'=1"
                                                     << "''=1";
        QTest::newRow("formula character later") << "A=1"
                                                 << "A=1";
        QTest::newRow("apostrophe before text") << "'x"
                                                << "'x";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formulaCellsAreGuarded() {
        QFETCH(QString, value);
        QFETCH(QString, cell);
        QCOMPARE(guardedCell(value), cell);
        QCOMPARE(unguardedCell(cell), value);
        QCOMPARE(csvField(value), cell);
    }

    // A one-column file whose last row is empty keeps that row.
    void emptyRowOfOneColumnSurvivesTheFile() {
        const QByteArray file =
            (csvLine({QString()}) + csvLine({QStringLiteral("x")}) + csvLine({QString()})).toUtf8();
        const CsvTable table = readCsv(file);
        QCOMPARE(table.header, QStringList(QString()));
        QCOMPARE(int(table.rows.size()), 2);
        QCOMPARE(table.rows[0].fields, QStringList(QStringLiteral("x")));
        QCOMPARE(table.rows[1].fields, QStringList(QString()));

        // A first field that starts with a byte-order mark keeps it.
        const QString marked = QString(QChar(0xFEFF)) + QStringLiteral("Label");
        QCOMPARE(readCsv(csvLine({marked}).toUtf8()).header, QStringList(marked));
    }

    void spreadsheetFilesAreRead() {
        // A byte-order mark, LF endings, a blank last line and a quoted empty field.
        const CsvTable table = readCsv(QByteArray("\xEF\xBB\xBF"
                                                  "a,b\nx,\"\"\n\"y\",z\n\n"));
        QCOMPARE(table.header, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(int(table.rows.size()), 2);
        QCOMPARE(table.rows[0].fields, QStringList({QStringLiteral("x"), QString()}));
        QCOMPARE(table.rows[1].fields, QStringList({QStringLiteral("y"), QStringLiteral("z")}));
        QCOMPARE(table.rows[1].line, 3);
    }

    // Fields as other programs write them, not only as csvLine does: a quote or a lone CR
    // inside unquoted text is text, doubled quotes anywhere in a quoted field are one.
    void handWrittenFieldsAreRead_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("quote inside text")
            << QByteArray("5'2\",a\"b\"c")
            << QStringList{QStringLiteral("5'2\""), QStringLiteral("a\"b\"c")};
        QTest::newRow("lone CR inside text")
            << QByteArray("a\rb,\r") << QStringList{QStringLiteral("a\rb"), QStringLiteral("\r")};
        QTest::newRow("doubled quotes")
            << QByteArray("\"\"\"\",\"a\"\"\"\"b\"\"\"")
            << QStringList{QStringLiteral("\""), QStringLiteral("a\"\"b\"")};
        QTest::newRow("empty and quoted empty")
            << QByteArray(",\"\"") << QStringList{QString(), QString()};
        QTest::newRow("quoted comma and line end")
            << QByteArray("\"x,\r\ny\",z")
            << QStringList{QStringLiteral("x,\r\ny"), QStringLiteral("z")};
    }
    void handWrittenFieldsAreRead() {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, fields);
        const CsvTable table = readCsv("a,b\r\n" + line + "\r\nend,2\r\n");
        QCOMPARE(int(table.rows.size()), 2);
        QCOMPARE(table.rows[0].fields, fields);
        QCOMPARE(table.rows[1].fields, QStringList({QStringLiteral("end"), QStringLiteral("2")}));
        QCOMPARE(table.rows[1].line, 3 + int(line.count('\n')));
    }

    void badFilesNameTheirLine_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("short row") << QByteArray("a,b,c\r\n1,2,3\r\n4,5\r\n") << 3
                                   << QStringLiteral("2 fields where the header has 3");
        QTest::newRow("long row") << QByteArray("a,b\n1,2,3\n") << 2
                                  << QStringLiteral("3 fields where the header has 2");
        QTest::newRow("bad UTF-8")
            << QByteArray("a,b\n1,2\n\xC3\x28,x\n") << 3 << QStringLiteral("the text is not UTF-8");
        QTest::newRow("Latin-1 file")
            << QByteArray("a\nZ\xFCrich\n") << 2 << QStringLiteral("the text is not UTF-8");
        QTest::newRow("quote left open") << QByteArray("a,b\n1,2\n\"open,3\n4,5\n") << 3
                                         << QStringLiteral("a quoted field is not closed");
        QTest::newRow("text after a quote")
            << QByteArray("a,b\n\"x\"y,2\n") << 2
            << QStringLiteral("there is text after a closing quote");
        QTest::newRow("nothing at all")
            << QByteArray() << 1 << QStringLiteral("the file is empty; it needs a header row");
    }
    void badFilesNameTheirLine() {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QString, reason);
        try {
            readCsv(file);
            QFAIL("the file was read");
        } catch (const CsvError& error) {
            QCOMPARE(error.reason, reason);
            QCOMPARE(error.line, line);
            QCOMPARE(error.message(), QStringLiteral("line %1: %2").arg(line).arg(reason));
        }
    }

    // A file far larger than one read is taken row by row: rows whose quoted text breaks lines
    // and holds CR LF, and characters of several bytes, come back exactly wherever the reads
    // cut the file, with the lines they start on; the reader holds no more than a read ahead.
    void largeFileIsReadAsAStream() {
        const QStringList header{QStringLiteral("Label"), QStringLiteral("Note")};
        QString text = csvLine(header);
        std::vector<CsvRow> written;
        int line = 2;
        for (int n = 0; n < 40000; ++n) {
            const QString note = n % 7 == 0 ? QStringLiteral("Кладовая %1,\r\n\"east\"").arg(n)
                                 : n % 5 == 0 ? QStringLiteral("  %1\n😀 ").arg(n)
                                              : QStringLiteral("Room %1").arg(n);
            const QStringList fields{QStringLiteral("K%1").arg(n), note};
            written.push_back({line, fields});
            text += csvLine(fields);
            line += 1 + int(note.count(QLatin1Char('\n')));
        }
        QBuffer file;
        file.setData(text.toUtf8());
        QVERIFY(file.open(QIODevice::ReadOnly));
        CsvReader reader(file);
        QCOMPARE(reader.header(), header);
        QVERIFY(file.pos() < 256 * 1024);
        CsvRow row;
        for (const CsvRow& expected : written) {
            QVERIFY(reader.next(row));
            QCOMPARE(row.fields, expected.fields);
            QCOMPARE(row.line, expected.line);
            QVERIFY(file.pos() <= file.size());
        }
        QVERIFY(!reader.next(row));
        QVERIFY(!reader.next(row));
    }

    // A row longer than several reads, its characters of several bytes cut by the reads
    // anywhere, comes back exactly, and so do the rows around it with their lines.
    void rowLongerThanAReadIsReadWhole() {
        QString longText;
        for (int n = 0; longText.size() < 300000; ++n)
            longText += n % 3 == 0 ? QStringLiteral("Кладовая, ") : QStringLiteral("😀\"x\" 倉庫 ");
        const QStringList header{QStringLiteral("Label"), QStringLiteral("Note")};
        const QStringList before{QStringLiteral("A1"), QStringLiteral("first")};
        const QStringList along{QStringLiteral("A2"), longText};
        const QStringList after{QStringLiteral("A3"), QStringLiteral("last")};
        QBuffer file;
        file.setData(
            (csvLine(header) + csvLine(before) + csvLine(along) + csvLine(after) + csvLine(along))
                .toUtf8());
        QVERIFY(file.open(QIODevice::ReadOnly));
        CsvReader reader(file);
        CsvRow row;
        for (const auto& [fields, line] :
             {std::pair{before, 2}, {along, 3}, {after, 4}, {along, 5}}) {
            QVERIFY(reader.next(row));
            QCOMPARE(row.line, line);
            QCOMPARE(row.fields, fields);
        }
        QVERIFY(!reader.next(row));
    }

    // A fault far into a file is found when the reading reaches it, with its line; the rows
    // before it were taken meanwhile (all but those of the last read, for text that does not
    // decode).
    void faultFarIntoAFileNamesItsLine_data() {
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bad UTF-8") << QByteArray("x\xC3\x28,y\r\n") << "the text is not UTF-8";
        QTest::newRow("short row") << QByteArray("x\r\n") << "1 fields where the header has 2";
        QTest::newRow("quote left open")
            << QByteArray("\"x,y\r\nz\r\n") << "a quoted field is not closed";
    }
    void faultFarIntoAFileNamesItsLine() {
        QFETCH(QByteArray, last);
        QFETCH(QString, reason);
        QByteArray bytes = "a,b\r\n";
        constexpr int kRows = 30000;
        for (int n = 0; n < kRows; ++n)
            bytes += "row " + QByteArray::number(n) + ",\"two\r\nlines\"\r\n";
        bytes += last;
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        CsvReader reader(file);
        CsvRow row;
        int taken = 0;
        try {
            while (reader.next(row))
                ++taken;
            QFAIL("the file was read");
        } catch (const CsvError& error) {
            QCOMPARE(error.reason, reason);
            QCOMPARE(error.line, 2 + 2 * kRows);
        }
        QVERIFY(taken > kRows / 2);
        QVERIFY(taken <= kRows);
    }

    // Texts stored before control characters were refused reach a terminal as escapes, so an
    // escape sequence in a label cannot clear the screen; line breaks stay where allowed, and
    // letters of any script pass untouched.
    void controlCharactersShowEscaped_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("breaks");
        QTest::addColumn<QByteArray>("shown");
        const int refused = int(LineBreaks::Refused);
        const int allowed = int(LineBreaks::Allowed);
        QTest::newRow("plain") << QByteArray("A1 Office") << refused << QByteArray("A1 Office");
        QTest::newRow("clear screen")
            << QByteArray("A1\x1b[2J") << allowed << QByteArray("A1\\x1b[2J");
        QTest::newRow("tab, CR, bell, DEL")
            << QByteArray("\t\r\a\x7f") << allowed << QByteArray("\\t\\r\\x07\\x7f");
        QTest::newRow("line feed kept") << QByteArray("a\nb") << allowed << QByteArray("a\nb");
        QTest::newRow("line feed escaped") << QByteArray("a\nb") << refused << QByteArray("a\\nb");
        QTest::newRow("other scripts") << QStringLiteral("Ключ Zürich").toUtf8() << refused
                                       << QStringLiteral("Ключ Zürich").toUtf8();
    }
    void controlCharactersShowEscaped() {
        QFETCH(QByteArray, stored);
        QFETCH(int, breaks);
        QFETCH(QByteArray, shown);
        QCOMPARE(escapedControlCharacters(stored, LineBreaks(breaks)), shown);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
