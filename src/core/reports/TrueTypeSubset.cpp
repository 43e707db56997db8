/*
 * Reads a TrueType face through a caller's table lookup and checks the outline tables once into
 * Outlines. From that it either reports metrics for a PDF or builds a smaller font. The subset
 * gathers the requested glyphs and every component they are built from. It rewrites loca with long
 * offsets and empty spans for dropped glyphs, and cuts hmtx to the kept range. It patches head,
 * maxp and hhea, and fontFile then assembles the directory and checksums.
 */
#include "reports/TrueTypeSubset.h"

#include <QtEndian>
#include <algorithm>
#include <map>
#include <set>

namespace brassmark {

namespace {

// Big-endian reads that never run past the table: a short table reads as zeros.
quint16 u16(const QByteArray& table, qsizetype at) {
    // The check also rejects negative offsets; with a 3-byte table, a read at 2 needs 4 bytes and
    // gives 0.
    if (at < 0 || at + 2 > table.size())
        return 0;
    return quint16(quint8(table[at]) << 8 | quint8(table[at + 1]));
}
qint16 s16(const QByteArray& table, qsizetype at) { return qint16(u16(table, at)); }
quint32 u32(const QByteArray& table, qsizetype at) {
    if (at < 0 || at + 4 > table.size())
        return 0;
    return quint32(u16(table, at)) << 16 | u16(table, at + 2);
}

// Writes without a bounds check; callers write only at offsets that readOutlines' minimum sizes
// cover (head 50, maxp 4, hhea 34).
void put16(QByteArray& table, qsizetype at, quint16 value) {
    qToBigEndian<quint16>(value, table.data() + at);
}
void append16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToBigEndian<quint16>(value, bytes);
    out.append(bytes, 2);
}
void append32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

// The tables a glyph lookup needs, checked once.
struct Outlines {
    QByteArray head, maxp, hhea, hmtx, loca, glyf;
    int glyphCount = 0;
    bool longOffsets = false;

    // Where a glyph's outline lies in glyf: [first, second); empty for a glyph without one.
    std::pair<quint32, quint32> span(quint32 glyph) const {
        if (int(glyph) >= glyphCount)
            return {0, 0};
        // Short offsets store half the byte offset, so a stored 16 means byte 32.
        const quint32 from = longOffsets ? u32(loca, 4 * glyph) : 2u * u16(loca, 2 * glyph);
        const quint32 to =
            longOffsets ? u32(loca, 4 * (glyph + 1)) : 2u * u16(loca, 2 * (glyph + 1));
        // A reversed span or one past glyf's end counts as empty, so callers may copy [from, to)
        // without further checks.
        if (to <= from || to > quint32(glyf.size()))
            return {0, 0};
        return {from, to};
    }
};

std::optional<Outlines> readOutlines(const TrueTypeTables& tables) {
    // Positional initialisation: the tags must follow the field order head, maxp, hhea, hmtx,
    // loca, glyf.
    Outlines face{tables("head"), tables("maxp"), tables("hhea"),
                  tables("hmtx"), tables("loca"), tables("glyf")};
    if (face.head.size() < 54 || face.maxp.size() < 6 || face.hhea.size() < 36 ||
        face.loca.isEmpty() || face.glyf.isEmpty())
        return std::nullopt;
    face.glyphCount = u16(face.maxp, 4);
    face.longOffsets = s16(face.head, 50) == 1;
    // loca needs one entry more than there are glyphs; for example, 100 glyphs with short offsets
    // need 202 bytes.
    const qsizetype locaNeeded = qsizetype(face.glyphCount + 1) * (face.longOffsets ? 4 : 2);
    const int longMetrics = u16(face.hhea, 34);
    // hmtx holds longMetrics four-byte pairs, then a two-byte side bearing for each remaining
    // glyph: 100 glyphs with 90 pairs need 360 + 20 = 380 bytes.
    if (face.glyphCount == 0 || face.loca.size() < locaNeeded || longMetrics == 0 ||
        longMetrics > face.glyphCount ||
        face.hmtx.size() < 4 * longMetrics + 2 * (face.glyphCount - longMetrics))
        return std::nullopt;
    return face;
}

// The glyphs a composite glyph is built from.
QList<quint32> components(const Outlines& face, quint32 glyph) {
    QList<quint32> parts;
    const auto [from, to] = face.span(glyph);
    // The glyph header is 10 bytes, and a negative contour count marks a composite.
    if (to - from < 10 || s16(face.glyf, from) >= 0)
        return parts; // empty, or a simple glyph
    constexpr quint16 kWordArguments = 0x0001, kScale = 0x0008, kMoreComponents = 0x0020,
                      kXyScale = 0x0040, kTwoByTwo = 0x0080;
    // Each record holds flags, a glyph number, two arguments of bytes or words, then an optional
    // transform of 2, 4 or 8 bytes.
    qsizetype at = from + 10;
    for (;;) {
        if (at + 4 > qsizetype(to))
            break;
        const quint16 flags = u16(face.glyf, at);
        // The glyph number is not range-checked here; trueTypeSubset drops numbers past
        // glyphCount.
        parts << u16(face.glyf, at + 2);
        at += 4 + ((flags & kWordArguments) ? 4 : 2);
        if (flags & kScale)
            at += 2;
        else if (flags & kXyScale)
            at += 4;
        else if (flags & kTwoByTwo)
            at += 8;
        if (!(flags & kMoreComponents))
            break;
    }
    return parts;
}

quint32 checksum(const QByteArray& table) {
    quint32 sum = 0;
    // Sums big-endian 32-bit words, zero-padding the last partial word and wrapping modulo 2^32.
    for (qsizetype at = 0; at < table.size(); at += 4) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | quint8(at + i < table.size() ? table[at + i] : 0);
        sum += word;
    }
    return sum;
}

