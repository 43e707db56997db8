/*
 * Keeps one registered ProgramPrinter pointer for the process. programPrinter returns it, or a
 * static NoPrinter whose printImage always returns false when none is set.
 */
#include "shell/Printer.h"

namespace brassmark {

namespace {

class NoPrinter final : public ProgramPrinter {
public:
    bool printImage(const QImage&, const QString&) override { return false; }
};

ProgramPrinter* registered = nullptr;

} // namespace

ProgramPrinter::~ProgramPrinter() = default;

ProgramPrinter& programPrinter() {
    static NoPrinter none;
    return registered ? *registered : none;
}

void setProgramPrinter(ProgramPrinter* printer) {
    registered = printer;
}

} // namespace brassmark
