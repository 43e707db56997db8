/*
 * Tests the pin-size functions of the Manufacturer table against a temporary database: reading a
 * brand's twenty sizes, matching brand names exactly or by prefix, adding, saving and deleting
 * brands, checking and showing typed sizes, and moving between size boxes. Each test starts from
 * the three rows that init writes (Schlage, Best, SCHLAGE), and each row holds sizes tagged with
 * its own letter, so a comparison shows which row a read or write touched. Data-driven tests pair
 * a _data table with a body that fetches its columns. One save test opens a second connection to
 * the same database file, which stands for another program.
 */
#include "pinning/PinSizes.h"
#include "store/Errors.h"
#include "support/ManufacturerRows.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QTest>

using namespace brassmark;
using namespace brassmark::test;

namespace {

// Twenty distinct sizes for a brand, so that a field read from the wrong column shows.
QStringList sizesFor(const QString& tag) {
    // Tag "s" gives "s0" to "s19", so every size in a row differs from every size in any other
    // row.
    QStringList sizes;
    for (int i = 0; i < kPinSizeCount; ++i)
        sizes << tag + QString::number(i);
    return sizes;
}

// Twenty distinct sizes the program accepts: ".100" to ".119" for tag 1.
QStringList validSizes(int tag) {
    QStringList sizes;
    for (int i = 0; i < kPinSizeCount; ++i)
        sizes << QStringLiteral(".%1%2").arg(tag).arg(i, 2, 10, QLatin1Char('0'));
    return sizes;
}

} // namespace

class tst_pinsizes : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> temp_;
    // Only valid between init and cleanup, because temp_ is empty outside them.
    const Database& db() { return temp_->db(); }

