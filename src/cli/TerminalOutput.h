#pragma once

#include <QIODevice>
#include <cstdio>

namespace brassmark::cli {

// Standard output as a terminal shows it: every control character but the line feed is written
// as an escape, so that a label or note stored with an escape sequence cannot clear the screen
// or recolour what follows. Used only when standard output is a terminal; files and pipes get
// the bytes as they are.
class TerminalOutput final : public QIODevice {
public:
    explicit TerminalOutput(FILE* stream);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    FILE* stream_;
};

// Whether the stream is a terminal.
bool isTerminal(FILE* stream);

} // namespace brassmark::cli