// A font file of the tables, with its directory, each table on a four-byte boundary.
QByteArray fontFile(std::map<QByteArray, QByteArray> tables) {
    const quint16 count = quint16(tables.size());
    quint16 power = 1, exponent = 0;
    // power is the largest power of two not above count: 9 tables give power 8, exponent 3, search
    // range 128 and range shift 16.
    while (power * 2 <= count) {
        power *= 2;
        ++exponent;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, count);
    append16(out, quint16(power * 16));
    append16(out, exponent);
    append16(out, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and 16 bytes of directory per table.
    quint32 offset = 12 + 16 * count;
    QByteArray body;
    for (auto& [tag, table] : tables) { // a map: the directory is sorted by tag, as it must be
        out.append(tag);
        append32(out, checksum(table));
        append32(out, offset);
        append32(out, quint32(table.size()));
        // Rounds up to four bytes, so 53 becomes 56.
        const qsizetype padded = (table.size() + 3) & ~qsizetype(3);
        body.append(table);
        body.append(QByteArray(padded - table.size(), '\0'));
        offset += quint32(padded);
    }
    out.append(body);
    // head's checkSumAdjustment makes the whole file sum to the magic number.
    const qsizetype head = out.indexOf("head");
    // The position check keeps the match inside the directory rather than the table data.
    if (head >= 0 && head < 12 + 16 * count) {
        // Reads the offset field of head's entry (tag, checksum, offset), then writes 8 bytes into
        // the head table.
        const quint32 at = u32(out, head + 8);
        qToBigEndian<quint32>(0xB1B0AFBA - checksum(out), out.data() + at + 8);
    }
    return out;
}

} // namespace

