/*
 * Turns the help file's text into a HelpDocument and puts the shipped copy in place. parseHelpText
 * walks the lines once, switching between heading, topic and index as markers are met, then sorts
 * the index. readHelpFile adds the reading and the UTF-8 decoding, and treats a document without a
 * topic as none. installHelpFile copies the embedded resource through a QSaveFile and stamps the
 * copy with the resource's time, which its next run compares.
 */
#include "platform/Help.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResource>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace brassmark {

HelpViewer::~HelpViewer() = default;

namespace {

const QString kIndexMarker = QStringLiteral("index");

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Keeps each comma-separated part that reads as a whole number: "20, x, 150" gives 20 and 150, and
// ",," gives nothing.
QList<int> contextList(const QString& text) {
    QList<int> contexts;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int context = part.trimmed().toInt(&ok);
        if (ok)
            contexts << context;
    }
    return contexts;
}

} // namespace

// The first topic with the number wins. The pointer points into `topics` and stays valid only
// while the document is left unchanged.
const HelpTopic* HelpDocument::topic(int context) const {
    for (const HelpTopic& t : topics)
        if (t.context == context)
            return &t;
    return nullptr;
}

HelpDocument parseHelpText(const QString& text) {
    // The \b after the number or "index" means "== 150Title" and "== indexes" are not markers and
    // fall into the current body.
    static const QRegularExpression marker(QStringLiteral("^== +(\\d+|index)\\b *(.*)$"));
    HelpDocument document;
    enum class In { Heading, Topic, Index } in = In::Heading;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Dropping carriage returns lets files with CRLF line ends match the marker's $ and keeps
        // the returns out of the bodies.
        const QString trimmedEnd = QString(line).remove(QLatin1Char('\r'));
        const QRegularExpressionMatch match = marker.match(trimmedEnd);
        if (match.hasMatch()) {
            const QString title = match.captured(2).trimmed();
            if (match.captured(1) == kIndexMarker) {
                in = In::Index;
                document.indexTitle = title;
            } else {
                in = In::Topic;
                document.topics.append({match.captured(1).toInt(), title, {}});
            }
            continue;
        }
        // last() always has a topic to return, since the state becomes Topic only after a topic
        // has been appended.
        if (in == In::Topic) {
            document.topics.last().body += trimmedEnd + QLatin1Char('\n');
        } else if (in == In::Index) {
            // The last colon splits the line, so "Door: fire: 10, 20" gives the keyword "Door:
            // fire". A line with no colon (-1) or with one at the start is dropped.
            const qsizetype colon = trimmedEnd.lastIndexOf(QLatin1Char(':'));
            const QString keyword = trimmedEnd.left(colon).trimmed();
            if (colon > 0 && !keyword.isEmpty()) {
                const QList<int> contexts = contextList(trimmedEnd.mid(colon + 1));
                if (!contexts.isEmpty())
                    document.index.append({keyword, contexts});
            }
        }
    }
    // The sort is stable, so keywords that are equal but for case keep their file order.
    std::stable_sort(document.index.begin(), document.index.end(),
                     [](const HelpKeyword& a, const HelpKeyword& b) {
                         return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0;
                     });
    return document;
}

std::optional<HelpDocument> readHelpFile(const QString& path) {
    const std::optional<QByteArray> bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    HelpDocument document = parseHelpText(QString::fromUtf8(*bytes));
    if (document.topics.isEmpty())
        return std::nullopt;
    return document;
}

QString helpFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Brassmark.hlp");
}

bool installHelpFile(const QString& target, const QString& shippedPath) {
    const QResource shipped(shippedPath);
    if (!shipped.isValid())
        return false;
    const QFileInfo installed(target);
    if (installed.exists()) {
        // The shipped file carries the time it was written; a copy at least as new stays. Without
        // that time, a copy that differs from the shipped text is replaced.
        const QDateTime shippedTime = shipped.lastModified();
        if (shippedTime.isValid() ? installed.lastModified() >= shippedTime
                                  : readAll(target) == shipped.uncompressedData())
            return true;
    }
    if (!QDir().mkpath(installed.absolutePath()))
        return false;
    // The text goes to a temporary file that replaces the target only on commit, so a failed write
    // leaves the old copy.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(shipped.uncompressedData());
    if (!file.commit())
        return false;
    // Giving the copy the shipped time makes the next start's comparison keep it; a failed stamp
    // is ignored.
    if (shipped.lastModified().isValid()) {
        QFile written(target);
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(shipped.lastModified(), QFileDevice::FileModificationTime);
    }
    return true;
}

} // namespace brassmark
