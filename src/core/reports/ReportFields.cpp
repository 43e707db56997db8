#include "reports/ReportFields.h"

namespace brassmark {

namespace {

// Where a piece of at most `width` characters of the word may end without parting a surrogate
// pair.
qsizetype pieceLength(const QString& word, qsizetype from, int width) {
    qsizetype length = std::min<qsizetype>(width, word.size() - from);
    if (length > 1 && from + length < word.size() && word[from + length - 1].isHighSurrogate())
        --length;
    return length;
}

} // namespace

QStringList wrappedLines(const QString& text, int width) {
    width = std::max(width, 2);
    QStringList lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(u'\t', u' ');
    for (const QString& paragraph : normalised.split(u'\n')) {
        QString current;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype needed =
                current.isEmpty() ? word.size() : current.size() + 1 + word.size();
            if (needed <= width) {
                if (!current.isEmpty())
                    current += u' ';
                current += word;
                continue;
            }
            if (!current.isEmpty())
                lines << current;
            current.clear();
            // A word wider than a line goes on in pieces.
            qsizetype from = 0;
            while (word.size() - from > width) {
                const qsizetype length = pieceLength(word, from, width);
                lines << word.mid(from, length);
                from += length;
            }
            current = word.mid(from);
        }
        lines << current;
    }
    return lines;
}

} // namespace brassmark
