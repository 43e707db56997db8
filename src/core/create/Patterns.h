#pragma once

#include "create/BittingArray.h"
#include "create/Entries.h"

#include <QString>
#include <functional>
#include <optional>

namespace brassmark {

// The numbers the generator works from, read from the create dialog's boxes after its checks.
struct PatternParams {
    int minimum;
    int maximum;
    int safety;
    int pins;
    int increment;
    QString master;
    int systemNumber;
};

PatternParams patternParams(const CreateEntries& entries, int systemNumber);

// One Patterns row before scrambling. cutText is the clear cut text: the cuts, the mark (cells
// only) and the " <system number>" suffix.
struct PatternRow {
    int page;
    int position;
    QString cutText;
    bool master;
};

// Every Patterns row of a new system in the order the rows are stored, handed to the sink one at
// a time (the sink's row is only valid during the call). Returns the number of the last page.
// Expects the ranges the create dialog keeps its boxes in and a master key of `pins` digits.
int generatePatterns(const PatternParams& params,
                     const std::function<void(const PatternRow&)>& sink);

// The same from a key bitting array: the three fastest progressed chambers change within a page
// (the fastest is C), the other progressed chambers step the pages in the order of progression,
// and held chambers keep the master cut in every row. The level rows are those of a system of as
// many pins as chambers progress; with only three there is one page, whose master is the master
// key. Expects an array that parseBittingArray accepts (or the parameters' array).
int generatePatterns(const BittingArray& array, int systemNumber,
                     const std::function<void(const PatternRow&)>& sink);

// The extra row of an angled-cut system (the angle letters) or an interchangeable-core system
// (the control key), stored after all other rows; nothing for a standard system. The caller
// stores its own Label for it.
std::optional<PatternRow> specialRow(SystemType type, const QString& angleValues,
                                     const QString& controlKey, int systemNumber, int lastPage);

} // namespace brassmark
