#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

namespace brassmark {

// What a PDF needs to know of a TrueType face, read from its tables.
struct TrueTypeFacts {
    int unitsPerEm = 1000;
    int glyphCount = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0; // the face's box, in font units
    int ascent = 0, descent = 0, capHeight = 0; // in font units; descent is negative
    double italicAngle = 0;
    bool fixedPitch = false;
    QList<int> advances; // advance width of each glyph, in font units
};

// A face's table by its tag ("head", "glyf", ...): empty when the face has none.
using TrueTypeTables = std::function<QByteArray(const char* tag)>;

// The facts of a face with outlines in glyf (TrueType outlines); nothing when the face has none
// (outlines in CFF, bitmaps only) or its tables do not hold together.
std::optional<TrueTypeFacts> readTrueTypeFacts(const TrueTypeTables& tables);

// A standalone TrueType font holding the outlines of the glyphs asked for (and the glyphs they
// are built from), every other glyph left empty, glyph numbers unchanged: what a PDF embeds so
// that a report shows and prints in the face it was laid out in, without carrying the whole
// face. Empty when the face's tables do not hold together.
QByteArray trueTypeSubset(const TrueTypeTables& tables, const QList<quint32>& glyphs);

} // namespace brassmark
