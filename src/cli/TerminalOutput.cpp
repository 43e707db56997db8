/*
 * Passes bytes written to a QIODevice on to a C stream with control characters escaped and line
 * breaks kept; isTerminal asks isatty about the stream.
 */
#include "cli/TerminalOutput.h"

#include "store/TextRules.h"

#include <unistd.h>

namespace brassmark::cli {

TerminalOutput::TerminalOutput(FILE* stream) : stream_(stream) { open(QIODevice::WriteOnly); }

qint64 TerminalOutput::writeData(const char* data, qint64 size) {
    const QByteArray shown =
        escapedControlCharacters(QByteArray::fromRawData(data, size), LineBreaks::Allowed);
    if (std::fwrite(shown.constData(), 1, size_t(shown.size()), stream_) != size_t(shown.size()))
        return -1;
    std::fflush(stream_);
    // Reports the caller's size, not the escaped length, because QIODevice counts the bytes it was
    // handed.
    return size;
}

bool isTerminal(FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

} // namespace brassmark::cli