private Q_SLOTS:
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        insertManufacturerRow(db(), QStringLiteral("Schlage"), sizesFor(QStringLiteral("s")));
        insertManufacturerRow(db(), QStringLiteral("Best"), sizesFor(QStringLiteral("b")));
        // This row comes after "Schlage" and differs only in capitals, so a lookup of "schlage"
        // matches two rows and the tests can see which one wins.
        insertManufacturerRow(db(), QStringLiteral("SCHLAGE"), sizesFor(QStringLiteral("S")));
    }
    void cleanup() { temp_.reset(); }

    void fieldsAreBottomThenTop() {
        // The first ten fields are the bottom pins 0 to 9 and the last ten the top pins 0 to 9, so
        // box 10 is Top0.
        QCOMPARE(pinSizeFields().size(), kPinSizeCount);
        QCOMPARE(pinSizeFields().first(), QStringLiteral("Bottom0"));
        QCOMPARE(pinSizeFields()[9], QStringLiteral("Bottom9"));
        QCOMPARE(pinSizeFields()[10], QStringLiteral("Top0"));
        QCOMPARE(pinSizeFields().last(), QStringLiteral("Top9"));
    }

    void getPinSizes_data() {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("sizes");
        QTest::newRow("same capitals") << "Best" << true << sizesFor(QStringLiteral("b"));
        QTest::newRow("other capitals") << "bEST" << true << sizesFor(QStringLiteral("b"));
        // Both Schlage rows match, and the read returns the "s" sizes of the first row inserted.
        QTest::newRow("first of two rows in table order")
            << "schlage" << true << sizesFor(QStringLiteral("s"));
        // GetPinSizes matches the whole name regardless of capitals, unlike brandKnownByPrefix, so
        // a prefix finds nothing.
        QTest::newRow("prefix is not the brand") << "Bes" << false << QStringList();
        QTest::newRow("longer is not the brand") << "Best Lock" << false << QStringList();
        QTest::newRow("unknown") << "Medeco" << false << QStringList();
        QTest::newRow("empty") << "" << false << QStringList();
    }
    void getPinSizes() {
        QFETCH(QString, brand);
        QFETCH(bool, found);
        QFETCH(QStringList, sizes);
        const std::optional<QStringList> read = GetPinSizes(db(), brand);
        QCOMPARE(read.has_value(), found);
        // brandKnown must agree with GetPinSizes on every row, so the two share one idea of a
        // matching brand.
        QCOMPARE(brandKnown(db(), brand), found);
        if (found)
            QCOMPARE(*read, sizes);
    }

    void nullSizesReadAsEmpty() {
        // The row has a name but no size columns, so all twenty are NULL.
        db().exec(QStringLiteral("INSERT INTO Manufacturer (Name) VALUES ('Yale')"));
        // NULL columns come back as twenty empty strings, not as a missing brand.
        QCOMPARE(GetPinSizes(db(), QStringLiteral("yale")), QStringList(kPinSizeCount, QString()));
    }

    void brandKnownByPrefix_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("known");
        const QStringList stored{QStringLiteral("Schlage"), QStringLiteral("Best")};
        QTest::newRow("equal") << stored << "Best" << true;
        QTest::newRow("other capitals") << stored << "SCHLAGE" << true;
        // A match holds when either name starts the other, regardless of capitals: "sch" starts
        // "Schlage", and "Best" starts "best lock co".
        QTest::newRow("brand starts a stored name") << stored << "sch" << true;
        QTest::newRow("stored name starts the brand") << stored << "best lock co" << true;
        QTest::newRow("differs after a common start") << stored << "Sargent" << false;
        QTest::newRow("differs in the last letter") << stored << "Besx" << false;
        QTest::newRow("unknown") << stored << "Medeco" << false;
        // An empty brand starts every stored name, so it is known whenever any row exists.
        QTest::newRow("empty brand with rows") << stored << "" << true;
        QTest::newRow("empty brand without rows") << QStringList() << "" << false;
        QTest::newRow("any brand without rows") << QStringList() << "Best" << false;
        // An empty stored name starts every brand, so "Medeco" is known.
        QTest::newRow("a nameless row starts every brand")
            << QStringList{QStringLiteral("")} << QStringLiteral("Medeco") << true;
    }
    void brandKnownByPrefix() {
        QFETCH(QStringList, names);
        QFETCH(QString, brand);
        QFETCH(bool, known);
        // Clears init's rows so that only the names in this data row count.
        db().exec(QStringLiteral("DELETE FROM Manufacturer"));
        for (const QString& name : names)
            insertManufacturerRow(db(), name, sizesFor(QStringLiteral("x")));
        QCOMPARE(brassmark::brandKnownByPrefix(db(), brand), known);
    }

    void addBrandAppendsOneBlankRow() {
        const QStringList before = manufacturerRows(db());
        addBrand(db(), QStringLiteral("Medeco"));
        // addBrand appends exactly one row at the end, and each of its twenty sizes is a single
        // blank rather than an empty text.
        QCOMPARE(manufacturerRows(db()),
                 before +
                     QStringList{manufacturerRow(QStringLiteral("Medeco"),
                                                 QStringList(kPinSizeCount, QStringLiteral(" ")))});
        // The new brand comes last in the list, after all three of init's names.
        QCOMPARE(brandNames(db()),
                 (QStringList{QStringLiteral("Schlage"), QStringLiteral("Best"),
                              QStringLiteral("SCHLAGE"), QStringLiteral("Medeco")}));
    }

    void saveChangesEveryMatchingRowOnly() {
        QStringList sizes = validSizes(1);
        sizes[3] = QStringLiteral(" .145 ");
        sizes[19] = QString();
        // The brand is matched regardless of capitals, so both the "Schlage" and the "SCHLAGE"
        // rows are rewritten and "Best" keeps its "b" sizes.
        savePinSizes(db(), QStringLiteral("sChLaGe"), sizes);
        QStringList stored = sizes;
        // Sizes are stored trimmed. The null entry at index 19 reads back as an empty string.
        stored[3] = QStringLiteral(".145"); // without the blanks
        QCOMPARE(
            manufacturerRows(db()),
            (QStringList{manufacturerRow(QStringLiteral("Schlage"), stored),
                         manufacturerRow(QStringLiteral("Best"), sizesFor(QStringLiteral("b"))),
                         manufacturerRow(QStringLiteral("SCHLAGE"), stored)}));
    }

    // A size is a decimal size that fits the table unchanged, or nothing (no size known).
    void isPinSize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("leading point") << ".165" << true;
        QTest::newRow("leading zero") << "0.16" << true;
        QTest::newRow("whole number") << "145" << true;
        QTest::newRow("trailing point") << "14." << true;
        QTest::newRow("blanks around") << " .14 " << true;
        QTest::newRow("empty: not known") << "" << true;
        QTest::newRow("blank: not known") << " " << true;
        // "0.165" is a number, but it is refused. Every accepted sample in this table has at most
        // four characters.
        QTest::newRow("cut if stored") << "0.165" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("decimal comma") << ",210" << false;
        QTest::newRow("lone point") << "." << false;
        QTest::newRow("two points") << "1.2." << false;
        QTest::newRow("sign") << "-.14" << false;
        QTest::newRow("blank inside") << ". 14" << false;
    }
    void isPinSize() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(brassmark::isPinSize(text), accepted);
        // shownPinSize gives the trimmed text for an accepted size that is not blank, and "?"
        // otherwise. For example, " .14 " shows ".14", while "" and "abc" both show "?".
        QCOMPARE(shownPinSize(text),
                 accepted && !text.trimmed().isEmpty() ? text.trimmed() : QStringLiteral("?"));
    }

    void saveRefusesWhatIsNoSize() {
        const QStringList before = manufacturerRows(db());
        QStringList sizes = validSizes(1);
        // Index 12 is the third top box (12 - 10 = 2), which is why the message names "Top Pin 2".
        sizes[12] = QStringLiteral("0.165");
        try {
            savePinSizes(db(), QStringLiteral("Schlage"), sizes);
            QFAIL("a size that does not fit was stored");
        } catch (const Error& error) {
            QCOMPARE(error.message(), pinSizeRefusal(12, QStringLiteral("0.165")));
            QVERIFY(error.message().startsWith(QStringLiteral("Top Pin 2: \"0.165\"")));
        }
        // One bad size refuses the whole save, including the nineteen valid ones.
        QCOMPARE(manufacturerRows(db()), before);
    }

    // Only the rows of the brand that know no size at all go.
    void deleteBlankBrand() {
        addBrand(db(), QStringLiteral("Medeco"));
        insertManufacturerRow(db(), QStringLiteral("MEDECO"), validSizes(2));
        addBrand(db(), QStringLiteral("Abloy"));
        // Removes the blank "Medeco" row that addBrand wrote, but keeps "MEDECO", whose sizes are
        // filled in, and keeps the blank "Abloy" row of another brand.
        brassmark::deleteBlankBrand(db(), QStringLiteral("medeco"));
        // Schlage has sizes, so this call leaves both of its rows in place.
        brassmark::deleteBlankBrand(db(), QStringLiteral("Schlage"));
        QCOMPARE(brandNames(db()), (QStringList{QStringLiteral("Schlage"), QStringLiteral("Best"),
                                                QStringLiteral("SCHLAGE"), QStringLiteral("MEDECO"),
                                                QStringLiteral("Abloy")}));
    }

    void saveOfAnUnknownBrandChangesNothing() {
        const QStringList before = manufacturerRows(db());
        // No row matches, so nothing is inserted and no error is raised.
        savePinSizes(db(), QStringLiteral("Medeco"), validSizes(1));
        QCOMPARE(manufacturerRows(db()), before);
    }

    // An edit of sizes shown as blanks (a brand just added), or of a brand shown as gone (the
    // user was told it had been deleted), while another program (a second connection) stores
    // its own: blanks read alike however stored, and a brand added meanwhile is a change made
    // elsewhere unless it holds just the sizes being saved. Otherwise the edit is stored, a gone
    // brand as one new row. (Changed and deleted brands: tst_pinsizesdialog.)
    void editOfBlankOrGoneSizes_data() {
        // An empty optional handed to savePinSizes stands for a brand that was shown as gone.
        QTest::addColumn<bool>("shownBlank");   // false: the brand was shown as gone
        QTest::addColumn<QStringList>("other"); // empty: the other program stores nothing
        QTest::addColumn<bool>("saved");
        QTest::newRow("blanks stored as empty texts")
            << true << QStringList(kPinSizeCount, QString()) << true;
        QTest::newRow("gone, still gone") << false << QStringList() << true;
        QTest::newRow("gone, added elsewhere") << false << validSizes(2) << false;
        QTest::newRow("gone, added elsewhere as typed") << false << validSizes(1) << true;
    }
    void editOfBlankOrGoneSizes() {
        QFETCH(bool, shownBlank);
        QFETCH(QStringList, other);
        QFETCH(bool, saved);
        const QString brand = QStringLiteral("Medeco");
        std::optional<QStringList> shown;
        if (shownBlank) {
            addBrand(db(), brand);
            shown = GetPinSizes(db(), brand);
            // The sizes read back after addBrand are exactly blankPinSizes(), which is what the
            // user was shown.
            QCOMPARE(shown, blankPinSizes());
        }
        if (!other.isEmpty()) {
            const Database otherProgram = openLoggedOn(temp_->path());
            // The brand is added only if it is missing. In the blank case it already exists, so
            // the other connection overwrites its blanks with empty texts.
            if (!brandKnown(otherProgram, brand))
                addBrand(otherProgram, brand);
            savePinSizes(otherProgram, brand, other);
        }
        const QStringList before = manufacturerRows(db());

        // The shown sizes are what the save compares the current row against before writing.
        const PinSizesSaveOutcome outcome = savePinSizes(db(), brand, validSizes(1), shown);
        QCOMPARE(outcome.kind, saved ? PinSizesSaveOutcome::Kind::Saved
                                     : PinSizesSaveOutcome::Kind::ChangedElsewhere);
        if (!saved) {
            QCOMPARE(manufacturerRows(db()), before);
            // On a refusal, outcome.now carries the sizes the other program stored, so the caller
            // can show them.
            QVERIFY(outcome.now);
            QCOMPARE(*outcome.now, other);
            return;
        }
        // mid(3) skips init's rows, so exactly one Medeco row must remain, holding the typed
        // sizes. In the "gone, still gone" case that row is newly inserted.
        QCOMPARE(manufacturerRows(db()).mid(3), QStringList{manufacturerRow(brand, validSizes(1))});
    }

    void deleteBrand_data() {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QStringList>("left");
        // Deletes both Schlage rows whatever their capitals, leaving only Best.
        QTest::newRow("every row in any capitals")
            << "schlage"
            << QStringList{manufacturerRow(QStringLiteral("Best"), sizesFor(QStringLiteral("b")))};
        QTest::newRow("one row") << "BEST"
                                 << QStringList{manufacturerRow(QStringLiteral("Schlage"),
                                                                sizesFor(QStringLiteral("s"))),
                                                manufacturerRow(QStringLiteral("SCHLAGE"),
                                                                sizesFor(QStringLiteral("S")))};
        // An unknown brand deletes nothing and raises no error.
        QTest::newRow("unknown brand")
            << "Medeco"
            << QStringList{
                   manufacturerRow(QStringLiteral("Schlage"), sizesFor(QStringLiteral("s"))),
                   manufacturerRow(QStringLiteral("Best"), sizesFor(QStringLiteral("b"))),
                   manufacturerRow(QStringLiteral("SCHLAGE"), sizesFor(QStringLiteral("S")))};
    }
    void deleteBrand() {
        QFETCH(QString, brand);
        QFETCH(QStringList, left);
        brassmark::deleteBrand(db(), brand);
        QCOMPARE(manufacturerRows(db()), left);
    }

    void deleteTakesNeighbouringRows() {
        insertManufacturerRow(db(), QStringLiteral("Schlage"), sizesFor(QStringLiteral("t")));
        insertManufacturerRow(db(), QStringLiteral("Best"), sizesFor(QStringLiteral("c")));
        // Before this call the table reads Schlage, Best, SCHLAGE, Schlage, Best. Every Schlage
        // row goes wherever it sits, leaving the two Best rows.
        brassmark::deleteBrand(db(), QStringLiteral("SCHLAGE"));
        QCOMPARE(brandNames(db()), (QStringList{QStringLiteral("Best"), QStringLiteral("Best")}));
    }

    // A failure at the second row of a brand leaves the first as it was.
    void changesHappenWholeOrNotAtAll_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("save") << "UPDATE";
        QTest::newRow("delete") << "DELETE";
    }
    void changesHappenWholeOrNotAtAll() {
        QFETCH(QString, operation);
        // The condition refuses only the change to the "SCHLAGE" row, which is the later of the
        // two matching rows. The "Schlage" row is therefore changed first, and that change must be
        // undone.
        refuseChanges(db(), QStringLiteral("refuse"), QStringLiteral("Manufacturer"), operation,
                      QStringLiteral("refused"), QStringLiteral("OLD.Name = 'SCHLAGE'"));
        const QStringList before = manufacturerRows(db());
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 operation == QLatin1String("UPDATE")
                                     ? savePinSizes(db(), QStringLiteral("schlage"), validSizes(1))
                                     : brassmark::deleteBrand(db(), QStringLiteral("schlage")));
        QCOMPARE(manufacturerRows(db()), before);
        addBrand(db(), QStringLiteral("Abloy")); // no transaction is left open
        QCOMPARE(brandNames(db()).last(), QStringLiteral("Abloy"));
    }

    void brandNamesInTableOrder() {
        // Abloy is appended last rather than sorted, so the names keep the table's order.
        addBrand(db(), QStringLiteral("Abloy"));
        QCOMPARE(brandNames(db()),
                 (QStringList{QStringLiteral("Schlage"), QStringLiteral("Best"),
                              QStringLiteral("SCHLAGE"), QStringLiteral("Abloy")}));
    }

    void finishedSize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("kept");
        QTest::newRow("digits then stop") << "145." << true << "145";
        QTest::newRow("stop, digits, stop") << ".14." << true << ".14";
        // An answer needs at least three characters ending in a stop. The stop is dropped: "12."
        // keeps "12", and "..." keeps "..".
        QTest::newRow("three characters") << "12." << true << "12";
        QTest::newRow("stops only") << "..." << true << "..";
        // "1." has only two characters, so it is not finished.
        QTest::newRow("stop as second character") << "1." << false << "";
        QTest::newRow("stop alone") << "." << false << "";
        QTest::newRow("empty") << "" << false << "";
        // A stop that is not the last character does not count.
        QTest::newRow("stop inside") << ".145" << false << "";
        QTest::newRow("no stop") << "1456" << false << "";
    }
    void finishedSize() {
        QFETCH(QString, text);
        QFETCH(bool, finished);
        QFETCH(QString, kept);
        const std::optional<QString> result = brassmark::finishedSize(text);
        QCOMPARE(result.has_value(), finished);
        if (finished)
            QCOMPARE(*result, kept);
    }

    void nextSizeBox_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("bottom 0") << 0 << 1;
        QTest::newRow("bottom 8") << 8 << 9;
        // Box 10 (Top0) is skipped: moving on from the last bottom box goes to box 11.
        QTest::newRow("bottom 9 to top 1") << 9 << 11;
        QTest::newRow("top 1") << 11 << 12;
        QTest::newRow("top 8") << 18 << 19;
        // Moving on from the last box wraps back to box 0.
        QTest::newRow("top 9 to bottom 0") << 19 << 0;
    }
    void nextSizeBox() {
        QFETCH(int, from);
        QFETCH(int, to);
        QCOMPARE(brassmark::nextSizeBox(from), to);
    }
};

BRASSMARK_TEST_GUILESS_MAIN(tst_pinsizes)
#include "tst_pinsizes.moc"
