#pragma once

#include <optional>
#include <utility>

namespace brassmark {

// What became of an edit of a record the user was shown. An edit is stored only when no other
// program has overtaken it: changed the record since it was shown (into anything but what the
// edit stores) or deleted it. Then nothing is stored, the user is told what the record now
// reads, and the next save of the edit, given the record as it now is (or nothing, when it is
// gone), stores it knowingly.
template <typename Record> struct EditOutcome {
    enum class Kind {
        Saved,
        ChangedElsewhere, // nothing stored; `now` holds the record as it is
        DeletedElsewhere, // nothing stored; the record is gone
    };
    Kind kind = Kind::Saved;
    std::optional<Record> now; // when ChangedElsewhere
};

// The rule, decided inside the write transaction (no other writer can slip in before the
// commit) from the record as it now is, as it was shown (nothing when none was), and as the
// edit stores it; `same(a, b)` says whether two records read alike for the edit. A record
// where none was shown counts as a change; none where none was shown is stored (added).
template <typename Record, typename Same>
EditOutcome<Record> checkEdit(std::optional<Record> now, const std::optional<Record>& shown,
                              const Record& stored, Same same) {
    using Kind = typename EditOutcome<Record>::Kind;
    if (!now)
        return {shown ? Kind::DeletedElsewhere : Kind::Saved, std::nullopt};
    if ((shown && same(*now, *shown)) || same(*now, stored))
        return {Kind::Saved, std::nullopt};
    return {Kind::ChangedElsewhere, std::move(now)};
}

} // namespace brassmark
