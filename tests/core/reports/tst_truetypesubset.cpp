#include "reports/TrueTypeSubset.h"
#include "support/TestMain.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>

using namespace brassmark;

namespace {

TrueTypeTables tablesOf(const QRawFont& font) {
    return [font](const char* tag) { return font.fontTable(tag); };
}

QRawFont reportFace() {
    QFont face(QStringLiteral("Liberation Mono"));
    face.setPixelSize(200);
    return QRawFont::fromFont(face);
}

quint32 glyphOf(const QRawFont& font, const QString& text) {
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    return glyphs.size() == 1 ? glyphs[0] : 0;
}

} // namespace

// The face a PDF embeds: the outlines of the glyphs used, the rest left empty.
class tst_truetypesubset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (reportFace().familyName() != QLatin1String("Liberation Mono"))
            QSKIP("the report face (fonts-liberation) is not installed");
    }

    // The glyphs asked for keep their outlines to the last point, also a glyph built of others
    // (an accented letter made of its letter and its accent); every glyph not asked for is
    // empty, and glyph numbers do not change.
    void keepsTheGlyphsUsedAndOnlyThem() {
        const QRawFont face = reportFace();
        const QString kept = QStringLiteral("Ké_1");
        QList<quint32> glyphs = face.glyphIndexesForString(kept);
        QVERIFY(!glyphs.contains(0u));
        const QByteArray subset = trueTypeSubset(tablesOf(face), glyphs);
        QVERIFY(!subset.isEmpty());
        QVERIFY(subset.size() < face.fontTable("glyf").size() / 10);
        const QRawFont loaded(subset, 200);
        QVERIFY(loaded.isValid());
        for (const quint32 glyph : glyphs) {
            const QPainterPath original = face.pathForGlyph(glyph);
            QVERIFY(!original.isEmpty());
            QCOMPARE(loaded.pathForGlyph(glyph), original);
        }
        const quint32 dropped = glyphOf(face, QStringLiteral("A"));
        QVERIFY(dropped != 0 && dropped < *std::max_element(glyphs.begin(), glyphs.end()));
        QVERIFY(loaded.pathForGlyph(dropped).isEmpty());

        const std::optional<TrueTypeFacts> facts = readTrueTypeFacts(tablesOf(face));
        QVERIFY(facts);
        QVERIFY(facts->fixedPitch);
        const int advance = facts->advances.value(int(glyphOf(face, QStringLiteral("K"))));
        QCOMPARE(facts->advances.value(int(glyphOf(face, QStringLiteral("_")))), advance);
        // The face's own advance, which Qt gives to a 64th of a pixel.
        const double qtAdvance = face.advancesForGlyphIndexes({glyphOf(face, QStringLiteral("K"))},
                                                              QRawFont::UseDesignMetrics)
                                     .value(0)
                                     .x();
        QVERIFY(qAbs(double(advance) / facts->unitsPerEm * 200 - qtAdvance) <= 1.0 / 64);
    }

    // Tables that do not hold together give no font rather than a broken one.
    void refusesBrokenTables_data() {
        QTest::addColumn<QByteArray>("cut"); // the table cut short
        QTest::newRow("head") << QByteArray("head");
        QTest::newRow("loca") << QByteArray("loca");
        QTest::newRow("hmtx") << QByteArray("hmtx");
        QTest::newRow("glyf missing") << QByteArray("glyf");
    }
    void refusesBrokenTables() {
        QFETCH(QByteArray, cut);
        const QRawFont face = reportFace();
        const TrueTypeTables broken = [&](const char* tag) {
            const QByteArray table = face.fontTable(tag);
            return cut == tag ? table.left(cut == "glyf" ? 0 : 10) : table;
        };
        QVERIFY(trueTypeSubset(broken, {1, 2, 3}).isEmpty());
        QVERIFY(!readTrueTypeFacts(broken));
    }
};

BRASSMARK_TEST_MAIN(tst_truetypesubset)

#include "tst_truetypesubset.moc"