std::optional<TrueTypeFacts> readTrueTypeFacts(const TrueTypeTables& tables) {
    const std::optional<Outlines> face = readOutlines(tables);
    if (!face)
        return std::nullopt;
    TrueTypeFacts facts;
    // A unitsPerEm under 16 is raised to 16.
    facts.unitsPerEm = std::max<int>(16, u16(face->head, 18));
    facts.glyphCount = face->glyphCount;
    facts.xMin = s16(face->head, 36);
    facts.yMin = s16(face->head, 38);
    facts.xMax = s16(face->head, 40);
    facts.yMax = s16(face->head, 42);
    facts.ascent = s16(face->hhea, 4);
    facts.descent = s16(face->hhea, 6);
    const QByteArray os2 = tables("OS/2");
    // Cap height exists only from OS/2 version 2, at offset 88; otherwise the ascent stands in.
    facts.capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : facts.ascent;
    const QByteArray post = tables("post");
    // A 16.16 fixed value, so 0xFFF40000 reads as -12.0.
    facts.italicAngle = double(qint32(u32(post, 4))) / 65536.0;
    facts.fixedPitch = u32(post, 12) != 0;
    const int longMetrics = u16(face->hhea, 34);
    facts.advances.reserve(face->glyphCount);
    for (int glyph = 0; glyph < face->glyphCount; ++glyph)
        facts.advances << u16(face->hmtx, 4 * std::min(glyph, longMetrics - 1));
    return facts;
}

QByteArray trueTypeSubset(const TrueTypeTables& tables, const QList<quint32>& glyphs) {
    const std::optional<Outlines> face = readOutlines(tables);
    if (!face)
        return {};
    // The glyphs asked for, the empty glyph every font starts with, and what they are built of.
    std::set<quint32> kept;
    QList<quint32> pending = glyphs;
    pending << 0;
    // A glyph already kept is not expanded again, so shared or circular components end the loop.
    while (!pending.isEmpty()) {
        const quint32 glyph = pending.takeLast();
        if (int(glyph) < face->glyphCount && kept.insert(glyph).second)
            pending << components(*face, glyph);
    }
    // readOutlines guarantees at least one glyph, so glyph 0 is always kept and rbegin is valid;
    // kept {0, 3, 7} gives 8.
    const int count = int(*kept.rbegin()) + 1; // glyphs past the last one kept are left out

    QByteArray glyf, loca;
    for (int glyph = 0; glyph < count; ++glyph) {
        // Every glyph below count gets an entry, and a dropped glyph repeats the offset, which
        // gives it an empty span.
        append32(loca, quint32(glyf.size()));
        if (!kept.count(quint32(glyph)))
            continue;
        const auto [from, to] = face->span(quint32(glyph));
        glyf.append(face->glyf.constData() + from, to - from);
        glyf.append(QByteArray((4 - glyf.size() % 4) % 4, '\0'));
    }
    append32(loca, quint32(glyf.size()));

    const int longMetrics = u16(face->hhea, 34);
    // When count exceeds longMetrics, the glyphs past the pairs keep only their side bearings from
    // the face's tail.
    const int keptLong = std::min(longMetrics, count);
    QByteArray hmtx = face->hmtx.left(4 * keptLong);
    for (int glyph = keptLong; glyph < count; ++glyph)
        hmtx.append(face->hmtx.constData() + 4 * longMetrics + 2 * (glyph - longMetrics), 2);

    QByteArray head = face->head, maxp = face->maxp, hhea = face->hhea;
    put16(head, 50, 1); // long offsets in loca
    // checkSumAdjustment must be zero while checksums are taken; fontFile then fills it in.
    qToBigEndian<quint32>(0, head.data() + 8);
    // numGlyphs becomes count, matching the count + 1 entries written to loca.
    put16(maxp, 4, quint16(count));
    put16(hhea, 34, quint16(keptLong));

    std::map<QByteArray, QByteArray> out{{"head", head}, {"hhea", hhea}, {"maxp", maxp},
                                         {"hmtx", hmtx}, {"loca", loca}, {"glyf", glyf}};
    // The hinting programs, and what font loaders look for besides the outlines.
    for (const char* tag : {"cvt ", "fpgm", "prep", "OS/2", "name"}) {
        const QByteArray table = tables(tag);
        if (!table.isEmpty())
            out.emplace(QByteArray(tag), table);
    }
    return fontFile(std::move(out));
}

} // namespace brassmark
